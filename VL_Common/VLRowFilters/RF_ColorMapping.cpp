/*
 * Maps pixels through tone curves that are computed once and then only looked up. The context
 * takes the depths and sample positions from the data spec, setSettings tabulates the curves for
 * those depths, and mapRow picks a sample loop by depth and layout. The order matters: the spec
 * comes first, then the settings, then the rows, and a new spec with other depths needs the
 * settings applied again. checkRow detects a table that does not fit, and processRow relies on
 * that test. The command context supplies the parameters, which are matched by name.
 */
#include "RF_ColorMapping.h"

#include "EffectFilterSupport_p.h"
#include "IODataSpec.h"
#include "Parameter.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLHash.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace VL {

namespace {

    constexpr const char* kSource = "VL_Common/VLRowFilters/RF_ColorMapping";
    constexpr int kScale08 = 255;
    // Full scale for 16 bits is 32768, not 65535, so a uint16_t sample can lie above it and the
    // lookup has to clamp.
    constexpr int kScale16 = 0x8000;

    // Returns 0 for any other depth, which callers use as the mark of an unsupported format.
    int fullScaleOf(const PixelFormat& format)
    {
        return format.bitDepth() == 8 ? kScale08 : format.bitDepth() == 16 ? kScale16 : 0;
    }

    // The type of the default selects the type that is read, so 0.0 reads a double and true reads
    // a bool. The default survives when the settings or the parameter are missing.
    template <class T> T read(const Settings* settings, const char* name, T value)
    {
        if (settings != nullptr)
            if (const Parameter* parameter = settings->getParameter(name))
                parameter->getValue(value);
        return value;
    }

    /// The element index of each of `channels` in a pixel of `format`; false when one is
    /// missing.
    bool channelOffsets(const PixelFormat& format,
        std::initializer_list<VLE_DIB_COLOR_CHANNEL> channels, int* offsets)
    {
        // The pixel has no data behind it and serves only to ask where each channel sits.
        const SysCompAutoPtr<Pixel> cursor(VL_CreatePixel(&format, nullptr));
        if (cursor.isNull())
            return false;
        for (VLE_DIB_COLOR_CHANNEL channel : channels) {
            *offsets = cursor->channelIndex(channel);
            // Offsets found before a missing channel have already been written, so the array is
            // usable only when the result is true.
            if (*offsets++ < 0)
                return false;
        }
        return true;
    }

    /// The three channel tables of the output, one entry per input value.
    struct ChannelTables {
        // These point into the context's own columns and become stale when setSettings rebuilds
        // them.
        const uint16_t* c[3];
        unsigned int last;
    };

    /// Input values beyond the table (16-bit samples above full scale) read its last entry.
    template <class In> unsigned int index(In v, unsigned int last)
    {
        // An 8-bit sample needs no clamp because a matching table has 256 entries, one for each
        // value.
        if constexpr (sizeof(In) == 1)
            return v;
        else
            return v <= last ? v : last;
    }

    /// `InStep` and `OutStep` are the pixel sizes in samples when known at compile time (0:
    /// take them from the layout); known sizes let the compiler unroll and schedule the loop.
    template <class In, class Out, bool Grey, int InStep, int OutStep, class Layout>
    void mapSamples(const uint8_t* inRow, uint8_t* outRow, int width, const Layout& layout,
        const ChannelTables& t)
    {
        const In* in = reinterpret_cast<const In*>(inRow);
        Out* out = reinterpret_cast<Out*>(outRow);
        const int inStep = InStep != 0 ? InStep : layout.inStep;
        const int outStep = OutStep != 0 ? OutStep : layout.outStep;
        // Grey input has only its first offset filled in, so all three curves read that one
        // sample.
        const int in0 = layout.in[0];
        const int in1 = Grey ? in0 : layout.in[1];
        const int in2 = Grey ? in0 : layout.in[2];
        const int out0 = layout.out[0];
        const int out1 = layout.out[1];
        const int out2 = layout.out[2];
        for (int i = 0; i < width; ++i, in += inStep, out += outStep) {
            // The casts lose nothing, as a table built for the current output scale holds at most
            // 255 for 8 bits or 32768 for 16.
            out[out0] = Out(t.c[0][index(in[in0], t.last)]);
            out[out1] = Out(t.c[1][index(in[in1], t.last)]);
            out[out2] = Out(t.c[2][index(in[in2], t.last)]);
        }
    }

    template <class In, class Out, class Layout>
    void mapSamples(const uint8_t* inRow, uint8_t* outRow, int width, const Layout& layout,
        bool grey, const ChannelTables& t)
    {
        // Grey has to be tested first, since the other variants read the second and third input
        // offsets. Layouts with an extra sample, such as alpha, take the general loop with steps
        // read at run time.
        if (grey)
            mapSamples<In, Out, true, 0, 0>(inRow, outRow, width, layout, t);
        else if (layout.inStep == 3 && layout.outStep == 3)
            mapSamples<In, Out, false, 3, 3>(inRow, outRow, width, layout, t);
        else
            mapSamples<In, Out, false, 0, 0>(inRow, outRow, width, layout, t);
    }

} // namespace

RF_ColorMapping::ColorMappingCmdContext::ColorMappingCmdContext(bool loadSettings)
{
    // The qualified name states that this class's version runs, as virtual dispatch in a
    // constructor reaches no further derived override. Defaults are declared before loading so
    // that stored values can replace them.
    ColorMappingCmdContext::declareParameters();
    if (loadSettings)
        loadStoredSettings();
}

uint32_t RF_ColorMapping::ColorMappingCmdContext::getCmdID() const { return djb2("Color mapping"); }

void RF_ColorMapping::ColorMappingCmdContext::declareParameters()
{
    Settings* settings = getSettings();
    if (settings == nullptr)
        return;
    if (const Settings* group = m_brightnessContrast.getSettings()) {
        // The group still belongs to the member context, so a clone goes into the tree. If the
        // tree refuses it, the clone is still ours and is disposed of here.
        Settings* copy = group->clone();
        if (copy != nullptr && settings->addChild(0, "Brightness&Contrast", copy) != VLE_SUCCESS)
            VL_DisposeComponent(copy);
    }
    // RFC_ColorMapping::setSettings looks these up by the same strings, so a name changed in one
    // place only would silently fall back to the default there.
    VL_DeclareEffectParameter(*settings, 4, "Color contrast", 0.3);
    VL_DeclareEffectParameter(*settings, 5, "Red shift", 0.2);
    VL_DeclareEffectParameter(*settings, 6, "Green shift", 0.4);
    VL_DeclareEffectParameter(*settings, 7, "Blue shift", 0.7);
    VL_DeclareEffectParameter(*settings, 8, "Invert", false);
}

VLE_ERROR_CODE RF_ColorMapping::RFC_ColorMapping::setIODataSpec(const IODataSpec* spec)
{
    if (spec == nullptr || spec->getCount(true) < 1 || spec->getCount(false) < 1)
        return VLE_BAD_ARGUMENT;
    const SysCompAutoPtr<PixelFormat> in(spec->getFormat(true, 0));
    const SysCompAutoPtr<PixelFormat> out(spec->getFormat(false, 0));
    if (in.isNull() || out.isNull())
        return VLE_BAD_ARGUMENT;
    // The scales are stored before the remaining checks, so a failed call can leave them changed.
    // A scale of 0 never equals a table scale, so tableMatches then reports false.
    m_inScale = fullScaleOf(*in);
    if (m_inScale == 0)
        VL_Throw(VLE_BAD_ARGUMENT, "Lumavex painter context error: invalid dataspec parameter.",
            kSource, 113);
    m_outScale = fullScaleOf(*out);
    if (m_outScale == 0)
        VL_Throw(VLE_BAD_ARGUMENT, "Lumavex painter context error: invalid dataspec parameter.",
            kSource, 124);
    if (in->mode() != VLE_DIB_MODE_GREY && !VL_IsRgbMode(in->mode()))
        return VLE_BAD_ARGUMENT;
    m_greyInput = in->mode() == VLE_DIB_MODE_GREY;
    m_inDepth = in->bitDepth();
    m_outDepth = out->bitDepth();
    // Steps count samples rather than bytes, which suits the typed pointers in mapSamples for both
    // depths.
    m_layout.inStep = int(in->planesNum());
    m_layout.outStep = int(out->planesNum());
    const bool located = (m_greyInput ? channelOffsets(*in, { VLE_CH_GREY }, m_layout.in)
                                      : channelOffsets(*in,
                                          { VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE }, m_layout.in))
        && channelOffsets(*out, { VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE }, m_layout.out);
    if (!located)
        return VLE_INSTANTIATION_ERROR;
    return RowFilterContext::setIODataSpec(spec);
}

VLE_ERROR_CODE RF_ColorMapping::RFC_ColorMapping::setSettings(const Settings* settings)
{
    // With every setting missing the steepness is 0, each exponential is 1 and the whole table is
    // flat at half scale: 127 for 8-bit output, 16384 for 16-bit.
    const double contrast = read(settings, "Color contrast", 0.0);
    const double shift[3] = { read(settings, "Red shift", 0.0), read(settings, "Green shift", 0.0),
        read(settings, "Blue shift", 0.0) };
    const bool invert = read(settings, "Invert", true);
    // The scales come from the data spec, so without one there is nothing to size the table by.
    const IODataSpec* spec = getIODataSpec();
    if (spec == nullptr || spec->getCount(true) < 1)
        return VLE_NOT_READY;

    const double k = contrast * 35.0;
    // A context whose scales are not those of 8 bits is tabulated for 16.
    const int tableIn = m_inScale == kScale08 ? kScale08 : kScale16;
    const int tableOut = m_outScale == kScale08 ? kScale08 : kScale16;
    const double m = tableIn == kScale08 ? 255.0 : 32768.0;
    // Just below full scale plus one, so truncation can reach full scale but never pass it. With
    // contrast 0.3 (k = 10.5), shift 0.2, no inversion and 8 bits, input 0 gives 255.9999 / 9.17,
    // stored as 27; input 51 sits on the midpoint and gives 127; input 255 gives 255.
    const double f = tableOut == kScale08 ? 255.9999 : 32768.9999;
    // One entry more than the scale, because full scale is itself a valid input: 256 or 32769
    // rows.
    const size_t rows = size_t(tableIn) + 1;
    m_table.assign(rows, Row {});
    for (std::vector<uint16_t>& channel : m_channels)
        channel.assign(rows, 0);
    for (size_t v = 0; v < rows; ++v) {
        // Position on the curve from 0 to 1; inverting mirrors it, so input 0 is looked up at 1.
        const double x = invert ? (m - double(v)) / m : double(v) / m;
        unsigned int* c[3] = { &m_table[v].r, &m_table[v].g, &m_table[v].b };
        for (int j = 0; j < 3; ++j) {
            // An infinite steepness (or a NaN setting) at the midpoint itself gives NaN, which
            // no integer holds: the curve's midpoint value stands in.
            const double z = -k * (x - shift[j]);
            *c[j] = static_cast<unsigned int>(f / (1.0 + (std::isnan(z) ? 1.0 : std::exp(z))));
            // The same values are kept twice: toRGB reads the rows, mapRow reads these columns.
            // Both must be filled together.
            m_channels[j][v] = uint16_t(*c[j]);
        }
    }
    // Recorded once both tables are complete, for tableMatches to compare with the scales of the
    // current spec.
    m_tableInScale = tableIn;
    m_tableOutScale = tableOut;
    return RowFilterContext::setSettings(settings);
}

bool RF_ColorMapping::RFC_ColorMapping::tableMatches() const
{
    return !m_table.empty() && m_tableInScale == m_inScale && m_tableOutScale == m_outScale;
}

void RF_ColorMapping::RFC_ColorMapping::toRGB(unsigned int value, Row& out) const
{
    // On an empty table size() - 1 would wrap around and the clamp would no longer limit the
    // index, hence the need for a built table.
    const Row& row = m_table[std::min<size_t>(value, m_table.size() - 1)];
    out.r = row.r;
    out.g = row.g;
    out.b = row.b;
}

void RF_ColorMapping::RFC_ColorMapping::toRGB(const Row& in, Row& out) const
{
    const size_t last = m_table.size() - 1;
    // Each field is read just before the same field is written, so `in` and `out` may be the same
    // object.
    out.r = m_table[std::min<size_t>(in.r, last)].r;
    out.g = m_table[std::min<size_t>(in.g, last)].g;
    out.b = m_table[std::min<size_t>(in.b, last)].b;
}

void RF_ColorMapping::RFC_ColorMapping::mapRow(const uint8_t* in, uint8_t* out, int width) const
{
    const ChannelTables t { { m_channels[0].data(), m_channels[1].data(), m_channels[2].data() },
        static_cast<unsigned int>(m_table.size() - 1) };
    // The depths choose the sample types. The last branch means 16 bits on both sides, because
    // setIODataSpec accepts only 8 and 16. Rows of 16-bit samples must be aligned for uint16_t.
    if (m_inDepth == 8 && m_outDepth == 8)
        mapSamples<uint8_t, uint8_t>(in, out, width, m_layout, m_greyInput, t);
    else if (m_inDepth == 8)
        mapSamples<uint8_t, uint16_t>(in, out, width, m_layout, m_greyInput, t);
    else if (m_outDepth == 8)
        mapSamples<uint16_t, uint8_t>(in, out, width, m_layout, m_greyInput, t);
    else
        mapSamples<uint16_t, uint16_t>(in, out, width, m_layout, m_greyInput, t);
}

VLE_ERROR_CODE RF_ColorMapping::RFD_ColorMapping::checkRow(RFC_ColorMapping& context)
{
    return context.tableMatches() ? VLE_SUCCESS : VLE_DATASPEC_MISMATCH;
}

VLE_ERROR_CODE RF_ColorMapping::RFD_ColorMapping::processRow(
    RFC_ColorMapping& context, const TRowSet<uint8_t>& rows)
{
    // No check of the table happens here or in mapRow; checkRow is the only guard.
    context.mapRow(rows.in(), rows.out(), rows.width());
    return VLE_SUCCESS;
}

bool RF_ColorMapping::RFD_ColorMapping::supportedIODataSpec(const IODataSpec& spec) const
{
    SysCompAutoPtr<PixelFormat> in;
    SysCompAutoPtr<PixelFormat> out;
    if (!VL_SingleIOFormats(&spec, in, out) || !VL_IsRgbMode(out->mode()))
        return false;
    if (in->mode() != VLE_DIB_MODE_GREY && !VL_IsRgbMode(in->mode()))
        return false;
    // The kernel never looks at alpha and so cannot undo a premultiplication before applying the
    // curves.
    return fullScaleOf(*in) != 0 && fullScaleOf(*out) != 0 && !in->premulAlpha()
        && !out->premulAlpha();
}

const char* RF_ColorMapping::name() const { return "Color mapping"; }

void RF_ColorMapping::registerDescriptors()
{
    registerDescriptor<RFD_ColorMapping>(int(djb2("RFD_ColorMapping")));
}

void RF_ColorMapping::registerContextFactory() { makeContextFactory<RFC_ColorMapping>(); }

} // namespace VL
