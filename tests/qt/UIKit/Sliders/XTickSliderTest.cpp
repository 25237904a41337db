// The tick slider: where its marks go, what its automatic texts read, the tick row and its
// overlap coming and going, the highlight and disabled colours, and its pictures.

#include "XTickSlider.h"

#include "SlidersTestSupport.h"
#include "WidgetContainer.h"
#include "WidgetPixels.h"
#include "XTickDrawer.h"

#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace VL {

namespace x_tick_slider_test {

    /// A shown tick slider of the given width, laid out.
    struct ShownSlider {
        explicit ShownSlider(int width)
        {
            slider.resize(width, slider.sizeHint().height());
            slider.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&slider));
        }
        XTickDrawer* drawer() const { return slider.tickDrawer(); }

        XTickSlider slider;
    };

    /// The columns of row y that hold a pixel of any opacity.
    std::vector<int> paintedColumns(const QImage& image, int y)
    {
        std::vector<int> columns;
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                columns.push_back(x);
        return columns;
    }

    void expectColor(QRgb pixel, const QColor& expected, int tolerance)
    {
        EXPECT_NEAR(qRed(pixel), expected.red(), tolerance);
        EXPECT_NEAR(qGreen(pixel), expected.green(), tolerance);
        EXPECT_NEAR(qBlue(pixel), expected.blue(), tolerance);
        EXPECT_EQ(qAlpha(pixel), expected.alpha());
    }

    TEST(XTickSliderTest, FiveMarksRunFromOneMarginToTheOther)
    {
        struct Case {
            int width;
            std::vector<int> marks; // worked by hand: 5 + round(i * (width - 11) / 4)
        };
        const Case cases[] = {
            { 201, { 5, 53, 100, 148, 195 } }, // step 47.5: halves round away from zero
            { 100, { 5, 27, 50, 72, 94 } }, // step 22.25
            { 31, { 5, 10, 15, 20, 25 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.width);
            ShownSlider shown(c.width);
            ASSERT_EQ(shown.drawer()->width(), c.width);
            EXPECT_EQ(shown.drawer()->tickCount(), 5);
            EXPECT_EQ(shown.drawer()->height(), 19);
            // The marks are 4 pixels long and stand alone above the texts.
            const QImage pixels = VL::Test::grabOwnPixels(shown.drawer());
            for (int y = 0; y < 4; ++y)
                EXPECT_EQ(paintedColumns(pixels, y), c.marks) << "row " << y;
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(shown.drawer()->tickPosition(i), c.marks[size_t(i)]);
        }
    }

    TEST(XTickSliderTest, AutomaticTextsAreWholeSharesOfTheRange)
    {
        struct Case {
            const char* name;
            void (*apply)(XTickSlider&);
            QStringList texts;
        };
        const Case cases[] = {
            { "fresh", [](XTickSlider&) {}, { "0", "0", "0", "0", "0" } },
            // A range set on the inner slider alone does not reach the texts.
            { "inner slider only", [](XTickSlider& s) { s.slider()->setRange(0, 100); },
                { "0", "0", "0", "0", "0" } },
            { "0..100", [](XTickSlider& s) { s.setRange(0, 100); },
                { "0", "25", "50", "75", "100" } },
            { "-100..100", [](XTickSlider& s) { s.setRange(-100, 100); },
                { "-100", "-50", "0", "50", "100" } },
            { "0..10", [](XTickSlider& s) { s.setRange(0, 10); }, { "0", "2", "5", "7", "10" } },
            { "minimum then maximum",
                [](XTickSlider& s) {
                    s.setMinimum(-20);
                    s.setMaximum(20);
                },
                { "-20", "-10", "0", "10", "20" } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            XTickSlider slider;
            c.apply(slider);
            QStringList texts;
            for (int i = 0; i < slider.tickDrawer()->tickCount(); ++i)
                texts << slider.tickDrawer()->tickText(i);
            EXPECT_EQ(texts, c.texts);
        }
    }

    TEST(XTickSliderTest, EndTextsStayInsideTheRow)
    {
        ShownSlider shown(160);
        shown.slider.setRange(-1000000, 1000000);
        XTickDrawer* drawer = shown.drawer();
        const QRect first = drawer->textBox(0);
        const QRect middle = drawer->textBox(2);
        const QRect last = drawer->textBox(4);
        // Centred on their ticks they would stick out by more than half their width.
        ASSERT_GT(first.width() / 2, drawer->tickPosition(0));
        EXPECT_EQ(first.left(), 0);
        EXPECT_EQ(last.right(), drawer->width() - 1);
        EXPECT_EQ(middle.left(), drawer->tickPosition(2) - middle.width() / 2);

        // The texts' pixels end where their boxes do.
        const QImage pixels = VL::Test::grabOwnPixels(drawer);
        const std::vector<int> columns = paintedColumns(pixels, 12);
        ASSERT_FALSE(columns.empty());
        EXPECT_GE(columns.front(), 0);
        EXPECT_LT(columns.front(), first.width());
        EXPECT_GT(columns.back(), last.left());
    }

    TEST(XTickSliderTest, AnEmptyTickListRemovesTheRowAndItsOverlap)
    {
        ShownSlider shown(200);
        XTickSlider& slider = shown.slider;
        WidgetContainer* box = slider.sliderBox();
        XTickDrawer* drawer = shown.drawer();
        const auto settle = [&] {
            slider.layout()->activate();
            slider.resize(200, slider.minimumHeight());
        };

        settle();
        const int boxHeight = box->height();
        ASSERT_GT(boxHeight, 10);
        // The tick row starts 10 pixels above the slider box's bottom.
        EXPECT_EQ(drawer->y(), box->geometry().bottom() + 1 - 10);
        EXPECT_EQ(slider.height(), boxHeight - 10 + 19);

        slider.setTicks({});
        settle();
        EXPECT_FALSE(drawer->isVisible());
        EXPECT_EQ(slider.height(), boxHeight);

        slider.setTicks({ "a", "b", "c" });
        settle();
        EXPECT_TRUE(drawer->isVisible());
        EXPECT_EQ(drawer->tickCount(), 3);
        EXPECT_EQ(drawer->y(), box->geometry().bottom() + 1 - 10);
        EXPECT_EQ(slider.height(), boxHeight - 10 + 19);
    }

    /// The pixel inside the rectangle that differs most from `ground` (the first of equals).
    QRgb farthestFrom(const QImage& image, const QRect& box, const QColor& ground)
    {
        QRgb best = ground.rgb();
        int bestDistance = -1;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                const int distance = std::abs(qRed(p) - ground.red())
                    + std::abs(qGreen(p) - ground.green()) + std::abs(qBlue(p) - ground.blue());
                if (distance > bestDistance) {
                    bestDistance = distance;
                    best = p;
                }
            }
        return best;
    }

    /// `ink` at opacity `alpha` over the opaque `ground`.
    QColor over(const QColor& ink, int alpha, const QColor& ground)
    {
        const auto mix = [alpha](int i, int g) { return (i * alpha + g * (255 - alpha) + 127) / 255; };
        return { mix(ink.red(), ground.red()), mix(ink.green(), ground.green()),
            mix(ink.blue(), ground.blue()) };
    }

    TEST(XTickSliderTest, HighlightedAndDisabledColoursOnDarkAndLightGrounds)
    {
        // Light texts on the dark sheet's ground, dark ones on a light ground; the grab starts
        // from the slider's window colour, so each pixel is the pen over that ground.
        struct Case {
            const char* name;
            QColor ground;
            bool enabled;
            QColor normal;
            QColor highlight;
            int markAlpha;
            int highlightAlpha;
            int normalAlpha;
        };
        const QColor dark(64, 66, 70);
        const QColor light(226, 226, 222);
        const QColor darkNormal(205, 205, 205);
        const QColor lightNormal(48, 48, 48);
        const QColor darkHighlight = QColor(221, 167, 0).darker(120);
        const QColor lightHighlight = QColor(221, 167, 0).darker(170);
        const Case cases[] = {
            { "dark, enabled", dark, true, darkNormal, darkHighlight, 196, 255, 196 },
            { "dark, disabled", dark, false, darkNormal, darkHighlight, 128, 128, 128 },
            { "light, enabled", light, true, lightNormal, lightHighlight, 196, 255, 196 },
            { "light, disabled", light, false, lightNormal, lightHighlight, 128, 128, 128 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ShownSlider shown(240);
            QPalette palette = shown.slider.palette();
            palette.setColor(QPalette::Window, c.ground);
            shown.slider.setPalette(palette);
            shown.slider.setTicks(
                { "WWWW", "", "", "", "WWWW" }, /*highlightFirst*/ true, /*highlightLast*/ false);
            shown.slider.setEnabled(c.enabled);
            const QImage pixels = shown.drawer()->grab().toImage().convertToFormat(
                QImage::Format_ARGB32);

            const QRgb mark = pixels.pixel(shown.drawer()->tickPosition(2), 0);
            expectColor(mark, over(c.normal, c.markAlpha, c.ground), 1);

            // Whole-pixel stems of the letters carry the pen's own colour.
            const QRect first = shown.drawer()->textBox(0).adjusted(0, 4, 0, 0);
            expectColor(farthestFrom(pixels, first, c.ground),
                over(c.highlight, c.highlightAlpha, c.ground), 2);
            const QRect last = shown.drawer()->textBox(4).adjusted(0, 4, 0, 0);
            expectColor(farthestFrom(pixels, last, c.ground),
                over(c.normal, c.normalAlpha, c.ground), 2);
        }
    }

    TEST(XTickSliderTest, MarkOptionsAndASingleTick)
    {
        struct Case {
            const char* name;
            bool showMarks;
            bool shortMarks;
            int markRows;
        };
        const Case cases[] = {
            { "long marks", true, false, 4 },
            { "short marks", true, true, 2 },
            { "no marks", false, false, 0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ShownSlider shown(120);
            shown.slider.setTickTextOptions(c.showMarks, c.shortMarks);
            // One text: no step to divide by, the tick sits at the left margin.
            shown.slider.setTicks({ "1" });
            EXPECT_EQ(shown.drawer()->tickPosition(0), 5);
            const QImage pixels = VL::Test::grabOwnPixels(shown.drawer());
            // Without marks the text moves up to the top; its first rows are still clear.
            for (int y = 0; y < std::max(c.markRows, 1); ++y) {
                const std::vector<int> expected
                    = y < c.markRows ? std::vector<int> { 5 } : std::vector<int> {};
                EXPECT_EQ(paintedColumns(pixels, y), expected) << "row " << y;
            }
            EXPECT_EQ(shown.drawer()->markLength(), c.markRows);
        }
    }

    TEST(XTickSliderTest, PicturesGoToBothEnds)
    {
        QPixmap picture(8, 8);
        picture.fill(Qt::red);
        XTickSlider slider;
        slider.setRightPixmap(picture);
        slider.setLeftPixmap(picture);
        slider.resize(200, slider.sizeHint().height());
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));

        const QList<QLabel*> labels = slider.findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2);
        const int left = std::min(labels[0]->x(), labels[1]->x());
        const int right = std::max(labels[0]->x(), labels[1]->x());
        EXPECT_EQ(left, 0);
        EXPECT_LT(left + 8, slider.sliderBox()->x() + 1);
        EXPECT_GE(right, slider.sliderBox()->geometry().right());
        EXPECT_EQ(right + 8, slider.width());
    }

} // namespace

} // namespace VL
