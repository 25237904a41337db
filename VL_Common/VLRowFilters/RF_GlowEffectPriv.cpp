/*
 * Paints one glow layer, row by row, from an image and its glow shape into 16-bit RGB. Setup comes
 * first: setSettings fills the context through fromSettings, which reads the layer node and hands
 * strength, spread, background and, for a colorized layer, a sampler to one painter. Each later
 * processRow gets that painter back through withPainter and runs paintRow with it. Both steps
 * select it by colorSource and glowType, so these two must not change in between. The grey and RGB
 * functors share this path and differ in the channels they read and the paint calls they make.
 */
#include "RF_GlowEffectPriv.h"

#include "EffectFilterSupport_p.h"
#include "GlowEffect_p.h"
#include "IODataSpec.h"
#include "Parameter.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLApplication.h"
#include "VLBaseApp.h"
#include "VLHash.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace VL {

namespace {

    /// An int percentage 0..100 as 0..1.
    double percentToUnit(int percent) { return std::clamp(percent, 0, 100) / 100.0; }

    /// Colour resources by id are colour sources; null when the application has none.
    RgbPattern_u32* resource(const TUid<16>& id)
    {
        VLBaseApp* app = appInstance();
        // The cast goes only to the common base; makeSampler finds out with VL_SourceCast whether
        // the resource is really a pattern or a gradient.
        return app != nullptr ? static_cast<RgbPattern_u32*>(app->Sys_GetResource(id)) : nullptr;
    }

    /// Two 16-bit inputs of the wanted kind and one 16-bit RGB output.
    bool glowPrivSpecCheck(const IODataSpec& spec, bool rgbInputs)
    {
        if (spec.getCount(true) != 2 || spec.getCount(false) != 1)
            return false;
        // The auto pointers give the formats back on every return path, including the early ones.
        const SysCompAutoPtr<PixelFormat> in0(spec.getFormat(true, 0));
        const SysCompAutoPtr<PixelFormat> in1(spec.getFormat(true, 1));
        const SysCompAutoPtr<PixelFormat> out(spec.getFormat(false, 0));
        if (in0.isNull() || in1.isNull() || out.isNull())
            return false;
        if (in0->bitDepth() != 16 || in1->bitDepth() != 16 || out->bitDepth() != 16
            || !VL_IsRgbMode(out->mode()))
            return false;
        // RGB and BGR count as the same kind, so one input may be RGB and the other BGR. Grey
        // matches neither, so a spec is accepted by at most one of the two functors.
        if (rgbInputs)
            return VL_IsRgbMode(in0->mode()) && VL_IsRgbMode(in1->mode());
        return in0->mode() == VLE_DIB_MODE_GREY && in1->mode() == VLE_DIB_MODE_GREY;
    }

    template <bool Rgb> GlowQuad readPixel(const Pixel& p)
    {
        // A grey pixel fills only q.r and leaves the other members 0; the grey branch of paintRow
        // therefore passes on nothing but s.r and g.r.
        GlowQuad q { 0, 0, 0, 0 };
        if constexpr (Rgb)
            VL_CannotFailPerPixel(
                p.get3Values(q.r, q.g, q.b, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE),
                "the kernel was chosen for a format with these channels");
        else
            VL_CannotFailPerPixel(p.getValue(q.r, VLE_CH_GREY),
                "the kernel was chosen for a format with these channels");
        return q;
    }

    // Paints rows.width() pixels of the current row. The kernel is compiled per painter type, so
    // glow type and colour source are settled once per row and not per pixel.
    template <bool Rgb, class Painter>
    VLE_ERROR_CODE paintRow(
        const RowFilterContext& context, const TRowSet<Pixel>& rows, Painter& painter)
    {
        const Pixel* source = rows.in(0);
        const Pixel* glow = rows.in(1);
        Pixel* out = rows.out();
        // Asked once per row: a layer that is not colorized, or whose colour source is missing,
        // takes the plain paint calls below.
        const bool coloured = painter.hasUsableSource();
        if (coloured) {
            const Point origin = context.getOrigin();
            // The source is placed at the row's position in the whole image, so a pattern or
            // gradient runs on from row to row: with origin (10, 20) and row 3 it is placed at
            // (10, 23). This has to come before the first paintc call.
            painter.placeSource(TPoint2D<int>(origin.x(), origin.y() + rows.row()));
        }
        const int n = rows.width();
        GlowQuad result { 0, 0, 0, 0 };
        for (int x = 0; x < n; ++x) {
            const GlowQuad s = readPixel<Rgb>(*source);
            const GlowQuad g = readPixel<Rgb>(*glow);
            if constexpr (Rgb) {
                // Only the RGB kernel has a separate call for the coloured background painter; the
                // grey one uses paintc for it as well.
                if (!coloured)
                    painter.paint(s, g, result);
                else if (Painter::isBackground())
                    painter.paintc_bgnd(s, g, result);
                else
                    painter.paintc(s, g, result);
            } else {
                if (coloured)
                    painter.paintc(s.r, g.r, result);
                else
                    painter.paint(s.r, g.r, result);
            }
            VL_CannotFailPerPixel(out->set3Values(result.r, result.g, result.b, VLE_CH_RED,
                                      VLE_CH_GREEN, VLE_CH_BLUE),
                "the kernel was chosen for a format with these channels");
            // The three cursors step together; missing one would pair pixels of different columns.
            source->next();
            glow->next();
            out->next();
        }
        return VLE_SUCCESS;
    }

} // namespace

TUid<16> VL_ParseGlowUid(const char* text)
{
    TUid<16> id;
    // The length is tested first because the loop reads text[0] to text[31].
    if (text == nullptr || std::strlen(text) != 32)
        return id;
    for (int i = 0; i < 16; ++i) {
        const char pair[3] = { text[2 * i], text[2 * i + 1], 0 };
        unsigned value = 0;
        // One leading hex digit is enough to count as scanned: "4g" gives 4, while "zz" gives no
        // value and repeats the byte before it, so "52" followed by "zz" gives 0x52 twice.
        if (std::sscanf(pair, "%2x", &value) == 1)
            id.bytes[i] = uint8_t(value);
        else
            id.bytes[i] = i > 0 ? id.bytes[i - 1] : 0;
    }
    return id;
}

VLE_ERROR_CODE RF_GlowEffectPriv::GlowEffectPrivContext::setSettings(const Settings* settings)
{
    // The base goes first; when it refuses the settings, the fields and painters of this class
    // stay as they were.
    const VLE_ERROR_CODE code = RFContext_SingleIO::setSettings(settings);
    if (code != VLE_SUCCESS)
        return code;
    fromSettings(settings);
    return VLE_SUCCESS;
}

// Builds the colour source for sampler type S from the fields fromSettings has read. Null means
// that the resource was not found; the solid samplers need no resource and are always made.
template <class S> std::unique_ptr<S> RF_GlowEffectPriv::GlowEffectPrivContext::makeSampler() const
{
    if constexpr (std::is_same_v<S, ColorPatternSampler>) {
        TUid<16> id = VL_ParseGlowUid(patternId);
        // Only a null id falls back to the default pattern. An id that parses but has no resource
        // gives null, unlike the gradient branch, which then tries its default as well.
        if (id.isNull())
            id = VL_ParseGlowUid(GlowDefaults::kPatternId);
        const RgbPattern_u32* found = resource(id);
        if (found == nullptr)
            return nullptr;
        auto sampler = std::make_unique<ColorPatternSampler>();
        if (const auto* pattern = VL_SourceCast<VLColorPattern>(found)) {
            // Depth, scale and opacity are set on a copy, because the resource belongs to the
            // application. A patternScale of 100 becomes 1.0 and an opacity of 255 becomes 1.0. A
            // resource of another kind skips this block, and the sampler is returned without a
            // source set here.
            sampler->source = std::make_unique<VLColorPattern>(*pattern);
            sampler->source->setBitDepth(16);
            sampler->source->setScale(patternScale / 100.0);
            sampler->source->setOpacity(opacity / 255.0);
            sampler->source->setSmooth(smooth);
        }
        return sampler;
    } else if constexpr (std::is_same_v<S, ColorGradientSampler>) {
        TUid<16> id = VL_ParseGlowUid(gradientId);
        if (id.isNull())
            id = VL_ParseGlowUid(GlowDefaults::kGradientId);
        const RgbPattern_u32* found = resource(id);
        if (found == nullptr)
            found = resource(VL_ParseGlowUid(GlowDefaults::kGradientId));
        if (found == nullptr)
            return nullptr;
        const auto* gradient = VL_SourceCast<VLColorGradient>(found);
        // A resource that is not a gradient is replaced by a default-constructed one, so source is
        // set in either case.
        auto sampler = std::make_unique<ColorGradientSampler>(gradient != nullptr
                ? std::make_unique<VLColorGradient>(*gradient)
                : std::make_unique<VLColorGradient>());
        sampler->source->setBitDepth(16);
        sampler->source->setOpacity(opacity / 255.0);
        return sampler;
    } else {
        GlowQuad colour16 { 0, 0, 0, 0 };
        VL_CastRgbaRealto8000(color, colour16);
        // Limited before the conversion to an integer: a huge opacity is opaque, not wrapped.
        return std::make_unique<S>(colour16, VL_CastRealto8000<unsigned>(opacity / 255.0));
    }
}

void RF_GlowEffectPriv::GlowEffectPrivContext::fromSettings(const Settings* layerNode)
{
    // Goes first because the code below relies on the inherited colorize, colorSource, glowType
    // and strength.
    __GECtx::fromSettings(layerNode);
    spread = GlowDefaults::read(layerNode, 20, 0);
    // Reset on each call: the reads below happen only for the chosen source and an existing
    // parameter, so values of an earlier layer would otherwise stay.
    color = { 1.0, 0.8, 0.5, 1.0 };
    patternId = nullptr;
    gradientId = nullptr;

    // A layer without its colour node reads the defaults below.
    const Settings* colour = layerNode != nullptr ? layerNode->getChild(1, 0) : nullptr;
    if (colorize && colour != nullptr) {
        const Parameter* parameter = nullptr;
        if (colorSource == GCS_Pattern) {
            if ((parameter = colour->getParameter(2)) != nullptr)
                parameter->getValue(patternId);
        } else if (colorSource == GCS_Gradient) {
            if ((parameter = colour->getParameter(3)) != nullptr)
                parameter->getValue(gradientId);
        } else if ((parameter = colour->getParameter(1)) != nullptr) {
            parameter->getValue(color);
        }
    }
    opacity = GlowDefaults::read(colour, 6, 255);
    patternScale = GlowDefaults::read(colour, 4, 100);
    smooth = GlowDefaults::read(colour, 5, true);

    background = { 1.0, 0.8, 0.5, 1.0 };
    // The background colour is stored with the parent of the layer node, not with the layer. Other
    // glow types keep the default set above.
    if (glowType == -1 && layerNode != nullptr) {
        if (const Settings* parent = layerNode->getParent()) {
            if (const Parameter* parameter = parent->getParameter("Background color"))
                parameter->getValue(background);
        }
    }

    // Sets up just the painter that the current glowType and colorSource select; the others are
    // left alone. Both fields must therefore be final by now.
    withPainter([this](auto& painter) {
        using Painter = std::decay_t<decltype(painter)>;
        typename Painter::PaintContext paint;
        // Percentages are clamped here, so 150 acts as 1.0 and -20 as 0.0, while the fields keep
        // the raw numbers.
        paint.strength = percentToUnit(strength);
        paint.spread = percentToUnit(spread);
        paint.background = background;
        if (colorize)
            paint.sampler = makeSampler<typename Painter::SamplerType>();
        painter.setup(std::move(paint));
    });
}

template <bool Rgb>
VLE_ERROR_CODE RF_GlowEffectPriv::TRFD_GlowEffect16<Rgb>::processRow(
    GlowEffectPrivContext& context, const TRowSet<Pixel>& rows)
{
    return context.withPainter(
        [&](auto& painter) { return paintRow<Rgb>(context, rows, painter); });
}

template <bool Rgb>
bool RF_GlowEffectPriv::TRFD_GlowEffect16<Rgb>::supportedIODataSpec(const IODataSpec& spec) const
{
    return glowPrivSpecCheck(spec, Rgb);
}

// The header declares these two instantiations extern, so their code comes from here. They must
// stay below the member definitions, which they need to see.
template class RF_GlowEffectPriv::TRFD_GlowEffect16<false>;
template class RF_GlowEffectPriv::TRFD_GlowEffect16<true>;

const char* RF_GlowEffectPriv::name() const { return "Glow effect priv"; }

void RF_GlowEffectPriv::registerDescriptors()
{
    // The id is the hash of the text, not of the class, so editing the string changes the id.
    registerDescriptor<RFD_GlowEffect16_Grey>(int(djb2("RFD_GlowEffect16_Grey")));
    registerDescriptor<RFD_GlowEffect16_Rgb>(int(djb2("RFD_GlowEffect16_Rgb")));
}

void RF_GlowEffectPriv::registerContextFactory() { makeContextFactory<GlowEffectPrivContext>(); }

} // namespace VL
