#pragma once
// Declaring the parameters of the command contexts that filters of this folder nest.

#include "Parameter.h"
#include "Settings.h"
#include "VLCreate.h"

namespace VL {

/// Adds parameter `id` named `name` with `value` as value and default; nothing when the
/// settings or the parameter cannot be had.
template <typename T>
void VL_DeclareFilterParameter(Settings* settings, int id, const char* name, T value)
{
    Parameter* parameter = settings != nullptr ? VL_MakeParameter<T>(value) : nullptr;
    if (parameter != nullptr && settings->addParameter(id, name, parameter) != VLE_SUCCESS)
        VL_DisposeComponent(parameter);
}

} // namespace VL
