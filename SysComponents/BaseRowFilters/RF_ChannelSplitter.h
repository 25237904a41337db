#pragma once

#include "RowFilter.h"
#include "RowFilterContext.h"
#include "RowFilterDescriptor.h"

#include <cstdint>

namespace VL {

/// "Channel Splitter": writes the channels of its one colour input into grey outputs, one
/// channel per output, or the context's selected channel into output 0. Fixed-layout variants
/// "RFD_ChannelSplitter_XXX<VLT_BYTE>" (WORD, DWORD, QWORD) for three elements per pixel, then
/// the generic "RFD_ChannelSplitter" through pixel cursors. Every grey output has the input's
/// bit depth; values move unscaled. No settings.
class RF_ChannelSplitter : public RowFilter {
public:
    /// Knows which channel each output carries and the colour side's depth.
    class RFC_ChannelSplitter : public RowFilterContext {
    public:
        /// VLE_BAD_ARGUMENT for null; fills the channel list and depth from input 0, then the
        /// base's.
        VLE_ERROR_CODE setIODataSpec(const IODataSpec* spec) override;
        /// VLE_DATASPEC_MISMATCH unless the base accepts, input 0 is a colour format (or grey with
        /// alpha) with the selected channel, and the outputs are grey, without alpha, as deep as
        /// the input and, for all channels, as many as its elements (or its colour elements).
        VLE_ERROR_CODE validateIODataSpec() const override;

        /// The channel output k carries (0..7).
        VLE_DIB_COLOR_CHANNEL getChannel(int k) const { return m_channels[k]; }
        int getDepth() const { return m_depth; }

    private:
        VLE_DIB_COLOR_CHANNEL m_channels[8] = {};
        int m_depth = 8;
    };

    /// Moves elements of type T straight between rows: three per input pixel, one per output
    /// pixel. VLE_DATASPEC_MISMATCH when a row is missing or the selected channel is absent.
    template <class T> class RFD_ChannelSplitter_XXX : public RowFilterFunctor {
    public:
        VLE_ERROR_CODE operator()(RowFilterContext& context) override;
        bool supportedIODataSpec(const IODataSpec& spec) const override;
    };

    /// Moves values through pixel cursors, real values for 64-bit pixels. VLE_CONTEXT_REJECTED for
    /// a context of another filter, VLE_DATASPEC_MISMATCH when a cursor is missing or there are no
    /// outputs.
    class RFD_ChannelSplitter final : public RowFilterFunctor {
    public:
        VLE_ERROR_CODE operator()(RowFilterContext& context) override;
        bool supportedIODataSpec(const IODataSpec& spec) const override;
    };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

extern template class RF_ChannelSplitter::RFD_ChannelSplitter_XXX<uint8_t>;
extern template class RF_ChannelSplitter::RFD_ChannelSplitter_XXX<uint16_t>;
extern template class RF_ChannelSplitter::RFD_ChannelSplitter_XXX<uint32_t>;
extern template class RF_ChannelSplitter::RFD_ChannelSplitter_XXX<uint64_t>;

} // namespace VL
