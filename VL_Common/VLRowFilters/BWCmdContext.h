#pragma once

#include "FilmGrainCmdContext.h"
#include "VLBaseCmdContext.h"

#include <cstdint>
#include <memory>

namespace VL {

/// Command context of "Black&White": no parameters of its own, two groups whose first flag
/// switches their stage on: 0 "Spectrum sensitivity" (the settings of the "Spectrum" command
/// context) and 1 "Film grain" (those of `FilmGrainCmdContext`), both off when declared. The
/// flag loads the stored settings over the defaults.
class BWCmdContext : public VLBaseCmdContext {
public:
    BWCmdContext()
        : BWCmdContext(true)
    {
    }
    explicit BWCmdContext(bool loadSettings);
    ~BWCmdContext() override;

    /// djb2 of "Black&White".
    uint32_t getCmdID() const override;
    void declareParameters() override;
    /// The film grain context's: true below 32768 pixels.
    bool previewModeHint(const Size& size) const override;

private:
    FilmGrainCmdContext m_filmGrain;
    std::unique_ptr<VLBaseCmdContext> m_spectrum;
};

} // namespace VL
