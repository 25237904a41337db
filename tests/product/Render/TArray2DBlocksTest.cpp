#include "TArray2D.h"

#include "DG_RenderingBuffer.h"
#include "MappedPages.h"
#include "OXLargeBlocks.h"
#include "OXScratchBlocks.h"
#include "PtMappingArray2D.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

// The generator's arrays over large and scratch blocks: which are mapped, with which pages,
// and which come from a thread's store.

namespace t_array2_d_blocks_test {

using namespace VL;
using namespace VL::Test;

TEST(TArray2DBlocksTest, ArraysThatCannotBeHadAreEmpty)
{
    const DG_RenderingBuffer buffer(INT32_MAX, 1 << 28, DG_RenderingBuffer::Counts::Unset);
    EXPECT_FALSE(buffer.isValid());
}

TEST(TArray2DBlocksTest, BigArraysAreMappedAndSmallOnesAreNot)
{
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
        bool mapped;
    };
    // 4-byte counts: 1024 x 512 fill exactly one huge page.
    const Case cases[] = {
        { "a huge page of counts", 1024, 512, true },
        { "a 6000 x 4000 buffer", 6000, 4000, true },
        { "a row short of a huge page", 1024, 511, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto counts :
            { DG_RenderingBuffer::Counts::Zero, DG_RenderingBuffer::Counts::Unset }) {
            DG_RenderingBuffer buffer(c.width, c.height, counts);
            ASSERT_TRUE(buffer.isValid());
            if (c.mapped)
                EXPECT_TRUE(onHugePage(buffer.data()));
            else
                // Not rounded up to a huge page it would only partly use: from the heap, whose
                // blocks start past a header of their own.
                EXPECT_FALSE(onHugePage(buffer.data()));
            if (counts == DG_RenderingBuffer::Counts::Zero) {
                EXPECT_EQ(buffer.at(0, 0), 0u);
                EXPECT_EQ(buffer.at(c.height - 1, c.width - 1), 0u);
            }
            buffer.at(c.height - 1, c.width - 1) = 7u;
        }
    }
    // A point grid of a quality-4 render (964 x 964 points) is a mapped scratch block, with
    // small pages: the sampler's threads write its rows from the top at once, and a huge page
    // would keep them all waiting while the first of them zeroes it.
    const PointGrid grid(964, 964, 16, PointGrid::Points::Unset);
    ASSERT_TRUE(grid.isValid());
    EXPECT_TRUE(onHugePage(grid.data()));
    const std::optional<Mapping> gridMapping = mappingOf(grid.data());
    ASSERT_TRUE(gridMapping.has_value());
    EXPECT_FALSE(gridMapping->hugeEligible);
    // A grid sampled by one thread alone keeps huge pages, which spare it faults.
    const PointGrid alone(964, 964, 16, PointGrid::Points::Unset, OXLargeBlocks::Pages::Huge);
    ASSERT_TRUE(alone.isValid());
    const std::optional<Mapping> aloneMapping = mappingOf(alone.data());
    ASSERT_TRUE(aloneMapping.has_value());
    EXPECT_EQ(aloneMapping->hugeEligible, hugePagesOffered());
}

TEST(TArray2DBlocksTest, APointGridTakesItsBlockFromTheStore)
{
    // A render's grid is its biggest block of its own.
    OXScratchBlocks store;
    const OXScratchBlocks::Use use(store);
    const PointMapping* first = nullptr;
    {
        const PointGrid grid(100, 100, 16, PointGrid::Points::Unset);
        ASSERT_TRUE(grid.isValid());
        first = grid.data();
    }
    EXPECT_GE(store.keptBytes(), 100u * 100u * sizeof(PointMapping));
    const PointGrid again(90, 90, 16, PointGrid::Points::Indexed);
    EXPECT_EQ(again.data(), first);
    EXPECT_EQ(again.at(7, 5).source.x(), 5.0f) << "an indexed grid set on a kept block";
    EXPECT_EQ(again.at(7, 5).source.y(), 7.0f);
}

} // namespace
