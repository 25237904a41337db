// The zoom ladder: its levels, the steps up and down, and the slider positions.

#include "ZoomHandler.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace VL {

namespace zoom_handler_test {

    // The 35 levels with no narrower limits. 1.0 sits at index 16, which leaves 16 intervals below
    // it and 18 above; the slider positions expected further down are worked out from these two
    // counts.
    const std::vector<double> kDefaultLadder { 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.08, 0.1, 0.12,
        0.15, 0.2, 0.3, 0.4, 0.5, 0.6, 0.8, 1, 1.2, 1.5, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20, 30, 40,
        50, 60, 80, 100 };

    TEST(ZoomHandlerTest, BuildsTheLadderOfItsLimits)
    {
        const ZoomHandler handler(1.0);
        EXPECT_EQ(handler.levels(), kDefaultLadder);
        EXPECT_EQ(handler.maxZoom(), 100.0);
        EXPECT_EQ(handler.minZoom(), 0.01);

        ZoomHandler widget(1.0);
        widget.setMinZoom(0.01);
        widget.setMaxZoom(3.0);
        // The end iterator is exclusive, so 21 entries are indices 0 to 20, and index 20 is 3.0.
        const std::vector<double> upToThree(kDefaultLadder.begin(), kDefaultLadder.begin() + 21);
        EXPECT_EQ(widget.levels(), upToThree);
        EXPECT_EQ(widget.levels()[16], 1.0);

        ZoomHandler narrow(1.0);
        narrow.setMinZoom(0.05);
        narrow.setMaxZoom(8);
        // Indices 4 to 24, which is 0.05 to 8 with both limits included.
        EXPECT_EQ(narrow.levels(),
            std::vector<double>(kDefaultLadder.begin() + 4, kDefaultLadder.begin() + 25));
    }

    TEST(ZoomHandlerTest, ClampsItsLimits)
    {
        ZoomHandler handler(1.0);
        handler.setMaxZoom(500);
        EXPECT_EQ(handler.maxZoom(), 100.0);
        handler.setMinZoom(0);
        EXPECT_EQ(handler.minZoom(), 0.01);
        EXPECT_EQ(handler.levels(), kDefaultLadder);
    }

    TEST(ZoomHandlerTest, KeepsOneOnALadderThatEndsBelowIt)
    {
        // The halves of the slider meet at 1.0, so a maximum below it still leaves 1.0 on top.
        ZoomHandler handler(0.3);
        handler.setMaxZoom(0.5);
        ASSERT_EQ(handler.levels().back(), 1.0);
        // The whole lower half stays, 0.01 to 1.0, so 0.6 and 0.8 remain as well although they lie
        // above the maximum of 0.5.
        EXPECT_EQ(handler.levels().size(), 17u);
        // 0.3 is index 11 of the 16 intervals below 1.0, and that half covers positions 0 to 0.5:
        // 11 / 16 * 0.5 = 0.34375.
        EXPECT_DOUBLE_EQ(handler.zoomLevel(), 11.0 / 16 * 0.5);
        handler.setZoom(1.0);
        EXPECT_DOUBLE_EQ(handler.zoomLevel(), 0.5);
        handler.setZoomLevel(1.0);
        EXPECT_DOUBLE_EQ(handler.zoom(), 1.0);
    }

    enum class Op { Next, Previous, LevelOfZoom, ZoomOfLevel };

    struct Case {
        const char* name;
        double maxZoom;
        Op op;
        // For the other operations this is the zoom the handler is constructed with.
        double in; ///< the zoom, or for ZoomOfLevel the slider position
        double expected;
    };

    // Each half of the slider is divided evenly among its intervals, with linear interpolation
    // inside one. Zoom 0.25 lies halfway between indices 10 and 11, giving 10.5 / 16 * 0.5.
    // Backwards, position 0.75 is 9 of the 18 upper intervals, so index 25, which is 10. With a
    // maximum of 3 only four intervals remain above 1.0, so 2.0 moves to 0.5 + 3 / 4 * 0.5 =
    // 0.875. A zoom 5e-7 from a level counts as being on it when stepping, one 2e-6 away does not.
    constexpr Case kCases[] = {
        { "next at 1.0", 100, Op::Next, 1.0, 1.2 },
        { "next between levels", 100, Op::Next, 1.1, 1.2 },
        { "next within the tolerance below a level", 100, Op::Next, 1.2 - 5e-7, 1.5 },
        { "next just outside the tolerance", 100, Op::Next, 1.2 - 2e-6, 1.2 },
        { "next at the top", 100, Op::Next, 100, 100 },
        { "next above the top", 100, Op::Next, 250, 100 },
        { "next at the widget's top", 3, Op::Next, 3, 3 },
        { "previous at the bottom", 100, Op::Previous, 0.01, 0.01 },
        { "previous below the bottom", 100, Op::Previous, 0.001, 0.01 },
        { "previous between levels", 100, Op::Previous, 0.55, 0.5 },
        { "previous within the tolerance above a level", 100, Op::Previous, 0.5 + 5e-7, 0.4 },
        { "previous at 1.0", 100, Op::Previous, 1.0, 0.8 },
        { "position of the minimum", 100, Op::LevelOfZoom, 0.01, 0.0 },
        { "position of 0.5", 100, Op::LevelOfZoom, 0.5, 13.0 / 16 * 0.5 },
        { "position between 0.2 and 0.3", 100, Op::LevelOfZoom, 0.25, 10.5 / 16 * 0.5 },
        { "position of 1.0", 100, Op::LevelOfZoom, 1.0, 0.5 },
        { "position of 2.0", 100, Op::LevelOfZoom, 2.0, 0.5 + 3.0 / 18 * 0.5 },
        { "position of the maximum", 100, Op::LevelOfZoom, 100, 1.0 },
        { "position of the widget's maximum", 3, Op::LevelOfZoom, 3, 1.0 },
        { "position of 2.0 on the widget", 3, Op::LevelOfZoom, 2.0, 0.5 + 3.0 / 4 * 0.5 },
        { "zoom at a quarter", 100, Op::ZoomOfLevel, 0.25, 0.12 },
        { "zoom at the middle", 100, Op::ZoomOfLevel, 0.5, 1.0 },
        { "zoom at three quarters", 100, Op::ZoomOfLevel, 0.75, 10 },
        { "zoom at the end", 100, Op::ZoomOfLevel, 1.0, 100 },
        { "zoom at the start", 100, Op::ZoomOfLevel, 0.0, 0.01 },
        { "zoom before the start", 100, Op::ZoomOfLevel, -0.5, 0.01 },
        { "zoom beyond the end", 100, Op::ZoomOfLevel, 1.5, 100 },
        { "zoom halfway between 2 and 3", 100, Op::ZoomOfLevel, 0.5 + 3.5 / 18 * 0.5, 2.5 },
        { "zoom at the widget's end", 3, Op::ZoomOfLevel, 1.0, 3 },
    };

    TEST(ZoomHandlerTest, StepsAndSliderPositions)
    {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name);
            // For ZoomOfLevel the input is a slider position, possibly negative, so it can't serve
            // as the starting zoom.
            ZoomHandler handler(c.op == Op::ZoomOfLevel ? 1.0 : c.in);
            // The limit has to be set before any query, because both the top step and the upper
            // half's positions depend on where the ladder ends.
            handler.setMaxZoom(c.maxZoom);
            switch (c.op) {
            case Op::Next:
                EXPECT_NEAR(handler.nextLevel(), c.expected, 1e-12);
                break;
            case Op::Previous:
                EXPECT_NEAR(handler.previousLevel(), c.expected, 1e-12);
                break;
            case Op::LevelOfZoom:
                EXPECT_NEAR(handler.zoomLevel(), c.expected, 1e-12);
                break;
            case Op::ZoomOfLevel:
                handler.setZoomLevel(c.in);
                EXPECT_NEAR(handler.zoom(), c.expected, 1e-12);
                break;
            }
            // Asking for the neighbours never changes the zoom.
            if (c.op == Op::Next || c.op == Op::Previous) {
                // Exact equality also shows that a starting zoom of 250 or 0.001, outside the
                // ladder, is not clamped when the maximum is set.
                EXPECT_EQ(handler.zoom(), c.in);
            }
        }
    }

    TEST(ZoomHandlerTest, EveryLevelSurvivesTheTripToItsPositionAndBack)
    {
        for (const double level : kDefaultLadder) {
            SCOPED_TRACE(level);
            ZoomHandler handler(level);
            const double position = handler.zoomLevel();
            // Moves the zoom away to a value that is on no level, so the final check can pass only
            // if setZoomLevel really restores it.
            handler.setZoom(3.7);
            handler.setZoomLevel(position);
            EXPECT_NEAR(handler.zoom(), level, 1e-9);
        }
    }

    TEST(ZoomHandlerTest, ReportsOnlyRealChanges)
    {
        ZoomHandler handler(1.0);
        QSignalSpy updates(&handler, &ZoomHandler::zoomUpdated);
        // A difference of 5e-7 is within the tolerance: no signal is sent and the stored zoom
        // stays exactly 1.0 instead of drifting.
        handler.setZoom(1.0 + 5e-7);
        EXPECT_EQ(updates.count(), 0);
        EXPECT_EQ(handler.zoom(), 1.0);

        // Off the ladder and beyond its top: taken as it is.
        handler.setZoom(250.0);
        ASSERT_EQ(updates.count(), 1);
        // takeFirst also removes the entry, so the spy is empty again and the next count starts
        // from zero.
        EXPECT_EQ(updates.takeFirst().at(0).toDouble(), 250.0);
        EXPECT_EQ(handler.zoom(), 250.0);

        // Position 0.75 is halfway up the 18 intervals above 1.0: nine steps up, which is 10.
        handler.setZoomLevel(0.75);
        ASSERT_EQ(updates.count(), 1);
        EXPECT_EQ(updates.takeFirst().at(0).toDouble(), 10.0);

        // The property writes go through the same setters.
        EXPECT_TRUE(handler.setProperty("zoom", 2.0));
        EXPECT_TRUE(handler.setProperty("zoomLevel", 0.5));
        ASSERT_EQ(updates.count(), 2);
        // The second write, position 0.5, is the point where the two halves meet, so the reported
        // zoom is 1.0.
        EXPECT_EQ(updates.at(1).at(0).toDouble(), 1.0);
        EXPECT_DOUBLE_EQ(handler.property("zoomLevel").toDouble(), 0.5);
    }

    TEST(ZoomHandlerTest, ACopyTakesParentZoomAndLimits)
    {
        // Declared before both handlers so that it is destroyed last. They are its children on the
        // stack, and a parent destroyed earlier would try to delete them.
        QObject owner;
        ZoomHandler source(2.5, &owner);
        source.setMaxZoom(3.0);
        source.setMinZoom(0.1);
        const ZoomHandler copy(source);
        EXPECT_EQ(copy.parent(), &owner);
        EXPECT_EQ(copy.zoom(), 2.5);
        EXPECT_EQ(copy.maxZoom(), 3.0);
        EXPECT_EQ(copy.minZoom(), 0.1);
        EXPECT_EQ(copy.levels(), source.levels());
        // 0.1 is index 7 and 3.0 is index 20, so 14 levels with both ends included.
        EXPECT_EQ(copy.levels().size(), 14u);
    }

} // namespace

} // namespace VL
