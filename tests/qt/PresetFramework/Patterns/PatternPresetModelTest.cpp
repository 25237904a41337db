// The pattern model: its folder, bulk loads, imports and the manager's model.

#include "PatternPresetModel.h"

#include "KindTestSupport.h"
#include "PatternFile.h"
#include "PatternPreset.h"
#include "PatternTestSupport.h"
#include "PresetTestSupport.h"
#include "ScriptedAsker.h"

#include "SharedResource.h"
#include "VLPresetManager.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL {
namespace pattern_preset_model_test {

    // Red differs for every pixel as long as y stays below 1000, so shifted or swapped rows and
    // columns are noticed: (2, 1) gives red 2001 and green 1. The largest pattern here, 32 x 256,
    // reaches 31 x 1000 + 255 = 31255, which fits into 16 bits.
    TRgbQuad<unsigned int> named(int x, int y)
    {
        return { unsigned(1000 * x + y), unsigned(y), 500u, 32768u };
    }

    /// Collects the informational messages of a scope.
    class InfoLog {
    public:
        // qInstallMessageHandler returns the handler it replaces, which is kept so that the
        // destructor can put it back.
        InfoLog() { m_previous = qInstallMessageHandler(&InfoLog::handle); }
        ~InfoLog() { qInstallMessageHandler(m_previous); }
        // Static because Qt takes a plain function as handler, which has no object to store into.
        // Lines therefore outlast the log and have to be cleared before a new one is used.
        static QStringList lines;

    private:
        static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
        {
            // The previous handler is not called, so any message of another type would go unseen;
            // it fails the test instead.
            if (type == QtInfoMsg)
                lines.append(text);
            else
                ADD_FAILURE() << "Qt message: " << text.toStdString();
        }
        QtMessageHandler m_previous;
    };
    QStringList InfoLog::lines;

    class PatternPresetModelTest : public VL::Test::KindFolderTest<PresetKindPattern> {
    protected:
        /// A pattern file in the user folder, named and sized as asked.
        void writePattern(const QString& name, int w, int h, uint8_t idByte)
        {
            // Written directly through writePatternFile and not by a model, so a model loading
            // later meets files it knows nothing of. The file is closed on leaving the function,
            // which puts its bytes in place before that load.
            auto pattern = VL::Test::makePattern(w, h, named, idByte);
            pattern->setName(name.toUtf8().constData());
            QFile file(m_folder + name + QStringLiteral(".ptn"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(writePatternFile(*pattern, &file));
        }
    };

    TEST_F(PatternPresetModelTest, ItemModelTesterFollowsLoadAddRemoveMoveClear)
    {
        writePattern(QStringLiteral("Slate"), 3, 2, 0x11);
        writePattern(QStringLiteral("Moss"), 2, 2, 0x12);
        PatternPresetModel model;
        // Attached before the load, so it follows every change of rows from the empty model on. In
        // this mode it reports a broken rule as a Qt warning.
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.load();
        ASSERT_EQ(model.rowCount(), 2);
        EXPECT_FALSE(model.isModified());
        auto added = std::make_unique<PatternPreset>(&model);
        ASSERT_TRUE(added->setPattern(VL::Test::makePattern(4, 4, named, 0x13).release()));
        added->setName(QStringLiteral("Sand"));
        ASSERT_TRUE(model.addPreset(added.release(), true));
        model.moveDown(0, 2);
        EXPECT_NE(model.removePreset(1), nullptr);
        model.save();
        // Two files loaded, one pattern added and one removed leave two. They are counted after
        // the save, which is what brings the folder in line with the model.
        EXPECT_EQ(QDir(m_folder).entryList({ QStringLiteral("*.ptn") }, QDir::Files).size(), 2);
        model.clear();
        EXPECT_EQ(model.rowCount(), 0);
    }

    TEST_F(PatternPresetModelTest, BulkLoadedPatternKeepsItsPixelsThroughRenameMoveAndSave)
    {
        writePattern(QStringLiteral("Rock"), 5, 3, 0x21);
        writePattern(QStringLiteral("Moss"), 2, 7, 0x22);
        // Built from the same size and function as the Rock file, but never written, so it shows
        // what the pixels have to be after the round trip.
        auto reference = VL::Test::makePattern(5, 3, named);
        {
            PatternPresetModel model;
            model.load();
            ASSERT_EQ(model.rowCount(), 2);
            // Found by name, so the order in which the folder was loaded does not matter here. The
            // cast gives null if there is no such preset.
            auto* slate = qobject_cast<PatternPreset*>(model.preset(QStringLiteral("Rock")));
            ASSERT_NE(slate, nullptr);
            EXPECT_FALSE(slate->isModified());
            slate->setName(QStringLiteral("Granite"));
            model.moveDown(model.indexOf(slate), 1);
            // The rename reaches the disk only here: the file under the old name must be gone and
            // the new one present.
            model.save();
            EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("Rock.ptn")));
            EXPECT_TRUE(QFileInfo::exists(m_folder + QStringLiteral("Granite.ptn")));
        }
        // The first model has been destroyed, so the name, the place in the order and the pixels
        // must all come from what was saved.
        PatternPresetModel again;
        again.load();
        ASSERT_EQ(again.rowCount(), 2);
        EXPECT_EQ(again.preset(1)->name(), QStringLiteral("Granite")) << "moved to the end";
        auto* granite = qobject_cast<PatternPreset*>(again.preset(1));
        ASSERT_NE(granite, nullptr);
        EXPECT_TRUE(VL::Test::samePixels(*granite->pattern(), *reference));
    }

    TEST_F(PatternPresetModelTest, CopiesOutliveTheFileOfTheirOriginal)
    {
        writePattern(QStringLiteral("Sand"), 6, 4, 0x31);
        auto reference = VL::Test::makePattern(6, 4, named);
        // Declared outside the block so that both copies outlive the model, the preset they were
        // made from and its file.
        std::unique_ptr<PatternPreset> copy;
        std::unique_ptr<VLColorPattern> handedOut;
        {
            PatternPresetModel model;
            model.load();
            ASSERT_EQ(model.rowCount(), 1);
            auto* slate = qobject_cast<PatternPreset*>(model.preset(0));
            ASSERT_NE(slate, nullptr);
            // No model is given, so the copy does not depend on the one about to be destroyed.
            copy = std::make_unique<PatternPreset>(nullptr);
            copy->assign(*slate);
            // What the resource lookup hands out may be copied by colour sources.
            handedOut.reset(new VLColorPattern(*slate->pattern()));
            model.removePreset(0);
            model.save(); // deletes the file
            EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("Sand.ptn")));
        }
        // Compared only now, when a copy still leaning on the original's storage would read freed
        // memory or a deleted file.
        EXPECT_TRUE(VL::Test::samePixels(*copy->pattern(), *reference));
        EXPECT_TRUE(VL::Test::samePixels(*handedOut, *reference));
    }

    // At eight bytes a pixel, 32 x 256 pixels take 65536 bytes, or sixteen pages of 4096.
    TEST_F(PatternPresetModelTest, PixelsStayAsReadWhenAnotherProgramTruncatesTheFile)
    {
        // A four-letter name starts the pixels on a four-byte boundary; 256 rows of 32 pixels
        // span sixteen pages, all but the first past the end of the truncated file.
        writePattern(QStringLiteral("Sand"), 32, 256, 0x35);
        auto reference = VL::Test::makePattern(32, 256, named);
        PatternPresetModel model;
        model.load();
        ASSERT_EQ(model.rowCount(), 1);
        // Cut after the load and before the test first asks for the pixels, so what was taken in
        // by the load has to be enough.
        ASSERT_TRUE(QFile::resize(m_folder + QStringLiteral("Sand.ptn"), 52));
        auto* sand = qobject_cast<PatternPreset*>(model.preset(0));
        ASSERT_NE(sand, nullptr);
        ASSERT_NE(sand->pattern(), nullptr);
        EXPECT_TRUE(VL::Test::samePixels(*sand->pattern(), *reference));
    }

    TEST_F(PatternPresetModelTest, RefusedFilesAreLoggedAndImportErrorsSayWhy)
    {
        writePattern(QStringLiteral("Slate"), 2, 2, 0x41);
        // The broken file differs from the good one in a single byte, so the refusal must come
        // from that byte. The log line is later checked for the word "version" to confirm it.
        QByteArray broken = VL::Test::readAll(m_folder + QStringLiteral("Slate.ptn"));
        broken[23] = 2; // version 2
        VL::Test::writeAll(m_folder + QStringLiteral("Broken.ptn"), broken);
        PatternPresetModel model;
        {
            // The block ends the capture right after the load, so messages from the import further
            // down are not collected.
            InfoLog log;
            InfoLog::lines.clear();
            model.load();
        }
        EXPECT_EQ(model.rowCount(), 1);
        // Exactly one line: the refused file is reported and the good one passes in silence.
        ASSERT_EQ(InfoLog::lines.size(), 1);
        EXPECT_TRUE(InfoLog::lines.first().contains(QStringLiteral("Broken.ptn")));
        EXPECT_TRUE(InfoLog::lines.first().contains(QStringLiteral("version")));

        // The file to import lies outside the pattern folder, so it can reach the model only
        // through the import.
        QTemporaryDir elsewhere;
        const QString chosen = elsewhere.filePath(QStringLiteral("short.pat"));
        VL::Test::writeAll(chosen, QByteArrayLiteral("GP"));
        VL::Test::ScriptedAsker asker;
        // The answers are queued before the call: first the chosen file, then the button for the
        // error box. Only the box shows up among the recorded questions.
        asker.answerFile(chosen);
        asker.answer(QMessageBox::Ok);
        EXPECT_FALSE(model.importPreset(QStringLiteral("Import pattern"), QString(), nullptr));
        ASSERT_EQ(asker.questions.size(), 1);
        EXPECT_EQ(asker.questions.first().title, QStringLiteral("Pattern import error"));
        const QStringList lines = asker.questions.first().text.split(QLatin1Char('\n'));
        // The first line names the file and is fixed; the second carries the importer's reason, of
        // which only its presence is checked.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], QStringLiteral("Could not import pattern \u00abshort.pat\u00bb."));
        EXPECT_FALSE(lines[1].isEmpty());
        // A failed import adds no row; the one left is Slate.
        EXPECT_EQ(model.rowCount(), 1);
    }

    TEST_F(PatternPresetModelTest, ImportedPatternIsSavedIntoTheFolder)
    {
        PatternPresetModel model;
        model.load();
        VL::Test::ScriptedAsker asker;
        asker.answerFile(VL::Test::patternSample("dusk.pat"));
        ASSERT_TRUE(model.importPreset(QStringLiteral("Import pattern"), QString(), nullptr));
        ASSERT_EQ(model.rowCount(), 1);
        // The import itself writes nothing into the folder, so the preset counts as modified until
        // the save.
        EXPECT_TRUE(model.preset(0)->isModified());
        model.save();
        // The file is named after the pattern's own name, "Dusk", and not after the imported
        // dusk.pat.
        EXPECT_TRUE(QFileInfo::exists(m_folder + QStringLiteral("Dusk.ptn")));
        EXPECT_FALSE(model.preset(0)->isModified());
    }

    TEST_F(PatternPresetModelTest, TextsAndTheManagersModel)
    {
        PatternPresetModel model;
        PatternPreset stone(nullptr);
        stone.setName(QStringLiteral("Stone"));
        VL::Test::expectKindTexts(
            model, stone, QStringLiteral("pattern"), QStringLiteral("Pattern"));
        // The kind is recognised for a model the test made itself, not just for the manager's own.
        EXPECT_EQ(VLPresetManager::kindOfModel(&model), PresetKindPattern);

        // Registration comes first, as the manager is then asked for a model of this kind.
        VL_RegisterPatterns();
        GenericPresetModel* managed = VLPresetManager::presetModel(PresetKindPattern, true);
        EXPECT_NE(qobject_cast<PatternPresetModel*>(managed), nullptr);
        // The managed model is a child of the fixture's window and is deleted along with it, so
        // the test must not delete it.
        EXPECT_EQ(managed->parent(), m_window.get());
    }

} // namespace
} // namespace VL
