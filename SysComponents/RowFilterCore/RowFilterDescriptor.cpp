/*
 * Supplies the defaults: preparing succeeds without work, and each descriptor kind refuses the
 * operation belonging to the other.
 */
#include "RowFilterDescriptor.h"

namespace VL {

VLE_ERROR_CODE RowFilterDescriptor::prepare(RowFilterContext&) { return VLE_SUCCESS; }

VLE_ERROR_CODE RowFilterFunctor::design(RowFilterConfig&, const RowFilterContext&)
{
    return VLE_NOT_IMPLEMENTED;
}

VLE_ERROR_CODE RowFilterDesigner::operator()(RowFilterContext&) { return VLE_NOT_IMPLEMENTED; }

} // namespace VL
