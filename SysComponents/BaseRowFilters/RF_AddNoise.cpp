/*
 * Adds noise to rows of 8-bit or 16-bit samples, or puts a fill colour plus noise in place of the
 * input. setIODataSpec fixes the full-scale value, and setSettings then uses it to scale the
 * colour and sigma and to build the generator's table, so they must run in that order. For each
 * row addNoiseRow sets the generator's row and takes one of three paths: one channel, three packed
 * samples, or channel by channel. Seeds changed on the way are put back to the context's seed at
 * the end of the row.
 */
#include "RF_AddNoise.h"

#include "CS_Grey.h"
#include "IODataSpec.h"
#include "Parameter.h"
#include "PixelFormat.h"
#include "RowFilterSupport.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLColorTypes.h"
#include "VLHash.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace VL {

namespace {

    constexpr const char* kSource = "SysComponents/BaseRowFilters/RF_AddNoise";

    /// `seed` plus a channel's offset, wrapping instead of overflowing.
    int offsetSeed(int seed, int offset)
    {
        return static_cast<int>(static_cast<uint32_t>(seed) + static_cast<uint32_t>(offset));
    }

    /// A colour component in channel units: truncated q x (M + 0.9999), within 0 .. M.
    int colourUnits(double q, int maximum)
    {
        // With M = 255, q = 0.5 gives 127.99995 and so 127, while q = 1 gives 255.9999 and is held
        // at 255. The negated test below also turns NaN into 0, and the comparison with the
        // maximum comes before the cast so that a huge value never reaches int.
        const double v = q * (maximum + 0.9999);
        if (!(v > 0))
            return 0;
        return v >= maximum ? maximum : static_cast<int>(v);
    }

    template <class T> T clampSample(int v, int maximum)
    {
        return static_cast<T>(std::clamp(v, 0, maximum));
    }

    /// Frame column `frameX` + i, wrapping as the hash does instead of overflowing.
    int frameColumn(int frameX, ptrdiff_t i)
    {
        return static_cast<int>(static_cast<uint32_t>(frameX) + static_cast<uint32_t>(i));
    }

    /// One channel of the row: input (or `fill` when it is not negative) plus the noise of
    /// each pixel's frame column, clamped to 0 .. M.
    template <class T>
    void noiseChannel(const RandomNumberGenerator& generator, const T* in, T* out, ptrdiff_t count,
        ptrdiff_t step, int fill, int maximum, int frameX)
    {
        for (ptrdiff_t i = 0; i < count; ++i) {
            const int base = fill >= 0 ? fill : int(in[i * step]);
            out[i * step] = clampSample<T>(base + generator.noise(frameColumn(frameX, i)), maximum);
        }
    }

    /// Packed three-sample pixels: one noise value per pixel when mono, else one per sample
    /// with the seed of that sample's position.
    template <class T>
    void noiseThree(RF_AddNoise::RFC_AddNoise& context, const T* in, T* out, ptrdiff_t count,
        bool fill, int frameX)
    {
        RandomNumberGenerator& generator = context.rng();
        const int maximum = context.mpv();
        const int* colour = context.colour();
        for (ptrdiff_t i = 0; i < count; ++i) {
            const int x = frameColumn(frameX, i);
            int v = context.mono() ? generator.noise(x) : 0;
            for (int j = 0; j < 3; ++j) {
                if (!context.mono()) {
                    // The offsets 0, 1 and 2 equal the positions that addNoiseRow adds on its
                    // channel-by-channel path, so a sample gets the same seed on either path.
                    generator.setSeed(offsetSeed(context.seed(), j));
                    v = generator.noise(x);
                }
                const int base = fill ? colour[j] : int(in[i * 3 + j]);
                out[i * 3 + j] = clampSample<T>(base + v, maximum);
            }
        }
        generator.setSeed(context.seed());
    }

    /// The fill value of a colour channel: blue takes the colour's third component, green
    /// its second, red its first; -1 (add) for every other channel.
    int fillFor(VLE_DIB_COLOR_CHANNEL channel, const int* colour)
    {
        switch (channel) {
        case VLE_CH_BLUE:
            return colour[2];
        case VLE_CH_GREEN:
            return colour[1];
        case VLE_CH_RED:
            return colour[0];
        // A channel without a fill colour keeps its input and still receives noise.
        default:
            return -1;
        }
    }

    template <class T>
    VLE_ERROR_CODE addNoiseRow(RF_AddNoise::RFC_AddNoise& context, const TRowSet<T>& rows)
    {
        const T* in = rows.in();
        T* out = rows.out();
        const ptrdiff_t width = rows.width();
        // Noise is drawn by frame position, not by position in the tile: row 3 of a tile whose
        // origin is at y = 64 uses frame row 67.
        const Point origin = context.getOrigin();
        const int frameX = origin.x();
        const int frameY = origin.y() + rows.row();
        const int total = context.getChannelsNumTotal();
        const int* colour = context.colour();
        // The fourth component switches filling on once it reaches one channel unit. At 8 bits an
        // alpha of 0.003 scales to 0.77, is cut to 0, and the noise is added to the input.
        const bool fill = colour[3] != 0;
        const int maximum = context.mpv();
        RandomNumberGenerator& generator = context.rng();
        generator.setRow(frameY);

        if (total == 1 && context.getActiveChOffset(0) == 0) {
            generator.setSeed(context.seed());
            noiseChannel(generator, in, out, width, 1, fill ? colour[0] : -1, maximum, frameX);
            return VLE_SUCCESS;
        }
        // This condition must stay in step with the one under which setSettings swaps red and
        // blue, because noiseThree gives colour j to sample j without asking which channel that
        // is.
        if (total == 3 && context.getChannelsNumActive() == 3) {
            noiseThree(context, in, out, width, fill, frameX);
            return VLE_SUCCESS;
        }
        // Handles partial channel selections and other sample counts. Nothing is written for a
        // channel with a negative position.
        for (int i = 0; i < total && i < RFContext_SingleIO::kMaxActiveChannels; ++i) {
            const int position = context.getActiveChOffset(i);
            if (position < 0)
                continue;
            // Mono uses offset 0 for each channel, so the channels of a pixel share one noise
            // value; otherwise the position separates them.
            generator.setSeed(offsetSeed(context.seed(), context.mono() ? 0 : position));
            const int value = fill ? fillFor(context.getActiveChannel(i), colour) : -1;
            noiseChannel(
                generator, in + position, out + position, width, total, value, maximum, frameX);
        }
        generator.setSeed(context.seed());
        return VLE_SUCCESS;
    }

} // namespace

RF_AddNoise::RFC_AddNoise::~RFC_AddNoise() = default;

// A null spec, or one without a format, leaves the previous maximum in force.
VLE_ERROR_CODE RF_AddNoise::RFC_AddNoise::setIODataSpec(const IODataSpec* spec)
{
    if (spec != nullptr) {
        const SysCompAutoPtr<PixelFormat> format(spec->getFormat(true, 0));
        if (!format.isNull()) {
            switch (format->bitDepth()) {
            case 8:
                m_maximum = 255;
                break;
            case 16:
                // 16-bit samples are clamped at 32768, although the type could hold 65535.
                m_maximum = 32768;
                break;
            default:
                VL_Throw(VLE_BAD_ARGUMENT,
                    "Add noise row filter context error: invalid dataspec parameter.", kSource,
                    329);
            }
        }
    }
    return RFContext_SingleIO::setIODataSpec(spec);
}

VLE_ERROR_CODE RF_AddNoise::RFC_AddNoise::setSettings(const Settings* settings)
{
    // Without a "Color" parameter alpha stays 0, which means no fill. The other settings differ: a
    // missing parameter leaves the member as it was.
    TRgbQuad<double> colour { 0.0, 0.0, 0.0, 0.0 };
    if (settings != nullptr) {
        if (const Parameter* p = settings->getParameter("Type"))
            p->getValue(m_type);
        if (const Parameter* p = settings->getParameter("Sigma noise"))
            p->getValue(m_sigmaSetting);
        if (const Parameter* p = settings->getParameter("Mono"))
            p->getValue(m_mono);
        if (const Parameter* p = settings->getParameter("Seed"))
            p->getValue(m_seed);
        if (const Parameter* p = settings->getParameter("Color"))
            p->getValue(colour);
    }
    double q[4] = { colour.r, colour.g, colour.b, colour.a };
    if (const IODataSpec* spec = getIODataSpec()) {
        const SysCompAutoPtr<PixelFormat> format(spec->getFormat(true, 0));
        if (!format.isNull() && format->mode() == VLE_DIB_MODE_GREY) {
            // The three components become one grey, so the single-channel path can read colour[0].
            // Alpha is left alone because it is still the fill switch.
            q[0] = q[1] = q[2] = VL_SrgbToGrey(q[0], q[1], q[2]);
        } else if (!format.isNull() && format->mode() == VLE_DIB_MODE_BGR
            && getChannelsNumTotal() == 3 && getChannelsNumActive() == 3) {
            // The packed kernel gives component j to sample j: blue is stored first here.
            std::swap(q[0], q[2]);
        }
    }
    for (int k = 0; k < 4; ++k)
        m_colour[k] = colourUnits(q[k], m_maximum);
    // Sigma is given on the 8-bit scale: a setting of 10 stays 10 at 8 bits and becomes about 1285
    // at 16 bits.
    m_sigma = m_maximum / 255.0 * m_sigmaSetting;
    m_generator.setSeed(m_seed);
    switch (m_type) {
    case 0:
    case 1:
        m_generator.makeGaussianTable(m_sigma);
        break;
    case 2:
        // Impulses of full scale at either depth.
        m_generator.makeImpulseTable(m_sigma, m_maximum);
        break;
    default:
        VL_Throw(VLE_BAD_ARGUMENT, "Add noise row filter context error: invalid settings.", kSource,
            401);
    }
    return RFContext_SingleIO::setSettings(settings);
}

template <class T> VLE_ERROR_CODE RF_AddNoise::TRFD_AddNoise<T>::checkRow(RFC_AddNoise&)
{
    // Gives the same answer for double rows as processRow does.
    return std::is_same_v<T, double> ? VLE_UNSUPPORTED : VLE_SUCCESS;
}

template <class T>
VLE_ERROR_CODE RF_AddNoise::TRFD_AddNoise<T>::processRow(
    RFC_AddNoise& context, const TRowSet<T>& rows)
{
    // The branch is chosen at compile time, so addNoiseRow is never instantiated for double.
    if constexpr (std::is_same_v<T, double>)
        return VLE_UNSUPPORTED;
    else
        return addNoiseRow<T>(context, rows);
}

template <class T>
bool RF_AddNoise::TRFD_AddNoise<T>::supportedIODataSpec(const IODataSpec& spec) const
{
    // The size of T in bits is the depth asked for, so each instantiation answers for its own
    // sample width.
    if (!VL_IsSingleIODataSpec(spec, int(sizeof(T) * 8)))
        return false;
    const SysCompAutoPtr<PixelFormat> format(spec.getFormat(true, 0));
    const VLE_DIB_MODE mode = format->mode();
    return mode == VLE_DIB_MODE_GREY || mode == VLE_DIB_MODE_RGB || mode == VLE_DIB_MODE_BGR;
}

// The member templates are defined in this source file, so other sources can link to them through
// these explicit instantiations.
template class RF_AddNoise::TRFD_AddNoise<uint8_t>;
template class RF_AddNoise::TRFD_AddNoise<uint16_t>;
template class RF_AddNoise::TRFD_AddNoise<double>;

const char* RF_AddNoise::name() const { return "Add Noise"; }

void RF_AddNoise::registerDescriptors()
{
    // The identifier is a hash of the literal, so changing the text changes the identifier under
    // which the descriptor is registered.
    registerDescriptor<RFD_AddNoise_08>(int(djb2("RFD_AddNoise_08")));
    registerDescriptor<RFD_AddNoise_16>(int(djb2("RFD_AddNoise_16")));
    registerDescriptor<RFD_AddNoise_64>(int(djb2("RFD_AddNoise_64")));
}

void RF_AddNoise::registerContextFactory() { makeContextFactory<RFC_AddNoise>(); }

} // namespace VL
