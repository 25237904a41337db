#pragma once
// The typed bases of row-filter descriptors. The base checks once that the context is the
// filter's own and, for functors, fetches the current row of every input and output; the leaf
// supplies the work on the context type it was written for. A descriptor used with a context
// of another filter answers VLE_CONTEXT_REJECTED; a functor whose context lacks a row answers
// VLE_DATASPEC_MISMATCH before its kernel runs.

#include "Pixel.h"
#include "RowFilterConfig.h"
#include "RowFilterContext.h"
#include "RowFilterDescriptor.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace VL {

/// The rows of one call of a row functor, in area coordinates and margins included: typed
/// pointers to the current row of each input (elements E) and output (elements Out), or pixel
/// cursors placed on their first pixel when E is `Pixel`. Made by `TRowFunctor`, valid for
/// that call only.
template <class E, class Out = E> class TRowSet {
public:
    static constexpr bool kCursors = std::is_same_v<E, Pixel>;
    static_assert(kCursors == std::is_same_v<Out, Pixel>, "cursors on both sides or neither");
    using InRow = std::conditional_t<kCursors, Pixel*, const E*>;
    using OutRow = Out*;

    /// Fetches the current row of every input and output of the context's data spec, and of
    /// at least the first `minInputs` inputs and `minOutputs` outputs; false when one is
    /// missing.
    bool fetch(RowFilterContext& context, int minInputs, int minOutputs)
    {
        m_context = &context;
        m_row = context.getDcuRow();
        m_width = context.getExtWidth();
        m_inputs = std::max(context.getInputCount(), minInputs);
        m_outputs = std::max(context.getOutputCount(), minOutputs);
        if (m_inputs > RowFilterConfig::kSlots || m_outputs > RowFilterConfig::kSlots)
            return false;
        for (int k = 0; k < m_inputs; ++k) {
            if constexpr (kCursors)
                m_in[k] = context.getInRowPixel(k, m_row);
            else
                m_in[k] = reinterpret_cast<const E*>(context.getInRowData(k, m_row));
            if (m_in[k] == nullptr)
                return false;
        }
        for (int k = 0; k < m_outputs; ++k) {
            if constexpr (kCursors)
                m_out[k] = context.getOutRowPixel(k, m_row);
            else
                m_out[k] = reinterpret_cast<Out*>(context.getOutRowData(k, m_row));
            if (m_out[k] == nullptr)
                return false;
        }
        return true;
    }

    InRow in(int k = 0) const { return m_in[k]; }
    OutRow out(int k = 0) const { return m_out[k]; }
    /// Input k's row `offset` rows below the current one (above for negative offsets). Never
    /// null: the rows of an input share one bitmap, and the current one was there.
    const E* in(int k, int offset) const requires(!kCursors)
    {
        return reinterpret_cast<const E*>(m_context->getInRowData(k, m_row + offset));
    }
    /// A cursor on the current row of input or output k besides the one handed over, for
    /// kernels that read rows as elements and ask a cursor where a channel sits; null when no
    /// cursor can be had.
    Pixel* inCursor(int k) const { return m_context->getInRowPixel(k, m_row); }
    Pixel* outCursor(int k) const { return m_context->getOutRowPixel(k, m_row); }

    int inputs() const { return m_inputs; }
    int outputs() const { return m_outputs; }
    /// Pixels of the extended row.
    int width() const { return m_width; }
    /// The current row as the context counts it (`getDcuRow`).
    int row() const { return m_row; }

private:
    RowFilterContext* m_context = nullptr;
    int m_row = 0;
    int m_width = 0;
    int m_inputs = 0;
    int m_outputs = 0;
    InRow m_in[RowFilterConfig::kSlots];
    OutRow m_out[RowFilterConfig::kSlots];
};

/// Base of the functors of a filter whose contexts are C, with input rows of elements E and
/// output rows of elements Out, that read at least kInputs inputs and write at least kOutputs
/// outputs. Leaves implement `processRow`, and `checkRow` for what they refuse before any row
/// is fetched.
template <class C, class E, class Out = E, int kInputs = 1, int kOutputs = 1>
class TRowFunctor : public RowFilterFunctor {
public:
    using Rows = TRowSet<E, Out>;

    VLE_ERROR_CODE operator()(RowFilterContext& context) final
    {
        C* own = dynamic_cast<C*>(&context);
        if (own == nullptr)
            return VLE_CONTEXT_REJECTED;
        const VLE_ERROR_CODE checked = checkRow(*own);
        if (checked != VLE_SUCCESS)
            return checked;
        Rows rows;
        if (!rows.fetch(context, kInputs, kOutputs))
            return VLE_DATASPEC_MISMATCH;
        return processRow(*own, rows);
    }

protected:
    /// Runs before the rows are fetched; a code other than 0 ends the call with that code.
    virtual VLE_ERROR_CODE checkRow(C&) { return VLE_SUCCESS; }
    /// Computes the current row from `rows`.
    virtual VLE_ERROR_CODE processRow(C& context, const Rows& rows) = 0;
};

/// Base of the designers of a filter whose contexts are C.
template <class C> class TRowDesigner : public RowFilterDesigner {
public:
    VLE_ERROR_CODE design(RowFilterConfig& config, const RowFilterContext& context) final
    {
        const C* own = dynamic_cast<const C*>(&context);
        if (own == nullptr)
            return VLE_CONTEXT_REJECTED;
        return designFor(config, *own);
    }

protected:
    /// Adds the sub-graph that stands for the descriptor with context `context` to `config`.
    virtual VLE_ERROR_CODE designFor(RowFilterConfig& config, const C& context) = 0;
};

} // namespace VL
