/*
 * Supplies a command ID hashed from the name; construction adds nothing.
 */
#include "VLCmdNegativeContext.h"

#include "VLHash.h"

namespace VL {

VLCmdNegativeContext::VLCmdNegativeContext() = default;

uint32_t VLCmdNegativeContext::getCmdID() const { return djb2("Negative"); }

} // namespace VL
