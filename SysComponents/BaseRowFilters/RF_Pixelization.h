#pragma once

#include "RF_BoxBlur.h"
#include "RowFilter.h"
#include "TRowFunctor.h"
#include "VLBaseCmdContext.h"

#include <cstdint>

namespace VL {

/// "Pixelization": every cell of a grid of Width x Height pixels anchored at frame position
/// (0, 0) becomes the rounded mean of its samples, channel by channel, so windows starting
/// anywhere in the frame cut the same cells. The first row of each band of cells computes
/// the means and caches them; the band's other rows copy the cache, so rows must come in
/// order. Variants "RFD_Pixelization_08" and "RFD_Pixelization_16".
class RF_Pixelization : public RowFilter {
public:
    /// Command context: 0 "Width" (int, 10), 1 "Height" (int, 10), 2 "Square pixels" (bool,
    /// false). The flag loads the stored settings over the defaults.
    class CmdContext_Pixelization : public VLBaseCmdContext {
    public:
        CmdContext_Pixelization();
        explicit CmdContext_Pixelization(bool loadSettings);

        /// djb2 of "Pixelization".
        uint32_t getCmdID() const override;
        void declareParameters() override;
    };

    /// Cell sizes scaled by the context's scale factor and limited to 1..100; the aperture
    /// 2 x max(width, height) - 1 asks for enough margin to hold every cell that meets the
    /// processed rows. The band caches live in the Box Blur context's buffers.
    class RFC_Pixelization : public RF_BoxBlur::RFC_BoxBlur {
    public:
        VLE_ERROR_CODE setSettings(const Settings* settings) override;

        int width() const { return m_width; }
        int height() const { return m_height; }
        bool squarePixels() const { return m_squarePixels; }

    private:
        int m_width = 10;
        int m_height = 10;
        bool m_squarePixels = false;
    };

    /// The row step over samples of type T: a copy when both sizes are 1, otherwise 0, or
    /// VLE_ALLOCATOR_FAILED when the band cache cannot be had.
    template <class T> class TRFD_Pixelization : public TRowFunctor<RFC_Pixelization, T> {
    public:
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        /// On the first row, makes the band caches: VLE_ALLOCATOR_FAILED when one cannot be had.
        VLE_ERROR_CODE checkRow(RFC_Pixelization& context) override;
        VLE_ERROR_CODE processRow(RFC_Pixelization& context, const TRowSet<T>& rows) override;
    };

    class RFD_Pixelization_08 final : public TRFD_Pixelization<uint8_t> { };
    class RFD_Pixelization_16 final : public TRFD_Pixelization<uint16_t> { };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

extern template class RF_Pixelization::TRFD_Pixelization<uint8_t>;
extern template class RF_Pixelization::TRFD_Pixelization<uint16_t>;

} // namespace VL
