/*
 * Checks that the system logger hands out its newest memory event and that assigning an event
 * carries its time stamp along. Both tests build their events with `makeEvent`, whose values and
 * hour follow its arguments, so a stale or half-copied event shows up.
 */
#include "VLSystemLogger.h"

#include "CCParams.h"
#include "VLTestApp.h"

#include <gtest/gtest.h>

namespace VL {
namespace vl_system_logger_test {

    using Event = VLBaseApp::__MemoryLogEvent;

    Event makeEvent(uint64_t first, int32_t hour)
    {
        Event event;
        event.values[0] = first;
        // Tied to `first`, so 20 must come back as 22.
        event.values[2] = first + 2;
        EXPECT_EQ(VLE_SUCCESS, event.stamp.create(CCParams_Time(hour, 30, 15, 250)));
        return event;
    }

    TEST(VLSystemLoggerTest, LastEventIsTheNewestCopy)
    {
        VL::Test::VLTestApp app;
        VLBaseApp::__SystemLogger& logger = app.getSystemLogger();
        EXPECT_EQ(logger.getLastMemoryEvent(), nullptr);

        logger.logMemoryEvent(makeEvent(10, 7));
        logger.logMemoryEvent(makeEvent(20, 9));
        const Event* last = logger.getLastMemoryEvent();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->values[0], 20u);
        EXPECT_EQ(last->values[2], 22u);
        EXPECT_EQ(last->stamp.hour(), 9);
        EXPECT_EQ(last->stamp.msecond(), 250);
    }

    TEST(VLSystemLoggerTest, AssignmentCopiesTheStampsTime)
    {
        const Event source = makeEvent(5, 11);
        Event target;
        // A fresh stamp reads hour 0, so the 11 found later can only come from the assignment.
        EXPECT_EQ(target.stamp.hour(), 0);
        target = source;
        EXPECT_EQ(target.stamp.hour(), 11);
        EXPECT_EQ(target.stamp.minute(), 30);
        EXPECT_EQ(target.values[0], 5u);
    }

} // namespace
} // namespace VL
