/*
 * Gives SysComponent its basic behaviour: creation ignores its parameters and succeeds, cloning
 * gives null, and cleanup and both text conversions report VLE_NOT_IMPLEMENTED.
 */
#include "SysComponent.h"

namespace VL {

VLE_ERROR_CODE SysComponent::create(const ComponentCreationParams&) { return VLE_SUCCESS; }

SysComponent* SysComponent::clone() const { return nullptr; }

VLE_ERROR_CODE SysComponent::cleanup() { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE SysComponent::toString(char*&) const { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE SysComponent::fromString(const char*) { return VLE_NOT_IMPLEMENTED; }

} // namespace VL
