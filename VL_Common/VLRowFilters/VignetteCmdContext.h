#pragma once

#include "VLBaseCmdContext.h"

#include <cstdint>

namespace VL::Vignetting {

/// Command context of "Vignetting": three groups of settings, 0 "Vignette geometry",
/// 1 "Vignette method" and 2 "Vignette edge effects", 19 parameters in all. The flag loads
/// the stored settings over the defaults.
class VignetteCmdContext : public VLBaseCmdContext {
public:
    VignetteCmdContext()
        : VignetteCmdContext(true)
    {
    }
    explicit VignetteCmdContext(bool loadSettings);
    ~VignetteCmdContext() override;

    /// djb2 of "Vignetting".
    uint32_t getCmdID() const override;
    void declareParameters() override;
};

} // namespace VL::Vignetting
