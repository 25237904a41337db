/*
 * Turns RGB pixels into a grey whose brightness depends on where their hue falls on the visible
 * spectrum. A table of hue against wavelength is built once and shared. When settings are applied,
 * the curve text is parsed, fitted and sampled by hue into the functor for the input's depth, and
 * an interpolator is brought up to date from that functor. Rows are mapped through the
 * interpolator alone, so setSettings must have made one before processRow can work. Each depth's
 * functor keeps its own points and table.
 */
#include "RF_Spectrum.h"

#include "CS_Grey.h"
#include "CS_HSV.h"
#include "CS_HueD.h"
#include "CS_Lab.h"
#include "ColorFilterSupport_p.h"
#include "IODataSpec.h"
#include "Parameter.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "SegmentCurve.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLColorTypes.h"
#include "VLCreate.h"
#include "VLHash.h"

#include <cmath>

namespace VL {

namespace {

    constexpr const char* kSource = "SysComponents/BaseRowFilters/RF_Spectrum";
    constexpr const char* kCurveName = "Spectrum curve";

    // Being noreturn, it lets setSettings dereference its pointers straight after the null checks.
    // The number is passed on as the line of the error and tells the failing checks apart.
    [[noreturn]] void throwInvalidSettings(int line)
    {
        VL_Throw(VLE_BAD_ARGUMENT, "Invalid settings for the spectrum row filter.", kSource, line);
    }

    /// The spectral colours the wavelength model is fitted through: nm, red, green, blue.
    struct SpectralColor {
        double nm;
        double r;
        double g;
        double b;
    };
    // The wavelengths must keep rising for the curve fit. Both end rows are black and so carry no
    // hue, which is why buildSpectrumTables extrapolates the first and last hue.
    constexpr SpectralColor kSpectralColors[] = {
        { 380, 0, 0, 0 },
        { 400, 0.549, 0, 0.3882 },
        { 450, 0.0784, 0, 0.8235 },
        { 500, 0.0196, 0.9765, 0.8431 },
        { 550, 0.4157, 0.9882, 0.0118 },
        { 575, 0.9529, 0.9686, 0 },
        { 600, 0.9725, 0.5137, 0 },
        { 650, 0.9569, 0.1216, 0 },
        { 700, 0.6941, 0, 0.0549 },
        { 720, 0, 0, 0 },
    };

    /// t wrapped into the unit interval.
    double wrapUnit(double t) { return t < 0 ? 1.0 - std::fmod(-t, 1.0) : std::fmod(t, 1.0); }

    /// A curve through the spectral colours' channel `channel` (0 red, 1 green, 2 blue) over
    /// wavelength, limited to 0..1.
    void fitChannel(SegmentCurve& curve, int channel)
    {
        VLPointList points;
        for (const SpectralColor& c : kSpectralColors)
            points.emplace_back(c.nm, channel == 0 ? c.r : channel == 1 ? c.g : c.b);
        // Cannot fail: the table's wavelengths rise and its values are finite.
        (void)curve.setPoints(points, SegmentCurve::kCubic);
        // A cubic can overshoot between its points, so the limits keep the channels within the
        // range the hue conversion is given.
        curve.lo = 0.0;
        curve.hi = 1.0;
    }

    RF_Spectrum::SpectralTables buildSpectrumTables()
    {
        RF_Spectrum::SpectralTables t;
        SegmentCurve red;
        SegmentCurve green;
        SegmentCurve blue;
        fitChannel(red, 0);
        fitChannel(green, 1);
        fitChannel(blue, 2);
        // 69 rows cover both ends: (720 - 380) / 5 + 1.
        constexpr int n = RF_Spectrum::SpectralTables::kRows;
        for (int i = 0; i < n; ++i) {
            const double nm = 380.0 + 5.0 * i;
            double lightness = 0.0;
            double range = 0.0;
            // Only the hue is kept; lightness and range are there to satisfy the call.
            VL_RgbToHd(red.evaluate(nm), green.evaluate(nm), blue.evaluate(nm), lightness, t.hue[i],
                range);
        }
        // 380 nm is black in the data: its hue is extrapolated.
        t.hue[0] = 2.0 * t.hue[1] - t.hue[2];
        // Shifts the hue circle so that its wrap falls in the purples, just beyond 380 nm, and the
        // spectral hues fall without a jump. With a raw hue of 0.75 at 380 nm the offset is -0.24,
        // and 0.75 + 0.24 gives 0.99.
        t.offset = t.hue[0] - 1.0 + 0.01;
        for (double& hue : t.hue)
            hue = wrapUnit(hue - t.offset);
        // 720 nm is black too. Its hue is extrapolated after the shift, from neighbours that are
        // already wrapped: 0.06 and 0.05 would give 0.04. The first entry had to come before the
        // shift because the offset is derived from it.
        t.hue[n - 1] = 2.0 * t.hue[n - 2] - t.hue[n - 3];
        t.hue720 = t.hue[n - 1];
        t.hue380 = t.hue[0];
        return t;
    }

    bool isRgb(const PixelFormat& format)
    {
        return format.mode() == VLE_DIB_MODE_RGB || format.mode() == VLE_DIB_MODE_BGR;
    }

} // namespace

const RF_Spectrum::SpectralTables& RF_Spectrum::spectralTables()
{
    // A function-local static is initialised once even when several threads arrive together.
    static const SpectralTables tables = buildSpectrumTables();
    return tables;
}

RF_Spectrum::AbstractSpectrumFunctor::Update RF_Spectrum::AbstractSpectrumFunctor::update(
    const VLPointList& list, const PixelFormat& in, const PixelFormat& out)
{
    // The modes are taken before any early return, so a changed output mode counts even when the
    // curve is unchanged or refused.
    m_inputMode = in.mode();
    m_outputMode = out.mode();
    if (list.size() == m_points.size()) {
        bool same = true;
        for (size_t i = 0; i < list.size() && same; ++i)
            same = list[i] == m_points[i];
        // An empty list equals the initial empty points, but must not pass as unchanged: no table
        // has been sampled yet. It goes on to the fit, which refuses it.
        if (same && !list.empty())
            return Update::Unchanged;
    }
    SegmentCurve curve;
    if (!curve.setPoints(list, SegmentCurve::kCubic))
        return Update::Refused;
    curve.lo = 0.0;
    curve.hi = 1.0;
    sampleSensitivityTable(curve);
    // Stored only after the fit and the sampling, so a refused list never replaces the points that
    // describe the current table.
    m_points = list;
    return Update::Changed;
}

// Fills the table by walking the hue circle in 32 steps and finding the wavelength that has each
// hue. Hues between the red and violet ends have no wavelength and get a linear blend of the
// curve's end values.
void RF_Spectrum::AbstractSpectrumFunctor::sampleSensitivityTable(SegmentCurve& curve)
{
    const SpectralTables& s = spectralTables();
    constexpr int kLast = SpectralTables::kRows - 1;
    const double step = 1.0 / kTableSize;
    const double f0 = curve.evaluate(0.0);
    const double f1 = curve.evaluate(1.0);
    // Length of the purple arc, measured across the wrap from 380 nm up to 1 and on from 0 to 720
    // nm. Both blends divide by it, so they meet at the wrap and reach f0 at 380 nm and f1 at 720
    // nm.
    const double gap = s.hue720 + 1.0 - s.hue380;
    double c = step / 2.0;
    int k = kLast;
    for (int i = 0; i < kTableSize; ++i, c += step) {
        // The table is indexed by unshifted hue, while the model's hues are shifted, so the offset
        // is taken off here.
        const double t = wrapUnit(c - s.offset);
        double y = 0.0;
        if (t < s.hue720) {
            y = (f0 - f1) * ((s.hue720 - t) / gap) + f1;
        } else if (t > s.hue380) {
            // The purples, which no single wavelength has: the curve's two ends blended.
            y = (f0 - f1) * ((s.hue720 - t + 1.0) / gap) + f1;
        } else {
            bool found = false;
            // Rising hue means falling wavelength, so k only moves down and the search resumes
            // where the last entry stopped. Once t has wrapped back to low hues, the first pass
            // runs out and the second starts again from the 720 nm end.
            for (int pass = 0; pass < 2 && !found; ++pass) {
                if (pass == 1)
                    k = kLast;
                for (; k >= 1; --k)
                    if (s.hue[k - 1] >= t && t >= s.hue[k]) {
                        found = true;
                        break;
                    }
            }
            if (!found)
                return;
            // Interpolates between rows k - 1 and k, at 375 + 5k and 380 + 5k nm. For k = 10 and t
            // halfway between the two hues this gives 427.5 nm, which is about 0.14 on the curve's
            // axis.
            const double nm
                = (375.0 + 5.0 * k) + 5.0 * (s.hue[k - 1] - t) / (s.hue[k - 1] - s.hue[k]);
            y = curve.evaluate((nm - 380.0) / 340.0);
        }
        m_table[i] = TPoint2D<double>(c, y);
    }
}

double RF_Spectrum::AbstractSpectrumFunctor::spectralResponse(double x, double y, double z) const
{
    double hue = 0.0;
    double saturation = 0.0;
    double lightness = 0.0;
    VL_RgbToHsl(x, y, z, hue, saturation, lightness);
    const double pos = hue * kTableSize;
    // The remainders close the hue circle: entry 31 blends into entry 0, and a hue of exactly 1
    // reads entry 0.
    const int i0 = int(pos) % kTableSize;
    const int i1 = (i0 + 1) % kTableSize;
    const double f = pos - int(pos);
    const double v = (m_table[i1].y() - m_table[i0].y()) * f + m_table[i0].y();

    const double grey = VL_SrgbToGrey(x, y, z);
    const double xl = VL_SrgbToLinear(VL_LabLightness(x));
    const double yl = VL_SrgbToLinear(VL_LabLightness(y));
    const double zl = VL_SrgbToLinear(VL_LabLightness(z));
    // The weights add up to 1, so equal channels give w equal to each of them and a chroma of 0,
    // apart from rounding.
    const double w = 0.299 * xl + 0.587 * yl + 0.114 * zl;
    const double chroma
        = std::sqrt((xl - w) * (xl - w) + (yl - w) * (yl - w) + (zl - w) * (zl - w));

    constexpr double kGamma = 3.85;
    const double p = std::pow(grey, 1.0 / kGamma);
    const double e = 1.0 / p - 1.0;
    // With v = 0.5 or no chroma the falloff is 1 and the next line gives back grey itself. For
    // grey 0.5 and chroma 0.5, v = 0.75 gives a falloff of about 0.146 and a result near 0.90,
    // while v = 0.25 gives about 6.86 and a result near 0.04. A grey of 0 makes e infinite, and
    // the negative power turns that into 0.
    const double falloff = std::exp(-((v * 2.0 - 1.0) * 2.0 * kGamma) * chroma);
    return std::pow(e * falloff + 1.0, -kGamma);
}

template <int Depth>
VLE_ERROR_CODE RF_Spectrum::TSpectrumFunctor<Depth>::operator()(
    const Pixel& input, Pixel& output) const
{
    double rgb[3] = {};
    if constexpr (Depth == 64) {
        const VLE_ERROR_CODE read
            = input.get3Values(rgb[0], rgb[1], rgb[2], VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE);
        if (read != VLE_SUCCESS)
            return read;
        const double r = spectralResponse(rgb[0], rgb[1], rgb[2]);
        if (greyOutput())
            return output.setValue(r, VLE_CH_GREY);
        return output.set3Values(r, r, r, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE);
    } else {
        unsigned int c[3] = {};
        const VLE_ERROR_CODE read
            = input.get3Values(c[0], c[1], c[2], VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE);
        if (read != VLE_SUCCESS)
            return read;
        // The scale used for reading must match the one used for writing below, or neutral colours
        // would change brightness.
        if constexpr (Depth == 8)
            VL_CastRgbFFtoReal(c, rgb);
        else
            VL_CastRgb8000toReal(c, rgb);
        const double r = spectralResponse(rgb[0], rgb[1], rgb[2]);
        const unsigned int v
            = Depth == 8 ? VL_CastRealtoFF<unsigned int>(r) : VL_CastRealto8000<unsigned int>(r);
        if (greyOutput())
            return output.setValue(v, VLE_CH_GREY);
        return output.set3Values(v, v, v, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE);
    }
}

// These match the extern template declarations in the header; another depth needs a line in both
// places to link.
template class RF_Spectrum::TSpectrumFunctor<8>;
template class RF_Spectrum::TSpectrumFunctor<16>;
template class RF_Spectrum::TSpectrumFunctor<64>;

RF_Spectrum::RFC_Spectrum::~RFC_Spectrum() { VL_ReleaseInterpolator(m_interpolator); }

// Checks the settings first, then the formats, then updates the curve and the interpolator, and
// calls the base last. Unusable settings or a non-RGB input throw, while a missing input or an
// unsupported depth returns a code.
VLE_ERROR_CODE RF_Spectrum::RFC_Spectrum::setSettings(const Settings* settings)
{
    if (settings == nullptr)
        throwInvalidSettings(500);
    const Parameter* parameter = settings->getParameter(kCurveName);
    if (parameter == nullptr)
        throwInvalidSettings(504);
    if (parameter->getType() != VLPT_STRING)
        throwInvalidSettings(510);
    // An empty text is held as no text; it reads as no points.
    const char* text = nullptr;
    parameter->getValue(text);
    const VLPointList list = textToPointList(text);

    const IODataSpec* spec = getIODataSpec();
    if (spec == nullptr || spec->getCount(true) < 1)
        return VLE_NOT_READY;
    const SysCompAutoPtr<PixelFormat> in(spec->getFormat(true, 0));
    const SysCompAutoPtr<PixelFormat> out(spec->getFormat(false, 0));
    if (in.isNull() || out.isNull())
        return VLE_NOT_READY;
    if (!isRgb(*in))
        throwInvalidSettings(520);

    AbstractSpectrumFunctor* functor = VL_ForDepth<AbstractSpectrumFunctor>(
        in->bitDepth(), &m_functor08, &m_functor16, &m_functor64);
    if (functor == nullptr)
        return VLE_BAD_ARGUMENT;
    const AbstractSpectrumFunctor::Update update = functor->update(list, *in, *out);
    const bool refused = update == AbstractSpectrumFunctor::Update::Refused;
    // A refused curve leaves the previous one of this depth in force, and the interpolator is
    // still brought to the current formats from it: one made for other formats would map
    // rows wrongly. Without a previous curve there is nothing to map with.
    if (refused && !functor->hasCurve()) {
        VL_ReleaseInterpolator(m_interpolator);
        return VLE_BAD_ARGUMENT;
    }
    // Built from mode and depth alone, so the interpolator depends on no other property of the row
    // formats. If either cannot be made, the interpolator is given up rather than left on old
    // formats.
    const SysCompAutoPtr<PixelFormat> piIn = VL_MakePlainFormat(in->mode(), in->bitDepth());
    const SysCompAutoPtr<PixelFormat> piOut = VL_MakePlainFormat(out->mode(), out->bitDepth());
    if (piIn.isNull() || piOut.isNull())
        VL_ReleaseInterpolator(m_interpolator);
    else
        VL_UpdateInterpolator(m_interpolator, *piIn, *piOut, *functor,
            update == AbstractSpectrumFunctor::Update::Changed);
    // Reported only now, after the interpolator has been refreshed; the base does not see settings
    // with a refused curve.
    if (refused)
        return VLE_BAD_ARGUMENT;
    return RowFilterContext::setSettings(settings);
}

VLE_ERROR_CODE RF_Spectrum::RFD_Spectrum_RGB::processRow(
    RFC_Spectrum& context, const TRowSet<Pixel>& rows)
{
    return VL_MapRowThrough(context.getPixelInterpolator(), rows);
}

bool RF_Spectrum::RFD_Spectrum_RGB::supportedIODataSpec(const IODataSpec& spec) const
{
    if (spec.getCount(true) != 1 || spec.getCount(false) != 1)
        return false;
    const SysCompAutoPtr<PixelFormat> in(spec.getFormat(true, 0));
    const SysCompAutoPtr<PixelFormat> out(spec.getFormat(false, 0));
    if (in.isNull() || out.isNull() || in->bitDepth() != out->bitDepth())
        return false;
    // The same depths for which setSettings has a functor; the two lists must stay in step.
    const uint8_t depth = in->bitDepth();
    if (depth != 8 && depth != 16 && depth != 64)
        return false;
    return isRgb(*in) && (isRgb(*out) || out->mode() == VLE_DIB_MODE_GREY);
}

RF_Spectrum::VLCmdSpectrumContext::VLCmdSpectrumContext(bool loadSettings)
{
    // Declared before loading so that stored values replace the defaults. The call is qualified
    // because a constructor does not dispatch to overrides in derived classes.
    VLCmdSpectrumContext::declareParameters();
    if (loadSettings)
        loadStoredSettings();
}

uint32_t RF_Spectrum::VLCmdSpectrumContext::getCmdID() const { return djb2("Spectrum"); }

void RF_Spectrum::VLCmdSpectrumContext::declareParameters()
{
    Settings* settings = getSettings();
    if (settings == nullptr)
        return;
    // A flat curve at 0.5 is neutral: every table entry becomes 0.5, and each colour keeps its
    // plain grey.
    char* text = pointListToText({ TPoint2D<double>(0.0, 0.5), TPoint2D<double>(1.0, 0.5) });
    Parameter* parameter = VL_CreateParameter();
    if (parameter == nullptr) {
        VL_MemFree(text);
        return;
    }
    parameter->setValue(static_cast<const char*>(text), false);
    parameter->setValue(text, true);
    // The parameter is disposed of here only when the settings did not accept it.
    if (settings->addParameter(0, kCurveName, parameter) != VLE_SUCCESS)
        VL_DisposeComponent(parameter);
}

const char* RF_Spectrum::name() const { return "Spectrum"; }

void RF_Spectrum::registerDescriptors()
{
    // Builds the wavelength model during start-up, before any context can sample it.
    spectralTables();
    registerDescriptor<RFD_Spectrum_RGB>(int(djb2("RFD_Spectrum_RGB")));
}

void RF_Spectrum::registerContextFactory() { makeContextFactory<RFC_Spectrum>(); }

} // namespace VL
