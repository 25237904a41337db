/*
 * Checks the parameter records that ask for a component to be created, without creating any
 * component. One test reads the kind id of each record through the common base and compares it
 * with a fixed number; the other default-constructs records and compares their fields with literal
 * values. The tests share no state, and their records are plain locals, so they can run in any
 * order.
 */
#include "CCParams.h"

#include "PixelInterpolator.h"
#include "VLErrors.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace VL {
namespace cc_params_test {

    // A record that names the wrong kind is routed to another kind's factory, which then
    // serves an object of the wrong class: every record against the kind table.
    TEST(CCParamsTest, EveryRecordNamesItsKind)
    {
        // The interpolator record takes a functor by reference, so a concrete one has to exist
        // before the record is built. It is never called here, hence the empty body.
        struct NoFunctor : PixelInterpolator::PixelFunctor {
            VLE_ERROR_CODE operator()(const Pixel&, Pixel&) const override { return VLE_SUCCESS; }
        } functor;
        // The reference binds to the local record itself, so nothing is sliced or copied; the
        // records must therefore be declared before the table and outlive it.
        struct Case {
            const char* name;
            const ComponentCreationParams& record;
            int32_t kind;
        };
        const CCParams_Mutex mutex;
        const CCParams_Thread thread;
        const CCParams_Time time;
        const CCParams_SharedData sharedData;
        const CCParams_PixelFormat pixelFormat;
        const CCParams_Color color;
        // Null pointers and zero sizes are enough in these records, because the test reads nothing
        // but the id.
        const CCParams_Palette palette(nullptr, nullptr, 0, VLE_DIB_PALETTE(0));
        const CCParams_Pixel pixel(nullptr, nullptr);
        const CCParams_PixelInterpolator interpolator(nullptr, nullptr, 20, functor);
        const CCParams_PixelFormatConverter converter;
        const CCParams_DIBFileCodec codec;
        const CCParams_DIBitmap bitmap(Size(), nullptr, nullptr, nullptr, 0, false);
        const CCParams_DIBStatistics statistics(nullptr);
        const CCParams_Parameter parameter;
        const CCParams_Settings settings;
        const CCParams_ProgressWatch watch(0, nullptr);
        const CCParams_IODataSpec dataSpec;
        const CCParams_IOCmdData cmdData;
        const CCParams_DIBCmdProcessor processor;
        // The kinds are written as numbers, not enumerators, so that renumbering the enumeration
        // fails here. Numbers 2, 18, 21 and 22 have no row.
        const Case cases[] = {
            { "Mutex", mutex, 1 },
            { "Thread", thread, 3 },
            { "Time", time, 4 },
            { "SharedData", sharedData, 5 },
            { "PixelFormat", pixelFormat, 6 },
            { "Color", color, 7 },
            { "Palette", palette, 8 },
            { "Pixel", pixel, 9 },
            { "PixelInterpolator", interpolator, 10 },
            { "PixelFormatConverter", converter, 11 },
            { "DIBFileCodec", codec, 12 },
            { "DIBitmap", bitmap, 13 },
            { "DIBStatistics", statistics, 14 },
            { "Parameter", parameter, 15 },
            { "Settings", settings, 16 },
            { "ProgressWatch", watch, 17 },
            { "IODataSpec", dataSpec, 19 },
            { "IOCmdData", cmdData, 20 },
            { "DIBCmdProcessor", processor, 23 },
        };
        // A mismatch does not end the loop, so one run reports every wrong record, each under its
        // name.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(int32_t(c.record.id()), c.kind);
        }
    }

    TEST(CCParamsTest, DefaultRecordsHoldTheirDocumentedValues)
    {
        const CCParams_Time time;
        EXPECT_EQ(time.hour, 0);
        EXPECT_EQ(time.minute, 0);
        EXPECT_EQ(time.second, 0);
        EXPECT_EQ(time.msecond, 0);

        const CCParams_SharedData sharedData;
        EXPECT_EQ(sharedData.size, 0u);
        EXPECT_TRUE(sharedData.force);

        const CCParams_PixelFormat format;
        EXPECT_EQ(format.mode, VLE_DIB_MODE(3));
        EXPECT_EQ(format.bitDepth, 8);
        EXPECT_FALSE(format.hasAlpha);
        EXPECT_FALSE(format.premultipliedAlpha);
        EXPECT_TRUE(format.trailingAlpha);

        const CCParams_Color color;
        EXPECT_EQ(color.bitDepth, 8);
        // Exact comparison is fine, as 1.0 has an exact floating-point representation.
        EXPECT_EQ(color.r, 1.0);
        EXPECT_EQ(color.g, 1.0);
        EXPECT_EQ(color.b, 1.0);
        EXPECT_EQ(color.a, 1.0);

        const CCParams_PixelFormatConverter converter;
        EXPECT_EQ(converter.input, nullptr);
        EXPECT_EQ(converter.output, nullptr);

        const CCParams_IODataSpec dataSpec;
        EXPECT_EQ(dataSpec.inputs, nullptr);
        EXPECT_EQ(dataSpec.outputs, nullptr);
        // Null arrays go with zero counts, so a loop bounded by the count never reads through the
        // pointer.
        EXPECT_EQ(dataSpec.inputCount, 0);
        EXPECT_EQ(dataSpec.outputCount, 0);

        const CCParams_IOCmdData cmdData;
        EXPECT_EQ(cmdData.inputs, nullptr);
        EXPECT_EQ(cmdData.outputs, nullptr);
        EXPECT_EQ(cmdData.inputCount, 0);
        EXPECT_EQ(cmdData.outputCount, 0);
    }

} // namespace
} // namespace VL
