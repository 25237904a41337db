#pragma once

#include "RowFilterContext.h"

namespace VL {

/// Context of a filter with one input and one output: adds the table of channels to
/// process, up to 8 entries {channel, position of its sample within a pixel}, filled from
/// input 0's format whenever the data spec is set.
class RFContext_SingleIO : public RowFilterContext {
public:
    static constexpr int kMaxActiveChannels = 8;

    RFContext_SingleIO();

    /// VLE_BAD_ARGUMENT for null, VLE_DATASPEC_MISMATCH when input 0 has no format, the
    /// `VL_TryCreate` code when no cursor can be made for it; the table and the data spec stay as
    /// they were then. Otherwise fills the table: the selected channel when input 0 has it, else
    /// every colour channel in storage order and alpha last unless alpha is ignored; then copies
    /// the data spec as `RowFilterContext::setIODataSpec` does.
    VLE_ERROR_CODE setIODataSpec(const IODataSpec* spec) override;

    /// -1 for unused entries and indexes outside 0..7.
    VLE_DIB_COLOR_CHANNEL getActiveChannel(int index) const;
    int getActiveChOffset(int index) const;
    int getChannelsNumActive() const { return m_active; }
    /// Samples per pixel, alpha included.
    int getChannelsNumTotal() const { return m_total; }

private:
    struct Entry {
        VLE_DIB_COLOR_CHANNEL channel = VLE_CH_ALL;
        int position = -1;
    };

    Entry m_table[kMaxActiveChannels];
    int m_active = 0;
    int m_total = 0;
};

} // namespace VL
