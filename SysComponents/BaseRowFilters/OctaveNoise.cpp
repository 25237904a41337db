/*
 * Computes gradient noise as a weighted sum of octaves in integer arithmetic. The constructor or
 * setup turns cell sizes and origins into per-octave scales and offsets, setSeed stores a hash
 * term per octave, and setRow works out the vertical cell, fraction and fade once per row. value
 * then needs just the column: octaveValue hashes the four surrounding lattice points to gradients
 * and blends them. setRow has to run again after setup, because setup leaves the row state of the
 * previous scales in place; setSeed can come at any point before value.
 */
#include "OctaveNoise.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace VL {

namespace {

    // The half is added away from zero and the cast then cuts the fraction: 2.5 gives 3 and -2.5
    // gives -3. The result must fit 32 bits, since converting a larger double to int32_t is
    // undefined.
    int32_t roundHalfAway(double v) { return int32_t(v < 0 ? v - 0.5 : v + 0.5); }

    /// The same, held within the 32-bit range, for values that settings can push past it.
    int32_t roundToInt32(double v)
    {
        // Both limits are exact in a double, and the half added by the rounding is cut off again:
        // 2147483647.5 becomes 2147483647, still in range.
        return roundHalfAway(std::clamp(v, -2147483648.0, 2147483647.0));
    }

    /// Cells of at most 2^24 - 1 pixels, so that pixels per cell times 128 fits 32 bits;
    /// NaN gives the smallest cell.
    double cellSize(double scale)
    {
        return std::isnan(scale) ? 1.0 : std::clamp(scale, 1.0, 16777215.0);
    }

    // Multiplies modulo 2^32. Cutting v to its low 32 bits first loses nothing, since the low half
    // of a product depends on the low halves of its factors alone. Unsigned arithmetic avoids the
    // undefined overflow of a signed product.
    int32_t wrapMul(int64_t v, uint32_t factor)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(v) * factor);
    }

    // Wraps like wrapMul, so adding a factor to the term of lattice index n gives exactly the term
    // of n + 1, even across the 32-bit limit.
    int32_t wrapAdd(int32_t a, int32_t b)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    }

    // Blend weights with zero slope at both ends, indexed by a cell fraction. The noise code reads
    // entries 0 to 1023; entry 1024 completes the curve.
    const std::array<int32_t, 1025>& fade()
    {
        // Built on first use; a function-local static is made once even when two threads
        // meet here first.
        static const std::array<int32_t, 1025> table = [] {
            std::array<int32_t, 1025> t {};
            for (int k = 0; k <= 1024; ++k) {
                const double x = k / 1024.0;
                // For k = 256, x is 0.25: the bracket gives 6.625, times x cubed 0.103515625,
                // times 1024 exactly 106. The midpoint k = 512 gives 512.
                t[k] = roundHalfAway(((6 * x - 15) * x + 10) * x * x * x * 1024);
            }
            return t;
        }();
        return table;
    }

    // Second step of the corner hash. octaveValue masks the index to 8 bits and an entry cannot
    // exceed 255, so neither this lookup nor the one in kGradients can leave its table. The order
    // of the entries is part of the pattern.
    constexpr uint8_t kPermutation[256] = {
        151,
        160,
        137,
        91,
        90,
        15,
        131,
        13,
        201,
        95,
        96,
        53,
        194,
        233,
        7,
        225,
        140,
        36,
        103,
        30,
        69,
        142,
        8,
        99,
        37,
        240,
        21,
        10,
        23,
        190,
        6,
        148,
        247,
        120,
        234,
        75,
        0,
        26,
        197,
        62,
        94,
        252,
        219,
        203,
        117,
        35,
        11,
        32,
        57,
        177,
        33,
        88,
        237,
        149,
        56,
        87,
        174,
        20,
        125,
        136,
        171,
        168,
        68,
        175,
        74,
        165,
        71,
        134,
        139,
        48,
        27,
        166,
        77,
        146,
        158,
        231,
        83,
        111,
        229,
        122,
        60,
        211,
        133,
        230,
        220,
        105,
        92,
        41,
        55,
        46,
        245,
        40,
        244,
        102,
        143,
        54,
        65,
        25,
        63,
        161,
        1,
        216,
        80,
        73,
        209,
        76,
        132,
        187,
        208,
        89,
        18,
        169,
        200,
        196,
        135,
        130,
        116,
        188,
        159,
        86,
        164,
        100,
        109,
        198,
        173,
        186,
        3,
        64,
        52,
        217,
        226,
        250,
        124,
        123,
        5,
        202,
        38,
        147,
        118,
        126,
        255,
        82,
        85,
        212,
        207,
        206,
        59,
        227,
        47,
        16,
        58,
        17,
        182,
        189,
        28,
        42,
        223,
        183,
        170,
        213,
        119,
        248,
        152,
        2,
        44,
        154,
        163,
        70,
        221,
        153,
        101,
        155,
        167,
        43,
        172,
        9,
        129,
        22,
        39,
        253,
        19,
        98,
        108,
        110,
        79,
        113,
        224,
        232,
        178,
        185,
        112,
        104,
        218,
        246,
        97,
        228,
        251,
        34,
        242,
        193,
        238,
        210,
        144,
        12,
        191,
        179,
        162,
        241,
        81,
        51,
        145,
        235,
        249,
        14,
        239,
        107,
        49,
        192,
        214,
        31,
        181,
        199,
        106,
        157,
        184,
        84,
        204,
        176,
        115,
        121,
        50,
        45,
        127,
        4,
        150,
        254,
        138,
        236,
        205,
        93,
        222,
        114,
        67,
        29,
        24,
        72,
        243,
        141,
        128,
        195,
        78,
        66,
        215,
        61,
        156,
        180,
    };

    // Rows 0, 1, 2 and 255 are fixed by the pattern this noise must reproduce; the others
    // were drawn once, uniformly in angle and in area within the disc (lengths from 183),
    // from a fixed-seed generator, and are constants from then on: the pattern depends on
    // every one of them.
    constexpr int16_t kGradients[256][2] = {
        { -3129, -2443 },
        { 1622, 3705 },
        { -2044, -3549 },
        { -3291, 1516 },
        { -1297, -3796 },
        { 244, -1275 },
        { -1350, -3033 },
        { -1263, 2562 },
        { 1969, -941 },
        { 2897, -23 },
        { -2186, -812 },
        { 2529, -2313 },
        { -1361, -2854 },
        { -2708, -2202 },
        { -951, 1371 },
        { -3015, -1412 },
        { -947, -2297 },
        { -1881, 1001 },
        { -1775, -3498 },
        { 694, 2770 },
        { -1614, -3411 },
        { 1166, 1606 },
        { -246, -3594 },
        { 1826, -2190 },
        { 745, 3273 },
        { -1012, -845 },
        { -17, 1930 },
        { 2407, -3059 },
        { 432, 2544 },
        { 2812, 2874 },
        { 3280, 1637 },
        { 1291, 486 },
        { 415, 4070 },
        { 1267, 1029 },
        { -3585, -777 },
        { -307, 1962 },
        { -435, 2110 },
        { 1166, -2241 },
        { -3566, 1604 },
        { 1350, -1206 },
        { -1942, -159 },
        { -1236, 1334 },
        { -318, -3606 },
        { -1340, -1420 },
        { -2266, 503 },
        { 151, -590 },
        { 2921, -819 },
        { -2768, -2421 },
        { 3391, 1061 },
        { -2750, 1055 },
        { 384, 2143 },
        { -595, 85 },
        { 915, 3029 },
        { -2696, 35 },
        { 2462, 474 },
        { 154, -2548 },
        { -74, 3935 },
        { -2049, -3282 },
        { -1303, -3581 },
        { -1213, 345 },
        { 3480, -1410 },
        { 1217, 482 },
        { -3390, 605 },
        { 122, -3395 },
        { 1730, 2233 },
        { -1461, 2537 },
        { -2992, 2687 },
        { 1787, -329 },
        { -1474, 3590 },
        { 2098, -1514 },
        { -762, -3928 },
        { -1987, -2769 },
        { -3946, -867 },
        { -3454, 1826 },
        { 256, 2315 },
        { 1646, -1450 },
        { -958, 1332 },
        { -2774, 964 },
        { 977, 115 },
        { 829, -2972 },
        { 500, 1961 },
        { 216, 3914 },
        { 2323, 1395 },
        { 804, 2695 },
        { -135, -186 },
        { 1044, -2347 },
        { -3031, -2515 },
        { -3140, -362 },
        { 2555, 2687 },
        { 2063, 2338 },
        { 2930, -2826 },
        { 355, -3962 },
        { -1723, -865 },
        { -3370, -125 },
        { 3315, -1890 },
        { 706, -1178 },
        { -1999, -1482 },
        { 664, 1229 },
        { 895, -1966 },
        { 3454, -1855 },
        { -2543, 1193 },
        { 2913, 1502 },
        { -85, -849 },
        { 2007, 1856 },
        { -1525, 187 },
        { 1744, -3327 },
        { -2948, -1626 },
        { 245, 3068 },
        { -1792, -2918 },
        { 771, -1209 },
        { -3272, 2047 },
        { 920, -3663 },
        { -1497, 2100 },
        { -606, -1193 },
        { -870, 56 },
        { 2011, 3474 },
        { 3059, 744 },
        { -2656, -944 },
        { 2932, 842 },
        { 2741, 115 },
        { -1060, -3625 },
        { 1803, 904 },
        { -433, -1728 },
        { -13, -411 },
        { 2312, 1680 },
        { -1258, -2083 },
        { -1031, 1319 },
        { 765, 1094 },
        { 1718, -2296 },
        { -1993, 878 },
        { -446, 2528 },
        { 2515, 486 },
        { 1073, 2122 },
        { -1528, 879 },
        { -3287, -686 },
        { -1073, -670 },
        { 3976, -34 },
        { 2116, 889 },
        { 2854, 457 },
        { -2123, 193 },
        { 2929, -343 },
        { 290, -4051 },
        { 2224, 491 },
        { -2237, 1899 },
        { -1641, 2314 },
        { -2437, 1663 },
        { 1915, -1551 },
        { 2135, 2458 },
        { 3051, -1956 },
        { -935, -1262 },
        { 464, -684 },
        { -1738, -1140 },
        { -437, 3419 },
        { 2232, -2964 },
        { 2428, 2069 },
        { 1111, 2294 },
        { 153, 1111 },
        { -941, -3949 },
        { 1820, 1760 },
        { 3098, 2222 },
        { -2392, 3054 },
        { -1863, -997 },
        { 2340, -908 },
        { -142, 3679 },
        { 401, -2788 },
        { -1462, 390 },
        { 1820, -1547 },
        { 2280, -3285 },
        { 3099, 2402 },
        { -590, -2726 },
        { -1121, 1823 },
        { -2363, -3249 },
        { -979, -1050 },
        { -759, 259 },
        { -572, -2356 },
        { 3297, 68 },
        { -1284, -1126 },
        { -566, -194 },
        { -1252, -1863 },
        { -1539, 365 },
        { 831, -1518 },
        { -2359, 183 },
        { -1556, 1084 },
        { 417, 609 },
        { -302, 3032 },
        { -950, -3948 },
        { -1755, 3201 },
        { 870, -2230 },
        { 3472, 573 },
        { 969, -2122 },
        { -275, -747 },
        { -3105, 201 },
        { -2059, 1285 },
        { -1213, 1729 },
        { -2279, -948 },
        { 3222, 22 },
        { 1313, 3373 },
        { -791, 2481 },
        { 1513, -721 },
        { 3115, -178 },
        { 1753, 729 },
        { -573, 1167 },
        { 3709, 319 },
        { -270, -3179 },
        { -402, 1274 },
        { -2358, -1668 },
        { 40, -1466 },
        { -2332, -2171 },
        { -1015, -549 },
        { -2309, 1575 },
        { -1577, 146 },
        { -900, 3813 },
        { 2120, 186 },
        { -2072, 2009 },
        { 976, -2912 },
        { -3920, -74 },
        { -800, 1064 },
        { -2821, 931 },
        { -1943, -1636 },
        { -1246, -2840 },
        { -2150, 2034 },
        { -3404, 371 },
        { -1193, 1156 },
        { 2779, 2771 },
        { -3219, 38 },
        { -926, -572 },
        { -3064, -872 },
        { 2359, -1524 },
        { -3535, -71 },
        { 1394, 1471 },
        { 1865, 2637 },
        { -3149, -185 },
        { -797, -200 },
        { -3463, 1988 },
        { -2364, -2927 },
        { 3230, 1682 },
        { 60, 2557 },
        { 2575, 1636 },
        { 1690, -2520 },
        { -3360, 2108 },
        { 3087, 2119 },
        { 1199, 2684 },
        { 415, 623 },
        { -1927, -1966 },
        { 2229, -1413 },
        { 2664, -2403 },
        { 2261, -1434 },
        { -2590, -8 },
        { -2445, -1201 },
        { 910, -159 },
        { 3489, -1892 },
        { -3012, -175 },
        { 1718, -889 },
        { 1659, -433 },
        { 354, 2996 },
        { 138, -4014 },
    };

} // namespace

// Builds the table if nothing has needed it yet. The storage is static, so the caller must not
// free it.
const int32_t* OctaveNoise::fadeTable() { return fade().data(); }

const uint8_t* OctaveNoise::permutationTable() { return kPermutation; }

const int16_t (*OctaveNoise::gradientTable())[2] { return kGradients; }

// Configures 16 octaves although m_count starts at 3, so that setRow can run over the whole array
// without meeting a zero yScale.
OctaveNoise::OctaveNoise(int seed)
{
    for (int i = 0; i < kMaxOctaves; ++i) {
        // Cells halve from 8 pixels and stop at 1: octaves 0 to 3 get 8, 4, 2 and 1, and later
        // ones stay at 1.
        const double scale = std::max(8 * std::pow(0.5, i), 1.0);
        configure(m_octaves[i], 0, 0, scale, scale, i * 1.23 + 0.47);
        // 512 stands for weight 1, so the first amplitudes are 512, 261 and 133.
        m_amplitudes[i] = roundHalfAway(512 * std::pow(0.51, i));
        // The top of lattice row 0, not the row of pixel row 0 (which the phase offsets
        // move): setRow places a made object on an actual row.
        m_octaves[i].row0Term = 0;
        // The term of lattice row 1, the lower edge of the cell whose top is row 0.
        m_octaves[i].row1Term = 31337;
        m_octaves[i].yFrac = 0;
        m_octaves[i].yFade = 0;
    }
    setSeed(seed);
}

// Fills the four lattice fields and leaves the seed and row terms alone. The phase is in pixels,
// like the origin. Without it and with origin 0, pixel 0 would lie exactly on a lattice point,
// where the displacement and with it the noise is 0.
void OctaveNoise::configure(
    Octave& octave, int originX, int originY, double scaleX, double scaleY, double phase)
{
    const double a = cellSize(scaleX);
    const double b = cellSize(scaleY);
    // Phase 0.47 becomes 481. With originX 100 and a cell of 8 the offset is (481 + 102400) / 8,
    // rounded to 12860, so column 100 lands at 12800 - 12860 = -60, just where column 0 lands with
    // origin 0.
    const int64_t d = roundHalfAway(phase * 1024);
    // 64-bit sums: frame origins of more than 2^21 pixels would overflow 32 bits.
    octave.xOffset = roundToInt32(double(d + int64_t(originX) * 1024) / a);
    octave.yOffset = roundToInt32(double(d + int64_t(originY) * 1024) / b);
    // Cell sizes are kept to 1/128 pixel: 3.3 becomes 422. The lower limit of one pixel makes the
    // smallest scale 128, so setRow and octaveValue never divide by zero.
    octave.xScale = roundHalfAway(a * 128);
    octave.yScale = roundHalfAway(b * 128);
}

void OctaveNoise::setup(int originX, int originY, double scaleX, double scaleY, int octaves,
    double persistence, double lacunarity)
{
    // The count limits what value sums; the loop still refills the whole array, because setRow
    // prepares the unused octaves as well.
    m_count = std::clamp(octaves, 1, kMaxOctaves);
    double f = 1.0;
    for (int i = 0; i < kMaxOctaves; ++i) {
        configure(m_octaves[i], originX, originY, scaleX, scaleY, i * 1.23 + 0.47);
        // With persistence 0.5 the weights run 512, 256, 128 and so on; the eleventh, 0.5, still
        // rounds to 1, and from the twelfth on they are 0 and add nothing.
        m_amplitudes[i] = roundHalfAway(512 * f);
        // The running size is not limited here; configure limits its own copy. From 8 pixels with
        // lacunarity 2, the fifth octave is 0.5 here but 1 in the lattice.
        scaleX /= lacunarity;
        scaleY /= lacunarity;
        f *= persistence;
    }
}

// A lattice position is y x 1024 / cell. yScale holds the cell times 128, so the factor becomes
// 1024 x 128 = 131072.
void OctaveNoise::setRow(int y)
{
    const int32_t* f = fade().data();
    for (Octave& o : m_octaves) {
        // 64 bits: rows of 16384 and more times 131072 would overflow 32.
        const int64_t v = int64_t(y) * 131072 / o.yScale - o.yOffset;
        // The shift rounds down for negative positions too, which keeps the fraction within 0 ..
        // 1023, a valid table index. With yScale 1024 and yOffset 60, pixel row 20 gives v = 2500,
        // lattice row 2 and fraction 452; pixel row -1 gives v = -188, lattice row -1 and fraction
        // 836.
        const int64_t row = v >> 10;
        o.yFrac = int32_t(v - row * 1024);
        o.yFade = f[o.yFrac];
        o.row0Term = wrapMul(row, 31337u);
        o.row1Term = wrapAdd(o.row0Term, 31337);
    }
}

void OctaveNoise::setSeed(int seed)
{
    int32_t a = seed;
    for (int i = 0; i < kMaxOctaves; ++i) {
        m_octaves[i].seedTerm = wrapMul(a, 1013u);
        // i is added after use, so seed 5 gives 5, 5, 6, 8 and 11 to the first five octaves.
        // Octaves 0 and 1 share a seed and differ through cell size and phase.
        a = wrapAdd(a, i);
    }
}

// Relies on setRow for the row terms, yFrac and yFade, and changes no state, so columns can be
// asked for in any order.
int OctaveNoise::octaveValue(const Octave& o, int x) const
{
    const int32_t* f = fade().data();
    const int64_t u = int64_t(x) * 131072 / o.xScale - o.xOffset;
    // The same downward split as in setRow, so columns left of the lattice origin also get a
    // fraction of 0 .. 1023.
    const int64_t col = u >> 10;
    const int32_t xFrac = int32_t(u - col * 1024);
    const int32_t xFade = f[xFrac];
    const int32_t x0 = wrapMul(col, 1619u);
    const int32_t x1 = wrapAdd(x0, 1619);
    auto corner = [&o](int32_t xTerm, int32_t yTerm, int32_t ddx, int32_t ddy) {
        // The sum wraps modulo 2^32. Folding bits 8 .. 15 onto the low byte below lets both bytes
        // choose the gradient.
        const uint32_t h = uint32_t(xTerm) + uint32_t(yTerm) + uint32_t(o.seedTerm);
        const int16_t* g = kGradients[kPermutation[(h ^ (h >> 8)) & 255u]];
        // A gradient of 4096 along a displacement of 1024 gives 4194304; times 3 and shifted by 8
        // that is 49152, or 1.5 in units of 1/32768.
        return ((g[0] * ddx + g[1] * ddy) * 3) >> 8;
    };
    // Displacements run from the corner to the pixel, so the far side subtracts a whole cell:
    // fraction 452 is 452 from the left corner and -572 from the right one.
    const int32_t c00 = corner(x0, o.row0Term, xFrac, o.yFrac);
    const int32_t c10 = corner(x1, o.row0Term, xFrac - 1024, o.yFrac);
    const int32_t c01 = corner(x0, o.row1Term, xFrac, o.yFrac - 1024);
    const int32_t c11 = corner(x1, o.row1Term, xFrac - 1024, o.yFrac - 1024);
    // Fade 0 yields the left corner and 1024 would yield the right one. Neighbouring cells compute
    // the same hash for a shared corner, so the field has no step at their border.
    const int32_t top = (c00 * 1024 + (c10 - c00) * xFade) >> 10;
    const int32_t bottom = (c01 * 1024 + (c11 - c01) * xFade) >> 10;
    return (top * 1024 + (bottom - top) * o.yFade) >> 10;
}

int OctaveNoise::value(int x) const
{
    // Octave 0 enters without a multiplication, since its amplitude is 512, weight 1, after both
    // the constructor and setup.
    int v = octaveValue(m_octaves[0], x);
    // The shift by 9 undoes the 1/512 weight units and rounds down: an octave value of 1000 at
    // amplitude 261 adds 509, and -1000 adds -510.
    for (int i = 1; i < m_count; ++i)
        v += (octaveValue(m_octaves[i], x) * m_amplitudes[i]) >> 9;
    // Octaves that agree in sign can add up past full scale. The upper limit is one more than
    // int16_t holds, so a caller needs a wider type.
    return std::clamp(v, -32768, 32768);
}

} // namespace VL
