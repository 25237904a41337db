/*
 * Builds a graph of filter units and guards it against changes while it runs. `addPCU` stores a
 * unit under a rising id, `connect` joins an output of one unit to an input of another, and the
 * `addFilter` functions do both for a named filter, so source nodes must be added before their
 * consumers. The mutex covers single calls, not a whole `addFilter` sequence. Execution mode
 * blocks `addPCU` and `connect`, but not `reset`, which switches it off.
 */
#include "RowFilterConfig.h"

#include "IODataSpec.h"
#include "IODataSpecGenerator.h"
#include "MutexLocker.h"
#include "PixelFormat.h"
#include "RowFilter.h"
#include "RowFilterContext.h"
#include "RowFilterCore_p.h"
#include "RowFilterRegistry.h"
#include "SysCompAutoPtr.h"
#include "VLApplication.h"
#include "VLBaseApp.h"
#include "VLCreate.h"

#include <new>

namespace VL {

namespace {

    [[noreturn]] void fail(int line, VLE_ERROR_CODE code, const char* message)
    {
        VL_Throw(code, message, "SysComponents/RowFilterCore/RowFilterConfig", line);
    }

    constexpr const char* kInvalidId = "Failed to connect two row filters: invalid descriptor ID.";
    constexpr const char* kInvalidState = "Failed to connect two row filters: invalid state.";
    constexpr const char* kSetupFailed = "Failed to setup connection between two row filters.";

    // Records the error with the application before throwing; the other failures here go straight
    // to `fail`.
    [[noreturn]] void unitFailed()
    {
        appInstance()->setLastError(VLE_ALLOC_ERROR, nullptr);
        fail(134, VLE_ALLOC_ERROR,
            "Failed to add row filter descriptor to configuration: PCU memory allocation error.");
    }

    bool isSlot(int n) { return n >= 0 && n < RowFilterConfig::kSlots; }

    // False for a node added without a context: it has no data spec to check formats against, so
    // `connect` refuses it.
    bool isComplete(const RowFilterConfig::__PCU& unit)
    {
        return unit.getDescriptor() != nullptr && unit.getContext() != nullptr;
    }

} // namespace

RowFilterConfig::RowFilterConfig()
    : m_root(PCU_ROOT)
    , m_outlet(PCU_OUTLET)
{
}

RowFilterConfig::~RowFilterConfig() { reset(); }

void RowFilterConfig::addPCU(
    RowFilterDescriptor* descriptor, RowFilterContext* context, uint32_t& id)
{
    MutexLocker lock(m_mutex);
    if (m_executionMode)
        fail(116, VLE_NOT_READY,
            "Failed to add row filter descriptor to configuration: execution mode is on.");
    if (descriptor == nullptr)
        fail(120, VLE_BAD_ARGUMENT,
            "Failed to add row filter descriptor to configuration: invalid parameter.");
    // Nodes leave only through `reset`, which also restarts the ids, so ids stay within 1..2048
    // and cannot collide with `kRootId` or `kOutletId`.
    if (m_pcus.size() >= _kMaxPCUs)
        fail(124, VLE_TOO_MANY_UNITS,
            "Failed to add row filter descriptor to configuration: too much descriptors.");

    std::unique_ptr<__PCU> unit(new (std::nothrow) __PCU(PCU_NODE));
    if (unit == nullptr)
        unitFailed();
    if (context != nullptr) {
        // A failed `setup` has taken neither object, so destroying the unit leaves both to the
        // caller. Whatever code it returned, the caller sees VLE_ALLOC_ERROR.
        if (unit->setup(descriptor, context) != VLE_SUCCESS)
            unitFailed();
    } else {
        unit->adoptDescriptor(descriptor);
    }
    // The map's entry takes the unit over only once it is made: until then it is ours.
    try {
        m_pcus.emplace(m_lastId + 1, unit.get());
    } catch (const std::bad_alloc&) {
        // Without this the unit's destructor would free the descriptor, and possibly the context,
        // that the caller still owns after a failure.
        unit->disown();
        unitFailed();
    }
    (void)unit.release();
    // Raised only after the insertion, so a failed call uses up no id: after units 1 and 2 and a
    // failure, the next unit is still 3.
    id = ++m_lastId;
}

// Sorts the request into three cases (from the root, to the outlet, between nodes), finds both
// units and leaves the actual link to `connectFrom`. The lock is held throughout, so the units
// cannot be removed by `reset` in between.
void RowFilterConfig::connect(int srcId, int srcOut, int dstId, int dstIn)
{
    MutexLocker lock(m_mutex);
    if (m_executionMode)
        fail(214, VLE_NOT_READY, "Attempt to connect two row filters when execution mode is on.");
    if (srcId == dstId)
        fail(220, VLE_BAD_ARGUMENT, "Attempt to connect a row filter to itself.");
    const int root = static_cast<int>(kRootId);
    const int outlet = static_cast<int>(kOutletId);
    // The root has no inputs to offer and the outlet no outputs. Root to outlet is refused too,
    // because a root output takes its format from the consumer's data spec and the outlet has
    // none.
    if (srcId == outlet || dstId == root || (srcId == root && dstId == outlet))
        fail(230, VLE_BAD_ARGUMENT, "Attempt to connect a row filter to root or outlet failed.");
    // Before any slot is read or changed.
    if (!isSlot(srcOut) || !isSlot(dstIn))
        fail(304, VLE_BAD_ARGUMENT, kSetupFailed);

    __PCU* src = nullptr;
    __PCU* dst = nullptr;
    if (srcId == root) {
        dst = findNode(dstId);
        if (dst == nullptr)
            fail(240, VLE_BAD_ARGUMENT, kInvalidId);
        if (!isComplete(*dst))
            fail(244, VLE_NOT_READY, kInvalidState);
        const IODataSpec* spec = dst->getContext()->getIODataSpec();
        if (spec == nullptr)
            fail(250, VLE_NOT_READY, kInvalidState);
        const auto input = VL_TryCreate([spec, dstIn] { return spec->getFormat(true, dstIn); });
        if (input.component == nullptr)
            fail(256, input.codeOr(VLE_NOT_READY),
                "Failed to connect two row filters: data specification error.");
        const SysCompAutoPtr<PixelFormat> format(input.component);
        // The first consumer of a root output decides its format; later ones share the DCU and
        // must match it in `setInputDCU`. With two outputs made, `srcOut` 2 makes the third, while
        // 3 gives VLE_BAD_ARGUMENT.
        if (m_root.getOutDCU(srcOut) == nullptr) {
            // Root outputs are made in order, so that output n exists only after 0..n-1.
            const VLE_ERROR_CODE made = static_cast<uint32_t>(srcOut) == m_root.getOutputCount()
                ? m_root.addOutputDCU(format, srcOut)
                : VLE_BAD_ARGUMENT;
            if (made != VLE_SUCCESS)
                fail(262, made, "Failed to connect two row filters: output DCU generation error.");
        }
        src = &m_root;
    } else if (dstId == outlet) {
        src = findNode(srcId);
        if (src == nullptr)
            fail(271, VLE_BAD_ARGUMENT, kInvalidId);
        if (!isComplete(*src))
            fail(275, VLE_NOT_READY, kInvalidState);
        // An outlet input takes one producer only, whereas connecting to a node's occupied input
        // replaces the earlier link.
        if (m_outlet.getInDCU(dstIn) != nullptr)
            fail(279, VLE_NOT_READY,
                "Failed to connect two row filters: input DCU unit already connected.");
        dst = &m_outlet;
    } else {
        src = findNode(srcId);
        dst = findNode(dstId);
        if (src == nullptr || dst == nullptr)
            fail(289, VLE_BAD_ARGUMENT, kInvalidId);
        if (!isComplete(*src) || !isComplete(*dst))
            fail(297, VLE_BAD_ARGUMENT, kInvalidId);
    }
    // A node's input format is compared here. The outlet has no context, so it accepts a DCU of
    // any format.
    const VLE_ERROR_CODE result = dst->connectFrom(src, srcOut, dstIn);
    if (result != VLE_SUCCESS)
        fail(304, result, kSetupFailed);
}

// Frees the units under the lock, but executors read the graph without it, so they must have
// finished before this is called.
void RowFilterConfig::reset()
{
    MutexLocker lock(m_mutex);
    m_executionMode = false;
    // Consumers first would not matter: a unit's reset never reads its input DCUs.
    m_pcus.clear();
    m_root.reset();
    m_outlet.reset();
    // Ids kept from before the reset may name different units afterwards.
    m_lastId = 0;
}

void RowFilterConfig::setExecutionMode(bool on)
{
    MutexLocker lock(m_mutex);
    m_executionMode = on;
}

bool RowFilterConfig::isExecutionMode() const
{
    MutexLocker lock(m_mutex);
    return m_executionMode;
}

// Takes no lock, and the pointer it returns is valid only until `reset` for a node; the root and
// outlet live as long as the graph.
RowFilterConfig::__PCU* RowFilterConfig::getPCU(uint32_t id)
{
    if (id == kRootId)
        return &m_root;
    if (id == kOutletId)
        return &m_outlet;
    return findNode(static_cast<int>(id));
}

RowFilterConfig::__PCU* RowFilterConfig::findNode(int id) const
{
    // Also catches ids above the `int` range that `getPCU` has cast to negative values.
    if (id <= 0)
        return nullptr;
    const auto it = m_pcus.find(static_cast<uint32_t>(id));
    return it != m_pcus.end() ? it->second.get() : nullptr;
}

// Common end of the `addFilter` functions. The context and descriptor stay in owning pointers
// until the unit has taken them, so an exception before that frees them.
uint32_t RowFilterConfig::addFilterUnit(const RowFilterContext& parent, const char* name,
    const Settings* settings, const IODataSpec& spec, const uint32_t* srcIds, int n, bool keepScale)
{
    RowFilter* filter = findRowFilter(name);
    rfcore::MemPtr<RowFilterContext> context(filter->createContext(parent, keepScale));
    rfcore::MemPtr<RowFilterDescriptor> descriptor(filter->createDescriptor(spec));
    // Must come before `addPCU`, whose `setup` reads the outputs from the context's data spec and
    // fails without one.
    if (const VLE_ERROR_CODE code = context->setIODataSpec(&spec); code != VLE_SUCCESS)
        fail(__LINE__, code, "Failed to add row filter: data specification not taken.");
    if (settings != nullptr) {
        if (const VLE_ERROR_CODE code = context->setSettings(settings); code != VLE_SUCCESS)
            fail(__LINE__, code, "Failed to add row filter: settings not taken.");
    }
    uint32_t id = 0;
    addPCU(descriptor.get(), context.get(), id);
    // Given up only now, because `addPCU` leaves both objects with its caller when it throws.
    descriptor.release();
    context.release();
    // With `srcIds` {3, 5}, output 0 of unit 3 feeds input 0 and output 0 of unit 5 feeds input 1.
    // If the second link throws, the node and its first link remain.
    for (int i = 0; i < n; ++i)
        connect(static_cast<int>(srcIds[i]), 0, static_cast<int>(id), i);
    return id;
}

uint32_t RowFilterConfig::addFilter(const RowFilterContext& parent, const char* name,
    const Settings* settings, const PixelFormat* input, const PixelFormat* output, uint32_t srcId,
    bool keepScale)
{
    if (input == nullptr || output == nullptr)
        fail(__LINE__, VLE_BAD_ARGUMENT, "Failed to add row filter: invalid pixel format.");
    IODataSpecGenerator generator(true);
    const IODataSpec* spec = generator.generate(input, output);
    if (spec == nullptr)
        fail(__LINE__, VLE_INSTANTIATION_ERROR,
            "Failed to add row filter: data specification not created.");
    // The address of the single id serves as an array of one source.
    return addFilterUnit(parent, name, settings, *spec, &srcId, 1, keepScale);
}

uint32_t RowFilterConfig::addFilter2(const RowFilterContext& parent, const char* name,
    const Settings* settings, const PixelFormat* input0, const PixelFormat* input1,
    const PixelFormat* output, std::pair<uint32_t, uint32_t> srcIds, bool keepScale)
{
    const PixelFormat* inputs[2] = { input0, input1 };
    const uint32_t ids[2] = { srcIds.first, srcIds.second };
    return addFilterN(parent, name, settings, 2, inputs, output, ids, keepScale);
}

uint32_t RowFilterConfig::addFilterN(const RowFilterContext& parent, const char* name,
    const Settings* settings, int n, const PixelFormat* const* inputs, const PixelFormat* output,
    const uint32_t* srcIds, bool keepScale)
{
    // The order of the tests matters: `inputs` is read only once it is known not to be null and
    // `n` is in 1..31. The loop stops at the first null format.
    bool valid = n > 0 && n < kSlots && inputs != nullptr && srcIds != nullptr && output != nullptr;
    for (int i = 0; valid && i < n; ++i)
        valid = inputs[i] != nullptr;
    if (!valid)
        fail(__LINE__, VLE_BAD_ARGUMENT, "Failed to add row filter: invalid pixel format.");
    const PixelFormat** in = const_cast<const PixelFormat**>(inputs);
    // `&output` acts as an array of one format, matching the output count of 1. The spec is freed
    // on leaving this function, after the unit has been added and connected.
    const SysCompAutoPtr<IODataSpec> spec(VL_CreateIODataSpec(in, &output, n, 1));
    if (spec.isNull())
        fail(__LINE__, VLE_INSTANTIATION_ERROR,
            "Failed to add row filter: data specification not created.");
    return addFilterUnit(parent, name, settings, *spec, srcIds, n, keepScale);
}

} // namespace VL
