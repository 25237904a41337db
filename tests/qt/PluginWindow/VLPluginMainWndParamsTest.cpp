/*
 * Checks which values a new window record holds, with an empty preferences store and with stored
 * preferences. The fixture redirects the per-user settings to a temporary folder before a test
 * body runs, so records built afterwards read only what the test wrote. `store` puts a value under
 * the preferences group, and constructing a record reads it back. The last test calls the grid
 * loader directly to check its group handling.
 */
#include "VLPluginMainWndParams.h"

#include "AutoQSettings.h"
#include "VLPreferences.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace VL {

namespace vl_plugin_main_wnd_params_test {

    /// Every test writes the per-user store into a temporary folder of its own.
    class PreferencesStoreTest : public ::testing::Test {
    protected:
        // The path is global to the process and applies to QSettings objects created later, so it
        // has to be set before a test opens a store or builds a record. Each test gets a new
        // fixture and with it a new folder.
        void SetUp() override
        {
            ASSERT_TRUE(m_dir.isValid());
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        }
        /// Writes preferences as the preferences dialog stores them.
        static void store(const QString& key, const QVariant& value)
        {
            // The object is local, so it is destroyed on return and the value is written out
            // before a test builds its record.
            AutoQSettings settings;
            settings.setValue(QStringLiteral("Preferences/") + key, value);
        }

        QTemporaryDir m_dir;
    };

    using VLPluginMainWndParamsTest = PreferencesStoreTest;

    TEST_F(VLPluginMainWndParamsTest, AFreshRecordHoldsEveryDefault)
    {
        const VLPluginMainWndParams p(QSize(1280, 826), QStringLiteral("Ondrix"));
        EXPECT_EQ(p.title, "Ondrix");
        EXPECT_EQ(p.size, QSize(1280, 826));
        // Only one size is passed in; the frame size starts out equal to it.
        EXPECT_EQ(p.frameSize, QSize(1280, 826));
        EXPECT_FALSE(p.maximized);
        EXPECT_EQ(p.frameMargins, QMargins(8, 25, 15, 32));
        EXPECT_EQ(p.backgroundColor, QColor(53, 53, 53));
        EXPECT_EQ(p.highlightColor, QColor(101, 101, 101));
        EXPECT_TRUE(p.highlightBackground);
        EXPECT_EQ(p.headerHeight, 36);
        EXPECT_EQ(p.panelSlideDuration, 550);
        EXPECT_TRUE(p.makerStyle);
        EXPECT_EQ(p.updateDelay, 200);
        EXPECT_EQ(p.spacing, 5);
        EXPECT_FALSE(p.saveGalleriesAutomatically);
        EXPECT_EQ(p.splitMode, 2);
        EXPECT_EQ(p.imageShadow, 1);
        EXPECT_EQ(p.zoomQuality, 1);
        EXPECT_EQ(p.fitMode, 0);
        EXPECT_TRUE(p.backgroundImage.isEmpty());
        EXPECT_TRUE(p.controlsBackgroundImage.isEmpty());
        EXPECT_EQ(p.viewfinderMode, 1);
        EXPECT_EQ(p.loupeZoom, 0);
        // The preferences, absent from the store: their defaults.
        EXPECT_EQ(p.checkerSize, 16);
        // The small checker size has no stored case of its own: it is 4 here and stays 4 when the
        // checker size is set to 8.
        EXPECT_EQ(p.smallCheckerSize, 4);
        EXPECT_EQ(p.checkerColor1, QColor(255, 255, 255));
        EXPECT_EQ(p.checkerColor2, QColor(192, 192, 192));
        EXPECT_TRUE(p.showGuidingArrows);
        EXPECT_TRUE(p.quitByEsc);
        EXPECT_TRUE(p.highQualityOutput);
        EXPECT_EQ(p.presetPreviewSize, QSize(180, 149));
        EXPECT_EQ(p.presetPreviewMargins, QMargins(7, 7, 7, 20));
    }

    TEST_F(VLPluginMainWndParamsTest, TheRecordTakesTheStoredPreferences)
    {
        // Each case stores one preference, builds a record and asks `holds` about it. Several
        // predicates also check a neighbouring value that must keep its default, which catches a
        // key read into the wrong field.
        struct Case {
            const char* name;
            const char* key;
            QVariant stored;
            std::function<bool(const VLPluginMainWndParams&)> holds;
        };
        // Checker sizes are limited to 4 to 32, so 2 becomes 4, 64 becomes 32 and 8 is kept.
        // Colours lose their transparency: 0x20102030 becomes 0xFF102030. Text that is negative,
        // too large or not a number gives the default colour, not a cut-off value.
        const Case cases[] = {
            { "quit by Esc off", "General/Quit by pressing Esc", false,
                [](const auto& p) { return !p.quitByEsc && p.showGuidingArrows; } },
            { "guiding arrows off", "General/Show guiding arrows", false,
                [](const auto& p) { return !p.showGuidingArrows && p.highQualityOutput; } },
            { "high quality off", "General/High quality output", false,
                [](const auto& p) { return !p.highQualityOutput && p.quitByEsc; } },
            { "checker size inside the range", "Transparency/Checker size", 8,
                [](const auto& p) { return p.checkerSize == 8 && p.smallCheckerSize == 4; } },
            { "checker size below the range", "Transparency/Checker size", 2,
                [](const auto& p) { return p.checkerSize == 4; } },
            { "checker size above the range", "Transparency/Checker size", 64,
                [](const auto& p) { return p.checkerSize == 32; } },
            { "translucent first colour", "Transparency/Color1", 0x20102030u,
                [](const auto& p) { return p.checkerColor1.rgba() == 0xFF102030u; } },
            { "translucent second colour", "Transparency/Color2", 0x00405060u,
                [](const auto& p) {
                    // Even a fully transparent stored colour keeps its red, green and blue parts;
                    // only the alpha changes, from 00 to FF. The first colour was not stored and
                    // stays white.
                    return p.checkerColor2.rgba() == 0xFF405060u
                        && p.checkerColor1 == QColor(255, 255, 255);
                } },
            // Cut to 32 bits, 99999999999999 would be 0x107A3FFF, a violet.
            { "colour beyond 32 bits", "Transparency/Color1", QStringLiteral("99999999999999"),
                [](const auto& p) { return p.checkerColor1 == QColor(255, 255, 255); } },
            { "negative colour", "Transparency/Color2", QStringLiteral("-1"),
                [](const auto& p) { return p.checkerColor2 == QColor(192, 192, 192); } },
            { "colour that is no number", "Transparency/Color2", QStringLiteral("grey"),
                [](const auto& p) { return p.checkerColor2 == QColor(192, 192, 192); } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Removes the previous case's entry. Without this, "quit by Esc off" would still be
            // stored when a later case expects `quitByEsc` to be true.
            AutoQSettings().clear();
            store(QString::fromLatin1(c.key), c.stored);
            // The record must be built after `store`, since it reads the preferences in its
            // constructor.
            EXPECT_TRUE(c.holds(VLPluginMainWndParams(QSize(1024, 826), QString())));
        }
    }

    TEST_F(VLPluginMainWndParamsTest, GridPreferencesReadFromTheirOwnGroup)
    {
        store(QStringLiteral("Transparency/Checker size"), 10);
        // A key of the same name elsewhere is not the preference.
        AutoQSettings().setValue(QStringLiteral("Checker size"), 30);
        // The same object is used for loading and for the group check below: a group the loader
        // opened and did not close would still show in `group()`.
        AutoQSettings settings;
        const GridPreferences grid = VL_LoadGridPreferences(settings);
        // 10 comes from the Transparency group; reading the key of the same name outside it would
        // give 30.
        EXPECT_EQ(grid.checkerSize, 10);
        EXPECT_EQ(grid.color1, kDefaultCheckerColor1);
        EXPECT_EQ(grid.color2, kDefaultCheckerColor2);
        // The loader leaves the caller's groups as they were.
        EXPECT_EQ(settings.group(), QStringLiteral("1.0"));
    }

} // namespace

} // namespace VL
