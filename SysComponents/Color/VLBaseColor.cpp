/*
 * Implements a colour component that stores nothing: creating and copying succeed without reading
 * their argument, cloning gives null, and cleanup and the text forms answer VLE_NOT_IMPLEMENTED.
 */
#include "VLBaseColor.h"

namespace VL {

VLE_SYS_COMPONENT VLBaseColor::id() const { return VLC_COLOR; }

VLE_ERROR_CODE VLBaseColor::create(const ComponentCreationParams&) { return VLE_SUCCESS; }

SysComponent* VLBaseColor::clone() const { return nullptr; }

VLE_ERROR_CODE VLBaseColor::cleanup() { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VLBaseColor::toString(char*&) const { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VLBaseColor::fromString(const char*) { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VLBaseColor::copy(const Color&) { return VLE_SUCCESS; }

} // namespace VL
