#pragma once

#include "VLBaseCmdContext.h"

#include <cstdint>

namespace VL {

/// Command context of the "Box Blur" filter: parameter 0 "Aperture" (int, 5). Built by its
/// owner; the flag loads the stored settings over the defaults.
class VLCmdBoxBlurContext : public VLBaseCmdContext {
public:
    VLCmdBoxBlurContext();
    explicit VLCmdBoxBlurContext(bool loadSettings);

    /// djb2 of "Box Blur".
    uint32_t getCmdID() const override;
    void declareParameters() override;
};

} // namespace VL
