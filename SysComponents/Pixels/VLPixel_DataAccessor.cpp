/*
 * Emits the four cursor instantiations that the header declares extern, for other units to link.
 */
#include "VLPixel_DataAccessor.h"

namespace VL {

template class VLPixel_DataAccessor<unsigned char, 255>;
template class VLPixel_DataAccessor<unsigned short, 32768>;
template class VLPixel_DataAccessor<unsigned int, 1073741824>;
template class VLPixel_DataAccessor<double, 0>;

} // namespace VL
