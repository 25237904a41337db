#pragma once

#include "RFContext_SingleIO.h"
#include "RowFilter.h"
#include "TRowFunctor.h"

namespace VL {

/// "Film Grain": grain on 8- and 16-bit grey images. A designer ("RFD_FilmGrain") whose
/// graph is a "Film Grain Generator" unit, followed by a "Gaussian Blur" unit when the grain
/// is coarse enough to need softening, or a plain "Copy" when the grain would not be visible
/// at the context's scale. Registers "Film Grain Generator" as its private filter.
class RF_FilmGrain : public RowFilter {
public:
    /// Settings "Granularity" and "Scale" decide the graph; the generator reads them again,
    /// with "Seed". Making the first context of the process loads the grain tables.
    class RFC_FilmGrain : public RFContext_SingleIO {
    public:
        /// Throws the grain tables' VLSysException (code VLE_NO_RESOURCE when the application
        /// supplies no "film grain data").
        RFC_FilmGrain();
        ~RFC_FilmGrain() override;

        /// No grain when granularity x scale x scale factor is at most 25; otherwise the blur
        /// sigma 0.7 x ((scale - 5) / 60)^0.4 + 0.09, times the scale factor; then the base's.
        VLE_ERROR_CODE setSettings(const Settings* settings) override;
        /// Takes the spatial-scale flag of a `FilmGrainCmdContext`, then the base's.
        VLE_ERROR_CODE fromCmdContext(const DIBCmdContext* cmd) override;

        bool noGrain() const { return m_noGrain; }
        double blurSigma() const { return m_blurSigma; }
        bool simulateSpatialScale() const { return m_simulateSpatialScale; }
        void setSimulateSpatialScale(bool simulate) { m_simulateSpatialScale = simulate; }

    private:
        bool m_noGrain = false;
        double m_blurSigma = 0.0;
        bool m_simulateSpatialScale = false;
    };

    class RFD_FilmGrain final : public TRowDesigner<RFC_FilmGrain> {
    public:
        /// One input and one output of equal grey formats of 8 or 16 bits.
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        /// Adds the sub-graph between root output 0 and outlet input 0: 0; VLE_DATASPEC_MISMATCH without an input
        /// format. Graph errors pass as VLSysException.
        VLE_ERROR_CODE designFor(RowFilterConfig& config, const RFC_FilmGrain& context) override;
    };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
    /// Registers "Film Grain Generator", once per process.
    void registerSubFilters() override;
};

} // namespace VL
