#pragma once
// Shared by the glow effect's sources.

#include "Parameter.h"
#include "Settings.h"

namespace VL::GlowDefaults {

constexpr const char* kPatternId = "52d7e6adb14c764daf7dba246b88902a";
constexpr const char* kGradientId = "517b4212e8b5416d8f45a33bd17ad43f";

/// Parameter `id` of `node`, or `fallback` when the node or the parameter is missing.
template <typename T> T read(const Settings* node, int id, T fallback)
{
    const Parameter* parameter = node != nullptr ? node->getParameter(id) : nullptr;
    if (parameter != nullptr)
        parameter->getValue(fallback);
    return fallback;
}

} // namespace VL::GlowDefaults
