#pragma once

#include "DIBitmap.h"
#include "W_Mutex.h"
#include "W_SharedData.h"

namespace VL {

class CCParams_DIBitmap;
class DIBFileCodec;

/// The framework's bitmap (kind 13) over a shared pixel buffer: its own buffer, a view of
/// another bitmap's buffer, or foreign pixels it does not own. The pixel format, palette,
/// converter and codec it makes on its first `create` stay with it across pool reuse.
class VLBaseDIB : public DIBitmap {
public:
    VLBaseDIB() = default;
    VLBaseDIB(const VLBaseDIB&) = delete;
    VLBaseDIB& operator=(const VLBaseDIB&) = delete;

    /// From a `CCParams_DIBitmap`. Sides must lie in 1..32767 and the buffer (height x
    /// stride) must stay below 4 GiB (31 otherwise); an explicit stride must hold a row (16
    /// otherwise). A pooled bitmap starts top-down with the whole buffer as its view.
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    /// Releases the buffer; the valid flag is left alone, `isValid` turns false.
    VLE_ERROR_CODE cleanup() override;

    VLE_ERROR_CODE load(
        const char* path, VLE_DIB_FILE_FORMAT format, const DIBFileCodec* codec) override;
    VLE_ERROR_CODE save(
        const char* path, VLE_DIB_FILE_FORMAT format, const DIBFileCodec* codec) const override;
    VLE_ERROR_CODE copy(const DIBitmap& src, const Rect* srcRect, const Rect* dstRect,
        PixelFormatConverter* converter) override;
    VLE_ERROR_CODE attach(DIBitmap& other, const Rect* rect) override;
    VLE_ERROR_CODE setViewRect(const Rect* rect) override;
    VLE_ERROR_CODE setBottomUp(bool bottomUp) override;
    bool isValid() const override;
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

    virtual ~VLBaseDIB();

    static constexpr bool kRowsAligned = true;
    static constexpr int32_t kMaxSide = 32767;

private:
    /// `create` without taking the mutex; the caller holds it.
    VLE_ERROR_CODE createLocked(const CCParams_DIBitmap& params);
    /// Byte offset of a view pixel from the start of the buffer.
    uint64_t byteOffset(int32_t row, int32_t column) const;

    bool m_valid = false;
    mutable W_Mutex m_mutex;
    PixelFormat* m_format = nullptr;
    Palette* m_palette = nullptr;
    PixelFormatConverter* m_converter = nullptr;
    DIBFileCodec* m_codec = nullptr;
    W_SharedData m_data;
    Rect m_fullRect;
    Rect m_viewRect;
    bool m_bottomUp = false;
    bool m_rowsAligned = kRowsAligned;
    uint32_t m_stride = 0;
};

} // namespace VL
