#pragma once
// What the kernel says of the calling process's mappings: whether a block starts on a huge page,
// the mapping that holds an address, and whether the system gives huge pages to mappings marked
// for them.

#include "OXLargeBlocks.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace VL::Test {

constexpr size_t kHuge = OXLargeBlocks::kHugePageBytes;

inline bool onHugePage(const void* p) { return reinterpret_cast<uintptr_t>(p) % kHuge == 0; }

/// The mapping of /proc/self/smaps that holds `address`: its range and whether the kernel
/// would give it huge pages (THPeligible).
struct Mapping {
    uintptr_t begin = 0;
    uintptr_t end = 0;
    bool hugeEligible = false;
};
inline std::optional<Mapping> mappingOf(const void* address)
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
inline bool hugePagesOffered()
{
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(mode, text);
    return !text.empty() && text.find("[never]") == std::string::npos;
}

} // namespace VL::Test
