#pragma once
// Filters written for the engine's tests, registered once per test program by
// `registerTestFilters`: grey kernels whose results are easy to work out by hand, a designer
// nested three deep, and probes that record what the executor does.

#include "IODataSpec.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "RowFilter.h"
#include "RowFilterConfig.h"
#include "RowFilterContext.h"
#include "RowFilterDescriptor.h"
#include "RowFilterRegistry.h"
#include "RowFilterTestImages.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLHash.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace VL::Test {

using SpecPtr = SysCompAutoPtr<IODataSpec>;

inline SpecPtr makeSpec(
    std::vector<const PixelFormat*> inputs, std::vector<const PixelFormat*> outputs)
{
    return SpecPtr(VL_CreateIODataSpec(
        inputs.data(), outputs.data(), int32_t(inputs.size()), int32_t(outputs.size())));
}

/// One grey input and one grey output of the same depth (8 or 16).
inline bool isGreyPair(const IODataSpec& spec)
{
    if (spec.getCount(true) != 1 || spec.getCount(false) != 1)
        return false;
    const FormatPtr in(spec.getFormat(true, 0));
    const FormatPtr out(spec.getFormat(false, 0));
    return !in.isNull() && !out.isNull() && in->mode() == VLE_DIB_MODE_GREY
        && in->equals(*out, false) && (in->bitDepth() == 8 || in->bitDepth() == 16);
}

inline int greyDepth(const RowFilterContext& context)
{
    const FormatPtr in(context.getIODataSpec()->getFormat(true, 0));
    return in->bitDepth();
}

/// A grey functor whose kernel is F::row<T>(context), T the sample type.
template <class F> class GreyFunctor : public RowFilterFunctor {
public:
    VLE_ERROR_CODE operator()(RowFilterContext& context) override
    {
        return greyDepth(context) == 8 ? F::template row<uint8_t>(context)
                                       : F::template row<uint16_t>(context);
    }
    bool supportedIODataSpec(const IODataSpec& spec) const override { return isGreyPair(spec); }
};

/// A filter of one variant D with contexts of class C.
template <class D, class C> class OneVariantFilter : public RowFilter {
public:
    void registerDescriptors() override { registerDescriptor<D>(int(djb2(name()))); }
    void registerContextFactory() override { makeContextFactory<C>(); }
};

/// "Test Box3": the rounded-down mean of the 3 x 3 neighbourhood.
struct Box3 {
    class Context : public RowFilterContext {
    public:
        Context()
        {
            VL_CannotFail(setAperture(3, true, true), "an aperture of 3 is within the limits");
        } // cannot fail
    };
    template <class T> static VLE_ERROR_CODE row(RowFilterContext& context)
    {
        const int y = context.getDcuRow();
        const T* rows[3];
        for (int k = -1; k <= 1; ++k) {
            rows[k + 1] = reinterpret_cast<const T*>(context.getInRowData(0, y + k));
            if (rows[k + 1] == nullptr)
                return VLE_DATASPEC_MISMATCH;
        }
        T* out = reinterpret_cast<T*>(context.getOutRowData(0, y));
        if (out == nullptr)
            return VLE_DATASPEC_MISMATCH;
        for (int i = 0; i < context.getExtWidth(); ++i) {
            uint32_t sum = 0;
            for (const T* r : rows)
                sum += uint32_t(r[i - 1]) + r[i] + r[i + 1];
            out[i] = static_cast<T>(sum / 9);
        }
        return VLE_SUCCESS;
    }
};
class RF_TestBox3 : public OneVariantFilter<GreyFunctor<Box3>, Box3::Context> {
public:
    const char* name() const override { return "Test Box3"; }
};

/// "Test Row Above": each row is the input row above it (recursion depth 1, aperture 1).
struct RowAbove {
    class Context : public RowFilterContext {
    public:
        Context()
        {
            VL_CannotFail(setRecursionDepth(1), "a depth of 1 is within the allowed range");
        } // cannot fail
    };
    template <class T> static VLE_ERROR_CODE row(RowFilterContext& context)
    {
        const int y = context.getDcuRow();
        const T* above = reinterpret_cast<const T*>(context.getInRowData(0, y - 1));
        T* out = reinterpret_cast<T*>(context.getOutRowData(0, y));
        if (above == nullptr || out == nullptr)
            return VLE_DATASPEC_MISMATCH;
        for (int i = 0; i < context.getExtWidth(); ++i)
            out[i] = above[i];
        return VLE_SUCCESS;
    }
};
class RF_TestRowAbove : public OneVariantFilter<GreyFunctor<RowAbove>, RowAbove::Context> {
public:
    const char* name() const override { return "Test Row Above"; }
};

/// What the probe saw of one run of its unit.
struct ProbeRecord {
    int margin = 0;
    Size size;
    Size frameSize;
    Point origin;
    std::vector<int> rows;
    std::vector<bool> firstRows;
};

/// "Test Probe": copies its row through the cursors of the DCU pools and records the
/// geometry and the rows; returns VLE_DATASPEC_MISMATCH on the area row `failAtRow`.
struct Probe {
    static inline std::vector<ProbeRecord> records;
    static inline int failAtRow = -1000;

    template <class T> static VLE_ERROR_CODE row(RowFilterContext& context)
    {
        if (context.isFirstRow())
            records.push_back({ context.getMargin(), context.getSize(), context.getFrameSize(),
                context.getOrigin(), {}, {} });
        if (records.empty())
            return VLE_NOT_READY;
        records.back().rows.push_back(context.getRow());
        records.back().firstRows.push_back(context.isFirstRow());
        if (context.getRow() == failAtRow)
            return VLE_DATASPEC_MISMATCH;
        // The executor sets the pools back after each row: always the first cursor here.
        Pixel* in = context.getInRowPixel(0, context.getDcuRow());
        Pixel* out = context.getOutRowPixel(0, context.getDcuRow());
        if (in == nullptr || out == nullptr)
            return VLE_DATASPEC_MISMATCH;
        std::memcpy(out->getData(), in->getData(), context.getOutRowSize(0));
        return VLE_SUCCESS;
    }
};
class RF_TestProbe : public OneVariantFilter<GreyFunctor<Probe>, RowFilterContext> {
public:
    const char* name() const override { return "Test Probe"; }
};

/// A designer that stands for the filter `Inner::name`, one unit between root and outlet.
template <class Inner> class NestingDesigner : public RowFilterDesigner {
public:
    VLE_ERROR_CODE design(RowFilterConfig& config, const RowFilterContext& context) override
    {
        const IODataSpec& spec = *context.getIODataSpec();
        const FormatPtr in(spec.getFormat(true, 0));
        const FormatPtr out(spec.getFormat(false, 0));
        const uint32_t id = config.addFilter(
            context, Inner::innerName, nullptr, in, out, RowFilterConfig::kRootId, false);
        config.connect(int(id), 0, int(RowFilterConfig::kOutletId), 0);
        return VLE_SUCCESS;
    }
    bool supportedIODataSpec(const IODataSpec& spec) const override { return isGreyPair(spec); }
};

struct Nest1 {
    static constexpr const char* innerName = "Test Box3";
};
struct Nest2 {
    static constexpr const char* innerName = "Test Nest1";
};
struct Nest3 {
    static constexpr const char* innerName = "Test Nest2";
};
class RF_TestNest1 : public OneVariantFilter<NestingDesigner<Nest1>, RowFilterContext> {
public:
    const char* name() const override { return "Test Nest1"; }
};
class RF_TestNest2 : public OneVariantFilter<NestingDesigner<Nest2>, RowFilterContext> {
public:
    const char* name() const override { return "Test Nest2"; }
};
class RF_TestNest3 : public OneVariantFilter<NestingDesigner<Nest3>, RowFilterContext> {
public:
    const char* name() const override { return "Test Nest3"; }
};

/// Registers the filters above with the process registry once.
inline void registerTestFilters()
{
    static const bool registered = [] {
        VL_RegisterNewRowFilter<RF_TestBox3>();
        VL_RegisterNewRowFilter<RF_TestRowAbove>();
        VL_RegisterNewRowFilter<RF_TestProbe>();
        VL_RegisterNewRowFilter<RF_TestNest1>();
        VL_RegisterNewRowFilter<RF_TestNest2>();
        VL_RegisterNewRowFilter<RF_TestNest3>();
        return true;
    }();
    (void)registered;
}

/// Adds `names` in a chain from root output 0 to outlet input 0, all on `format`; returns the
/// id of the last unit.
inline uint32_t addChain(RowFilterConfig& config, const RowFilterContext& parent,
    std::vector<const char*> names, const PixelFormat* format)
{
    uint32_t source = RowFilterConfig::kRootId;
    for (const char* name : names)
        source = config.addFilter(parent, name, nullptr, format, format, source, false);
    config.connect(int(source), 0, int(RowFilterConfig::kOutletId), 0);
    return source;
}

} // namespace VL::Test
