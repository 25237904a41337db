#pragma once

#include "DIBFileCodec.h"

namespace VL {

/// The registered file codec (kind 12): it has no state and supports no file format, so
/// `load` and `save` answer VLE_UNSUPPORTED.
class VLBaseDIBFileCodec : public DIBFileCodec {
public:
    VLBaseDIBFileCodec() = default;
    virtual ~VLBaseDIBFileCodec() = default;

    VLE_ERROR_CODE load(
        DIBitmap& bitmap, const char* path, VLE_DIB_FILE_FORMAT format) const override;
    VLE_ERROR_CODE save(
        const DIBitmap& bitmap, const char* path, VLE_DIB_FILE_FORMAT format) const override;
};

} // namespace VL
