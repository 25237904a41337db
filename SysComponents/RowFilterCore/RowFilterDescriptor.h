#pragma once
// The executable pieces of a row filter: a descriptor computes rows (functor) or expands into
// a sub-graph of other filters (designer). Descriptors are made through the memory manager
// (`VL_MemAlloc`) by their filter's pool and freed with `VL_MemFree`; they hold no state but
// their variant id, so one descriptor may serve any context of its filter.

#include "VLErrors.h"

namespace VL {

class IODataSpec;
class RowFilterConfig;
class RowFilterContext;
class RowFilterDesigner;
class RowFilterFunctor;

/// One variant of a filter for one data layout. Only `RowFilterFunctor` and
/// `RowFilterDesigner` derive from it directly; copies take the id.
class RowFilterDescriptor {
public:
    /// True for designers.
    virtual bool compound() const = 0;
    /// Computes the context's current row.
    virtual VLE_ERROR_CODE operator()(RowFilterContext& context) = 0;
    /// Adds the sub-graph that stands for this descriptor to `config`.
    virtual VLE_ERROR_CODE design(RowFilterConfig& config, const RowFilterContext& context) = 0;
    /// Called once before the rows of a run; 0 here.
    virtual VLE_ERROR_CODE prepare(RowFilterContext& context);
    /// Whether this variant processes that input/output layout.
    virtual bool supportedIODataSpec(const IODataSpec& spec) const = 0;

    /// djb2 of the variant's name string; 0 until the filter's pool sets it.
    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }

private:
    friend class RowFilterFunctor;
    friend class RowFilterDesigner;

    RowFilterDescriptor() = default;
    RowFilterDescriptor(const RowFilterDescriptor&) = default;
    RowFilterDescriptor& operator=(const RowFilterDescriptor&) = default;
    virtual ~RowFilterDescriptor() = default;

    int m_id = 0;
};

/// A descriptor that computes rows; `design` answers VLE_NOT_IMPLEMENTED.
class RowFilterFunctor : public RowFilterDescriptor {
public:
    bool compound() const override { return false; }
    VLE_ERROR_CODE design(RowFilterConfig& config, const RowFilterContext& context) override;

protected:
    RowFilterFunctor() = default;
    RowFilterFunctor(const RowFilterFunctor&) = default;
    RowFilterFunctor& operator=(const RowFilterFunctor&) = default;
    ~RowFilterFunctor() override = default;
};

/// A descriptor that expands into a sub-graph; `operator()` answers VLE_NOT_IMPLEMENTED.
class RowFilterDesigner : public RowFilterDescriptor {
public:
    bool compound() const override { return true; }
    VLE_ERROR_CODE operator()(RowFilterContext& context) override;

protected:
    RowFilterDesigner() = default;
    RowFilterDesigner(const RowFilterDesigner&) = default;
    RowFilterDesigner& operator=(const RowFilterDesigner&) = default;
    ~RowFilterDesigner() override = default;
};

} // namespace VL
