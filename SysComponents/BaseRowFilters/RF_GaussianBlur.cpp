#include "RF_GaussianBlur.h"

#include "IODataSpec.h"
#include "Parameter.h"
#include "PixelFormat.h"
#include "RF_GaussianKernel.h"
#include "RowFilterConfig.h"
#include "RowFilterRegistry.h"
#include "RowFilterSupport.h"
#include "Settings.h"
#include "VLCreate.h"
#include "VLHash.h"

#include <algorithm>

namespace VL {

namespace {

    constexpr double kMaxSigma = 100.0;
    /// From this sigma up the box chain replaces the exact kernel.
    constexpr double kBoxChainSigma = 2.0;

    /// Half away from zero.
    int roundHalfAway(double x) { return int(x >= 0.0 ? x + 0.5 : x - 0.5); }

    /// Adds a parameter to the node, which owns it from then on; gives it back when refused.
    void addProxyParameter(Settings& settings, int index, const char* name, Parameter* parameter)
    {
        if (parameter != nullptr && settings.addParameter(index, name, parameter) != VLE_SUCCESS)
            VL_DisposeComponent(parameter);
    }

} // namespace

VLE_ERROR_CODE RF_GaussianBlur::RFC_GaussianBlur::setSettings(const Settings* settings)
{
    if (settings != nullptr) {
        if (const Parameter* sigma = settings->getParameter("Sigma blur"))
            sigma->getValue(m_setting);
        setSigma(m_setting);
    }
    return RFContext_SingleIO::setSettings(settings);
}

void RF_GaussianBlur::RFC_GaussianBlur::setSigma(double value)
{
    m_setting = value;
    const double scaled = value * getScaleFactor();
    // NaN counts as no blur.
    m_sigma = scaled > 0.0 ? std::min(scaled, kMaxSigma) : 0.0;
    if (Settings* proxy = proxySettings()) {
        if (Parameter* sigma = proxy->getParameter("Sigma blur"))
            sigma->setValue(m_sigma);
    }
}

Settings* RF_GaussianBlur::RFC_GaussianBlur::proxySettings() const
{
    if (!m_proxySettings.isNull())
        return m_proxySettings.operator->();
    Settings* proxy = VL_CreateSettings();
    if (proxy == nullptr)
        return nullptr;
    m_proxySettings = proxy;
    addProxyParameter(*proxy, 0, "Sigma blur", VL_MakeParameter<double>(5.0));
    addProxyParameter(*proxy, 1, "Aperture", VL_MakeParameter<int>(5));
    if (Parameter* sigma = proxy->getParameter("Sigma blur"))
        sigma->setValue(m_sigma);
    return proxy;
}

VLE_ERROR_CODE RF_GaussianBlur::RFD_GaussianBlur::designFor(
    RowFilterConfig& config, const RFC_GaussianBlur& context)
{
    const IODataSpec* spec = context.getIODataSpec();
    const SysCompAutoPtr<PixelFormat> format(spec != nullptr ? spec->getFormat(true, 0) : nullptr);
    if (format.isNull())
        return VLE_DATASPEC_MISMATCH;
    // Made again from sigma when missing: the units refer to these settings.
    Settings* proxy = context.proxySettings();
    if (proxy == nullptr)
        return VLE_INSTANTIATION_ERROR;

    const double sigma = context.sigma();
    if (sigma < kBoxChainSigma) {
        const uint32_t unit = config.addFilter(context, "Gaussian blur priv", proxy, format,
            format, RowFilterConfig::kRootId, false);
        config.connect(int(unit), 0, int(RowFilterConfig::kOutletId), 0);
        return VLE_SUCCESS;
    }

    // Three boxes whose radii add up to round(3 sigma): their variances add up to about
    // sigma^2 + sigma, where two boxes would fall 14-18 % short of sigma.
    const int round1 = roundHalfAway(sigma);
    const int round2 = roundHalfAway(2.0 * sigma);
    const int round3 = roundHalfAway(3.0 * sigma);
    const int apertures[] = { 2 * round1 + 1, 2 * (round2 - round1) + 1, 2 * (round3 - round2) + 1 };
    Parameter* aperture = proxy->getParameter("Aperture");
    uint32_t source = RowFilterConfig::kRootId;
    for (const int value : apertures) {
        if (aperture != nullptr)
            aperture->setValue(value);
        // The apertures come from the scaled sigma: the units must not scale them again.
        source = config.addFilter(context, "Box Blur", proxy, format, format, source, true);
    }
    config.connect(int(source), 0, int(RowFilterConfig::kOutletId), 0);
    return VLE_SUCCESS;
}

bool RF_GaussianBlur::RFD_GaussianBlur::supportedIODataSpec(const IODataSpec& spec) const
{
    return VL_IsSingleIODataSpec(spec, 8) || VL_IsSingleIODataSpec(spec, 16);
}

const char* RF_GaussianBlur::name() const { return "Gaussian Blur"; }

void RF_GaussianBlur::registerDescriptors()
{
    registerDescriptor<RFD_GaussianBlur>(int(djb2("RFD_GaussianBlur")));
}

void RF_GaussianBlur::registerContextFactory() { makeContextFactory<RFC_GaussianBlur>(); }

void RF_GaussianBlur::registerSubFilters()
{
    static const bool registered = (VL_RegisterNewRowFilter<RF_GBlurPriv>(), true);
    (void)registered;
}

} // namespace VL
