/*
 * Checks the colour conversions between sRGB, grey and Lab in two layers: functors that compute
 * one pixel directly, and cached interpolators that sample such a functor on a grid. Single pixels
 * go through small owning cursors; getColorModelInterpolator must have made a cache entry before
 * its getter returns anything but null. At the grid nodes the tables are held against the
 * functors, between the nodes against LittleCMS in doubles. The last test lets four threads make
 * and use the same entries at once.
 */
#include "VLColorModel.h"

#include "Pixel.h"
#include "PixelFormat.h"
#include "PixelInterpolator.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLErrors.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <barrier>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

namespace vl_color_model_test {
using namespace VL;

using FormatPtr = SysCompAutoPtr<PixelFormat>;
using PixelPtr = SysCompAutoPtr<Pixel>;
using Triple = std::array<double, 3>;

// Left undefined on purpose of use: a depth without a specialisation below does not compile.
template <int Depth> struct DepthTraits;
template <> struct DepthTraits<8> {
    using Element = uint8_t;
    // Held as double so that unit values can be scaled by it without an integer division.
    static constexpr double kFull = 255.0;
};
template <> struct DepthTraits<16> {
    using Element = uint16_t;
    // Full scale is 32768, so a 16-bit element holds values above it that are not valid levels.
    static constexpr double kFull = 32768.0;
};
template <> struct DepthTraits<32> {
    using Element = uint32_t;
    // 1073741824 is 2 to the power of 30, which leaves headroom in the 32-bit element.
    static constexpr double kFull = 1073741824.0;
};
template <> struct DepthTraits<64> {
    using Element = double;
    // Real pixels are already unit values, so scaling by this changes nothing.
    static constexpr double kFull = 1.0;
};

/// One pixel of a format, without alpha unless asked, under its own cursor.
template <int Depth> struct OnePixel {
    using E = typename DepthTraits<Depth>::Element;
    using Native = std::conditional_t<Depth == 64, double, unsigned>;
    // Declared before the cursor because members are initialised in this order and the cursor is
    // made from the format.
    FormatPtr format;
    PixelPtr cursor;
    // Room for four colour channels and alpha. The zeros matter: comparisons over three elements
    // also cover formats with fewer channels, whose spare elements stay 0.
    E data[5] = {};

    explicit OnePixel(VLE_DIB_MODE mode, bool alpha = false)
        : format(VL_CreatePixelFormat(mode, uint8_t(Depth), alpha, false, true))
        , cursor(VL_CreatePixel(format, nullptr))
    {
        // The cursor now points into this object's own array, so the object has to stay where it
        // is; a copied cursor would still refer to the old array.
        EXPECT_EQ(VLE_SUCCESS, cursor->attach(data));
    }
    // Ids and values are paired by position, so v needs at least as many values as there are ids.
    void set(std::initializer_list<VLE_DIB_COLOR_CHANNEL> ids, std::initializer_list<Native> v)
    {
        auto value = v.begin();
        for (VLE_DIB_COLOR_CHANNEL id : ids)
            EXPECT_EQ(VLE_SUCCESS, cursor->setValue(*value++, id));
    }
    Native get(VLE_DIB_COLOR_CHANNEL id) const
    {
        Native v {};
        EXPECT_EQ(VLE_SUCCESS, cursor->getValue(v, id));
        return v;
    }
};

// ---- functors -----------------------------------------------------------------------------

TEST(ColorModelTest, EightBitFunctorsGiveThePublishedValues)
{
    OnePixel<8> rgb(VLE_DIB_MODE_RGB);
    OnePixel<8> grey(VLE_DIB_MODE_GREY);
    OnePixel<8> lab(VLE_DIB_MODE_LAB);
    const auto& toGrey = *VLColorInterpolators::getFn08_sRGB_Greyscale();
    struct Case {
        const char* name;
        unsigned r, g, b;
        unsigned grey;
    };
    // Grey is the sRGB-encoded D50 luminance, cast with trunc(x * 255.9999).
    const Case cases[] = {
        { "white", 255, 255, 255, 255 },
        { "black", 0, 0, 0, 0 },
        { "red", 255, 0, 0, 130 },
        { "green", 0, 255, 0, 221 },
        { "grey 128", 128, 128, 128, 128 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Greys map to themselves: 128 / 255 * 255.9999 = 128.5, cut to 128. Red and green show
        // the unequal weights of the channels in the luminance.
        rgb.set({ VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE }, { c.r, c.g, c.b });
        ASSERT_EQ(toGrey(*rgb.cursor, *grey.cursor), VLE_SUCCESS);
        EXPECT_EQ(grey.get(VLE_CH_GREY), c.grey);
    }

    // Red is L* 54.29, a* 80.81, b* 69.89 (D50): in unit-range encoding 138, 208, 197.
    rgb.set({ VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE }, { 255u, 0u, 0u });
    ASSERT_EQ((*VLColorInterpolators::getFn08_sRGB_Lab())(*rgb.cursor, *lab.cursor), VLE_SUCCESS);
    // The cast cuts instead of rounding: L* gives 0.5429 * 255.9999 = 138.98, hence 138, and a*
    // gives 208.81 / 255.996 * 255.9999 = 208.8, hence 208.
    EXPECT_EQ(lab.get(VLE_CH_L), 138u);
    EXPECT_EQ(lab.get(VLE_CH_A), 208u);
    EXPECT_EQ(lab.get(VLE_CH_B), 197u);

    grey.set({ VLE_CH_GREY }, { 255u });
    ASSERT_EQ(
        (*VLColorInterpolators::getFn08_Greyscale_Lab())(*grey.cursor, *lab.cursor), VLE_SUCCESS);
    // White has full L* and neutral a* and b*; (0 + 128) / 255.996 * 255.9999 is just above 128
    // and so cuts to 128, not 127.
    EXPECT_EQ(lab.get(VLE_CH_L), 255u);
    EXPECT_EQ(lab.get(VLE_CH_A), 128u);
    EXPECT_EQ(lab.get(VLE_CH_B), 128u);
}

// A cursor without the channels a functor reads gives VLE_BAD_ARGUMENT and nothing written; so does
// an output cursor without the channels it writes.
template <int Depth>
void checkMissingChannels(const PixelInterpolator::PixelFunctor& labToRgb,
    const PixelInterpolator::PixelFunctor& rgbToLab)
{
    SCOPED_TRACE(testing::Message() << Depth << " bits");
    using E = typename DepthTraits<Depth>::Element;
    OnePixel<Depth> rgb(VLE_DIB_MODE_RGB);
    OnePixel<Depth> grey(VLE_DIB_MODE_GREY);
    // A value other than zero, so that an output cleared before the refusal would be noticed as
    // well.
    const E sentinel = E(7);
    std::fill(std::begin(rgb.data), std::end(rgb.data), sentinel);
    // The grey cursor has none of the channels L, a and b, so the source side is refused before
    // the output is touched.
    EXPECT_EQ(labToRgb(*grey.cursor, *rgb.cursor), VLE_BAD_ARGUMENT);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rgb.data[i], sentinel) << "element " << i;
    // Here the source is complete and the output lacks L, a and b.
    EXPECT_EQ(rgbToLab(*rgb.cursor, *grey.cursor), VLE_BAD_ARGUMENT);
}

TEST(ColorModelTest, MissingChannelsAreRefused)
{
    checkMissingChannels<8>(
        *VLColorInterpolators::getFn08_Lab_sRGB(), *VLColorInterpolators::getFn08_sRGB_Lab());
    checkMissingChannels<16>(
        *VLColorInterpolators::getFn16_Lab_sRGB(), *VLColorInterpolators::getFn16_sRGB_Lab());
    // The functors exist at 32 bits too, although the cache refuses the 32-bit pairs in the test
    // further down.
    checkMissingChannels<32>(
        *VLColorInterpolators::getFn32_Lab_sRGB(), *VLColorInterpolators::getFn32_sRGB_Lab());
    checkMissingChannels<64>(
        *VLColorInterpolators::getFn64_Lab_sRGB(), *VLColorInterpolators::getFn64_sRGB_Lab());
}

// ---- the cache ----------------------------------------------------------------------------

FormatPtr makeFormat(VLE_DIB_MODE mode, uint8_t depth, bool alpha = false)
{
    return FormatPtr(VL_CreatePixelFormat(mode, depth, alpha, false, true));
}

VLE_ERROR_CODE request(VLE_DIB_MODE from, VLE_DIB_MODE to, uint8_t depth, bool alpha = false)
{
    FormatPtr a = makeFormat(from, depth, alpha);
    FormatPtr b = makeFormat(to, depth, alpha);
    // Both formats are released on return, while the entry made here is used later with other
    // cursors, so it must not depend on them.
    return getColorModelInterpolator(*a, *b);
}

// The cache serves a fixed set of conversions. Depth 32, changes of channel order alone, equal
// models and further models are answered with an error code instead of an entry.
TEST(ColorModelTest, PairsWithoutEntryAnswerNoConversionPath)
{
    struct Case {
        const char* name;
        VLE_DIB_MODE from;
        VLE_DIB_MODE to;
        uint8_t depth;
    };
    const Case cases[] = {
        { "32-bit RGB to Lab", VLE_DIB_MODE_RGB, VLE_DIB_MODE_LAB, 32 },
        { "32-bit grey to Lab", VLE_DIB_MODE_GREY, VLE_DIB_MODE_LAB, 32 },
        { "grey to RGB", VLE_DIB_MODE_GREY, VLE_DIB_MODE_RGB, 8 },
        { "RGB to BGR", VLE_DIB_MODE_RGB, VLE_DIB_MODE_BGR, 8 },
        { "Lab to Lab", VLE_DIB_MODE_LAB, VLE_DIB_MODE_LAB, 16 },
        { "CMYK to Lab", VLE_DIB_MODE_CMYK, VLE_DIB_MODE_LAB, 8 },
        { "RGB to YCbCr", VLE_DIB_MODE_RGB, VLE_DIB_MODE_YCBCR, 16 },
        { "HSV to RGB", VLE_DIB_MODE_HSV, VLE_DIB_MODE_RGB, 64 },
        { "indexed to grey", VLE_DIB_MODE_INDEXED, VLE_DIB_MODE_GREY, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(request(c.from, c.to, c.depth), VLE_NO_CONVERSION_PATH);
    }
    // Both sides must have the same depth; a supported pair such as RGB to Lab does not help when
    // one side has 8 bits and the other 16.
    FormatPtr rgb8 = makeFormat(VLE_DIB_MODE_RGB, 8);
    FormatPtr lab16 = makeFormat(VLE_DIB_MODE_LAB, 16);
    EXPECT_EQ(getColorModelInterpolator(*rgb8, *lab16), VLE_NO_CONVERSION_PATH);
}

TEST(ColorModelTest, EntryIsMadeOnceAndServesBothRgbOrders)
{
    // An earlier test of this process may have made the entry.
    resetColorModelCacheForTests();
    ASSERT_EQ(VLColorInterpolators::getPI16_Lab_sRGB(), nullptr);
    // This makes the opposite direction at the same depth, and the Lab to RGB entry has to stay
    // empty.
    EXPECT_EQ(request(VLE_DIB_MODE_BGR, VLE_DIB_MODE_LAB, 16), VLE_SUCCESS);
    EXPECT_EQ(VLColorInterpolators::getPI16_Lab_sRGB(), nullptr);

    ASSERT_EQ(request(VLE_DIB_MODE_LAB, VLE_DIB_MODE_BGR, 16, true), VLE_SUCCESS);
    const PixelInterpolator* made = VLColorInterpolators::getPI16_Lab_sRGB();
    ASSERT_NE(made, nullptr);
    // 21 nodes per channel, the grid size the node test below relies on.
    EXPECT_EQ(made->getSamplesPerChannel(), 21);
    EXPECT_EQ(request(VLE_DIB_MODE_LAB, VLE_DIB_MODE_BGR, 16), VLE_SUCCESS);
    EXPECT_EQ(request(VLE_DIB_MODE_LAB, VLE_DIB_MODE_RGB, 16), VLE_SUCCESS);
    // The same address after requests with and without alpha and in both channel orders: neither
    // is part of what identifies an entry.
    EXPECT_EQ(VLColorInterpolators::getPI16_Lab_sRGB(), made);
}

struct Entry {
    const char* name;
    VLE_DIB_MODE from;
    VLE_DIB_MODE to;
    int depth;
    // A getter rather than the interpolator itself, because the entry does not exist yet when the
    // table of cases is filled; it is called after the request.
    const PixelInterpolator* (*entry)();
    // This pointer, in contrast, is fetched while the table of cases is initialised, before the
    // first test runs.
    const PixelInterpolator::PixelFunctor* functor;
};

using CI = VLColorInterpolators;
const VLE_DIB_MODE kGrey = VLE_DIB_MODE_GREY;
const VLE_DIB_MODE kRgb = VLE_DIB_MODE_RGB;
const VLE_DIB_MODE kBgr = VLE_DIB_MODE_BGR;
const VLE_DIB_MODE kLab = VLE_DIB_MODE_LAB;

// Five conversions at three depths give 15 rows. RGB and BGR are mixed among them, since both
// orders share an entry.
const Entry kEntries[] = {
    { "RGB to grey", kRgb, kGrey, 8, &CI::getPI08_sRGB_Greyscale, CI::getFn08_sRGB_Greyscale() },
    { "RGB to grey", kBgr, kGrey, 16, &CI::getPI16_sRGB_Greyscale, CI::getFn16_sRGB_Greyscale() },
    { "RGB to grey", kRgb, kGrey, 64, &CI::getPI64_sRGB_Greyscale, CI::getFn64_sRGB_Greyscale() },
    { "grey to Lab", kGrey, kLab, 8, &CI::getPI08_Greyscale_Lab, CI::getFn08_Greyscale_Lab() },
    { "grey to Lab", kGrey, kLab, 16, &CI::getPI16_Greyscale_Lab, CI::getFn16_Greyscale_Lab() },
    { "grey to Lab", kGrey, kLab, 64, &CI::getPI64_Greyscale_Lab, CI::getFn64_Greyscale_Lab() },
    { "Lab to grey", kLab, kGrey, 8, &CI::getPI08_Lab_Greyscale, CI::getFn08_Lab_Greyscale() },
    { "Lab to grey", kLab, kGrey, 16, &CI::getPI16_Lab_Greyscale, CI::getFn16_Lab_Greyscale() },
    { "Lab to grey", kLab, kGrey, 64, &CI::getPI64_Lab_Greyscale, CI::getFn64_Lab_Greyscale() },
    { "RGB to Lab", kBgr, kLab, 8, &CI::getPI08_sRGB_Lab, CI::getFn08_sRGB_Lab() },
    { "RGB to Lab", kRgb, kLab, 16, &CI::getPI16_sRGB_Lab, CI::getFn16_sRGB_Lab() },
    { "RGB to Lab", kBgr, kLab, 64, &CI::getPI64_sRGB_Lab, CI::getFn64_sRGB_Lab() },
    { "Lab to RGB", kLab, kRgb, 8, &CI::getPI08_Lab_sRGB, CI::getFn08_Lab_sRGB() },
    { "Lab to RGB", kLab, kBgr, 16, &CI::getPI16_Lab_sRGB, CI::getFn16_Lab_sRGB() },
    { "Lab to RGB", kLab, kRgb, 64, &CI::getPI64_Lab_sRGB, CI::getFn64_Lab_sRGB() },
};

// Each entry samples the functor of its conversion and depth: at the nodes of its grid the
// cached table gives exactly what the functor gives.
template <int Depth> void checkEntryAtNodes(const Entry& e)
{
    // Has to come first: the getter returns null until the pair has been requested.
    ASSERT_EQ(request(e.from, e.to, uint8_t(Depth)), VLE_SUCCESS);
    const PixelInterpolator* interp = e.entry();
    ASSERT_NE(interp, nullptr);
    OnePixel<Depth> in(e.from);
    OnePixel<Depth> viaTable(e.to);
    OnePixel<Depth> direct(e.to);
    // The number of nodes per channel: a grey source is a single channel with 256 nodes, the
    // three-channel sources have 21.
    const int n = e.from == kGrey ? 256 : 21;
    // Integer nodes are rounded to the nearest level. At 8 bits the step is 255 / 20 = 12.75, so
    // node 3 is 38.25 and becomes 38, and node 10 is 127.5 and becomes 128.
    auto node = [&](int i) {
        if constexpr (Depth == 64)
            return double(i) / (n - 1);
        else
            return unsigned(std::floor(i * DepthTraits<Depth>::kFull / (n - 1) + 0.5));
    };
    // Black, full scale and the middle of the grid, then three nodes with unequal channels, which
    // would expose swapped axes. For grey the last index times 12 stays within the 256 nodes, at
    // most 20 * 12 = 240.
    const int picks[][3] = { { 0, 0, 0 }, { 20, 20, 20 }, { 10, 10, 10 }, { 3, 11, 17 },
        { 18, 1, 7 }, { 9, 20, 2 } };
    for (const auto& pick : picks) {
        if (e.from == kGrey)
            in.set({ VLE_CH_GREY }, { node(pick[2] * 12) });
        else if (e.from == kLab)
            in.set(
                { VLE_CH_L, VLE_CH_A, VLE_CH_B }, { node(pick[0]), node(pick[1]), node(pick[2]) });
        else
            in.set({ VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE },
                { node(pick[0]), node(pick[1]), node(pick[2]) });
        ASSERT_EQ(interp->transformPixel(*in.cursor, *viaTable.cursor), VLE_SUCCESS);
        ASSERT_EQ((*e.functor)(*in.cursor, *direct.cursor), VLE_SUCCESS);
        // Raw elements can be compared because both outputs share one format. A grey output fills
        // the first; the others are zero on both sides.
        for (int c = 0; c < 3; ++c) {
            if constexpr (Depth == 64) {
                // Real tables still sum weighted nodes in floating point, so a tiny difference is
                // allowed; integer depths must match exactly.
                EXPECT_NEAR(viaTable.data[c], direct.data[c], 1e-12) << "element " << c;
            } else {
                EXPECT_EQ(viaTable.data[c], direct.data[c]) << "element " << c;
            }
        }
    }
}

TEST(ColorModelTest, EveryEntrySamplesItsOwnFunctor)
{
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(testing::Message() << e.name << ", " << e.depth << " bits");
        // The depth is a run-time field but a template argument below, so each value needs its own
        // call. The default case stands for 64, the one other depth in the table.
        switch (e.depth) {
        case 8:
            checkEntryAtNodes<8>(e);
            break;
        case 16:
            checkEntryAtNodes<16>(e);
            break;
        default:
            checkEntryAtNodes<64>(e);
            break;
        }
    }
}

// White, black and the middle grey lie on the tables' nodes: Lab to RGB through the cache keeps
// them neutral and exact, and RGB white survives the round trip through Lab.
template <int Depth>
void checkNeutralAxis(const PixelInterpolator* (*toRgb)(), const PixelInterpolator* (*toLab)())
{
    SCOPED_TRACE(testing::Message() << Depth << " bits");
    // Both directions are requested up front, because the getters passed in are dereferenced below
    // without a null check.
    ASSERT_EQ(request(kLab, kRgb, uint8_t(Depth)), VLE_SUCCESS);
    ASSERT_EQ(request(kRgb, kLab, uint8_t(Depth)), VLE_SUCCESS);
    using Native = typename OnePixel<Depth>::Native;
    const Native full = Native(DepthTraits<Depth>::kFull);
    // a* = b* = 0 in each depth's encoding: 128 at 8 bits (a + 128), half scale otherwise.
    const Native zeroAb = Depth == 8 ? Native(128) : Native(full / 2);
    // At 64 bits half scale decodes to 0.5 * 255.996 - 128 = -0.002 instead of exactly 0, so the
    // real depth gets a tolerance of 1e-4 while the integer depths must hit the level.
    OnePixel<Depth> lab(kLab);
    OnePixel<Depth> rgb(kRgb);
    OnePixel<Depth> back(kRgb);
    const struct {
        const char* name;
        Native l;
        Native rgb;
    } cases[] = { { "white", full, full }, { "black", Native(0), Native(0) } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lab.set({ VLE_CH_L, VLE_CH_A, VLE_CH_B }, { c.l, zeroAb, zeroAb });
        ASSERT_EQ(toRgb()->transformPixel(*lab.cursor, *rgb.cursor), VLE_SUCCESS);
        for (VLE_DIB_COLOR_CHANNEL id : { VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE })
            EXPECT_NEAR(double(rgb.get(id)), double(c.rgb), Depth == 64 ? 1e-4 : 0.0) << id;

        rgb.set({ VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE }, { c.rgb, c.rgb, c.rgb });
        // The second half starts from RGB instead, and its Lab result feeds the way back, so
        // errors of both tables would add up in the last check.
        ASSERT_EQ(toLab()->transformPixel(*rgb.cursor, *lab.cursor), VLE_SUCCESS);
        ASSERT_EQ(toRgb()->transformPixel(*lab.cursor, *back.cursor), VLE_SUCCESS);
        for (VLE_DIB_COLOR_CHANNEL id : { VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE })
            EXPECT_NEAR(double(back.get(id)), double(c.rgb), Depth == 64 ? 1e-4 : 0.0) << id;
    }
    // The middle grey stays grey, though not exactly at its start.
    rgb.set({ VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE }, { zeroAb, zeroAb, zeroAb });
    ASSERT_EQ(toLab()->transformPixel(*rgb.cursor, *lab.cursor), VLE_SUCCESS);
    ASSERT_EQ(toRgb()->transformPixel(*lab.cursor, *back.cursor), VLE_SUCCESS);
    // The channels are compared with each other and not with the starting value: a shift in
    // brightness is accepted, a colour cast beyond one level is not.
    EXPECT_NEAR(
        double(back.get(VLE_CH_RED)), double(back.get(VLE_CH_GREEN)), Depth == 64 ? 1e-4 : 1.0);
    EXPECT_NEAR(
        double(back.get(VLE_CH_BLUE)), double(back.get(VLE_CH_GREEN)), Depth == 64 ? 1e-4 : 1.0);
}

TEST(ColorModelTest, NeutralColoursStayNeutralThroughTheCache)
{
    // The Lab to RGB getter comes first. Both parameters have the same type, so the compiler would
    // not notice an exchange.
    checkNeutralAxis<8>(&CI::getPI08_Lab_sRGB, &CI::getPI08_sRGB_Lab);
    checkNeutralAxis<16>(&CI::getPI16_Lab_sRGB, &CI::getPI16_sRGB_Lab);
    checkNeutralAxis<64>(&CI::getPI64_Lab_sRGB, &CI::getPI64_sRGB_Lab);
}

// ---- accuracy against LittleCMS ------------------------------------------------------------

// LittleCMS in doubles, unoptimised, relative colorimetric: sRGB, a D50 Lab profile and a grey
// profile whose tone curve is the sRGB curve (its grey is the sRGB-encoded luminance).
class LcmsReference {
public:
    LcmsReference()
    {
        // Parameters of the LittleCMS curve of type 4: ((x + 0.055) / 1.055) ^ 2.4 from 0.04045
        // upwards and x / 12.92 below. Both branches give about 0.00313 at the joint.
        const cmsFloat64Number srgbCurve[5]
            = { 2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045 };
        cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
        m_rgb = cmsCreate_sRGBProfile();
        m_lab = cmsCreateLab4Profile(cmsD50_xyY());
        m_grey = cmsCreateGrayProfile(cmsD50_xyY(), curve);
        // The grey profile keeps its own copy of the curve, so this one can be freed at once.
        cmsFreeToneCurve(curve);
        m_rgbToLab = make(m_rgb, TYPE_RGB_DBL, m_lab, TYPE_Lab_DBL);
        m_labToRgb = make(m_lab, TYPE_Lab_DBL, m_rgb, TYPE_RGB_DBL);
        m_rgbToGrey = make(m_rgb, TYPE_RGB_DBL, m_grey, TYPE_GRAY_DBL);
        m_labToGrey = make(m_lab, TYPE_Lab_DBL, m_grey, TYPE_GRAY_DBL);
        m_greyToLab = make(m_grey, TYPE_GRAY_DBL, m_lab, TYPE_Lab_DBL);
    }
    ~LcmsReference()
    {
        // A transform that could not be created is null and must not be passed to
        // cmsDeleteTransform.
        for (cmsHTRANSFORM t : { m_rgbToLab, m_labToRgb, m_rgbToGrey, m_labToGrey, m_greyToLab })
            if (t)
                cmsDeleteTransform(t);
        for (cmsHPROFILE p : { m_rgb, m_lab, m_grey })
            cmsCloseProfile(p);
    }
    // The object owns raw handles; a copy would release them a second time.
    LcmsReference(const LcmsReference&) = delete;
    LcmsReference& operator=(const LcmsReference&) = delete;

    // To be asked before the first conversion, since the calls below hand the transforms to
    // LittleCMS unchecked.
    bool valid() const
    {
        return m_rgbToLab && m_labToRgb && m_rgbToGrey && m_labToGrey && m_greyToLab;
    }
    /// RGB and grey 0..1; Lab as L* 0..100, a* and b* about -128..127.
    Triple lab(const Triple& rgb) const { return run3(m_rgbToLab, rgb.data()); }
    Triple rgb(const Triple& lab) const { return run3(m_labToRgb, lab.data()); }
    Triple labOfGrey(double grey) const { return run3(m_greyToLab, &grey); }
    double grey(const Triple& rgb) const { return run1(m_rgbToGrey, rgb.data()); }
    double greyOfLab(const Triple& lab) const { return run1(m_labToGrey, lab.data()); }

private:
    static cmsHTRANSFORM make(
        cmsHPROFILE from, cmsUInt32Number fromFormat, cmsHPROFILE to, cmsUInt32Number toFormat)
    {
        // Without cmsFLAGS_NOOPTIMIZE LittleCMS may replace the calculation by a sampled table of
        // its own, and the reference would carry the same kind of error that is being measured.
        return cmsCreateTransform(
            from, fromFormat, to, toFormat, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    }
    // Reads as many doubles as the source format has channels, which is why a pointer to a single
    // grey value is enough here; the output is always three wide.
    static Triple run3(cmsHTRANSFORM t, const double* in)
    {
        Triple out {};
        cmsDoTransform(t, in, out.data(), 1);
        return out;
    }
    static double run1(cmsHTRANSFORM t, const double* in)
    {
        double out = 0.0;
        cmsDoTransform(t, in, &out, 1);
        return out;
    }

    cmsHPROFILE m_rgb = nullptr;
    cmsHPROFILE m_lab = nullptr;
    cmsHPROFILE m_grey = nullptr;
    cmsHTRANSFORM m_rgbToLab = nullptr;
    cmsHTRANSFORM m_labToRgb = nullptr;
    cmsHTRANSFORM m_rgbToGrey = nullptr;
    cmsHTRANSFORM m_labToGrey = nullptr;
    cmsHTRANSFORM m_greyToLab = nullptr;
};

// The unit-range Lab encoding of the framework's Lab pixels.
Triple labToUnit(const Triple& lab)
{
    // L* is divided by 100, while a* and b* are shifted by 128 first, so neutral colours land near
    // 0.5: 128 / 255.996 = 0.50001.
    return { lab[0] / 100.0, (lab[1] + 128.0) / 255.9960937, (lab[2] + 128.0) / 255.9960937 };
}
Triple unitToLab(const Triple& u)
{
    // The exact reverse of labToUnit, with the same constants; changing one without the other
    // would show up as an error of the tables.
    return { u[0] * 100.0, u[1] * 255.9960937 - 128.0, u[2] * 255.9960937 - 128.0 };
}

double deltaE(const Triple& p, const Triple& q)
{
    // The plain Euclidean distance in Lab, which is dE76.
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

double maxAbs(const Triple& p, const Triple& q)
{
    // The largest difference in one channel, so an error in a single channel is not averaged away.
    return std::max({ std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2]) });
}

/// Runs a cached interpolator of depth Depth on one colour given as unit values (channels
/// in the order of `inIds`), returning unit values in the order of `outIds`. Integer depths
/// round the inputs to their grid.
template <int Depth> class CachedRun {
public:
    CachedRun(VLE_DIB_MODE from, VLE_DIB_MODE to, const PixelInterpolator* (*entry)())
        : m_in(from)
        , m_out(to)
    {
        // The request must precede the getter. If it fails, m_interp stays null and ready() says
        // so; the call operator does not check again.
        EXPECT_EQ(request(from, to, uint8_t(Depth)), VLE_SUCCESS);
        m_interp = entry();
    }
    bool ready() const { return m_interp != nullptr; }

    /// Rounds unit values to this depth's grid.
    static double quantise(double unit)
    {
        if constexpr (Depth == 64)
            return unit;
        else
            return std::round(std::clamp(unit, 0.0, 1.0) * DepthTraits<Depth>::kFull)
                / DepthTraits<Depth>::kFull;
    }

    Triple operator()(const std::vector<VLE_DIB_COLOR_CHANNEL>& inIds, const Triple& in,
        const std::vector<VLE_DIB_COLOR_CHANNEL>& outIds)
    {
        // The id list decides how much of the input is read: for grey that is the first element,
        // and the rest is ignored.
        for (size_t i = 0; i < inIds.size(); ++i) {
            if constexpr (Depth == 64)
                EXPECT_EQ(VLE_SUCCESS, m_in.cursor->setValue(in[i], inIds[i]));
            else
                EXPECT_EQ(VLE_SUCCESS,
                    m_in.cursor->setValue(
                        unsigned(quantise(in[i]) * DepthTraits<Depth>::kFull + 0.5), inIds[i]));
        }
        EXPECT_EQ(VLE_SUCCESS, m_interp->transformPixel(*m_in.cursor, *m_out.cursor));
        // Channels that are not asked for stay 0, so a grey result stands in the first element
        // alone.
        Triple out {};
        for (size_t o = 0; o < outIds.size(); ++o)
            out[o] = double(m_out.get(outIds[o])) / DepthTraits<Depth>::kFull;
        return out;
    }

private:
    OnePixel<Depth> m_in;
    OnePixel<Depth> m_out;
    const PixelInterpolator* m_interp = nullptr;
};

// Values are addressed by channel id, so element 0 of a triple is red whether the pixels are
// stored as RGB or BGR.
const std::vector<VLE_DIB_COLOR_CHANNEL> kRgbIds { VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE };
const std::vector<VLE_DIB_COLOR_CHANNEL> kLabIds { VLE_CH_L, VLE_CH_A, VLE_CH_B };
const std::vector<VLE_DIB_COLOR_CHANNEL> kGreyIds { VLE_CH_GREY };

/// An RGB lattice that avoids the grid nodes, so that values between nodes are measured.
std::vector<Triple> rgbLattice()
{
    std::vector<Triple> out;
    // 16 * 13 * 11 = 2288 colours. Each channel reaches 255, so white is included, while red alone
    // starts at 0, so black is not.
    for (int r = 0; r <= 255; r += 17)
        for (int g = 3; g <= 255; g += 21)
            for (int b = 5; b <= 255; b += 25)
                out.push_back({ r / 255.0, g / 255.0, b / 255.0 });
    return out;
}

/// Largest errors of the cached tables of one depth against LittleCMS. Lab -> RGB is given
/// twice: for colours whose channels all lie in 0.2..0.8, and for all. Near the gamut boundary
/// the table nodes on the far side hold clamped (8 and 16 bits) or steeply extrapolated
/// (real) values, and the piecewise-linear table cannot follow the bend between them.
struct Accuracy {
    double rgbToLab; ///< dE76
    double labToRgbInner; ///< RGB, 0..1
    double labToRgb; ///< RGB, 0..1
    double rgbRoundTripInner; ///< RGB -> Lab -> RGB against the start, 0..1
    // The same round trip over the whole lattice, boundary colours included.
    double rgbRoundTrip;
    double rgbToGrey; ///< grey, 0..1
    double greyToLab; ///< dE76
    double labToGrey; ///< grey, 0..1
    double greyRoundTrip; ///< grey -> Lab -> grey against the start, 0..1
};

template <int Depth> Accuracy measure(const LcmsReference& ref)
{
    // Starts at zero and only grows, since each comparison keeps the larger value.
    Accuracy worst {};
    // The source is requested as BGR here and as RGB for grey below; setting channels by id makes
    // the stored order irrelevant.
    CachedRun<Depth> toLab(kBgr, kLab,
        Depth == 8        ? &CI::getPI08_sRGB_Lab
            : Depth == 16 ? &CI::getPI16_sRGB_Lab
                          : &CI::getPI64_sRGB_Lab);
    CachedRun<Depth> toRgb(kLab, kRgb,
        Depth == 8        ? &CI::getPI08_Lab_sRGB
            : Depth == 16 ? &CI::getPI16_Lab_sRGB
                          : &CI::getPI64_Lab_sRGB);
    CachedRun<Depth> toGrey(kRgb, kGrey,
        Depth == 8        ? &CI::getPI08_sRGB_Greyscale
            : Depth == 16 ? &CI::getPI16_sRGB_Greyscale
                          : &CI::getPI64_sRGB_Greyscale);
    CachedRun<Depth> greyToLab(kGrey, kLab,
        Depth == 8        ? &CI::getPI08_Greyscale_Lab
            : Depth == 16 ? &CI::getPI16_Greyscale_Lab
                          : &CI::getPI64_Greyscale_Lab);
    CachedRun<Depth> labToGrey(kLab, kGrey,
        Depth == 8        ? &CI::getPI08_Lab_Greyscale
            : Depth == 16 ? &CI::getPI16_Lab_Greyscale
                          : &CI::getPI64_Lab_Greyscale);
    if (!toLab.ready() || !toRgb.ready() || !toGrey.ready() || !greyToLab.ready()
        || !labToGrey.ready()) {
        // The failure has to be raised here, because the zeros returned would pass every limit.
        ADD_FAILURE() << "cache entries missing";
        return worst;
    }
    auto q = [](const Triple& t) {
        return Triple { CachedRun<Depth>::quantise(t[0]), CachedRun<Depth>::quantise(t[1]),
            CachedRun<Depth>::quantise(t[2]) };
    };
    for (const Triple& start : rgbLattice()) {
        // Table and reference get the same rounded colour; otherwise the rounding of the input
        // would be counted as an error of the table.
        const Triple rgb = q(start);
        const Triple lab = unitToLab(toLab(kRgbIds, rgb, kLabIds));
        worst.rgbToLab = std::max(worst.rgbToLab, deltaE(lab, ref.lab(rgb)));

        // Lab -> RGB starts from the reference Lab of the colour, on this depth's grid.
        const Triple labIn = q(labToUnit(ref.lab(rgb)));
        const double labToRgb = maxAbs(toRgb(kLabIds, labIn, kRgbIds), ref.rgb(unitToLab(labIn)));
        // Starts from the table's own Lab result, so this error contains both conversions.
        // Rounding inside the call brings the value back to the level the first table wrote.
        const double roundTrip = maxAbs(toRgb(kLabIds, labToUnit(lab), kRgbIds), rgb);
        worst.labToRgb = std::max(worst.labToRgb, labToRgb);
        worst.rgbRoundTrip = std::max(worst.rgbRoundTrip, roundTrip);
        // One channel outside 0.2..0.8 is enough to leave a colour out of the inner figures; it
        // still counts in the overall ones.
        if (std::all_of(rgb.begin(), rgb.end(), [](double c) { return c >= 0.2 && c <= 0.8; })) {
            worst.labToRgbInner = std::max(worst.labToRgbInner, labToRgb);
            worst.rgbRoundTripInner = std::max(worst.rgbRoundTripInner, roundTrip);
        }

        worst.rgbToGrey = std::max(
            worst.rgbToGrey, std::abs(toGrey(kRgbIds, rgb, kGreyIds)[0] - ref.grey(rgb)));
        const double labGrey = labToGrey(kLabIds, labIn, kGreyIds)[0];
        worst.labToGrey
            = std::max(worst.labToGrey, std::abs(labGrey - ref.greyOfLab(unitToLab(labIn))));
    }
    // 86 levels. The offset 0.37 keeps them off the 256 nodes at 64 bits, whereas at 8 bits the
    // rounding puts each one on a node, so the table adds no interpolation error there.
    for (int i = 0; i <= 255; i += 3) {
        const double grey = CachedRun<Depth>::quantise((i + 0.37) / 256.0);
        const Triple lab = unitToLab(greyToLab(kGreyIds, { grey, 0, 0 }, kLabIds));
        worst.greyToLab = std::max(worst.greyToLab, deltaE(lab, ref.labOfGrey(grey)));
        // The way back uses the table's Lab and compares with the starting grey, not with
        // LittleCMS.
        const double back = labToGrey(kLabIds, labToUnit(lab), kGreyIds)[0];
        worst.greyRoundTrip = std::max(worst.greyRoundTrip, std::abs(back - grey));
    }
    return worst;
}

void expectWithin(const Accuracy& got, const Accuracy& limit)
{
    // The limits are upper bounds, so a more accurate table still passes. Each figure is checked
    // even if an earlier one is too large, which shows the whole picture in one run.
    EXPECT_LE(got.rgbToLab, limit.rgbToLab) << "RGB to Lab, dE76";
    EXPECT_LE(got.labToRgbInner, limit.labToRgbInner) << "Lab to RGB, inner colours";
    EXPECT_LE(got.labToRgb, limit.labToRgb) << "Lab to RGB";
    EXPECT_LE(got.rgbRoundTripInner, limit.rgbRoundTripInner) << "RGB to Lab to RGB, inner";
    EXPECT_LE(got.rgbRoundTrip, limit.rgbRoundTrip) << "RGB to Lab to RGB";
    EXPECT_LE(got.rgbToGrey, limit.rgbToGrey) << "RGB to grey";
    EXPECT_LE(got.greyToLab, limit.greyToLab) << "grey to Lab, dE76";
    EXPECT_LE(got.labToGrey, limit.labToGrey) << "Lab to grey";
    EXPECT_LE(got.greyRoundTrip, limit.greyRoundTrip) << "grey to Lab to grey";
}

// The stated errors are the measured largest errors on the lattice with about 20 % margin.
// At 8 bits the Lab encoding truncates (L in steps of 0.39, a and b in steps of 1), which
// dominates RGB -> Lab; at 16 and 64 bits the 21-node grid does. Lab -> RGB is the weak
// conversion of 21-node tables: where a cell straddles the gamut boundary its outer nodes hold
// clamped (integer) or linearly extended (real) sRGB values, and the interpolated colour is off
// by up to 0.2 of full scale (0.52 at 64 bits, where nothing is clamped).
TEST(ColorModelTest, CachedTablesAgreeWithLittleCms)
{
    LcmsReference ref;
    ASSERT_TRUE(ref.valid());
    {
        SCOPED_TRACE("8 bits");
        // Designated initialisers have to follow the order of the fields. Of the grey to Lab limit
        // 0.95 a large part is encoding: neutral a* and b* are stored as 128 and decode to 128 /
        // 255 * 255.996 - 128 = 0.5 each, together 0.71.
        expectWithin(measure<8>(ref),
            { .rgbToLab = 1.9,
                .labToRgbInner = 0.09,
                .labToRgb = 0.25,
                .rgbRoundTripInner = 0.09,
                .rgbRoundTrip = 0.21,
                .rgbToGrey = 0.0055,
                .greyToLab = 0.95,
                .labToGrey = 0.0062,
                .greyRoundTrip = 0.0095 });
    }
    {
        SCOPED_TRACE("16 bits");
        // Finer levels bring grey to Lab down from 0.95 to 0.0055, since 256 nodes follow the
        // curve closely. The Lab to RGB limits hardly move, as they come from the 21-node grid.
        expectWithin(measure<16>(ref),
            { .rgbToLab = 0.66,
                .labToRgbInner = 0.09,
                .labToRgb = 0.23,
                .rgbRoundTripInner = 0.09,
                .rgbRoundTrip = 0.23,
                .rgbToGrey = 0.002,
                .greyToLab = 0.0055,
                .labToGrey = 0.0036,
                .greyRoundTrip = 0.0038 });
    }
    {
        SCOPED_TRACE("64 bits");
        // The Lab to RGB limits are wider than at 16 bits because real nodes outside the gamut are
        // not clamped: 0.52 plus the margin gives 0.62.
        expectWithin(measure<64>(ref),
            { .rgbToLab = 0.66,
                .labToRgbInner = 0.27,
                .labToRgb = 0.62,
                .rgbRoundTripInner = 0.27,
                .rgbRoundTrip = 0.62,
                .rgbToGrey = 0.002,
                .greyToLab = 0.0023,
                .labToGrey = 0.0036,
                .greyRoundTrip = 0.0038 });
    }
}

// ---- threads ------------------------------------------------------------------------------

TEST(ColorModelThreadedTest, FourThreadsShareTheCache)
{
    // All four threads ask for the same entries at the same moment, then convert through
    // them; they must see one interpolator per entry and all get the same pixels. The 8-bit
    // grey to Lab entry is among them: every 8-bit grey level is one of its nodes, so its
    // result is exactly the functor's.
    // The entries start empty whatever ran before in this process, so that the threads race
    // to make them.
    resetColorModelCacheForTests();
    constexpr int kThreads = 4;
    constexpr size_t kPixels = 256;
    // Each thread arrives once and before any early return, so the barrier cannot be left waiting
    // for one that gave up.
    std::barrier start(kThreads);
    // Each thread writes its own row and its own vectors, and the main thread reads them after the
    // joins, so no lock is needed.
    const PixelInterpolator* seen[kThreads][3] = {};
    std::vector<uint8_t> greyLab[kThreads];
    std::vector<uint16_t> rgbLab[kThreads];
    std::vector<double> labRgb[kThreads];

    auto work = [&](int t) {
        // Formats are made before the barrier, so that the first thing after it is the race for
        // the entries.
        FormatPtr grey8 = makeFormat(kGrey, 8);
        FormatPtr lab8 = makeFormat(kLab, 8, true);
        FormatPtr bgr16 = makeFormat(kBgr, 16);
        FormatPtr lab16 = makeFormat(kLab, 16);
        FormatPtr lab64 = makeFormat(kLab, 64);
        FormatPtr rgb64 = makeFormat(kRgb, 64);
        start.arrive_and_wait();
        EXPECT_EQ(getColorModelInterpolator(*grey8, *lab8), VLE_SUCCESS);
        EXPECT_EQ(getColorModelInterpolator(*bgr16, *lab16), VLE_SUCCESS);
        EXPECT_EQ(getColorModelInterpolator(*lab64, *rgb64), VLE_SUCCESS);
        seen[t][0] = CI::getPI08_Greyscale_Lab();
        seen[t][1] = CI::getPI16_sRGB_Lab();
        seen[t][2] = CI::getPI64_Lab_sRGB();
        // Leaves this thread's outputs empty; the size check after the joins stops the test before
        // it would index them.
        if (!seen[t][0] || !seen[t][1] || !seen[t][2])
            return;

        std::vector<uint8_t> greyIn(kPixels);
        std::vector<uint16_t> rgbIn(kPixels * 3);
        std::vector<double> labIn(kPixels * 3);
        for (size_t i = 0; i < kPixels; ++i) {
            greyIn[i] = uint8_t(i);
            for (size_t c = 0; c < 3; ++c) {
                // The inputs depend on the index alone, so the threads convert identical pixels.
                // The remainder by 32769 keeps the values within 0..32768, full scale included.
                rgbIn[i * 3 + c] = uint16_t((i * 131 + c * 7919) % 32769);
                labIn[i * 3 + c] = double((i * 37 + c * 101) % 256) / 255.0;
            }
        }
        // Four elements per pixel, because this Lab format has alpha while the other two outputs
        // have three channels. The zeros are the starting point for the alpha check at the end.
        greyLab[t].assign(kPixels * 4, 0);
        rgbLab[t].assign(kPixels * 3, 0);
        labRgb[t].assign(kPixels * 3, 0.0);
        PixelPtr greyCursor(VL_CreatePixel(grey8, nullptr));
        PixelPtr labCursor8(VL_CreatePixel(lab8, nullptr));
        PixelPtr bgrCursor(VL_CreatePixel(bgr16, nullptr));
        PixelPtr labCursor16(VL_CreatePixel(lab16, nullptr));
        PixelPtr labCursor64(VL_CreatePixel(lab64, nullptr));
        PixelPtr rgbCursor64(VL_CreatePixel(rgb64, nullptr));
        // Each pass attaches the cursors to the start of the rows again and overwrites the same
        // results, which prolongs the time the threads use the entries together.
        for (int pass = 0; pass < 4; ++pass) {
            EXPECT_EQ(VLE_SUCCESS, greyCursor->attach(greyIn.data()));
            EXPECT_EQ(VLE_SUCCESS, labCursor8->attach(greyLab[t].data()));
            EXPECT_EQ(seen[t][0]->transformRow(*greyCursor, *labCursor8, kPixels), VLE_SUCCESS);
            EXPECT_EQ(VLE_SUCCESS, bgrCursor->attach(rgbIn.data()));
            EXPECT_EQ(VLE_SUCCESS, labCursor16->attach(rgbLab[t].data()));
            EXPECT_EQ(seen[t][1]->transformRow(*bgrCursor, *labCursor16, kPixels), VLE_SUCCESS);
            EXPECT_EQ(VLE_SUCCESS, labCursor64->attach(labIn.data()));
            EXPECT_EQ(VLE_SUCCESS, rgbCursor64->attach(labRgb[t].data()));
            EXPECT_EQ(seen[t][2]->transformRow(*labCursor64, *rgbCursor64, kPixels), VLE_SUCCESS);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(work, t);
    // The threads work on locals of this test by reference, so they must have ended before
    // anything is compared or the scope is left.
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 1; t < kThreads; ++t) {
        SCOPED_TRACE(testing::Message() << "thread " << t);
        // Equal addresses show that the race made one interpolator per entry, not one for each
        // thread.
        for (int e = 0; e < 3; ++e)
            EXPECT_EQ(seen[t][e], seen[0][e]) << "entry " << e;
        EXPECT_EQ(greyLab[t], greyLab[0]);
        EXPECT_EQ(rgbLab[t], rgbLab[0]);
        EXPECT_EQ(labRgb[t], labRgb[0]);
    }
    ASSERT_EQ(greyLab[0].size(), kPixels * 4);
    OnePixel<8> grey(kGrey);
    OnePixel<8> lab(kLab);
    for (unsigned v = 0; v < kPixels; ++v) {
        // Pixel v was filled with grey level v, so the index serves as the input of the functor as
        // well.
        grey.set({ VLE_CH_GREY }, { v });
        ASSERT_EQ((*CI::getFn08_Greyscale_Lab())(*grey.cursor, *lab.cursor), VLE_SUCCESS);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(greyLab[0][v * 4 + c], lab.data[c]) << "grey " << v << ", element " << c;
        // The grey source has no alpha, and the fourth element of each Lab pixel must still read 0
        // after four passes.
        EXPECT_EQ(greyLab[0][v * 4 + 3], 0) << "alpha of grey " << v;
    }
}

} // namespace
