#pragma once

#include "RFContext_SingleIO.h"
#include "RowFilter.h"
#include "TRowFunctor.h"

#include <cstdint>
#include <memory>

/// "Gaussian blur priv": convolves rows with a sampled Gaussian in 12-bit fixed point, a 3 x 3
/// kernel for aperture 3 and a separable one (vertical, then horizontal, same taps) for
/// apertures 5 to 15. The Gaussian Blur filter registers it and is its only user, for sigmas
/// below 2. Variants "RFD_GBlurPriv_08" and "RFD_GBlurPriv_16"; one setting, the double
/// "Sigma blur", used as it is (the Gaussian Blur context has scaled it already).
class RF_GBlurPriv : public VL::RowFilter {
public:
    /// The kernel's weights for the current sigma, in units of 1/4096: the nine weights of
    /// the 3 x 3 kernel and the full symmetric separable kernel each add up to 4096.
    class GBlurPrivContext : public VL::RFContext_SingleIO {
    public:
        /// Stores and applies the settings as the base does, then reads "Sigma blur" (a
        /// double; another type keeps the sigma) and applies the sigma; the base's code or 0.
        VL::VLE_ERROR_CODE setSettings(const VL::Settings* settings) override;
        /// Sets sigma (negative values count as 0), the aperture (1 below sigma 0.1, else
        /// twice the last distance at which the Gaussian exceeds 3.13 % of its peak, plus
        /// one) and the weights of that aperture's kernel.
        void applySigma(double sigma);

        double sigma() const { return m_sigma; }
        int32_t centerWeight() const { return m_centerWeight; }
        int32_t edgeWeight() const { return m_edgeWeight; }
        int32_t cornerWeight() const { return m_cornerWeight; }
        /// The separable kernel: aperture / 2 + 1 taps, [0] for the centre and [k] for
        /// distance k on both sides; null before the first separable aperture.
        const int32_t* taps() const { return m_taps.get(); }
        /// Whether weights were computed for `aperture` (3, or 4..15 by its radius). An
        /// aperture set by other means than `applySigma` has none, and no kernel runs for it.
        bool hasKernel(int aperture) const;

    private:
        /// Renews the taps for `aperture` (none for an aperture of 0 or less).
        void gaussTaps(int aperture);

        double m_sigma = 0.0;
        /// What the weights were computed for: the 3 x 3 kernel, and the separable kernel's
        /// radius (-1: none). A kernel runs only with its own weights.
        bool m_has3x3 = false;
        int m_tapsRadius = -1;
        int32_t m_centerWeight = 0;
        int32_t m_edgeWeight = 0;
        int32_t m_cornerWeight = 0;
        std::unique_ptr<int32_t[]> m_taps;
    };

    /// The row operation over samples of type T: aperture 1 copies the row; 0, or VLE_ALLOCATOR_FAILED when
    /// the work buffer cannot be had.
    template <class T> class TRFD_GBlurPriv : public VL::TRowFunctor<GBlurPrivContext, T> {
    public:
        bool supportedIODataSpec(const VL::IODataSpec& spec) const override;

    protected:
        /// VLE_UNSUPPORTED for an aperture without weights (above 15), before any row is read.
        VL::VLE_ERROR_CODE checkRow(GBlurPrivContext& context) override;
        VL::VLE_ERROR_CODE processRow(
            GBlurPrivContext& context, const VL::TRowSet<T>& rows) override;
    };

    class RFD_GBlurPriv_08 final : public TRFD_GBlurPriv<uint8_t> { };
    class RFD_GBlurPriv_16 final : public TRFD_GBlurPriv<uint16_t> { };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

/// The kernel's aperture for a sigma, 2R + 1, with R the largest distance g >= 0 at which
/// exp(-g^2 / (2 sigma^2)) > 0.0313; R stops at 300, the radius of the widest aperture.
int gaussApertureForSigma(double sigma);

extern template class RF_GBlurPriv::TRFD_GBlurPriv<uint8_t>;
extern template class RF_GBlurPriv::TRFD_GBlurPriv<uint16_t>;
