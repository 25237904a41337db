#pragma once

#include "FilmGrainGenerator.h"
#include "PixelNoiseGenerator.h"
#include "RFContext_SingleIO.h"
#include "RowFilter.h"
#include "TRowFunctor.h"

#include <cstdint>
#include <memory>

namespace VL {

/// Random values on a grid that grows with the grain scale about a fixed centre: the pixel at
/// offset (d / k) from the centre reads the value that offset d reads at step 1; the pixels
/// between those get values of their own. With step 1 it is the plain position noise.
class ScaledNoiseGrid {
public:
    /// `centre` in frame coordinates; `step` = 5 / max(scale, 5).
    ScaledNoiseGrid(int centreX, int centreY, float step, int seed);
    /// The 16-bit random value of frame pixel (x, y).
    uint16_t noise(int x, int y) const;

private:
    int m_cx;
    int m_cy;
    float m_step;
    PixelNoiseGenerator m_generator;
};

/// "Film Grain Generator": the private filter of "Film Grain" that draws each grey sample
/// afresh from the grain distribution of its density level, seeded by the pixel's frame
/// position. One variant, "RFD_FilmGrainGenerator": equal grey formats of 8 or 16 bits,
/// without premultiplied alpha.
class RF_FilmGrainGenerator : public RowFilter {
public:
    /// Settings "Granularity", "Scale" and "Seed" (ints). Owns its blended table per density
    /// level, built from the process tables (`FilmGrainGenerator`) for its grain factor.
    class RFC_FilmGrainGenerator : public RFContext_SingleIO {
    public:
        /// Throws VLSysException "Film grain row filter error." when the work block cannot be
        /// had (code VLE_UNKNOWN_EXCEPTION).
        RFC_FilmGrainGenerator();
        ~RFC_FilmGrainGenerator() override;

        /// Reads the settings ("Seed" keeps its previous value when missing), works out the
        /// grain factor and rebuilds the blended tables when they are not built for it. A
        /// preview pass leaves its own unbuilt; kernels read the process tables then. Throws
        /// VLSysException (code VLE_BAD_ARGUMENT) for null settings or a context without input
        /// format, and the process tables' exception (code VLE_NO_RESOURCE) when the application
        /// has no grain data.
        VLE_ERROR_CODE setSettings(const Settings* settings) override;

        void setSimulateSpatialScale(bool simulate) { m_simulateSpatialScale = simulate; }
        bool simulateSpatialScale() const { return m_simulateSpatialScale; }
        int seed() const { return m_seed; }
        int scale() const { return m_scale; }
        double grainFactor() const { return m_lastGrainFactor; }
        const OctaveBlend& octaves() const { return m_octaves; }
        bool lastDepthIs8() const { return m_lastDepthIs8; }
        /// Whether the blended tables match the grain factor; counts every rebuild.
        bool tablesBuilt() const { return m_tablesBuilt; }
        int rebuildCount() const { return m_rebuilds; }
        const PixelNoiseGenerator& grainTable(int level) const { return m_grainTables[level]; }

    private:
        PixelNoiseGenerator m_grainTables[FilmGrainGenerator::kLevels];
        int m_seed = 0;
        double m_lastGrainFactor = -1.0;
        bool m_lastDepthIs8 = false;
        int m_scale = 5;
        bool m_simulateSpatialScale = false;
        bool m_tablesBuilt = false;
        int m_rebuilds = 0;
        OctaveBlend m_octaves;
        std::unique_ptr<uint8_t[]> m_tableBlock;
    };

    /// The kernels, on rows of 8- or 16-bit samples as the last settings found them.
    class RFD_FilmGrainGenerator final : public TRowFunctor<RFC_FilmGrainGenerator, uint8_t> {
    public:
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        /// VLE_DATASPEC_MISMATCH when the context has no settings or its format changed since them.
        VLE_ERROR_CODE checkRow(RFC_FilmGrainGenerator& context) override;
        VLE_ERROR_CODE processRow(
            RFC_FilmGrainGenerator& context, const TRowSet<uint8_t>& rows) override;
    };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

} // namespace VL
