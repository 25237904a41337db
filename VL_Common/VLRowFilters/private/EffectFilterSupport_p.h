#pragma once
// Shared pieces of the effect filters: declaring their command contexts' parameters and
// reading the formats of one-input, one-output data specs.

#include "IODataSpec.h"
#include "Parameter.h"
#include "PixelFormat.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

namespace VL {

/// Adds parameter `id` named `name` holding `value` as value and default (`defaultValue`
/// when given); a parameter the settings refuse is given back.
template <typename T>
void VL_DeclareEffectParameter(
    Settings& settings, int id, const char* name, T value, T defaultValue)
{
    Parameter* parameter = VL_MakeParameter<T>(value, defaultValue);
    if (parameter != nullptr && settings.addParameter(id, name, parameter) != VLE_SUCCESS)
        VL_DisposeComponent(parameter);
}

template <typename T>
void VL_DeclareEffectParameter(Settings& settings, int id, const char* name, T value)
{
    VL_DeclareEffectParameter<T>(settings, id, name, value, value);
}

/// Adds text parameter `id` named `name` holding `text` as value and default; a parameter the
/// settings refuse is given back.
inline void VL_DeclareEffectText(Settings& settings, int id, const char* name, const char* text)
{
    Parameter* parameter = VL_CreateParameter();
    if (parameter == nullptr)
        return;
    parameter->setValue(text, true);
    parameter->setValue(text, false);
    if (settings.addParameter(id, name, parameter) != VLE_SUCCESS)
        VL_DisposeComponent(parameter);
}

inline bool VL_IsRgbMode(VLE_DIB_MODE mode)
{
    return mode == VLE_DIB_MODE_RGB || mode == VLE_DIB_MODE_BGR;
}

/// Input 0 and output 0 of `spec` when it has exactly one of each and both formats exist;
/// false otherwise (what was read is given back on every path).
inline bool VL_SingleIOFormats(
    const IODataSpec* spec, SysCompAutoPtr<PixelFormat>& in, SysCompAutoPtr<PixelFormat>& out)
{
    if (spec == nullptr || spec->getCount(true) != 1 || spec->getCount(false) != 1)
        return false;
    in = spec->getFormat(true, 0);
    out = spec->getFormat(false, 0);
    return !in.isNull() && !out.isNull();
}

} // namespace VL
