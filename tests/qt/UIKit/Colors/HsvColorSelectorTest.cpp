// The HSV selector over its five modes: sizes, pictures, marker places, clamping, what a
// colour change repaints, the marker's colour and the pointer.

#include "HsvColorSelector.h"

#include "ColorsTestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace VL {
namespace hsv_color_selector_test {

    /// Notes the rectangle of every paint event.
    class RecordingSelector : public HsvColorSelector {
    public:
        QList<QRect> painted;

    protected:
        void paintEvent(QPaintEvent* event) override
        {
            // Noted before the base class paints, with the rectangle exactly as Qt delivers it, so
            // tests can tell a partial repaint from a full one.
            painted.append(event->rect());
            HsvColorSelector::paintEvent(event);
        }
    };

    // Returns a selector that is already at its size hint and exposed, so picture, marker and
    // paint checks work on settled geometry. Mode, orientation and compactness are set before the
    // resize because the hint depends on them.
    std::unique_ptr<RecordingSelector> makeSelector(
        int mode, Qt::Orientation orientation = Qt::Vertical, bool compact = false)
    {
        auto selector = std::make_unique<RecordingSelector>();
        selector->setMode(mode);
        selector->setOrientation(orientation);
        selector->setCompact(compact);
        selector->resize(selector->sizeHint());
        selector->show();
        // ASSERT_TRUE needs a function returning void, so a window that is never exposed is
        // recorded here and the test carries on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(selector.get()));
        return selector;
    }

    TEST(HsvColorSelectorTest, SizeHintsByModeOrientationAndCompactness)
    {
        struct Case {
            int mode;
            Qt::Orientation orientation;
            bool compact;
            QSize contents; // the hint less frame and margins
        };
        // Orientation turns the strips of modes 0 to 2 but makes no difference to the square
        // fields of modes 3 and 4. Compact takes 50 pixels off the long side and 2 off a strip's
        // thickness.
        const Case cases[] = {
            { 0, Qt::Vertical, false, { 16, 256 } },
            { 1, Qt::Horizontal, false, { 256, 16 } },
            { 2, Qt::Vertical, true, { 14, 206 } },
            { 2, Qt::Horizontal, true, { 206, 14 } },
            { 3, Qt::Vertical, false, { 256, 256 } },
            { 4, Qt::Horizontal, false, { 256, 256 } },
            { 4, Qt::Vertical, true, { 206, 206 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " compact " << c.compact);
            const auto selector = makeSelector(c.mode, c.orientation, c.compact);
            // The frame counts on both sides, and the margins add 10 in each direction. With a
            // frame of 1, a 16 by 256 strip has a hint of 28 by 268.
            const int extra = 2 * selector->frameWidth() + 10;
            EXPECT_EQ(selector->sizeHint(), c.contents + QSize(extra, extra));
            EXPECT_EQ(selector->pictureRect().size(), c.contents);
            EXPECT_EQ(selector->picture().size(), c.contents);
        }
    }

    TEST(HsvColorSelectorTest, PicturePixelsOfEveryMode)
    {
        struct Pixel {
            QPoint at;
            QRgb rgb;
        };
        struct Case {
            int mode;
            Qt::Orientation orientation;
            int h, s, v; // the colour shown first
            std::vector<Pixel> pixels;
        };
        const QRgb red200 = qRgb(200, 0, 0);
        const QRgb grey200 = qRgb(200, 200, 200);
        // The colours shown first are chosen to expose what a picture must ignore: mode 0 is given
        // 240, 10, 10 and still starts at red with value 200. Pixels at index 255 check that a
        // gradient reaches its end value on the last row or column and does not stop one step
        // short.
        const Case cases[] = {
            // Hue down the strip at saturation 255 and value 200; 360 at the end is red again.
            { 0, Qt::Vertical, 240, 10, 10,
                { { { 0, 0 }, red200 }, { { 15, 0 }, red200 }, { { 0, 255 }, red200 },
                    { { 15, 255 }, red200 }, { { 0, 128 }, qRgb(0, 200, 200) } } },
            { 0, Qt::Horizontal, 0, 0, 0,
                { { { 0, 0 }, red200 }, { { 255, 15 }, red200 },
                    { { 128, 0 }, qRgb(0, 200, 200) } } },
            // Saturation down the strip, current hue, value 200.
            { 1, Qt::Vertical, 240, 100, 50,
                { { { 0, 0 }, grey200 }, { { 15, 0 }, grey200 }, { { 0, 255 }, qRgb(0, 0, 200) },
                    { { 15, 255 }, qRgb(0, 0, 200) } } },
            // Value from 255 at the start, current hue and saturation.
            { 2, Qt::Vertical, 240, 255, 50,
                { { { 0, 0 }, qRgb(0, 0, 255) }, { { 15, 0 }, qRgb(0, 0, 255) },
                    { { 0, 255 }, qRgb(0, 0, 0) }, { { 15, 255 }, qRgb(0, 0, 0) } } },
            { 2, Qt::Horizontal, 120, 255, 50,
                { { { 0, 0 }, qRgb(0, 255, 0) }, { { 255, 15 }, qRgb(0, 0, 0) } } },
            // Hue across, saturation 255 at the top, value 200.
            { 3, Qt::Vertical, 240, 10, 10,
                { { { 0, 0 }, red200 }, { { 255, 0 }, red200 }, { { 0, 255 }, grey200 },
                    { { 255, 255 }, grey200 }, { { 128, 0 }, qRgb(0, 200, 200) } } },
            // Saturation across, value 255 at the top, current hue.
            { 4, Qt::Vertical, 120, 10, 10,
                { { { 0, 0 }, qRgb(255, 255, 255) }, { { 255, 0 }, qRgb(0, 255, 0) },
                    { { 0, 255 }, qRgb(0, 0, 0) }, { { 255, 255 }, qRgb(0, 0, 0) } } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                << "mode " << c.mode << " vertical " << (c.orientation == Qt::Vertical));
            const auto selector = makeSelector(c.mode, c.orientation);
            selector->updateColor(c.h, c.s, c.v);
            // Read straight after updateColor with no event handling between, so the picture must
            // already be up to date when that call returns.
            const QImage picture = selector->picture().toImage();
            for (const Pixel& p : c.pixels) {
                SCOPED_TRACE(testing::Message() << p.at.x() << "," << p.at.y());
                // Building a QColor from a QRgb drops the alpha, so just red, green and blue are
                // compared.
                EXPECT_EQ(QColor(picture.pixel(p.at)), QColor(p.rgb));
            }
        }
    }

    TEST(HsvColorSelectorTest, MarkerPointsAndRectangles)
    {
        struct Case {
            int mode;
            Qt::Orientation orientation;
            bool compact;
            int h, s, v;
            QPoint point;
            QRect rect; // left, top, width, height
        };
        // Points run from 0 to the last pixel and fractions are cut off: hue 180 gives 180 * 255 /
        // 359 = 127.9, so 127. Value runs backwards, so 55 lands on 200. In the compact field,
        // whose last pixel is 205, saturation 128 gives 128 * 205 / 255 = 102.9, so 102. A strip's
        // marker is 10 long and 11 wider than the strip; a field's is an 8 by 8 square starting 4
        // before the point. Rectangles are relative to the picture, so they may start below 0.
        const Case cases[] = {
            { 0, Qt::Vertical, false, 180, 0, 0, { 8, 127 }, QRect(-5, 122, 27, 10) },
            { 0, Qt::Horizontal, false, 359, 0, 0, { 255, 8 }, QRect(250, -5, 10, 27) },
            { 0, Qt::Vertical, true, 0, 0, 0, { 7, 0 }, QRect(-5, -5, 25, 10) },
            { 1, Qt::Vertical, false, 0, 51, 0, { 8, 51 }, QRect(-5, 46, 27, 10) },
            { 1, Qt::Horizontal, false, 0, 255, 0, { 255, 8 }, QRect(250, -5, 10, 27) },
            { 2, Qt::Vertical, false, 0, 0, 55, { 8, 200 }, QRect(-5, 195, 27, 10) },
            { 2, Qt::Horizontal, true, 0, 0, 0, { 205, 7 }, QRect(200, -5, 10, 25) },
            { 3, Qt::Vertical, false, 359, 0, 0, { 255, 255 }, QRect(251, 251, 8, 8) },
            { 4, Qt::Vertical, false, 0, 255, 255, { 255, 0 }, QRect(251, -4, 8, 8) },
            { 4, Qt::Vertical, true, 0, 128, 128, { 102, 102 }, QRect(98, 98, 8, 8) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " compact " << c.compact);
            const auto selector = makeSelector(c.mode, c.orientation, c.compact);
            selector->updateColor(c.h, c.s, c.v);
            EXPECT_EQ(selector->markerPoint(), c.point);
            EXPECT_EQ(selector->markerRect(), c.rect);
        }
    }

    TEST(HsvColorSelectorTest, UpdateColorClampsAndReportsNothing)
    {
        // The ranges are 0 to 359 for hue and 0 to 255 for the other two, whatever the mode,
        // including for components the mode does not draw. Both ends are tried for each component
        // over the two calls.
        for (int mode = 0; mode < 5; ++mode) {
            SCOPED_TRACE(mode);
            const auto selector = makeSelector(mode);
            QSignalSpy reports(selector.get(), &HsvColorSelector::colorUpdated);
            selector->updateColor(400, -3, 300);
            EXPECT_EQ(selector->hue(), 359);
            EXPECT_EQ(selector->saturation(), 0);
            EXPECT_EQ(selector->value(), 255);
            selector->updateColor(-1, 256, -9);
            // A hue of −1 simply becomes 0 here. Keeping the earlier hue for greys is the work of
            // ColorSelectorWidget, not of the selector.
            EXPECT_EQ(selector->hue(), 0);
            EXPECT_EQ(selector->saturation(), 255);
            EXPECT_EQ(selector->value(), 0);
            EXPECT_EQ(reports.size(), 0);
        }
    }

    TEST(HsvColorSelectorTest, WhatAColourChangeRebuildsOrRepaints)
    {
        // Per mode, per changed component: r = the picture is rebuilt, m = only the marker's
        // old and new places are repainted, - = nothing is repainted.
        struct Case {
            int mode;
            const char* hue;
            const char* saturation;
            const char* value;
        };
        // The letters follow from what each mode draws. Mode 1 shows saturation for the current
        // hue at a fixed value of 200: a new hue changes the picture, a new saturation moves the
        // marker, and a new value shows nowhere. Mode 2 draws with both hue and saturation, so
        // either one rebuilds it.
        const Case cases[] = { { 0, "m", "-", "-" }, { 1, "r", "m", "-" }, { 2, "r", "r", "m" },
            { 3, "m", "m", "-" }, { 4, "r", "m", "m" } };
        for (const Case& c : cases) {
            for (int component = 0; component < 3; ++component) {
                const char expected = (component == 0 ? c.hue
                        : component == 1              ? c.saturation
                                                      : c.value)[0];
                SCOPED_TRACE(testing::Message() << "mode " << c.mode << " component " << component);
                const auto selector = makeSelector(c.mode);
                // Starts from a known colour so that the later step from 100 to 200 changes
                // exactly one component, and by enough to move a marker.
                selector->updateColor(100, 100, 100);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !selector->painted.isEmpty(); }));
                // The first paints are posted events: they have all been delivered once the
                // posted events are handled, however slowly the machine runs.
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
                selector->painted.clear();
                // A pixmap's cache key changes when its contents are replaced or altered, so
                // comparing keys reveals a rebuild without comparing pixels.
                const qint64 pictureBefore = selector->picture().cacheKey();
                const QRect markerBefore = selector->markerRect();

                selector->updateColor(component == 0 ? 200 : 100, component == 1 ? 200 : 100,
                    component == 2 ? 200 : 100);
                // Checked before any event is handled: a rebuild has to happen inside updateColor,
                // not later in the paint event.
                const bool rebuilt = selector->picture().cacheKey() != pictureBefore;
                EXPECT_EQ(rebuilt, expected == 'r');
                if (expected == '-') {
                    // Stored, nothing painted: a paint would be a posted event, delivered here.
                    QCoreApplication::sendPostedEvents();
                    QCoreApplication::processEvents();
                    EXPECT_TRUE(selector->painted.isEmpty());
                    continue;
                }
                ASSERT_TRUE(QTest::qWaitFor([&] { return !selector->painted.isEmpty(); }));
                if (expected == 'r') {
                    // A new picture needs the whole widget repainted; a smaller rectangle would
                    // leave parts of the old picture on screen.
                    EXPECT_EQ(selector->painted.first(), selector->rect());
                } else {
                    // The old place must be included or the old marker would stay visible. In mode
                    // 1 a saturation going from 100 to 200 joins (−5, 95, 27 by 10) and (−5, 195,
                    // 27 by 10) to 27 by 110. One more pixel to the right and below makes 28 by
                    // 111, which is then moved from picture to widget coordinates.
                    const QRect region = markerBefore.united(selector->markerRect())
                                             .adjusted(0, 0, 1, 1)
                                             .translated(selector->pictureRect().topLeft());
                    // Paint events are clipped to the widget, so the expected region has to be
                    // clipped too.
                    EXPECT_EQ(selector->painted.first(), region & selector->rect());
                }
            }
        }
    }

    TEST(HsvColorSelectorTest, FieldMarkerIsWhiteOnTheDarkHalf)
    {
        for (const bool compact : { false, true }) {
            // 127 and 128 lie on either side of the switch from white to black. 0 and 255 put the
            // marker on the bottom and top edges, where part of it is cut off.
            for (const int value : { 0, 127, 128, 255 }) {
                SCOPED_TRACE(testing::Message() << "value " << value << " compact " << compact);
                const auto selector = makeSelector(4, Qt::Vertical, compact);
                selector->updateColor(30, 128, value);
                const QImage pixels = selector->grab().toImage();
                // Cuts the marker down to the part that can be seen, so that both corners read are
                // real marker pixels. At value 0 in the large field its rows 251 to 258 end at
                // 255; at value 255 its top row goes from −4 to −1, one pixel outside the picture.
                const QRect m = selector->markerRect().translated(selector->pictureRect().topLeft())
                    & selector->pictureRect().adjusted(-1, -1, 0, 0);
                const QColor expected = value <= 127 ? Qt::white : Qt::black;
                EXPECT_EQ(QColor(pixels.pixel(m.topLeft())), expected);
                EXPECT_EQ(QColor(pixels.pixel(m.bottomRight())), expected);
            }
        }
        // The hue-saturation field's marker is always black.
        const auto field = makeSelector(3);
        // The value of 20 would give a white marker in mode 4. Mode 3 paints its picture at a
        // value of 200 whatever the current one is, so black stays readable.
        field->updateColor(30, 128, 20);
        const QRect m = field->markerRect().translated(field->pictureRect().topLeft());
        EXPECT_EQ(QColor(field->grab().toImage().pixel(m.topLeft())), QColor(Qt::black));
    }

    TEST(HsvColorSelectorTest, ADragReportsOnEveryMoveAndClampsLeftOfTheField)
    {
        const auto selector = makeSelector(4);
        selector->updateColor(50, 100, 100);
        QSignalSpy reports(selector.get(), &HsvColorSelector::colorUpdated);
        const QPoint origin = selector->pictureRect().topLeft();

        // No press comes first: a move with the left button held is enough to pick. Row 55 stands
        // for a value of 255 − 55 = 200.
        VL::Test::sendMouse(
            selector.get(), QEvent::MouseMove, origin + QPoint(-40, 55), Qt::LeftButton);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports.at(0).at(1).toInt(), 0) << "saturation left of the field";
        EXPECT_EQ(reports.at(0).at(2).toInt(), 200);
        EXPECT_EQ(reports.at(0).at(0).toInt(), 50) << "the field keeps the hue";
        // The position keeps the raw point, 40 pixels left of the picture; clamping applies to the
        // colour derived from it.
        EXPECT_EQ(selector->position(), QPoint(-40, 55));

        // The same point again still reports; a move without a button does nothing.
        VL::Test::sendMouse(
            selector.get(), QEvent::MouseMove, origin + QPoint(-40, 55), Qt::LeftButton);
        VL::Test::sendMouse(
            selector.get(), QEvent::MouseMove, origin + QPoint(255, 0), Qt::LeftButton);
        VL::Test::sendMouse(
            selector.get(), QEvent::MouseMove, origin + QPoint(10, 10), Qt::NoButton);
        // Three reports: the first move, its repeat and the move to the top right corner. The move
        // without a button adds none, and (255, 0) means full saturation and value.
        ASSERT_EQ(reports.size(), 3);
        EXPECT_EQ(reports.at(2).at(1).toInt(), 255);
        EXPECT_EQ(reports.at(2).at(2).toInt(), 255);
        EXPECT_EQ(selector->saturation(), 255);
    }

    TEST(HsvColorSelectorTest, AClickAnimatesTheMarkerAndReportsOnceAtTheEnd)
    {
        const auto selector = makeSelector(4);
        // Saturation 0 at value 255 puts the marker at (0, 0), which is the start value expected
        // of the animation below.
        selector->updateColor(50, 0, 255);
        QSignalSpy reports(selector.get(), &HsvColorSelector::colorUpdated);
        // Column 204 is saturation 204, and row 51 is value 255 − 51 = 204, hence the two equal
        // numbers in the report.
        const QPoint target(204, 51);
        VL::Test::sendMouse(selector.get(), QEvent::MouseButtonPress,
            selector->pictureRect().topLeft() + target, Qt::LeftButton);
        // The press is delivered directly and no event loop has run since, so the animation can be
        // seen running before its first timed step.
        QPropertyAnimation* animation = selector->markerAnimation();
        EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
        EXPECT_EQ(animation->duration(), 100);
        EXPECT_EQ(animation->startValue().toPoint(), QPoint(0, 0));
        EXPECT_EQ(animation->endValue().toPoint(), target);
        EXPECT_EQ(reports.size(), 0);

        ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() > 0; }));
        EXPECT_EQ(animation->state(), QAbstractAnimation::Stopped);
        // The target must already be reached when the report goes out; the steps on the way there
        // are not reported.
        EXPECT_EQ(selector->position(), target);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports.at(0).at(0).toInt(), 50);
        EXPECT_EQ(reports.at(0).at(1).toInt(), 204);
        EXPECT_EQ(reports.at(0).at(2).toInt(), 204);
        // The animation has stopped: what it still posted is delivered here, and reports
        // nothing more.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(reports.size(), 1);
    }

    TEST(HsvColorSelectorTest, AOnePixelContentsRectangleCountsAsOne)
    {
        const auto selector = makeSelector(4);
        // Frame and margins leave a picture one pixel wide and high.
        selector->setFixedSize(2 * selector->frameWidth() + 11, 2 * selector->frameWidth() + 11);
        ASSERT_EQ(selector->pictureRect().size(), QSize(1, 1));
        // The picture follows the resize through event handling, so it is waited for, unlike after
        // updateColor.
        EXPECT_TRUE(QTest::qWaitFor([&] { return selector->picture().size() == QSize(1, 1); }));
        selector->updateColor(10, 255, 0);
        // The last pixel's index is 0 here, which would leave no span to divide by, so a span of 1
        // is used. Saturation 255 and value 0 then both land on 1, just outside the single pixel.
        EXPECT_EQ(selector->markerPoint(), QPoint(1, 1));
        // The way back uses the same span: x 1 of 1 is saturation 255, and y 0 is value 255, up
        // from the 0 set before.
        selector->setPosition(QPoint(1, 0));
        EXPECT_EQ(selector->saturation(), 255);
        EXPECT_EQ(selector->value(), 255);
        // Grabbing paints the widget at once, which takes the paint code through this smallest
        // size as well.
        EXPECT_FALSE(selector->grab().isNull());
    }

} // namespace
} // namespace VL
