// The glow effect's filter: its designer, which wires the per-layer graph, and the mix
// functors, which add the layers' changes to the base layer.
#include "RF_GlowEffect.h"

#include "EffectFilterSupport_p.h"
#include "GlowEffect_p.h"
#include "IODataSpec.h"
#include "PixelFormat.h"
#include "RF_GlowEffectPriv.h"
#include "RowFilterConfig.h"
#include "RowFilterRegistry.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLHash.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace VL {

namespace {

    using FormatPtr = SysCompAutoPtr<PixelFormat>;
    using Glow = RF_GlowEffect::RFC_GlowEffect;

    /// The "Gaussian Blur" units of one design run, shared by the layers of equal glow size:
    /// within a run every cached layer reads the same source in the same format, so the size
    /// and the format are the whole key.
    class GlowBlurCache {
    public:
        // Three layers of sizes 10, 20 and 10 give two blur units, the third layer receiving the
        // id of the first. The unit keeps the proxy settings of the layer that created it, which
        // suits the others because the sigma follows from the size alone.
        uint32_t acquire(RowFilterConfig& config, const Glow& glow, unsigned layer,
            const PixelFormat& format, uint32_t source)
        {
            const int size = glow.glowSize(layer);
            for (const Entry& e : m_entries)
                if (e.glowSize == size && e.format->equals(format, false))
                    return e.unit;
            const uint32_t unit = config.addFilter(
                glow, "Gaussian Blur", glow.proxySettings(layer), &format, &format, source, false);
            // The format is cloned because the argument is only borrowed from the caller, while
            // the entry is compared again for later layers.
            m_entries.push_back({ size, FormatPtr(format.clone()), unit });
            return unit;
        }

    private:
        struct Entry {
            int glowSize;
            FormatPtr format;
            uint32_t unit;
        };
        std::vector<Entry> m_entries;
    };

    /// Adds the units of one layer: the optional blur and distortion of the glow shape, then
    /// the layer's painter. Returns the painter unit.
    uint32_t buildLayer(RowFilterConfig& config, const Glow& glow, unsigned layer,
        const PixelFormat& format, const PixelFormat& work, uint32_t source, GlowBlurCache* cache)
    {
        // Each optional step replaces `shape` with its own unit, so the distortion works on the
        // blurred shape. With neither step, the painter receives the source on both inputs.
        uint32_t shape = source;
        if (glow.glowSize(layer) != 0) {
            // Layer 0 comes without a cache, since its source and format differ from those of the
            // later layers.
            shape = cache != nullptr
                ? cache->acquire(config, glow, layer, format, source)
                : config.addFilter(glow, "Gaussian Blur", glow.proxySettings(layer), &format,
                    &format, source, false);
        }
        if (glow.distortGlowShape(layer) != 0) {
            // A layer without the shape node or the chosen filter's node is not distorted.
            const Settings* shapes = glow.glowSettings(layer) != nullptr
                ? glow.glowSettings(layer)->getChild(0, 0)
                : nullptr;
            const GlowShapeFilter filter = glow.glowShapeFilter(layer);
            // The enum value doubles as the id of the filter's node, so the two must stay in step.
            const Settings* settings
                = shapes != nullptr ? shapes->getChild(int(filter), 0) : nullptr;
            if (settings != nullptr)
                shape = config.addFilter(
                    glow, glowShapeFilterName(filter), settings, &format, &format, shape, false);
        }
        // Input order matters: the untouched source first, the glow shape second. The painter also
        // converts, from the layer's input format to the working format.
        return config.addFilter2(glow, "Glow effect priv", glow.glowSettings(layer), &format,
            &format, &work, { source, shape }, false);
    }

    // Accepts the mix: two or more 16-bit RGB inputs and one RGB output of the given depth. A
    // single layer needs no mix, because designFor wires it straight on.
    bool glowMixSpecCheck(const IODataSpec& spec, int outDepth)
    {
        const int n = spec.getCount(true);
        if (n < 2 || spec.getCount(false) != 1)
            return false;
        const FormatPtr in0(spec.getFormat(true, 0));
        const FormatPtr out(spec.getFormat(false, 0));
        if (in0.isNull() || out.isNull() || in0->bitDepth() != 16 || out->bitDepth() != outDepth
            || !VL_IsRgbMode(in0->mode()) || !VL_IsRgbMode(out->mode()))
            return false;
        // Equal formats let processRow use one skip and one stride for all inputs.
        for (int i = 1; i < n; ++i) {
            const FormatPtr in(spec.getFormat(true, i));
            if (in.isNull() || !in->equals(*in0, false))
                return false;
        }
        return true;
    }

    /// Whether a format stores alpha before the colour samples.
    bool leadingAlpha(const PixelFormat& format)
    {
        return format.hasAlpha() && !format.trailingAlpha();
    }

} // namespace

VLE_ERROR_CODE RF_GlowEffect::RFC_GlowEffect::setIODataSpec(const IODataSpec* spec)
{
    // The base goes first because the formats are then read back through getIODataSpec.
    const VLE_ERROR_CODE code = RowFilterContext::setIODataSpec(spec);
    if (code != VLE_SUCCESS)
        return code;
    // Made once here rather than on every row of the mix.
    const IODataSpec* own = getIODataSpec();
    const FormatPtr in0(own != nullptr ? own->getFormat(true, 0) : nullptr);
    const FormatPtr out(own != nullptr ? own->getFormat(false, 0) : nullptr);
    m_hasMixLayout = !in0.isNull() && !out.isNull();
    // Leading alpha on a 16-bit input gives skip 1 and stride 4; an output without alpha gives
    // skip 0 and stride 3.
    if (m_hasMixLayout)
        m_mixLayout = { own->getCount(true), leadingAlpha(*in0) ? 1 : 0, in0->hasAlpha() ? 4 : 3,
            leadingAlpha(*out) ? 1 : 0, out->hasAlpha() ? 4 : 3 };
    return VLE_SUCCESS;
}

// Builds one of three graphs: a copy or conversion when all layers are skipped, one painter for a
// single layer, or a painter per layer joined by the mix. Layer 0 reads the image, the later
// layers read layer 0's result, and the last unit feeds the outlet.
VLE_ERROR_CODE RF_GlowEffect::RFD_GlowEffectDesigner::designFor(
    RowFilterConfig& config, const RFC_GlowEffect& glow)
{
    const IODataSpec* spec = glow.getIODataSpec();
    FormatPtr in(spec != nullptr ? spec->getFormat(true, 0) : nullptr);
    const FormatPtr out(spec != nullptr ? spec->getFormat(false, 0) : nullptr);
    if (in.isNull() || out.isNull())
        return VLE_DATASPEC_MISMATCH;
    uint32_t source = RowFilterConfig::kRootId;

    if (glow.skipAll()) {
        const char* name = in->equals(*out, false) ? "Copy" : "Format Converter";
        const uint32_t unit = config.addFilter(glow, name, nullptr, in, out, source, false);
        config.connect(int(unit), 0, int(RowFilterConfig::kOutletId), 0);
        return VLE_SUCCESS;
    }

    if (in->bitDepth() != 16) {
        // An 8-bit input goes on as 16 bits without alpha. `in` is replaced by this format, so the
        // working format below takes its alpha layout from it as well.
        FormatPtr f16(VL_CreatePixelFormat(in->mode(), 16, false, false, true));
        if (f16.isNull())
            return VLE_INSTANTIATION_ERROR;
        source = config.addFilter(glow, "Format Converter", nullptr, in, f16, source, false);
        in = std::move(f16);
    }
    // Colour mode of the output, alpha layout of the input: a grey image thus becomes RGB in layer
    // 0's painter.
    const FormatPtr work(VL_CreatePixelFormat(
        out->mode(), 16, in->hasAlpha(), in->premulAlpha(), in->trailingAlpha()));
    if (work.isNull())
        return VLE_INSTANTIATION_ERROR;

    // ids[0] is written unconditionally below, so this point requires at least one accepted layer.
    const int count = glow.effectsNum();
    std::vector<uint32_t> ids(size_t(count), 0);
    ids[0] = buildLayer(config, glow, 0, *in, *work, source, nullptr);
    GlowBlurCache cache;
    // From here on source and format are the same for each layer, which is the condition for
    // sharing blur units.
    for (int i = 1; i < count; ++i)
        ids[size_t(i)] = buildLayer(config, glow, unsigned(i), *work, *work, ids[0], &cache);

    uint32_t last = ids[0];
    if (count != 1) {
        // The mix takes one format pointer per input; all of them point to the same working
        // format, as glowMixSpecCheck demands equal inputs.
        std::vector<const PixelFormat*> formats(size_t(count), work.operator->());
        last = config.addFilterN(
            glow, "Glow effect", glow.getSettings(), count, formats.data(), out, ids.data(), false);
    } else if (!work->equals(*out, false)) {
        // A single layer feeds the output directly only when it paints the output's format:
        // a 16-bit output whose alpha differs from the input's still needs converting.
        last = config.addFilter(glow, "Format Converter", nullptr, work, out, ids[0], false);
    }
    config.connect(int(last), 0, int(RowFilterConfig::kOutletId), 0);
    return VLE_SUCCESS;
}

bool RF_GlowEffect::RFD_GlowEffectDesigner::supportedIODataSpec(const IODataSpec& spec) const
{
    // Exactly one input here against at least two in the mix: the "Glow effect" unit that
    // designFor adds for mixing therefore cannot match the designer again.
    if (spec.getCount(true) != 1 || spec.getCount(false) != 1)
        return false;
    const FormatPtr in(spec.getFormat(true, 0));
    const FormatPtr out(spec.getFormat(false, 0));
    if (in.isNull() || out.isNull())
        return false;
    return (in->bitDepth() == 8 || in->bitDepth() == 16)
        && (in->mode() == VLE_DIB_MODE_GREY || VL_IsRgbMode(in->mode()))
        && VL_IsRgbMode(out->mode());
}

template <int OutDepth>
VLE_ERROR_CODE RF_GlowEffect::TRFD_GlowMixFunctor<OutDepth>::checkRow(RFC_GlowEffect& glow)
{
    // processRow uses the layout without testing it, so a missing one has to be refused here.
    return glow.mixLayout() != nullptr ? VLE_SUCCESS : VLE_DATASPEC_MISMATCH;
}

template <int OutDepth>
VLE_ERROR_CODE RF_GlowEffect::TRFD_GlowMixFunctor<OutDepth>::processRow(
    RFC_GlowEffect& glow, const TRowSet<uint16_t, MixSample<OutDepth>>& rowSet)
{
    using Out = MixSample<OutDepth>;
    const RFC_GlowEffect::MixLayout* layout = glow.mixLayout();
    const int n = layout->inputs;
    // The upper bound protects `rows`, which has room for kMaxLayers pointers. A count outside the
    // range leaves the output row unwritten and still reports success.
    if (n < 2 || n > kMaxLayers)
        return VLE_SUCCESS;

    const uint16_t* rows[kMaxLayers] = {};
    for (int i = 0; i < n; ++i)
        rows[i] = rowSet.in(i);
    Out* out = rowSet.out();

    const int inSkip = layout->inSkip;
    const int outSkip = layout->outSkip;
    const int inStride = layout->inStride;
    const int outStride = layout->outStride;
    // Each layer after the base is centred on 0x8000, so n - 1 such centres are taken off. With
    // base 0x4000 and layers 0x8100 and 0x7F80, the sum 0x14080 less 0x10000 gives 0x4080.
    const int offset = (n - 1) * 0x8000;
    const int width = rowSet.width();
    for (int x = 0; x < width; ++x) {
        // Covers the three colour elements; the skip steps over a leading alpha and the stride
        // over a trailing one.
        for (int k = 0; k < 3; ++k) {
            int v = -offset;
            for (int i = 0; i < n; ++i)
                v += rows[i][x * inStride + inSkip + k];
            // Clamping waits for the full sum so that opposite changes can cancel. Base 0x7000
            // with +0x2000 and -0x1800 gives 0x7800; clamping after each layer would give 0x6800.
            v = std::clamp(v, 0, 0x8000);
            // Scales 0..0x8000 to 0..255: 0x4000 gives 128, and 0x8000 gives 256 - 1 = 255 instead
            // of overflowing the byte.
            if constexpr (OutDepth == 8)
                out[x * outStride + outSkip + k] = Out((v >> 7) - (v >> 15));
            else
                out[x * outStride + outSkip + k] = Out(v);
        }
    }
    return VLE_SUCCESS;
}

template <int OutDepth>
bool RF_GlowEffect::TRFD_GlowMixFunctor<OutDepth>::supportedIODataSpec(const IODataSpec& spec) const
{
    return glowMixSpecCheck(spec, OutDepth);
}

// The member bodies live in this source file and the header declares both instances extern, so a
// further depth needs a line in each place.
template class RF_GlowEffect::TRFD_GlowMixFunctor<8>;
template class RF_GlowEffect::TRFD_GlowMixFunctor<16>;

const char* RF_GlowEffect::name() const { return "Glow effect"; }

void RF_GlowEffect::registerDescriptors()
{
    // The three accept disjoint specs: the mixes differ in output depth, and the designer takes a
    // single input.
    registerDescriptor<RFD_GlowMixFunctor_Rgb_16_08>(int(djb2("RFD_GlowMixFunctor_Rgb_16_08")));
    registerDescriptor<RFD_GlowMixFunctor_Rgb_16_16>(int(djb2("RFD_GlowMixFunctor_Rgb_16_16")));
    registerDescriptor<RFD_GlowEffectDesigner>(int(djb2("RFD_GlowEffectDesigner")));
}

void RF_GlowEffect::registerContextFactory() { makeContextFactory<RFC_GlowEffect>(); }

void RF_GlowEffect::registerSubFilters()
{
    // The initialiser of a local static runs once, even with concurrent callers; the comma
    // expression turns the registration call into the stored value.
    static const bool registered = (VL_RegisterNewRowFilter<RF_GlowEffectPriv>(), true);
    (void)registered;
}

} // namespace VL
