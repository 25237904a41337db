/*
 * Carries the two adjustment values, brightness and contrast, from declaration to use. The command
 * context declares both as doubles and can load stored values over the defaults; the row-filter
 * context later looks them up in the settings it is given. The name strings tie the two sides
 * together, so a rename has to touch both.
 */
#include "RF_BrightnessContrast.h"

#include "Parameter.h"
#include "RowFilterSupport.h"
#include "Settings.h"
#include "VLCreate.h"
#include "VLHash.h"

#include <algorithm>

namespace VL {

namespace {

    // Null settings or an absent parameter leave 0.0; a number out of range moves to the nearer
    // limit, so 1.7 becomes 1.0.
    double readSigned(const Settings* settings, const char* name)
    {
        double value = 0.0;
        if (settings != nullptr)
            if (const Parameter* parameter = settings->getParameter(name))
                parameter->getValue(value);
        return std::clamp(value, -1.0, 1.0);
    }

    void declareDouble(Settings* settings, int id, const char* name, double value)
    {
        Parameter* parameter = VL_MakeParameter(value);
        // The parameter passes to the settings only when addParameter succeeds; after a failure it
        // must be disposed of here.
        if (parameter != nullptr && settings->addParameter(id, name, parameter) != VLE_SUCCESS)
            VL_DisposeComponent(parameter);
    }

} // namespace

RF_BrightnessContrast::CmdContext_BrightnessContrast::CmdContext_BrightnessContrast(
    bool loadSettings)
{
    // The defaults have to be in place before stored values are loaded over them.
    CmdContext_BrightnessContrast::declareParameters();
    if (loadSettings)
        loadStoredSettings();
}

uint32_t RF_BrightnessContrast::CmdContext_BrightnessContrast::getCmdID() const
{
    return djb2("Brightness/Contrast");
}

void RF_BrightnessContrast::CmdContext_BrightnessContrast::declareParameters()
{
    Settings* settings = getSettings();
    if (settings == nullptr)
        return;
    declareDouble(settings, 0, "Brightness", 0.0);
    declareDouble(settings, 1, "Contrast", 0.0);
}

VLE_ERROR_CODE RF_BrightnessContrast::RFC_BrightnessContrast::setSettings(const Settings* settings)
{
    m_brightness = readSigned(settings, "Brightness");
    m_contrast = readSigned(settings, "Contrast");
    // Both members are already replaced here, so they keep the new values even if the base returns
    // an error.
    return RowFilterContext::setSettings(settings);
}

template <int Depth>
VLE_ERROR_CODE RF_BrightnessContrast::TRFD_BrightnessContrast<Depth>::operator()(RowFilterContext&)
{
    return VLE_NOT_IMPLEMENTED;
}

template <int Depth>
bool RF_BrightnessContrast::TRFD_BrightnessContrast<Depth>::supportedIODataSpec(
    const IODataSpec& spec) const
{
    return VL_IsSingleIODataSpec(spec, Depth);
}

const char* RF_BrightnessContrast::name() const { return "Brightness/Contrast"; }

void RF_BrightnessContrast::registerDescriptors()
{
    registerDescriptor<RFD_BrightnessContrast_08>(int(djb2("RFD_BrightnessContrast_08")));
    registerDescriptor<RFD_BrightnessContrast_16>(int(djb2("RFD_BrightnessContrast_16")));
}

void RF_BrightnessContrast::registerContextFactory()
{
    makeContextFactory<RFC_BrightnessContrast>();
}

} // namespace VL
