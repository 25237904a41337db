// Pattern presets: loading by suffix, previews, saving, copies and the registry.

#include "PatternPreset.h"

#include "KindTestSupport.h"
#include "PatternFile.h"
#include "PatternPresetModel.h"
#include "PatternTestSupport.h"
#include "PresetTestSupport.h"

#include "SharedResource.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "VLPresetManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL {
namespace pattern_preset_test {

    using VL::Test::makePattern;

    // Drives PatternPreset from outside: patterns are built in memory, put on disk, loaded back
    // and compared by pixels, texts and ids. The fixture gives a test one PatternPresetModel,
    // which its presets point to, and two places for files: m_folder, where a loaded pattern keeps
    // its path, and m_elsewhere, where it counts as an import. The presets share the registry
    // behind SharedResource::find(), which the tests query by uuid after loading, copying,
    // clearing and destroying a preset.
    TRgbQuad<unsigned int> named(int x, int y)
    {
        // Red tells the pixels apart, so that shifted rows or columns show up in a comparison:
        // pixel (2, 1) gets red 201 and blue 1.
        return { unsigned(100 * x + y), 32768u, unsigned(y), 32768u };
    }

    // Presets take the model as a plain pointer, so it has to outlive them. The tests hold their
    // presets as locals, which are gone when TearDown() resets the model.
    class PatternPresetTest : public VL::Test::KindFolderTest<PresetKindPattern> {
    protected:
        void SetUp() override
        {
            KindFolderTest::SetUp();
            m_model = std::make_unique<PatternPresetModel>();
        }
        void TearDown() override
        {
            m_model.reset();
            KindFolderTest::TearDown();
        }

        /// A ".ptn" of the pattern at `path`.
        static void writeFile(const QString& path, const VLColorPattern& pattern)
        {
            QFile file(path);
            // A failed ASSERT returns from this helper only; the calling test goes on.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(writePatternFile(pattern, &file));
        }

        /// A preset of the model loaded from `path`.
        std::unique_ptr<PatternPreset> loaded(const QString& path)
        {
            auto preset = std::make_unique<PatternPreset>(m_model.get());
            // The file is handed over unopened, and load() opens it itself. EXPECT is used because
            // ASSERT cannot leave a function that returns a value.
            QFile file(path);
            EXPECT_TRUE(preset->load(&file)) << preset->failureReason().toStdString();
            return preset;
        }

        std::unique_ptr<PatternPresetModel> m_model;
        QTemporaryDir m_elsewhere;
    };

    TEST_F(PatternPresetTest, PreviewsFitAndCropTo64)
    {
        struct Case {
            int w, h;
            QSize fitted, actual;
        };
        // 100 x 30 is scaled by 0.64, and 30 * 0.64 = 19.2 gives height 19; 20 x 10 is enlarged by
        // 3.2. For 1 x 300 the width would shrink to 0.2 and is held at 1. The actual size only
        // cuts each side at 64.
        const Case cases[] = {
            { 100, 30, QSize(64, 19), QSize(64, 30) },
            { 20, 10, QSize(64, 32), QSize(20, 10) },
            { 1, 300, QSize(1, 64), QSize(1, 64) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
            PatternPreset preset(m_model.get());
            ASSERT_TRUE(preset.setPattern(makePattern(c.w, c.h, named).release()));
            ASSERT_NE(preset.preview(), nullptr);
            ASSERT_NE(preset.actualSizePreview(), nullptr);
            EXPECT_EQ(preset.preview()->documentRect().size(), c.fitted);
            EXPECT_EQ(preset.actualSizePreview()->documentRect().size(), c.actual);
        }
        // The actual-size preview is the top-left corner at 1:1.
        PatternPreset preset(m_model.get());
        // Only the bottom right pixel of the 64 x 30 crop is red. A crop from the centre would
        // begin at column 18 and show it at column 45 instead.
        ASSERT_TRUE(preset.setPattern(makePattern(100, 30, [](int x, int y) {
            return TRgbQuad<unsigned int> { x == 63 && y == 29 ? 32768u : 0u, 0, 0, 32768 };
        }).release()));
        const QImage* shown = preset.actualSizePreview()->activeLayer()->getImage();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(qRed(shown->pixel(63, 29)), 255);
        EXPECT_EQ(qRed(shown->pixel(62, 29)), 0);
    }

    TEST_F(PatternPresetTest, LoadsByKindExtensionPatOrImageSuffix)
    {
        auto pattern = makePattern(3, 2, named);
        pattern->setName("Stone");
        QFile::copy(
            VL::Test::patternSample("dusk.pat"), m_elsewhere.filePath(QStringLiteral("dusk.pat")));
        QFile::copy(
            VL::Test::patternSample("grey.png"), m_elsewhere.filePath(QStringLiteral("g.PNG")));
        writeFile(m_elsewhere.filePath(QStringLiteral("caps.PTN")), *pattern);
        // The bytes are those of a readable pattern, so the refusal of this file rests on its
        // suffix alone.
        writeFile(m_elsewhere.filePath(QStringLiteral("stone.txt")), *pattern);
        struct Case {
            const char* file;
            const char* name; ///< null: not read
        };
        // The ".PTN" gives the name stored in it, while the image takes the base name of its file.
        // Upper-case suffixes count like lower-case ones.
        const Case cases[] = {
            { "caps.PTN", "Stone" },
            { "dusk.pat", "Dusk" },
            { "g.PNG", "g" },
            { "stone.txt", nullptr },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            PatternPreset preset(m_model.get());
            QFile file(m_elsewhere.filePath(QLatin1String(c.file)));
            const bool read = preset.load(&file);
            EXPECT_EQ(read, c.name != nullptr);
            if (!read) {
                EXPECT_FALSE(preset.isValid());
                EXPECT_FALSE(preset.failureReason().isEmpty());
                continue;
            }
            EXPECT_EQ(preset.name(), QString::fromUtf8(c.name));
            // Outside the user's folder, and imports: modified, to be saved there.
            EXPECT_TRUE(preset.isModified());
            EXPECT_TRUE(preset.filePath().isEmpty());
            EXPECT_EQ(SharedResource::find(preset.uuid()), &preset);
        }
        // Without a pattern model the kind's extension is unknown.
        PatternPreset orphan(nullptr);
        QFile file(m_elsewhere.filePath(QStringLiteral("caps.PTN")));
        // The same file loads in the loop above, so only the missing model makes the difference.
        EXPECT_FALSE(orphan.load(&file));
    }

    TEST_F(PatternPresetTest, FileInTheUserFolderKeepsItsPath)
    {
        auto pattern = makePattern(2, 2, named);
        pattern->setName("Slate");
        const QString path = m_folder + QStringLiteral("Slate.ptn");
        writeFile(path, *pattern);
        auto preset = loaded(path);
        EXPECT_FALSE(preset->isModified());
        EXPECT_EQ(preset->filePath(), QDir::toNativeSeparators(path));
        EXPECT_TRUE(VL::Test::samePixels(*preset->pattern(), *pattern));
    }

    TEST_F(PatternPresetTest, SaveWritesTheTextsAsThePresetSpellsThem)
    {
        auto pattern = makePattern(2, 1, named);
        pattern->setName("stone");
        const QString path = m_folder + QStringLiteral("stone.ptn");
        writeFile(path, *pattern);
        auto preset = loaded(path);
        // Differs from the stored name in case only, and must still reach the file.
        preset->setName(QStringLiteral("Stone"));
        preset->setAuthor(QStringLiteral("Ann"));
        ASSERT_TRUE(preset->saveToFile(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::unique_ptr<VLColorPattern> read(readPatternFile(&file));
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->name(), "Stone");
        EXPECT_STREQ(read->author(), "Ann");
        EXPECT_FALSE(preset->isModified());
    }

    TEST_F(PatternPresetTest, RegistryFollowsThePattern)
    {
        auto preset = std::make_unique<PatternPreset>(m_model.get());
        EXPECT_TRUE(preset->uuid().isNull());
        EXPECT_FALSE(preset->isValid());
        EXPECT_FALSE(preset->setPattern(nullptr));
        VLColorPattern imageless;
        // A refused pattern stays with the caller. A preset that kept this one would point to a
        // local that is destroyed before it.
        EXPECT_FALSE(preset->setPattern(&imageless));

        auto pattern = makePattern(2, 2, named, 0x33);
        // Usable only while the preset holds the pattern, so the last comparison with it comes
        // before clear().
        VLColorPattern* raw = pattern.get();
        ASSERT_TRUE(preset->setPattern(pattern.release()));
        EXPECT_FALSE(preset->setPattern(raw)) << "the current pattern is refused";
        const QUuid id = preset->uuid();
        EXPECT_EQ(id, VL::Test::idOf(*raw));
        EXPECT_EQ(SharedResource::find(id), preset.get());

        // A copy keeps the id (patterns do not take fresh ids) and is found first.
        auto copy = std::make_unique<PatternPreset>(m_model.get());
        copy->assign(*preset);
        EXPECT_EQ(copy->uuid(), id);
        EXPECT_TRUE(VL::Test::samePixels(*copy->pattern(), *raw));
        EXPECT_EQ(SharedResource::find(id), copy.get());

        preset->clear();
        EXPECT_EQ(preset->pattern(), nullptr);
        EXPECT_EQ(SharedResource::find(id), copy.get());
        copy.reset();
        // Null here also shows that clear() took the first preset out; otherwise it would be found
        // again now that the copy is gone.
        EXPECT_EQ(SharedResource::find(id), nullptr) << "a destroyed preset leaves the registry";
    }

} // namespace
} // namespace VL
