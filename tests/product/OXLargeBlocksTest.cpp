#include "OXLargeBlocks.h"

#include "DG_RenderingBuffer.h"
#include "OXScratchBlocks.h"
#include "PtMappingArray2D.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

using namespace VL;

constexpr size_t kHuge = OXLargeBlocks::kHugePageBytes;

bool onHugePage(const void* p) { return reinterpret_cast<uintptr_t>(p) % kHuge == 0; }

/// The mapping of /proc/self/smaps that holds `address`: its range and whether the kernel
/// would give it huge pages (THPeligible).
struct Mapping {
    uintptr_t begin = 0;
    uintptr_t end = 0;
    bool hugeEligible = false;
};
std::optional<Mapping> mappingOf(const void* address)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    std::optional<Mapping> found;
    while (std::getline(smaps, line)) {
        unsigned long begin = 0;
        unsigned long end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2
            && line.find(':') > line.find(' ')) {
            if (found)
                break; // the next mapping's header: the one found has no THPeligible line
            if (at >= begin && at < end)
                found = Mapping { begin, end, false };
        } else if (found && line.rfind("THPeligible:", 0) == 0) {
            found->hugeEligible = line.find('1') != std::string::npos;
            break;
        }
    }
    return found;
}

/// Whether the system gives huge pages to mappings marked for them.
bool hugePagesOffered()
{
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(mode, text);
    return !text.empty() && text.find("[never]") == std::string::npos;
}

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
    // The arrays over them are empty, and a scratch array says so by throwing.
    const DG_RenderingBuffer buffer(INT32_MAX, 1 << 28, DG_RenderingBuffer::Counts::Unset);
    EXPECT_FALSE(buffer.isValid());
    EXPECT_THROW(OXScratchArray<uint64_t>(size_t(1) << 58), std::bad_alloc);
}

TEST(OXLargeBlocksTest, BigArraysAreMappedAndSmallOnesAreNot)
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
