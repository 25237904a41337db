#include "FailingAllocations.h"

#include <atomic>
#include <new>

namespace {

std::atomic<size_t> s_failFrom { 0 }; // 0: nothing fails
std::atomic<int> s_refused { 0 };
std::atomic<int> s_asked { 0 };
std::atomic<int> s_granted { 0 }; // of those asked, answered before the refusals start

} // namespace

namespace VL::Test {

FailingAllocations::FailingAllocations(size_t fromBytes)
    : FailingAllocations(fromBytes, 0)
{
}

FailingAllocations::FailingAllocations(size_t fromBytes, int granted)
{
    s_refused.store(0);
    s_asked.store(0);
    s_granted.store(granted);
    s_failFrom.store(fromBytes == 0 ? 1 : fromBytes);
}

FailingAllocations::~FailingAllocations() { s_failFrom.store(0); }

int FailingAllocations::refused() const { return s_refused.load(); }

int FailingAllocations::asked() const { return s_asked.load(); }

} // namespace VL::Test

// The standard's own definition of the non-throwing form, with the refusal in front.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    const size_t from = s_failFrom.load();
    if (from != 0 && size >= from && s_asked.fetch_add(1) >= s_granted.load()) {
        s_refused.fetch_add(1);
        return nullptr;
    }
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
