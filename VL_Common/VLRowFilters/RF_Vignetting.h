#pragma once

#include "RFContext_SingleIO.h"
#include "RowFilter.h"
#include "SysCompAutoPtr.h"
#include "TRowFunctor.h"

namespace VL {

class Settings;

namespace Vignetting {

    /// "Vignetting": the row-filter side of the vignette effect. Its settings
    /// (`VignetteCmdContext`) describe the vignette; the designer ("RFD_Vignetting") reads
    /// none of them and builds a "Gaussian Blur" of sigma 0 on the input format, followed by a
    /// "Format Converter" when the output format differs. 8- or 16-bit grey or RGB in, RGB out.
    class RF_Vignetting : public RowFilter {
    public:
        /// Owns the settings its designer hands to the blur unit; the context must outlive
        /// the graphs it designed.
        class RFC_Vignetting : public RFContext_SingleIO {
        public:
            RFC_Vignetting() = default;
            ~RFC_Vignetting() override;

            /// The settings of the blur unit: "Sigma blur" 0 (default 5), made on first use;
            /// null only when they cannot be made.
            Settings* blurSettings() const;

        private:
            mutable SysCompAutoPtr<Settings> m_blurSettings;
        };

        class RFD_Vignetting final : public TRowDesigner<RFC_Vignetting> {
        public:
            /// One input, grey or RGB of 8 or 16 bits, and one RGB output.
            bool supportedIODataSpec(const IODataSpec& spec) const override;

        protected:
            /// Adds the sub-graph between root output 0 and outlet input 0: 0; VLE_DATASPEC_MISMATCH without both
            /// formats, VLE_INSTANTIATION_ERROR when the blur settings cannot be made. Graph errors pass as
            /// VLSysException.
            VLE_ERROR_CODE designFor(
                RowFilterConfig& config, const RFC_Vignetting& context) override;
        };

        const char* name() const override;
        void registerDescriptors() override;
        void registerContextFactory() override;
    };

} // namespace Vignetting

} // namespace VL
