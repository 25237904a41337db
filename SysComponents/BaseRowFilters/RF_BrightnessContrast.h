#pragma once

#include "RF_BoxBlur.h"
#include "RowFilter.h"
#include "RowFilterDescriptor.h"
#include "VLBaseCmdContext.h"

#include <cstdint>

namespace VL {

/// "Brightness/Contrast": the settings "Brightness" and "Contrast" (doubles -1..1) and a
/// context that offers them; its rows are not implemented yet, and it is not among the
/// registered filters. Its command context is nested as a settings group in other filters'
/// command contexts. Variants "RFD_BrightnessContrast_08" and "_16".
class RF_BrightnessContrast : public RowFilter {
public:
    /// Command context: parameters 0 "Brightness" and 1 "Contrast", doubles, 0.0. The flag
    /// loads the stored settings over the defaults.
    class CmdContext_BrightnessContrast : public VLBaseCmdContext {
    public:
        CmdContext_BrightnessContrast()
            : CmdContext_BrightnessContrast(true)
        {
        }
        explicit CmdContext_BrightnessContrast(bool loadSettings);
        uint32_t getCmdID() const override;
        void declareParameters() override;
    };

    /// A Box Blur context (input/output formats, channel blocks) with brightness and contrast.
    class RFC_BrightnessContrast : public RF_BoxBlur::RFC_BoxBlur {
    public:
        /// Reads the values of "Brightness" and "Contrast" (0.0 when absent or not doubles),
        /// each limited to -1..1, then the base's.
        VLE_ERROR_CODE setSettings(const Settings* settings) override;

        double brightness() const { return m_brightness; }
        double contrast() const { return m_contrast; }

    private:
        double m_brightness = 0.0;
        double m_contrast = 0.0;
    };

    /// One input and one output of equal format at `Depth` bits. The row operation is not
    /// implemented: 5, nothing written.
    template <int Depth> class TRFD_BrightnessContrast : public RowFilterFunctor {
    public:
        VLE_ERROR_CODE operator()(RowFilterContext& context) override;
        bool supportedIODataSpec(const IODataSpec& spec) const override;
    };
    class RFD_BrightnessContrast_08 final : public TRFD_BrightnessContrast<8> { };
    class RFD_BrightnessContrast_16 final : public TRFD_BrightnessContrast<16> { };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

} // namespace VL
