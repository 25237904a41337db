#pragma once

#include "DIBitmap.h"

namespace VL {

/// A bitmap (kind 13) without pixel storage, for pixels that are not held in a buffer: it
/// has a view rectangle and a row order, and no buffer, pixel format or palette. It is not
/// made through a factory: its owner constructs it (or a class that supplies the pixels
/// derives from it). Every framework operation that needs pixels refuses it, since it is
/// never valid; giving it back through the application cleans nothing up and frees nothing.
///
/// `create`, `cleanup`, `load`, `save`, `copy` and `attach` return VLE_NOT_IMPLEMENTED.
/// Without a buffer the data, shared data and pixel addresses are null, the stride and
/// bits per pixel 0, and the buffer size empty.
class VirtualDIB : public DIBitmap {
public:
    VirtualDIB() = default;
    VirtualDIB(const VirtualDIB&) = delete;
    VirtualDIB& operator=(const VirtualDIB&) = delete;

    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    VLE_ERROR_CODE cleanup() override;

    VLE_ERROR_CODE load(
        const char* path, VLE_DIB_FILE_FORMAT format, const DIBFileCodec* codec) override;
    VLE_ERROR_CODE save(
        const char* path, VLE_DIB_FILE_FORMAT format, const DIBFileCodec* codec) const override;
    VLE_ERROR_CODE copy(const DIBitmap& src, const Rect* srcRect, const Rect* dstRect,
        PixelFormatConverter* converter) override;
    VLE_ERROR_CODE attach(DIBitmap& other, const Rect* rect) override;
    /// Stores `rect` as it is: there is no buffer to clip it to. VLE_BAD_ARGUMENT, with the
    /// view unchanged, for null (no buffer to select) and for an empty or inverted `rect`.
    VLE_ERROR_CODE setViewRect(const Rect* rect) override;
    /// Stores the flag; the view is not mirrored, there is no buffer to mirror it inside.
    VLE_ERROR_CODE setBottomUp(bool bottomUp) override;
    /// Always false: there are no pixels.
    bool isValid() const override;
    /// Always false, as for any bitmap that is not valid.
    bool sameFormatAndSize(const DIBitmap& other) const override;
    bool rowsAligned() const override;
    bool bottomUpRowAccess() const override;
    const void* getData() const override;
    void* getData() override;
    const SharedData* getSharedData() const override;
    const uint8_t* pixelAddress(int32_t row, int32_t column) const override;
    uint8_t* pixelAddress(int32_t row, int32_t column) override;
    uint32_t stride() const override;
    const PixelFormat* getPixelFormat() const override;
    int32_t bitsPerPixel() const override;
    int32_t width() const override;
    int32_t height() const override;
    Size size() const override;
    Size fullSize() const override;
    Rect getDibRect() const override;
    const Palette* getPalette() const override;

    virtual ~VirtualDIB() = default;

    static constexpr bool kRowsAligned = true;

private:
    Rect m_viewRect;
    bool m_bottomUp = false;
};

} // namespace VL
