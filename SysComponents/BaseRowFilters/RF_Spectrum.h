#pragma once

#include "PixelInterpolator.h"
#include "PointListText.h"
#include "RowFilter.h"
#include "RowFilterContext.h"
#include "TRowFunctor.h"
#include "VLBaseCmdContext.h"

#include <cstdint>

namespace VL {

class PixelFormat;
class SegmentCurve;

/// "Spectrum": turns RGB into grey the way a film of a chosen spectral sensitivity would.
/// Each colour is placed on the visible spectrum by its hue; where the sensitivity curve
/// (text parameter "Spectrum curve", x 0..1 for 380..720 nm, y 0.5 neutral) lies above 0.5
/// colours of that hue come out lighter than their luminance, below 0.5 darker, the more so
/// the more chroma they have. Neutral colours keep their luminance. One variant,
/// "RFD_Spectrum_RGB": RGB in, grey or RGB out at 8, 16 or 64 bits, through a pixel
/// interpolator sampled from the response when the settings are applied.
class RF_Spectrum : public RowFilter {
public:
    /// The wavelength model, built once from ten spectral colours: the hue (of the
    /// lightness-hue-D model, shifted so that 380 nm has hue 0.99 and hues fall with
    /// wavelength) of every 5 nm from 380 to 720 nm.
    struct SpectralTables {
        static constexpr int kRows = 69;
        double hue[kRows] = {};
        double offset = 0.0;
        double hue720 = 0.0;
        double hue380 = 0.0;
    };
    /// The tables, built on first use; the filter's registration makes that first use happen
    /// during start-up, so that later readers on any thread only read.
    static const SpectralTables& spectralTables();

    /// The response function with its sensitivity table (32 entries by hue) and the modes it
    /// reads and writes. Subclasses read and write one depth.
    class AbstractSpectrumFunctor : public PixelInterpolator::PixelFunctor {
    public:
        static constexpr int kTableSize = 32;

        enum class Update { Unchanged, Changed, Refused };
        /// Takes the modes of `in` and `out`; when the points differ from the last ones
        /// (beyond 1e-6), fits a cubic curve through them and samples the table. Refused,
        /// keeping points and table, for fewer than two distinct points or falling x.
        Update update(const VLPointList& list, const PixelFormat& in, const PixelFormat& out);
        /// The grey (0..1) of the colour (red x, green y, blue z, each 0..1).
        double spectralResponse(double x, double y, double z) const;
        /// Whether a curve was ever applied, so that the table holds sensitivities.
        bool hasCurve() const { return !m_points.empty(); }
        /// Sensitivity at hue (i + 0.5) / 32 for entry i.
        const TPoint2D<double>& tableEntry(int i) const { return m_table[i]; }

    protected:
        AbstractSpectrumFunctor() = default;
        AbstractSpectrumFunctor(const AbstractSpectrumFunctor&) = default;
        AbstractSpectrumFunctor& operator=(const AbstractSpectrumFunctor&) = default;
        ~AbstractSpectrumFunctor() = default;

        bool greyOutput() const { return m_outputMode == VLE_DIB_MODE_GREY; }

    private:
        void sampleSensitivityTable(SegmentCurve& curve);

        VLPointList m_points;
        TPoint2D<double> m_table[kTableSize];
        int m_inputMode = VLE_DIB_MODE_RGB;
        int m_outputMode = VLE_DIB_MODE_RGB;
    };

    /// Reads red, green, blue at `Depth` bits (64: reals) and writes the response as grey or
    /// as three equal channels; integer results truncated at the depth's full scale.
    template <int Depth> class TSpectrumFunctor : public AbstractSpectrumFunctor {
    public:
        VLE_ERROR_CODE operator()(const Pixel& input, Pixel& output) const override;
    };
    class SpectrumFunctor_RGB08 final : public TSpectrumFunctor<8> { };
    class SpectrumFunctor_RGB16 final : public TSpectrumFunctor<16> { };
    class SpectrumFunctor_RGB64 final : public TSpectrumFunctor<64> { };

    /// Owns the interpolator, made or refreshed by `setSettings`.
    class RFC_Spectrum : public RowFilterContext {
    public:
        RFC_Spectrum() = default;
        ~RFC_Spectrum() override;

        /// Throws VLSysException "Invalid settings for the spectrum row filter." (code
        /// VLE_BAD_ARGUMENT) for null settings, a missing "Spectrum curve", a parameter that holds
        /// no text, and input that is not RGB. VLE_NOT_READY without an input; VLE_BAD_ARGUMENT for
        /// a depth other than 8, 16, 64 and for a curve of fewer than two distinct points or with
        /// falling x (the previous curve of the depth stays in force; without one the interpolator
        /// is given back). The interpolator is refilled when the curve changed and remade when its
        /// formats are not the current ones; then the base's (which reads "Aperture").
        VLE_ERROR_CODE setSettings(const Settings* settings) override;

        /// The interpolator, or null; the context keeps it.
        PixelInterpolator* getPixelInterpolator() const { return m_interpolator; }

    private:
        PixelInterpolator* m_interpolator = nullptr;
        SpectrumFunctor_RGB08 m_functor08;
        SpectrumFunctor_RGB16 m_functor16;
        SpectrumFunctor_RGB64 m_functor64;
    };

    class RFD_Spectrum_RGB : public TRowFunctor<RFC_Spectrum, Pixel> {
    public:
        /// One input, RGB at 8, 16 or 64 bits, and one output of the same depth, RGB or grey.
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        /// Maps the extended row through the context's interpolator: VLE_DATASPEC_MISMATCH without an
        /// interpolator, else 0.
        VLE_ERROR_CODE processRow(RFC_Spectrum& context, const TRowSet<Pixel>& rows) override;
    };

    /// Command context of "Spectrum": parameter 0 "Spectrum curve", text, "(0 0.5)(1 0.5)".
    /// The flag loads the stored settings over the defaults.
    class VLCmdSpectrumContext : public VLBaseCmdContext {
    public:
        VLCmdSpectrumContext()
            : VLCmdSpectrumContext(true)
        {
        }
        explicit VLCmdSpectrumContext(bool loadSettings);
        uint32_t getCmdID() const override;
        void declareParameters() override;
    };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

extern template class RF_Spectrum::TSpectrumFunctor<8>;
extern template class RF_Spectrum::TSpectrumFunctor<16>;
extern template class RF_Spectrum::TSpectrumFunctor<64>;

} // namespace VL
