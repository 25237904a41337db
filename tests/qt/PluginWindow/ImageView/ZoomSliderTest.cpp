// The zoom slider: its range, the knob following its source without echo, half-step moves and
// the repeating timer.

#include "ZoomSlider.h"

#include "ImageViewTestSupport.h"
#include "ZoomHandler.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace VL {

namespace zoom_slider_test {

    constexpr int kSteps = 680;

    /// The zoom at a slider position given in steps of the default ladder.
    double zoomAtSteps(double steps)
    {
        ZoomHandler handler(1.0);
        handler.setZoomLevel(steps / kSteps);
        return handler.zoom();
    }

    TEST(ZoomSliderTest, HasTwentyStepsPerLadderInterval)
    {
        ZoomHandler source(1.0);
        const ZoomSlider slider(source);
        EXPECT_EQ(slider.orientation(), Qt::Horizontal);
        EXPECT_EQ(slider.minimum(), 0);
        EXPECT_EQ(slider.maximum(), kSteps);

        ZoomHandler widget(1.0);
        widget.setMaxZoom(3.0);
        EXPECT_EQ(ZoomSlider(widget).maximum(), 400);

        // Limits set on the source afterwards do not reach the slider's own copy.
        source.setMaxZoom(3.0);
        EXPECT_EQ(slider.maximum(), kSteps);
    }

    TEST(ZoomSliderTest, TheKnobFollowsTheSourceWithoutEcho)
    {
        ZoomHandler source(1.0);
        ZoomSlider slider(source);
        QSignalSpy zooms(&slider, &ZoomSlider::zoomChanged);
        QSignalSpy values(&slider, &QSlider::valueChanged);

        struct Step {
            double zoom;
            int knob;
        };
        // 2.0 lies at 0.5 + 3 / 18 * 0.5 = 0.58333, 396.67 steps.
        for (const Step& step : { Step { 2.0, 397 }, Step { 1.0, 340 }, Step { 0.5, 276 },
                 Step { 100, kSteps }, Step { 0.01, 0 }, Step { 10, 510 } }) {
            SCOPED_TRACE(step.zoom);
            source.setZoom(step.zoom);
            EXPECT_EQ(slider.value(), step.knob);
        }
        EXPECT_EQ(zooms.count(), 0);
        EXPECT_EQ(values.count(), 0);
        EXPECT_FALSE(slider.signalsBlocked());
        // The source keeps what it was given: nothing came back.
        EXPECT_EQ(source.zoom(), 10.0);
    }

    TEST(ZoomSliderTest, TheFirstUpdateMovesTheKnobEvenToTheSourcesZoom)
    {
        // The copy starts at zoom 0, so telling the slider the source's own zoom still counts.
        ZoomHandler source(1.0);
        ZoomSlider slider(source);
        EXPECT_EQ(slider.value(), 0);
        slider.onZoomUpdated(source.zoom());
        EXPECT_EQ(slider.value(), kSteps / 2);
    }

    TEST(ZoomSliderTest, ScreenshotOfTheKnobFollowingTheSource)
    {
        ZoomHandler source(0.01);
        ZoomSlider slider(source);
        slider.resize(300, slider.sizeHint().height());
        slider.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
        const QImage atBottom = slider.grab().toImage();
        source.setZoom(10);
        const QImage atTen
            = VL::Test::saveScreenshot(&slider, QStringLiteral("zoomslider-at-10.png"));
        // The knob moved: the picture changed.
        EXPECT_NE(atTen, atBottom);
        EXPECT_EQ(slider.value(), 510);
    }

    struct HalfStepCase {
        const char* name;
        double zoomSteps; ///< where the source puts the zoom, in slider steps
        int knobAfterFollow;
        std::optional<int> userKnob; ///< a move of the knob, or none (the timer's check)
        bool reports;
    };

    const HalfStepCase kHalfStepCases[] = {
        { "knob on the zoom, no move", 397.0, 397, std::nullopt, false },
        { "knob 0.4 step below the zoom, no move", 397.4, 397, std::nullopt, false },
        { "knob 0.4 step above the zoom, no move", 396.6, 397, std::nullopt, false },
        { "one step up from 0.4 below", 397.4, 397, 398, true },
        { "one step down from 0.4 above", 396.6, 397, 396, true },
        { "one step up from the zoom", 397.0, 397, 398, true },
        { "a long move", 397.0, 397, 100, true },
    };

    TEST(ZoomSliderTest, MovesBelowHalfAStepAreIgnored)
    {
        for (const HalfStepCase& c : kHalfStepCases) {
            SCOPED_TRACE(c.name);
            ZoomHandler source(1.0);
            ZoomSlider slider(source);
            source.setZoom(zoomAtSteps(c.zoomSteps));
            ASSERT_EQ(slider.value(), c.knobAfterFollow);

            QSignalSpy zooms(&slider, &ZoomSlider::zoomChanged);
            if (c.userKnob)
                slider.setValue(*c.userKnob);
            else
                slider.updateZoom();
            ASSERT_EQ(zooms.count(), c.reports ? 1 : 0);
            if (c.reports) {
                EXPECT_NEAR(zooms.at(0).at(0).toDouble(), zoomAtSteps(*c.userKnob), 1e-12);
            }
            // The slider reports; it does not set the source.
            EXPECT_NEAR(source.zoom(), zoomAtSteps(c.zoomSteps), 1e-12);
        }
    }

    /// A slider whose knob moves reach nobody at once, as when only the timer looks at it.
    class PolledSlider : public ZoomSlider {
    public:
        using ZoomSlider::ZoomSlider;

    protected:
        void sliderChange(SliderChange change) override { QSlider::sliderChange(change); }
    };

    TEST(ZoomSliderTest, TheTimerTakesTheKnobEveryHundredMilliseconds)
    {
        ZoomHandler source(1.0);
        PolledSlider slider(source);
        QSignalSpy zooms(&slider, &ZoomSlider::zoomChanged);
        slider.setValue(510);
        ASSERT_EQ(zooms.count(), 0);

        QTimer* timer = slider.findChild<QTimer*>();
        ASSERT_NE(timer, nullptr);
        EXPECT_FALSE(timer->isActive());
        QSignalSpy ticks(timer, &QTimer::timeout);

        slider.resetZoomTimer();
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), 100);
        EXPECT_FALSE(timer->isSingleShot());
        // The knob is taken on the timer's tick, not at once.
        EXPECT_EQ(zooms.count(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return zooms.count() > 0; }, 5000));
        EXPECT_GE(ticks.count(), 1);
        EXPECT_NEAR(zooms.at(0).at(0).toDouble(), 10.0, 1e-12);

        // It keeps ticking; ticks without a knob move report nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 3; }, 5000));
        EXPECT_EQ(zooms.count(), 1);
        slider.setValue(340);
        ASSERT_TRUE(QTest::qWaitFor([&] { return zooms.count() == 2; }, 5000));
        EXPECT_NEAR(zooms.at(1).at(0).toDouble(), 1.0, 1e-12);
    }

} // namespace

} // namespace VL
