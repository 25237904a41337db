#pragma once

#include "RFContext_SingleIO.h"
#include "RowFilter.h"
#include "TRowFunctor.h"

#include <cstdint>

namespace VL {

/// "Negative": every active channel value v becomes the channel's full scale minus v (255,
/// 32768, 2^30 or 1.0 by depth). Variants "RFD_Negative_08", "_16", "_32" and "_64"; no
/// settings; the context is a plain `RFContext_SingleIO`.
class RF_Negative : public RowFilter {
public:
    /// The row operation over samples of type T, margins included: 0, VLE_CONTEXT_REJECTED for a context
    /// without a channel table, VLE_DATASPEC_MISMATCH when a row is missing. Channels that are not active are
    /// not written.
    template <class T> class TRFD_Negative : public TRowFunctor<RFContext_SingleIO, T> {
    public:
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        VLE_ERROR_CODE processRow(RFContext_SingleIO& context, const TRowSet<T>& rows) override;
    };

    class RFD_Negative_08 final : public TRFD_Negative<uint8_t> { };
    class RFD_Negative_16 final : public TRFD_Negative<uint16_t> { };
    class RFD_Negative_32 final : public TRFD_Negative<uint32_t> { };
    class RFD_Negative_64 final : public TRFD_Negative<double> { };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

extern template class RF_Negative::TRFD_Negative<uint8_t>;
extern template class RF_Negative::TRFD_Negative<uint16_t>;
extern template class RF_Negative::TRFD_Negative<uint32_t>;
extern template class RF_Negative::TRFD_Negative<double>;

} // namespace VL
