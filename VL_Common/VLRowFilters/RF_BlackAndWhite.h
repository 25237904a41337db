#pragma once

#include "RFContext_SingleIO.h"
#include "RowFilter.h"
#include "TRowFunctor.h"

namespace VL {

/// "Black&White": 8- or 16-bit RGB to grey. A designer ("RFD_BlackAndWhite") that chains a
/// "Format Converter" to grey, or a "Spectrum" unit (after a depth-only "Format Converter"
/// when the depths differ) with the settings group 0, and then, when group 1 is on, a "Film
/// Grain" unit with those settings. Settings come from `BWCmdContext`.
class RF_BlackAndWhite : public RowFilter {
public:
    class RFC_BlackAndWhite : public RFContext_SingleIO {
    public:
        /// Each stage is on when its group (0 spectrum, 1 film grain) is present and its
        /// first flag is set; then the base's. VLE_BAD_ARGUMENT for null settings, changing
        /// nothing.
        VLE_ERROR_CODE setSettings(const Settings* settings) override;

        bool spectrumEnabled() const { return m_spectrumEnabled; }
        bool filmGrainEnabled() const { return m_filmGrainEnabled; }

    private:
        bool m_spectrumEnabled = true;
        bool m_filmGrainEnabled = true;
    };

    class RFD_BlackAndWhite final : public TRowDesigner<RFC_BlackAndWhite> {
    public:
        /// One RGB input of 8 or 16 bits and one grey output of any depth.
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        /// Adds the sub-graph between root output 0 and outlet input 0: 0; VLE_DATASPEC_MISMATCH without both
        /// formats. Graph errors, and the film grain's missing data (code 2), pass as
        /// VLSysException.
        VLE_ERROR_CODE designFor(
            RowFilterConfig& config, const RFC_BlackAndWhite& context) override;
    };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

} // namespace VL
