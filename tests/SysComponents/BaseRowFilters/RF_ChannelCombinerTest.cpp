/*
 * Compares the Channel Combiner row filter with cv::merge and checks which specifications it
 * refuses. Random grey planes become bitmaps, go through vt::renderUnit into one colour format,
 * and the result is converted back and compared with a merge of the same planes. The variant
 * chosen for a set of formats is checked apart from rendering, by hashing its expected name with
 * djb2. Validation is tested on a context alone, with no rows rendered.
 */
#include "RF_ChannelSides.h"

#include "FilterReferenceSupport_p.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VL {
namespace rf_channel_combiner_test {

    namespace vt = VL::Test;

    // Width and height differ, so that a mix-up of rows and columns would show.
    constexpr int kWidth = 5;
    constexpr int kHeight = 4;

    cv::Mat randomPlane(int depth, uint64_t seed)
    {
        return vt::randomMat(kHeight, kWidth, depth, 1, seed);
    }

    int variantFor(const std::vector<const PixelFormat*>& inputs, const PixelFormat* output)
    {
        const vt::SpecPtr spec = vt::makeSpec(inputs, { output });
        // The temporary DescriptorPtr lives until the end of the return expression, so the id is
        // read while the descriptor still exists.
        return vt::DescriptorPtr(findRowFilter("Channel Combiner")->createDescriptor(*spec))
            ->getId();
    }

    TEST(RF_ChannelCombinerTest, AllChannelsMatchOpenCvMerge)
    {
        struct Case {
            const char* name;
            VLE_DIB_MODE mode;
            int depth;
            bool alpha;
            // False puts the alpha element ahead of the colour elements.
            bool trailing;
            /// Element e of the colour pixel comes from input order[e].
            std::vector<int> order;
            const char* variant;
        };
        // The three-element formats without alpha expect the fixed layout of their depth, VLT_WORD
        // for 16 bits for example; the rows with alpha expect the generic variant whatever their
        // depth.
        const Case cases[] = {
            { "RGB 8", VLE_DIB_MODE_RGB, 8, false, true, { 0, 1, 2 },
                "RFD_ChannelCombiner_XXX<VLT_BYTE>" },
            { "BGR 16", VLE_DIB_MODE_BGR, 16, false, true, { 0, 1, 2 },
                "RFD_ChannelCombiner_XXX<VLT_WORD>" },
            { "HSV 32", VLE_DIB_MODE_HSV, 32, false, true, { 0, 1, 2 },
                "RFD_ChannelCombiner_XXX<VLT_DWORD>" },
            { "RGB 64, bit for bit", VLE_DIB_MODE_RGB, 64, false, true, { 0, 1, 2 },
                "RFD_ChannelCombiner_XXX<VLT_QWORD>" },
            { "five into CMYK and alpha", VLE_DIB_MODE_CMYK, 8, true, true, { 0, 1, 2, 3, 4 },
                "RFD_ChannelCombiner" },
            { "alpha input last, alpha element first", VLE_DIB_MODE_BGR, 16, true, false,
                { 3, 0, 1, 2 }, "RFD_ChannelCombiner" },
            { "RGBA 64 as reals", VLE_DIB_MODE_RGB, 64, true, true, { 0, 1, 2, 3 },
                "RFD_ChannelCombiner" },
            { "grey and alpha", VLE_DIB_MODE_GREY, 16, true, true, { 0, 1 },
                "RFD_ChannelCombiner" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr colour
                = vt::makeFormat(c.mode, uint8_t(c.depth), c.alpha, false, c.trailing);
            const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, uint8_t(c.depth));
            // There is one order entry per input, so its length also sets how many grey planes are
            // made: two for grey and alpha, five for CMYK and alpha.
            const size_t n = c.order.size();
            std::vector<cv::Mat> planes;
            std::vector<vt::DibPtr> sources;
            std::vector<const DIBitmap*> inputs;
            for (size_t k = 0; k < n; ++k) {
                // Seeds 10, 11, 12 and so on differ per input, so that swapped inputs would be
                // noticed.
                planes.push_back(randomPlane(c.depth, 10 + k));
                sources.push_back(vt::fromMat(planes.back(), *grey));
                // These are plain pointers, so sources must keep the bitmaps alive until
                // renderUnit has run.
                inputs.push_back(sources.back());
            }
            EXPECT_EQ(
                variantFor(std::vector<const PixelFormat*>(n, grey), colour), int(djb2(c.variant)));

            // cv::merge puts its plane e into element e. With order 3, 0, 1, 2 the last input
            // comes first, which is where a leading alpha is stored.
            std::vector<cv::Mat> elements;
            for (int from : c.order)
                elements.push_back(planes[size_t(from)]);
            cv::Mat expected;
            cv::merge(elements, expected);
            const std::vector<vt::DibPtr> out
                = vt::renderUnit("Channel Combiner", inputs, { colour });
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(vt::firstDifference(expected, vt::toMat(*out[0])), "");
        }
    }

    TEST(RF_ChannelCombinerTest, OneSelectedChannelChangesOnlyThatElement)
    {
        struct Case {
            const char* name;
            VLE_DIB_MODE mode;
            bool alpha;
            VLE_DIB_COLOR_CHANNEL channel;
            // Position within the stored pixel, not within red, green, blue: blue is element 0 of
            // BGR.
            int element;
        };
        const Case cases[] = {
            { "red of RGB, fixed layout", VLE_DIB_MODE_RGB, false, VLE_CH_RED, 0 },
            { "blue of BGR, fixed layout", VLE_DIB_MODE_BGR, false, VLE_CH_BLUE, 0 },
            { "green of RGBA", VLE_DIB_MODE_RGB, true, VLE_CH_GREEN, 1 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr colour = vt::makeFormat(c.mode, 8, c.alpha);
            const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
            const cv::Mat plane = randomPlane(8, 21);
            const vt::DibPtr source = vt::fromMat(plane, *grey);
            // A single source is enough here although the output pixel has three or four elements;
            // the channel argument decides which one it fills.
            const std::vector<vt::DibPtr> out
                = vt::renderUnit("Channel Combiner", { source }, { colour }, c.channel);
            ASSERT_EQ(out.size(), 1u);
            // The output rows come zeroed; the other elements keep that.
            std::vector<cv::Mat> elements(
                colour->planesNum(), cv::Mat::zeros(kHeight, kWidth, CV_8U));
            // The entries share one zero matrix, because copying a cv::Mat copies only its header.
            // Assigning replaces one header and leaves the shared zeros alone; writing into the
            // pixels instead would change every element.
            elements[size_t(c.element)] = plane;
            cv::Mat expected;
            cv::merge(elements, expected);
            EXPECT_EQ(vt::firstDifference(expected, vt::toMat(*out[0])), "");
        }
    }

    TEST(RF_ChannelCombinerTest, ValidationRefusesWhatDoesNotFit)
    {
        const vt::FormatPtr rgb8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::FormatPtr rgba8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8, true);
        const vt::FormatPtr grey8 = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::FormatPtr grey16 = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        struct Case {
            const char* name;
            std::vector<const PixelFormat*> inputs;
            std::vector<const PixelFormat*> outputs;
            VLE_DIB_COLOR_CHANNEL channel;
            VLE_ERROR_CODE expected;
        };
        // The alpha plane may be left out, so three inputs fit RGBA, while two do not fit RGB.
        const Case cases[] = {
            { "two into RGB", { grey8, grey8 }, { rgb8 }, VLE_CH_ALL, VLE_DATASPEC_MISMATCH },
            { "into grey without alpha", { grey8 }, { grey8 }, VLE_CH_ALL, VLE_DATASPEC_MISMATCH },
            { "inputs of another depth", { grey16, grey16, grey16 }, { rgb8 }, VLE_CH_ALL,
                VLE_DATASPEC_MISMATCH },
            { "alpha of an output without", { grey8 }, { rgb8 }, VLE_CH_ALPHA,
                VLE_DATASPEC_MISMATCH },
            { "three into RGBA", { grey8, grey8, grey8 }, { rgba8 }, VLE_CH_ALL, VLE_SUCCESS },
            { "no output format", { grey8, grey8, grey8 }, {}, VLE_CH_ALL,
                VLE_INSTANTIATION_ERROR },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::SpecPtr spec = vt::makeSpec(c.inputs, c.outputs);
            const vt::ContextPtr context = vt::makeContext("Channel Combiner");
            EXPECT_EQ(VLE_SUCCESS, context->setColorChannel(c.channel));
            // Alpha counts here, so the refused alpha case stems from rgb8 having no such element
            // and not from alpha being ignored.
            context->setIgnoreAlpha(false);
            // Storing a specification succeeds even when its output list is empty; the refusal
            // comes from validateIODataSpec afterwards.
            ASSERT_EQ(context->setIODataSpec(spec), VLE_SUCCESS);
            EXPECT_EQ(context->validateIODataSpec(), c.expected);
        }
        // The fixed layouts refuse inputs of another depth; the generic variant takes them.
        EXPECT_EQ(variantFor({ grey16, grey16, grey16 }, rgb8), int(djb2("RFD_ChannelCombiner")));
    }

} // namespace
} // namespace VL
