#pragma once

#include "VLBaseCmdContext.h"

#include <cstdint>

namespace VL {

/// Command context of the "Gaussian Blur" filter: parameter 0 "Sigma blur" (double, 5.0).
/// Built by its owner; the flag loads the stored settings over the defaults.
class VLCmdGaussianBlurContext : public VLBaseCmdContext {
public:
    VLCmdGaussianBlurContext();
    explicit VLCmdGaussianBlurContext(bool loadSettings);

    /// djb2 of "Gaussian Blur".
    uint32_t getCmdID() const override;
    void declareParameters() override;
};

} // namespace VL
