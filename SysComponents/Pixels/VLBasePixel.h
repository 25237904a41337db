#pragma once

#include "Pixel.h"

#include <cstdint>

namespace VL {

/// Common base of the pixel cursors: the created flag, the cursor's own clone of its
/// pixel format and the bits per pixel. Every operation answers "not supported" (6) or
/// does nothing; the accessor classes implement what their pixels allow.
/// Copying moves the format: the source loses it, the target disposes its previous one.
class VLBasePixel : public Pixel {
public:
    VLBasePixel() = default;
    VLBasePixel(const VLBasePixel& other);
    VLBasePixel& operator=(const VLBasePixel& other);
    virtual ~VLBasePixel();

    VLE_SYS_COMPONENT id() const override;
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    SysComponent* clone() const override;
    /// Gives the format clone back through the application and clears the created flag.
    VLE_ERROR_CODE cleanup() override;
    VLE_ERROR_CODE toString(char*& text) const override;
    VLE_ERROR_CODE fromString(const char* text) override;

    VLE_ERROR_CODE copy(const Pixel& other) override;
    VLE_ERROR_CODE attach(void* data) const override;
    void detach() const override;
    void next() const override;
    void prev() const override;
    VLE_ERROR_CODE setChannel(VLE_DIB_COLOR_CHANNEL channel) override;
    VLE_DIB_COLOR_CHANNEL getChannel() const override;
    int32_t channelIndex(VLE_DIB_COLOR_CHANNEL channel) const override;
    const PixelFormat* getPixelFormat() const override;
    VLE_ERROR_CODE setPalette(const Palette* palette) override;
    const Palette* getPalette() const override;
    void* getData() override;
    const void* getData() const override;

    VLE_ERROR_CODE setValue(double value, VLE_DIB_COLOR_CHANNEL channel) override;
    VLE_ERROR_CODE setValue(double value) override;
    VLE_ERROR_CODE setValue(unsigned int value, VLE_DIB_COLOR_CHANNEL channel) override;
    VLE_ERROR_CODE setValue(unsigned int value) override;
    VLE_ERROR_CODE set2Values(
        double v1, double v2, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2) override;
    VLE_ERROR_CODE set2Values(unsigned int v1, unsigned int v2, VLE_DIB_COLOR_CHANNEL c1,
        VLE_DIB_COLOR_CHANNEL c2) override;
    VLE_ERROR_CODE set3Values(double v1, double v2, double v3, VLE_DIB_COLOR_CHANNEL c1,
        VLE_DIB_COLOR_CHANNEL c2, VLE_DIB_COLOR_CHANNEL c3) override;
    VLE_ERROR_CODE set3Values(unsigned int v1, unsigned int v2, unsigned int v3,
        VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2, VLE_DIB_COLOR_CHANNEL c3) override;
    VLE_ERROR_CODE set4Values(unsigned int v1, unsigned int v2, unsigned int v3, unsigned int v4,
        VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2, VLE_DIB_COLOR_CHANNEL c3,
        VLE_DIB_COLOR_CHANNEL c4) override;
    VLE_ERROR_CODE set5Values(unsigned int v1, unsigned int v2, unsigned int v3, unsigned int v4,
        unsigned int v5, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2,
        VLE_DIB_COLOR_CHANNEL c3, VLE_DIB_COLOR_CHANNEL c4, VLE_DIB_COLOR_CHANNEL c5) override;
    VLE_ERROR_CODE getValue(double& value, VLE_DIB_COLOR_CHANNEL channel) const override;
    VLE_ERROR_CODE getValue(double& value) const override;
    VLE_ERROR_CODE getValue(unsigned int& value, VLE_DIB_COLOR_CHANNEL channel) const override;
    VLE_ERROR_CODE getValue(unsigned int& value) const override;
    VLE_ERROR_CODE get2Values(
        double& v1, double& v2, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2) const override;
    VLE_ERROR_CODE get2Values(unsigned int& v1, unsigned int& v2, VLE_DIB_COLOR_CHANNEL c1,
        VLE_DIB_COLOR_CHANNEL c2) const override;
    VLE_ERROR_CODE get3Values(double& v1, double& v2, double& v3, VLE_DIB_COLOR_CHANNEL c1,
        VLE_DIB_COLOR_CHANNEL c2, VLE_DIB_COLOR_CHANNEL c3) const override;
    VLE_ERROR_CODE get3Values(unsigned int& v1, unsigned int& v2, unsigned int& v3,
        VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2,
        VLE_DIB_COLOR_CHANNEL c3) const override;
    VLE_ERROR_CODE get4Values(unsigned int& v1, unsigned int& v2, unsigned int& v3,
        unsigned int& v4, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2,
        VLE_DIB_COLOR_CHANNEL c3, VLE_DIB_COLOR_CHANNEL c4) const override;
    VLE_ERROR_CODE get5Values(unsigned int& v1, unsigned int& v2, unsigned int& v3,
        unsigned int& v4, unsigned int& v5, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2,
        VLE_DIB_COLOR_CHANNEL c3, VLE_DIB_COLOR_CHANNEL c4,
        VLE_DIB_COLOR_CHANNEL c5) const override;
    VLE_ERROR_CODE setIndexedColor(uint8_t r, uint8_t g, uint8_t b) override;
    VLE_ERROR_CODE getIndexedColor(uint8_t& r, uint8_t& g, uint8_t& b) const override;

    uint32_t bitsPP() const { return m_bitsPP; }
    bool isCreated() const { return m_created; }

protected:
    /// Takes a clone of `format` as the cursor's own (disposing a previous one); the
    /// `VL_TryCreate` code when no clone could be made.
    VLE_ERROR_CODE adoptFormat(const PixelFormat& format);
    /// Gives the cursor's format back and clears the created state.
    void releaseFormat();

    bool m_created = false;
    mutable PixelFormat* m_format = nullptr; // mutable: copying moves it out of the source
    uint32_t m_bitsPP = 0;
};

} // namespace VL
