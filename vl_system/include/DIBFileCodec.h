#pragma once
// The file codec interface that bitmaps load and save through. No codec of the framework
// reads or writes real files: the registered one answers VLE_UNSUPPORTED to everything.

#include "SysComponent.h"

#include <cstdint>

namespace VL {

class DIBitmap;

/// File formats a codec may be asked for.
enum VLE_DIB_FILE_FORMAT : int32_t {
    VLE_DIB_FILE_UNKNOWN = 0,
    VLE_DIB_FILE_BMP = 1,
    VLE_DIB_FILE_JPEG = 2,
    VLE_DIB_FILE_PNG = 3,
};

/// The `DIBFileCodec` component interface (kind 12). Codecs are stateless, so one codec
/// may serve several threads; the bitmap serialises a load or save into itself.
class DIBFileCodec : public SysComponent {
public:
    VLE_SYS_COMPONENT id() const override { return VLC_DIB_FILE_CODEC; }

    /// Reads the file into `bitmap`. Runs while the bitmap holds its own lock, so a codec
    /// must not call the bitmap's `create`, `copy` or `attach`.
    virtual VLE_ERROR_CODE load(
        DIBitmap& bitmap, const char* path, VLE_DIB_FILE_FORMAT format) const = 0;
    virtual VLE_ERROR_CODE save(
        const DIBitmap& bitmap, const char* path, VLE_DIB_FILE_FORMAT format) const = 0;

protected:
    DIBFileCodec() = default;
    DIBFileCodec(const DIBFileCodec&) = default;
    DIBFileCodec& operator=(const DIBFileCodec&) = default;
    ~DIBFileCodec() = default;
};

} // namespace VL
