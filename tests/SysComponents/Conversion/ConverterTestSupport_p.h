#pragma once
// Helpers of the converter tests: formats from short descriptions, small pixel rows written
// and read by channel, and one-call conversions.

#include "CCParams.h"
#include "Palette.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "PixelFormatConverter.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLPixelEnums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace VL::Test {

/// Short mode names for tables of formats.
namespace ModeNames {
    constexpr VLE_DIB_MODE IDX = VLE_DIB_MODE_INDEXED;
    constexpr VLE_DIB_MODE GREY = VLE_DIB_MODE_GREY;
    constexpr VLE_DIB_MODE RGB = VLE_DIB_MODE_RGB;
    constexpr VLE_DIB_MODE BGR = VLE_DIB_MODE_BGR;
    constexpr VLE_DIB_MODE LAB = VLE_DIB_MODE_LAB;
    constexpr VLE_DIB_MODE CMYK = VLE_DIB_MODE_CMYK;
    constexpr VLE_DIB_MODE YCC = VLE_DIB_MODE_YCBCR;
    constexpr VLE_DIB_MODE HSV = VLE_DIB_MODE_HSV;
} // namespace ModeNames

using FormatPtr = SysCompAutoPtr<PixelFormat>;
using PixelPtr = SysCompAutoPtr<Pixel>;
using PalettePtr = SysCompAutoPtr<Palette>;
using ConverterPtr = SysCompAutoPtr<PixelFormatConverter>;

/// A pixel format by its five values.
struct Fmt {
    VLE_DIB_MODE mode;
    uint8_t depth;
    bool alpha = false;
    bool premul = false;
    bool trailing = true;
};

inline FormatPtr makeFormat(const Fmt& f)
{
    return FormatPtr(VL_CreatePixelFormat(f.mode, f.depth, f.alpha, f.premul, f.trailing));
}

inline std::string describe(const Fmt& f)
{
    static const char* const names[]
        = { "idx", "grey", "RGB", "BGR", "Lab", "CMYK", "YCbCr", "HSV" };
    std::ostringstream out;
    out << names[f.mode] << int(f.depth);
    if (f.alpha)
        out << (f.trailing ? "+a" : "a+") << (f.premul ? "(pm)" : "");
    return out.str();
}

/// Full scale of a depth: 255, 32768, 2^30, 1.0.
inline double fullScale(int depth)
{
    return depth == 8 ? 255.0 : depth == 16 ? 32768.0 : depth == 32 ? 1073741824.0 : 1.0;
}

/// The same colour channels as `PixelFormat::getColorChannels`, written out here.
inline std::vector<VLE_DIB_COLOR_CHANNEL> colourChannels(VLE_DIB_MODE mode)
{
    switch (mode) {
    case VLE_DIB_MODE_GREY:
        return { VLE_CH_GREY };
    case VLE_DIB_MODE_RGB:
    case VLE_DIB_MODE_BGR:
        return { VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE };
    case VLE_DIB_MODE_LAB:
        return { VLE_CH_L, VLE_CH_A, VLE_CH_B };
    case VLE_DIB_MODE_CMYK:
        return { VLE_CH_C, VLE_CH_M, VLE_CH_Y, VLE_CH_K };
    case VLE_DIB_MODE_YCBCR:
        return { VLE_CH_YY, VLE_CH_CB, VLE_CH_CR };
    case VLE_DIB_MODE_HSV:
        return { VLE_CH_H, VLE_CH_S, VLE_CH_V };
    default:
        return {};
    }
}

/// A row of `count` pixels of one format with a cursor over it (and a palette for indexed
/// formats). Values are read and written by channel in element units (reals at 64 bits).
class Row {
public:
    Row(const Fmt& fmt, int count, const Palette* palette = nullptr)
        : m_fmt(fmt)
        , m_format(makeFormat(fmt))
        , m_count(count)
    {
        m_bytesPP = m_format->bitsPP() / 8;
        m_bytes.assign(std::size_t(m_bytesPP) * count + 64, 0);
        m_cursor = VL_CreatePixel(m_format, palette);
    }

    const PixelFormat& format() const { return *m_format; }
    const Fmt& fmt() const { return m_fmt; }
    Pixel& cursor() { return *m_cursor; }
    int count() const { return m_count; }
    uint32_t bytesPP() const { return m_bytesPP; }
    unsigned char* pixel(int i) { return m_bytes.data() + std::size_t(m_bytesPP) * i; }

    /// Attaches the cursor to pixel i.
    Pixel& at(int i)
    {
        EXPECT_EQ(VLE_SUCCESS, m_cursor->attach(pixel(i)));
        return *m_cursor;
    }

    void set(int i, VLE_DIB_COLOR_CHANNEL channel, double value)
    {
        Pixel& c = at(i);
        if (m_fmt.mode == VLE_DIB_MODE_INDEXED && channel != VLE_CH_ALPHA) {
            *indexByte(i) = uint8_t(value);
            return;
        }
        if (m_fmt.depth == 64)
            ASSERT_EQ(c.setValue(value, channel), VLE_SUCCESS);
        else
            ASSERT_EQ(c.setValue((unsigned int)(value), channel), VLE_SUCCESS);
    }
    void set(int i, std::initializer_list<std::pair<VLE_DIB_COLOR_CHANNEL, double>> values)
    {
        for (const auto& [channel, value] : values)
            set(i, channel, value);
    }
    /// The palette index of an indexed pixel when `channel` is not alpha.
    double get(int i, VLE_DIB_COLOR_CHANNEL channel)
    {
        if (m_fmt.mode == VLE_DIB_MODE_INDEXED && channel != VLE_CH_ALPHA)
            return *indexByte(i);
        Pixel& c = at(i);
        if (m_fmt.depth == 64) {
            double v = -1.0;
            EXPECT_EQ(c.getValue(v, channel), VLE_SUCCESS);
            return v;
        }
        unsigned int v = 0;
        EXPECT_EQ(c.getValue(v, channel), VLE_SUCCESS);
        return v;
    }

private:
    unsigned char* indexByte(int i) { return pixel(i) + (m_fmt.alpha && !m_fmt.trailing ? 1 : 0); }

    Fmt m_fmt;
    FormatPtr m_format;
    int m_count;
    uint32_t m_bytesPP = 0;
    std::vector<unsigned char> m_bytes;
    PixelPtr m_cursor;
};

/// A converter built for the pair; the build result goes to `result` when asked for.
inline ConverterPtr makeConverter(
    const PixelFormat& source, const PixelFormat& target, VLE_ERROR_CODE* result = nullptr)
{
    ConverterPtr converter(VL_CreatePixFormatConverter(nullptr, nullptr));
    const VLE_ERROR_CODE built = converter->build(source, target);
    if (result)
        *result = built;
    return converter;
}

/// Converts every pixel of `source` into `target` with one row call from pixel 0.
inline VLE_ERROR_CODE convertAll(Row& source, Row& target)
{
    ConverterPtr converter = makeConverter(source.format(), target.format());
    return converter->convertRow(source.at(0), target.at(0), uint32_t(source.count()));
}

/// A 256-entry grey palette (entry i is (i, i, i)).
inline PalettePtr greyPalette()
{
    const FormatPtr indexed = makeFormat({ VLE_DIB_MODE_INDEXED, 8 });
    return PalettePtr(VL_CreatePalette(indexed, nullptr, 0, VLE_PALETTE_GREY));
}

/// A palette of the given (r, g, b) entries.
inline PalettePtr makePalette(const std::vector<std::vector<uint8_t>>& rgb)
{
    std::vector<PaletteEntry> entries;
    for (const auto& c : rgb)
        entries.push_back({ c[2], c[1], c[0], 0 });
    const FormatPtr indexed = makeFormat({ VLE_DIB_MODE_INDEXED, 8 });
    return PalettePtr(
        VL_CreatePalette(indexed, entries.data(), uint32_t(entries.size()), VLE_PALETTE_GREY));
}

} // namespace VL::Test
