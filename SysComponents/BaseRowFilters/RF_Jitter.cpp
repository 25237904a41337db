/*
 * Warps rows with two smooth noise fields, one for the horizontal and one for the vertical offset,
 * so that an output pixel is fetched from a nearby place in the input. setSettings turns the user
 * values into a scaled radius and smoothness and an aperture wide enough for the farthest fetch;
 * jitterRow relies on that aperture for its row pointers. setIODataSpec finds the first colour
 * sample, and processRow picks the samples to move. The noise objects are rebuilt for each row
 * from the context and the frame position, so no row depends on another.
 */
#include "RF_Jitter.h"

#include "FilterCmdContext_p.h"
#include "IODataSpec.h"
#include "OctaveNoise.h"
#include "Parameter.h"
#include "PixelFormat.h"
#include "RowFilterSupport.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLHash.h"

#include <algorithm>
#include <cstddef>

namespace VL {

namespace {

    // Rounds half away from zero: 25 at scale 0.5 gives 12.5 and then 13. The clamp precedes the
    // cast because converting a double outside the range of int is undefined.
    int scaledSize(int raw, double scale)
    {
        double v = raw * scale;
        v = std::clamp(v < 0 ? v - 0.5 : v + 0.5, -1e9, 1e9);
        return static_cast<int>(v);
    }

    /// Displaces the `count` samples from `first` of every pixel of `step` samples.
    template <class T>
    VLE_ERROR_CODE jitterRow(const RF_Jitter::RFC_Jitter& context, const TRowSet<T>& rows,
        int first, int count, int step)
    {
        const int r = context.radius();
        const int y = rows.row();
        const int n = rows.width();
        T* out = rows.out();
        // Rows y - r .. y + r + 1, looked up once per row.
        const T* windowStorage[2 * RF_Jitter::RFC_Jitter::kMaxRadius + 2];
        // Shifted by r so that negative row offsets index it directly; at radius 299 the offsets
        // -299 to 300 fill all 600 entries.
        const T** window = windowStorage + r;
        for (int k = -r; k <= r + 1; ++k)
            window[k] = rows.in(0, k);

        // The fields are addressed by frame column and row, their lattice centred on the
        // frame: every window of the frame sees the same lattice positions, which it would
        // not if the lattice origin were rounded relative to each window's own origin.
        const Point origin = context.getOrigin();
        const Size& frame = context.getFrameSize();
        const double cell = context.smoothness() + 1.0;
        OctaveNoise fieldX(0);
        OctaveNoise fieldY(0);
        for (OctaveNoise* field : { &fieldX, &fieldY }) {
            field->setup(frame.cx() / 2, frame.cy() / 2, cell, cell, 2, 0.61, 1.91);
            field->setRow(origin.y() + y);
        }
        fieldX.setSeed(context.seed());
        // The second seed differs because equal fields would push every pixel along one diagonal.
        // The unsigned sum lets the largest int wrap instead of overflowing.
        fieldY.setSeed(static_cast<int>(static_cast<uint32_t>(context.seed()) + 1u));

        for (int i = 0; i < n; ++i) {
            // Offsets are in 1/4096 pixel, and a noise value of 32768 would mean the full radius.
            // With r = 10, a value of -5000 gives dy = -6250, yi = -2 and fy = 1942, which lies 47
            // % of the way from row -2 to row -1. The shifts round down, so fy stays within
            // 0..4095 for negative offsets too.
            const int dx = (fieldX.value(origin.x() + i) * r) >> 3;
            const int dy = (fieldY.value(origin.x() + i) * r) >> 3;
            const int xi = dx >> 12;
            const int yi = dy >> 12;
            const int fy = dy - yi * 4096;
            const ptrdiff_t source = ptrdiff_t(i + xi) * step + first;
            const T* upper = window[yi] + source;
            const T* lower = window[yi + 1] + source;
            T* target = out + ptrdiff_t(i) * step + first;
            for (int s = 0; s < count; ++s) {
                const int p0 = upper[s];
                const int p1 = lower[s];
                target[s] = T((p0 * 4096 + (p1 - p0) * fy) >> 12);
            }
        }
        return VLE_SUCCESS;
    }

} // namespace

RF_Jitter::CmdContext_Jitter::CmdContext_Jitter()
    : CmdContext_Jitter(true)
{
}

RF_Jitter::CmdContext_Jitter::CmdContext_Jitter(bool loadSettings)
{
    // Qualified because virtual dispatch does not reach a further derived class during
    // construction. The defaults come first so that stored values can replace them.
    CmdContext_Jitter::declareParameters();
    if (loadSettings)
        loadStoredSettings();
}

uint32_t RF_Jitter::CmdContext_Jitter::getCmdID() const { return djb2("Jitter"); }

void RF_Jitter::CmdContext_Jitter::declareParameters()
{
    Settings* settings = getSettings();
    VL_DeclareFilterParameter(settings, 0, "Radius", 10);
    VL_DeclareFilterParameter(settings, 1, "Smoothness", 50);
    VL_DeclareFilterParameter(settings, 2, "Seed", 0);
}

VLE_ERROR_CODE RF_Jitter::RFC_Jitter::setIODataSpec(const IODataSpec* spec)
{
    const VLE_ERROR_CODE code = RFContext_SingleIO::setIODataSpec(spec);
    if (code != VLE_SUCCESS)
        return code;
    const SysCompAutoPtr<PixelFormat> format(spec->getFormat(true, 0));
    const bool alphaFirst = !format.isNull() && format->hasAlpha() && !format->trailingAlpha();
    // With alpha first and three of four channels active, the run starts at sample 1; with all
    // four active it starts at 0 and alpha moves along.
    m_firstSample = alphaFirst && getChannelsNumActive() != getChannelsNumTotal() ? 1 : 0;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE RF_Jitter::RFC_Jitter::setSettings(const Settings* settings)
{
    int radius = 10;
    int smoothness = 50;
    int seed = 0;
    if (settings != nullptr) {
        if (const Parameter* p = settings->getParameter("Radius"))
            p->getValue(radius);
        if (const Parameter* p = settings->getParameter("Smoothness"))
            p->getValue(smoothness);
        if (const Parameter* p = settings->getParameter("Seed"))
            p->getValue(seed);
    }
    const double scale = getScaleFactor();
    // Beyond 299 the aperture, limited to 601, no longer reaches the displaced pixels.
    m_radius = std::clamp(scaledSize(radius, scale), 0, kMaxRadius);
    m_smoothness = std::max(scaledSize(smoothness, scale), 0);
    m_seed = seed;
    // The base first: it rescales whatever aperture it finds, and this one is not scaled.
    const VLE_ERROR_CODE code = RFContext_SingleIO::setSettings(settings);
    // Half of this is r + 1, since interpolation at an offset of r rows also reads the row below.
    VL_CannotFail(
        setAperture(2 * m_radius + 3, true, true), "the aperture is clamped to its limits");
    return code;
}

template <class T>
VLE_ERROR_CODE RF_Jitter::TRFD_Jitter<T>::processRow(RFC_Jitter& context, const TRowSet<T>& rows)
{
    if (context.radius() == 0)
        return VL_CopyRow(context, rows);
    const int total = context.getChannelsNumTotal();
    const int active = context.getChannelsNumActive();
    const int first = context.getActiveChOffset(0);
    if (total == 1 && first == 0)
        return jitterRow<T>(context, rows, 0, 1, 1);
    if (active == 1 && first >= 0)
        return jitterRow<T>(context, rows, first, 1, total);
    // Several active channels move as one run of neighbouring samples with a shared displacement,
    // which keeps the colours of a pixel together.
    return jitterRow<T>(context, rows, context.firstSample(), active, total);
}

template <class T> bool RF_Jitter::TRFD_Jitter<T>::supportedIODataSpec(const IODataSpec& spec) const
{
    return VL_IsSingleIODataSpec(spec, int(sizeof(T) * 8));
}

template class RF_Jitter::TRFD_Jitter<uint8_t>;
template class RF_Jitter::TRFD_Jitter<uint16_t>;

const char* RF_Jitter::name() const { return "Jitter"; }

void RF_Jitter::registerDescriptors()
{
    // The id is a hash of the string, so changing the text changes the id.
    registerDescriptor<RFD_Jitter_08>(int(djb2("RFD_Jitter_08")));
    registerDescriptor<RFD_Jitter_16>(int(djb2("RFD_Jitter_16")));
}

void RF_Jitter::registerContextFactory() { makeContextFactory<RFC_Jitter>(); }

} // namespace VL
