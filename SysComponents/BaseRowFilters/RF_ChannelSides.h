#pragma once
// The Channel Splitter and the Channel Combiner: one filter template over the direction in
// which values move between one colour side (the splitter's input 0, the combiner's output 0)
// and grey elements on the other side, one per channel. Every grey element has the colour
// side's bit depth; values move unscaled. No settings.

#include "Pixel.h"
#include "RowFilter.h"
#include "RowFilterContext.h"
#include "TRowFunctor.h"

#include <cstdint>

namespace VL {

/// Which way a channel filter moves values.
enum class ChannelFlow {
    /// Colour input into grey outputs.
    Split,
    /// Grey inputs into a colour output.
    Combine,
};

/// "Channel Splitter" (Split): writes the channels of its one colour input into grey outputs,
/// one channel per output, or the context's selected channel into output 0.
/// "Channel Combiner" (Combine): writes grey inputs into the channels of its one colour
/// output, one channel per input, or input 0 into the context's selected channel; channels it
/// does not carry keep what the output row held.
/// Fixed-layout variants "RFD_ChannelSplitter_XXX<VLT_BYTE>" (WORD, DWORD, QWORD; the
/// combiner's "RFD_ChannelCombiner_XXX<...>") for three elements per pixel, then the generic
/// "RFD_ChannelSplitter" ("RFD_ChannelCombiner") through pixel cursors.
template <ChannelFlow Flow> class TRF_ChannelSides : public RowFilter {
public:
    /// The splitter reads its colour side, the combiner writes it.
    static constexpr bool kColourIsInput = Flow == ChannelFlow::Split;

    /// Knows which channel each grey element carries and the colour side's depth.
    class RFC_ChannelSides : public RowFilterContext {
    public:
        /// 16 for null; fills the channel list and depth from the colour side, then the base's.
        VLE_ERROR_CODE setIODataSpec(const IODataSpec* spec) override;
        /// VLE_DATASPEC_MISMATCH unless the base accepts, the colour side is a colour format (or grey with alpha)
        /// with the selected channel, and the grey side is grey, without alpha, as deep as the
        /// colour side and, for all channels, as many as its elements (or its colour
        /// elements). When the colour format cannot be read: VLE_DATASPEC_MISMATCH for the splitter, VLE_INSTANTIATION_ERROR for the
        /// combiner.
        VLE_ERROR_CODE validateIODataSpec() const override;

        /// The channel grey element k carries (0..7).
        VLE_DIB_COLOR_CHANNEL getChannel(int k) const { return m_channels[k]; }
        int getDepth() const { return m_depth; }

    private:
        VLE_DIB_COLOR_CHANNEL m_channels[8] = {};
        int m_depth = 8;
    };

    /// Moves elements of type T straight between rows: three per colour pixel, one per grey
    /// pixel. VLE_DATASPEC_MISMATCH when a row is missing or the selected channel is absent.
    template <class T> class RFD_ChannelSides_XXX : public TRowFunctor<RowFilterContext, T> {
    public:
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        VLE_ERROR_CODE processRow(RowFilterContext& context, const TRowSet<T>& rows) override;
    };

    /// Moves values through pixel cursors, real values for 64-bit pixels. VLE_DATASPEC_MISMATCH when a cursor is
    /// missing or the grey side is empty.
    class RFD_ChannelSides final : public TRowFunctor<RFC_ChannelSides, Pixel> {
    public:
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        VLE_ERROR_CODE processRow(RFC_ChannelSides& context, const TRowSet<Pixel>& rows) override;
    };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

using RF_ChannelSplitter = TRF_ChannelSides<ChannelFlow::Split>;
using RF_ChannelCombiner = TRF_ChannelSides<ChannelFlow::Combine>;

extern template class TRF_ChannelSides<ChannelFlow::Split>;
extern template class TRF_ChannelSides<ChannelFlow::Combine>;

} // namespace VL
