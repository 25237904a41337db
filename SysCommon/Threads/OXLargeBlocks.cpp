#include "OXLargeBlocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace VL {

namespace {
    size_t pageBytes()
    {
        static const size_t bytes = size_t(sysconf(_SC_PAGESIZE));
        return bytes;
    }

    /// `n` rounded up to a multiple of `unit` (a power of two); 0 when that overflows.
    size_t roundUp(size_t n, size_t unit)
    {
        return n > SIZE_MAX - (unit - 1) ? 0 : (n + unit - 1) & ~(unit - 1);
    }
} // namespace

void* OXLargeBlocks::map(size_t bytes, Pages pages)
{
    const size_t length = roundUp(bytes, pageBytes());
    if (length == 0 || length > SIZE_MAX - kHugePageBytes)
        return nullptr;
    // A huge page less a page more than the block, so that a huge-page boundary with the
    // block's length after it lies inside; the stretches before and after go back at once.
    const size_t span = length + kHugePageBytes - pageBytes();
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t first = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t begin = (first + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
    const uintptr_t end = begin + length;
    if (begin > first)
        munmap(raw, begin - first);
    if (first + span > end)
        munmap(reinterpret_cast<void*>(end), first + span - end);
    void* block = reinterpret_cast<void*>(begin);
    // A refusal (no huge pages in this system) leaves small pages: the block works the same.
    // Small pages are asked for too, where the system would otherwise give huge ones unasked.
    const size_t huge = length & ~(kHugePageBytes - 1);
    if (pages == Pages::Small)
        madvise(block, length, MADV_NOHUGEPAGE);
    else if (huge > 0)
        madvise(block, huge, MADV_HUGEPAGE);
    return block;
}

void OXLargeBlocks::unmap(void* block, size_t bytes)
{
    if (block != nullptr)
        munmap(block, roundUp(bytes, pageBytes()));
}

void* OXLargeBlocks::allocate(size_t bytes, Pages pages)
{
    if (mapped(bytes))
        return map(bytes, pages);
    return ::operator new[](bytes, std::nothrow);
}

void OXLargeBlocks::deallocate(void* block, size_t bytes)
{
    if (mapped(bytes))
        unmap(block, bytes);
    else
        ::operator delete[](block);
}

} // namespace VL
