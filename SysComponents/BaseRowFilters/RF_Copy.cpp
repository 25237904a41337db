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

VLE_ERROR_CODE RF_Copy::RFD_Copy::processRow(
    RowFilterContext& context, const TRowSet<uint8_t>& rows)
{
    // Output i takes input i: an output without its input has no row to copy.
    if (rows.inputs() < rows.outputs())
        return VLE_DATASPEC_MISMATCH;
    for (int i = 0; i < rows.outputs(); ++i)
        std::memcpy(rows.out(i), rows.in(i), context.getOutRowSize(i));
    return VLE_SUCCESS;
}

VLE_ERROR_CODE RF_Copy::RFC_Copy::setIODataSpec(const IODataSpec* spec)
{
    if (spec == nullptr || !pairsMatch(*spec))
        return VLE_BAD_ARGUMENT;
    return RowFilterContext::setIODataSpec(spec);
}

} // namespace VL
