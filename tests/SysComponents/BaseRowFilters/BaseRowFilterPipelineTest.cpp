// Copy and Format Converter run end to end by the reference executor: root -> filter ->
// outlet, over whole images and in strips, with outlet margins 0..5.
#include "BaseRowFilterTestSupport_p.h"
#include "RowFilterExecutor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace VL {
namespace base_row_filter_pipeline_test {

    namespace vt = VL::Test;

    // Margins run up to 5, so the widest one adds as many rows above and below the image as it has
    // itself.
    constexpr int kWidth = 9;
    constexpr int kHeight = 5;

    struct Fmt {
        VLE_DIB_MODE mode;
        uint8_t depth;
        bool alpha = false;
    };

    // Neighbouring elements of a pixel get different values, so a swapped channel shows. The
    // remainder stays within 0..250 and fits 8 bits; other depths scale it by 97, to 24250 at the
    // most, which fits 16. For x = 1, y = 1, e = 2 the sum is 37 + 11 + 10 + 3 = 61, or 5917 when
    // scaled.
    vt::DibPtr source(const Fmt& f)
    {
        const vt::FormatPtr format = vt::makeFormat(f.mode, f.depth, f.alpha);
        return vt::makeImage(*format, kWidth, kHeight, [&f](int x, int y, int e) {
            const uint32_t v = uint32_t(x * 37 + y * 11 + e * 5 + 3) % 251;
            return f.depth == 8 ? v : v * 97;
        });
    }

    /// The expected frame: elements picked from the source by hand, or the source converted
    /// by the bitmap's own copy.
    using Expectation = std::function<vt::DibPtr(const DIBitmap& src, const PixelFormat& out)>;

    // Ignores the output format, so it suits only cases whose two formats are equal.
    Expectation sameElements()
    {
        return [](const DIBitmap& src, const PixelFormat&) { return VL_CloneDIB(src, true); };
    }

    // Element e comes from 2 - e: 0 and 2 change places and 1 stays. This holds for three elements
    // only; a fourth would ask for element -1.
    Expectation reversedColours()
    {
        return [](const DIBitmap& src, const PixelFormat& out) {
            return vt::makeImage(out, kWidth, kHeight,
                [&src](int x, int y, int e) { return vt::element(src, x, y, 2 - e); });
        };
    }

    Expectation convertedByCopy()
    {
        return [](const DIBitmap& src, const PixelFormat& out) {
            vt::DibPtr converted = vt::makeBlank(out, kWidth, kHeight);
            // `EXPECT` because the lambda returns a value, which `ASSERT` does not allow; after a
            // failed copy the frame is still returned and compared.
            EXPECT_EQ(converted->copy(src, nullptr, nullptr, nullptr), VLE_SUCCESS);
            return converted;
        };
    }

    struct Case {
        const char* name;
        const char* filter;
        Fmt in, out;
        Expectation expected;
    };

    // Names the first element that differs, margins included, or returns an empty string when all
    // agree. A margin pixel must repeat the nearest edge pixel, so its coordinates are clamped
    // into the expected image: with a margin of 2, (-2, 6) in the result is held against (0, 4).
    // The result must be readable out to `margin` on every side.
    std::string describe(const DIBitmap& expected, const DIBitmap& result, int margin)
    {
        const int elements = int(expected.getPixelFormat()->planesNum());
        for (int y = -margin; y < kHeight + margin; ++y)
            for (int x = -margin; x < kWidth + margin; ++x)
                for (int e = 0; e < elements; ++e) {
                    const int cx = std::clamp(x, 0, kWidth - 1);
                    const int cy = std::clamp(y, 0, kHeight - 1);
                    if (vt::element(result, x, y, e) != vt::element(expected, cx, cy, e))
                        return "(" + std::to_string(x) + ", " + std::to_string(y) + ") element "
                            + std::to_string(e);
                }
        return {};
    }

    TEST(BaseRowFilterPipelineTest, CopyAndFormatConverterWholeAndInStrips)
    {
        const Case cases[] = {
            { "Copy RGB 8", "Copy", { VLE_DIB_MODE_RGB, 8 }, { VLE_DIB_MODE_RGB, 8 },
                sameElements() },
            { "Copy RGBA 16", "Copy", { VLE_DIB_MODE_RGB, 16, true },
                { VLE_DIB_MODE_RGB, 16, true }, sameElements() },
            { "convert equal formats", "Format Converter", { VLE_DIB_MODE_RGB, 8 },
                { VLE_DIB_MODE_RGB, 8 }, sameElements() },
            { "RGB to BGR 8", "Format Converter", { VLE_DIB_MODE_RGB, 8 }, { VLE_DIB_MODE_BGR, 8 },
                reversedColours() },
            { "RGB to BGR 16", "Format Converter", { VLE_DIB_MODE_RGB, 16 },
                { VLE_DIB_MODE_BGR, 16 }, reversedColours() },
            { "RGB 8 to 16", "Format Converter", { VLE_DIB_MODE_RGB, 8 }, { VLE_DIB_MODE_RGB, 16 },
                convertedByCopy() },
            { "RGB 16 to grey 8", "Format Converter", { VLE_DIB_MODE_RGB, 16 },
                { VLE_DIB_MODE_GREY, 8 }, convertedByCopy() },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr inFormat = vt::makeFormat(c.in.mode, c.in.depth, c.in.alpha);
            const vt::FormatPtr outFormat = vt::makeFormat(c.out.mode, c.out.depth, c.out.alpha);
            const vt::DibPtr in = source(c.in);
            const vt::DibPtr expected = c.expected(*in, *outFormat);
            const vt::SpecPtr spec = vt::makeSpec({ inFormat }, { outFormat });
            RowFilterConfig config;
            vt::wireUnit(config, c.filter, *spec);
            // One executor serves every margin and strip height of the case, so a run must not
            // depend on what an earlier one left behind.
            vt::RowFilterExecutor executor(config);

            for (int margin = 0; margin <= 5; ++margin) {
                SCOPED_TRACE("outlet margin " + std::to_string(margin));
                // A fresh target for each run, so that rows left unwritten cannot pass on the
                // pixels of the run before.
                vt::DibPtr whole = vt::makeBlank(*outFormat, kWidth, kHeight);
                // A strip height of 0 runs the image in one piece. A failure ends the test, as the
                // comparisons below need a finished frame.
                ASSERT_EQ(executor.runStrips({ in }, { whole }, 0, margin), VLE_SUCCESS);
                EXPECT_EQ(vt::compareImages(*expected, *whole), "");
                // The kernels wrote the margins too: the whole extended rows.
                ASSERT_NE(executor.result(0), nullptr);
                // Read before the strip runs below use the same executor again.
                EXPECT_EQ(executor.resultMargin(0), margin);
                EXPECT_EQ(describe(*expected, *executor.result(0), margin), "");

                // Five rows split into 2 + 2 + 1 or 4 + 1, so the last strip is shorter than the
                // others; strips of 1 put a boundary between all rows. The comparison is with the
                // whole run, so a mismatch here points to the splitting and not to the conversion.
                for (int strip : { 1, 2, 4 }) {
                    SCOPED_TRACE("strips of " + std::to_string(strip));
                    vt::DibPtr strips = vt::makeBlank(*outFormat, kWidth, kHeight);
                    ASSERT_EQ(executor.runStrips({ in }, { strips }, strip, margin), VLE_SUCCESS);
                    EXPECT_EQ(vt::compareImages(*whole, *strips), "");
                }
            }
        }
    }

} // namespace
} // namespace VL
