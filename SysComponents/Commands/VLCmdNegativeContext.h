#pragma once

#include "VLBaseCmdContext.h"

#include <cstdint>

namespace VL {

/// Command context of the "Negative" filter: no parameters. Built by its owner.
class VLCmdNegativeContext : public VLBaseCmdContext {
public:
    VLCmdNegativeContext();

    /// djb2 of "Negative".
    uint32_t getCmdID() const override;
};

} // namespace VL
