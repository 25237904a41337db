#pragma once

#include "VLBaseCmdContext.h"

#include <cstdint>

namespace VL {

/// Command context of the "Add Noise" filter: parameters 0 "Type" (int, 0), 1 "Sigma noise"
/// (double, 5.0), 2 "Mono" (bool, false), 3 "Seed" (int, 0) and 4 "Color" (TRgbQuad<double>,
/// all 0). Built by its owner; the flag loads the stored settings over the defaults.
class VLCmdAddNoiseContext : public VLBaseCmdContext {
public:
    VLCmdAddNoiseContext();
    explicit VLCmdAddNoiseContext(bool loadSettings);

    /// djb2 of "Add Noise".
    uint32_t getCmdID() const override;
    void declareParameters() override;
};

} // namespace VL
