#include "RF_BoxBlur.h"

#include "FilterReferenceSupport_p.h"
#include "RowFilterSupport.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace VL {
namespace rf_box_blur_test {

    namespace vt = VL::Test;

    constexpr int kWidth = 6;
    constexpr int kHeight = 4;

    /// Sample values that exercise the depth's whole range; reals are multiples of 1/256, so
    /// that every sum of them is exact and the running sums owe nothing to rounding.
    cv::Mat sourceMat(int depth, int channels, int width = kWidth, int height = kHeight)
    {
        cv::Mat mat(height, width, CV_MAKETYPE(vt::matDepth(depth), channels));
        uint32_t state = 12345;
        auto next = [&state](uint32_t range) {
            state = state * 1103515245u + 12345u;
            return (state >> 8) % range;
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * channels; ++x) {
                if (depth == 8)
                    mat.ptr<uint8_t>(y)[x] = uint8_t(next(256));
                else if (depth == 16)
                    mat.ptr<uint16_t>(y)[x] = uint16_t(next(32769));
                else
                    mat.ptr<double>(y)[x] = next(257) / 256.0;
            }
        // The extremes of the range sit among the random values.
        if (depth == 16)
            mat.ptr<uint16_t>(0)[0] = 32768;
        return mat;
    }

    /// The mean of the aperture x aperture square around each element of the channels in
    /// `blurred`, edge pixels repeated beyond the frame, summed one sample at a time:
    /// integers rounded to nearest, reals plain. Other elements are 0.
    cv::Mat bruteForceMean(const cv::Mat& src, int aperture, const std::vector<int>& blurred)
    {
        const int r = aperture / 2;
        const int channels = src.channels();
        cv::Mat wide;
        src.reshape(1).convertTo(wide, CV_64F);
        cv::Mat mean(src.rows, src.cols * channels, CV_64F, cv::Scalar(0));
        const double area = double(aperture) * aperture;
        const bool integer = src.depth() != CV_64F;
        for (int y = 0; y < src.rows; ++y)
            for (int x = 0; x < src.cols; ++x)
                for (int c : blurred) {
                    double sum = 0;
                    for (int dy = -r; dy <= r; ++dy) {
                        const double* row = wide.ptr<double>(std::clamp(y + dy, 0, src.rows - 1));
                        for (int dx = -r; dx <= r; ++dx)
                            sum += row[std::clamp(x + dx, 0, src.cols - 1) * channels + c];
                    }
                    mean.at<double>(y, x * channels + c) = integer
                        ? double((int64_t(sum) + int64_t(area) / 2) / int64_t(area))
                        : sum / area;
                }
        cv::Mat out;
        mean.reshape(channels).convertTo(out, src.type());
        return out;
    }

    vt::SettingsPtr apertureSettings(int aperture)
    {
        vt::SettingsPtr settings = vt::makeSettings();
        vt::addParameter(*settings, 0, "Aperture", aperture);
        return settings;
    }

    struct Layout {
        const char* name;
        VLE_DIB_MODE mode;
        int depth;
        bool alpha;
        bool ignoreAlpha;
        /// Elements the blur writes, by index in memory.
        std::vector<int> blurred;
    };

    const std::vector<Layout>& layouts()
    {
        static const std::vector<Layout> all = {
            { "grey 8", VLE_DIB_MODE_GREY, 8, false, true, { 0 } },
            { "grey 16", VLE_DIB_MODE_GREY, 16, false, true, { 0 } },
            { "grey 64", VLE_DIB_MODE_GREY, 64, false, true, { 0 } },
            { "RGB 8", VLE_DIB_MODE_RGB, 8, false, true, { 0, 1, 2 } },
            { "RGB 16", VLE_DIB_MODE_RGB, 16, false, true, { 0, 1, 2 } },
            { "RGBA 8, alpha blurred", VLE_DIB_MODE_RGB, 8, true, false, { 0, 1, 2, 3 } },
            { "RGBA 16, alpha ignored", VLE_DIB_MODE_RGB, 16, true, true, { 0, 1, 2 } },
            { "grey and alpha 16, alpha blurred", VLE_DIB_MODE_GREY, 16, true, false, { 0, 1 } },
            { "BGR 64", VLE_DIB_MODE_BGR, 64, false, true, { 0, 1, 2 } },
        };
        return all;
    }

    TEST(RF_BoxBlurTest, EqualsTheBruteForceMeanWholeAndInStrips)
    {
        for (const Layout& layout : layouts()) {
            const vt::FormatPtr format = vt::makeFormat(layout.mode, uint8_t(layout.depth),
                layout.alpha);
            const cv::Mat src = sourceMat(layout.depth, int(format->planesNum()));
            const vt::DibPtr source = vt::fromMat(src, *format);
            for (int aperture : { 1, 3, 5, 255, 257, 601 }) {
                SCOPED_TRACE(std::string(layout.name) + ", aperture " + std::to_string(aperture));
                const vt::SettingsPtr settings = apertureSettings(aperture);
                const vt::DibPtr out = vt::renderSingle(
                    "Box Blur", *source, settings, VLE_CH_ALL, layout.ignoreAlpha);
                ASSERT_FALSE(out.isNull());
                // Aperture 1 copies every element; wider ones leave the others unwritten.
                const cv::Mat expected = aperture == 1 ? src
                                                       : bruteForceMean(src, aperture,
                                                           layout.blurred);
                EXPECT_EQ(vt::firstDifference(expected, vt::toMat(*out)), "");
            }
        }
    }

    // Rows are blurred in blocks of pixels, with whole-pixel vector steps for two to four
    // blurred samples: a row of three blocks and a part checks the seams between them.
    TEST(RF_BoxBlurTest, EqualsTheBruteForceMeanAcrossALongRow)
    {
        for (const Layout& layout : layouts()) {
            const vt::FormatPtr format = vt::makeFormat(layout.mode, uint8_t(layout.depth),
                layout.alpha);
            const cv::Mat src = sourceMat(layout.depth, int(format->planesNum()), 1300, 2);
            const vt::DibPtr source = vt::fromMat(src, *format);
            for (int aperture : { 3, 101 }) {
                SCOPED_TRACE(std::string(layout.name) + ", aperture " + std::to_string(aperture));
                const vt::SettingsPtr settings = apertureSettings(aperture);
                const vt::DibPtr out = vt::renderSingle(
                    "Box Blur", *source, settings, VLE_CH_ALL, layout.ignoreAlpha);
                ASSERT_FALSE(out.isNull());
                EXPECT_EQ(vt::firstDifference(bruteForceMean(src, aperture, layout.blurred),
                              vt::toMat(*out)),
                    "");
            }
        }
    }

    struct Worked {
        const char* name;
        int depth;
        std::vector<double> pixels; ///< 5 x 3 grey, row by row
        int x, y;
        double expected;
    };

    TEST(RF_BoxBlurTest, HandWorkedMeansOfApertureThree)
    {
        const std::vector<Worked> cases = {
            // (255 + 4) / 9 around a single bright sample.
            { "one 255 among zeros", 8, { 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0 }, 1, 1,
                28 },
            { "window sum 4 rounds down", 8, { 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 }, 2,
                1, 0 },
            { "window sum 5 rounds up", 8, { 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0 }, 2, 1,
                1 },
            { "one 1.0 among zeros", 64, { 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 }, 2, 2,
                1.0 / 9 },
        };
        for (const Worked& c : cases) {
            SCOPED_TRACE(c.name);
            cv::Mat values(3, 5, CV_64F, const_cast<double*>(c.pixels.data()));
            cv::Mat src;
            values.convertTo(src, vt::matDepth(c.depth));
            const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_GREY, uint8_t(c.depth));
            const vt::SettingsPtr settings = apertureSettings(3);
            const vt::DibPtr out = vt::renderSingle("Box Blur", *vt::fromMat(src, *format), settings);
            cv::Mat result;
            vt::toMat(*out).convertTo(result, CV_64F);
            EXPECT_EQ(result.at<double>(c.y, c.x), c.expected);
        }
    }

    TEST(RF_BoxBlurTest, UniformChannelsStayUnchangedAtFullScale)
    {
        for (int depth : { 8, 16, 64 }) {
            const double full = depth == 8 ? 255 : depth == 16 ? 32768 : 1.0;
            const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_RGB, uint8_t(depth));
            const cv::Mat src(kHeight, kWidth, CV_MAKETYPE(vt::matDepth(depth), 3),
                cv::Scalar::all(full));
            // 255 and 257 straddle the switch to 64-bit window sums at 16 bits.
            for (int aperture : { 3, 255, 257, 601 }) {
                SCOPED_TRACE("depth " + std::to_string(depth) + ", aperture "
                    + std::to_string(aperture));
                const vt::SettingsPtr settings = apertureSettings(aperture);
                const vt::DibPtr out = vt::renderSingle("Box Blur", *vt::fromMat(src, *format),
                    settings);
                EXPECT_EQ(vt::firstDifference(src, vt::toMat(*out)), "");
            }
        }
    }

    TEST(RF_BoxBlurTest, SelectedChannelIsTheOnlyOneWritten)
    {
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const cv::Mat src = sourceMat(8, 3);
        const vt::SettingsPtr settings = apertureSettings(3);
        const vt::DibPtr out = vt::renderSingle(
            "Box Blur", *vt::fromMat(src, *format), settings, VLE_CH_GREEN);
        // Green is element 1 of R, G, B.
        EXPECT_EQ(vt::firstDifference(bruteForceMean(src, 3, { 1 }), vt::toMat(*out)), "");
    }

    TEST(RF_BoxBlurTest, ChannelBlocksAreFreedWithTheContextAndOnANewSpecification)
    {
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_RGB, 8, true);
        const cv::Mat src = sourceMat(8, 4);
        const vt::DibPtr source = vt::fromMat(src, *format);
        const vt::SettingsPtr settings = apertureSettings(5);
        const vt::SpecPtr spec = vt::makeSpec({ format }, { format });
        const uint64_t before = vt::managedBytes();
        {
            RowFilterConfig config;
            RowFilterContext* context = nullptr;
            vt::wireUnit(config, "Box Blur", *spec, [&](RowFilterContext& c) {
                context = &c;
                EXPECT_EQ(VLE_SUCCESS, c.setIODataSpec(spec));
                EXPECT_EQ(VLE_SUCCESS, c.setSettings(settings));
            });
            const cv::Mat expected = bruteForceMean(src, 5, { 0, 1, 2 });
            auto first = vt::renderWholeAndStrips(config, { source }, { format }, source->size());
            EXPECT_EQ(vt::firstDifference(expected, vt::toMat(*first[0])), "");
            // A new data spec drops the blocks; the next pass makes them again.
            EXPECT_EQ(context->setIODataSpec(spec), VLE_SUCCESS);
            auto second = vt::renderWholeAndStrips(config, { source }, { format }, source->size());
            EXPECT_EQ(vt::firstDifference(expected, vt::toMat(*second[0])), "");
        }
        EXPECT_EQ(vt::managedBytes(), before);
    }

    TEST(RF_BoxBlurTest, ContextReadsOneRowAboveItsWindowAndScalesItsAperture)
    {
        const vt::ContextPtr context = vt::makeContext("Box Blur");
        EXPECT_EQ(context->getRecursionDepth(), 1);
        ASSERT_EQ(context->setScaleFactor(2.0), VLE_SUCCESS);
        const vt::SettingsPtr settings = apertureSettings(4);
        EXPECT_EQ(context->setSettings(settings), VLE_SUCCESS);
        // round(4 x 2) forced odd.
        EXPECT_EQ(context->getAperture(), 9);
    }

    TEST(RF_BoxBlurTest, VariantsAcceptOneEqualFormatOfTheirDepth)
    {
        struct Spec {
            const char* name;
            vt::FormatPtr in, out;
            const char* variant; ///< null: refused by every variant
        };
        const Spec cases[] = {
            { "8-bit RGB", vt::makeFormat(VLE_DIB_MODE_RGB, 8), vt::makeFormat(VLE_DIB_MODE_RGB, 8),
                "RFD_BoxBlur_08" },
            { "16-bit grey", vt::makeFormat(VLE_DIB_MODE_GREY, 16),
                vt::makeFormat(VLE_DIB_MODE_GREY, 16), "RFD_BoxBlur_16" },
            { "real Lab", vt::makeFormat(VLE_DIB_MODE_LAB, 64),
                vt::makeFormat(VLE_DIB_MODE_LAB, 64), "RFD_BoxBlur_64" },
            { "32-bit grey", vt::makeFormat(VLE_DIB_MODE_GREY, 32),
                vt::makeFormat(VLE_DIB_MODE_GREY, 32), nullptr },
            { "alpha on one side only", vt::makeFormat(VLE_DIB_MODE_RGB, 8, true),
                vt::makeFormat(VLE_DIB_MODE_RGB, 8), nullptr },
            { "depths differ", vt::makeFormat(VLE_DIB_MODE_RGB, 8),
                vt::makeFormat(VLE_DIB_MODE_RGB, 16), nullptr },
        };
        RowFilter* filter = findRowFilter("Box Blur");
        for (const Spec& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::SpecPtr spec = vt::makeSpec({ c.in }, { c.out });
            if (c.variant != nullptr) {
                const vt::DescriptorPtr descriptor(filter->createDescriptor(*spec));
                EXPECT_EQ(descriptor->getId(), int(djb2(c.variant)));
            } else {
                try {
                    filter->createDescriptor(*spec);
                    ADD_FAILURE() << "accepted";
                } catch (const VLSysException& e) {
                    EXPECT_EQ(e.code, VLE_DESCRIPTOR_POOL_ERROR);
                }
            }
        }
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        EXPECT_FALSE(VL_IsSingleIODataSpec(*vt::makeSpec({ grey }, { grey, grey }), 8));
        EXPECT_FALSE(VL_IsSingleIODataSpec(*vt::makeSpec({ grey, grey }, { grey }), 8));
    }

} // namespace
} // namespace VL
