#pragma once

#include "VLBaseCmdContext.h"

#include <cstdint>

namespace VL {

/// Command context of "Film Grain": parameters 0 "Granularity" (int, 5), 1 "Scale" (int, 5)
/// and 2 "Seed" (int, 0), and whether the grain grows with the scale about the frame's
/// centre. The flag loads the stored settings over the defaults.
class FilmGrainCmdContext : public VLBaseCmdContext {
public:
    FilmGrainCmdContext()
        : FilmGrainCmdContext(true)
    {
    }
    explicit FilmGrainCmdContext(bool loadSettings);
    ~FilmGrainCmdContext() override;

    /// djb2 of "Film Grain".
    uint32_t getCmdID() const override;
    void declareParameters() override;
    /// True below 32768 pixels.
    bool previewModeHint(const Size& size) const override;

    bool simulateSpatialScale() const { return m_simulateSpatialScale; }
    void setSimulateSpatialScale(bool simulate) { m_simulateSpatialScale = simulate; }

private:
    bool m_simulateSpatialScale = false;
};

} // namespace VL
