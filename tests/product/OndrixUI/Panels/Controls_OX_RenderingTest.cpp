// The rendering panel inside a main window: the stored viewing quality and its forced render,
// transparency offered only for sources with alpha, the background check, scale and colour
// boost through their adapters, the boost groove's pixels and the panel-preset header.

#include "Controls_OX_Rendering.h"

#include "AutoQSettings.h"
#include "ColorInfoLabel.h"
#include "ColorPickerCombo.h"
#include "DarkSheetScope.h"
#include "DynSettingsAccessor.h"
#include "GroupWidget.h"
#include "OndrixPanelsTestSupport.h"
#include "Parameter.h"
#include "Settings.h"
#include "SettingsPresetMenu.h"
#include "TestScreenshots.h"
#include "VLDibDocument.h"
#include "VantorelStyle.h"
#include "XColorBoostDrawer.h"
#include "XImageHolder.h"
#include "XImageSlider.h"
#include "ZoomWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace VL {
namespace controls_ox_rendering_test {

    using VL::Test::doubleOf;
    using VL::Test::setDouble;

    // The tests read and write the store under this key directly, so it has to stay the same as
    // the one the panel uses.
    const QString kQualityKey = QStringLiteral("Viewing quality");

    /// Runs with no stored viewing quality, and leaves none behind.
    class Controls_OX_RenderingTest : public ::testing::Test {
    protected:
        // Clearing before the test as well as after it also covers a value left in the store by a
        // run that was cut short.
        void SetUp() override { forgetQuality(); }
        void TearDown() override { forgetQuality(); }
        static void forgetQuality()
        {
            AutoQSettings store;
            store.remove(kQualityKey);
        }
        // Takes a QVariant so that a test can store numbers out of range and even text.
        static void storeQuality(const QVariant& value)
        {
            AutoQSettings store;
            store.setValue(kQualityKey, value);
        }
    };

    // The members are built in the order of their declaration: the window first, because the panel
    // hands its quality to the window's context while it is constructed, then the tree, then the
    // panel on the tree's rendering node. Destruction runs the other way, so the panel goes first.
    struct RenderingPanel {
        explicit RenderingPanel(QImage::Format source = QImage::Format_RGB888)
            : window(source)
        {
        }
        VL::Test::PanelTestWindow window;
        VL::Test::ProductTree tree;
        std::unique_ptr<Controls_OX_Rendering> panel
            = std::make_unique<Controls_OX_Rendering>(tree.rendering());

        // Searches the whole widget tree below the panel by object name and class. A wrong name
        // gives null, and the two helpers below use the result without a check.
        template <class T> T* child(const char* name) const
        {
            return panel->findChild<T*>(QLatin1String(name));
        }
        QDoubleSpinBox* scaleField() const { return child<ZoomWidget>("scale")->percentField(); }
        QSlider* boostSlider() const { return child<XImageSlider>("colorBoost")->slider(); }
        // Changes the tree alone. The panel shows the value once updateControls() has been called.
        void setBool(const char* name, bool value)
        {
            tree.rendering()->getParameter(name)->setValue(value);
        }
        bool boolOf(const char* name) const
        {
            // Starts as false, so a true result can only have come from the parameter.
            bool value = false;
            tree.rendering()->getParameter(name)->getValue(value);
            return value;
        }
        // The channels are stored as whole numbers from 0 to 255, and the fourth one is fixed at
        // 255 whatever the alpha of the given colour.
        void setColor(const char* name, const QColor& c)
        {
            tree.rendering()->getParameter(name)->setValue(TRgbQuad<unsigned int> {
                unsigned(c.red()), unsigned(c.green()), unsigned(c.blue()), 255u });
        }
    };

    TEST_F(Controls_OX_RenderingTest, TheViewingQualityIsMediumFirstHeldInRangeAndKept)
    {
        {
            // Each panel lives in its own block, so the first is gone before the second is built,
            // and index 3 can only reach the second through the store.
            RenderingPanel f;
            EXPECT_EQ(f.panel->qualityList()->currentText(), QStringLiteral("Medium"));
            EXPECT_EQ(f.window.context()->masterParams().rendering.quality, 1)
                << "the stored quality reaches the context at construction";
            f.panel->qualityList()->setCurrentIndex(3);
        }
        {
            RenderingPanel f;
            EXPECT_EQ(f.panel->qualityList()->currentText(), QStringLiteral("Highest (very slow)"))
                << "kept for the next panel";
            EXPECT_EQ(f.window.context()->masterParams().rendering.quality, 3);
        }
        // Stored values are held in the list's range of 0 to 3: 7 becomes 3 and -2 becomes 0. Text
        // that is no number counts as 0, the lowest quality, and not as the Medium used when
        // nothing is stored.
        const struct {
            QVariant stored;
            int shown;
        } cases[] = { { 7, 3 }, { -2, 0 }, { 2, 2 }, { QStringLiteral("fast"), 0 } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.stored.toString().toStdString());
            storeQuality(c.stored);
            RenderingPanel f;
            EXPECT_EQ(f.panel->qualityList()->currentIndex(), c.shown);
        }
    }

    TEST_F(Controls_OX_RenderingTest, AQualityChangeRendersAfterTheDelayWithoutAHistoryEntry)
    {
        RenderingPanel f;
        QSignalSpy written(f.panel.get(), &Controls_OX_Rendering::controlsUpdated);
        // A copy taken before the change, to compare the context with afterwards.
        const MasterParams before = f.window.context()->masterParams();
        // With nothing stored the list starts at index 1, so 0 is a real change that the list
        // reports.
        f.panel->qualityList()->setCurrentIndex(0);
        EXPECT_EQ(f.window.context()->masterParams().rendering.quality, 0);
        EXPECT_EQ(f.window.forcedRenders, 0) << "not before the update delay";
        QTRY_COMPARE(f.window.forcedRenders, 1);
        // Checked after the forced render has come, when the delay has passed and a parameter
        // write started by the change would have had its chance to show.
        EXPECT_EQ(written.count(), 0) << "no parameter changed";
        EXPECT_EQ(f.window.submissions, 0);
        EXPECT_FALSE(f.window.getSettingsHistory().canUndo());
        MasterParams after = f.window.context()->masterParams();
        // With the old quality put back, the comparison covers every other field: any further
        // difference is a change the panel should not have made.
        after.rendering.quality = before.rendering.quality;
        EXPECT_TRUE(after == before) << "only the quality changed in the context";
    }

    TEST_F(Controls_OX_RenderingTest, TransparencyIsOfferedOnlyForASourceWithAlpha)
    {
        // RGB32 takes 32 bits per pixel like ARGB32 but carries no alpha, so the panel has to ask
        // for an alpha channel and not go by the pixel size.
        const struct {
            const char* name;
            QImage::Format format;
            bool offered;
        } cases[] = {
            { "RGB888", QImage::Format_RGB888, false },
            { "RGB32", QImage::Format_RGB32, false },
            { "ARGB32", QImage::Format_ARGB32, true },
            { "premultiplied ARGB32", QImage::Format_ARGB32_Premultiplied, true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            RenderingPanel f(c.format);
            // The parameter is true in all four cases, so a box left unchecked gets that from the
            // source format and not from the settings.
            f.setBool("Transparent background", true);
            f.panel->updateControls();
            f.panel->onImageFormatUpdated();
            EXPECT_EQ(f.panel->transparentBox()->isEnabled(), c.offered);
            EXPECT_EQ(f.panel->transparentBox()->isChecked(), c.offered);
        }

        // The view's new documents are looked at again.
        RenderingPanel f(QImage::Format_ARGB32);
        f.setBool("Transparent background", true);
        f.panel->updateControls();
        // The box has to be checked at this point, or the unchecked state expected after the
        // format change would prove nothing.
        ASSERT_TRUE(f.panel->transparentBox()->isChecked());
        QSignalSpy written(f.panel.get(), &Controls_OX_Rendering::controlsUpdated);
        // Neither updateControls() nor onImageFormatUpdated() is called here, so the window's
        // change of source must reach the panel by itself.
        f.window.setSourceFormat(QImage::Format_RGB888);
        EXPECT_FALSE(f.panel->transparentBox()->isEnabled());
        EXPECT_FALSE(f.panel->transparentBox()->isChecked());
        // Clearing the box counts as a change of the controls, so after the delay the false value
        // goes back into the tree.
        QTRY_COMPARE(written.count(), 1);
        EXPECT_FALSE(f.boolOf("Transparent background"));
        f.window.setSourceFormat(QImage::Format_ARGB32);
        // Only the offer comes back with the alpha channel. The parameter was overwritten with
        // false in between.
        EXPECT_TRUE(f.panel->transparentBox()->isEnabled());
    }

    TEST_F(Controls_OX_RenderingTest, ABuiltPanelWritesOnlyATransparencyItCannotOffer)
    {
        for (const bool alpha : { false, true }) {
            SCOPED_TRACE(alpha ? "source with alpha" : "source without alpha");
            // Built by hand and not through RenderingPanel, which constructs its panel at once:
            // here the parameter must already be true when the panel first reads it.
            VL::Test::PanelTestWindow window(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
            VL::Test::ProductTree tree;
            tree.rendering()->getParameter("Transparent background")->setValue(true);
            Controls_OX_Rendering panel(tree.rendering());
            QSignalSpy written(&panel, &Controls_OX_Rendering::controlsUpdated);
            // Reports that widgets defer to the next pass of the event loop arrive first.
            QCoreApplication::processEvents();
            if (!alpha)
                QTRY_COMPARE(written.count(), 1);
            // flush() returns false when no update is waiting. For the source with alpha, where
            // nothing was waited for, this shows that construction left no write behind.
            EXPECT_FALSE(panel.flush()) << "an update was pending";
            EXPECT_EQ(written.count(), alpha ? 0 : 1);
            // Starts as the opposite of the expected result, so a read that failed to set it could
            // not pass.
            bool transparent = !alpha;
            tree.rendering()->getParameter("Transparent background")->getValue(transparent);
            EXPECT_EQ(transparent, alpha);
        }
    }

    TEST_F(Controls_OX_RenderingTest, TheBackgroundCheckEnablesItsPickerAndIsWrittenAfterTheDelay)
    {
        RenderingPanel f;
        auto* check = f.child<QCheckBox>("colorizeBackground");
        auto* picker = f.child<ColorPickerCombo>("backgroundColor");
        auto* info = f.child<ColorInfoLabel>("backgroundInfo");
        EXPECT_FALSE(check->isChecked()) << "off by default";
        EXPECT_FALSE(picker->isEnabled());
        EXPECT_FALSE(info->isEnabled());

        f.setBool("Colorize background", true);
        f.panel->updateControls();
        EXPECT_TRUE(picker->isEnabled());
        EXPECT_TRUE(info->isEnabled());

        QSignalSpy written(f.panel.get(), &Controls_OX_Rendering::controlsUpdated);
        // Runs the waiting update now, so that after the clear the spy counts only what the click
        // on the check starts.
        f.panel->flush(); // what construction and loading started
        written.clear();
        check->setChecked(false);
        EXPECT_FALSE(picker->isEnabled());
        EXPECT_FALSE(info->isEnabled());
        // The picker and the label follow the check at once, while the tree keeps its old value
        // until the update delay has passed.
        EXPECT_TRUE(f.boolOf("Colorize background")) << "not before the delay";
        QTRY_COMPARE(written.count(), 1);
        EXPECT_FALSE(f.boolOf("Colorize background"));
    }

    TEST_F(Controls_OX_RenderingTest, ScaleShowsWholePercentsAndATypedPercentIsStored)
    {
        RenderingPanel f;
        // The field shows the scale times 100, rounded to a whole number: 2.345 gives 234.5 and
        // shows 235, 0.374 shows 37 and 0.375 shows 38.
        const struct {
            double scale;
            double shown;
        } cases[] = { { 1.0, 100 }, { 2.345, 235 }, { 0.374, 37 }, { 0.375, 38 } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.scale);
            setDouble(f.tree.rendering(), "Scale", c.scale);
            f.panel->updateControls();
            EXPECT_EQ(f.scaleField()->value(), c.shown);
        }
        QSignalSpy written(f.panel.get(), &Controls_OX_Rendering::controlsUpdated);
        f.panel->flush(); // what construction and loading started
        written.clear();
        f.scaleField()->setFocus();
        // The field still holds 38 from the last case. With all of it selected the typed digits
        // replace it instead of being added to it.
        f.scaleField()->selectAll();
        QTest::keyClicks(f.scaleField(), QStringLiteral("57"));
        QTest::keyClick(f.scaleField(), Qt::Key_Enter);
        // At least one and not exactly one, because the number of updates the key strokes lead to
        // is not what is tested. The final value is: 57 percent is stored as 0.57.
        QTRY_VERIFY(written.count() >= 1);
        EXPECT_DOUBLE_EQ(doubleOf(f.tree.rendering(), "Scale"), 0.57);
    }

    TEST_F(Controls_OX_RenderingTest, ColorBoostPutsTheSliderBetweenDarkenAndLighten)
    {
        RenderingPanel f;
        // The slider works in hundredths of the boost, so 0.65 stands at 65, and the full range
        // from -1 to 1 fills the slider from end to end.
        const struct {
            double boost;
            int position;
        } cases[] = { { -1.0, -100 }, { 0.0, 0 }, { 0.65, 65 }, { 1.0, 100 } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.boost);
            setDouble(f.tree.rendering(), "Color boost", c.boost);
            f.panel->updateControls();
            EXPECT_EQ(f.boostSlider()->value(), c.position);
        }
        EXPECT_EQ(f.boostSlider()->minimum(), -100);
        EXPECT_EQ(f.boostSlider()->maximum(), 100);
    }

    TEST_F(Controls_OX_RenderingTest, TheBoostGrooveShowsWhatBoostingMakesOfTheCurveColour)
    {
        RenderingPanel f;
        // The groove gets its real width from the layout, so the panel is sized and shown before
        // any pixel is read.
        f.panel->resize(260, f.panel->sizeHint().height());
        f.panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.panel.get()));
        XImageHolder* groove = f.child<XImageSlider>("colorBoost")->imageHolder();
        // A groove this wide keeps the three sampled columns, left, middle and right, well apart.
        // With a height of 3, row 1 is the middle row.
        ASSERT_GT(groove->width(), 20);
        ASSERT_EQ(groove->height(), 3);
        // The left end is the colour fully darkened and the right end fully lightened. White stays
        // white at both ends and grey 128 runs from black to white. Dark blue goes from black to
        // 0, 0, 255: its red and green stay 0, so lightening is not a blend towards white.
        const struct {
            const char* name;
            QColor colour;
            QColor left;
            QColor right;
        } cases[] = {
            { "white", QColor(255, 255, 255), QColor(255, 255, 255), QColor(255, 255, 255) },
            { "grey 128", QColor(128, 128, 128), QColor(0, 0, 0), QColor(255, 255, 255) },
            { "dark blue", QColor(0, 0, 64), QColor(0, 0, 0), QColor(0, 0, 255) },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            f.setColor("Curve color", c.colour);
            f.panel->updateControls();
            EXPECT_EQ(f.panel->colorBoostDrawer()->color().rgb(), c.colour.rgb());
            const QImage pixels = groove->grab().toImage();
            // Taken from the grabbed image and not from the widget, because on a scaled display
            // the image has more pixels than the widget's width says.
            const int w = pixels.width();
            EXPECT_TRUE(VL::Test::nearColour(pixels.pixelColor(0, 1), c.left, 4));
            // The middle of the groove stands for a boost of 0 and must show the curve colour
            // itself. The tolerance of 4 leaves room for rounding along the gradient.
            EXPECT_TRUE(VL::Test::nearColour(pixels.pixelColor(w / 2, 1), c.colour, 4));
            EXPECT_TRUE(VL::Test::nearColour(pixels.pixelColor(w - 1, 1), c.right, 4));
        }
    }

    TEST_F(Controls_OX_RenderingTest, TheBackgroundColourIsHandedToTheProcessedDocument)
    {
        RenderingPanel f;
        f.setColor("Background color", QColor(10, 20, 30));
        f.panel->updateControls();
        EXPECT_EQ(f.window.processedDocument()->backgroundColor(), QColor(10, 20, 30));
        // A colour set in the picker must reach the document within this call, as no event loop
        // runs before the check.
        f.child<ColorPickerCombo>("backgroundColor")->setHeldColor(QColor(200, 100, 0));
        EXPECT_EQ(f.window.processedDocument()->backgroundColor(), QColor(200, 100, 0));
    }

    TEST_F(Controls_OX_RenderingTest, TheRenderingHeaderOffersThePresetsOfItsGroup)
    {
        RenderingPanel f;
        // The accessor names its group and finds it through the panel as holder, so the header can
        // be made here without the panel's own group widget around it.
        auto* accessor = new DynSettingsAccessor(f.panel.get(), "Rendering");
        GroupWidgetHeader header(QStringLiteral("Rendering settings"), QPixmap(), accessor, true,
            false, false, true, true, false, nullptr);
        ASSERT_NE(header.presetsButton(), nullptr);
        auto* presetMenu = qobject_cast<SettingsPresetMenu*>(header.presetsButton()->menu());
        ASSERT_NE(presetMenu, nullptr);
        EXPECT_EQ(presetMenu->settingsAccessor(), header.accessor());
        // Follows the same way from the holder by name to the node. The result must be the tree's
        // own rendering node and not merely an equal one.
        const Settings* group
            = header.accessor()->holder()->getSettings(QLatin1String(accessor->nodeName()));
        EXPECT_EQ(group, f.tree.rendering());
    }

    TEST_F(Controls_OX_RenderingTest, NoStyledWidgetMovesAfterItWasMade)
    {
        // Each widget is made where it stays: moved, it is polished again with every widget
        // inside it.
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        VL::Test::PanelTestWindow window;
        VL::Test::ProductTree tree;
        // Owns the panel made below with new and deletes it. Declared after the window and the
        // tree, it is destroyed before them.
        QWidget parent;
        EXPECT_TRUE(
            VL::Test::noStyledMoves([&] { new Controls_OX_Rendering(tree.rendering(), &parent); }));
    }

    TEST_F(Controls_OX_RenderingTest, Screenshot)
    {
        // Declared before the panel, so the style is in place when the widgets are made and stays
        // until they are gone.
        const VL::Test::DarkSheetScope look(new VantorelStyle);
        RenderingPanel f;
        // The background picker is enabled only while this is checked, so the shot shows both
        // colour pickers in their enabled state.
        f.setBool("Colorize background", true);
        f.setColor("Curve color", QColor(100, 149, 237));
        f.setColor("Background color", QColor(0, 0, 139));
        f.panel->updateControls();
        f.panel->resize(260, f.panel->sizeHint().height());
        const QImage shot
            = VL::Test::showAndSaveScreenshot(f.panel.get(), QStringLiteral("rendering_panel.png"));
        // Each colour's swatch shows it.
        EXPECT_GE(VL::Test::pixelsOf(shot, QColor(100, 149, 237)), 400);
        // The two colours differ from each other, so neither count can be met by the other
        // picker's swatch.
        EXPECT_GE(VL::Test::pixelsOf(shot, QColor(0, 0, 139)), 400);
        EXPECT_TRUE(VL::Test::textsFit(f.panel.get()));
    }

} // namespace
} // namespace VL
