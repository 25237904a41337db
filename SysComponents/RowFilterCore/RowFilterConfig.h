#pragma once
// The configuration graph that an executor runs: processing units (PCU), each pairing a
// descriptor with its context, joined through data cache units (DCU) that hold the rows of
// one unit output for every unit input connected to it. Two fixed units bound every graph:
// the root (id 0xFFFE), whose outputs are the graph's inputs, and the outlet (id 0xFFFF),
// whose inputs are the graph's outputs.
//
// `addPCU`, `connect` and `reset` are serialised by the graph's mutex. While execution mode
// is on the graph refuses changes, so that an executor's threads may read it without locks.
// Units, contexts and DCUs take no locks of their own.
//
// `addPCU` and `connect` throw VLSysException with source
// "SysComponents/RowFilterCore/RowFilterConfig"; the graph-building operations also pass on
// the exceptions of the registry and of the filters.
//
// Executors own everything beyond the graph: they give contexts their geometry
// (`RowFilterContext::setGeometry`), DCUs their bitmaps (`__DCU::setBitmap`) and reset the
// DCUs' cursor pools (`__DCU::resetPixelPool`).

#include "VLErrors.h"
#include "VLGeometry.h"
#include "W_Mutex.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace VL {

class DIBitmap;
class IODataSpec;
class Pixel;
class PixelFormat;
class RowFilterContext;
class RowFilterDescriptor;
class Settings;

/// A row-filter graph. Owns its units, their descriptors, the contexts that are released with
/// their unit, and every DCU. Not copyable.
class RowFilterConfig {
public:
    static constexpr uint32_t _kMaxPCUs = 2048;
    static constexpr uint32_t kRootId = 0xFFFE;
    static constexpr uint32_t kOutletId = 0xFFFF;
    /// Input and output slots of a unit.
    static constexpr int kSlots = 32;

    enum PCUType : int32_t { PCU_ROOT = 0, PCU_OUTLET = 1, PCU_NODE = 2 };

    class __PCU;

    /// The rows of one unit output. Owns its copy of the output's pixel format, its bitmap and
    /// its pool of pixel cursors.
    class __DCU {
    public:
        /// Adopts `format`, which must not be null.
        __DCU(__PCU* owner, PixelFormat* format);
        __DCU(const __DCU&) = delete;
        __DCU& operator=(const __DCU&) = delete;
        ~__DCU();

        void retain() { ++m_refCount; }
        /// Never below 0.
        void release();
        int getRefCount() const { return m_refCount; }
        __PCU* getOwner() const { return m_owner; }
        const PixelFormat* getFormat() const { return m_format; }

        /// The bitmap address of (row, column), in the bitmap's view coordinates; null without
        /// a bitmap.
        uint8_t* getRowAddress(int row, int column) const;
        /// The next cursor of the pool, attached at (row, column); null without a bitmap or
        /// when no cursor can be made. Each call hands out another cursor until
        /// `resetPixelPool`.
        Pixel* getPixel(int row, int column);

        /// Executor interface: adopts `bitmap` (null removes it), giving the previous one back.
        void setBitmap(DIBitmap* bitmap);
        DIBitmap* getBitmap() const { return m_bitmap; }
        /// Executor interface: the next `getPixel` hands out the pool's first cursor again.
        void resetPixelPool() { m_nextPixel = 0; }
        /// Two row ranges kept for the executor, both (0, -1) when the DCU is made.
        VLS_RANGE& rowRange(int index) { return m_ranges[index != 0 ? 1 : 0]; }

    private:
        __PCU* m_owner;
        int m_refCount = 0;
        DIBitmap* m_bitmap = nullptr;
        PixelFormat* m_format;
        std::vector<Pixel*> m_pixels;
        size_t m_nextPixel = 0;
        VLS_RANGE m_ranges[2] = { { 0, -1 }, { 0, -1 } };
    };

    /// A processing unit. Input slots point at DCUs of their producers; output slots own
    /// their DCUs.
    class __PCU {
    public:
        explicit __PCU(PCUType type);
        __PCU(const __PCU&) = delete;
        __PCU& operator=(const __PCU&) = delete;
        /// Resets the unit.
        ~__PCU();

        /// Resets the unit, then makes one output DCU per output of the context's
        /// data spec and takes both objects over: 0; VLE_BAD_ARGUMENT when the context has no
        /// data spec or an output format cannot be read; otherwise `addOutputDCU`'s code.
        /// On failure the caller keeps both objects.
        VLE_ERROR_CODE setup(RowFilterDescriptor* descriptor, RowFilterContext* context);
        /// Makes output DCU n with a copy of `format`: VLE_BAD_ARGUMENT for a null format or n
        /// outside 0..31, the `VL_TryCreate` code when the format cannot be copied, VLE_ALLOC_ERROR
        /// (recorded) without memory.
        VLE_ERROR_CODE addOutputDCU(const PixelFormat* format, int n);
        /// Connects `d` to input n, replacing what the slot held: VLE_BAD_ARGUMENT for a null DCU,
        /// n outside 0..31, or (with a context) a format that differs from input n of its data
        /// spec.
        VLE_ERROR_CODE setInputDCU(__DCU* d, int n);
        /// Connects output `srcOut` of `src` to input `dstIn`; VLE_BAD_ARGUMENT for a null or
        /// missing source.
        VLE_ERROR_CODE connectFrom(__PCU* src, int srcOut, int dstIn);
        /// Null outside 0..31.
        __DCU* getInDCU(int n) const;
        /// Null when n is not below the number of outputs made.
        __DCU* getOutDCU(int n) const;
        /// Frees the descriptor, the context when it is released with its unit, and the output
        /// DCUs; clears every slot and count. Input DCUs belong to their producers.
        void reset();

        RowFilterDescriptor* getDescriptor() const { return m_descriptor; }
        RowFilterContext* getContext() const { return m_context; }
        uint32_t getInputCount() const { return m_inputCount; }
        uint32_t getConnectedInputs() const { return m_connectedInputs; }
        uint32_t getOutputCount() const { return m_outputCount; }
        PCUType getType() const { return m_type; }

    private:
        friend class RowFilterConfig;
        friend class RowFilterContext;
        /// Called by a context that dies while the unit still refers to it.
        void forgetContext(const RowFilterContext* context);
        /// Takes a descriptor without context (a unit without DCUs).
        void adoptDescriptor(RowFilterDescriptor* descriptor) { m_descriptor = descriptor; }
        /// Gives descriptor and context back to the caller without freeing them.
        void disown();

        RowFilterDescriptor* m_descriptor = nullptr;
        RowFilterContext* m_context = nullptr;
        std::array<__DCU*, kSlots> m_inputs = {};
        std::array<std::unique_ptr<__DCU>, kSlots> m_outputs;
        uint32_t m_inputCount = 0;
        uint32_t m_connectedInputs = 0;
        uint32_t m_outputCount = 0;
        PCUType m_type;
    };

    RowFilterConfig();
    RowFilterConfig(const RowFilterConfig&) = delete;
    RowFilterConfig& operator=(const RowFilterConfig&) = delete;
    /// Resets the graph.
    virtual ~RowFilterConfig();

    /// Adds a node that owns `descriptor` and `context` (which may be null: a unit without
    /// DCUs) and returns its id through `id`. Throws VLE_NOT_READY in execution mode,
    /// VLE_BAD_ARGUMENT for a null descriptor, VLE_TOO_MANY_UNITS when 2048 nodes are held,
    /// VLE_ALLOC_ERROR (recorded) when the unit cannot be made or set up; the caller then keeps
    /// both objects.
    void addPCU(RowFilterDescriptor* descriptor, RowFilterContext* context, uint32_t& id);
    /// Connects output `srcOut` of unit `srcId` to input `dstIn` of unit `dstId`. Slots
    /// outside 0..31 are refused with VLE_BAD_ARGUMENT before anything changes; see the failure
    /// table of each case in the source.
    void connect(int srcId, int srcOut, int dstId, int dstIn);
    /// Removes every node and connection, switches execution mode off; ids restart at 1.
    void reset();

    /// Adds filter `name` with a one-input, one-output data spec, fed by output 0 of
    /// `srcId`, and returns the new unit's id. The unit's context comes from `parent`
    /// (preview flag, and scale unless `keepScale`) and takes `settings` when not null.
    /// Whatever was made is freed when a step before the node is added fails; a failing
    /// connection leaves the node in the graph, unconnected.
    uint32_t addFilter(const RowFilterContext& parent, const char* name, const Settings* settings,
        const PixelFormat* input, const PixelFormat* output, uint32_t srcId, bool keepScale);
    /// The same with two inputs, fed by output 0 of each source in turn.
    uint32_t addFilter2(const RowFilterContext& parent, const char* name, const Settings* settings,
        const PixelFormat* input0, const PixelFormat* input1, const PixelFormat* output,
        std::pair<uint32_t, uint32_t> srcIds, bool keepScale);
    /// The same with n inputs (1..31).
    uint32_t addFilterN(const RowFilterContext& parent, const char* name, const Settings* settings,
        int n, const PixelFormat* const* inputs, const PixelFormat* output, const uint32_t* srcIds,
        bool keepScale);

    // Executor interface.
    void setExecutionMode(bool on);
    bool isExecutionMode() const;
    /// The node, root or outlet with that id; null for any other id.
    __PCU* getPCU(uint32_t id);
    /// The nodes by id.
    const std::map<uint32_t, std::unique_ptr<__PCU>>& getPCUs() const { return m_pcus; }
    __PCU& getRoot() { return m_root; }
    __PCU& getOutlet() { return m_outlet; }
    uint32_t getLastId() const { return m_lastId; }

private:
    __PCU* findNode(int id) const;
    /// Adds and connects a filter unit for `spec`; the caller keeps `spec`.
    uint32_t addFilterUnit(const RowFilterContext& parent, const char* name,
        const Settings* settings, const IODataSpec& spec, const uint32_t* srcIds, int n,
        bool keepScale);

    std::map<uint32_t, std::unique_ptr<__PCU>> m_pcus;
    uint32_t m_lastId = 0;
    __PCU m_root;
    __PCU m_outlet;
    bool m_executionMode = false;
    mutable W_Mutex m_mutex;
};

} // namespace VL
