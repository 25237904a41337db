/*
 * Checks the exact Gaussian kernel unit, from the integer weights a sigma produces to the samples
 * it writes. Weights are fixed point with a total of 4096: aperture 3 uses a full 3 x 3 kernel of
 * centre, edge and corner, larger apertures use one half of a symmetric tap row, and aperture 1
 * copies. Rendered images are compared with OpenCV within one level and with a plain integer
 * reference exactly. Both take their weights from a separate context given the same sigma, so the
 * image tests check the filtering while the table test checks the weights themselves.
 */
#include "RF_GaussianKernel.h"

#include "FilterReferenceSupport_p.h"
#include "VLHash.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace VL {
namespace rf_gaussian_kernel_test {

    namespace vt = VL::Test;
    using Context = RF_GBlurPriv::GBlurPrivContext;

    constexpr int kWidth = 23;
    constexpr int kHeight = 17;

    struct OwnContext {
        vt::ContextPtr owner = vt::makeContext("Gaussian blur priv");
        // Returns a mutable context even from a const OwnContext, which is why the tests can
        // declare it const and still apply a sigma.
        Context& operator*() const { return dynamic_cast<Context&>(*owner); }
    };

    // The sigma has to be added as a double: a parameter of another type is ignored by the
    // context.
    vt::SettingsPtr sigmaSettings(double sigma)
    {
        vt::SettingsPtr settings = vt::makeSettings();
        vt::addParameter(*settings, 0, "Sigma blur", sigma);
        return settings;
    }

    cv::Mat randomMat(int depth, int channels, uint64_t seed)
    {
        // Rows come before columns here, as in the cv::Mat constructor, whereas cv::Size takes the
        // width first.
        return vt::randomMat(kHeight, kWidth, depth, channels, seed);
    }

    TEST(RF_GaussianKernelTest, ApertureAndWeightsOfASigma)
    {
        struct Case {
            double sigma;
            int aperture;
            // Left empty where the weights are not compared. The listed ones total 4096 once
            // mirrored: 2540 + 4 x 343 + 4 x 46 at sigma 0.5, and 1650 + 2 x (1000 + 223) at sigma
            // 1.
            std::vector<int32_t> weights; ///< centre, edge, corner; or the taps
        };
        // Weights worked out by hand from the sampled Gaussian, rounded down, the centre
        // taking the rest of 4096.
        const Case cases[] = {
            { -2.0, 1, {} },
            { 0.0, 1, {} },
            { 0.05, 1, {} },
            { 0.3, 1, {} },
            { 0.5, 3, { 2540, 343, 46 } },
            { 1.0, 5, { 1650, 1000, 223 } },
            { 1.5, 7, {} },
            { 1.9, 11, { 866, 751, 495, 248, 94, 27 } },
            { 3.5, 19, {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE("sigma " + std::to_string(c.sigma));
            const OwnContext context;
            (*context).applySigma(c.sigma);
            // A negative sigma is stored as 0 and ends up with aperture 1, the same as no blur.
            EXPECT_EQ((*context).sigma(), c.sigma < 0 ? 0.0 : c.sigma);
            EXPECT_EQ((*context).getAperture(), c.aperture);
            // Sigmas of 0 and below are replaced by a tiny positive one, so the function is
            // compared on positive input and still has to yield 1.
            EXPECT_EQ(gaussApertureForSigma(c.sigma > 0 ? c.sigma : 1e-9), c.aperture);
            // Aperture 3 keeps its weights in three separate values, the larger ones in taps, so
            // the getter has to match the aperture.
            if (c.aperture == 3) {
                EXPECT_EQ((*context).centerWeight(), c.weights[0]);
                EXPECT_EQ((*context).edgeWeight(), c.weights[1]);
                EXPECT_EQ((*context).cornerWeight(), c.weights[2]);
            } else if (!c.weights.empty()) {
                // Fatal because the next statement builds a vector straight from this pointer.
                ASSERT_NE((*context).taps(), nullptr);
                const std::vector<int32_t> taps(
                    (*context).taps(), (*context).taps() + c.aperture / 2 + 1);
                // Half the kernel including the centre is stored: aperture 11 gives 11 / 2 + 1 = 6
                // values.
                EXPECT_EQ(taps, c.weights);
            }
        }
    }

    TEST(RF_GaussianKernelTest, TheSettingIsReadUnscaled)
    {
        const OwnContext context;
        ASSERT_EQ((*context).setScaleFactor(2.0), VLE_SUCCESS);
        const vt::SettingsPtr settings = sigmaSettings(1.0);
        ASSERT_EQ((*context).setSettings(settings), VLE_SUCCESS);
        // The Gaussian Blur context has scaled the sigma already.
        EXPECT_EQ((*context).sigma(), 1.0);
        // Aperture 5 belongs to sigma 1. Had the scale of 2 been applied, the sigma would be 2 and
        // the kernel wider.
        EXPECT_EQ((*context).getAperture(), 5);
        // A setting of another type keeps the sigma.
        vt::SettingsPtr wrongType = vt::makeSettings();
        // An int instead of a double, so the value is not taken as a sigma.
        vt::addParameter(*wrongType, 0, "Sigma blur", 7);
        ASSERT_EQ((*context).setSettings(wrongType), VLE_SUCCESS);
        EXPECT_EQ((*context).sigma(), 1.0);
        EXPECT_EQ((*context).getAperture(), 5);
    }

    /// The 3 x 3 kernel of the weights, or the separable kernel of the taps, as OpenCV filters.
    cv::Mat openCvFiltered(const cv::Mat& src, const Context& context)
    {
        cv::Mat dst;
        const int aperture = context.getAperture();
        if (aperture == 3) {
            // The fixed-point weights become fractions that add up to 1, so the filter keeps the
            // brightness.
            const double c = context.centerWeight() / 4096.0;
            const double e = context.edgeWeight() / 4096.0;
            const double k = context.cornerWeight() / 4096.0;
            const cv::Mat kernel = (cv::Mat_<double>(3, 3) << k, e, k, e, c, e, k, e, k);
            // A depth of -1 keeps the type of the source, and replicated borders repeat the edge
            // pixels as the reference further down does.
            cv::filter2D(src, dst, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
            return dst;
        }
        const int radius = aperture / 2;
        // Unfolds the stored half into a full column: offsets -2 to 2 read taps 2, 1, 0, 1, 2 at
        // aperture 5.
        cv::Mat taps(aperture, 1, CV_64F);
        for (int i = -radius; i <= radius; ++i)
            taps.at<double>(i + radius) = context.taps()[std::abs(i)] / 4096.0;
        cv::sepFilter2D(src, dst, -1, taps, taps, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        return dst;
    }

    /// A bitmap layout the kernel runs on: mode, depth, alpha and whether alpha is left alone.
    struct Layout {
        const char* name;
        VLE_DIB_MODE mode;
        int depth;
        bool alpha;
        // Matters together with alpha: the last channel is skipped when both are true. In layouts
        // without alpha it has no effect on the expected image.
        bool ignoreAlpha;
    };

    TEST(RF_GaussianKernelTest, WithinOneOfOpenCvFilteringWithTheSameTaps)
    {
        const Layout layouts[] = {
            { "grey 8", VLE_DIB_MODE_GREY, 8, false, true },
            { "RGB 8", VLE_DIB_MODE_RGB, 8, false, true },
            { "BGRA 16, alpha blurred", VLE_DIB_MODE_BGR, 16, true, false },
            { "RGBA 8, alpha left alone", VLE_DIB_MODE_RGB, 8, true, true },
            { "grey 16", VLE_DIB_MODE_GREY, 16, false, true },
        };
        for (const Layout& layout : layouts) {
            const vt::FormatPtr format
                = vt::makeFormat(layout.mode, uint8_t(layout.depth), layout.alpha);
            const cv::Mat src = randomMat(layout.depth, int(format->planesNum()), 7);
            const vt::DibPtr source = vt::fromMat(src, *format);
            for (double sigma : { 0.5, 0.8, 1.0, 1.5, 1.9 }) {
                SCOPED_TRACE(std::string(layout.name) + ", sigma " + std::to_string(sigma));
                const vt::SettingsPtr settings = sigmaSettings(sigma);
                const vt::DibPtr out = vt::renderSingle(
                    "Gaussian blur priv", *source, settings, VLE_CH_ALL, layout.ignoreAlpha);
                ASSERT_FALSE(out.isNull());
                // A second context given the same sigma supplies the weights, because the one used
                // for rendering is out of reach here.
                const OwnContext weights;
                (*weights).applySigma(sigma);
                cv::Mat expected = openCvFiltered(src, *weights);
                // An ignored alpha is not written: the executor's zeroed row shows through.
                if (layout.alpha && layout.ignoreAlpha) {
                    std::vector<cv::Mat> planes;
                    cv::split(expected, planes);
                    // Assigning a scalar fills the existing plane and keeps its size and type.
                    // Alpha is the last plane in both RGBA and BGRA order.
                    planes.back() = cv::Scalar::all(0);
                    cv::merge(planes, expected);
                }
                // One level of difference is allowed because the two sides may round at different
                // steps: the kernel works with integers and rounds between its passes.
                EXPECT_EQ(vt::firstDifference(expected, vt::toMat(*out), 1.0), "");
            }
        }
    }

    /// The kernel written out plainly over replicated borders: the 3 x 3 weights, or a
    /// vertical pass rounded to samples and then a horizontal one, both in 1/4096.
    cv::Mat referenceFiltered(const cv::Mat& src, const Context& context, int blurred)
    {
        const int aperture = context.getAperture();
        const int radius = aperture / 2;
        auto sample = [&src](int y, int x, int c) {
            // Clamping the coordinates repeats the border pixels, so a 1 x 1 image returns its
            // single pixel for every offset.
            y = std::clamp(y, 0, src.rows - 1);
            x = std::clamp(x, 0, src.cols - 1);
            return src.depth() == CV_8U ? int64_t(src.ptr<uint8_t>(y)[x * src.channels() + c])
                                        : int64_t(src.ptr<uint16_t>(y)[x * src.channels() + c]);
        };
        auto tap = [&context](int k) { return int64_t(context.taps()[std::abs(k)]); };
        // Starts at zero, so channels from blurred upwards stay 0, as an alpha that is left alone
        // does in the rendered output.
        cv::Mat out(src.rows, src.cols, src.type(), cv::Scalar::all(0));
        for (int y = 0; y < src.rows; ++y)
            for (int x = 0; x < src.cols; ++x)
                for (int c = 0; c < blurred; ++c) {
                    int64_t sum = 0;
                    if (aperture == 3) {
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                // Both offsets zero is the centre, one zero is an edge, none is a
                                // corner.
                                const int64_t w = dx == 0 && dy == 0 ? context.centerWeight()
                                    : dx == 0 || dy == 0             ? context.edgeWeight()
                                                                     : context.cornerWeight();
                                sum += w * sample(y + dy, x + dx, c);
                            }
                    } else {
                        for (int dx = -radius; dx <= radius; ++dx) {
                            int64_t column = 0;
                            // The vertical sum of one column comes first. Swapping the passes
                            // would round different intermediate values and could break the exact
                            // comparison.
                            for (int dy = -radius; dy <= radius; ++dy)
                                column += tap(dy) * sample(y + dy, x + dx, c);
                            // Adding 2048, half of 4096, before the shift rounds to the nearest
                            // sample: a column of 6144, or 1.5, becomes 8192 >> 12 = 2.
                            sum += tap(dx) * ((column + 2048) >> 12);
                        }
                    }
                    // No clamping is needed before the narrowing casts: the weights are not
                    // negative and total 4096, so 255 throughout gives (255 x 4096 + 2048) >> 12 =
                    // 255.
                    const int64_t value = (sum + 2048) >> 12;
                    if (src.depth() == CV_8U)
                        out.ptr<uint8_t>(y)[x * src.channels() + c] = uint8_t(value);
                    else
                        out.ptr<uint16_t>(y)[x * src.channels() + c] = uint16_t(value);
                }
        return out;
    }

    TEST(RF_GaussianKernelTest, EqualsThePlainKernelOnRandomImages)
    {
        const Layout layouts[] = {
            { "grey 8", VLE_DIB_MODE_GREY, 8, false, true },
            { "RGB 8", VLE_DIB_MODE_RGB, 8, false, true },
            { "RGBA 8, alpha blurred", VLE_DIB_MODE_RGB, 8, true, false },
            { "RGBA 8, alpha left alone", VLE_DIB_MODE_RGB, 8, true, true },
            { "RGB 16", VLE_DIB_MODE_RGB, 16, false, true },
            { "BGRA 16, alpha left alone", VLE_DIB_MODE_BGR, 16, true, true },
            { "grey 16", VLE_DIB_MODE_GREY, 16, false, true },
        };
        // One pixel, one row, one column, odd and even widths; samples over the whole range
        // of the depth, so that the largest sums occur.
        const cv::Size sizes[] = { { 1, 1 }, { 37, 1 }, { 1, 9 }, { 2, 3 }, { 33, 15 },
            { 64, 6 } };
        // The fixed seed repeats the same images on each run, so a failure can be reproduced. The
        // generator is shared, so changing the layouts or sizes changes the images that follow.
        cv::RNG rng(39);
        for (const Layout& layout : layouts) {
            const vt::FormatPtr format
                = vt::makeFormat(layout.mode, uint8_t(layout.depth), layout.alpha);
            const int channels = int(format->planesNum());
            // Number of leading channels the reference filters: 3 of 4 for an RGBA layout whose
            // alpha is left alone, otherwise all of them.
            const int blurred = layout.alpha && layout.ignoreAlpha ? channels - 1 : channels;
            for (const cv::Size& size : sizes) {
                cv::Mat src(size, CV_MAKETYPE(layout.depth == 8 ? CV_8U : CV_16U, channels));
                // The upper bound is exclusive, so 256 and 65536 let the largest sample value
                // occur. The saturated corner is written afterwards, or the noise would overwrite
                // it.
                rng.fill(src, cv::RNG::UNIFORM, 0, layout.depth == 8 ? 256 : 65536);
                // Saturated corners: the sums reach their largest values there.
                src(cv::Rect(0, 0, (size.width + 1) / 2, (size.height + 1) / 2))
                    .setTo(cv::Scalar::all(layout.depth == 8 ? 255 : 65535));
                const vt::DibPtr source = vt::fromMat(src, *format);
                for (double sigma : { 0.5, 0.8, 1.0, 1.5, 1.9 }) {
                    SCOPED_TRACE(std::string(layout.name) + ", " + std::to_string(size.width)
                        + " x " + std::to_string(size.height) + ", sigma "
                        + std::to_string(sigma));
                    const vt::DibPtr out = vt::renderSingle("Gaussian blur priv", *source,
                        sigmaSettings(sigma), VLE_CH_ALL, layout.ignoreAlpha);
                    ASSERT_FALSE(out.isNull());
                    const OwnContext weights;
                    (*weights).applySigma(sigma);
                    // Called without a tolerance, unlike the OpenCV comparison: the reference
                    // rounds at the same steps, so the samples have to be equal.
                    EXPECT_EQ(vt::firstDifference(
                                  referenceFiltered(src, *weights, blurred), vt::toMat(*out)),
                        "");
                }
            }
        }
    }

    TEST(RF_GaussianKernelTest, UniformChannelsAndSmallSigmasKeepTheirValues)
    {
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        // Weights that total exactly 4096 return a constant unchanged, here 32768 x 4096 >> 12 =
        // 32768. If rounding lost even part of the total, this image would darken.
        const cv::Mat white(kHeight, kWidth, CV_16UC3, cv::Scalar::all(32768));
        const cv::Mat random = randomMat(16, 3, 11);
        for (double sigma : { 0.0, 0.05, 0.3, 0.5, 1.0, 1.9 }) {
            SCOPED_TRACE("sigma " + std::to_string(sigma));
            const vt::SettingsPtr settings = sigmaSettings(sigma);
            const vt::DibPtr out
                = vt::renderSingle("Gaussian blur priv", *vt::fromMat(white, *format), settings);
            EXPECT_EQ(vt::firstDifference(white, vt::toMat(*out)), "");
            // Aperture 1 copies the rows.
            if (sigma < 0.38) {
                const vt::DibPtr copied = vt::renderSingle(
                    "Gaussian blur priv", *vt::fromMat(random, *format), settings);
                EXPECT_EQ(vt::firstDifference(random, vt::toMat(*copied)), "");
            }
        }
    }

    TEST(RF_GaussianKernelTest, AnApertureWithoutKernelRunsNoRow)
    {
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::SpecPtr spec = vt::makeSpec({ format }, { format });
        // The context takes this sigma and works out its aperture without complaint, so the
        // refusal is left to the kernel at run time.
        const vt::SettingsPtr settings = sigmaSettings(3.5);
        RowFilterConfig config;
        // The callback configures the unit itself, spec first and settings second, and checks the
        // aperture so that the failure below can be tied to it.
        vt::wireUnit(config, "Gaussian blur priv", *spec, [&](RowFilterContext& c) {
            EXPECT_EQ(VLE_SUCCESS, c.setIODataSpec(spec));
            EXPECT_EQ(VLE_SUCCESS, c.setSettings(settings));
            EXPECT_EQ(c.getAperture(), 19);
        });
        const vt::DibPtr source = vt::makeImage(*format, 5, 4, [](int x, int, int) { return x; });
        vt::DibPtr out = vt::makeBlank(*format, 5, 4);
        vt::RowFilterExecutor executor(config);
        // The kernel's error comes back as the result of the whole run.
        EXPECT_EQ(executor.runStrips({ source }, { out }, 0), VLE_UNSUPPORTED);
    }

    TEST(RF_GaussianKernelTest, VariantsAcceptOneEqualFormatOfEightOrSixteenBits)
    {
        RowFilter* filter = findRowFilter("Gaussian blur priv");
        const vt::FormatPtr rgb8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::FormatPtr grey16 = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        const vt::FormatPtr real = vt::makeFormat(VLE_DIB_MODE_RGB, 64);
        // The depth of the format picks the variant, visible in the hashed name: 08 for 8 bits and
        // 16 for 16 bits, with colour and grey sharing the scheme.
        EXPECT_EQ(
            vt::DescriptorPtr(filter->createDescriptor(*vt::makeSpec({ rgb8 }, { rgb8 })))->getId(),
            int(djb2("RFD_GBlurPriv_08")));
        EXPECT_EQ(vt::DescriptorPtr(filter->createDescriptor(*vt::makeSpec({ grey16 }, { grey16 })))
                      ->getId(),
            int(djb2("RFD_GBlurPriv_16")));
        // No variant takes a depth of 64, so creating the descriptor throws. The catch block
        // compares the code, and reaching the line after the call counts as a failure.
        try {
            filter->createDescriptor(*vt::makeSpec({ real }, { real }));
            ADD_FAILURE() << "a real format was accepted";
        } catch (const VLSysException& e) {
            EXPECT_EQ(e.code, VLE_DESCRIPTOR_POOL_ERROR);
        }
    }

} // namespace
} // namespace VL
