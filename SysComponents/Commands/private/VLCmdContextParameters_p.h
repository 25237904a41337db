#pragma once
// Declaring the parameters of the built-in command contexts.

#include "Parameter.h"
#include "Settings.h"
#include "VLCreate.h"

namespace VL {

/// Adds a parameter holding `value` as value and default to the settings under id and name.
/// Nothing is added when the settings or the parameter cannot be had.
template <typename T>
void VL_DeclareContextParameter(Settings* settings, int id, const char* name, T value)
{
    if (settings == nullptr)
        return;
    Parameter* parameter = VL_CreateParameter();
    if (parameter == nullptr)
        return;
    parameter->setValue(value, true);
    parameter->setValue(value, false);
    if (settings->addParameter(id, name, parameter) != VLE_SUCCESS)
        VL_DisposeComponent(parameter);
}

} // namespace VL
