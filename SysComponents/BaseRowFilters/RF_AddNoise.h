#pragma once

#include "RFContext_SingleIO.h"
#include "RandomNumberGenerator.h"
#include "RowFilter.h"
#include "TRowFunctor.h"

#include <cstdint>

namespace VL {

/// "Add Noise": adds position-addressed Gaussian or impulse noise to the active channels of
/// 8- and 16-bit grey and RGB rows, or, when its colour has a non-zero alpha, replaces the
/// colour channels by that colour plus noise. Noise depends only on the seed and the
/// pixel's frame position, so every window and tile of an image gets the same grain.
/// Variants "RFD_AddNoise_08", "_16" and "_64" (accepted but not processed: code VLE_UNSUPPORTED).
class RF_AddNoise : public RowFilter {
public:
    /// Settings "Type" (0, 1 Gaussian, 2 impulse), "Sigma noise" (8-bit units), "Mono",
    /// "Seed" and "Color"; set the input/output formats before the settings.
    class RFC_AddNoise : public RFContext_SingleIO {
    public:
        RFC_AddNoise() = default;
        ~RFC_AddNoise() override;

        /// Channel maximum 255 or 32768 from input 0's depth. Throws VLSysException (code
        /// 16) for any other depth, keeping the previous formats.
        VLE_ERROR_CODE setIODataSpec(const IODataSpec* spec) override;
        /// Reads the settings, scales sigma and the colour to the depth and builds the
        /// noise table. Throws VLSysException (code VLE_BAD_ARGUMENT) for a type other than 0, 1,
        /// 2; the generator keeps its previous table then.
        VLE_ERROR_CODE setSettings(const Settings* settings) override;

        RandomNumberGenerator& rng() { return m_generator; }
        /// The channel maximum M.
        int mpv() const { return m_maximum; }
        int type() const { return m_type; }
        /// The deviation in channel units of the current depth.
        double sigma() const { return m_sigma; }
        bool mono() const { return m_mono; }
        int seed() const { return m_seed; }
        /// The colour in channel units; fill mode when element 3 is not 0.
        const int* colour() const { return m_colour; }

    private:
        int m_type = 0;
        /// "Sigma noise" as set, in 8-bit units; kept apart from the scaled deviation so
        /// that settings applied again do not scale it twice.
        double m_sigmaSetting = 5.0;
        double m_sigma = 5.0;
        bool m_mono = false;
        int m_seed = 0;
        int m_colour[4] = {};
        RandomNumberGenerator m_generator;
        int m_maximum = 255;
    };

    /// The kernels over samples of type T: 0.
    template <class T> class TRFD_AddNoise : public TRowFunctor<RFC_AddNoise, T> {
    public:
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        /// VLE_UNSUPPORTED for real samples, before any row is read.
        VLE_ERROR_CODE checkRow(RFC_AddNoise& context) override;
        VLE_ERROR_CODE processRow(RFC_AddNoise& context, const TRowSet<T>& rows) override;
    };

    class RFD_AddNoise_08 final : public TRFD_AddNoise<uint8_t> { };
    class RFD_AddNoise_16 final : public TRFD_AddNoise<uint16_t> { };
    /// Accepts real grey and RGB rows but adds nothing: VLE_UNSUPPORTED.
    class RFD_AddNoise_64 final : public TRFD_AddNoise<double> { };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

extern template class RF_AddNoise::TRFD_AddNoise<uint8_t>;
extern template class RF_AddNoise::TRFD_AddNoise<uint16_t>;
extern template class RF_AddNoise::TRFD_AddNoise<double>;

} // namespace VL
