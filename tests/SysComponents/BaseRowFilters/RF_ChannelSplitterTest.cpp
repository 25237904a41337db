/*
 * Compares the Channel Splitter row filter with cv::split and checks which combinations of
 * formats, channel and alpha flag it refuses. A random matrix with one channel per stored element
 * becomes the source bitmap, vt::renderUnit spreads it over grey outputs, and each output is
 * compared with the plane that should have reached it. Fmt describes a format as plain values, so
 * the case tables can be written before real formats exist. The validation test uses a context
 * alone and needs channel, alpha flag and specification in place before it asks for the verdict.
 */
#include "RF_ChannelSides.h"

#include "FilterReferenceSupport_p.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VL {
namespace rf_channel_splitter_test {

    namespace vt = VL::Test;

    constexpr int kWidth = 6;
    constexpr int kHeight = 3;

    struct Fmt {
        VLE_DIB_MODE mode;
        int depth;
        // With these defaults a table row needs only mode and depth; the position of alpha matters
        // once alpha is set.
        bool alpha = false;
        bool trailing = true;
        // Builds a new format on each call; the caller must hold the result for as long as plain
        // PixelFormat pointers to it are in use.
        vt::FormatPtr make() const
        {
            return vt::makeFormat(mode, uint8_t(depth), alpha, false, trailing);
        }
    };

    cv::Mat randomMat(int depth, int channels, uint64_t seed)
    {
        return vt::randomMat(kHeight, kWidth, depth, channels, seed);
    }

    int variantFor(const vt::SpecPtr& spec)
    {
        // The id equals the djb2 hash of the variant's name converted to int, which is why callers
        // cast their hash before comparing.
        return vt::DescriptorPtr(findRowFilter("Channel Splitter")->createDescriptor(*spec))
            ->getId();
    }

    TEST(RF_ChannelSplitterTest, AllChannelsMatchOpenCvSplit)
    {
        struct Case {
            const char* name;
            Fmt colour;
            // May be smaller than the number of elements: RGBA into three outputs leaves alpha
            // out.
            int outputs;
            /// Output k holds element order[k] of the colour pixel.
            std::vector<int> order;
            const char* variant;
        };
        // Order indexes the stored pixel. With a leading alpha the outputs receive elements 1, 2,
        // 3 and then 0, so alpha ends up in the last output although it is stored first.
        const Case cases[] = {
            { "RGB 8", { VLE_DIB_MODE_RGB, 8 }, 3, { 0, 1, 2 },
                "RFD_ChannelSplitter_XXX<VLT_BYTE>" },
            { "BGR 8", { VLE_DIB_MODE_BGR, 8 }, 3, { 0, 1, 2 },
                "RFD_ChannelSplitter_XXX<VLT_BYTE>" },
            { "RGB 16", { VLE_DIB_MODE_RGB, 16 }, 3, { 0, 1, 2 },
                "RFD_ChannelSplitter_XXX<VLT_WORD>" },
            { "Lab 32", { VLE_DIB_MODE_LAB, 32 }, 3, { 0, 1, 2 },
                "RFD_ChannelSplitter_XXX<VLT_DWORD>" },
            { "BGR 64, bit for bit", { VLE_DIB_MODE_BGR, 64 }, 3, { 0, 1, 2 },
                "RFD_ChannelSplitter_XXX<VLT_QWORD>" },
            { "RGBA 8 into four", { VLE_DIB_MODE_RGB, 8, true }, 4, { 0, 1, 2, 3 },
                "RFD_ChannelSplitter" },
            { "RGBA 8 into three drops alpha", { VLE_DIB_MODE_RGB, 8, true }, 3, { 0, 1, 2 },
                "RFD_ChannelSplitter" },
            { "leading alpha goes last", { VLE_DIB_MODE_BGR, 16, true, false }, 4, { 1, 2, 3, 0 },
                "RFD_ChannelSplitter" },
            { "grey and alpha", { VLE_DIB_MODE_GREY, 8, true }, 2, { 0, 1 },
                "RFD_ChannelSplitter" },
            { "CMYK and alpha 16", { VLE_DIB_MODE_CMYK, 16, true }, 5, { 0, 1, 2, 3, 4 },
                "RFD_ChannelSplitter" },
            { "RGBA 64 as reals", { VLE_DIB_MODE_RGB, 64, true }, 4, { 0, 1, 2, 3 },
                "RFD_ChannelSplitter" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr colour = c.colour.make();
            const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, uint8_t(c.colour.depth));
            // One grey format serves all outputs, so the vector repeats the same pointer.
            const std::vector<const PixelFormat*> outputs(size_t(c.outputs), grey);
            EXPECT_EQ(variantFor(vt::makeSpec({ colour }, outputs)), int(djb2(c.variant)));

            // The plane count includes alpha, so CMYK with alpha gives a five-channel matrix and
            // order may refer to element 4.
            const cv::Mat src = randomMat(c.colour.depth, int(colour->planesNum()), 3);
            std::vector<cv::Mat> planes;
            cv::split(src, planes);
            const vt::DibPtr source = vt::fromMat(src, *colour);
            const std::vector<vt::DibPtr> out
                = vt::renderUnit("Channel Splitter", { source }, outputs);
            // Asserted, not just expected, because the loop below indexes out by the requested
            // count.
            ASSERT_EQ(out.size(), size_t(c.outputs));
            for (int k = 0; k < c.outputs; ++k)
                EXPECT_EQ(vt::firstDifference(
                              planes[size_t(c.order[size_t(k)])], vt::toMat(*out[size_t(k)])),
                    "")
                    << "output " << k;
        }
    }

    TEST(RF_ChannelSplitterTest, OneSelectedChannelGoesToOutputZeroOnly)
    {
        struct Case {
            const char* name;
            Fmt colour;
            VLE_DIB_COLOR_CHANNEL channel;
            // Has to be false for alpha to be selected; the validation test shows the same request
            // refused when it is true.
            bool ignoreAlpha;
            int element;
        };
        // The last number is the position in the stored pixel: red of BGR is 2, and K follows C, M
        // and Y at 3.
        const Case cases[] = {
            { "green of RGB, fixed layout", { VLE_DIB_MODE_RGB, 8 }, VLE_CH_GREEN, true, 1 },
            { "red of BGR 16", { VLE_DIB_MODE_BGR, 16 }, VLE_CH_RED, true, 2 },
            { "alpha of RGBA once alpha counts", { VLE_DIB_MODE_RGB, 8, true }, VLE_CH_ALPHA, false,
                3 },
            { "K of CMYK", { VLE_DIB_MODE_CMYK, 8 }, VLE_CH_K, true, 3 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr colour = c.colour.make();
            const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, uint8_t(c.colour.depth));
            const cv::Mat src = randomMat(c.colour.depth, int(colour->planesNum()), 5);
            std::vector<cv::Mat> planes;
            cv::split(src, planes);
            const vt::DibPtr source = vt::fromMat(src, *colour);
            // Three outputs are supplied for one channel to show that it lands in the first, not
            // in the one matching its element number: red of BGR is element 2 but belongs in
            // output 0.
            const std::vector<vt::DibPtr> out = vt::renderUnit(
                "Channel Splitter", { source }, { grey, grey, grey }, c.channel, c.ignoreAlpha);
            ASSERT_EQ(out.size(), 3u);
            EXPECT_EQ(vt::firstDifference(planes[size_t(c.element)], vt::toMat(*out[0])), "");
            // The type comes from a split plane, so the 16-bit case is compared with 16-bit zeros.
            const cv::Mat untouched = cv::Mat::zeros(kHeight, kWidth, planes[0].type());
            EXPECT_EQ(vt::firstDifference(untouched, vt::toMat(*out[1])), "");
            EXPECT_EQ(vt::firstDifference(untouched, vt::toMat(*out[2])), "");
        }
    }

    TEST(RF_ChannelSplitterTest, ValidationRefusesWhatDoesNotFit)
    {
        struct Case {
            const char* name;
            Fmt colour;
            std::vector<Fmt> outputs;
            VLE_DIB_COLOR_CHANNEL channel;
            bool ignoreAlpha;
            VLE_ERROR_CODE expected;
        };
        const Fmt grey8 { VLE_DIB_MODE_GREY, 8 };
        // Some rows differ in one condition only: alpha of RGBA is refused while alpha is ignored
        // and accepted once it counts, with the same formats.
        const Case cases[] = {
            { "RGB into two", { VLE_DIB_MODE_RGB, 8 }, { grey8, grey8 }, VLE_CH_ALL, true,
                VLE_DATASPEC_MISMATCH },
            { "grey without alpha", grey8, { grey8 }, VLE_CH_ALL, true, VLE_DATASPEC_MISMATCH },
            { "alpha of a format without", { VLE_DIB_MODE_RGB, 8 }, { grey8 }, VLE_CH_ALPHA, false,
                VLE_DATASPEC_MISMATCH },
            { "alpha while alpha is ignored", { VLE_DIB_MODE_RGB, 8, true }, { grey8 },
                VLE_CH_ALPHA, true, VLE_DATASPEC_MISMATCH },
            { "outputs of another depth", { VLE_DIB_MODE_RGB, 8 },
                { { VLE_DIB_MODE_GREY, 16 }, { VLE_DIB_MODE_GREY, 16 }, { VLE_DIB_MODE_GREY, 16 } },
                VLE_CH_ALL, true, VLE_DATASPEC_MISMATCH },
            { "an output with alpha", { VLE_DIB_MODE_RGB, 8 },
                { grey8, grey8, { VLE_DIB_MODE_GREY, 8, true } }, VLE_CH_ALL, true,
                VLE_DATASPEC_MISMATCH },
            { "channel the input lacks", { VLE_DIB_MODE_RGB, 8 }, { grey8 }, VLE_CH_K, true,
                VLE_DATASPEC_MISMATCH },
            { "alpha once alpha counts", { VLE_DIB_MODE_RGB, 8, true }, { grey8 }, VLE_CH_ALPHA,
                false, VLE_SUCCESS },
            { "RGBA into three", { VLE_DIB_MODE_RGB, 8, true }, { grey8, grey8, grey8 }, VLE_CH_ALL,
                true, VLE_SUCCESS },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr colour = c.colour.make();
            // Keeps the formats alive until validation is done, since outputs has only plain
            // pointers. Growing this vector relocates the owning pointers, not the formats, so
            // pointers taken earlier stay valid.
            std::vector<vt::FormatPtr> owned;
            std::vector<const PixelFormat*> outputs;
            for (const Fmt& f : c.outputs) {
                owned.push_back(f.make());
                outputs.push_back(owned.back());
            }
            const vt::SpecPtr spec = vt::makeSpec({ colour }, outputs);
            const vt::ContextPtr context = vt::makeContext("Channel Splitter");
            // Channel, alpha flag and specification are all set before validating, because the
            // verdict depends on each of them.
            EXPECT_EQ(VLE_SUCCESS, context->setColorChannel(c.channel));
            context->setIgnoreAlpha(c.ignoreAlpha);
            ASSERT_EQ(context->setIODataSpec(spec), VLE_SUCCESS);
            EXPECT_EQ(context->validateIODataSpec(), c.expected);
        }
        // Nothing to split: the colour format is missing.
        const vt::FormatPtr grey = grey8.make();
        const vt::SpecPtr noInput = vt::makeSpec({}, { grey });
        const vt::ContextPtr context = vt::makeContext("Channel Splitter");
        // An empty input list can be stored and is refused only by validation, whereas a null
        // specification is rejected by setIODataSpec itself.
        ASSERT_EQ(context->setIODataSpec(noInput), VLE_SUCCESS);
        EXPECT_EQ(context->validateIODataSpec(), VLE_DATASPEC_MISMATCH);
        EXPECT_EQ(context->setIODataSpec(nullptr), VLE_BAD_ARGUMENT);
    }

    TEST(RF_ChannelSplitterTest, FixedLayoutsRefuseGreyOfAnotherDepth)
    {
        // RGB 8 with 8-bit grey outputs gets the VLT_BYTE layout in the first test; only the
        // output depth differs here, so that alone must rule the layout out.
        const vt::FormatPtr rgb8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::FormatPtr grey16 = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        // The generic variant takes it, and validation refuses it.
        EXPECT_EQ(variantFor(vt::makeSpec({ rgb8 }, { grey16, grey16, grey16 })),
            int(djb2("RFD_ChannelSplitter")));
    }

} // namespace
} // namespace VL
