#pragma once
// Helpers of the colour filter tests: one-row images given element by element, and one unit
// rendered whole and in strips with its result read back as reals.

#include "FilterReferenceSupport_p.h"

#include <vector>

namespace VL::Test {

/// One row of `format`, pixel i holding the elements `pixels[i]` in storage order, given at
/// the depth's scale (255, 32768, 1.0 for reals).
inline DibPtr makeRow(const std::vector<std::vector<double>>& pixels, const PixelFormat& format)
{
    const int elements = int(format.planesNum());
    cv::Mat row(1, int(pixels.size()), CV_MAKETYPE(CV_64F, elements));
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int e = 0; e < elements; ++e)
            row.ptr<double>(0)[i * size_t(elements) + size_t(e)] = pixels[i][size_t(e)];
    cv::Mat typed;
    row.convertTo(typed, CV_MAKETYPE(matDepth(format.bitDepth()), elements));
    return fromMat(typed, format);
}

/// One unit of `filter` from `source` into `out`, set up with `settings`, rendered whole and
/// in strips; the result's elements as reals in one row.
inline cv::Mat renderRow(
    const char* filter, const DIBitmap& source, const PixelFormat& out, const Settings* settings)
{
    const SpecPtr spec = makeSpec({ source.getPixelFormat() }, { &out });
    RowFilterConfig config;
    wireUnit(config, filter, *spec, [&](RowFilterContext& c) {
        EXPECT_EQ(c.setIODataSpec(spec), VLE_SUCCESS);
        EXPECT_EQ(c.setSettings(settings), VLE_SUCCESS);
    });
    const std::vector<DibPtr> result
        = renderWholeAndStrips(config, { &source }, { &out }, source.size());
    cv::Mat values;
    toMat(*result[0]).reshape(1).convertTo(values, CV_64F);
    return values;
}

} // namespace VL::Test
