#include "OXLargeBlocks.h"

#include "MappedPages.h"
#include "OXScratchBlocks.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace ox_large_blocks_test {

using namespace VL;
using namespace VL::Test;

/// Whether any page of the range is still mapped (mincore fails with ENOMEM where none is).
bool anyMapped(const void* block, size_t bytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    for (size_t at = 0; at < bytes; at += page) {
        errno = 0;
        if (mincore(const_cast<char*>(static_cast<const char*>(block)) + at, page, resident.data())
            == 0)
            return true;
        if (errno != ENOMEM)
            return true;
    }
    return false;
}

TEST(OXLargeBlocksTest, BlocksStartOnAHugePageReadZeroAndGoBackWhole)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    struct Case {
        const char* name;
        size_t bytes;
    };
    const Case cases[] = {
        { "one huge page", kHuge },
        { "a huge page and a byte", kHuge + 1 },
        { "huge pages and part of a small page", 3 * kHuge + page / 2 },
        { "a rendering buffer's size", size_t(1600) * 1200 * 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OXLargeBlocks::mapped(c.bytes));
        auto* block = static_cast<unsigned char*>(OXLargeBlocks::map(c.bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(onHugePage(block));
        std::vector<unsigned char> zeros(c.bytes, 0);
        EXPECT_EQ(std::memcmp(block, zeros.data(), c.bytes), 0);
        // Every byte up to the last is the block's to write.
        std::memset(block, 0xa5, c.bytes);
        EXPECT_EQ(block[c.bytes - 1], 0xa5);
        OXLargeBlocks::unmap(block, c.bytes);
        EXPECT_FALSE(anyMapped(block, c.bytes)) << "the whole block, its tail too, goes back";
    }
    OXLargeBlocks::unmap(nullptr, kHuge);
}

TEST(OXLargeBlocksTest, OnlyWholeHugePagesAreMarkedForHugePages)
{
    if (!hugePagesOffered())
        GTEST_SKIP() << "this system gives no transparent huge pages";
    const size_t bytes = 2 * kHuge + 4096;
    void* block = OXLargeBlocks::map(bytes);
    ASSERT_NE(block, nullptr);
    const std::optional<Mapping> huge = mappingOf(block);
    ASSERT_TRUE(huge.has_value());
    EXPECT_TRUE(huge->hugeEligible);
    // The small page past them is a mapping of its own, which takes no huge page that would
    // hold memory beyond the block.
    EXPECT_EQ(huge->end, reinterpret_cast<uintptr_t>(block) + 2 * kHuge);
    OXLargeBlocks::unmap(block, bytes);
}

TEST(OXLargeBlocksTest, BlocksThatCannotBeHadAreNull)
{
    const size_t cases[] = { size_t(1) << 60, SIZE_MAX - kHuge, SIZE_MAX };
    for (const size_t bytes : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(OXLargeBlocks::map(bytes), nullptr);
        OXScratchBlocks* from = nullptr;
        EXPECT_EQ(OXScratchBlocks::take(bytes, from), nullptr);
    }
    // A scratch array says so by throwing.
    EXPECT_THROW(OXScratchArray<uint64_t>(size_t(1) << 58), std::bad_alloc);
}

TEST(OXLargeBlocksTest, KeptMappedBlocksAreReusedAndPoisonedWhileKept)
{
    constexpr size_t kBytes = 3 * kHuge + 100;
    void* first = nullptr;
    {
        OXScratchBlocks store;
        const OXScratchBlocks::Use use(store);
        {
            const OXScratchArray<uint8_t> a(kBytes);
            first = a.get();
            ASSERT_NE(first, nullptr);
            EXPECT_TRUE(onHugePage(first));
            std::memset(a.get(), 1, kBytes);
        }
        EXPECT_EQ(store.keptBytes(), kBytes);
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_TRUE(__asan_address_is_poisoned(first));
        // Poison covers whole 8-byte granules: the last whole one of the block.
        EXPECT_TRUE(
            __asan_address_is_poisoned(static_cast<char*>(first) + (kBytes & ~size_t(7)) - 1));
#endif
        struct Case {
            const char* name;
            size_t bytes;
        };
        const Case cases[]
            = { { "the same size", kBytes }, { "a smaller one", OXLargeBlocks::kMappedFrom / 2 } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const OXScratchArray<uint8_t> again(c.bytes);
            EXPECT_EQ(again.get(), first);
            // Writable to its end, not poisoned.
            std::memset(again.get(), 2, c.bytes);
        }
    }
    // The store's end gave the block back to the system with its poison lifted, or a later
    // mapping in its place would read as poisoned.
    EXPECT_FALSE(anyMapped(first, kBytes));
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__asan_region_is_poisoned(first, kBytes), nullptr);
#endif
}

} // namespace
