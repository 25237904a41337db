#pragma once

#include "RFContext_SingleIO.h"
#include "RowFilter.h"
#include "SysCompAutoPtr.h"
#include "TRowFunctor.h"

namespace VL {

class Settings;

/// "Gaussian Blur": blurs with a Gaussian of the double setting "Sigma blur" (pixels, scaled
/// by the context's scale factor, limited to 0..100). A designer ("RFD_GaussianBlur"): below
/// sigma 2 its graph is one "Gaussian blur priv" unit, from 2 up a chain of three "Box Blur"
/// units whose cost per sample does not grow with sigma. 8- and 16-bit formats.
class RF_GaussianBlur : public RowFilter {
public:
    /// Holds the scaled sigma and the proxy settings handed to the units of the designed
    /// graph ("Sigma blur" = sigma, "Aperture" set per Box Blur unit), which those units
    /// refer to: the context must outlive the graph it designed.
    class RFC_GaussianBlur : public RFContext_SingleIO {
    public:
        /// Takes "Sigma blur" (a double; another type keeps the setting) when the settings
        /// have it and applies the setting with `setSigma`, then the base's.
        VLE_ERROR_CODE setSettings(const Settings* settings) override;
        /// sigma = value x scale factor, limited to 0..100; makes the proxy settings on first
        /// use and writes sigma into their "Sigma blur".
        void setSigma(double value);

        double sigma() const { return m_sigma; }
        /// Null until the first `setSigma`; owned by the context.
        Settings* getProxySettings() const { return m_proxySettings.operator->(); }
        /// The proxy settings, made from the current sigma when there are none yet; null
        /// only when they cannot be made.
        Settings* proxySettings() const;

    private:
        double m_sigma = 0.0;
        /// The unscaled value behind sigma, so that the scale factor is applied once.
        double m_setting = 0.0;
        mutable SysCompAutoPtr<Settings> m_proxySettings;
    };

    class RFD_GaussianBlur final : public TRowDesigner<RFC_GaussianBlur> {
    public:
        /// One input and one output of equal 8- or 16-bit formats.
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        /// Adds the sub-graph between root output 0 and outlet input 0: 0; VLE_DATASPEC_MISMATCH without an
        /// input format, VLE_INSTANTIATION_ERROR when the proxy settings cannot be made. Graph errors pass as
        /// VLSysException.
        VLE_ERROR_CODE designFor(RowFilterConfig& config, const RFC_GaussianBlur& context) override;
    };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
    /// Registers "Gaussian blur priv", once per process.
    void registerSubFilters() override;
};

} // namespace VL
