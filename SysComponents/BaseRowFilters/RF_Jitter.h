#pragma once

#include "RFContext_SingleIO.h"
#include "RowFilter.h"
#include "TRowFunctor.h"
#include "VLBaseCmdContext.h"

#include <cstdint>

namespace VL {

/// "Jitter": displaces every pixel by a smooth seeded noise field: the output pixel is read
/// from up to "Radius" pixels away, whole pixels across and interpolated between two rows
/// down, the two components coming from two gradient-noise fields whose cells follow
/// "Smoothness". The field is addressed from the frame's centre, so rows can be processed
/// in any order. Variants "RFD_Jitter_08" and "RFD_Jitter_16".
class RF_Jitter : public RowFilter {
public:
    /// Command context: 0 "Radius" (int, 10), 1 "Smoothness" (int, 50), 2 "Seed" (int, 0).
    /// The flag loads the stored settings over the defaults.
    class CmdContext_Jitter : public VLBaseCmdContext {
    public:
        CmdContext_Jitter();
        explicit CmdContext_Jitter(bool loadSettings);

        /// djb2 of "Jitter".
        uint32_t getCmdID() const override;
        void declareParameters() override;
    };

    /// Radius and smoothness scaled by the context's scale factor; the radius is limited to
    /// 299, the farthest reach the largest aperture (601) supplies.
    class RFC_Jitter : public RFContext_SingleIO {
    public:
        static constexpr int kMaxRadius = 299;

        /// Also notes where the colour samples start when alpha is stored first.
        VLE_ERROR_CODE setIODataSpec(const IODataSpec* spec) override;
        /// Missing settings take their defaults; the aperture becomes 2 x radius + 3.
        VLE_ERROR_CODE setSettings(const Settings* settings) override;

        int radius() const { return m_radius; }
        int smoothness() const { return m_smoothness; }
        int seed() const { return m_seed; }
        /// 1 when alpha is stored first and is not processed, else 0.
        int firstSample() const { return m_firstSample; }

    private:
        int m_radius = 10;
        int m_smoothness = 50;
        int m_seed = 0;
        int m_firstSample = 0;
    };

    /// The row step over samples of type T: a copy for radius 0; 0.
    template <class T> class TRFD_Jitter : public TRowFunctor<RFC_Jitter, T> {
    public:
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        VLE_ERROR_CODE processRow(RFC_Jitter& context, const TRowSet<T>& rows) override;
    };

    class RFD_Jitter_08 final : public TRFD_Jitter<uint8_t> { };
    class RFD_Jitter_16 final : public TRFD_Jitter<uint16_t> { };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

extern template class RF_Jitter::TRFD_Jitter<uint8_t>;
extern template class RF_Jitter::TRFD_Jitter<uint16_t>;

} // namespace VL
