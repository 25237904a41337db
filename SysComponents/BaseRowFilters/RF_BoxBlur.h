#pragma once

#include "RFContext_SingleIO.h"
#include "RowFilter.h"
#include "TRowFunctor.h"

#include <cstdint>

namespace VL {

class IODataSpec;

/// "Box Blur": every sample becomes the rounded mean of the aperture x aperture square
/// around it, channel by channel, at a cost per sample that does not depend on the aperture.
/// Variants "RFD_BoxBlur_08", "RFD_BoxBlur_16" and "RFD_BoxBlur_64"; one setting, the int
/// "Aperture" (scaled, odd, 1..601).
class RF_BoxBlur : public RowFilter {
public:
    /// The Box Blur context, also the base of other filters' contexts. Keeps the running
    /// column sums between rows: in the work buffer for one-sample pixels, otherwise in one
    /// block per entry of the channel table. Reads one row above its aperture window
    /// (recursion depth 1).
    class RFC_BoxBlur : public RFContext_SingleIO {
    public:
        /// A column-sum block of one channel, made through the memory manager.
        struct __RecData {
            uint8_t* buffer = nullptr;
            uint64_t size = 0;
        };

        RFC_BoxBlur();
        /// Frees the channel blocks, then the base frees the work buffer.
        ~RFC_BoxBlur() override;

        /// Drops the channel blocks, then takes the input/output formats as the base does.
        VLE_ERROR_CODE setIODataSpec(const IODataSpec* spec) override;
        /// Exchanges the work buffer (pointer and size) with channel block `index` (0..7), so
        /// that the work-buffer calls reach that channel's block until the next exchange.
        void swapChannelBuffer(int index);

    private:
        void releaseChannelBuffers();

        __RecData m_channelBuffers[kMaxActiveChannels];
    };

    /// The row operation over samples of type T: aperture 1 copies the row, otherwise
    /// 0, or VLE_ALLOCATOR_FAILED when a column-sum block cannot be had.
    template <class T> class TRFD_BoxBlur : public TRowFunctor<RFC_BoxBlur, T> {
    public:
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        VLE_ERROR_CODE processRow(RFC_BoxBlur& context, const TRowSet<T>& rows) override;
    };

    /// 8-bit samples, 32-bit sums.
    class RFD_BoxBlur_08 final : public TRFD_BoxBlur<uint8_t> { };
    /// 16-bit samples (full scale 32768); window sums of 64 bits from aperture 256.
    class RFD_BoxBlur_16 final : public TRFD_BoxBlur<uint16_t> { };
    /// Real samples; the plain mean.
    class RFD_BoxBlur_64 final : public TRFD_BoxBlur<double> { };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

extern template class RF_BoxBlur::TRFD_BoxBlur<uint8_t>;
extern template class RF_BoxBlur::TRFD_BoxBlur<uint16_t>;
extern template class RF_BoxBlur::TRFD_BoxBlur<double>;

} // namespace VL
