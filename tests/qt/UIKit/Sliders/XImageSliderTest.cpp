// The image slider: the picture strip's place over the slider and its disabled silhouette;
// and the screenshots of a tick slider and an image slider under the dark sheet.

#include "XImageSlider.h"

#include "DarkSheetScope.h"
#include "SlidersTestSupport.h"
#include "VLPluginMainWndBase.h"
#include "VantorelStyle.h"
#include "WidgetContainer.h"
#include "WidgetPixels.h"
#include "XAbstractImageDrawer.h"
#include "XImageHolder.h"
#include "XTickDrawer.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace VL {

namespace x_image_slider_test {

    /// Paints the left half opaque red and leaves the right half transparent.
    class HalfDrawer : public XAbstractImageDrawer {
    public:
        void draw(QImage& image) override
        {
            // The clear must come first: the fill below touches only the left half, and the tests
            // expect alpha 0 on the right.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // Integer division sets the edge: in a 90-pixel image columns 0 to 44 turn red and 45
            // to 89 stay clear; an odd width gives its spare column to the clear half.
            painter.fillRect(0, 0, image.width() / 2, image.height(), QColor(200, 20, 20));
        }
        // The geometry test expects this height of 6 as the strip's own height.
        QSize sizeHint() const override { return QSize(0, 6); }
    };

    /// A ramp from dark to light blue, as the product's strips look.
    class RampDrawer : public XAbstractImageDrawer {
    public:
        void draw(QImage& image) override
        {
            QPainter painter(&image);
            QLinearGradient ramp(0, 0, image.width(), 0);
            ramp.setColorAt(0, QColor(20, 40, 90));
            ramp.setColorAt(1, QColor(120, 190, 255));
            // Source mode replaces whatever the image held, alpha included, so this drawer needs
            // no clearing fill first.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(image.rect(), ramp);
        }
        QSize sizeHint() const override { return QSize(0, 10); }
    };

    TEST(XImageSliderTest, TheStripSitsInsetAboveTheSliderAndOverlapsIt)
    {
        XImageSlider slider(new HalfDrawer);
        // The height comes from the slider's own hint, so the rows checked below are those of its
        // natural layout.
        slider.resize(200, slider.sizeHint().height());
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));

        const QRect strip = slider.imageHolder()->geometry();
        EXPECT_EQ(strip.height(), 6);
        EXPECT_EQ(strip.left(), 5);
        EXPECT_EQ(strip.width(), 200 - 2 * 5);
        EXPECT_EQ(strip.top(), 7);
        // QRect::bottom() is the last row inside the rectangle: top 7 and height 6 give 12, so the
        // box must start at 12 + 1 - 7 = 6. It therefore begins one row above the strip and covers
        // all the strip's rows.
        EXPECT_EQ(slider.sliderBox()->y(), strip.bottom() + 1 - 7);

        // Where the strip and the tick row overlap the slider, the pointer reaches the slider.
        const int x = slider.width() / 2;
        // childAt() skips children that are transparent for mouse events, so this checks where a
        // click would land, not which widget is painted on top.
        EXPECT_EQ(slider.childAt(x, strip.bottom()), slider.slider());
        EXPECT_EQ(slider.childAt(x, slider.tickDrawer()->y() + 1), slider.slider());

        // No drawer: a strip of height 0.
        XImageSlider empty(nullptr);
        EXPECT_EQ(empty.imageHolder()->maximumHeight(), 0);
    }

    TEST(XImageSliderTest, ADisabledStripIsAGreySilhouette)
    {
        struct Case {
            const char* name;
            bool enabled;
            QColor left; // compared after un-premultiplying
        };
        const Case cases[] = {
            { "enabled", true, QColor(200, 20, 20, 255) },
            { "disabled", false, QColor(128, 128, 128, 128) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            XImageSlider slider(new HalfDrawer);
            slider.resize(100, slider.sizeHint().height());
            // Set before showing, so that the first exposed frame is already in the state under
            // test.
            slider.setEnabled(c.enabled);
            slider.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));

            const QImage pixels = VL::Test::grabOwnPixels(slider.imageHolder());
            const int w = pixels.width();
            // The corner, the last red column in the last row, and an inner point: with a width of
            // 90 these are columns 0, 44 and 22, and row 5 ends the six-row strip.
            for (const QPoint& p : { QPoint(0, 0), QPoint(w / 2 - 1, 5), QPoint(w / 4, 3) }) {
                const QRgb pixel = pixels.pixel(p);
                // The tolerance of 1 absorbs rounding in premultiplied pixels: grey 128 at alpha
                // 128 is stored as 64 and comes back as about 127.5. Alpha itself is not scaled,
                // so it is compared exactly.
                EXPECT_NEAR(qRed(pixel), c.left.red(), 1);
                EXPECT_NEAR(qGreen(pixel), c.left.green(), 1);
                EXPECT_NEAR(qBlue(pixel), c.left.blue(), 1);
                EXPECT_EQ(qAlpha(pixel), c.left.alpha());
            }
            // The first and last columns of the clear half (45 and 89 for a width of 90) must stay
            // clear when disabled too: the grey follows the drawn shape and does not fill the
            // strip. Only alpha is compared, since a fully transparent pixel has no meaningful
            // colour.
            for (const QPoint& p : { QPoint(w / 2, 0), QPoint(w - 1, 5) })
                EXPECT_EQ(qAlpha(pixels.pixel(p)), 0);
        }
    }

    TEST(XImageSliderTest, MarginsFollowTheCurrentWindowsSpacing)
    {
        struct Case {
            const char* name;
            int windowSpacing; // -1: no window
            int margin;
        };
        const Case cases[] = {
            { "no window: the record's default", -1, 5 },
            { "spacing 8", 8, 8 },
            { "spacing 0", 0, 0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Declared inside the loop and before the slider, so each case's window outlives its
            // slider and is gone before the next case begins.
            std::unique_ptr<VLPluginMainWndBase> window;
            if (c.windowSpacing >= 0) {
                VLPluginMainWndParams record(QSize(640, 480), QStringLiteral("Test"));
                record.spacing = c.windowSpacing;
                window = std::make_unique<VLPluginMainWndBase>(record);
            }
            // In the first case the pointer is null, so this also requires that no window from an
            // earlier test is still current.
            ASSERT_EQ(VLPluginMainWndBase::instance(), window.get());
            // Built after the window, because the margins are checked straight after construction,
            // before any resize or show.
            XImageSlider slider(new HalfDrawer);
            EXPECT_EQ(slider.tickDrawer()->leftMargin(), c.margin);
            EXPECT_EQ(slider.tickDrawer()->rightMargin(), c.margin);
            slider.resize(120, slider.sizeHint().height());
            slider.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
            EXPECT_EQ(slider.imageHolder()->x(), c.margin);
            EXPECT_EQ(slider.imageHolder()->width(), 120 - 2 * c.margin);
            // Tick 4 belongs on the last column inside the right margin: 120 - 1 - 8 = 111 for
            // spacing 8, and 119, the widget's last column, for spacing 0.
            EXPECT_EQ(slider.tickDrawer()->tickPosition(4), 120 - 1 - c.margin);
        }
    }

    TEST(XImageSliderTest, AStripWithoutDrawerPaintsNothing)
    {
        XImageHolder holder;
        holder.resize(40, 4);
        holder.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
        const QImage pixels = VL::Test::grabOwnPixels(&holder);
        // ASSERT rather than EXPECT stops at the first painted pixel and prints its place, instead
        // of reporting up to 160 failures for a 40 by 4 strip.
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x)
                ASSERT_EQ(qAlpha(pixels.pixel(x, y)), 0) << x << ", " << y;
    }

    TEST(XImageSliderTest, ScreenshotsUnderTheDarkSheet)
    {
        // Declared before the panel, so the style and sheet stay in force until the panel and its
        // sliders are destroyed.
        const VL::Test::DarkSheetScope sheet(new VantorelStyle);
        ASSERT_FALSE(qApp->styleSheet().isEmpty());

        QWidget panel;
        panel.setObjectName(QStringLiteral("sliderPanel"));
        auto* layout = new QVBoxLayout(&panel);
        // The sliders are created without a parent; adding them to the layout below makes the
        // panel their parent, which deletes them.
        auto* ticks = new XTickSlider;
        ticks->setRange(-100, 100);
        ticks->setValue(40);
        auto* labelled = new XTickSlider;
        labelled->setRange(0, 300);
        labelled->setTicks({ "1%", "", "100%", "", "300%" }, true, true);
        auto* image = new XImageSlider(new RampDrawer);
        image->setRange(0, 10);
        image->setValue(7);
        auto* disabled = new XImageSlider(new RampDrawer);
        disabled->setEnabled(false);
        // The casts give the braced list a single element type, which the loop needs to deduce it
        // from two slider classes.
        for (QWidget* w : { static_cast<QWidget*>(ticks), static_cast<QWidget*>(labelled),
                 static_cast<QWidget*>(image), static_cast<QWidget*>(disabled) })
            layout->addWidget(w);
        // Must follow the additions, as the hint covers only the widgets already in the layout.
        panel.resize(260, panel.sizeHint().height());
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

        const struct {
            QWidget* widget;
            const char* file;
        } shots[] = {
            { ticks, "tick-slider.png" },
            { labelled, "tick-slider-texts.png" },
            { image, "image-slider.png" },
            { disabled, "image-slider-disabled.png" },
            { &panel, "sliders.png" },
        };
        for (const auto& shot : shots)
            VL::Test::saveScreenshot(shot.widget, QString::fromLatin1(shot.file));

        // The tick texts lie over the slider box, whose sheet background does not hide
        // them: the highlighted first text shows in the box's last rows.
        const QImage texts = labelled->grab().toImage();
        // darker(120) divides the brightness by 1.2, giving about (184, 139, 0). The loop accepts
        // red and green less than 30 away from that and blue below 60, which leaves room for
        // antialiased glyph edges.
        const QColor highlight = QColor(221, 167, 0).darker(120);
        bool highlightInBox = false;
        const int boxBottom = labelled->sliderBox()->geometry().bottom();
        // Searches the box's last five rows and the leftmost 20 columns, where the first text
        // begins; one matching pixel is enough.
        for (int y = boxBottom - 4; y <= boxBottom; ++y)
            for (int x = 0; x < 20; ++x) {
                const QColor c = texts.pixelColor(x, y);
                highlightInBox |= std::abs(c.red() - highlight.red()) < 30
                    && std::abs(c.green() - highlight.green()) < 30 && c.blue() < 60;
            }
        EXPECT_TRUE(highlightInBox);

        // The ramp shows through the sheet: its right end is lighter than its left.
        const QImage strip = VL::Test::grabOwnPixels(image->imageHolder());
        // The drawn ends have HSL lightness of about 55 and 187, so a required gap of 50 leaves
        // wide room for sampling, yet fails if one flat background hides the ramp.
        EXPECT_GT(QColor(strip.pixel(strip.width() - 1, 2)).lightness(),
            QColor(strip.pixel(0, 2)).lightness() + 50);
    }

} // namespace

} // namespace VL
