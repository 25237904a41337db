#pragma once

#include "RowFilter.h"
#include "RowFilterContext.h"
#include "TRowFunctor.h"

#include <cstdint>

namespace VL {

/// "Copy": hands each input row unchanged to the output of the same index, margins
/// included. One variant ("RFD_Copy"), no settings, no sub-filters.
class RF_Copy : public RowFilter {
public:
    /// Accepts as many outputs as inputs with pairwise equal formats (alpha flags compared);
    /// also no inputs and no outputs.
    class RFD_Copy : public TRowFunctor<RowFilterContext, uint8_t, uint8_t, 0, 0> {
    public:
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        /// One block copy per output: 0; VLE_DATASPEC_MISMATCH, copying nothing, when a row is missing.
        VLE_ERROR_CODE processRow(RowFilterContext& context, const TRowSet<uint8_t>& rows) override;
    };

    class RFC_Copy : public RowFilterContext {
    public:
        /// VLE_BAD_ARGUMENT for null, different counts or a pair of unequal formats; else the
        /// base's.
        VLE_ERROR_CODE setIODataSpec(const IODataSpec* spec) override;
    };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

} // namespace VL
