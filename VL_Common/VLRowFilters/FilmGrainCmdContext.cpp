/*
 * Declares the three integer parameters of the film grain command with their defaults, loads
 * stored values over them on request, and decides the preview hint from the frame's pixel count.
 */
#include "FilmGrainCmdContext.h"

#include "EffectFilterSupport_p.h"
#include "VLHash.h"

namespace VL {

FilmGrainCmdContext::FilmGrainCmdContext(bool loadSettings)
{
    FilmGrainCmdContext::declareParameters();
    if (loadSettings)
        loadStoredSettings();
}

FilmGrainCmdContext::~FilmGrainCmdContext() = default;

uint32_t FilmGrainCmdContext::getCmdID() const { return djb2("Film Grain"); }

void FilmGrainCmdContext::declareParameters()
{
    Settings* settings = getSettings();
    if (settings == nullptr)
        return;
    VL_DeclareEffectParameter(*settings, 0, "Granularity", 5);
    VL_DeclareEffectParameter(*settings, 1, "Scale", 5);
    VL_DeclareEffectParameter(*settings, 2, "Seed", 0);
}

bool FilmGrainCmdContext::previewModeHint(const Size& size) const
{
    // The 32-bit product, as the hint has always been computed.
    const auto pixels = int32_t(uint32_t(size.cx()) * uint32_t(size.cy()));
    // The limit itself is excluded: 181 x 181 gives 32761 and true, 256 x 128 gives 32768 and
    // false.
    return pixels < 32768;
}

} // namespace VL
