/*
 * Builds one command's settings from those of two other contexts, which it owns and keeps as
 * templates. Each template's settings are cloned, switched off and added as a child group, and
 * stored settings are then loaded over the result. The preview hint is passed to the film grain
 * context.
 */
#include "BWCmdContext.h"

#include "Parameter.h"
#include "RF_Spectrum.h"
#include "Settings.h"
#include "VLCreate.h"
#include "VLHash.h"


namespace VL {

namespace {

    std::unique_ptr<VLBaseCmdContext> makeSpectrumContext()
    {
        return std::make_unique<RF_Spectrum::VLCmdSpectrumContext>(false);
    }

    /// Adds a switched-off copy of `source` under `id`; nothing when it cannot be had.
    void addStage(Settings& settings, int id, const char* name, const Settings* source)
    {
        Settings* copy = source != nullptr ? source->clone() : nullptr;
        if (copy == nullptr)
            return;
        copy->setEnabled(false, false);
        copy->setEnabled(false, true);
        // The tree takes the copy only on success; a refused one is still ours to give back.
        if (settings.addChild(id, name, copy) != VLE_SUCCESS)
            VL_DisposeComponent(copy);
    }

} // namespace

BWCmdContext::BWCmdContext(bool loadSettings)
    : m_filmGrain(false)
    , m_spectrum(makeSpectrumContext())
{
    // Needs both member contexts built, since it clones their settings, and must precede the
    // loading so that stored values land on declared parameters.
    BWCmdContext::declareParameters();
    if (loadSettings)
        loadStoredSettings();
}

BWCmdContext::~BWCmdContext() = default;

uint32_t BWCmdContext::getCmdID() const { return djb2("Black&White"); }

void BWCmdContext::declareParameters()
{
    Settings* settings = getSettings();
    if (settings == nullptr)
        return;
    addStage(*settings, 0, "Spectrum sensitivity", m_spectrum->getSettings());
    addStage(*settings, 1, "Film grain", m_filmGrain.getSettings());
}

bool BWCmdContext::previewModeHint(const Size& size) const
{
    return m_filmGrain.previewModeHint(size);
}

} // namespace VL
