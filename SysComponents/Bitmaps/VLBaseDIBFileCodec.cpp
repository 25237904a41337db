/*
 * Refuses each load and save with VLE_UNSUPPORTED, without touching the bitmap or the path.
 */
#include "VLBaseDIBFileCodec.h"

namespace VL {

VLE_ERROR_CODE VLBaseDIBFileCodec::load(DIBitmap&, const char*, VLE_DIB_FILE_FORMAT) const
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBaseDIBFileCodec::save(const DIBitmap&, const char*, VLE_DIB_FILE_FORMAT) const
{
    return VLE_UNSUPPORTED;
}

} // namespace VL
