#include "RF_Copy.h"

#include "IODataSpec.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLHash.h"

#include <cstring>

namespace VL {

namespace {

    /// Counts equal and every input's format equal to the output's of its index.
    bool pairsMatch(const IODataSpec& spec)
    {
        const int count = spec.getCount(true);
        if (count != spec.getCount(false))
            return false;
        for (int i = 0; i < count; ++i) {
            const SysCompAutoPtr<PixelFormat> in(spec.getFormat(true, i));
            const SysCompAutoPtr<PixelFormat> out(spec.getFormat(false, i));
            if (in.isNull() || out.isNull() || !in->equals(*out, false))
                return false;
        }
        return true;
    }

} // namespace

const char* RF_Copy::name() const { return "Copy"; }

void RF_Copy::registerDescriptors() { registerDescriptor<RFD_Copy>(int(djb2("RFD_Copy"))); }

void RF_Copy::registerContextFactory() { makeContextFactory<RFC_Copy>(); }

bool RF_Copy::RFD_Copy::supportedIODataSpec(const IODataSpec& spec) const
{
    return pairsMatch(spec);
}

VLE_ERROR_CODE RF_Copy::RFD_Copy::operator()(RowFilterContext& context)
{
    const IODataSpec* spec = context.getIODataSpec();
    const int outputs = spec != nullptr ? spec->getCount(false) : 0;
    const int row = context.getDcuRow();
    for (int i = 0; i < outputs; ++i) {
        const uint8_t* in = context.getInRowData(i, row);
        uint8_t* out = context.getOutRowData(i, row);
        if (in == nullptr || out == nullptr)
            return VLE_DATASPEC_MISMATCH;
        std::memcpy(out, in, context.getOutRowSize(i));
    }
    return VLE_SUCCESS;
}

VLE_ERROR_CODE RF_Copy::RFC_Copy::setIODataSpec(const IODataSpec* spec)
{
    if (spec == nullptr || !pairsMatch(*spec))
        return VLE_BAD_ARGUMENT;
    return RowFilterContext::setIODataSpec(spec);
}

} // namespace VL
