/*
 * Checks that VL_SinInPlace gives the same bits as std::sin, whether values go through in vector
 * blocks or one at a time. The mismatches helper runs both over a list and returns the inputs that
 * disagree, so an empty result means success. Inputs cover dense ranges around the points where
 * the method changes, special values in all block positions, and a row that starts off alignment.
 */
#include "VLSines.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace vl_sines_test {

/// The values whose sines differ from std::sin's in their bits (NaN for NaN passes).
std::vector<float> mismatches(const std::vector<float>& values)
{
    // The call overwrites its array, so it works on a copy and the inputs stay available for
    // std::sin.
    std::vector<float> sines = values;
    VL::VL_SinInPlace(sines.data(), int32_t(sines.size()));
    std::vector<float> wrong;
    for (size_t i = 0; i < values.size(); ++i) {
        const float expected = std::sin(values[i]);
        // NaN results are matched by kind because their bits may differ. Everything else is
        // compared by bits, which also tells -0 from 0.
        if (std::isnan(expected)
                ? !std::isnan(sines[i])
                : std::bit_cast<uint32_t>(sines[i]) != std::bit_cast<uint32_t>(expected))
            wrong.push_back(values[i]);
    }
    return wrong;
}

TEST(SinesTest, AVectorisingMachineUsesTheFastWay)
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") == 0 || __builtin_cpu_supports("fma") == 0)
        GTEST_SKIP() << "no AVX2 and FMA: the sines go one at a time";
    EXPECT_TRUE(VL::VL_SinesVectorised());
}

TEST(SinesTest, EqualStdSinToTheBit)
{
    // Consecutive bit patterns of non-negative floats are consecutive values, so a step of 1
    // visits each float in the range, and a larger step samples all magnitudes evenly by exponent.
    struct Range {
        const char* what;
        uint32_t first; // bit pattern of a non-negative float
        uint32_t last;
        uint32_t step;
    };
    const Range ranges[] = {
        { "a sweep of all magnitudes below 2^8", 0u, 0x43800000u, 251u },
        { "around 2^-12, below which a value is its own sine", 0x397ff000u, 0x39801000u, 1u },
        { "around 0.75, where the reduction starts", 0x3f3ff000u, 0x3f401000u, 1u },
        { "around pi / 2, the first change of polynomial", 0x3fc90000u, 0x3fc92000u, 1u },
        { "around 3 pi / 2", 0x4096c000u, 0x4096e000u, 1u },
        { "around 120, where the library reduces otherwise", 0x42eff000u, 0x42f01000u, 1u },
        { "subnormals", 0u, 0x00800000u, 4099u },
    };
    for (const Range& range : ranges) {
        std::vector<float> values;
        // Both ends are included, and the 64-bit counter cannot wrap past a high last pattern.
        for (uint64_t b = range.first; b <= range.last; b += range.step) {
            values.push_back(std::bit_cast<float>(uint32_t(b)));
            values.push_back(-std::bit_cast<float>(uint32_t(b)));
        }
        const std::vector<float> wrong = mismatches(values);
        EXPECT_TRUE(wrong.empty()) << range.what << ": " << wrong.size() << " differ, first "
                                   << (wrong.empty() ? 0.0f : wrong.front());
    }
}

TEST(SinesTest, SpecialValuesAndEveryBlockPosition)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A value of each way in every position of a block of eight, and lengths that leave a
    // tail; a large value or a NaN in a block sends only that block the slow way.
    const std::vector<float> ways
        = { 0.0f, -0.0f, 1e-30f, 0.5f, 2.0f, -3.5f, 100.0f, 1e4f, inf, -inf, nan, 119.99f, -7.0f };
    // Up to 21 values make two blocks of eight and a tail of five. Shifting through all 13 ways
    // puts each of them at each position.
    for (size_t length = 1; length <= 21; ++length)
        for (size_t shift = 0; shift < ways.size(); ++shift) {
            std::vector<float> values(length);
            for (size_t i = 0; i < length; ++i)
                values[i] = ways[(i + shift) % ways.size()];
            const std::vector<float> wrong = mismatches(values);
            EXPECT_TRUE(wrong.empty()) << "length " << length << " shift " << shift;
        }
}

TEST(SinesTest, AnUnalignedRowIsWorkedInPlace)
{
    std::vector<float> row(37);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = float(i) * 0.37f - 5.0f;
    std::vector<float> sines = row;
    // Starting three floats in breaks vector alignment, and 30 values make three blocks and a tail
    // of six. The three values before and four after must keep their bits, which exposes writes
    // outside the row.
    VL::VL_SinInPlace(sines.data() + 3, 30);
    for (size_t i = 0; i < row.size(); ++i) {
        const float expected = i >= 3 && i < 33 ? std::sin(row[i]) : row[i];
        EXPECT_EQ(std::bit_cast<uint32_t>(sines[i]), std::bit_cast<uint32_t>(expected)) << i;
    }
}

} // namespace
