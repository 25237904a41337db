/*
 * Describes how a pixel is laid out: colour mode, bits per channel and alpha, with the bits per
 * pixel and plane count derived from them. create checks a record and stores it; copy and the
 * decoding of a numeric code go through it as well, so the same rules hold on each path. Tables
 * built at compile time tell where each channel sits within a pixel. getCode packs a direct format
 * into a 16-bit number and VL_PixelFormatFromCode reverses that.
 */
#include "VLBasePixelFormat.h"

#include "CCParams.h"
#include "VLCreate.h"

#include <array>

namespace VL {

namespace {

    // The numeric value of a mode is the row index in the tables below, so their rows must keep
    // the order of the modes.
    constexpr int kModeCount = 8;

    // Colour channels of each mode in storage order; -1 ends a list.
    constexpr VLE_DIB_COLOR_CHANNEL kColorChannels[kModeCount][4] = {
        { VLE_CH_ALL, VLE_CH_ALL, VLE_CH_ALL, VLE_CH_ALL },
        { VLE_CH_GREY, VLE_CH_ALL, VLE_CH_ALL, VLE_CH_ALL },
        { VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE, VLE_CH_ALL },
        { VLE_CH_BLUE, VLE_CH_GREEN, VLE_CH_RED, VLE_CH_ALL },
        { VLE_CH_L, VLE_CH_A, VLE_CH_B, VLE_CH_ALL },
        { VLE_CH_C, VLE_CH_M, VLE_CH_Y, VLE_CH_K },
        { VLE_CH_YY, VLE_CH_CB, VLE_CH_CR, VLE_CH_ALL },
        { VLE_CH_H, VLE_CH_S, VLE_CH_V, VLE_CH_ALL },
    };

    constexpr uint32_t colorChannelCount(int mode)
    {
        // The bound of 4 matters for the C, M, Y, K row, which fills all its places and has no
        // terminator.
        uint32_t n = 0;
        while (n < 4 && kColorChannels[mode][n] != VLE_CH_ALL)
            ++n;
        return n;
    }

    bool isDirectMode(VLE_DIB_MODE mode)
    {
        return mode >= VLE_DIB_MODE_GREY && mode <= VLE_DIB_MODE_HSV;
    }

    using LayoutTable = std::array<std::array<int32_t, VLE_CH_COUNT>, kModeCount>;

    enum class AlphaPlacement { None, Trailing, Leading };

    // Colour channels take consecutive elements in storage order; a leading alpha shifts
    // them by one, a trailing one follows them. The indexed row stays -1 throughout.
    constexpr LayoutTable buildLayout(AlphaPlacement alpha)
    {
        LayoutTable table {};
        for (auto& row : table)
            row.fill(-1);
        for (int mode = VLE_DIB_MODE_GREY; mode < kModeCount; ++mode) {
            // For blue, green, red a leading alpha gives alpha 0, blue 1, green 2, red 3; a
            // trailing one gives blue 0, green 1, red 2, alpha 3.
            const int32_t first = alpha == AlphaPlacement::Leading ? 1 : 0;
            const auto n = int32_t(colorChannelCount(mode));
            for (int32_t i = 0; i < n; ++i)
                table[mode][kColorChannels[mode][i]] = first + i;
            if (alpha == AlphaPlacement::Leading)
                table[mode][VLE_CH_ALPHA] = 0;
            else if (alpha == AlphaPlacement::Trailing)
                table[mode][VLE_CH_ALPHA] = n;
        }
        return table;
    }

    // Being constexpr, the tables are computed by the compiler, and an index out of range would
    // stop the build.
    constexpr LayoutTable kNoAlphaLayout = buildLayout(AlphaPlacement::None);
    constexpr LayoutTable kTrailingAlphaLayout = buildLayout(AlphaPlacement::Trailing);
    constexpr LayoutTable kLeadingAlphaLayout = buildLayout(AlphaPlacement::Leading);

    // Serves both as the test for a supported depth and as the lowest two bits of a format code,
    // so the numbering must agree with kDepths in VL_PixelFormatFromCode.
    constexpr int depthIndex(uint32_t depth)
    {
        switch (depth) {
        case 8:
            return 0;
        case 16:
            return 1;
        case 32:
            return 2;
        case 64:
            return 3;
        default:
            return -1;
        }
    }

} // namespace

const int32_t* VL_ChannelLayout(VLE_DIB_MODE mode, bool hasAlpha, bool trailingAlpha)
{
    // An unknown mode falls back to the indexed row, where every channel is -1. The result points
    // into a static table indexed by channel, so the caller must not free it.
    const int row = mode >= 0 && mode < kModeCount ? int(mode) : int(VLE_DIB_MODE_INDEXED);
    if (!hasAlpha)
        return kNoAlphaLayout[row].data();
    return (trailingAlpha ? kTrailingAlphaLayout : kLeadingAlphaLayout)[row].data();
}

VLE_SYS_COMPONENT VLBasePixelFormat::id() const { return VLC_PIXEL_FORMAT; }

VLE_ERROR_CODE VLBasePixelFormat::create(const ComponentCreationParams& params)
{
    if (params.id() != VLC_PIXEL_FORMAT)
        return VLE_BAD_ARGUMENT;
    const auto& p = static_cast<const CCParams_PixelFormat&>(params);
    // Modes beyond the last one are refused too: they would describe zero-sized pixels.
    if (p.mode < VLE_DIB_MODE_INDEXED || p.mode >= kModeCount || depthIndex(p.bitDepth) < 0)
        return VLE_BAD_PIXEL_FORMAT;
    // With the depth test above, 8 remains as the sole depth for an indexed format.
    if (p.mode == VLE_DIB_MODE_INDEXED && p.bitDepth > 8)
        return VLE_BAD_PIXEL_FORMAT;
    // Nothing is stored until the checks have passed, so a refused record leaves the format as it
    // was.
    m_mode = p.mode;
    m_bitDepth = p.bitDepth;
    m_hasAlpha = p.hasAlpha;
    m_premulAlpha = p.premultipliedAlpha;
    m_trailingAlpha = p.trailingAlpha;
    // The derived values come last because they read the members just set. Three colours plus
    // alpha at depth 16 give 4 * 16 = 64 bits per pixel and 64 / 16 = 4 planes.
    m_bitsPP = computeBitsPP();
    m_planesNum = m_mode == VLE_DIB_MODE_INDEXED ? 0 : m_bitsPP / m_bitDepth;
    return VLE_SUCCESS;
}

PixelFormat* VLBasePixelFormat::clone() const { return VL_ClonePixelFormat(*this); }

VLE_ERROR_CODE VLBasePixelFormat::cleanup() { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VLBasePixelFormat::toString(char*&) const { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VLBasePixelFormat::fromString(const char*) { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VLBasePixelFormat::copy(const PixelFormat& other)
{
    const CCParams_PixelFormat params(other.mode(), other.bitDepth(), other.hasAlpha(),
        other.premulAlpha(), other.trailingAlpha());
    // Going through create recomputes the derived values and refuses a foreign format that this
    // class does not support.
    return create(params);
}

bool VLBasePixelFormat::sameBitsPP(const PixelFormat& other) const
{
    return other.bitsPP() == m_bitsPP;
}

bool VLBasePixelFormat::equals(const PixelFormat& other, bool modeDepthOnly) const
{
    if (m_mode != other.mode() || m_bitDepth != other.bitDepth())
        return false;
    if (modeDepthOnly)
        return true;
    // Without alpha the premultiplied and trailing flags carry no meaning, so formats differing
    // only in those count as equal.
    if (!m_hasAlpha)
        return !other.hasAlpha();
    return other.hasAlpha() && m_premulAlpha == other.premulAlpha()
        && m_trailingAlpha == other.trailingAlpha();
}

bool VLBasePixelFormat::isValid() const
{
    // Alpha beside an index needs a full 8-bit index. The depth rules here are wider than those of
    // create, since depths below 8 pass as well.
    if (m_mode == VLE_DIB_MODE_INDEXED && (m_bitDepth > 8 || (m_bitDepth < 8 && m_hasAlpha)))
        return false;
    return m_bitDepth <= 8 || m_bitDepth == 16 || m_bitDepth == 32 || m_bitDepth == 64;
}

uint32_t VLBasePixelFormat::bitsPP() const { return m_bitsPP; }

uint32_t VLBasePixelFormat::planesNum() const { return m_planesNum; }

uint32_t VLBasePixelFormat::colorPlanesNum() const
{
    // An indexed format has no planes at all; do not wrap below zero.
    return m_hasAlpha && m_planesNum > 0 ? m_planesNum - 1 : m_planesNum;
}

bool VLBasePixelFormat::hasChannel(VLE_DIB_COLOR_CHANNEL channel) const
{
    // Answered from the flag before the mode is looked at, so an indexed format with alpha reports
    // its alpha channel too.
    if (channel == VLE_CH_ALPHA)
        return m_hasAlpha;
    if (!isDirectMode(m_mode))
        return false;
    // VLE_CH_ALL fills the unused places of a row; skipping it keeps a query for VLE_CH_ALL from
    // matching them.
    for (VLE_DIB_COLOR_CHANNEL c : kColorChannels[m_mode])
        if (c != VLE_CH_ALL && c == channel)
            return true;
    return false;
}

VLE_ERROR_CODE VLBasePixelFormat::getColorChannels(VLE_DIB_COLOR_CHANNEL* out) const
{
    if (!out)
        return VLE_BAD_ARGUMENT;
    if (!isDirectMode(m_mode))
        return VLE_BAD_PIXEL_FORMAT;
    // Writes one to four channels in storage order, without a terminator and without alpha, so the
    // caller should provide room for four.
    const uint32_t n = colorChannelCount(m_mode);
    for (uint32_t i = 0; i < n; ++i)
        out[i] = kColorChannels[m_mode][i];
    return VLE_SUCCESS;
}

VLE_DIB_MODE VLBasePixelFormat::mode() const { return m_mode; }

uint8_t VLBasePixelFormat::bitDepth() const { return m_bitDepth; }

bool VLBasePixelFormat::hasAlpha() const { return m_hasAlpha; }

bool VLBasePixelFormat::premulAlpha() const { return m_premulAlpha; }

bool VLBasePixelFormat::trailingAlpha() const { return m_trailingAlpha; }

uint32_t VLBasePixelFormat::computeBitsPP() const
{
    // An indexed pixel is its index plus an 8-bit alpha if present: depth 8 with alpha takes 16
    // bits.
    if (m_mode == VLE_DIB_MODE_INDEXED)
        return m_bitDepth + (m_hasAlpha ? 8u : 0u);
    if (!isDirectMode(m_mode))
        return 0;
    return (colorChannelCount(m_mode) + (m_hasAlpha ? 1u : 0u)) * m_bitDepth;
}

VLE_ERROR_CODE VLBasePixelFormat::getCode(unsigned short& code) const
{
    return getCode(*this, code);
}

VLE_ERROR_CODE VLBasePixelFormat::getCode(const PixelFormat& format, unsigned short& code)
{
    if (!format.isValid())
        return VLE_BAD_ARGUMENT;
    code = 0;
    const int depth = depthIndex(format.bitDepth());
    // Indexed formats cannot be decoded again, so they get no code either.
    if (depth < 0 || !isDirectMode(format.mode()))
        return VLE_BAD_ARGUMENT;
    // The flags form a number from 0 to 7, and the added 1 keeps codes at 64 or above, so 0 is
    // never a valid code. Mode 2 at depth 8 with trailing, not premultiplied alpha has flags 5 and
    // gives 64 * 6 + 4 * 2 + 0 = 392.
    const unsigned flags = (format.hasAlpha() ? 4u : 0u) + (format.premulAlpha() ? 2u : 0u)
        + (format.trailingAlpha() ? 1u : 0u);
    code = static_cast<unsigned short>(
        64u * (1u + flags) + 4u * unsigned(format.mode()) + unsigned(depth));
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VL_PixelFormatFromCode(unsigned short code, PixelFormat& out)
{
    // Reverses getCode: 392 / 64 is group 6, hence flags 5; the remainder 8 gives mode 2 and depth
    // index 0.
    const unsigned group = code / 64u;
    const unsigned mode = (code % 64u) / 4u;
    // The mode field has room for 0 to 15, but only the direct modes 1 to 7 are ever encoded.
    if (group < 1 || group > 8 || mode < 1 || mode > 7)
        return VLE_BAD_ARGUMENT;
    const unsigned flags = group - 1;
    static constexpr uint8_t kDepths[4] = { 8, 16, 32, 64 };
    VLBasePixelFormat decoded;
    const CCParams_PixelFormat params(VLE_DIB_MODE(mode), kDepths[code % 4u], (flags & 4u) != 0,
        (flags & 2u) != 0, (flags & 1u) != 0);
    // The range check and the depth table have already ruled out whatever create would refuse.
    VL_CannotFail(decoded.create(params), "every decodable code names a format that creates");
    // `out` is first touched here, so a bad code leaves it unchanged. It may be another
    // implementation, so its own answer is passed on.
    return out.copy(decoded);
}

} // namespace VL
