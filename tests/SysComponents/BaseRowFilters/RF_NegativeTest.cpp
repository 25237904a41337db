/*
 * Checks that the negative filter replaces a sample by full scale minus sample, for four sample
 * depths. The first test also checks which descriptor variant a depth selects, the second which
 * elements the channel and alpha settings let through, and the third that pixels in the margin are
 * processed like those of the frame. Expected values come from tables or are computed directly
 * from the source image.
 */
#include "RF_Negative.h"

#include "FilterReferenceSupport_p.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VL {
namespace rf_negative_test {

    namespace vt = VL::Test;

    // Full scale is 255 at 8 bits, 32768 at 16, 1073741824 at 32 and 1.0 at 64. At 16 bits that is
    // not the largest value the type can hold, so 1000 becomes 31768.
    TEST(RF_NegativeTest, SubtractsFromTheFullScaleOfEachDepth)
    {
        struct Case {
            int depth;
            std::vector<double> in, out;
            const char* variant;
        };
        const Case cases[] = {
            { 8, { 0, 255, 100 }, { 255, 0, 155 }, "RFD_Negative_08" },
            { 16, { 0, 32768, 1000 }, { 32768, 0, 31768 }, "RFD_Negative_16" },
            { 32, { 0, 1073741824, 5 }, { 1073741824, 0, 1073741819 }, "RFD_Negative_32" },
            { 64, { 0.0, 1.0, 0.25 }, { 1.0, 0.0, 0.75 }, "RFD_Negative_64" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE("depth " + std::to_string(c.depth));
            const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_GREY, uint8_t(c.depth));
            const vt::SpecPtr spec = vt::makeSpec({ format }, { format });
            const vt::DescriptorPtr descriptor(findRowFilter("Negative")->createDescriptor(*spec));
            EXPECT_EQ(descriptor->getId(), int(djb2(c.variant)));

            // The matrix wraps the vector's memory without copying, and its constructor wants a
            // non-const pointer. The data is only read, by the conversion below.
            cv::Mat values(1, int(c.in.size()), CV_64F, const_cast<double*>(c.in.data()));
            cv::Mat src;
            // Keeping the table in double loses nothing, since even 1073741819 is exact in a
            // double.
            values.convertTo(src, vt::matDepth(c.depth));
            const vt::DibPtr out
                = vt::renderSingle("Negative", *vt::fromMat(src, *format), nullptr);
            cv::Mat expected;
            cv::Mat(1, int(c.out.size()), CV_64F, const_cast<double*>(c.out.data()))
                .convertTo(expected, vt::matDepth(c.depth));
            EXPECT_EQ(vt::firstDifference(expected, vt::toMat(*out)), "");
        }
    }

    /// Element e of a 4 x 3 RGBA 8 source.
    uint32_t sample(int x, int y, int e) { return uint32_t(x * 40 + y * 13 + e * 50 + 1) % 256; }

    // A pixel can hold inverted and untouched elements side by side, so the expectation is given
    // for each element.
    TEST(RF_NegativeTest, OnlyActiveChannelsAreWritten)
    {
        struct Case {
            const char* name;
            VLE_DIB_MODE mode;
            bool alpha;
            VLE_DIB_COLOR_CHANNEL channel;
            bool ignoreAlpha;
            // Its length must equal the format's number of elements, because it bounds the
            // innermost loop. For grey with alpha, element 0 is grey and element 1 is alpha.
            std::vector<bool> inverted; ///< by element in memory
        };
        const Case cases[] = {
            { "RGB, green only", VLE_DIB_MODE_RGB, false, VLE_CH_GREEN, true,
                { false, true, false } },
            { "RGBA, alpha ignored", VLE_DIB_MODE_RGB, true, VLE_CH_ALL, true,
                { true, true, true, false } },
            { "RGBA, alpha not ignored", VLE_DIB_MODE_RGB, true, VLE_CH_ALL, false,
                { true, true, true, true } },
            { "grey and alpha, alpha only", VLE_DIB_MODE_GREY, true, VLE_CH_ALPHA, false,
                { false, true } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr format = vt::makeFormat(c.mode, 8, c.alpha);
            // The values wrap at 256: sample(3, 2, 3) is 297 % 256 = 41, so its inverse is 214.
            const vt::DibPtr source = vt::makeImage(*format, 4, 3, sample);
            const vt::DibPtr out
                = vt::renderSingle("Negative", *source, nullptr, c.channel, c.ignoreAlpha);
            ASSERT_FALSE(out.isNull());
            // The executor hands the kernel zeroed output rows: what it does not write stays 0.
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    for (size_t e = 0; e < c.inverted.size(); ++e)
                        EXPECT_EQ(vt::element(*out, x, y, int(e)),
                            c.inverted[e] ? 255 - sample(x, y, int(e)) : 0u)
                            << x << ", " << y << " element " << e;
        }
    }

    // Runs the executor directly, because the extended result with its margin is needed and not
    // just the output image.
    TEST(RF_NegativeTest, TheMarginsAreProcessedWithTheRow)
    {
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        // The largest sample is 4 * 100 + 7 + 2 = 409, so 32768 minus a sample stays positive.
        const vt::DibPtr source
            = vt::makeImage(*format, 5, 2, [](int x, int y, int e) { return x * 100 + y * 7 + e; });
        const vt::SpecPtr spec = vt::makeSpec({ format }, { format });
        RowFilterConfig config;
        // The unit is wired into the configuration before the executor is built from it.
        vt::wireUnit(config, "Negative", *spec);
        vt::RowFilterExecutor executor(config);
        vt::DibPtr out = vt::makeBlank(*format, 5, 2);
        constexpr int kMargin = 3;
        ASSERT_EQ(executor.runStrips({ source }, { out }, 0, kMargin), VLE_SUCCESS);
        // The loops cover 11 x 8 pixels around the 5 x 2 frame. Column -3 clamps to source column
        // 0, so the margin must hold the inverse of the nearest frame pixel.
        const DIBitmap& extended = *executor.result(0);
        for (int y = -kMargin; y < 2 + kMargin; ++y)
            for (int x = -kMargin; x < 5 + kMargin; ++x)
                for (int e = 0; e < 3; ++e)
                    EXPECT_EQ(vt::element(extended, x, y, e),
                        32768 - vt::element(*source, std::clamp(x, 0, 4), std::clamp(y, 0, 1), e))
                        << x << ", " << y;
    }

} // namespace
} // namespace VL
