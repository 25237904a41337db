// Damaged palette files: seeded truncations and bit flips of every committed sample, the
// built-in palettes and the system's GIMP palettes. Each damaged file is either refused with a
// reason, adding and writing nothing, or read into a valid palette that survives its own round
// trip.
// Run under AddressSanitizer, this also finds reads past the data and leaks.

#include "PalettePreset.h"

#include "PaletteTestSupport.h"

#include "ColorPresetModel.h"
#include "KindTestSupport.h"
#include "PalettePresetModel.h"
#include "SampleMutations.h"
#include "ScriptedAsker.h"
#include "SpecialFiles.h"
#include "UIKitStatics.h"
#include "VLPresetManager.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL {

namespace palette_fuzz_test {

    struct Sample {
        QString name; ///< the file name, which picks the reader
        QByteArray bytes;
        bool system; ///< installed with the system: many, so fewer variants each
    };

    std::vector<Sample> samples()
    {
        std::vector<Sample> all;
        const auto add = [&all](const QString& path, bool system) {
            all.push_back({ QFileInfo(path).fileName(), VL::Test::readAll(path), system });
        };
        for (const QFileInfo& info : QDir(VL::Test::samplesFolder()).entryInfoList(QDir::Files))
            add(info.absoluteFilePath(), false);
        for (const char* path :
            { ":/presets/palettes/HTML color names.plt", ":/presets/palettes/X11 color names.plt" })
            add(QString::fromLatin1(path), false);
        for (const char* folder :
            { "/usr/share/gimp/2.0/palettes", "/usr/share/mypaint/palettes" }) {
            for (const QFileInfo& info :
                QDir(QString::fromLatin1(folder)).entryInfoList({ "*.gpl" }, QDir::Files))
                add(info.absoluteFilePath(), true);
        }
        return all;
    }

    /// The entries with their names as an XML file can carry them: control characters other
    /// than tab, line feed and carriage return, U+FFFE, U+FFFF and unpaired surrogates left out.
    std::vector<VL::Test::Entry> storable(std::vector<VL::Test::Entry> entries)
    {
        for (VL::Test::Entry& entry : entries) {
            QString kept;
            const QString& name = entry.name;
            for (qsizetype i = 0; i < name.size(); ++i) {
                const char16_t c = name.at(i).unicode();
                if (QChar::isHighSurrogate(c) && i + 1 < name.size()
                    && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
                    kept += name.mid(i++, 2);
                } else if (!QChar::isSurrogate(c) && c != 0xFFFE && c != 0xFFFF
                    && (c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')) {
                    kept += name.at(i);
                }
            }
            entry.name = kept;
        }
        return entries;
    }

    TEST(PaletteFuzzTest, DamagedFilesAreRefusedWithAReasonOrReadWhole)
    {
        UIKitStatics statics;
        const std::vector<Sample> all = samples();
        ASSERT_GE(all.size(), 8u);
        QTemporaryDir folder;
        // Written palettes go elsewhere: saving into the folder of a preset's own file would
        // move that file.
        QTemporaryDir written;
        QTemporaryDir untouched;
        int refused = 0;
        int read = 0;
        for (const Sample& sample : all) {
            SCOPED_TRACE(sample.name.toStdString());
            const std::vector<VL::Test::Mutant> mutants = sample.system
                ? VL::Test::mutantsOf(sample.name, sample.bytes, 8, 12)
                : VL::Test::mutantsOf(sample.name, sample.bytes, 64, 96);
            for (const VL::Test::Mutant& mutant : mutants) {
                SCOPED_TRACE(mutant.label.toStdString());
                const QString source = folder.filePath(sample.name);
                VL::Test::writeAll(source, mutant.bytes);
                const QString target = written.filePath(QStringLiteral("written.plt"));
                QFile::remove(target);
                PalettePreset palette(nullptr);
                if (!VL::Test::loadFile(palette, source)) {
                    ++refused;
                    EXPECT_FALSE(palette.failureReason().isEmpty());
                    EXPECT_FALSE(palette.saveToFile(target));
                    EXPECT_FALSE(QFileInfo::exists(target));
                    // Through the model, as an import or a folder load reads it.
                    PalettePresetModel model(nullptr);
                    QFile file(source);
                    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                    EXPECT_EQ(model.readPreset(&file), nullptr);
                    EXPECT_EQ(model.rowCount(), 0);
                    model.save(untouched.path() + QLatin1Char('/'));
                    EXPECT_TRUE(QDir(untouched.path()).isEmpty());
                    continue;
                }
                ++read;
                EXPECT_TRUE(palette.isValid());
                EXPECT_EQ(palette.failureReason(), QString());
                // Written without a save file's flush to disk: thousands of these run.
                QBuffer buffer;
                buffer.open(QIODevice::WriteOnly);
                ASSERT_TRUE(palette.save(&buffer));
                VL::Test::writeAll(target, buffer.data());
                PalettePreset reread(nullptr);
                ASSERT_TRUE(VL::Test::loadFile(reread, target))
                    << reread.failureReason().toStdString();
                EXPECT_EQ(
                    storable(VL::Test::entriesOf(reread)), storable(VL::Test::entriesOf(palette)));
            }
        }
        // Both outcomes occur, so neither path went untested.
        EXPECT_GT(refused, 0);
        EXPECT_GT(read, 0);
    }

    using PaletteSpecialFileTest = VL::Test::KindFolderTest<PresetKindPalette>;

    TEST_F(PaletteSpecialFileTest, FilesThatAreNotRegularOrTooLargeAreRefusedUnreadAndLeftAlone)
    {
        // Each reader (the palettes' own files and the imported kinds), the folder's load and
        // the import: none may block (a pipe's open waits for a writer), read the sparse file
        // whole or write over what is there.
        const QString extensions[] = { VLPresetManager::fileExtension(PresetKindPalette),
            QStringLiteral(".gpl"), QStringLiteral(".aco"), QStringLiteral(".psppalette") };
        for (const QString& extension : extensions) {
            for (const VL::Test::SpecialCase& c : VL::Test::specialCases()) {
                SCOPED_TRACE(c.name);
                SCOPED_TRACE(extension.toStdString());
                const QString reason = QString::fromUtf8(c.reason);
                const QString path = m_folder + QStringLiteral("Special") + extension;
                ASSERT_TRUE(VL::Test::makeSpecial(path, c.kind));
                const VL::Test::Fingerprint before = VL::Test::fingerprint(path);

                PalettePreset palette(nullptr);
                QFile file(path);
                EXPECT_FALSE(palette.load(&file));
                EXPECT_TRUE(palette.failureReason().startsWith(reason))
                    << palette.failureReason().toStdString();

                PalettePresetModel model(nullptr);
                // A folder chosen imports nothing, silently, as before.
                if (c.kind != VL::Test::SpecialKind::Folder) {
                    VL::Test::ScriptedAsker asker;
                    asker.answerFile(path);
                    asker.answer(QMessageBox::Ok);
                    EXPECT_FALSE(model.importPreset(
                        QStringLiteral("Import palette"), QStringLiteral("*"), nullptr));
                    ASSERT_EQ(asker.questions.size(), 1);
                    EXPECT_TRUE(asker.questions[0].text.contains(reason))
                        << asker.questions[0].text.toStdString();
                }
                if (extension == VLPresetManager::fileExtension(PresetKindPalette)
                    && c.kind != VL::Test::SpecialKind::Folder) {
                    model.load();
                    const QStringList skipped = model.takeLoadReport().skippedFiles;
                    ASSERT_EQ(skipped.size(), 1);
                    EXPECT_TRUE(skipped[0].contains(reason)) << skipped[0].toStdString();
                    model.save();
                }
                EXPECT_EQ(VL::Test::fingerprint(path), before);
                ASSERT_TRUE(QFile::remove(path) || QDir(path).removeRecursively());
                QFile::remove(path + QStringLiteral(".target"));
            }
        }
    }

} // namespace

} // namespace VL
