#include "DG_RenderingBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace dg_rendering_buffer_test {

using VL::DG_RenderingBuffer;

std::vector<uint32_t> counts(const DG_RenderingBuffer& b)
{
    return std::vector<uint32_t>(b.data(), b.data() + b.count());
}

TEST(DG_RenderingBufferTest, StartsAtZero)
{
    const DG_RenderingBuffer b(7, 5);
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(b.width(), 7);
    EXPECT_EQ(b.height(), 5);
    EXPECT_EQ(counts(b), std::vector<uint32_t>(35, 0u));
}

TEST(DG_RenderingBufferTest, DepositsAreSharedBilinearly)
{
    struct Case {
        const char* name;
        float x, y, v;
        std::vector<uint32_t> expected; // 4 x 3, row by row
    };
    const Case cases[] = {
        // a = 25, b = 50, h = 12.5: 100 - 25 - 50 + 12.5 + 0.5 = 38 to (1, 0); 37.5 -> 37 to
        // (1, 1); 12.5 -> 12 to (2, 0) and (2, 1).
        { "quarter and half", 1.25f, 0.5f, 100, { 0, 38, 12, 0, 0, 37, 12, 0, 0, 0, 0, 0 } },
        // The first share is rounded: 10.4 + 0.5 -> 10, 10.6 + 0.5 -> 11.
        { "on a pixel, rounded down", 3.0f, 2.0f, 10.4f, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10 } },
        { "on a pixel, rounded up", 0.0f, 0.0f, 10.6f, { 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        // x0 = -1 lies outside: only column 0 gets its shares (a - h = 50).
        { "half a pixel left of the image", -0.5f, 1.0f, 100,
            { 0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0 } },
        { "more than one pixel left is dropped", -1.5f, 1.0f, 100, std::vector<uint32_t>(12, 0) },
        { "above the image", 1.0f, -1.25f, 100, std::vector<uint32_t>(12, 0) },
        // x0 + 1 = 4 lies outside.
        { "half a pixel right of the last column", 3.5f, 0.0f, 100,
            { 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "at the width is dropped", 4.0f, 0.0f, 100, std::vector<uint32_t>(12, 0) },
        { "negative value deposits nothing", 1.0f, 1.0f, -100, std::vector<uint32_t>(12, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DG_RenderingBuffer b(4, 3);
        b.deposit(c.x, c.y, c.v);
        EXPECT_EQ(counts(b), c.expected);
    }
}

TEST(DG_RenderingBufferTest, LargeDepositsAreCut)
{
    // 16777215 + 0.5 is not a float; it rounds to even, 16777216.
    for (float v : { 16777215.0f, 2e7f, 1e30f, std::numeric_limits<float>::infinity() }) {
        SCOPED_TRACE(v);
        DG_RenderingBuffer b(2, 2);
        b.deposit(0.0f, 0.0f, v);
        EXPECT_EQ(b.at(0, 0), 16777216u);
        // Shared over two pixels, 16777215 * 0.5 each.
        b.clear();
        b.deposit(0.5f, 1.0f, v);
        EXPECT_EQ(b.at(1, 0), 8388608u);
        EXPECT_EQ(b.at(1, 1), 8388607u);
    }
}

TEST(DG_RenderingBufferTest, CountsSaturate)
{
    constexpr uint32_t kMax = 4294967295u;
    struct Case {
        const char* name;
        uint32_t before;
        uint32_t after; // after a share of 10
    };
    constexpr Case cases[] = {
        { "less than a share below the top", kMax - 5, kMax },
        { "exactly a share below the top", kMax - 10, kMax },
        { "more than a share below the top", kMax - 11, kMax - 1 },
        { "already full", kMax, kMax },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DG_RenderingBuffer b(1, 1);
        b.at(0, 0) = c.before;
        b.deposit(0.0f, 0.0f, 10.0f);
        EXPECT_EQ(b.at(0, 0), c.after);
    }
}

TEST(DG_RenderingBufferTest, MatchesTheSharingRuleEverywhere)
{
    // The rule step by step, one share at a time with its own bounds test, against the
    // buffer's deposits at points all over and around a small buffer, near saturation too.
    constexpr int kW = 5;
    constexpr int kH = 4;
    std::vector<uint32_t> expected(kW * kH, 0);
    auto share = [&](int x, int y, float s) {
        if (x < 0 || y < 0 || x >= kW || y >= kH || s < 1.0f)
            return;
        uint32_t& c = expected[size_t(y * kW + x)];
        const uint32_t v = uint32_t(s);
        c = c >= 4294967295u - v ? 4294967295u : c + v;
    };
    DG_RenderingBuffer b(kW, kH);
    // The same deposits clipped to bands of rows: 0..1, 2 and 3, once deposited at once and
    // once through a band writer per band, which puts its additions off.
    DG_RenderingBuffer banded(kW, kH);
    DG_RenderingBuffer written(kW, kH);
    // And through writers into blocks standing in for rows 0..1 and 2..3, the second shared
    // by the writers of rows 2 and 3, added to the buffer at the end.
    DG_RenderingBuffer addedLater(kW, kH);
    for (DG_RenderingBuffer* buffer : { &b, &banded, &written, &addedLater })
        buffer->at(3, 4) = 4294967000u;
    std::vector<std::unique_ptr<DG_RenderingBuffer::BandWriter>> writers;
    for (const auto& [first, end] : { std::pair { 0, 2 }, { 2, 3 }, { 3, 4 } })
        writers.push_back(std::make_unique<DG_RenderingBuffer::BandWriter>(written, first, end));
    std::vector<uint32_t> upperBlock(2 * kW, 0);
    std::vector<uint32_t> lowerBlock(2 * kW, 0);
    writers.push_back(
        std::make_unique<DG_RenderingBuffer::BandWriter>(addedLater, 0, 2, upperBlock.data(), 0));
    writers.push_back(
        std::make_unique<DG_RenderingBuffer::BandWriter>(addedLater, 2, 3, lowerBlock.data(), 2));
    writers.push_back(
        std::make_unique<DG_RenderingBuffer::BandWriter>(addedLater, 3, 4, lowerBlock.data(), 2));
    expected[3 * kW + 4] = 4294967000u;
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) & 0xFFFF) / 65536.0f;
    };
    for (int i = 0; i < 2000; ++i) {
        const float x = next() * 8.0f - 2.0f;
        const float y = next() * 7.0f - 2.0f;
        const float v = next() * 3000.0f;
        b.deposit(x, y, v);
        for (const auto& [first, end] : { std::pair { 0, 2 }, { 2, 3 }, { 3, 4 } })
            banded.deposit(x, y, v, first, end);
        for (const auto& writer : writers)
            writer->deposit(x, y, v);
        // Some additions are added on the way, some only when the writers flush.
        if (i == 1000)
            writers[0]->flush();
        if (x < -1 || x >= kW || y < -1 || y >= kH)
            continue;
        const float x0 = std::floor(x);
        const float y0 = std::floor(y);
        const float a = (x - x0) * v;
        const float bb = (y - y0) * v;
        const float h = a * (y - y0);
        share(int(x0), int(y0), v - a - bb + h + 0.5f);
        share(int(x0), int(y0) + 1, bb - h);
        share(int(x0) + 1, int(y0), a - h);
        share(int(x0) + 1, int(y0) + 1, h);
    }
    EXPECT_EQ(counts(b), expected);
    EXPECT_EQ(counts(banded), expected);
    writers.clear();
    EXPECT_EQ(counts(written), expected);
    EXPECT_EQ(addedLater.at(0, 0), 0u) << "the blocks keep the counts";
    addedLater.addRows(upperBlock.data(), 0, 2);
    addedLater.addRows(lowerBlock.data(), 2, 4);
    EXPECT_EQ(counts(addedLater), expected);
}

TEST(DG_RenderingBufferTest, BandWritersAddEverythingByTheirFlush)
{
    // Fewer deposits than the writer keeps in flight: nothing may be lost at the flush, and a
    // second flush adds nothing more. A wide buffer puts the pixels on separate cache lines.
    DG_RenderingBuffer direct(300, 6);
    DG_RenderingBuffer written(300, 6);
    DG_RenderingBuffer::BandWriter writer(written, 0, 6);
    for (int deposits = 0; deposits < 20; ++deposits) {
        const float x = float(deposits * 13 % 297) + 0.25f;
        const float y = float(deposits % 5) + 0.5f;
        direct.deposit(x, y, 1000.0f + float(deposits));
        writer.deposit(x, y, 1000.0f + float(deposits));
        writer.flush();
        EXPECT_EQ(counts(written), counts(direct)) << deposits + 1 << " deposits";
    }
    writer.flush();
    EXPECT_EQ(counts(written), counts(direct));
}

TEST(DG_RenderingBufferTest, FourDepositsAtOnceMatchOneAtATime)
{
    // Groups of four deposits side by side against the same deposits one at a time, through
    // writers of bands cut across the deposits and one for every row: points inside, across a
    // band's edge, on the buffer's edges, outside, non-finite; values cut, negative,
    // non-finite, and near saturation.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Deposit {
        float x, y, value;
    };
    const Deposit groups[][4] = {
        { { 1.25f, 1.5f, 900.0f }, { 2.75f, 0.125f, 1e9f }, { 0.5f, 2.5f, 77.0f },
            { 3.5f, 3.5f, 1e9f } },
        { { -0.5f, -0.75f, 4000.0f }, { 4.5f, 1.0f, 300.0f }, { 2.0f, 4.5f, 250.0f },
            { 1.0f, 5.0f, 800.0f } },
        { { nan, 1.0f, 100.0f }, { 1.0f, -inf, 100.0f }, { 2.5f, 2.5f, nan },
            { 2.5f, 1.5f, -40.0f } },
        { { 4.0f, 4.5f, 1e30f }, { -1.0f, -1.0f, 6000.0f }, { 0.0f, 0.0f, 0.9f },
            { inf, 2.0f, 10.0f } },
        { { 3.999f, 2.001f, 2e6f }, { 0.001f, 4.999f, 1234.5f }, { -1.5f, 2.0f, 50.0f },
            { 2.0f, 6.0f, 50.0f } },
    };
    constexpr int kW = 6;
    constexpr int kH = 6;
    using Bands = std::vector<std::pair<int, int>>;
    for (const Bands& bands : { Bands { { 0, 6 } }, Bands { { 0, 2 }, { 2, 3 }, { 3, 6 } },
             Bands { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 5 }, { 5, 6 } } }) {
        SCOPED_TRACE(bands.size());
        DG_RenderingBuffer single(kW, kH);
        DG_RenderingBuffer grouped(kW, kH);
        // The groups also go through writers into a block of counts per band, added after.
        DG_RenderingBuffer addedLater(kW, kH);
        std::vector<std::vector<uint32_t>> blocks;
        blocks.reserve(bands.size());
        for (DG_RenderingBuffer* b : { &single, &grouped, &addedLater })
            b->at(3, 3) = 4294960000u;
        {
            std::vector<std::unique_ptr<DG_RenderingBuffer::BandWriter>> one;
            std::vector<std::unique_ptr<DG_RenderingBuffer::BandWriter>> four;
            for (const auto& [first, end] : bands) {
                one.push_back(std::make_unique<DG_RenderingBuffer::BandWriter>(single, first, end));
                four.push_back(
                    std::make_unique<DG_RenderingBuffer::BandWriter>(grouped, first, end));
                blocks.emplace_back(size_t((end - first) * kW), 0u);
                four.push_back(std::make_unique<DG_RenderingBuffer::BandWriter>(
                    addedLater, first, end, blocks.back().data(), first));
            }
            for (const auto& group : groups) {
                float x[4], y[4], v[4];
                for (int i = 0; i < 4; ++i) {
                    x[i] = group[i].x;
                    y[i] = group[i].y;
                    v[i] = group[i].value;
                    for (const auto& writer : one)
                        writer->deposit(x[i], y[i], v[i]);
                }
                for (const auto& writer : four)
                    writer->deposit4(x, y, v);
            }
        }
        EXPECT_EQ(counts(grouped), counts(single));
        EXPECT_EQ(single.at(3, 3), 4294967295u) << "a count saturated";
        for (size_t i = 0; i < bands.size(); ++i)
            addedLater.addRows(blocks[i].data(), bands[i].first, bands[i].second);
        EXPECT_EQ(counts(addedLater), counts(single));
    }
}

TEST(DG_RenderingBufferTest, NonFiniteInputIsDropped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    DG_RenderingBuffer b(3, 3);
    b.deposit(nan, 1.0f, 100);
    b.deposit(1.0f, nan, 100);
    b.deposit(inf, 1.0f, 100);
    b.deposit(1.0f, -inf, 100);
    b.deposit(1.0f, 1.0f, nan);
    EXPECT_EQ(counts(b), std::vector<uint32_t>(9, 0u));
}

} // namespace
