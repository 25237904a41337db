/*
 * Builds colour lookup tables by sampling a functor at grid nodes, then checks the values
 * interpolated between them at 8, 16 and 64 bits. MapFunctor fills a table and also predicts,
 * through stored(), what a node should hold; Direct owns an interpolator with its formats, and Row
 * owns caller-side pixels under a cursor. A transform needs a successful create first, and
 * transformRow leaves both cursors past the last pixel, so rows are rewound with at(0) before
 * reuse. The later tests cover table refills, the pooling factory and shared use by several
 * threads.
 */
#include "VLBasePixelInterpolator.h"

#include "CCParams.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "PixelInterpolator.h"
#include "SysCompAutoPtr.h"
#include "VLBasePixelInterpolatorFactory.h"
#include "VLCreate.h"
#include "VLErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <thread>
#include <type_traits>
#include <vector>

namespace vl_pixel_interpolator_test {
using namespace VL;

using FormatPtr = SysCompAutoPtr<PixelFormat>;
using PixelPtr = SysCompAutoPtr<Pixel>;
using Ids = std::vector<VLE_DIB_COLOR_CHANNEL>;

const Ids kGreyIds { VLE_CH_GREY };
const Ids kRgbIds { VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE };
const Ids kLabIds { VLE_CH_L, VLE_CH_A, VLE_CH_B };
const Ids kCmykIds { VLE_CH_C, VLE_CH_M, VLE_CH_Y, VLE_CH_K };

// Zero stands for real elements, which need no scaling. The helpers test for 0.0 before they
// multiply or divide by this value, and new code must do the same.
template <typename T> constexpr double fullScaleOf()
{
    return std::is_same_v<T, uint8_t> ? 255.0 : (std::is_same_v<T, uint16_t> ? 32768.0 : 0.0);
}
// Gives 8, 16 and 64 for the element types used here.
template <typename T> constexpr uint8_t depthOf() { return uint8_t(8 * sizeof(T)); }
// The type passed to the cursor's getValue and setValue: both integer depths travel as unsigned,
// real elements as double.
template <typename T>
using Native = std::conditional_t<std::is_same_v<T, double>, double, unsigned>;

FormatPtr makeFormat(VLE_DIB_MODE mode, uint8_t depth, bool alpha = false)
{
    return FormatPtr(VL_CreatePixelFormat(mode, depth, alpha, false, true));
}

/// A colour function over unit values, addressed by channel identifier: reads `in` from the
/// input cursor, maps, writes `out`. Integer depths store round(y * full scale), limited to
/// the element range. Fails with `failCode` on call number `failAt` (counting from 1).
class MapFunctor : public PixelInterpolator::PixelFunctor {
public:
    using Map = std::function<void(const double* x, double* y)>;

    MapFunctor(Ids in, Ids out, double fullScale, Map map)
        : m_in(std::move(in))
        , m_out(std::move(out))
        , m_full(fullScale)
        , m_map(std::move(map))
    {
    }

    VLE_ERROR_CODE operator()(const Pixel& input, Pixel& output) const override
    {
        // The count is raised before the test, so failAt = 5 stops the fifth call and the default
        // 0 matches none. A failing call returns before it touches the output pixel, but it has
        // been counted.
        if (++calls == failAt)
            return failCode;
        // Four slots cover the largest channel count in use. Unused ones stay zero, which lets a
        // map such as affine read x[3] even when the input has fewer channels.
        double x[4] = {};
        for (size_t i = 0; i < m_in.size(); ++i)
            x[i] = read(input, m_in[i]);
        // Outputs the map does not set are written as zero. Several lambdas below set y[0] alone
        // although the output format has three channels.
        double y[4] = {};
        m_map(x, y);
        for (size_t o = 0; o < m_out.size(); ++o)
            write(output, m_out[o], y[o]);
        return VLE_SUCCESS;
    }

    /// The function's value stored for input `x` (unit values), as the table holds it.
    double stored(const double* x, size_t o) const
    {
        // Must round and clamp exactly as write() does, since tests compare this prediction with
        // table values for equality. For y = 0.25 at full scale 32768 both give 8192.
        double y[4] = {};
        m_map(x, y);
        if (m_full == 0.0)
            return y[o];
        return std::clamp(std::round(y[o] * m_full), 0.0, 65535.0);
    }

    // Mutable because the call operator is const, and atomic so that counting stays well defined
    // if calls come from more than one thread. The atomic member also makes the functor
    // non-copyable, so it is passed by reference.
    mutable std::atomic<int> calls { 0 };
    // Call number, counted from 1, that returns failCode; zero turns the failure off.
    int failAt = 0;
    VLE_ERROR_CODE failCode = VLE_SUCCESS;

private:
    // Uses EXPECT because the fatal ASSERT macros need a function returning void. A failed read is
    // reported and yields whatever v holds, so the fill carries on.
    double read(const Pixel& p, VLE_DIB_COLOR_CHANNEL c) const
    {
        if (m_full == 0.0) {
            double v = 0.0;
            EXPECT_EQ(VLE_SUCCESS, p.getValue(v, c));
            return v;
        }
        unsigned v = 0;
        EXPECT_EQ(VLE_SUCCESS, p.getValue(v, c));
        return v / m_full;
    }
    // Rounds half away from zero: 0.5 at 8 bits is 127.5 and is stored as 128.
    void write(Pixel& p, VLE_DIB_COLOR_CHANNEL c, double y) const
    {
        if (m_full == 0.0)
            EXPECT_EQ(VLE_SUCCESS, p.setValue(y, c));
        else
            EXPECT_EQ(VLE_SUCCESS,
                p.setValue(unsigned(std::clamp(std::round(y * m_full), 0.0, 65535.0)), c));
    }

    Ids m_in;
    Ids m_out;
    // The divisor and multiplier between elements and unit values; 0.0 selects access through
    // double instead.
    double m_full;
    Map m_map;
};

/// An interpolator object made and created directly, so that `create` results can be seen.
template <typename T> struct Direct {
    using Interp = std::conditional_t<std::is_same_v<T, uint8_t>, VLPixInterpolator08,
        std::conditional_t<std::is_same_v<T, uint16_t>, VLPixInterpolator16, VLPixInterpolator64>>;
    // The formats are declared before the interpolator, so they are destroyed after it.
    FormatPtr in;
    FormatPtr out;
    Interp interp;

    Direct(VLE_DIB_MODE inMode, VLE_DIB_MODE outMode)
        : in(makeFormat(inMode, depthOf<T>()))
        , out(makeFormat(outMode, depthOf<T>()))
    {
    }
    // The functor is kept by reference beyond this call: updateLUT() calls it again to refill the
    // table. It must therefore outlive any such refill. The parameter record is a temporary and
    // ends with this statement.
    VLE_ERROR_CODE create(int32_t samples, const PixelInterpolator::PixelFunctor& f)
    {
        return interp.create(CCParams_PixelInterpolator(in, out, samples, f));
    }
};

/// Caller-side pixels: a row of T elements under a cursor of the given format.
template <typename T> struct Row {
    // Declaration order matters: the constructor uses format to make the cursor and to size the
    // data, so format has to be initialised first.
    FormatPtr format;
    PixelPtr cursor;
    // The cursor points into this vector, so growing it after construction would leave the cursor
    // on freed memory.
    std::vector<T> data;

    // The cursor is created without data and attached to pixel 0 once the storage exists. The
    // elements start at zero, which some tests use to see that nothing was written.
    Row(VLE_DIB_MODE mode, bool alpha, size_t pixels)
        : format(makeFormat(mode, depthOf<T>(), alpha))
        , cursor(VL_CreatePixel(format, nullptr))
        , data(format->planesNum() * pixels, T(0))
    {
        EXPECT_EQ(VLE_SUCCESS, cursor->attach(data.data()));
    }
    // Moves the cursor to the given pixel, counted from the start of the row and not from the
    // current place. The index is not checked against the row length.
    void at(size_t pixel)
    {
        EXPECT_EQ(VLE_SUCCESS, cursor->attach(data.data() + pixel * format->planesNum()));
    }
    // Takes a unit value and rounds it to the nearest element: 0.5 becomes 128 at 8 bits and 16384
    // at 16 bits. The element can thus differ from the request, so checkAffine reads it back.
    void set(VLE_DIB_COLOR_CHANNEL c, double unit)
    {
        if constexpr (std::is_same_v<T, double>)
            EXPECT_EQ(VLE_SUCCESS, cursor->setValue(unit, c));
        else
            EXPECT_EQ(
                VLE_SUCCESS, cursor->setValue(unsigned(std::lround(unit * fullScaleOf<T>())), c));
    }
    // Stores an element value without scaling, which allows inputs past full scale, such as 40000
    // at 16 bits, or NaN in a real row.
    void setRaw(VLE_DIB_COLOR_CHANNEL c, Native<T> v)
    {
        EXPECT_EQ(VLE_SUCCESS, cursor->setValue(v, c));
    }
    Native<T> get(VLE_DIB_COLOR_CHANNEL c) const
    {
        Native<T> v {};
        EXPECT_EQ(VLE_SUCCESS, cursor->getValue(v, c));
        return v;
    }
};

// ---- creation -----------------------------------------------------------------------------

struct CreateCase {
    const char* name;
    VLE_DIB_MODE inMode;
    uint8_t inDepth;
    VLE_DIB_MODE outMode;
    uint8_t outDepth;
    int32_t samples;
    VLE_ERROR_CODE expected;
};

// Each record goes to a fresh 8-bit interpolator, which must return the listed code and stay
// uncreated. Fewer than two samples are refused, as the node spacing divides by samples - 1. A
// CMYK input with 256 samples would need 4294967296 nodes.
TEST(PixelInterpolatorTest, CreateRefusesUnusableRecords)
{
    const CreateCase cases[] = {
        { "8-bit input, 16-bit output", VLE_DIB_MODE_RGB, 8, VLE_DIB_MODE_GREY, 16, 20,
            VLE_BAD_PIXEL_FORMAT },
        { "16-bit formats on the 8-bit instance", VLE_DIB_MODE_RGB, 16, VLE_DIB_MODE_GREY, 16, 20,
            VLE_BAD_PIXEL_FORMAT },
        { "indexed input", VLE_DIB_MODE_INDEXED, 8, VLE_DIB_MODE_GREY, 8, 20,
            VLE_BAD_PIXEL_FORMAT },
        { "one sample", VLE_DIB_MODE_RGB, 8, VLE_DIB_MODE_GREY, 8, 1, VLE_BAD_ARGUMENT },
        { "no samples", VLE_DIB_MODE_RGB, 8, VLE_DIB_MODE_GREY, 8, 0, VLE_BAD_ARGUMENT },
        { "negative samples", VLE_DIB_MODE_RGB, 8, VLE_DIB_MODE_GREY, 8, -3, VLE_BAD_ARGUMENT },
        // 256^4 nodes cannot be indexed with 32-bit offsets.
        { "table too large", VLE_DIB_MODE_CMYK, 8, VLE_DIB_MODE_GREY, 8, 256, VLE_BAD_ARGUMENT },
    };
    MapFunctor f(kGreyIds, kGreyIds, 255.0, [](const double*, double* y) { y[0] = 0.0; });
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        FormatPtr in = makeFormat(c.inMode, c.inDepth);
        FormatPtr out = makeFormat(c.outMode, c.outDepth);
        ASSERT_FALSE(in.isNull());
        ASSERT_FALSE(out.isNull());
        // Made anew for each case, so isCreated() reports on this record and not on an earlier
        // one.
        VLPixInterpolator08 interp;
        EXPECT_EQ(interp.create(CCParams_PixelInterpolator(in, out, c.samples, f)), c.expected);
        EXPECT_FALSE(interp.isCreated());
    }

    FormatPtr rgb = makeFormat(VLE_DIB_MODE_RGB, 8);
    VLPixInterpolator08 interp;
    EXPECT_EQ(interp.create(CCParams_PixelInterpolator(nullptr, rgb, 20, f)), VLE_BAD_PIXEL_FORMAT);
    // A record of another parameter type is a bad argument, whereas a missing format in the right
    // record type is a bad pixel format.
    EXPECT_EQ(interp.create(CCParams_Pixel(rgb, nullptr)), VLE_BAD_ARGUMENT);
}

// Twenty samples on three channels mean 8000 nodes. The count of exactly 5 shows that the fill
// ends at the first failure, and the functor's own code must reach the caller unchanged.
TEST(PixelInterpolatorTest, FunctorFailureStopsCreate)
{
    Direct<uint8_t> d(VLE_DIB_MODE_RGB, VLE_DIB_MODE_GREY);
    MapFunctor f(kRgbIds, kGreyIds, 255.0, [](const double* x, double* y) { y[0] = x[0]; });
    f.failAt = 5;
    f.failCode = VLE_CONTEXT_REJECTED;
    EXPECT_EQ(d.create(20, f), VLE_CONTEXT_REJECTED);
    EXPECT_EQ(f.calls.load(), 5);
    EXPECT_FALSE(d.interp.isCreated());
}

TEST(PixelInterpolatorTest, SamplesAreLimitedAndGreyInputHas256Nodes)
{
    // A grey input is sampled at every 8-bit level whatever was asked, at every depth.
    MapFunctor f8(kGreyIds, kLabIds, 255.0, [](const double* x, double* y) { y[0] = x[0]; });
    MapFunctor f16(kGreyIds, kLabIds, 32768.0, [](const double* x, double* y) { y[0] = x[0]; });
    MapFunctor f64(kGreyIds, kLabIds, 0.0, [](const double* x, double* y) { y[0] = x[0]; });
    Direct<uint8_t> d8(VLE_DIB_MODE_GREY, VLE_DIB_MODE_LAB);
    Direct<uint16_t> d16(VLE_DIB_MODE_GREY, VLE_DIB_MODE_LAB);
    Direct<double> d64(VLE_DIB_MODE_GREY, VLE_DIB_MODE_LAB);
    ASSERT_EQ(d8.create(20, f8), VLE_SUCCESS);
    ASSERT_EQ(d16.create(20, f16), VLE_SUCCESS);
    // Even a request below 256 is raised to 256 for a grey input.
    ASSERT_EQ(d64.create(3, f64), VLE_SUCCESS);
    EXPECT_EQ(d8.interp.getSamplesPerChannel(), 256);
    EXPECT_EQ(d16.interp.getSamplesPerChannel(), 256);
    EXPECT_EQ(d64.interp.getSamplesPerChannel(), 256);
    EXPECT_EQ(f8.calls.load(), 256);

    MapFunctor flat(kRgbIds, kGreyIds, 255.0, [](const double*, double* y) { y[0] = 0.5; });
    Direct<uint8_t> big(VLE_DIB_MODE_RGB, VLE_DIB_MODE_GREY);
    // For three channels the request is limited from 1000 to 256, not refused. The fill then calls
    // the functor once per node, 16777216 times, which makes this one of the slower tests.
    ASSERT_EQ(big.create(1000, flat), VLE_SUCCESS);
    EXPECT_EQ(big.interp.getSamplesPerChannel(), 256);
    EXPECT_EQ(flat.calls.load(), 256 * 256 * 256);
}

TEST(PixelInterpolatorTest, OwnFormatsDropAlphaAndKeepModes)
{
    // The caller's formats carry alpha, but the interpolator reports formats of its own without
    // it, keeping the mode, including the BGR order, and the bit depth.
    FormatPtr in = VL_CreatePixelFormat(VLE_DIB_MODE_BGR, 16, true, true, false);
    FormatPtr out = VL_CreatePixelFormat(VLE_DIB_MODE_LAB, 16, true, false, true);
    MapFunctor f(kRgbIds, kLabIds, 32768.0, [](const double* x, double* y) { y[0] = x[0]; });
    SysCompAutoPtr<PixelInterpolator> interp(VL_CreatePixelInterpolator(in, out, 5, f));
    ASSERT_FALSE(interp.isNull());
    // The pointer must be checked with ASSERT, since the lines that follow dereference it.
    const PixelFormat* own = interp->getInputFormat();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->mode(), VLE_DIB_MODE_BGR);
    EXPECT_EQ(own->bitDepth(), 16);
    EXPECT_FALSE(own->hasAlpha());
    ASSERT_NE(interp->getOutputFormat(), nullptr);
    EXPECT_EQ(interp->getOutputFormat()->mode(), VLE_DIB_MODE_LAB);
    EXPECT_FALSE(interp->getOutputFormat()->hasAlpha());
    EXPECT_EQ(interp->getSamplesPerChannel(), 5);
}

TEST(PixelInterpolatorTest, UncreatedAndCleanedUpInterpolatorsDoNothing)
{
    // Never created, so the three calls must answer VLE_NOT_READY without writing. The output
    // element still holds the zero from Row's constructor.
    VLPixInterpolator08 bare;
    uint8_t in[3] = { 1, 2, 3 };
    Row<uint8_t> out(VLE_DIB_MODE_GREY, false, 1);
    Row<uint8_t> src(VLE_DIB_MODE_RGB, false, 1);
    EXPECT_EQ(VLE_SUCCESS, src.cursor->attach(in));
    EXPECT_EQ(bare.updateLUT(), VLE_NOT_READY);
    EXPECT_EQ(bare.transformPixel(*src.cursor, *out.cursor), VLE_NOT_READY);
    EXPECT_EQ(bare.transformRow(*src.cursor, *out.cursor, 1), VLE_NOT_READY);
    EXPECT_EQ(out.data[0], 0);

    Direct<uint8_t> d(VLE_DIB_MODE_RGB, VLE_DIB_MODE_LAB);
    MapFunctor f(kRgbIds, kLabIds, 255.0, [](const double* x, double* y) { y[0] = x[0]; });
    ASSERT_EQ(d.create(20, f), VLE_SUCCESS);
    // Vertex 4 is one step along the third input channel: 20 * 20 nodes of 3 output elements, 1200
    // in total. It serves as a contrast to the reset value of 1 checked after cleanup.
    EXPECT_EQ(d.interp.vertexOffset(4), 20 * 20 * 3);
    EXPECT_EQ(d.interp.cleanup(), VLE_SUCCESS);
    EXPECT_FALSE(d.interp.isCreated());
    EXPECT_EQ(d.interp.getSamplesPerChannel(), 0);
    EXPECT_EQ(d.interp.getInputFormat(), nullptr);
    EXPECT_EQ(d.interp.getOutputFormat(), nullptr);
    // Vertex 0 is the cell's base node and is left out; the other fifteen offsets must have
    // returned to 1.
    for (int v = 1; v < 16; ++v)
        EXPECT_EQ(d.interp.vertexOffset(v), 1) << "vertex " << v;
    // The channel count still reads 3 after cleanup, although both formats are gone; it does not
    // tell whether a table exists.
    EXPECT_EQ(d.interp.inputChannels(), 3);
    EXPECT_EQ(d.interp.updateLUT(), VLE_NOT_READY);
    EXPECT_EQ(d.interp.transformPixel(*src.cursor, *out.cursor), VLE_NOT_READY);
}

// ---- grid ---------------------------------------------------------------------------------

TEST(PixelInterpolatorTest, VertexOffsetsFollowTheTableLayout)
{
    // n = 20, three input and three output channels: channel 0 -> 1 node, 1 -> 20, 2 -> 400,
    // times 3 elements per node. Vertices beyond the input channels keep 1 x 3.
    Direct<uint16_t> d(VLE_DIB_MODE_RGB, VLE_DIB_MODE_LAB);
    MapFunctor f(kRgbIds, kLabIds, 32768.0, [](const double* x, double* y) { y[0] = x[0]; });
    ASSERT_EQ(d.create(20, f), VLE_SUCCESS);
    // Bit i of the vertex number means one step along input channel i, and the steps add up:
    // vertex 3 is 3 + 60 = 63, and vertex 7 is 3 + 60 + 1200 = 1263. Entry 0 is a placeholder that
    // the loop skips.
    const int32_t expected[16] = { 0, 3, 60, 63, 1200, 1203, 1260, 1263, 3, 3, 3, 3, 3, 3, 3, 3 };
    for (int v = 1; v < 16; ++v)
        EXPECT_EQ(d.interp.vertexOffset(v), expected[v]) << "vertex " << v;

    Direct<uint8_t> cmyk(VLE_DIB_MODE_CMYK, VLE_DIB_MODE_GREY);
    MapFunctor g(kCmykIds, kGreyIds, 255.0, [](const double* x, double* y) { y[0] = x[0]; });
    ASSERT_EQ(cmyk.create(5, g), VLE_SUCCESS);
    // With one output element and 5 nodes per channel, the fourth channel steps by 5 * 5 * 5 = 125
    // elements. Vertex 15 adds the steps of the four channels, 156.
    EXPECT_EQ(cmyk.interp.vertexOffset(8), 125);
    EXPECT_EQ(cmyk.interp.vertexOffset(15), 125 + 25 + 5 + 1);
}

TEST(PixelInterpolatorTest, EightBitCellsOfTwentyNodes)
{
    Direct<uint8_t> d(VLE_DIB_MODE_RGB, VLE_DIB_MODE_GREY);
    MapFunctor f(kRgbIds, kGreyIds, 255.0, [](const double* x, double* y) { y[0] = x[0]; });
    ASSERT_EQ(d.create(20, f), VLE_SUCCESS);
    // The published node positions of 20 samples at 8 bits: each node starts its cell.
    const int nodes[20] = { 0, 13, 27, 40, 54, 67, 81, 94, 107, 121, 134, 148, 161, 174, 188, 201,
        215, 228, 242, 255 };
    // Twenty nodes bound nineteen cells. The level just below the next node must still fall in
    // cell i, which fixes both ends of each cell.
    for (int i = 0; i < 19; ++i) {
        SCOPED_TRACE(nodes[i]);
        EXPECT_EQ(d.interp.cellIndex(nodes[i]), i);
        EXPECT_EQ(d.interp.cellWeight(nodes[i]), 0);
        EXPECT_EQ(d.interp.cellIndex(nodes[i + 1] - 1), i);
    }
    // No cell starts at the last node, so 255 belongs to the last cell with the full weight 256.
    // Index 19 here would make the far vertices read past the table.
    EXPECT_EQ(d.interp.cellIndex(255), 18);
    EXPECT_EQ(d.interp.cellWeight(255), 256);
    EXPECT_EQ(d.interp.cellIndex(254), 18);
    EXPECT_EQ(d.interp.cellWeight(254), 236); // (254 - 242) * 256 / 13
    EXPECT_EQ(d.interp.cellIndex(13), 1);
    EXPECT_EQ(d.interp.cellWeight(13), 0);
}

// Node values for n nodes, written independently of the interpolator: round(i * F / (n - 1)).
template <typename T> double nodeUnit(int i, int n)
{
    // Real nodes sit at exact fractions, while integer nodes are rounded to an element first. For
    // i = 1 and n = 6 the 16-bit node is 6553.6 rounded to 6554, so its unit value is slightly
    // above 0.2.
    if constexpr (std::is_same_v<T, double>)
        return double(i) / (n - 1);
    else
        return std::floor(i * fullScaleOf<T>() / (n - 1) + 0.5) / fullScaleOf<T>();
}

// A non-linear function: interpolation between nodes is not exact, so only the nodes can
// reproduce it.
void curved(const double* x, double* y)
{
    // For inputs in 0 to 1 the three outputs stay in that range too, the last one between 0.25 and
    // 0.75, so the clamp in MapFunctor never alters an expected value.
    y[0] = x[0] * x[1];
    y[1] = std::sqrt(x[2]);
    y[2] = 0.25 + 0.5 * x[0] * x[0] * x[2];
}

// Visits the 6 * 6 * 6 = 216 nodes of an RGB to Lab table one pixel at a time. At a node the cell
// weights reduce to a single table entry, so integer depths must match stored() exactly and the
// real depth within 1e-12.
template <typename T> void checkExactAtNodes()
{
    SCOPED_TRACE(testing::Message() << int(depthOf<T>()) << " bits");
    // Six nodes lie 51 levels apart at 8 bits, with no rounding; at 16 bits the spacing of 6553.6
    // is not whole, so node rounding is exercised as well.
    constexpr int n = 6;
    const double full = fullScaleOf<T>();
    Direct<T> d(VLE_DIB_MODE_RGB, VLE_DIB_MODE_LAB);
    MapFunctor f(kRgbIds, kLabIds, full, curved);
    ASSERT_EQ(d.create(n, f), VLE_SUCCESS);
    Row<T> src(VLE_DIB_MODE_RGB, false, 1);
    Row<T> dst(VLE_DIB_MODE_LAB, false, 1);
    for (int i0 = 0; i0 < n; ++i0)
        for (int i1 = 0; i1 < n; ++i1)
            for (int i2 = 0; i2 < n; ++i2) {
                const double x[3] = { nodeUnit<T>(i0, n), nodeUnit<T>(i1, n), nodeUnit<T>(i2, n) };
                for (int c = 0; c < 3; ++c)
                    src.set(kRgbIds[c], x[c]);
                ASSERT_EQ(d.interp.transformPixel(*src.cursor, *dst.cursor), VLE_SUCCESS);
                for (int o = 0; o < 3; ++o) {
                    const double expected = f.stored(x, o);
                    if constexpr (std::is_same_v<T, double>) {
                        ASSERT_NEAR(dst.get(kLabIds[o]), expected, 1e-12)
                            << i0 << ", " << i1 << ", " << i2;
                    } else {
                        ASSERT_EQ(dst.get(kLabIds[o]), expected) << i0 << ", " << i1 << ", " << i2;
                    }
                }
            }
}

TEST(PixelInterpolatorTest, NodesReproduceTheFunctionAtEveryDepth)
{
    checkExactAtNodes<uint8_t>();
    checkExactAtNodes<uint16_t>();
    checkExactAtNodes<double>();
}

// A grey input has 256 nodes, one per 8-bit level, so no level needs interpolation and even the
// steep start of the square root must come back exactly, whatever sample count was asked for.
TEST(PixelInterpolatorTest, EightBitGreyLevelsAreAllNodes)
{
    Direct<uint8_t> d(VLE_DIB_MODE_GREY, VLE_DIB_MODE_LAB);
    MapFunctor f(kGreyIds, kLabIds, 255.0, [](const double* x, double* y) {
        y[0] = x[0] * x[0];
        y[1] = 1.0 - std::sqrt(x[0]);
        y[2] = 0.5;
    });
    ASSERT_EQ(d.create(20, f), VLE_SUCCESS);
    Row<uint8_t> src(VLE_DIB_MODE_GREY, false, 1);
    Row<uint8_t> dst(VLE_DIB_MODE_LAB, false, 1);
    for (unsigned v = 0; v < 256; ++v) {
        src.setRaw(VLE_CH_GREY, v);
        ASSERT_EQ(d.interp.transformPixel(*src.cursor, *dst.cursor), VLE_SUCCESS);
        // The address of a single double is enough because this map reads x[0] alone. A map that
        // reads x[1] would need a full array here.
        const double x = v / 255.0;
        for (int o = 0; o < 3; ++o)
            ASSERT_EQ(dst.get(kLabIds[o]), f.stored(&x, o)) << "grey " << v;
    }
}

// ---- simplex weights ------------------------------------------------------------------------

// Corner values of a single 8-bit cell (two nodes per channel) chosen by vertex; vertices 0, 4,
// 5 and 7 carry the values of the worked example, the others 255 so that any weight they
// receive shows.
void cornerTable(const double* x, double* y)
{
    // Bit 0 stands for red, bit 1 for green and bit 2 for blue, the same numbering as
    // vertexOffset(). The thresholds are enough because, with two nodes per channel, each input is
    // 0 or 1.
    const int vertex = (x[0] > 0.5 ? 1 : 0) | (x[1] > 0.5 ? 2 : 0) | (x[2] > 0.5 ? 4 : 0);
    const double values[8] = { 10, 255, 255, 255, 50, 90, 255, 200 };
    y[0] = values[vertex] / 255.0;
}

TEST(PixelInterpolatorTest, ThreeChannelCellWeights)
{
    Direct<uint8_t> d(VLE_DIB_MODE_RGB, VLE_DIB_MODE_GREY);
    MapFunctor f(kRgbIds, kGreyIds, 255.0, cornerTable);
    // Two samples give one cell from 0 to 255, so a weight is v * 256 / 255 truncated. That leaves
    // 100, 40, 128 and 200 unchanged and turns 255 into 256.
    ASSERT_EQ(d.create(2, f), VLE_SUCCESS);
    Row<uint8_t> src(VLE_DIB_MODE_RGB, false, 1);
    Row<uint8_t> dst(VLE_DIB_MODE_GREY, false, 1);
    struct Case {
        const char* name;
        unsigned r, g, b;
        unsigned expected;
    };
    const Case cases[] = {
        // Weights (100, 40, 200): path base -> 4 -> 5 -> 7 with weights 56, 100, 60, 40:
        // (560 + 5000 + 5400 + 8000 + 128) >> 8.
        { "worked example", 100, 40, 200, 74 },
        // Equal weights 128: only the base and the far corner count:
        // (128 * 10 + 128 * 200 + 128) >> 8.
        { "equal weights", 128, 128, 128, 105 },
        { "base node", 0, 0, 0, 10 },
        { "far corner", 255, 255, 255, 200 },
    };
    // Along the path, each vertex is weighted by the drop from one sorted weight to the next: 256
    // - 200 = 56, 200 - 100 = 100, 100 - 40 = 60, then 40. They add up to 256, and the added 128
    // rounds the final shift.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        src.setRaw(VLE_CH_RED, c.r);
        src.setRaw(VLE_CH_GREEN, c.g);
        src.setRaw(VLE_CH_BLUE, c.b);
        ASSERT_EQ(d.interp.transformPixel(*src.cursor, *dst.cursor), VLE_SUCCESS);
        EXPECT_EQ(dst.get(VLE_CH_GREY), c.expected);
    }
}

// The branch-free order is a stable sort's, ties included, for every channel count: every
// tuple of weights drawn from a few values with repeats, at integer and real weights.
template <int K, class Weight> void checkSimplexOrder(const std::vector<Weight>& values)
{
    SCOPED_TRACE(testing::Message() << K << " channels");
    // The number of tuples is the value count raised to the power K: five values on four channels
    // make 625.
    size_t tuples = 1;
    for (int i = 0; i < K; ++i)
        tuples *= values.size();
    for (size_t t = 0; t < tuples; ++t) {
        Weight w[K];
        // The tuple number is read as digits in base values.size(), lowest first. With five
        // values, t = 7 gives w[0] = values[2] and w[1] = values[1].
        size_t rest = t;
        for (int i = 0; i < K; ++i, rest /= values.size())
            w[i] = values[rest % values.size()];
        int expected[K];
        for (int i = 0; i < K; ++i)
            expected[i] = i;
        // On a tie the stable sort keeps the lower channel first, so weights (128, 256, 128) give
        // the order 1, 0, 2. VL_SimplexOrder must agree on ties and not just on distinct weights.
        std::stable_sort(expected, expected + K, [&](int a, int b) { return w[a] > w[b]; });
        int order[K];
        VL_SimplexOrder(w, order);
        for (int i = 0; i < K; ++i)
            ASSERT_EQ(order[i], expected[i]) << "tuple " << t << ", place " << i;
    }
}

TEST(PixelInterpolatorTest, SimplexOrderIsAStableSortByFallingWeight)
{
    const std::vector<int32_t> integers { 0, 1, 128, 255, 256 };
    // The two middle values are neighbouring doubles, so a comparison with a tolerance would treat
    // them as a tie and fail here.
    const std::vector<double> reals { 0.0, 0.25, 0.5, 0.5000000000000001, 1.0 };
    checkSimplexOrder<1>(integers);
    checkSimplexOrder<2>(integers);
    checkSimplexOrder<3>(integers);
    checkSimplexOrder<4>(integers);
    checkSimplexOrder<3>(reals);
    checkSimplexOrder<4>(reals);
}

// An affine map is reproduced exactly by simplex interpolation, up to the rounding of the
// stored node values and of the fixed-point weights: any mistake in cell, vertex or weight
// choice shows as an error of the order of a node spacing.
struct AffineCase {
    const char* name;
    VLE_DIB_MODE inMode;
    // Points at one of the constant id lists at the top, which live as long as the program, so the
    // case owns nothing.
    const Ids* inIds;
    VLE_DIB_MODE outMode;
    const Ids* outIds;
    int32_t samples;
    VLE_DIB_MODE callerIn; ///< the caller's cursors may use another channel order and alpha
    VLE_DIB_MODE callerOut;
    // Adds alpha to both the source and the destination row.
    bool callerAlpha;
};

// y_o = 0.1 + sum_i c_oi x_i with distinct coefficients per input channel, staying in 0..1.
void affine(const double* x, double* y)
{
    // Each row sums to 0.85, so with the offset 0.1 the outputs lie between 0.1 and 0.95. They
    // never reach the clamp, which would break the affine relation.
    const double c[4][4] = {
        { 0.5, 0.2, 0.1, 0.05 },
        { 0.05, 0.6, 0.0, 0.2 },
        { 0.3, 0.0, 0.45, 0.1 },
        { 0.1, 0.1, 0.1, 0.55 },
    };
    // All four outputs are computed even if the format has fewer; the caller's array must have
    // room for four, and the functor ignores the surplus.
    for (int o = 0; o < 4; ++o)
        y[o] = 0.1 + c[o][0] * x[0] + c[o][1] * x[1] + c[o][2] * x[2] + c[o][3] * x[3];
}

// Fills a row with random pixels, transforms it in one call and compares each output with the
// affine function itself. The caller's rows may use another channel order than the table, as
// channels are addressed by identifier throughout.
template <typename T> void checkAffine(const AffineCase& c)
{
    SCOPED_TRACE(testing::Message() << c.name << ", " << int(depthOf<T>()) << " bits");
    const double full = fullScaleOf<T>();
    Direct<T> d(c.inMode, c.outMode);
    MapFunctor f(*c.inIds, *c.outIds, full, affine);
    ASSERT_EQ(d.create(c.samples, f), VLE_SUCCESS);

    constexpr size_t kPixels = 64;
    Row<T> src(c.callerIn, c.callerAlpha, kPixels);
    Row<T> dst(c.callerOut, c.callerAlpha, kPixels);
    // The fixed seed gives the same inputs on each run with a given standard library, so a failure
    // can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<double>> inputs(kPixels);
    for (size_t p = 0; p < kPixels; ++p) {
        src.at(p);
        for (VLE_DIB_COLOR_CHANNEL id : *c.inIds) {
            src.set(id, unit(random));
            // Records the element actually stored, not the random number asked for. At 8 bits that
            // rounding can shift the input by half a level, and the expected value has to follow
            // it.
            inputs[p].push_back(
                std::is_same_v<T, double> ? double(src.get(id)) : double(src.get(id)) / full);
        }
        if (c.callerAlpha) {
            dst.at(p);
            // Marks alpha with 1 so the check after the transform can tell that it was left alone.
            dst.setRaw(VLE_CH_ALPHA, Native<T>(1));
        }
    }
    // The loop above leaves the cursors on the last pixel; without this rewind the row call would
    // run past the end of the data.
    src.at(0);
    dst.at(0);
    ASSERT_EQ(d.interp.transformRow(*src.cursor, *dst.cursor, kPixels), VLE_SUCCESS);
    // A row call must leave the source cursor just behind the last pixel.
    EXPECT_EQ(src.cursor->getData(), src.data.data() + src.data.size());

    // Integer depths: half a step for the stored nodes, half for the final rounding, and a
    // little for the truncated weights.
    const double tolerance = std::is_same_v<T, double> ? 1e-9 : 1.5;
    for (size_t p = 0; p < kPixels; ++p) {
        dst.at(p);
        double x[4] = {};
        std::copy(inputs[p].begin(), inputs[p].end(), x);
        double y[4];
        affine(x, y);
        for (size_t o = 0; o < c.outIds->size(); ++o) {
            const double expected = full == 0.0 ? y[o] : y[o] * full;
            EXPECT_NEAR(double(dst.get((*c.outIds)[o])), expected, tolerance)
                << "pixel " << p << ", output " << o;
        }
        if (c.callerAlpha) {
            EXPECT_EQ(dst.get(VLE_CH_ALPHA), Native<T>(1)) << "alpha of pixel " << p;
        }
    }
}

TEST(PixelInterpolatorTest, AffineFunctionsAreReproducedBetweenNodes)
{
    // The sample counts fall as the input channels rise, since the table grows with their power:
    // CMYK with 7 samples already has 2401 nodes. Row lengths and tolerances are the same for each
    // case.
    const AffineCase cases[] = {
        { "grey to Lab", VLE_DIB_MODE_GREY, &kGreyIds, VLE_DIB_MODE_LAB, &kLabIds, 20,
            VLE_DIB_MODE_GREY, VLE_DIB_MODE_LAB, false },
        { "RGB to grey", VLE_DIB_MODE_RGB, &kRgbIds, VLE_DIB_MODE_GREY, &kGreyIds, 20,
            VLE_DIB_MODE_RGB, VLE_DIB_MODE_GREY, false },
        { "RGB to Lab, caller BGR with alpha", VLE_DIB_MODE_RGB, &kRgbIds, VLE_DIB_MODE_LAB,
            &kLabIds, 20, VLE_DIB_MODE_BGR, VLE_DIB_MODE_LAB, true },
        { "CMYK to CMYK", VLE_DIB_MODE_CMYK, &kCmykIds, VLE_DIB_MODE_CMYK, &kCmykIds, 7,
            VLE_DIB_MODE_CMYK, VLE_DIB_MODE_CMYK, false },
        { "Lab to CMYK with alpha", VLE_DIB_MODE_LAB, &kLabIds, VLE_DIB_MODE_CMYK, &kCmykIds, 9,
            VLE_DIB_MODE_LAB, VLE_DIB_MODE_CMYK, true },
    };
    for (const AffineCase& c : cases) {
        checkAffine<uint8_t>(c);
        checkAffine<uint16_t>(c);
        checkAffine<double>(c);
    }
}

// ---- out-of-range input -------------------------------------------------------------------

TEST(PixelInterpolatorTest, SixteenBitInputAboveFullScaleCountsAsFullScale)
{
    Direct<uint16_t> d(VLE_DIB_MODE_RGB, VLE_DIB_MODE_LAB);
    MapFunctor f(kRgbIds, kLabIds, 32768.0, curved);
    ASSERT_EQ(d.create(20, f), VLE_SUCCESS);
    Row<uint16_t> src(VLE_DIB_MODE_RGB, false, 2);
    Row<uint16_t> dst(VLE_DIB_MODE_LAB, false, 2);
    // The second pixel is the first with its two oversized channels cut to 32768. The third
    // channel, 1000, is not a node, so the two results are compared with each other instead of
    // with the function.
    const unsigned values[2][3] = { { 40000, 65535, 1000 }, { 32768, 32768, 1000 } };
    for (int p = 0; p < 2; ++p) {
        src.at(p);
        for (int c = 0; c < 3; ++c)
            src.setRaw(kRgbIds[c], values[p][c]);
    }
    src.at(0);
    dst.at(0);
    ASSERT_EQ(d.interp.transformRow(*src.cursor, *dst.cursor, 2), VLE_SUCCESS);
    // Three output elements per pixel put the second pixel's output o at index 3 + o.
    for (int o = 0; o < 3; ++o)
        EXPECT_EQ(dst.data[o], dst.data[3 + o]) << "output " << o;
}

TEST(PixelInterpolatorTest, RealInputIsLimitedToTheUnitRange)
{
    Direct<double> d(VLE_DIB_MODE_RGB, VLE_DIB_MODE_LAB);
    MapFunctor f(kRgbIds, kLabIds, 0.0, curved);
    ASSERT_EQ(d.create(20, f), VLE_SUCCESS);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double in[3];
        double limited[3];
    };
    // Each input is listed with the value it must act as: above 1 counts as 1, below 0 as 0, and
    // NaN as 0. NaN needs a rule of its own, as it fails ordinary range comparisons and could
    // otherwise end up in a table index.
    const Case cases[] = {
        { "exactly 1 is the last node", { 1.0, 1.0, 1.0 }, { 1.0, 1.0, 1.0 } },
        { "above 1", { 1.5, 1.0, 7.0 }, { 1.0, 1.0, 1.0 } },
        { "below 0", { -0.5, 1.0, -1e300 }, { 0.0, 1.0, 0.0 } },
        { "NaN", { nan, 1.0, nan }, { 0.0, 1.0, 0.0 } },
    };
    Row<double> src(VLE_DIB_MODE_RGB, false, 1);
    Row<double> dst(VLE_DIB_MODE_LAB, false, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i)
            src.setRaw(kRgbIds[i], c.in[i]);
        ASSERT_EQ(d.interp.transformPixel(*src.cursor, *dst.cursor), VLE_SUCCESS);
        // The limited inputs are nodes (0 or 1), where the table holds the function itself.
        for (int o = 0; o < 3; ++o)
            EXPECT_NEAR(dst.get(kLabIds[o]), f.stored(c.limited, o), 1e-12) << "output " << o;
    }
}

// ---- rows and table updates ---------------------------------------------------------------

struct RowCase {
    const char* name;
    VLE_DIB_MODE inMode;
    const Ids* inIds;
    VLE_DIB_MODE outMode;
    const Ids* outIds;
    VLE_DIB_MODE callerIn;
    VLE_DIB_MODE callerOut;
    // Applies to source and destination alike; the table itself is built without alpha.
    bool callerAlpha;
};

/// The row call over `src` (`pixels` long) gives every pixel what the pixel call gives it.
template <typename T>
void expectRowAsPixels(const Direct<T>& d, const RowCase& c, Row<T>& src, size_t pixels)
{
    // Both outputs get the same fill of 77, so an element that neither path writes, such as alpha,
    // still compares equal, while one that a single path writes normally stands out.
    Row<T> byRow(c.callerOut, c.callerAlpha, pixels);
    Row<T> byPixel(c.callerOut, c.callerAlpha, pixels);
    std::fill(byRow.data.begin(), byRow.data.end(), T(77));
    std::fill(byPixel.data.begin(), byPixel.data.end(), T(77));
    src.at(0);
    ASSERT_EQ(d.interp.transformRow(*src.cursor, *byRow.cursor, uint32_t(pixels)), VLE_SUCCESS);
    // Both cursors must finish one pixel past the end. The pixel loop below does not depend on
    // this, as it sets its cursors anew for each pixel.
    EXPECT_EQ(src.cursor->getData(), src.data.data() + src.data.size());
    EXPECT_EQ(byRow.cursor->getData(), byRow.data.data() + byRow.data.size());
    for (size_t p = 0; p < pixels; ++p) {
        src.at(p);
        byPixel.at(p);
        ASSERT_EQ(d.interp.transformPixel(*src.cursor, *byPixel.cursor), VLE_SUCCESS);
    }
    // Alpha elements are not the interpolator's: both keep the fill.
    EXPECT_EQ(byRow.data, byPixel.data);
}

/// A row gives every pixel what the pixel call gives it, whatever the caller's channel
/// order, alpha and row length; 16-bit inputs run past full scale too.
template <typename T> void checkRowEqualsPixels(const RowCase& c, size_t pixels, unsigned seed)
{
    SCOPED_TRACE(testing::Message()
        << c.name << ", " << int(depthOf<T>()) << " bits, " << pixels << " pixels");
    Direct<T> d(c.inMode, c.outMode);
    MapFunctor f(*c.inIds, *c.outIds, fullScaleOf<T>(), curved);
    // Eleven nodes leave most random inputs between nodes, so the comparison covers real
    // interpolation work and not just table reads.
    ASSERT_EQ(d.create(11, f), VLE_SUCCESS);
    Row<T> src(c.callerIn, c.callerAlpha, pixels);
    std::mt19937 random(seed);
    // Drawn as unsigned because the standard does not support 8-bit types in this distribution.
    // The 16-bit range runs to 65535, so about half of the values lie above the full scale of
    // 32768.
    std::uniform_int_distribution<unsigned> value(0, std::is_same_v<T, uint8_t> ? 255 : 65535);
    for (T& v : src.data)
        v = T(value(random));
    expectRowAsPixels(d, c, src, pixels);
}

TEST(PixelInterpolatorTest, RowsEqualPixelByPixelCalls)
{
    const RowCase cases[] = {
        { "RGB to Lab", VLE_DIB_MODE_RGB, &kRgbIds, VLE_DIB_MODE_LAB, &kLabIds, VLE_DIB_MODE_RGB,
            VLE_DIB_MODE_LAB, false },
        { "RGB to Lab, caller BGR with alpha", VLE_DIB_MODE_RGB, &kRgbIds, VLE_DIB_MODE_LAB,
            &kLabIds, VLE_DIB_MODE_BGR, VLE_DIB_MODE_LAB, true },
        { "Lab to RGB", VLE_DIB_MODE_LAB, &kLabIds, VLE_DIB_MODE_RGB, &kRgbIds, VLE_DIB_MODE_LAB,
            VLE_DIB_MODE_BGR, false },
        { "grey to Lab", VLE_DIB_MODE_GREY, &kGreyIds, VLE_DIB_MODE_LAB, &kLabIds,
            VLE_DIB_MODE_GREY, VLE_DIB_MODE_LAB, true },
        { "CMYK to RGB", VLE_DIB_MODE_CMYK, &kCmykIds, VLE_DIB_MODE_RGB, &kRgbIds,
            VLE_DIB_MODE_CMYK, VLE_DIB_MODE_RGB, true },
    };
    // Raised on each call, so the depths and row lengths do not all run on the same random
    // numbers.
    unsigned seed = 1;
    for (const RowCase& c : cases)
        for (const size_t pixels : { size_t(1), size_t(7), size_t(301) }) {
            checkRowEqualsPixels<uint8_t>(c, pixels, seed++);
            checkRowEqualsPixels<uint16_t>(c, pixels, seed++);
        }
}

TEST(PixelInterpolatorTest, SixteenBitThreeChannelRowsEqualPixelCallsAtEdgeValues)
{
    // The 16-bit rows of three channels into three run eight pixels at a time where the
    // processor allows: every row length around that, channels at the nodes, just beside
    // them, equal to each other (ties in the simplex order), at and above full scale.
    struct Case {
        RowCase row;
        int32_t samples;
    };
    const Case cases[] = {
        { { "RGB to Lab, 21 nodes", VLE_DIB_MODE_RGB, &kRgbIds, VLE_DIB_MODE_LAB, &kLabIds,
              VLE_DIB_MODE_RGB, VLE_DIB_MODE_LAB, false },
            21 },
        { { "Lab to RGB, caller BGR with alpha, 2 nodes", VLE_DIB_MODE_LAB, &kLabIds,
              VLE_DIB_MODE_RGB, &kRgbIds, VLE_DIB_MODE_LAB, VLE_DIB_MODE_BGR, true },
            2 },
        { { "RGB to Lab, caller BGR, 33 nodes", VLE_DIB_MODE_RGB, &kRgbIds, VLE_DIB_MODE_LAB,
              &kLabIds, VLE_DIB_MODE_BGR, VLE_DIB_MODE_LAB, false },
            33 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.name);
        Direct<uint16_t> d(c.row.inMode, c.row.outMode);
        MapFunctor f(*c.row.inIds, *c.row.outIds, 32768.0, curved);
        ASSERT_EQ(d.create(c.samples, f), VLE_SUCCESS);
        std::vector<unsigned> values = { 0, 1, 16383, 16384, 16385, 32767, 32768, 32769, 65535 };
        for (int32_t i = 1; i < c.samples - 1; ++i) {
            // Integer form of rounding i * 32768 / (n - 1) to nearest. With 21 nodes the first
            // inner node is (32768 + 10) / 20 = 1638. With 2 nodes there are no inner nodes and
            // the loop adds nothing.
            const auto node
                = unsigned((int64_t(i) * 32768 + (c.samples - 1) / 2) / (c.samples - 1));
            values.insert(values.end(), { node - 1, node, node + 1 });
        }
        // Pixels: every value on all three channels, then pairs with the third channel apart.
        std::vector<std::array<unsigned, 3>> pixels;
        for (const unsigned v : values)
            pixels.push_back({ v, v, v });
        // The inner loop takes one value in three to keep the list short: the 2-node table has 9
        // values and gets 9 + 9 * 3 * 3 = 90 pixels. The first two pushes tie different pairs of
        // channels, covering both places a tie can take in the order.
        for (size_t a = 0; a < values.size(); ++a)
            for (size_t b = 0; b < values.size(); b += 3) {
                pixels.push_back({ values[a], values[a], values[b] });
                pixels.push_back({ values[b], values[a], values[a] });
                pixels.push_back({ values[a], values[b], values[(a + b) % values.size()] });
            }
        // The short lengths sit on both sides of one and two blocks of eight, so block work and
        // leftover pixels are both met; the last one runs the full pixel list.
        for (const size_t length : { size_t(1), size_t(7), size_t(8), size_t(9), size_t(15),
                 size_t(16), size_t(17), pixels.size() }) {
            SCOPED_TRACE(testing::Message() << length << " pixels");
            Row<uint16_t> src(c.row.callerIn, c.row.callerAlpha, length);
            // The row starts at a different pixel of the list each time.
            for (size_t p = 0; p < length; ++p) {
                src.at(p);
                // The start is shifted by the row length, so a row of 8 begins at pixel 8. The
                // full-length row wraps round to pixel 0 and covers the whole list.
                const std::array<unsigned, 3>& px = pixels[(p + length) % pixels.size()];
                for (size_t i = 0; i < 3; ++i)
                    src.setRaw((*c.row.inIds)[i], px[i]);
            }
            expectRowAsPixels(d, c.row, src, length);
            // An ASSERT inside the helper returns from the helper alone, so the test has to look
            // for a fatal failure itself before it goes on.
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(PixelInterpolatorTest, EmptyRowIsRefusedWithoutMovingCursors)
{
    Direct<uint8_t> d(VLE_DIB_MODE_RGB, VLE_DIB_MODE_GREY);
    MapFunctor f(kRgbIds, kGreyIds, 255.0, [](const double* x, double* y) { y[0] = x[0]; });
    ASSERT_EQ(d.create(20, f), VLE_SUCCESS);
    Row<uint8_t> src(VLE_DIB_MODE_RGB, false, 1);
    Row<uint8_t> dst(VLE_DIB_MODE_GREY, false, 1);
    // A zero length is an error and not an empty success; callers with rows that may be empty have
    // to handle them before the call.
    EXPECT_EQ(d.interp.transformRow(*src.cursor, *dst.cursor, 0), VLE_BAD_ARGUMENT);
    EXPECT_EQ(src.cursor->getData(), src.data.data());
    EXPECT_EQ(dst.cursor->getData(), dst.data.data());
}

/// A functor with state its owner changes between table fills.
class OffsetFunctor : public PixelInterpolator::PixelFunctor {
public:
    VLE_ERROR_CODE operator()(const Pixel& input, Pixel& output) const override
    {
        unsigned v = 0;
        EXPECT_EQ(VLE_SUCCESS, input.getValue(v, VLE_CH_GREY));
        // Limited to 255 so that high grey levels plus the offset still fit an 8-bit element.
        // Green holds the bare offset, which shows directly which fill the table came from.
        EXPECT_EQ(VLE_SUCCESS, output.setValue(std::min(v + offset, 255u), VLE_CH_RED));
        EXPECT_EQ(VLE_SUCCESS, output.setValue(offset, VLE_CH_GREEN));
        EXPECT_EQ(VLE_SUCCESS, output.setValue(0u, VLE_CH_BLUE));
        return VLE_SUCCESS;
    }
    // Read on each call. A new value has no effect on a finished table until updateLUT() runs the
    // functor again.
    unsigned offset = 0;
};

TEST(PixelInterpolatorTest, UpdateLutRereadsTheFunctor)
{
    Direct<uint8_t> d(VLE_DIB_MODE_GREY, VLE_DIB_MODE_RGB);
    OffsetFunctor f;
    f.offset = 10;
    ASSERT_EQ(d.create(20, f), VLE_SUCCESS);
    Row<uint8_t> src(VLE_DIB_MODE_GREY, false, 1);
    Row<uint8_t> dst(VLE_DIB_MODE_RGB, false, 1);
    // Grey 100 is a node of the 256-node table, so the expected 110 and 150 are exact, with no
    // interpolation between levels.
    src.setRaw(VLE_CH_GREY, 100u);

    // Changed after the fill: the next transform must still give 100 + 10, and 100 + 50 appears
    // after updateLUT().
    f.offset = 50;
    ASSERT_EQ(d.interp.transformPixel(*src.cursor, *dst.cursor), VLE_SUCCESS);
    EXPECT_EQ(dst.get(VLE_CH_RED), 110u) << "the table keeps the last fill";
    ASSERT_EQ(d.interp.updateLUT(), VLE_SUCCESS);
    ASSERT_EQ(d.interp.transformPixel(*src.cursor, *dst.cursor), VLE_SUCCESS);
    EXPECT_EQ(dst.get(VLE_CH_RED), 150u);
    EXPECT_EQ(dst.get(VLE_CH_GREEN), 50u);
}

// ---- factory ------------------------------------------------------------------------------

TEST(PixelInterpolatorFactoryTest, InstantiatesByDepthAndRefusesOtherRecords)
{
    VLBasePixelInterpolatorFactory factory;
    EXPECT_EQ(factory.id(), VLC_PIXEL_INTERPOLATOR);
    EXPECT_TRUE(factory.internalOnly());
    MapFunctor f(kRgbIds, kGreyIds, 255.0, [](const double*, double* y) { y[0] = 0.0; });

    struct Case {
        const char* name;
        VLE_DIB_MODE inMode;
        uint8_t inDepth;
        VLE_DIB_MODE outMode;
        uint8_t outDepth;
        int expectedDepth; ///< 0: no object
    };
    const Case cases[] = {
        { "8 bits", VLE_DIB_MODE_RGB, 8, VLE_DIB_MODE_GREY, 8, 8 },
        { "16 bits", VLE_DIB_MODE_LAB, 16, VLE_DIB_MODE_HSV, 16, 16 },
        { "64 bits", VLE_DIB_MODE_CMYK, 64, VLE_DIB_MODE_YCBCR, 64, 64 },
        { "32 bits", VLE_DIB_MODE_RGB, 32, VLE_DIB_MODE_GREY, 32, 0 },
        { "different depths", VLE_DIB_MODE_RGB, 8, VLE_DIB_MODE_GREY, 16, 0 },
        { "indexed output", VLE_DIB_MODE_RGB, 8, VLE_DIB_MODE_INDEXED, 8, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormatPtr in = makeFormat(c.inMode, c.inDepth);
        FormatPtr out = makeFormat(c.outMode, c.outDepth);
        ASSERT_FALSE(in.isNull());
        ASSERT_FALSE(out.isNull());
        const CCParams_PixelInterpolator record(in, out, 20, f);
        SysComponent* object = factory.instantiate(&record);
        // Casting a null pointer gives null, so these checks fail both for a missing object and
        // for one of the wrong class.
        switch (c.expectedDepth) {
        case 0:
            EXPECT_EQ(object, nullptr);
            break;
        case 8:
            EXPECT_NE(dynamic_cast<VLPixInterpolator08*>(object), nullptr);
            break;
        case 16:
            EXPECT_NE(dynamic_cast<VLPixInterpolator16*>(object), nullptr);
            break;
        default:
            EXPECT_NE(dynamic_cast<VLPixInterpolator64*>(object), nullptr);
            break;
        }
        if (object) {
            EXPECT_TRUE(factory.ownsComponent(object));
            // The object goes back to the factory that made it and must not be deleted by the
            // caller.
            factory.dispose(object);
        }
    }
    EXPECT_EQ(factory.instantiate(nullptr), nullptr);
    FormatPtr rgb = makeFormat(VLE_DIB_MODE_RGB, 8);
    const CCParams_PixelInterpolator noInput(nullptr, rgb, 20, f);
    EXPECT_EQ(factory.instantiate(&noInput), nullptr);
    // The cache counts ten objects for each of the three classes, although one object of each was
    // used. Changing the pool's block size means changing this number too.
    EXPECT_EQ(factory.getCacheSize(),
        10
            * (sizeof(VLPixInterpolator08) + sizeof(VLPixInterpolator16)
                + sizeof(VLPixInterpolator64)));
    // By this point each object handed out has been disposed of, so the cache can drop to zero.
    factory.clearCache();
    EXPECT_EQ(factory.getCacheSize(), 0u);
}

TEST(PixelInterpolatorFactoryTest, FailedCreateStillReturnsToThePool)
{
    // An object whose create stopped before it made its formats goes back to its pool, and
    // the pool hands it out again (it serves the most recently released object first).
    VLBasePixelInterpolatorFactory factory;
    MapFunctor f(kRgbIds, kGreyIds, 255.0, [](const double*, double* y) { y[0] = 0.0; });
    FormatPtr in = makeFormat(VLE_DIB_MODE_RGB, 8);
    FormatPtr out = makeFormat(VLE_DIB_MODE_GREY, 8);
    FormatPtr wide = makeFormat(VLE_DIB_MODE_GREY, 16);
    const CCParams_PixelInterpolator record(in, out, 20, f);
    SysComponent* first = factory.instantiate(&record);
    ASSERT_NE(first, nullptr);
    // The output depth differs from the input, so create fails on a valid object. That object must
    // still be accepted by dispose() and be fit for reuse.
    EXPECT_EQ(first->create(CCParams_PixelInterpolator(in, wide, 20, f)), VLE_BAD_PIXEL_FORMAT);
    factory.dispose(first);
    SysComponent* again = factory.instantiate(&record);
    EXPECT_EQ(again, first);
    factory.dispose(again);
}

TEST(PixelInterpolatorFactoryTest, ApplicationMakesAndTakesBackInterpolators)
{
    MapFunctor f(kRgbIds, kGreyIds, 255.0, [](const double* x, double* y) { y[0] = x[1]; });
    FormatPtr in = makeFormat(VLE_DIB_MODE_RGB, 8);
    FormatPtr out = makeFormat(VLE_DIB_MODE_GREY, 8);
    SysCompAutoPtr<PixelInterpolator> interp(VL_CreatePixelInterpolator(in, out, 20, f));
    ASSERT_FALSE(interp.isNull());
    EXPECT_EQ(interp->id(), VLC_PIXEL_INTERPOLATOR);
    EXPECT_EQ(interp->clone(), nullptr);
    char* text = nullptr;
    EXPECT_EQ(interp->toString(text), VLE_NOT_IMPLEMENTED);
    EXPECT_EQ(interp->fromString("x"), VLE_NOT_IMPLEMENTED);

    FormatPtr wide = makeFormat(VLE_DIB_MODE_GREY, 16);
    // The application call throws when the formats do not match, where the factory's instantiate()
    // returns null and create() returns a code.
    EXPECT_THROW(VL_CreatePixelInterpolator(in, wide, 20, f), VLSysException);
}

// ---- threads ------------------------------------------------------------------------------

TEST(PixelInterpolatorThreadedTest, SharedInterpolatorTransformsOnFourThreads)
{
    // The grey path and the simplex path of one interpolator each, used by four threads at
    // once; every thread must get the single-threaded result.
    Direct<uint8_t> grey(VLE_DIB_MODE_GREY, VLE_DIB_MODE_LAB);
    Direct<uint16_t> rgb(VLE_DIB_MODE_RGB, VLE_DIB_MODE_LAB);
    MapFunctor fg(kGreyIds, kLabIds, 255.0, [](const double* x, double* y) {
        y[0] = x[0] * x[0];
        y[1] = 1.0 - x[0];
        y[2] = 0.5;
    });
    MapFunctor fr(kRgbIds, kLabIds, 32768.0, curved);
    ASSERT_EQ(grey.create(20, fg), VLE_SUCCESS);
    ASSERT_EQ(rgb.create(20, fr), VLE_SUCCESS);

    constexpr size_t kPixels = 512;
    // Rows and cursors are local to each run, because cursors move during a transform; the two
    // interpolators are the only objects shared between the threads.
    auto run = [&](std::vector<uint8_t>& greyOut, std::vector<uint16_t>& rgbOut) {
        Row<uint8_t> gs(VLE_DIB_MODE_GREY, false, kPixels);
        Row<uint8_t> gd(VLE_DIB_MODE_LAB, false, kPixels);
        Row<uint16_t> rs(VLE_DIB_MODE_RGB, false, kPixels);
        Row<uint16_t> rd(VLE_DIB_MODE_LAB, false, kPixels);
        for (size_t i = 0; i < kPixels; ++i) {
            gs.data[i] = uint8_t(i * 7);
            // The remainder by 32769 keeps values within 0 to 32768, full scale included. The
            // different factors vary the order of the three channels, and with it the path through
            // the cell.
            rs.data[i * 3] = uint16_t(i * 61 % 32769);
            rs.data[i * 3 + 1] = uint16_t(i * 97 % 32769);
            rs.data[i * 3 + 2] = uint16_t(i * 13 % 32769);
        }
        // Repeating the transforms makes it likelier that the threads overlap. Each pass writes
        // the same results again, so the pass count does not affect the comparison.
        for (int pass = 0; pass < 8; ++pass) {
            // The previous pass left the cursors at the end of the rows, so they must be rewound.
            for (auto* row : { &gs, &gd })
                row->at(0);
            for (auto* row : { &rs, &rd })
                row->at(0);
            EXPECT_EQ(VLE_SUCCESS, grey.interp.transformRow(*gs.cursor, *gd.cursor, kPixels));
            EXPECT_EQ(VLE_SUCCESS, rgb.interp.transformRow(*rs.cursor, *rd.cursor, kPixels));
        }
        greyOut = gd.data;
        rgbOut = rd.data;
    };
    std::vector<uint8_t> greyExpected;
    std::vector<uint16_t> rgbExpected;
    // The reference result comes from a run on this thread before the others start.
    run(greyExpected, rgbExpected);

    // Each thread writes to its own pair of vectors, so no lock is needed.
    std::vector<uint8_t> greyOut[4];
    std::vector<uint16_t> rgbOut[4];
    std::vector<std::thread> threads;
    // The index is captured by value: the loop changes t while threads are starting, and a
    // reference could read another thread's index.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { run(greyOut[t], rgbOut[t]); });
    // Joining comes before the comparison, as the results may be read safely only once their
    // threads have finished.
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(greyOut[t], greyExpected) << "thread " << t;
        EXPECT_EQ(rgbOut[t], rgbExpected) << "thread " << t;
    }
}

} // namespace
