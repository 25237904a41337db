#pragma once
// Helpers of the base-filter tests: specifications, owned descriptors and contexts made by
// the registered filters, and units wired between root and outlet by hand.

#include "IODataSpec.h"
#include "RowFilter.h"
#include "RowFilterConfig.h"
#include "RowFilterContext.h"
#include "RowFilterRegistry.h"
#include "RowFilterTestImages.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <memory>
#include <vector>

namespace VL::Test {

using SpecPtr = SysCompAutoPtr<IODataSpec>;

inline SpecPtr makeSpec(
    std::vector<const PixelFormat*> inputs, std::vector<const PixelFormat*> outputs)
{
    return SpecPtr(VL_CreateIODataSpec(
        inputs.data(), outputs.data(), int32_t(inputs.size()), int32_t(outputs.size())));
}

struct MemFreeDeleter {
    void operator()(void* object) const { VL_MemFree(object); }
};
using ContextPtr = std::unique_ptr<RowFilterContext, MemFreeDeleter>;
using DescriptorPtr = std::unique_ptr<RowFilterDescriptor, MemFreeDeleter>;

inline ContextPtr makeContext(const char* filter)
{
    return ContextPtr(findRowFilter(filter)->createContext(nullptr));
}

/// A unit of `filter` for `spec`, its inputs fed by root outputs 0.. and its outputs feeding
/// outlet inputs 0..; the context is set up with `setup` (the filter's own
/// `setIODataSpec` by default).
template <class Setup>
uint32_t wireUnit(RowFilterConfig& config, const char* filter, const IODataSpec& spec, Setup setup)
{
    RowFilter* f = findRowFilter(filter);
    ContextPtr context(f->createContext(nullptr));
    DescriptorPtr descriptor(f->createDescriptor(spec));
    setup(*context);
    uint32_t id = 0;
    config.addPCU(descriptor.get(), context.get(), id);
    descriptor.release();
    context.release();
    for (int i = 0; i < spec.getCount(true); ++i)
        config.connect(int(RowFilterConfig::kRootId), i, int(id), i);
    for (int i = 0; i < spec.getCount(false); ++i)
        config.connect(int(id), i, int(RowFilterConfig::kOutletId), i);
    return id;
}

inline uint32_t wireUnit(RowFilterConfig& config, const char* filter, const IODataSpec& spec)
{
    return wireUnit(config, filter, spec, [&spec](RowFilterContext& c) { c.setIODataSpec(&spec); });
}

} // namespace VL::Test
