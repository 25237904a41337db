/*
 * Checks how a window's frame is centred, turned into text and back, judged usable, and saved with
 * the other window settings. The plain tests call the geometry functions with fixed rectangles.
 * The fixture's tests go through a QSettings store in a temporary folder, where a read combines
 * the stored values with a record's defaults and the list of screens. A stored frame that cannot
 * be used must lead to the same centred frame as an empty store.
 */
#include "VLWindowSettings.h"

#include "VLPluginMainWndParams.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace VL {

namespace vl_window_settings_test {

    // The two screens stand side by side and form a desktop 3200 wide. The right one is 56 rows
    // shorter, which leaves an area below it that belongs to neither screen.
    const QRect kScreen(0, 0, 1920, 1080);
    const QRect kRightScreen(1920, 0, 1280, 1024);

    // Half the spare space goes on each side, counted from the screen's own corner: on the right
    // screen x is 1920 + 0 and y is (1024 - 826) / 2 = 99. Where the frame is larger than the
    // screen the offset is 0, not negative, and the frame keeps its size.
    TEST(VLWindowSettingsTest, TheDefaultFrameIsCentredInsideTheScreen)
    {
        struct Case {
            const char* name;
            QRect screen;
            QSize frame;
            QPoint topLeft;
        };
        const Case cases[] = {
            // (1920 - 1280) / 2 and (1080 - 826) / 2.
            { "primary screen", kScreen, QSize(1280, 826), QPoint(320, 127) },
            { "screen right of the primary", kRightScreen, QSize(1280, 826), QPoint(1920, 99) },
            { "screen above and left", QRect(-1024, -768, 1024, 768), QSize(800, 600),
                QPoint(-1024 + 112, -768 + 84) },
            { "frame larger than the screen", QRect(0, 0, 1024, 600), QSize(1280, 826),
                QPoint(0, 0) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(VL_CentredFrame(c.screen, c.frame), QRect(c.topLeft, c.frame));
        }
    }

    // The text holds left, top, right and bottom, with the last two just outside the frame: 1380 -
    // 100 gives the width 1280. QRect's own `right()` is one less, so it cannot be written out
    // directly.
    TEST(VLWindowSettingsTest, StoredGeometryTextReadsAsAFrameWithExclusiveCorners)
    {
        struct Case {
            const char* text;
            QRect frame; ///< null: nothing usable
        };
        // The width has to fit an int. From -2147483648 to 0 it would be 2147483648, one too many,
        // so nothing usable results; from -2147483647 to 0 it is 2147483647, which just fits.
        const Case cases[] = {
            { "(100, 50, 1380, 876)", QRect(100, 50, 1280, 826) },
            { "(100,50,1380,876)", QRect(100, 50, 1280, 826) },
            { "(-1500, -20, -200, 700)", QRect(-1500, -20, 1300, 720) },
            { "(0, 0, 0, 0)", QRect() }, // empty
            { "(10, 10, 10, 500)", QRect() }, // no width
            { "(900, 900, 100, 100)", QRect() }, // inverted
            // Any ints: a size that does not fit one, and the corners' difference at its
            // limits, in 64 bits (UBSan reports an overflow).
            { "(0, 0, -2147483648, -2147483648)", QRect() },
            { "(-2147483648, -2147483648, 2147483647, 2147483647)", QRect() },
            { "(-2147483648, 0, 0, 10)", QRect() },
            { "(-2147483647, 0, 0, 10)", QRect(QPoint(-2147483647, 0), QPoint(-1, 9)) },
            { "", QRect() },
            { "(1, 2, 3)", QRect() },
            { "garbage", QRect() },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            // Unusable text must give exactly the null rectangle. An empty one that kept its
            // corner, such as one at (10, 10) without width, would not compare equal.
            EXPECT_EQ(VL_ParseStoredGeometry(QString::fromLatin1(c.text)), c.frame);
        }
        // Written back in the same form, and read again as the same frame.
        const QRect frame(100, 50, 1280, 826);
        EXPECT_EQ(VL_StoredGeometryText(frame), "(100, 50, 1380, 876)");
        EXPECT_EQ(VL_ParseStoredGeometry(VL_StoredGeometryText(frame)), frame);
    }

    TEST(VLWindowSettingsTest, TheWindowSizeIsTheFrameLessItsMargins)
    {
        // The margins are left, top, right and bottom, so the result is 1257 x 769.
        EXPECT_EQ(VL_WindowSizeForFrame(QRect(0, 0, 1280, 826), QMargins(8, 25, 15, 32)),
            QSize(1280 - 8 - 15, 826 - 25 - 32));
    }

    class VLWindowSettingsStoreTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_dir.isValid());
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
            // The record reads preferences: made once the store is this test's own.
            m_params.emplace(QSize(1280, 826), QStringLiteral("Ondrix"));
            // These differ from the values 2 and 1 of a fresh record, so a read that returns 1 and
            // 0 must have taken them from this record.
            m_params->splitMode = 1;
            m_params->viewfinderMode = 0;
        }
        // A new object for each call, opened after `SetUp` has redirected the path. Writing
        // through one and reading through another checks the stored keys rather than one object's
        // state.
        std::unique_ptr<QSettings> store() const
        {
            return std::make_unique<QSettings>(
                QStringLiteral("Kit Org"), QStringLiteral("Kit App"));
        }
        VLWindowSettings read(bool hasView = true, bool hasLoupe = true) const
        {
            // The temporary store lives until the call has returned. The first screen is the one a
            // default frame is centred on; the list holds the screens a stored frame may lie on.
            return VL_ReadWindowSettings(
                *store(), *m_params, kScreen, { kScreen, kRightScreen }, hasView, hasLoupe);
        }

        QTemporaryDir m_dir;
        // Optional because the record cannot be built with the fixture: its constructor reads
        // preferences, and the path is not redirected until `SetUp`.
        std::optional<VLPluginMainWndParams> m_params;
    };

    TEST_F(VLWindowSettingsStoreTest, AnEmptyStoreGivesTheRecordsDefaults)
    {
        const VLWindowSettings s = read();
        EXPECT_EQ(s.frame, QRect(320, 127, 1280, 826));
        EXPECT_FALSE(s.maximized);
        EXPECT_EQ(s.splitMode, 1);
        EXPECT_EQ(s.zoomQuality, 1);
        EXPECT_EQ(s.viewfinderMode, 0);
        EXPECT_EQ(s.loupeZoom, 0);
        EXPECT_TRUE(s.highlightBackground);
        // Without view and loupe their values are not read.
        const VLWindowSettings bare = read(false, false);
        // All four have to convert to false, although the record holds 1 for the split mode and
        // the zoom quality.
        EXPECT_FALSE(bare.splitMode || bare.zoomQuality || bare.viewfinderMode || bare.loupeZoom);
    }

    TEST_F(VLWindowSettingsStoreTest, WhatIsWrittenIsReadBackUnderItsKeys)
    {
        // Each value except `maximized` differs from the default the record would supply, so a key
        // that is not read back shows up. The frame spans 2000 to 3152 on the right screen and
        // therefore passes the check for usable frames.
        VLWindowSettings written;
        written.frame = QRect(2000, 40, 1152, 826);
        written.maximized = false;
        written.splitMode = 3;
        written.zoomQuality = 0;
        written.viewfinderMode = 1;
        written.loupeZoom = 2;
        written.highlightBackground = false;
        VL_WriteWindowSettings(*store(), written);

        const auto raw = store();
        // The corners are 2000 + 1152 = 3152 and 40 + 826 = 866.
        EXPECT_EQ(raw->value("Geometry").toString(), "(2000, 40, 3152, 866)");
        EXPECT_EQ(raw->value("Maximized").toBool(), false);
        EXPECT_EQ(raw->value("Split mode").toInt(), 3);
        EXPECT_EQ(raw->value("Zoom quality").toInt(), 0);
        EXPECT_EQ(raw->value("Viewfinder mode").toInt(), 1);
        EXPECT_EQ(raw->value("Loupe zoom").toInt(), 2);
        EXPECT_EQ(raw->value("Highlight background").toBool(), false);

        const VLWindowSettings s = read();
        EXPECT_EQ(s.frame, written.frame);
        EXPECT_EQ(s.splitMode, 3);
        EXPECT_EQ(s.zoomQuality, 0);
        EXPECT_EQ(s.viewfinderMode, 1);
        EXPECT_EQ(s.loupeZoom, 2);
        EXPECT_FALSE(s.highlightBackground);
    }

    // The normal frame is written first and the maximised one over it. The second write must set
    // the flag but leave the geometry alone, so that the window has a size to return to: 10 + 1024
    // = 1034 and 20 + 826 = 846.
    TEST_F(VLWindowSettingsStoreTest, AMaximisedWindowKeepsItsLastNormalGeometry)
    {
        VLWindowSettings normal;
        normal.frame = QRect(10, 20, 1024, 826);
        VL_WriteWindowSettings(*store(), normal);
        VLWindowSettings maximised;
        maximised.frame = QRect(0, 0, 1920, 1080);
        maximised.maximized = true;
        VL_WriteWindowSettings(*store(), maximised);
        EXPECT_EQ(store()->value("Geometry").toString(), "(10, 20, 1034, 846)");
        // Absent optional values were not written.
        EXPECT_FALSE(store()->contains("Split mode"));
        EXPECT_FALSE(store()->contains("Loupe zoom"));
        const VLWindowSettings s = read();
        EXPECT_TRUE(s.maximized);
        EXPECT_EQ(s.frame, normal.frame);
    }

    // The cases share one store, and each overwrites the geometry key of the one before. Some fail
    // as text or as a rectangle, the others as frames: 3300 is wider than 1920 + 1280, 1100 is
    // higher than 1080, a top at 1075 leaves 5 rows on the screen, and a right edge at 30 leaves
    // 30 columns.
    TEST_F(VLWindowSettingsStoreTest, AStoredFrameThatIsNotUsableGivesTheCentredDefault)
    {
        struct Case {
            const char* name;
            const char* stored;
        };
        const Case cases[] = {
            { "empty rectangle", "(0, 0, 0, 0)" },
            { "on a monitor that is gone", "(5000, 100, 6280, 926)" },
            { "inverted", "(900, 900, 100, 100)" },
            { "unreadable", "(a, b, c, d)" },
            // Painting a frame this big held start-up for minutes.
            { "as big as an int", "(0, 0, 2147483647, 2147483647)" },
            { "wider than both screens", "(0, 0, 3300, 800)" },
            { "taller than the desktop", "(0, 0, 800, 1100)" },
            { "corners at the ints' limits", "(0, 0, -2147483648, -2147483648)" },
            { "title bar above the screens", "(100, -300, 1380, 526)" },
            { "title bar below the screens", "(100, 1075, 1380, 1900)" },
            { "only a sliver beside the screens", "(-1250, 100, 30, 926)" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            store()->setValue("Geometry", QString::fromLatin1(c.stored));
            // The centred frame on the first screen, the same as for an empty store.
            EXPECT_EQ(read().frame, QRect(320, 127, 1280, 826));
        }
    }

    // At least 64 columns and 8 rows of the title bar must lie on a screen: -1216 + 1280 = 64
    // passes and a left edge one pixel further out fails, as 1080 - 1072 = 8 passes and 1073
    // fails. A frame smaller than that is usable when it lies wholly on a screen.
    TEST(VLWindowSettingsTest, AFrameIsUsableWithItsTitleBarWithinReach)
    {
        const QList<QRect> screens { kScreen, kRightScreen };
        struct Case {
            const char* name;
            QRect frame;
            bool usable;
        };
        // The case below the right screen starts at row 1030, inside the desktop's 1080 rows but
        // under that screen's 1024. It fails only if the screens are checked one by one, not by
        // the rectangle around them.
        const Case cases[] = {
            { "inside one screen", QRect(100, 50, 1280, 826), true },
            { "across both screens", QRect(1000, 0, 2000, 1000), true },
            { "as wide as the desktop", QRect(0, 0, 3200, 800), true },
            { "partly off the left edge", QRect(-1200, 100, 1280, 826), true },
            { "64 pixels of title bar left", QRect(-1216, 100, 1280, 826), true },
            { "63 pixels of title bar left", QRect(-1217, 100, 1280, 826), false },
            { "8 rows of title bar left", QRect(100, 1072, 1280, 826), true },
            { "7 rows of title bar left", QRect(100, 1073, 1280, 826), false },
            { "top rows above the screen", QRect(100, -16, 1280, 826), true },
            { "a tiny frame wholly on screen", QRect(10, 10, 20, 5), true },
            { "below the shorter right screen", QRect(2000, 1030, 600, 40), false },
            { "null", QRect(), false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(VL_IsUsableFrame(c.frame, screens), c.usable);
        }
        // Without screens no frame is within reach, so an empty list gives false.
        EXPECT_FALSE(VL_IsUsableFrame(QRect(0, 0, 100, 100), {}));
    }

} // namespace

} // namespace VL
