/*
 * Exercises a pixel-by-pixel bitmap command, its context and its processor on small bitmaps whose
 * expected bytes can be worked out by hand. Bitmaps enter a context through setData, setContext
 * binds a command to that context, and run then calls a runPixel operation for the selected
 * pixels. InvertCommand logs which operations were asked for, and RecordingWatch logs the progress
 * reports and can stop a run. Binding has to succeed before a run, otherwise run answers
 * VLE_NOT_READY. The context tests call beforeRun and afterRun themselves around a simulated
 * result, while the thread tests leave the run to a worker or to the processor.
 */
#include "VLBaseCommand.h"

#include "CCParams.h"
#include "CommandTestSupport_p.h"
#include "DIBCmdProcessor.h"
#include "DIBitmap.h"
#include "IOCmdData.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "ProgressWatch.h"
#include "SysCompAutoPtr.h"
#include "TBaseFactory.h"
#include "TestComponents.h"
#include "VLBaseCmdContext.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace VL {
namespace vl_base_command_test {

    using DibPtr = SysCompAutoPtr<DIBitmap>;
    using FormatPtr = SysCompAutoPtr<PixelFormat>;

    FormatPtr makeFormat(VLE_DIB_MODE mode, uint8_t depth, bool alpha = false)
    {
        return FormatPtr(VL_CreatePixelFormat(mode, depth, alpha, false, true));
    }

    // Passing false for allocate gives a bitmap without pixels, which the refusal tests need;
    // paintCoordinates and fill must not be used on such a bitmap.
    DibPtr makeDib(int w, int h, const PixelFormat* format, bool allocate = true)
    {
        return DibPtr(VL_CreateDIB(Size(w, h), format, nullptr, nullptr, 0, allocate));
    }

    /// Every byte of pixel (x, y) of an 8-bit bitmap becomes x + 10 * y + 1.
    void paintCoordinates(DIBitmap& dib)
    {
        const size_t bytes = size_t(dib.bitsPerPixel() / 8);
        // Values are distinct only while the width is at most 10 and the sum stays below 256. In
        // the 2 x 45 bitmap pixel (1, 44) gives 442, which memset stores as 186, so that test
        // checks the reports and not the pixels.
        for (int y = 0; y < dib.height(); ++y)
            for (int x = 0; x < dib.width(); ++x)
                std::memset(dib.pixelAddress(y, x), x + 10 * y + 1, bytes);
    }

    void fill(DIBitmap& dib, uint8_t value)
    {
        // Whole bytes per pixel, so the value lands in every channel byte and the checks need not
        // know the channel order.
        const size_t bytes = size_t(dib.bitsPerPixel() / 8);
        for (int y = 0; y < dib.height(); ++y)
            for (int x = 0; x < dib.width(); ++x)
                std::memset(dib.pixelAddress(y, x), value, bytes);
    }

    /// Writes a grey value at the mask's depth: 8 and 16 bits as integers, 64 as a real.
    void setMaskValue(DIBitmap& mask, int x, int y, bool selected)
    {
        uint8_t* at = mask.pixelAddress(y, x);
        // The width written must match the mask's depth, since a wider write would run into the
        // next pixel.
        switch (mask.getPixelFormat()->bitDepth()) {
        case 8:
            *at = selected ? 255 : 0;
            break;
        case 16: {
            const uint16_t v = selected ? 32768 : 0;
            // Copied bytewise because the pixel address is a plain byte pointer with no promise of
            // alignment for a wider type.
            std::memcpy(at, &v, sizeof v);
            break;
        }
        // At 32 bits a selected value is 1 << 30, an integer and not a float.
        case 32: {
            const uint32_t v = selected ? 1u << 30 : 0;
            std::memcpy(at, &v, sizeof v);
            break;
        }
        // Any depth not listed above lands here and gets eight bytes, so a new depth needs its own
        // case.
        default: {
            const double v = selected ? 1.0 : 0.0;
            std::memcpy(at, &v, sizeof v);
            break;
        }
        }
    }

    /// A grey mask of the given depth, selected everywhere except at the listed pixels.
    DibPtr makeMask(int w, int h, uint8_t depth, const std::vector<std::pair<int, int>>& holes)
    {
        FormatPtr grey = makeFormat(VLE_DIB_MODE_GREY, depth);
        DibPtr mask = makeDib(w, h, grey);
        // Selects everything first and then punches the holes, so a listed pixel ends at 0 even if
        // it is listed twice. An empty list leaves a full mask.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                setMaskValue(*mask, x, y, true);
        for (const auto& [x, y] : holes)
            setMaskValue(*mask, x, y, false);
        return mask;
    }

    /// Puts the bitmaps into the context's data.
    VLE_ERROR_CODE setData(
        DIBCmdContext& context, std::vector<const DIBitmap*> inputs, std::vector<DIBitmap*> outputs)
    {
        // The counts come from the vectors, so an empty outputs list gives a data object with 0
        // outputs, which the "no output" case relies on.
        SysCompAutoPtr<IOCmdData> data(VL_CreateIOCmdData(
            inputs.data(), outputs.data(), int32_t(inputs.size()), int32_t(outputs.size())));
        // Creation reports failure only through a null pointer; it is turned into an error code so
        // that callers can assert on one result.
        if (data.isNull())
            return VLE_INSTANTIATION_ERROR;
        return context.setIOCmdData(data);
    }

    /// A command that supports the pixel operations named in `supported` and inverts every
    /// colour channel with them. It records every call of a pixel operation (binding probes
    /// included) and can run a hook on every pixel it processes.
    class InvertCommand : public VLBaseCommand {
    public:
        // Answers a settable id, so a test can make the command disagree with its context.
        uint32_t getCmdID() const override { return cmdId; }
        bool supportedIODataSpec(const IODataSpec& spec) const override
        {
            // Without a hook every data spec is accepted. The hook may also throw, which one
            // refusal case uses.
            return specCheck ? specCheck(spec) : true;
        }

        // The runPixel overrides differ only in the name they pass on, so the entries in calls
        // show which operation the base class picked.
        VLE_ERROR_CODE runPixel_Grey08(const Pixel& in, Pixel& out) override
        {
            return invert("Grey08", in, out);
        }
        VLE_ERROR_CODE runPixel_RGB08(const Pixel& in, Pixel& out) override
        {
            return invert("RGB08", in, out);
        }
        VLE_ERROR_CODE runPixel_Lab08(const Pixel& in, Pixel& out) override
        {
            return invert("Lab08", in, out);
        }
        VLE_ERROR_CODE runPixel_CMYK08(const Pixel& in, Pixel& out) override
        {
            return invert("CMYK08", in, out);
        }
        VLE_ERROR_CODE runPixel_YCbCr08(const Pixel& in, Pixel& out) override
        {
            return invert("YCbCr08", in, out);
        }
        VLE_ERROR_CODE runPixel_HSV08(const Pixel& in, Pixel& out) override
        {
            return invert("HSV08", in, out);
        }
        VLE_ERROR_CODE runPixel_Grey16(const Pixel& in, Pixel& out) override
        {
            return invert("Grey16", in, out);
        }
        VLE_ERROR_CODE runPixel_RGB16(const Pixel& in, Pixel& out) override
        {
            return invert("RGB16", in, out);
        }
        VLE_ERROR_CODE runPixel_RGB64(const Pixel& in, Pixel& out) override
        {
            return invert("RGB64", in, out);
        }

        // Starts out equal to the base context's id, so binding fails on the id only where a test
        // changes it.
        uint32_t cmdId = VLBaseCmdContext::kBaseCmdID;
        std::set<std::string> supported { "Grey08", "RGB08" };
        std::function<bool(const IODataSpec&)> specCheck;
        // Runs on whichever thread executes the pixel, and also during a binding probe of a
        // supported operation. Set it after setContext if only the run should trigger it.
        std::function<void()> onPixel;
        std::vector<std::string> calls;

    private:
        VLE_ERROR_CODE invert(const char* name, const Pixel& in, Pixel& out)
        {
            // Logged before the support check, so refused probes show up too and the search order
            // can be compared.
            calls.push_back(name);
            // This answer tells the binding that the operation is missing and lets it go on to the
            // next working format.
            if (supported.count(name) == 0)
                return VLE_NOT_IMPLEMENTED;
            if (onPixel)
                onPixel();
            // The channels are taken from the output pixel and used to read the input as well, so
            // both pixels must share one format.
            const PixelFormat& format = *out.getPixelFormat();
            VLE_DIB_COLOR_CHANNEL channels[4] = { VLE_CH_ALL, VLE_CH_ALL, VLE_CH_ALL, VLE_CH_ALL };
            if (format.getColorChannels(channels) != VLE_SUCCESS)
                return VLE_UNSUPPORTED;
            // Only colour planes are inverted; an alpha channel is not touched.
            for (uint32_t i = 0; i < format.colorPlanesNum(); ++i) {
                // Channels of 64 bits hold reals from 0.0 to 1.0, so the inverse of 0.25 is 0.75.
                if (format.bitDepth() == 64) {
                    double v = 0.0;
                    EXPECT_EQ(VLE_SUCCESS, in.getValue(v, channels[i]));
                    EXPECT_EQ(VLE_SUCCESS, out.setValue(1.0 - v, channels[i]));
                } else {
                    // Full scale is 255 at 8 bits but 32768, not 65535, at 16 bits. An 8-bit 13
                    // becomes 242, and a 16-bit 8192 becomes 24576.
                    const unsigned int full = format.bitDepth() == 8 ? 255u : 32768u;
                    unsigned int v = 0;
                    EXPECT_EQ(VLE_SUCCESS, in.getValue(v, channels[i]));
                    EXPECT_EQ(VLE_SUCCESS, out.setValue(full - v, channels[i]));
                }
            }
            return VLE_SUCCESS;
        }
    };

    /// A progress watch that records the command's calls and answers VLE_CANCELLED from the
    /// `cancelAt`-th relative step on.
    class RecordingWatch : public ProgressWatch {
    public:
        VLE_ERROR_CODE reserved1() override { return VLE_SUCCESS; }
        VLE_ERROR_CODE setListener(EventListener*) override { return VLE_SUCCESS; }
        void cancel() override { }
        VLE_ERROR_CODE reserved2() override { return VLE_SUCCESS; }
        VLE_ERROR_CODE start(int32_t total) override
        {
            starts.push_back(total);
            // Any answer but VLE_SUCCESS lets a test refuse the run before its first pixel.
            return startAnswer;
        }
        VLE_ERROR_CODE progress(int32_t value) override
        {
            values.push_back(value);
            return VLE_SUCCESS;
        }
        VLE_ERROR_CODE progressRelative(int32_t delta) override
        {
            // Counted before the comparison, so cancelAt = 1 already cancels on the first step,
            // and later steps keep answering VLE_CANCELLED.
            ++steps;
            EXPECT_EQ(delta, 1);
            return steps >= cancelAt ? VLE_CANCELLED : VLE_SUCCESS;
        }
        VLE_ERROR_CODE updateRegion(const Rect& area, bool force) override
        {
            regions.push_back({ area, force });
            return VLE_SUCCESS;
        }
        VLE_ERROR_CODE reserved3() override { return VLE_SUCCESS; }
        int32_t total() const override { return 0; }
        int32_t current() const override { return 0; }
        int32_t percent() const override { return 0; }
        virtual ~RecordingWatch() = default;

        struct Region {
            Rect area;
            bool force;
            // Lets whole region lists be compared with one EXPECT_EQ.
            bool operator==(const Region& o) const { return area == o.area && force == o.force; }
        };
        VLE_ERROR_CODE startAnswer = VLE_SUCCESS;
        // Far above the number of rows in these bitmaps, so by default no step cancels.
        int cancelAt = 1 << 30;
        int steps = 0;
        std::vector<int32_t> starts;
        std::vector<int32_t> values;
        std::vector<Region> regions;
    };

    /// An RGB 8-bit input painted with its coordinates, an output of the same format and
    /// a context holding both.
    class CommandTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // A fatal failure here ends SetUp and keeps the test body from running on missing
            // bitmaps.
            ASSERT_FALSE(m_input.isNull());
            paintCoordinates(*m_input);
            // The 7 marks pixels that were not written. It cannot be mistaken for a result: the 3
            // x 2 input holds 1 to 3 and 11 to 13, whose inverses are 252 to 254 and 242 to 244.
            fill(*m_output, 7);
            ASSERT_EQ(setData(m_context, { m_input }, { m_output }), VLE_SUCCESS);
        }

        /// Inverted where selected, the untouched 7 elsewhere.
        void expectInvertedWhere(const std::function<bool(int, int)>& selected)
        {
            for (int y = 0; y < m_input->height(); ++y) {
                for (int x = 0; x < m_input->width(); ++x) {
                    SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
                    for (int c = 0; c < 3; ++c) {
                        // Pixel (2, 1) is painted 2 + 10 + 1 = 13, so 242 is expected if it is
                        // selected and 7 if it is not.
                        const int expected = selected(x, y) ? 255 - (x + 10 * y + 1) : 7;
                        EXPECT_EQ(m_output->pixelAddress(y, x)[c], expected);
                    }
                }
            }
        }

        // Members are initialised in declaration order and the bitmaps are built from this format,
        // so it has to stay above them.
        FormatPtr m_rgb = makeFormat(VLE_DIB_MODE_BGR, 8);
        DibPtr m_input = makeDib(3, 2, m_rgb);
        DibPtr m_output = makeDib(3, 2, m_rgb);
        VLBaseCmdContext m_context;
        InvertCommand m_command;
    };

    TEST_F(CommandTest, BaseContextAnswersTheBaseCommandId)
    {
        // djb2 of "BaSeCOMmanD".
        EXPECT_EQ(m_context.getCmdID(), 3004653471u);
    }

    TEST_F(CommandTest, DirectBindingRunsEveryPixel)
    {
        ASSERT_EQ(m_command.setContext(m_context), VLE_SUCCESS);
        // Input and output already have a format the command supports, so a single probe settles
        // the binding and no conversion is tried.
        EXPECT_EQ(m_command.calls, std::vector<std::string>({ "RGB08" }));
        EXPECT_EQ(m_command.getContext(), &m_context);
        EXPECT_EQ(m_command.run(nullptr), VLE_SUCCESS);
        expectInvertedWhere([](int, int) { return true; });
    }

    TEST_F(CommandTest, VerifyRefusesContextsTheCommandCannotRun)
    {
        FormatPtr grey = makeFormat(VLE_DIB_MODE_GREY, 8);
        DibPtr other = makeDib(3, 2, m_rgb);
        // Has the same six pixels as the 3 x 2 input, so only a comparison of width and height,
        // not of area, can refuse it.
        DibPtr tall = makeDib(2, 3, m_rgb);
        DibPtr greyOut = makeDib(3, 2, grey);
        DibPtr empty = makeDib(3, 2, m_rgb, false);
        struct Case {
            const char* name;
            std::vector<const DIBitmap*> inputs;
            std::vector<DIBitmap*> outputs;
            uint32_t cmdId;
            std::function<bool(const IODataSpec&)> specCheck;
        };
        const uint32_t base = VLBaseCmdContext::kBaseCmdID;
        // Each case departs in one respect from the setup that DirectBindingRunsEveryPixel binds
        // successfully, so the refusal can be traced to that one respect.
        const Case cases[] = {
            { "another command id", { m_input }, { m_output }, base + 1, nullptr },
            { "two inputs", { m_input, other }, { m_output }, base, nullptr },
            { "no output", { m_input }, {}, base, nullptr },
            { "input without pixels", { empty }, { m_output }, base, nullptr },
            { "output without pixels", { m_input }, { empty }, base, nullptr },
            { "data spec refused", { m_input }, { m_output }, base,
                [](const IODataSpec&) { return false; } },
            { "data spec check throws", { m_input }, { m_output }, base,
                [](const IODataSpec&) -> bool {
                    // The exception must not leave verifyContext or setContext; both have to turn
                    // it into VLE_CONTEXT_REJECTED.
                    throw VLSysException("test", __FILE__, __LINE__, VLE_BAD_ARGUMENT);
                } },
            { "view sizes differ", { m_input }, { tall }, base, nullptr },
            { "pixel formats differ", { m_input }, { greyOut }, base, nullptr },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A fresh context and command for each case, so that no earlier binding or data can
            // affect the answer.
            VLBaseCmdContext context;
            ASSERT_EQ(setData(context, c.inputs, c.outputs), VLE_SUCCESS);
            InvertCommand command;
            command.cmdId = c.cmdId;
            command.specCheck = c.specCheck;
            // The check alone and the real binding must agree, otherwise a caller could not rely
            // on verifyContext beforehand.
            EXPECT_EQ(command.verifyContext(context), VLE_CONTEXT_REJECTED);
            EXPECT_EQ(command.setContext(context), VLE_CONTEXT_REJECTED);
            EXPECT_EQ(command.run(nullptr), VLE_NOT_READY);
        }
    }

    TEST_F(CommandTest, FormatsWithoutPixelOperationsAreRefused)
    {
        struct Case {
            const char* name;
            VLE_DIB_MODE mode;
            uint8_t depth;
        };
        const Case cases[] = { { "indexed", VLE_DIB_MODE_INDEXED, 8 },
            { "32-bit RGB", VLE_DIB_MODE_RGB, 32 }, { "32-bit grey", VLE_DIB_MODE_GREY, 32 } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            FormatPtr format = makeFormat(c.mode, c.depth);
            ASSERT_FALSE(format.isNull());
            DibPtr in = makeDib(2, 2, format);
            DibPtr out = makeDib(2, 2, format);
            VLBaseCmdContext context;
            ASSERT_EQ(setData(context, { in }, { out }), VLE_SUCCESS);
            InvertCommand command;
            // Offers working formats at 8, 16 and 64 bits, so the refusal comes from the bitmap's
            // own format and not from a command with too little to offer.
            command.supported = { "Grey08", "RGB08", "RGB16", "RGB64", "Grey16" };
            EXPECT_EQ(command.setContext(context), VLE_CONTEXT_REJECTED);
            EXPECT_EQ(command.run(nullptr), VLE_NOT_READY);
        }
    }

    TEST_F(CommandTest, ConvertingBindingSearchesTheWorkingFormatsInOrder)
    {
        FormatPtr grey = makeFormat(VLE_DIB_MODE_GREY, 8);
        DibPtr in = makeDib(4, 1, grey);
        DibPtr out = makeDib(4, 1, grey);
        const uint8_t values[4] = { 0, 60, 128, 255 };
        for (int x = 0; x < 4; ++x)
            *in->pixelAddress(0, x) = values[x];
        VLBaseCmdContext context;
        ASSERT_EQ(setData(context, { in }, { out }), VLE_SUCCESS);
        // Supports nothing at 8 bits, which forces the search through all the 8-bit formats before
        // it reaches a match.
        m_command.supported = { "RGB16" };

        ASSERT_EQ(m_command.setContext(context), VLE_SUCCESS);
        // The own format first, then every 8-bit working format, then RGB at 16 bits.
        EXPECT_EQ(m_command.calls,
            std::vector<std::string>(
                { "Grey08", "RGB08", "Lab08", "YCbCr08", "CMYK08", "HSV08", "Grey08", "RGB16" }));

        // Drops the probes from the binding, so the next check sees only the calls made by the
        // run.
        m_command.calls.clear();
        EXPECT_EQ(m_command.run(nullptr), VLE_SUCCESS);
        // One call for each of the four pixels: the run uses the operation found at binding and
        // does not search again.
        EXPECT_EQ(m_command.calls, std::vector<std::string>(4, "RGB16"));
        // Grey to RGB and back keeps a grey value; inverting at 16 bits inverts it.
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(x);
            // The way through 16-bit RGB and back may round, hence the tolerance of 1. An input of
            // 60 should give 194 to 196.
            EXPECT_NEAR(*out->pixelAddress(0, x), 255 - values[x], 1);
        }
    }

    TEST_F(CommandTest, FailedPrepareLeavesTheCommandUnbound)
    {
        // A working binding is made first, so there is something stale that a failed second
        // setContext could leave behind.
        ASSERT_EQ(m_command.setContext(m_context), VLE_SUCCESS);
        struct FailingContext : VLBaseCmdContext {
            // Differs from VLE_CONTEXT_REJECTED on purpose: setContext has to hand on the code
            // from prepare unchanged.
            VLE_ERROR_CODE prepare() override { return VLE_CHANNEL_NOT_IN_FORMAT; }
        } failing;
        // Uses the same bitmaps as the first context, so a run through the old binding would show
        // up in m_output.
        ASSERT_EQ(setData(failing, { m_input }, { m_output }), VLE_SUCCESS);
        EXPECT_EQ(m_command.setContext(failing), VLE_CHANNEL_NOT_IN_FORMAT);
        // The new context is kept although prepare failed, so a non-null getContext does not mean
        // that the command can run.
        EXPECT_EQ(m_command.getContext(), &failing);
        // The earlier binding must not run against the new context.
        EXPECT_EQ(m_command.run(nullptr), VLE_NOT_READY);
        expectInvertedWhere([](int, int) { return false; });
    }

    TEST_F(CommandTest, CreateBindsAndCleanupUnbinds)
    {
        // These parameters are built with VLC_DIB_COMMAND but are not CCParams_DIBCommand, and
        // create must refuse them instead of binding.
        EXPECT_EQ(m_command.create(VL::Test::TestParams(VLC_DIB_COMMAND)), VLE_BAD_ARGUMENT);
        ASSERT_EQ(m_command.create(CCParams_DIBCommand(m_context)), VLE_SUCCESS);
        EXPECT_EQ(m_command.cleanup(), VLE_SUCCESS);
        EXPECT_EQ(m_command.getContext(), nullptr);
        EXPECT_EQ(m_command.run(nullptr), VLE_NOT_READY);
        expectInvertedWhere([](int, int) { return false; });
    }

    TEST_F(CommandTest, RunReportsRowsAndAreasEveryTwentyRows)
    {
        // 45 is not a multiple of 20, so the last report has to cover a shorter remainder of 5
        // rows.
        DibPtr in = makeDib(2, 45, m_rgb);
        DibPtr out = makeDib(2, 45, m_rgb);
        paintCoordinates(*in);
        VLBaseCmdContext context;
        ASSERT_EQ(setData(context, { in }, { out }), VLE_SUCCESS);
        ASSERT_EQ(m_command.setContext(context), VLE_SUCCESS);

        RecordingWatch watch;
        EXPECT_EQ(m_command.run(&watch), VLE_SUCCESS);
        // The total is counted in rows, not pixels: one start with 45, one absolute report of 0,
        // then 45 steps of 1.
        EXPECT_EQ(watch.starts, std::vector<int32_t>({ 45 }));
        EXPECT_EQ(watch.values, std::vector<int32_t>({ 0 }));
        EXPECT_EQ(watch.steps, 45);
        using R = RecordingWatch::Region;
        // Right and bottom edges are exclusive, so each area starts at the row where the last one
        // ended. Only the closing area is forced.
        EXPECT_EQ(watch.regions,
            std::vector<R>({ { Rect(0, 0, 2, 20), false }, { Rect(0, 20, 2, 40), false },
                { Rect(0, 40, 2, 45), true } }));
    }

    TEST_F(CommandTest, WatchAnsweringOneStopsTheRun)
    {
        ASSERT_EQ(m_command.setContext(m_context), VLE_SUCCESS);
        RecordingWatch refusing;
        // Cancelling in start must stop the run before a pixel is written, which also leaves the
        // output at 7 for the second half of the test.
        refusing.startAnswer = VLE_CANCELLED;
        EXPECT_EQ(m_command.run(&refusing), VLE_CANCELLED);
        expectInvertedWhere([](int, int) { return false; });

        RecordingWatch cancelling;
        cancelling.cancelAt = 1;
        // Runs again without a new setContext, so a refused run has to keep the binding usable.
        EXPECT_EQ(m_command.run(&cancelling), VLE_CANCELLED);
        // The row in progress was finished; the final report carries no area.
        expectInvertedWhere([](int, int y) { return y == 0; });
        // Only one region arrives: the run stopped after row 0, short of the 20 rows that bring a
        // regular area report.
        ASSERT_EQ(cancelling.regions.size(), 1u);
        EXPECT_TRUE(cancelling.regions[0].area.isEmpty());
        EXPECT_TRUE(cancelling.regions[0].force);
    }

    TEST_F(CommandTest, MaskSelectsThePixelsTheCommandRuns)
    {
        // The three depths store a selected pixel as 255, 32768 and 1.0, so the mask has to be
        // read at its own depth.
        for (const uint8_t depth : { 8, 16, 64 }) {
            SCOPED_TRACE(int(depth));
            // The round before left inverted pixels behind; without the refill they would pass for
            // results of this round.
            fill(*m_output, 7);
            DibPtr mask = makeMask(3, 2, depth, { { 1, 0 }, { 0, 1 }, { 2, 1 } });
            ASSERT_EQ(m_context.setMask(mask), VLE_SUCCESS);
            EXPECT_FALSE(m_context.isMaskFull());
            ASSERT_EQ(m_command.setContext(m_context), VLE_SUCCESS);
            EXPECT_EQ(m_command.run(nullptr), VLE_SUCCESS);
            // With holes at (1, 0), (0, 1) and (2, 1) the selected pixels are (0, 0), (2, 0) and
            // (1, 1). The unselected ones keep 7, since run itself restores nothing from the
            // input.
            expectInvertedWhere(
                [](int x, int y) { return (y == 0 && x != 1) || (y == 1 && x == 1); });
            // Takes the mask off before its local pointer goes out of scope at the end of the
            // round.
            ASSERT_EQ(m_context.setMask(nullptr), VLE_SUCCESS);
        }
    }

    TEST_F(CommandTest, MaskSmallerThanTheInputIsRefused)
    {
        // Covers only the first of the two rows.
        DibPtr mask = makeMask(3, 1, 8, {});
        ASSERT_EQ(m_context.setMask(mask), VLE_SUCCESS);
        ASSERT_EQ(m_command.setContext(m_context), VLE_SUCCESS);
        // The size mismatch is found by run, not by setContext, and before any pixel is written:
        // even the covered row 0 stays at 7.
        EXPECT_EQ(m_command.run(nullptr), VLE_CONTEXT_REJECTED);
        expectInvertedWhere([](int, int) { return false; });
    }

    TEST_F(CommandTest, ExceptionInARunReleasesTheCommand)
    {
        ASSERT_EQ(m_command.setContext(m_context), VLE_SUCCESS);
        // Set after the binding, because the probe of a supported operation runs the hook as well
        // and would throw inside setContext.
        m_command.onPixel
            = [] { throw VLSysException("test", __FILE__, __LINE__, VLE_BAD_ARGUMENT); };
        EXPECT_THROW(VL_IgnoreError(m_command.run(nullptr), "the run throws before it answers"),
            VLSysException);
        // Has to be cleared before the next setContext, whose probe would otherwise throw again.
        m_command.onPixel = nullptr;
        // A command that still counted as running would answer VLE_NOT_READY here, so success
        // shows that the exception ended the run properly.
        EXPECT_EQ(m_command.setContext(m_context), VLE_SUCCESS);
        EXPECT_EQ(m_command.run(nullptr), VLE_SUCCESS);
        expectInvertedWhere([](int, int) { return true; });
    }

    TEST_F(CommandTest, AssistantCopyMovesTheConvertersAndItsWorkPixel)
    {
        FormatPtr grey = makeFormat(VLE_DIB_MODE_GREY, 8);
        FormatPtr rgb16 = makeFormat(VLE_DIB_MODE_RGB, 16);
        m_command.supported = { "RGB16" };
        // Held on the heap so that the source can be destroyed while the copy lives on.
        auto source = std::make_unique<VLBaseCommand::__PixelExecutionAssistant>();
        // With three equal formats there is nothing to convert, and setup refuses such a use.
        EXPECT_EQ(source->setup(*rgb16, *rgb16, *rgb16), VLE_BAD_ARGUMENT);
        ASSERT_EQ(source->setup(*grey, *grey, *rgb16), VLE_SUCCESS);
        EXPECT_TRUE(source->isReady());

        // Copying takes the converters away from the source, so afterwards only the copy is ready.
        // Do not go on using an assistant that has been copied.
        VLBaseCommand::__PixelExecutionAssistant copy(*source);
        EXPECT_TRUE(copy.isReady());
        EXPECT_FALSE(source->isReady());
        SysCompAutoPtr<Pixel> in(VL_CreatePixel(grey, nullptr));
        SysCompAutoPtr<Pixel> out(VL_CreatePixel(grey, nullptr));
        uint8_t inByte = 200;
        uint8_t outByte = 0;
        // The pixels work directly on these two local bytes, so execute reads 200 from inByte and
        // leaves its result in outByte.
        ASSERT_EQ(in->attach(&inByte), VLE_SUCCESS);
        ASSERT_EQ(out->attach(&outByte), VLE_SUCCESS);
        EXPECT_EQ(
            source->execute(*in, *out, m_command, &VLBaseCommand::runPixel_RGB16), VLE_NOT_READY);
        // The copy works in its own buffer, also once the source is gone.
        source.reset();
        EXPECT_EQ(copy.execute(*in, *out, m_command, &VLBaseCommand::runPixel_RGB16), VLE_SUCCESS);
        // 255 - 200 is 55, give or take 1 for the rounding on the way through 16-bit RGB.
        EXPECT_NEAR(outByte, 55, 1);
    }

    // ---- the context's mask and the steps around a run

    class CmdContextTest : public CommandTest {
    protected:
        /// The command's result: 200 in every byte of the output.
        void simulateRun() { fill(*m_output, 200); }

        /// The input's value where the mask is 0, the command's 200 elsewhere.
        void expectRestoredWhere(const std::function<bool(int, int)>& restored, int reference)
        {
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < 3; ++x) {
                    SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
                    // A negative reference asks for the input's painted value, so (2, 1) must hold
                    // 13; any other reference is the exact byte expected. The command's 200
                    // differs from both the painted values and the 50 used as a saved output.
                    const int expected
                        = restored(x, y) ? (reference < 0 ? x + 10 * y + 1 : reference) : 200;
                    EXPECT_EQ(m_output->pixelAddress(y, x)[0], expected);
                }
            }
        }
    };

    TEST_F(CmdContextTest, MaskMustBeAValidGreyBitmap)
    {
        DibPtr empty = makeDib(3, 2, makeFormat(VLE_DIB_MODE_GREY, 8), false);
        DibPtr colour = makeDib(3, 2, m_rgb);
        EXPECT_EQ(m_context.setMask(empty), VLE_BAD_ARGUMENT);
        EXPECT_EQ(m_context.setMask(colour), VLE_BAD_ARGUMENT);
        // A refused mask must not be stored, not even in part.
        EXPECT_EQ(m_context.getMask(), nullptr);
        EXPECT_EQ(m_context.setIOCmdData(nullptr), VLE_BAD_ARGUMENT);
    }

    TEST_F(CmdContextTest, MaskIsFullWhenNoValueIsZero)
    {
        // The value has to be tested as a whole, not byte by byte: 32768 contains one zero byte, 1
        // << 30 three and the real 1.0 six, yet all of them count as selected.
        for (const uint8_t depth : { 8, 16, 32, 64 }) {
            SCOPED_TRACE(int(depth));
            DibPtr full = makeMask(3, 2, depth, {});
            ASSERT_EQ(m_context.setMask(full), VLE_SUCCESS);
            EXPECT_TRUE(m_context.isMaskFull());
            // Only the very last pixel is unselected.
            DibPtr holed = makeMask(3, 2, depth, { { 2, 1 } });
            // A hole in the last position is missed by a scan that stops one pixel or one row
            // early.
            ASSERT_EQ(m_context.setMask(holed), VLE_SUCCESS);
            EXPECT_FALSE(m_context.isMaskFull());
            EXPECT_EQ(m_context.getMask(), holed);
            ASSERT_EQ(m_context.setMask(nullptr), VLE_SUCCESS);
        }
    }

    TEST_F(CmdContextTest, UnselectedPixelsComeBackFromTheInput)
    {
        DibPtr mask = makeMask(3, 2, 8, { { 0, 0 }, { 2, 1 } });
        ASSERT_EQ(m_context.setMask(mask), VLE_SUCCESS);
        // With true the input serves as the source for unselected pixels. Pixel (0, 0) comes back
        // as 1 and not as the 7 that the output held before the run.
        ASSERT_EQ(m_context.beforeRun(true), VLE_SUCCESS);
        simulateRun();
        ASSERT_EQ(m_context.afterRun(), VLE_SUCCESS);
        expectRestoredWhere(
            [](int x, int y) { return (x == 0 && y == 0) || (x == 2 && y == 1); }, -1);
    }

    TEST_F(CmdContextTest, UnselectedPixelsComeBackFromTheSavedOutputs)
    {
        // Differs from the input's values, so a restored 50 can only come from the output as it
        // was before the run.
        fill(*m_output, 50);
        DibPtr mask = makeMask(3, 2, 16, { { 1, 0 } });
        ASSERT_EQ(m_context.setMask(mask), VLE_SUCCESS);
        // With false the outputs are saved here, so this call must come before the command
        // overwrites them.
        ASSERT_EQ(m_context.beforeRun(false), VLE_SUCCESS);
        simulateRun();
        ASSERT_EQ(m_context.afterRun(), VLE_SUCCESS);
        expectRestoredWhere([](int x, int y) { return x == 1 && y == 0; }, 50);
        // The copies were used up: a second afterRun has nothing to give back.
        simulateRun();
        // Each afterRun needs its own beforeRun; without one it answers VLE_NOT_READY and leaves
        // the 200s in place.
        EXPECT_EQ(m_context.afterRun(), VLE_NOT_READY);
        expectRestoredWhere([](int, int) { return false; }, 50);
    }

    TEST_F(CmdContextTest, MaskOfAnotherSizeLeavesTheCommandsResult)
    {
        // One column narrower than the bitmaps. Its hole at (0, 0) must have no effect, although
        // that pixel exists in both.
        DibPtr mask = makeMask(2, 2, 8, { { 0, 0 } });
        ASSERT_EQ(m_context.setMask(mask), VLE_SUCCESS);
        // The mismatch is no error at this point; it only shows in afterRun, which then restores
        // nothing.
        EXPECT_EQ(m_context.beforeRun(true), VLE_SUCCESS);
        simulateRun();
        EXPECT_EQ(m_context.afterRun(), VLE_NOT_READY);
        expectRestoredWhere([](int, int) { return false; }, -1);
    }

    TEST_F(CmdContextTest, FullMaskChangesNothing)
    {
        DibPtr mask = makeMask(3, 2, 8, {});
        ASSERT_EQ(m_context.setMask(mask), VLE_SUCCESS);
        EXPECT_EQ(m_context.beforeRun(false), VLE_SUCCESS);
        simulateRun();
        // Having nothing to restore counts as success, unlike a mask of the wrong size, which
        // gives VLE_NOT_READY.
        EXPECT_EQ(m_context.afterRun(), VLE_SUCCESS);
        expectRestoredWhere([](int, int) { return false; }, -1);
    }

    TEST_F(CmdContextTest, CleanedUpContextHasNoData)
    {
        EXPECT_EQ(m_context.getInputsNum(), 1);
        EXPECT_EQ(m_context.cleanup(), VLE_SUCCESS);
        EXPECT_EQ(m_context.getInputsNum(), 0);
        EXPECT_EQ(m_context.getInput(0), nullptr);
        EXPECT_EQ(m_context.makeIODataSpec(), nullptr);
        // Taking the mask off works while the context has data, but after cleanup even this
        // harmless call is refused.
        EXPECT_EQ(m_context.setMask(nullptr), VLE_NOT_READY);
        EXPECT_EQ(m_context.beforeRun(true), VLE_NOT_READY);
        EXPECT_EQ(m_context.afterRun(), VLE_NOT_READY);
    }

    // ---- runs on other threads

    /// A gate that the command's first pixel waits on.
    struct Gate {
        // Guards both flags; changed is notified for either of them, so each waiter checks its own
        // flag again after waking.
        std::mutex mutex;
        std::condition_variable changed;
        // Set by the worker once it is inside the run.
        bool entered = false;
        // Set by the test to let the worker go on.
        bool open = false;
    };

    class CommandThreadedTest : public CommandTest { };

    TEST_F(CommandThreadedTest, SetContextWhileRunningAnswersBusy)
    {
        ASSERT_EQ(m_command.setContext(m_context), VLE_SUCCESS);
        Gate gate;
        std::atomic<bool> first { true };
        // Installed after setContext, because the probe would otherwise block this thread on a
        // gate that nobody else opens.
        m_command.onPixel = [&] {
            // exchange returns the old value, so exactly one pixel gets past this line and waits;
            // the other five return at once.
            if (!first.exchange(false))
                return;
            std::unique_lock<std::mutex> lock(gate.mutex);
            gate.entered = true;
            gate.changed.notify_all();
            // Waiting releases the mutex, which lets the test thread see entered and later set
            // open.
            gate.changed.wait(lock, [&] { return gate.open; });
        };
        // Starts as a value other than success, and is read only after join, so the two threads
        // never touch it at the same time.
        VLE_ERROR_CODE result = VLE_UNKNOWN_EXCEPTION;
        std::thread worker([&] { result = m_command.run(nullptr); });
        {
            std::unique_lock<std::mutex> lock(gate.mutex);
            // Makes sure that the run is really in progress before setContext is tried.
            gate.changed.wait(lock, [&] { return gate.entered; });
        }
        // Deliberately not an ASSERT: returning here would destroy a joinable std::thread, which
        // ends the whole program.
        EXPECT_EQ(m_command.setContext(m_context), VLE_NOT_READY);
        {
            // Changed under the mutex, so the worker cannot miss it between testing open and going
            // to sleep.
            std::lock_guard<std::mutex> lock(gate.mutex);
            gate.open = true;
        }
        gate.changed.notify_all();
        worker.join();
        EXPECT_EQ(result, VLE_SUCCESS);
        expectInvertedWhere([](int, int) { return true; });
    }

    /// The command the processor makes: inverts grey and RGB at 8 bits.
    class FactoryInvertCommand : public InvertCommand { };

    TEST_F(CommandThreadedTest, ProcessorRunsAMaskedCommandAndRestoresUnselectedPixels)
    {
        // The processor gets its command from this factory, so m_command takes no part in this
        // test.
        TBaseFactory<FactoryInvertCommand, VLC_DIB_COMMAND, 1, 0> factory;
        VL::Test::RecordingListener listener;
        m_context.setListener(&listener);
        DibPtr mask = makeMask(3, 2, 8, { { 1, 1 } });
        ASSERT_EQ(m_context.setMask(mask), VLE_SUCCESS);
        SysCompAutoPtr<DIBCmdProcessor> processor(VL_CreateCmdProcessor());
        ASSERT_FALSE(processor.isNull());
        ASSERT_EQ(processor->start(&factory, &m_context), VLE_SUCCESS);
        // The output and the listener's records are read only after the processor has finished.
        EXPECT_TRUE(processor->wait());
        const std::vector<VL::Test::FinishRecord> finishes = listener.finished();
        ASSERT_EQ(finishes.size(), 1u);
        EXPECT_EQ(finishes[0].result, VLE_SUCCESS);
        // The range is the number of rows, 2 for this bitmap.
        EXPECT_EQ(listener.ranges, std::vector<int32_t>({ 2 }));
        // Guards the call of back() below, which is undefined on an empty vector.
        ASSERT_FALSE(listener.areas.empty());
        EXPECT_EQ(listener.areas.back(), Rect(0, 0, 3, 2));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
                const int painted = x + 10 * y + 1;
                // The unselected pixel (1, 1) must hold the input's 12, not the 7 that a direct
                // masked run leaves, because the processor adds the context's restore step. Its
                // neighbour (2, 1) becomes 255 - 13 = 242.
                const int expected = (x == 1 && y == 1) ? painted : 255 - painted;
                EXPECT_EQ(m_output->pixelAddress(y, x)[2], expected);
            }
        }
        // Lets go of the processor while the factory, the listener and the mask still exist.
        processor = nullptr;
    }

} // namespace
} // namespace VL
