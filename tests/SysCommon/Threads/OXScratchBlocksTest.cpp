/*
 * Checks that a store in use keeps the blocks of destroyed scratch arrays and hands them to later
 * requests they can hold. The tests see this only through block addresses and the `keptBytes`
 * total, so the order in which arrays are made and destroyed decides what each check expects.
 */
#include "OXScratchBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ox_scratch_blocks_test {

using namespace VL;

constexpr size_t kBig = OXScratchBlocks::kMinBytes * 4;

TEST(OXScratchBlocksTest, BlocksComeBackWhileAStoreIsInUse)
{
    OXScratchBlocks store;
    // Optional so that `reset` can end the use while the store and its kept blocks live on.
    std::optional<OXScratchBlocks::Use> use;
    use.emplace(store);
    void* first = nullptr;
    {
        const OXScratchArray<uint32_t> array(kBig / 4);
        first = array.get();
        ASSERT_NE(first, nullptr);
    }
    EXPECT_EQ(store.keptBytes(), kBig);
    struct Case {
        const char* name;
        size_t bytes;
        bool same;
    };
    const Case cases[] = {
        { "the same size", kBig, true },
        { "a smaller one", kBig / 2, true },
        { "a bigger one gets a block of its own", kBig + 1, false },
        // Kept by the allocator's own lists, not by the store.
        { "a small one", OXScratchBlocks::kMinBytes - 1, false },
    };
    // Each array dies at the end of its turn, so `first` is free again for the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OXScratchArray<uint8_t> array(c.bytes);
        EXPECT_EQ(array.get() == first, c.same);
    }
    EXPECT_EQ(store.keptBytes(), kBig + kBig + 1) << "the bigger one kept too";

    // The smallest block that holds it.
    {
        const OXScratchArray<uint8_t> a(kBig);
        EXPECT_EQ(a.get(), first);
    }

    use.reset();
    {
        const OXScratchArray<uint8_t> outside(kBig);
        EXPECT_NE(outside.get(), first) << "a thread without a store in use";
    }
    EXPECT_EQ(store.keptBytes(), kBig + kBig + 1);
    store.release();
    EXPECT_EQ(store.keptBytes(), 0u);
}

TEST(OXScratchBlocksTest, KeepsAtMostItsNumberOfBlocksTheLatestFirst)
{
    // Blocks of sizes no longer asked for go, the least recently given back first.
    OXScratchBlocks store;
    const OXScratchBlocks::Use use(store);
    constexpr size_t kGone = 3;
    std::vector<OXScratchArray<uint8_t>> arrays;
    // All arrays are held at once, so none can take another's block, and each size is one byte
    // more than the last.
    for (size_t i = 0; i < OXScratchBlocks::kMaxBlocks + kGone; ++i)
        arrays.emplace_back(kBig + i);
    for (OXScratchArray<uint8_t>& array : arrays)
        array = OXScratchArray<uint8_t>(); // given back smallest first
    size_t expected = 0;
    // With `kGone` at 3, the sizes `kBig` to `kBig + 2` have gone and the sum starts at `kBig +
    // 3`.
    for (size_t i = kGone; i < OXScratchBlocks::kMaxBlocks + kGone; ++i)
        expected += kBig + i;
    EXPECT_EQ(store.keptBytes(), expected);
}

} // namespace
