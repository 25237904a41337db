#pragma once
// The direct-colour pixel cursors: one template over the element type, instantiated for
// 8, 16 and 32-bit integer channels and for real channels.
//
// Per-pixel operations are inline and `final`: code that holds the concrete accessor type
// calls them without virtual dispatch, and `pixel()`, `step()` and `elementIndex()` give
// row kernels direct access to the elements. Channel order and alpha placement are fixed
// once, at `create`, by the layout row the cursor points at.

#include "CCParams.h"
#include "PixelFormat.h"
#include "VLBasePixel.h"
#include "VLBasePixelFormat.h"
#include "VLColorTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace VL {

/// Cursor over pixels whose channels are elements of type T (full scale FULL, 0 for
/// reals). Integer cursors implement the unsigned value forms and answer VLE_UNSUPPORTED to the
/// real ones; the real cursor implements the real forms and reads (only) on the 16-bit scale
/// through the unsigned `getValue`, answering 5 to the other unsigned forms.
template <typename T, unsigned int FULL> class VLPixel_DataAccessor : public VLBasePixel {
public:
    using Element = T;
    static constexpr unsigned int kFullScale = FULL;
    static constexpr bool kReal = std::is_floating_point_v<T>;
    /// The value type of the forms this cursor implements.
    using Value = std::conditional_t<kReal, double, unsigned int>;

    VLPixel_DataAccessor() = default;

    /// VLE_BAD_PIXEL_FORMAT for a missing format, a mode outside 1..7, a depth other than this
    /// cursor's element size or 0 bits per pixel; the `VL_TryCreate` code when the format cannot be
    /// cloned.
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    VLE_ERROR_CODE cleanup() override;
    VLE_ERROR_CODE copy(const Pixel& other) override;
    /// Copies every colour channel and alpha one by one, whatever their positions.
    virtual VLE_ERROR_CODE copyChannels(const Pixel& other);

    VLE_ERROR_CODE attach(void* data) const final
    {
        if (!m_created)
            return VLE_NOT_READY;
        m_data = static_cast<T*>(data);
        return VLE_SUCCESS;
    }
    void detach() const final { m_data = nullptr; }
    void next() const final { m_data += m_step; }
    void prev() const final { m_data -= m_step; }
    VLE_ERROR_CODE setChannel(VLE_DIB_COLOR_CHANNEL channel) final;
    VLE_DIB_COLOR_CHANNEL getChannel() const final { return m_channel; }
    int32_t channelIndex(VLE_DIB_COLOR_CHANNEL channel) const final
    {
        return elementIndex(channel);
    }
    void* getData() final { return m_data; }
    const void* getData() const final { return m_data; }

    VLE_ERROR_CODE setValue(double value, VLE_DIB_COLOR_CHANNEL channel) final
    {
        if constexpr (kReal)
            return put(value, channel);
        return VLE_UNSUPPORTED;
    }
    VLE_ERROR_CODE setValue(double value) final { return setValue(value, m_channel); }
    VLE_ERROR_CODE setValue(unsigned int value, VLE_DIB_COLOR_CHANNEL channel) final
    {
        if constexpr (kReal)
            return VLE_NOT_IMPLEMENTED;
        return put(value, channel);
    }
    VLE_ERROR_CODE setValue(unsigned int value) final { return setValue(value, m_channel); }
    VLE_ERROR_CODE set2Values(
        double v1, double v2, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2) final
    {
        return storeReal({ v1, v2 }, { c1, c2 });
    }
    VLE_ERROR_CODE set2Values(
        unsigned int v1, unsigned int v2, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2) final
    {
        return storeUnsigned({ v1, v2 }, { c1, c2 });
    }
    VLE_ERROR_CODE set3Values(double v1, double v2, double v3, VLE_DIB_COLOR_CHANNEL c1,
        VLE_DIB_COLOR_CHANNEL c2, VLE_DIB_COLOR_CHANNEL c3) final
    {
        return storeReal({ v1, v2, v3 }, { c1, c2, c3 });
    }
    VLE_ERROR_CODE set3Values(unsigned int v1, unsigned int v2, unsigned int v3,
        VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2, VLE_DIB_COLOR_CHANNEL c3) final
    {
        return storeUnsigned({ v1, v2, v3 }, { c1, c2, c3 });
    }
    VLE_ERROR_CODE set4Values(unsigned int v1, unsigned int v2, unsigned int v3, unsigned int v4,
        VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2, VLE_DIB_COLOR_CHANNEL c3,
        VLE_DIB_COLOR_CHANNEL c4) final
    {
        return storeUnsigned({ v1, v2, v3, v4 }, { c1, c2, c3, c4 });
    }
    VLE_ERROR_CODE set5Values(unsigned int v1, unsigned int v2, unsigned int v3, unsigned int v4,
        unsigned int v5, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2,
        VLE_DIB_COLOR_CHANNEL c3, VLE_DIB_COLOR_CHANNEL c4, VLE_DIB_COLOR_CHANNEL c5) final
    {
        return storeUnsigned({ v1, v2, v3, v4, v5 }, { c1, c2, c3, c4, c5 });
    }

    VLE_ERROR_CODE getValue(double& value, VLE_DIB_COLOR_CHANNEL channel) const final
    {
        if constexpr (kReal)
            return load(value, channel);
        return VLE_UNSUPPORTED;
    }
    VLE_ERROR_CODE getValue(double& value) const final { return getValue(value, m_channel); }
    VLE_ERROR_CODE getValue(unsigned int& value, VLE_DIB_COLOR_CHANNEL channel) const final
    {
        if constexpr (kReal) {
            // Reals are read on the 16-bit scale.
            double real = 0.0;
            const VLE_ERROR_CODE result = load(real, channel);
            value = VL_CastRealto8000(real);
            return result;
        }
        return load(value, channel);
    }
    VLE_ERROR_CODE getValue(unsigned int& value) const final { return getValue(value, m_channel); }
    VLE_ERROR_CODE get2Values(
        double& v1, double& v2, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2) const final
    {
        return loadReal({ &v1, &v2 }, { c1, c2 });
    }
    VLE_ERROR_CODE get2Values(unsigned int& v1, unsigned int& v2, VLE_DIB_COLOR_CHANNEL c1,
        VLE_DIB_COLOR_CHANNEL c2) const final
    {
        return loadUnsigned({ &v1, &v2 }, { c1, c2 });
    }
    VLE_ERROR_CODE get3Values(double& v1, double& v2, double& v3, VLE_DIB_COLOR_CHANNEL c1,
        VLE_DIB_COLOR_CHANNEL c2, VLE_DIB_COLOR_CHANNEL c3) const final
    {
        return loadReal({ &v1, &v2, &v3 }, { c1, c2, c3 });
    }
    VLE_ERROR_CODE get3Values(unsigned int& v1, unsigned int& v2, unsigned int& v3,
        VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2, VLE_DIB_COLOR_CHANNEL c3) const final
    {
        return loadUnsigned({ &v1, &v2, &v3 }, { c1, c2, c3 });
    }
    VLE_ERROR_CODE get4Values(unsigned int& v1, unsigned int& v2, unsigned int& v3,
        unsigned int& v4, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2,
        VLE_DIB_COLOR_CHANNEL c3, VLE_DIB_COLOR_CHANNEL c4) const final
    {
        return loadUnsigned({ &v1, &v2, &v3, &v4 }, { c1, c2, c3, c4 });
    }
    VLE_ERROR_CODE get5Values(unsigned int& v1, unsigned int& v2, unsigned int& v3,
        unsigned int& v4, unsigned int& v5, VLE_DIB_COLOR_CHANNEL c1, VLE_DIB_COLOR_CHANNEL c2,
        VLE_DIB_COLOR_CHANNEL c3, VLE_DIB_COLOR_CHANNEL c4, VLE_DIB_COLOR_CHANNEL c5) const final
    {
        return loadUnsigned({ &v1, &v2, &v3, &v4, &v5 }, { c1, c2, c3, c4, c5 });
    }
    VLE_ERROR_CODE setIndexedColor(uint8_t, uint8_t, uint8_t) final { return VLE_NOT_IMPLEMENTED; }
    VLE_ERROR_CODE getIndexedColor(uint8_t&, uint8_t&, uint8_t&) const final
    {
        return VLE_NOT_IMPLEMENTED;
    }

    /// The current pixel, for row kernels.
    T* pixel() const { return m_data; }
    /// Elements per pixel.
    uint32_t step() const { return m_step; }
    /// Element index of a channel inside the pixel, -1 when the format lacks it (channels
    /// outside 0..17 included).
    int32_t elementIndex(VLE_DIB_COLOR_CHANNEL channel) const
    {
        return static_cast<uint32_t>(channel) < uint32_t(VLE_CH_COUNT) ? m_layout[channel] : -1;
    }

private:
    VLE_ERROR_CODE checkCopySource(const Pixel& other) const;

    /// One channel, or every element for channel -1.
    template <typename V> VLE_ERROR_CODE put(V value, VLE_DIB_COLOR_CHANNEL channel)
    {
        if (channel == VLE_CH_ALL) {
            for (uint32_t i = 0; i < m_step; ++i)
                m_data[i] = static_cast<T>(value);
            return VLE_SUCCESS;
        }
        return store(value, channel);
    }
    template <typename V> VLE_ERROR_CODE store(V value, VLE_DIB_COLOR_CHANNEL channel)
    {
        const int32_t index = elementIndex(channel);
        if (index < 0)
            return VLE_CHANNEL_NOT_IN_FORMAT;
        m_data[index] = static_cast<T>(value);
        return VLE_SUCCESS;
    }
    template <typename V> VLE_ERROR_CODE load(V& value, VLE_DIB_COLOR_CHANNEL channel) const
    {
        const int32_t index = elementIndex(channel);
        if (index < 0) {
            value = V(0);
            return VLE_CHANNEL_NOT_IN_FORMAT;
        }
        value = static_cast<V>(m_data[index]);
        return VLE_SUCCESS;
    }
    template <typename V, std::size_t N>
    VLE_ERROR_CODE storeN(const V (&values)[N], const VLE_DIB_COLOR_CHANNEL (&channels)[N])
    {
        VLE_ERROR_CODE result = VLE_SUCCESS;
        for (std::size_t i = 0; i < N; ++i)
            if (store(values[i], channels[i]) != VLE_SUCCESS)
                result = VLE_CHANNEL_NOT_IN_FORMAT;
        return result;
    }
    template <typename V, std::size_t N>
    VLE_ERROR_CODE loadN(V* const (&values)[N], const VLE_DIB_COLOR_CHANNEL (&channels)[N]) const
    {
        VLE_ERROR_CODE result = VLE_SUCCESS;
        for (std::size_t i = 0; i < N; ++i)
            if (load(*values[i], channels[i]) != VLE_SUCCESS)
                result = VLE_CHANNEL_NOT_IN_FORMAT;
        return result;
    }
    // The multi-value forms of the value type this cursor does not implement answer VLE_UNSUPPORTED
    // (integer cursors, real forms) or VLE_NOT_IMPLEMENTED (real cursor, unsigned forms).
    template <std::size_t N>
    VLE_ERROR_CODE storeReal(const double (&values)[N], const VLE_DIB_COLOR_CHANNEL (&channels)[N])
    {
        if constexpr (kReal)
            return storeN(values, channels);
        return VLE_UNSUPPORTED;
    }
    template <std::size_t N>
    VLE_ERROR_CODE storeUnsigned(
        const unsigned int (&values)[N], const VLE_DIB_COLOR_CHANNEL (&channels)[N])
    {
        if constexpr (kReal)
            return VLE_NOT_IMPLEMENTED;
        return storeN(values, channels);
    }
    template <std::size_t N>
    VLE_ERROR_CODE loadReal(
        double* const (&values)[N], const VLE_DIB_COLOR_CHANNEL (&channels)[N]) const
    {
        if constexpr (kReal)
            return loadN(values, channels);
        return VLE_UNSUPPORTED;
    }
    template <std::size_t N>
    VLE_ERROR_CODE loadUnsigned(
        unsigned int* const (&values)[N], const VLE_DIB_COLOR_CHANNEL (&channels)[N]) const
    {
        if constexpr (kReal)
            return VLE_NOT_IMPLEMENTED;
        return loadN(values, channels);
    }

    mutable T* m_data = nullptr;
    uint32_t m_step = 0;
    VLE_DIB_COLOR_CHANNEL m_channel = VLE_CH_ALL;
    /// Never null: a cursor that is not created points at a row without channels.
    const int32_t* m_layout = VL_ChannelLayout(VLE_DIB_MODE_INDEXED, false, false);
};

/// The real-channel cursor (64-bit doubles, 0.0..1.0).
class VLPixel_RealDataAccessor final : public VLPixel_DataAccessor<double, 0> { };

using VLPixel_DataAccessor08 = VLPixel_DataAccessor<unsigned char, 255>;
using VLPixel_DataAccessor16 = VLPixel_DataAccessor<unsigned short, 32768>;
using VLPixel_DataAccessor32 = VLPixel_DataAccessor<unsigned int, 1073741824>;

// ---- out-of-line members ---------------------------------------------------------------

template <typename T, unsigned int FULL>
VLE_ERROR_CODE VLPixel_DataAccessor<T, FULL>::create(const ComponentCreationParams& params)
{
    VL_IgnoreError(cleanup(), "only releases what a previous create made");
    if (params.id() != VLC_PIXEL)
        return VLE_BAD_ARGUMENT;
    const PixelFormat* format = static_cast<const CCParams_Pixel&>(params).format;
    if (!format || format->mode() < VLE_DIB_MODE_GREY || format->mode() > VLE_DIB_MODE_HSV)
        return VLE_BAD_PIXEL_FORMAT;
    // The element type must match the depth, or the layout would index the wrong bytes.
    if (format->bitDepth() != 8 * sizeof(T))
        return VLE_BAD_PIXEL_FORMAT;
    const uint32_t bits = format->bitsPP();
    if (bits == 0)
        return VLE_BAD_PIXEL_FORMAT;
    if (const VLE_ERROR_CODE adopted = adoptFormat(*format); adopted != VLE_SUCCESS)
        return adopted;
    m_layout = VL_ChannelLayout(format->mode(), format->hasAlpha(), format->trailingAlpha());
    m_bitsPP = bits;
    m_step = bits / (8 * sizeof(T));
    m_created = true;
    return VLE_SUCCESS;
}

template <typename T, unsigned int FULL> VLE_ERROR_CODE VLPixel_DataAccessor<T, FULL>::cleanup()
{
    releaseFormat();
    // A pooled cursor must not come back attached to memory of its previous user.
    m_data = nullptr;
    m_layout = VL_ChannelLayout(VLE_DIB_MODE_INDEXED, false, false);
    return VLE_SUCCESS;
}

template <typename T, unsigned int FULL>
VLE_ERROR_CODE VLPixel_DataAccessor<T, FULL>::setChannel(VLE_DIB_COLOR_CHANNEL channel)
{
    if (!m_created)
        return VLE_NOT_READY;
    if (channel < VLE_CH_ALL || channel >= VLE_CH_COUNT)
        channel = VLE_CH_ALL;
    if (channel != VLE_CH_ALL && elementIndex(channel) < 0) {
        m_channel = VLE_CH_ALL;
        return VLE_CHANNEL_NOT_IN_FORMAT;
    }
    m_channel = channel;
    return VLE_SUCCESS;
}

template <typename T, unsigned int FULL>
VLE_ERROR_CODE VLPixel_DataAccessor<T, FULL>::checkCopySource(const Pixel& other) const
{
    if (!m_created || !m_data || !other.getData())
        return VLE_NOT_READY;
    const PixelFormat* theirs = other.getPixelFormat();
    if (!theirs || !m_format->equals(*theirs, true))
        return VLE_BAD_ARGUMENT;
    return VLE_SUCCESS;
}

template <typename T, unsigned int FULL>
VLE_ERROR_CODE VLPixel_DataAccessor<T, FULL>::copy(const Pixel& other)
{
    if (const VLE_ERROR_CODE result = checkCopySource(other); result != VLE_SUCCESS)
        return result;
    // Same mode and depth: only the alpha placement can differ.
    const PixelFormat& theirs = *other.getPixelFormat();
    const bool mine = m_format->hasAlpha();
    const auto* src = static_cast<const unsigned char*>(other.getData());
    auto* dst = reinterpret_cast<unsigned char*>(m_data);
    if (mine && !theirs.hasAlpha()) {
        const std::size_t offset = elementIndex(VLE_CH_ALPHA) == 0 ? sizeof(T) : 0;
        std::memmove(dst + offset, src, theirs.bitsPP() / 8);
    } else if (!mine && theirs.hasAlpha()) {
        const std::size_t offset = other.channelIndex(VLE_CH_ALPHA) == 0 ? sizeof(T) : 0;
        std::memmove(dst, src + offset, m_bitsPP / 8);
    } else if (mine && elementIndex(VLE_CH_ALPHA) != other.channelIndex(VLE_CH_ALPHA)) {
        return copyChannels(other);
    } else {
        std::memmove(dst, src, m_bitsPP / 8);
    }
    return VLE_SUCCESS;
}

template <typename T, unsigned int FULL>
VLE_ERROR_CODE VLPixel_DataAccessor<T, FULL>::copyChannels(const Pixel& other)
{
    if (const VLE_ERROR_CODE result = checkCopySource(other); result != VLE_SUCCESS)
        return result;
    VLE_DIB_COLOR_CHANNEL channels[5]
        = { VLE_CH_ALL, VLE_CH_ALL, VLE_CH_ALL, VLE_CH_ALL, VLE_CH_ALL };
    VL_CannotFail(
        m_format->getColorChannels(channels), "the format is a direct one, as create checked");
    if (m_format->hasAlpha())
        channels[m_format->colorPlanesNum()] = VLE_CH_ALPHA;
    for (VLE_DIB_COLOR_CHANNEL channel : channels) {
        if (channel == VLE_CH_ALL)
            break;
        Value value {};
        VL_CannotFailPerPixel(other.getValue(value, channel),
            "the formats were found equal: both carry every listed channel");
        VL_CannotFailPerPixel(
            store(value, channel), "the formats were found equal: both carry every listed channel");
    }
    return VLE_SUCCESS;
}

extern template class VLPixel_DataAccessor<unsigned char, 255>;
extern template class VLPixel_DataAccessor<unsigned short, 32768>;
extern template class VLPixel_DataAccessor<unsigned int, 1073741824>;
extern template class VLPixel_DataAccessor<double, 0>;

} // namespace VL
