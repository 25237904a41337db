// The zoom widget: its ticks and field, rounding to whole percents, the buttons at the ends of
// the ladder, one report per user change, the four arrangements; the zoom wedge's pixels and
// the widget's screenshots under the dark sheet.

#include "ZoomWidget.h"

#include "DarkSheetScope.h"
#include "ImageViewTestSupport.h"
#include "VantorelStyle.h"
#include "XImageHolder.h"
#include "XImageSlider.h"
#include "XTickDrawer.h"
#include "XZoomDrawer.h"
#include "ZoomHandler.h"
#include "ZoomSlider.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace VL {

namespace zoom_widget_test {

    /// The product's zoom control: 1 % to 300 %, with buttons and tick texts.
    struct ProductZoom {
        // Only the label and the layout vary; the ladder's ends are fixed and the later ZoomWidget
        // arguments keep their defaults. With those defaults the widget has its three buttons and
        // its tick texts, which the tests below rely on.
        explicit ProductZoom(int layout = 0, const QString& label = QStringLiteral("Zoom"))
            : widget(label, layout, 0.01, 3.0)
        {
        }
        // The value of this slider counts ladder steps, not percents: on the 1 % to 300 % ladder
        // it runs from 0 to 400, with 100 % at 200.
        QSlider* slider() const { return widget.pictureSlider()->slider(); }

        ZoomWidget widget;
    };

    // The enabled state of the three buttons. The members are filled by position, so their order
    // has to match the braces in buttonsOf() and in the case table.
    struct Buttons {
        bool larger, smaller, actual;
    };

    // Needs a widget built with its buttons: the accessors return null on one without them, and
    // nothing is checked here.
    Buttons buttonsOf(const ZoomWidget& w)
    {
        return { w.largerButton()->isEnabled(), w.smallerButton()->isEnabled(),
            w.actualSizeButton()->isEnabled() };
    }

    TEST(ZoomWidgetTest, TicksFieldAndButtonsOfAOneToThreeHundredPercentControl)
    {
        ProductZoom zoom;
        ZoomWidget& w = zoom.widget;
        XTickDrawer* ticks = w.pictureSlider()->tickDrawer();
        QStringList texts;
        // The empty texts are collected too, so the list checks the number of ticks as well as
        // which of them are labelled: five marks, with captions at both ends and in the middle.
        for (int i = 0; i < ticks->tickCount(); ++i)
            texts << ticks->tickText(i);
        EXPECT_EQ(texts, QStringList({ "1%", "", "100%", "", "300%" }));
        EXPECT_EQ(ticks->markLength(), 2);

        QDoubleSpinBox* field = w.percentField();
        EXPECT_EQ(field->minimum(), 1.0);
        EXPECT_EQ(field->maximum(), 300.0);
        EXPECT_EQ(field->decimals(), 0);
        EXPECT_EQ(field->text(), QStringLiteral("100%"));
        // Nothing has set a zoom yet: 1.0 is where a new control starts, and the field above shows
        // it as 100%.
        EXPECT_EQ(w.zoom(), 1.0);

        // The slider is a zoom slider on the widget's 21-level ladder, its knob at 1.0.
        ASSERT_NE(qobject_cast<ZoomSlider*>(zoom.slider()), nullptr);
        // 21 levels bound 20 intervals, and at 20 slider steps per interval that gives the maximum
        // of 400 below. The knob stands at 200 because a zoom of 1.0 lies at ladder position 0.5,
        // and 0.5 * 400 = 200.
        EXPECT_EQ(w.handler().levels().size(), 21u);
        EXPECT_EQ(zoom.slider()->maximum(), 400);
        EXPECT_EQ(zoom.slider()->value(), 200);
        EXPECT_EQ(w.pictureSlider()->imageHolder()->maximumHeight(), 12);

        EXPECT_EQ(w.largerButton()->toolTip(), QStringLiteral("Larger"));
        EXPECT_EQ(w.smallerButton()->toolTip(), QStringLiteral("Smaller"));
        EXPECT_TRUE(w.actualSizeButton()->toolTip().isEmpty());

        // Without label, buttons and ticks the button accessors return null, while the tick drawer
        // still exists, hidden and with marks of length 0. Callers may therefore use tickDrawer()
        // unchecked but have to test the button pointers.
        ZoomWidget bare(QString(), 0, 0.01, 3.0, nullptr, false, false);
        EXPECT_EQ(bare.largerButton(), nullptr);
        EXPECT_EQ(bare.smallerButton(), nullptr);
        EXPECT_EQ(bare.actualSizeButton(), nullptr);
        EXPECT_TRUE(bare.pictureSlider()->tickDrawer()->isHidden());
        EXPECT_EQ(bare.pictureSlider()->tickDrawer()->markLength(), 0);
        // Setting a zoom normally updates the buttons as well, so it has to work when there are
        // none.
        bare.setZoom(2.0);
        EXPECT_EQ(bare.zoom(), 2.0);
    }

    TEST(ZoomWidgetTest, ZoomsAreWholePercentsInsideTheLadder)
    {
        struct Case {
            const char* name;
            std::function<void(ZoomWidget&)> apply;
            double zoom;
            QString field;
        };
        // Rounding happens on the percent value: 0.1234 is 12.34 % and becomes 12 %, 0.125 is 12.5
        // % and becomes 13 %. Values outside the ladder are clamped to its ends, so 0.001 gives 1
        // % and 5.0 gives 300 %.
        const Case cases[] = {
            { "0.1234", [](ZoomWidget& w) { w.setZoom(0.1234); }, 0.12, "12%" },
            { "a half percent rounds up", [](ZoomWidget& w) { w.setZoom(0.125); }, 0.13, "13%" },
            { "percent", [](ZoomWidget& w) { w.setZoomPerc(150.4); }, 1.5, "150%" },
            { "below the ladder", [](ZoomWidget& w) { w.setZoom(0.001); }, 0.01, "1%" },
            { "above the ladder", [](ZoomWidget& w) { w.setZoom(5.0); }, 3.0, "300%" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A new control per case starts at 100 %, which none of the cases ends on, so each has
            // to report exactly one change.
            ProductZoom zoom;
            QSignalSpy changes(&zoom.widget, &ZoomWidget::zoomChanged);
            c.apply(zoom.widget);
            EXPECT_NEAR(zoom.widget.zoom(), c.zoom, 1e-12);
            EXPECT_EQ(zoom.widget.percentField()->text(), c.field);
            // Asserted rather than expected, because the next line reads the first report and must
            // not run without one.
            ASSERT_EQ(changes.count(), 1);
            EXPECT_NEAR(changes[0][0].toDouble(), c.zoom, 1e-12);
        }
    }

    TEST(ZoomWidgetTest, ButtonsAreOffAtTheEndsAndAtActualSize)
    {
        struct Case {
            double zoom;
            Buttons enabled;
        };
        const Case cases[] = {
            { 0.01, { true, false, true } },
            { 3.0, { false, true, true } },
            { 1.0, { true, true, false } },
            { 0.5, { true, true, true } },
        };
        // One control goes through all the cases, so the buttons must also come back on: from 0.01
        // to 3.0 the smaller button is enabled again while the larger one goes off.
        ProductZoom zoom;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.zoom);
            zoom.widget.setZoom(c.zoom);
            const Buttons b = buttonsOf(zoom.widget);
            EXPECT_EQ(b.larger, c.enabled.larger);
            EXPECT_EQ(b.smaller, c.enabled.smaller);
            EXPECT_EQ(b.actual, c.enabled.actual);
        }
        // A fresh control stands at 100 %.
        ProductZoom fresh;
        EXPECT_FALSE(fresh.widget.actualSizeButton()->isEnabled());
    }

    TEST(ZoomWidgetTest, OneReportPerUserChange)
    {
        // The action gets the whole ProductZoom rather than the widget, since one case moves the
        // slider through its helper.
        struct Case {
            const char* name;
            double start;
            std::function<void(ProductZoom&)> act;
            double zoom;
        };
        const Case cases[] = {
            // 300 of 400 steps is position 0.75: halfway up the four intervals above 1.0
            // (1, 1.2, 1.5, 2, 3), the second level above it, 1.5.
            { "slider dragged", 1.0, [](ProductZoom& z) { z.slider()->setValue(300); }, 1.5 },
            { "field set", 1.0, [](ProductZoom& z) { z.widget.percentField()->setValue(150); },
                1.5 },
            { "field stepped", 1.0,
                [](ProductZoom& z) { QTest::keyClick(z.widget.percentField(), Qt::Key_Up); },
                1.01 },
            { "larger", 1.0,
                [](ProductZoom& z) { QTest::mouseClick(z.widget.largerButton(), Qt::LeftButton); },
                1.2 },
            { "smaller", 1.0,
                [](ProductZoom& z) { QTest::mouseClick(z.widget.smallerButton(), Qt::LeftButton); },
                0.8 },
            { "actual size", 2.0,
                [](ProductZoom& z) {
                    // The case starts at 2.0 because the button is disabled at 100 %, and a click
                    // on a disabled button does nothing.
                    QTest::mouseClick(z.widget.actualSizeButton(), Qt::LeftButton);
                },
                1.0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ProductZoom zoom;
            zoom.widget.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&zoom.widget));
            // The start zoom is set before the spies exist, so a report caused by the preparation
            // is not counted as the user's.
            zoom.widget.setZoom(c.start);
            QSignalSpy changes(&zoom.widget, &ZoomWidget::zoomChanged);
            QSignalSpy percents(&zoom.widget, &ZoomWidget::zoomChangedPerc);
            c.act(zoom);
            // Slider, field and ladder each have to follow a change made in another. If moving the
            // knob or filling the field were taken for a user's change, a second report would turn
            // up here.
            ASSERT_EQ(changes.count(), 1);
            EXPECT_NEAR(changes[0][0].toDouble(), c.zoom, 1e-12);
            ASSERT_EQ(percents.count(), 1);
            EXPECT_NEAR(percents[0][0].toDouble(), c.zoom * 100, 1e-9);
            EXPECT_NEAR(zoom.widget.percentField()->value(), c.zoom * 100, 1e-9);
            // The knob shows the new zoom.
            EXPECT_EQ(zoom.slider()->value(), int(400 * zoom.widget.handler().zoomLevel() + 0.5));
        }

        ProductZoom same;
        QSignalSpy changes(&same.widget, &ZoomWidget::zoomChanged);
        // 1.0000004 rounds to 100 %, the zoom already shown, and zoomActual() asks for the same
        // again. Neither is a change, so neither may report.
        same.widget.setZoom(1.0 + 4e-7);
        same.widget.zoomActual();
        EXPECT_EQ(changes.count(), 0);
    }

    TEST(ZoomWidgetTest, FourArrangements)
    {
        // The first three come from geometry(), which is relative to the parent, and the last is
        // the widget's own rect(). They can be compared only as long as label, slider and field
        // are direct children of the widget.
        struct Geometry {
            QRect label, slider, field, whole;
        };
        struct Case {
            int layout;
            std::function<void(const Geometry&)> check;
        };
        // Dividing by 2.0 keeps half pixels. QRect::bottom() is the last row inside, so a
        // rectangle with rows 0 to 11 has its centre at 5.5.
        const auto centreY = [](const QRect& r) { return (r.top() + r.bottom()) / 2.0; };
        const Case cases[] = {
            { 1,
                [&](const Geometry& g) {
                    // Label and field share the top row, the field at the right edge.
                    EXPECT_LT(g.label.right(), g.field.left());
                    // Both right() values name the last column inside, so equality means that the
                    // field ends flush with the widget, with no margin between.
                    EXPECT_EQ(g.field.right(), g.whole.right());
                    EXPECT_LT(centreY(g.field), g.slider.top());
                    EXPECT_LT(centreY(g.label), g.slider.top());
                } },
            { 2,
                [&](const Geometry& g) {
                    // The label over the slider, the field beside both, centred on them.
                    EXPECT_LE(g.label.bottom(), g.slider.top() + 2);
                    EXPECT_GT(g.field.left(), g.slider.right());
                    // One pixel of leeway covers the rounding when an odd height is centred in an
                    // even one or the other way round.
                    EXPECT_NEAR(centreY(g.field), centreY(g.whole), 1.0);
                } },
            { 3,
                [&](const Geometry& g) {
                    EXPECT_LT(g.label.right(), g.slider.left());
                    EXPECT_GT(g.field.left(), g.slider.right());
                    EXPECT_NEAR(centreY(g.label), centreY(g.whole), 1.0);
                    EXPECT_NEAR(centreY(g.field), centreY(g.whole), 1.0);
                } },
            { 0,
                [&](const Geometry& g) {
                    // The label over the slider, the field in the slider's row.
                    EXPECT_LE(g.label.bottom(), g.slider.top() + 2);
                    EXPECT_GT(g.field.left(), g.slider.right());
                    EXPECT_NEAR(centreY(g.field), centreY(g.slider), 1.0);
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.layout);
            ZoomWidget w(QStringLiteral("Zoom"), c.layout, 0.01, 3.0, nullptr, false, true);
            w.resize(320, w.sizeHint().height());
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            const QList<QLabel*> labels = w.findChildren<QLabel*>();
            // The caption is the only QLabel in the control, which is how it is found here.
            // Another QLabel inside the widget would break this lookup.
            ASSERT_EQ(labels.size(), 1);
            EXPECT_EQ(labels[0]->text(), QStringLiteral("Zoom"));
            c.check({ labels[0]->geometry(), w.pictureSlider()->geometry(),
                w.percentField()->geometry(), w.rect() });
            // In one row the picture slider keeps at least 30 pixels.
            if (c.layout == 3) {
                // Ten pixels are fewer than the row needs, so the picture slider is squeezed to
                // its minimum width.
                w.resize(10, w.height());
                EXPECT_EQ(w.pictureSlider()->width(), 30);
            }

            // An empty label creates no QLabel at all, in each arrangement, rather than an empty
            // one that would still take up room.
            ZoomWidget unlabelled(QString(), c.layout, 0.01, 3.0);
            EXPECT_TRUE(unlabelled.findChildren<QLabel*>().isEmpty());
        }
    }

    TEST(XZoomDrawerTest, AWedgeOfBarsUnderADiagonal)
    {
        XZoomDrawer drawer;
        // The width of 0 states no preference; only the height of 12 matters, the same as the
        // maximum height of the image holder in the widget.
        EXPECT_EQ(drawer.sizeHint(), QSize(0, 12));
        QImage image(100, 12, QImage::Format_ARGB32);
        image.fill(Qt::red); // cleared by the drawer
        drawer.draw(image);

        // How many rows of a column are covered: one at the left, all at the right.
        const auto covered = [&](int x) {
            // Counts the rows whose alpha is at least one half. The callers pass odd columns,
            // which the bars cover fully; in an even column the half coverage lies right at the
            // threshold and the count would be unreliable.
            int rows = 0;
            for (int y = 0; y < image.height(); ++y)
                rows += qAlpha(image.pixel(x, y)) >= 128 ? 1 : 0;
            return rows;
        };
        EXPECT_LE(covered(1), 2);
        EXPECT_GE(covered(97), 11);
        EXPECT_LT(covered(21), covered(51));
        EXPECT_LT(covered(51), covered(81));
        // Column 3 belongs to a bar, but near the left end the wedge is only about a row high at
        // the bottom, so the second row from the top has to stay transparent.
        EXPECT_EQ(qAlpha(image.pixel(3, 1)), 0);

        // Bars cover [x + 0.5, x + 2) of every even x: odd columns fully, even ones half.
        EXPECT_EQ(qAlpha(image.pixel(91, 11)), 255);
        // The bar of column 92 begins at 92.5 and covers half of that pixel, hence an alpha of
        // about 255 / 2. Column 91 lies inside the bar from 90.5 to 92 and is opaque.
        EXPECT_NEAR(qAlpha(image.pixel(92, 11)), 128, 8);
        // The bars' middle is the base colour (108, 120, 138), lightened above and darkened
        // below.
        const QColor middle = QColor::fromRgba(image.pixel(91, 6));
        EXPECT_NEAR(middle.red(), 108, 6);
        EXPECT_NEAR(middle.green(), 120, 6);
        EXPECT_NEAR(middle.blue(), 138, 6);
        // Column 97 is near the wedge's full height, so rows 3 and 10 both lie on the bar and the
        // comparison sees its shading rather than the background.
        EXPECT_GT(QColor::fromRgba(image.pixel(97, 3)).lightness(),
            QColor::fromRgba(image.pixel(97, 10)).lightness());
        // Under the diagonal's dark half-transparent pen the bar is darker than beside it.
        EXPECT_LT(QColor::fromRgba(image.pixel(49, 6)).lightness(), middle.lightness());
        // No red survives.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_FALSE(qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 50);
    }

    TEST(ZoomWidgetTest, ScreenshotsUnderTheDarkSheet)
    {
        // Declared before the panel, so the panel and its widgets are destroyed first, while the
        // dark style is still in force.
        const VL::Test::DarkSheetScope dark(new VantorelStyle);
        QWidget panel;
        auto* layout = new QVBoxLayout(&panel);
        // Created without a parent: adding the widgets to the panel's layout makes the panel their
        // parent, and it deletes them when it goes out of scope.
        auto* main = new ZoomWidget(QStringLiteral("Zoom"), 0, 0.01, 3.0);
        // At 50 % all three buttons are enabled, so the picture shows them in that state. The
        // three controls below stay at 100 %, with their actual-size button off.
        main->setZoom(0.5);
        layout->addWidget(main);
        for (int arrangement : { 1, 2, 3 })
            layout->addWidget(
                new ZoomWidget(QStringLiteral("Zoom %1").arg(arrangement), arrangement, 0.01, 3.0));
        panel.resize(340, panel.sizeHint().height());
        const QImage all
            = VL::Test::showAndSaveScreenshot(&panel, QStringLiteral("zoom-widget-layouts.png"));
        // Taken after the panel was shown, so the control is laid out at the width the panel gives
        // it.
        VL::Test::saveScreenshot(main, QStringLiteral("zoom-widget.png"));
        // The buttons found their pictures, and every caption and field shows whole.
        EXPECT_FALSE(main->largerButton()->iconSize().isEmpty());
        EXPECT_TRUE(VL::Test::buttonsMarked(all, &panel));
        EXPECT_TRUE(VL::Test::textsFit(&panel));
        EXPECT_EQ(main->percentField()->text(), QStringLiteral("50%"));
    }

} // namespace

} // namespace VL
