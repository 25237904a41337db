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
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace VL::Test {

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

} // namespace VL::Test
