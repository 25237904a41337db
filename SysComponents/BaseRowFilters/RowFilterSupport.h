#pragma once
// What the single-input filters of this folder share: their acceptance test and the
// pass-through row of filters whose settings leave nothing to do.

#include "RowFilterContext.h"
#include "TRowFunctor.h"
#include "VLErrors.h"

#include <cstring>

namespace VL {

class IODataSpec;

/// True when `spec` has exactly one input and one output, input 0 is `depth` bits deep and
/// its format equals output 0's (alpha flags compared).
bool VL_IsSingleIODataSpec(const IODataSpec& spec, int depth);

/// Copies the current extended row of input 0 to output 0 byte for byte, every sample
/// included; 0.
template <class E>
VLE_ERROR_CODE VL_CopyRow(const RowFilterContext& context, const TRowSet<E>& rows)
{
    std::memcpy(rows.out(0), rows.in(0), context.getOutRowSize(0));
    return VLE_SUCCESS;
}

} // namespace VL
