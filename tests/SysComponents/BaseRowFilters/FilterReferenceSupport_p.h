#pragma once
// Helpers of the blur, negative and channel filter tests: bitmaps to and from OpenCV
// matrices (the peers and the slow references work on those), a first-difference report
// that prints the values, settings trees with a few parameters, and a runner that renders a
// graph over the whole frame and in strips and insists that both agree.

#include "BaseRowFilterTestSupport_p.h"
#include "Parameter.h"
#include "RowFilterExecutor.h"
#include "Settings.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace VL::Test {

using SettingsPtr = SysCompAutoPtr<Settings>;

inline int matDepth(int bitDepth)
{
    switch (bitDepth) {
    case 8:
        return CV_8U;
    case 16:
        return CV_16U;
    case 32:
        return CV_32S;
    default:
        return CV_64F;
    }
}

/// A matrix of random elements over the full scale of `depth` (255, 32768, 2^30; reals in
/// 0..1), the same for the same seed.
inline cv::Mat randomMat(int rows, int cols, int depth, int channels, uint64_t seed)
{
    cv::Mat mat(rows, cols, CV_MAKETYPE(matDepth(depth), channels));
    cv::RNG rng(seed);
    if (depth == 64)
        rng.fill(mat, cv::RNG::UNIFORM, 0.0, 1.0);
    else
        rng.fill(mat, cv::RNG::UNIFORM, 0, depth == 8 ? 256 : depth == 16 ? 32769 : 1 << 30);
    return mat;
}

/// The bitmap's view as a matrix of the same elements (a copy).
inline cv::Mat toMat(const DIBitmap& dib)
{
    const PixelFormat& format = *dib.getPixelFormat();
    cv::Mat mat(dib.height(), dib.width(),
        CV_MAKETYPE(matDepth(format.bitDepth()), int(format.planesNum())));
    for (int y = 0; y < dib.height(); ++y)
        std::memcpy(mat.ptr(y), dib.pixelAddress(y, 0), mat.cols * mat.elemSize());
    return mat;
}

/// Rows and columns -margin .. size-1+margin of a view whose margin is addressable (an
/// executor's result).
inline cv::Mat toMat(const DIBitmap& dib, int margin)
{
    const PixelFormat& format = *dib.getPixelFormat();
    cv::Mat mat(dib.height() + 2 * margin, dib.width() + 2 * margin,
        CV_MAKETYPE(matDepth(format.bitDepth()), int(format.planesNum())));
    for (int y = 0; y < mat.rows; ++y)
        std::memcpy(mat.ptr(y), dib.pixelAddress(y - margin, -margin), mat.cols * mat.elemSize());
    return mat;
}

/// A bitmap of `format` holding the matrix's elements (same element type and count).
inline DibPtr fromMat(const cv::Mat& mat, const PixelFormat& format)
{
    DibPtr dib(VL_CreateDIB(Size(mat.cols, mat.rows), &format, nullptr, nullptr, 0, true));
    for (int y = 0; y < mat.rows; ++y)
        std::memcpy(dib->pixelAddress(y, 0), mat.ptr(y), mat.cols * mat.elemSize());
    return dib;
}

/// Empty when every element differs by at most `tolerance`; else the first that does not.
inline std::string firstDifference(
    const cv::Mat& expected, const cv::Mat& actual, double tolerance = 0.0)
{
    if (expected.size() != actual.size() || expected.type() != actual.type())
        return "sizes or types differ";
    cv::Mat e;
    cv::Mat a;
    expected.reshape(1).convertTo(e, CV_64F);
    actual.reshape(1).convertTo(a, CV_64F);
    for (int y = 0; y < e.rows; ++y)
        for (int x = 0; x < e.cols; ++x) {
            const double want = e.at<double>(y, x);
            const double got = a.at<double>(y, x);
            if (!(std::fabs(want - got) <= tolerance)) {
                std::ostringstream out;
                out.precision(17);
                out << "pixel (" << x / expected.channels() << ", " << y << ") element "
                    << x % expected.channels() << ": " << got << " instead of " << want;
                return out.str();
            }
        }
    return {};
}

inline SettingsPtr makeSettings() { return SettingsPtr(VL_CreateSettings()); }

template <class T> void addParameter(Settings& settings, int index, const char* name, T value)
{
    ASSERT_EQ(settings.addParameter(index, name, VL_MakeParameter<T>(value)), VLE_SUCCESS);
}

/// Renders `config` over the whole frame and in strips of two rows: both must succeed with
/// equal outputs. Returns the whole-frame outputs, blank bitmaps of `outputs` filled in.
inline std::vector<DibPtr> renderWholeAndStrips(RowFilterConfig& config,
    const std::vector<const DIBitmap*>& inputs, const std::vector<const PixelFormat*>& outputs,
    const Size& size)
{
    std::vector<DibPtr> whole;
    std::vector<DibPtr> strips;
    std::vector<DIBitmap*> wholeTargets;
    std::vector<DIBitmap*> stripTargets;
    for (const PixelFormat* format : outputs) {
        whole.push_back(makeBlank(*format, size.cx(), size.cy()));
        strips.push_back(makeBlank(*format, size.cx(), size.cy()));
        wholeTargets.push_back(whole.back());
        stripTargets.push_back(strips.back());
    }
    RowFilterExecutor executor(config);
    EXPECT_EQ(executor.runStrips(inputs, wholeTargets, 0), VLE_SUCCESS);
    EXPECT_EQ(executor.runStrips(inputs, stripTargets, 2), VLE_SUCCESS);
    for (size_t k = 0; k < whole.size(); ++k)
        EXPECT_EQ(compareImages(*whole[k], *strips[k]), "") << "output " << k;
    return whole;
}

/// One unit of `filter` for the formats of `inputs` and `outputs` between root and outlet,
/// its context given the channel choice, then rendered whole and in strips. Returns the
/// whole-frame outputs.
inline std::vector<DibPtr> renderUnit(const char* filter,
    const std::vector<const DIBitmap*>& inputs, const std::vector<const PixelFormat*>& outputs,
    VLE_DIB_COLOR_CHANNEL channel = VLE_CH_ALL, bool ignoreAlpha = true)
{
    std::vector<const PixelFormat*> inputFormats;
    for (const DIBitmap* input : inputs)
        inputFormats.push_back(input->getPixelFormat());
    const SpecPtr spec = makeSpec(inputFormats, outputs);
    RowFilterConfig config;
    wireUnit(config, filter, *spec, [&](RowFilterContext& c) {
        c.setColorChannel(channel);
        c.setIgnoreAlpha(ignoreAlpha);
        EXPECT_EQ(c.setIODataSpec(spec), VLE_SUCCESS);
    });
    return renderWholeAndStrips(config, inputs, outputs, inputs.at(0)->size());
}

/// One unit of `filter` between root and outlet for one input and one output of `format`,
/// set up with the context's channel choice and settings, then rendered whole and in
/// strips. Returns the whole-frame output.
inline DibPtr renderSingle(const char* filter, const DIBitmap& source, const Settings* settings,
    VLE_DIB_COLOR_CHANNEL channel = VLE_CH_ALL, bool ignoreAlpha = true)
{
    const PixelFormat* format = source.getPixelFormat();
    const SpecPtr spec = makeSpec({ format }, { format });
    RowFilterConfig config;
    wireUnit(config, filter, *spec, [&](RowFilterContext& c) {
        c.setColorChannel(channel);
        c.setIgnoreAlpha(ignoreAlpha);
        EXPECT_EQ(c.setIODataSpec(spec), VLE_SUCCESS);
        EXPECT_EQ(c.setSettings(settings), VLE_SUCCESS);
    });
    std::vector<DibPtr> out = renderWholeAndStrips(config, { &source }, { format }, source.size());
    return out.empty() ? DibPtr() : out[0];
}

} // namespace VL::Test
