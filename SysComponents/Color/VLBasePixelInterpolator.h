#pragma once
// The pixel interpolator classes: a base holding the grid description, the interpolator's own
// formats and cursors, and one template per channel depth holding the table.
//
// Table layout: the value of output channel o at node (i0, i1, i2, i3) lies at element
// ((((i3 n + i2) n + i1) n + i0) m + o); input channel 0 varies fastest. Channel numbers are
// positions in the formats' colour-channel lists (storage order), not channel identifiers.

#include "PixelInterpolator.h"
#include "SysCompAutoPtr.h"
#include "VLPixelEnums.h"

#include <cstdint>
#include <type_traits>

namespace VL {

class Pixel;
class PixelFormat;

/// Common part of the interpolators: grid size, channel counts, own formats and cursors, the
/// borrowed functor and the vertex offsets of a grid cell. The table-based operations answer
/// 6 here; `TPixInterpolator` implements them. Copying moves the four components (the source
/// is left without them) and shares the functor.
class VLBasePixelInterpolator : public PixelInterpolator {
public:
    static constexpr int32_t kMaxSamples = 256;
    static constexpr int32_t kMaxChannels = 4;

    VLBasePixelInterpolator();
    VLBasePixelInterpolator(const VLBasePixelInterpolator& other) = default;
    VLBasePixelInterpolator& operator=(const VLBasePixelInterpolator& other) = default;
    virtual ~VLBasePixelInterpolator();

    VLE_SYS_COMPONENT id() const override;
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    SysComponent* clone() const override;
    /// Gives the formats and cursors back, forgets the functor, n becomes 0 and every vertex
    /// offset 1; the channel counts keep their values.
    VLE_ERROR_CODE cleanup() override;
    VLE_ERROR_CODE toString(char*& text) const override;
    VLE_ERROR_CODE fromString(const char* text) override;

    VLE_ERROR_CODE updateLUT() override;
    int32_t getSamplesPerChannel() const override;
    const PixelFormat* getInputFormat() const override;
    const PixelFormat* getOutputFormat() const override;
    VLE_ERROR_CODE transformPixel(const Pixel& input, Pixel& output) const override;
    VLE_ERROR_CODE transformRow(const Pixel& input, Pixel& output, uint32_t count) const override;

    bool isCreated() const { return m_created; }
    int32_t inputChannels() const { return m_inputChannels; }
    int32_t outputChannels() const { return m_outputChannels; }
    /// Table elements from a cell's base node to vertex v (1..15; bit i: one node further
    /// along input channel i).
    int32_t vertexOffset(int32_t v) const { return m_vertexOffset[v - 1]; }

protected:
    /// Steps 1 to 7 of `create` shared by every depth: validates the record against
    /// `depth`, cleans up, makes the formats and cursors, takes n and the functor and counts
    /// the channels. 0 when the table can be prepared.
    VLE_ERROR_CODE setUp(const ComponentCreationParams& params, uint8_t depth);
    /// Fills `m_vertexOffset` for n nodes per channel, k input and m output channels.
    void computeVertexOffsets(int32_t n);
    /// Gives back the formats and cursors and resets the fields `cleanup` resets.
    void resetBase();

    int32_t m_samplesPerChannel = 0;
    int32_t m_inputChannels = 0;
    int32_t m_outputChannels = 0;
    SysCompAutoPtr<PixelFormat> m_inputFormat;
    SysCompAutoPtr<PixelFormat> m_outputFormat;
    SysCompAutoPtr<Pixel> m_inputPixel;
    SysCompAutoPtr<Pixel> m_outputPixel;
    const PixelFunctor* m_functor = nullptr;
    bool m_created = false;
    int32_t m_vertexOffset[16];
    /// The formats' colour-channel lists, taken once at `create` so that no transform has to
    /// ask the formats per pixel.
    VLE_DIB_COLOR_CHANNEL m_inputList[kMaxChannels];
    VLE_DIB_COLOR_CHANNEL m_outputList[kMaxChannels];
};

/// The channels of a simplex cell's weights in order of falling weight, equal weights in
/// channel order: the order of a stable sort. Each channel's place is counted without
/// branches, since the weights of random colours make a sort's branches unpredictable.
template <int K, class Weight> void VL_SimplexOrder(const Weight (&w)[K], int (&order)[K])
{
    for (int i = 0; i < K; ++i) {
        int rank = 0;
        for (int j = 0; j < K; ++j)
            rank += int(w[j] > w[i]) + int(j < i && w[j] == w[i]);
        order[rank] = i;
    }
}

/// The interpolator of one channel depth: T the element type, FullScale the integer full
/// scale (1 for reals), WeightScale the fixed-point scale of the cell weights (1 for reals).
/// Not copyable: the table and cell arrays have one owner.
template <typename T, int32_t FullScale, int32_t WeightScale>
class TPixInterpolator final : public VLBasePixelInterpolator {
public:
    static constexpr bool kRealInput = FullScale == 1;
    static constexpr uint8_t kDepth = 8 * sizeof(T);
    /// The 16-bit instance converts rows of three channels into three with vectors where the
    /// processor has them.
    static constexpr bool kVectorSimplex
        = std::is_same_v<T, unsigned short> && FullScale == 32768 && WeightScale == 32768;

    TPixInterpolator();
    TPixInterpolator(const TPixInterpolator&) = delete;
    TPixInterpolator& operator=(const TPixInterpolator&) = delete;
    ~TPixInterpolator() override;

    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    VLE_ERROR_CODE cleanup() override;
    VLE_ERROR_CODE updateLUT() override;
    VLE_ERROR_CODE transformPixel(const Pixel& input, Pixel& output) const override;
    VLE_ERROR_CODE transformRow(const Pixel& input, Pixel& output, uint32_t count) const override;

    /// Integer instances, after `create`: the grid cell that holds an input value (any
    /// channel; the grid is the same along every channel) and the position inside it,
    /// 0..WeightScale.
    uint8_t cellIndex(uint32_t value) const { return m_cellIndex[value]; }
    uint16_t cellWeight(uint32_t value) const { return m_cellWeight[value]; }

private:
    VLE_ERROR_CODE prepareTables();
    void freeTables();
    /// Node i's channel value for n nodes: integer instances round i FullScale / (n - 1), the
    /// real instance i / (n - 1).
    static T nodeValue(int32_t i, int32_t n);
    /// Sets input channel `channel` of the scratch pixel under `m_inputPixel`.
    void setNode(int32_t channel, T value);
    using Value = std::conditional_t<kRealInput, double, unsigned int>;
    /// Where a cursor's pixels lie: elements of T, `step` per pixel, the channels of the
    /// interpolator's list at `offsets` within the pixel.
    struct RawRow {
        void* data = nullptr;
        int32_t step = 0;
        int32_t offsets[kMaxChannels] = {};
    };

    void transformOne(const Pixel& input, Pixel& output) const;
    template <int K> void transformSimplex(const Pixel& input, Pixel& output) const;
    /// The output values of one input colour, before they are stored.
    template <int K> void interpolate(const Value (&x)[K], Value* result) const;
    /// A row straight over the cursors' elements, without cursor calls per pixel; false
    /// (nothing done) when either cursor's layout does not allow it.
    bool transformRaw(const Pixel& input, Pixel& output, uint32_t count) const;
    template <int K>
    void transformElements(const RawRow& in, const RawRow& out, uint32_t count) const;
    /// Integer instances with three input and three output channels (RGB and Lab, the
    /// host's documents): `transformElements<3>` with the cell's simplex picked by comparing
    /// the weights and the outputs summed side by side.
    void transformElements33(const RawRow& in, const RawRow& out, uint32_t count) const;
    static bool rawRow(
        const Pixel& pixel, const VLE_DIB_COLOR_CHANNEL* list, int32_t channels, RawRow& row);

    T* m_table = nullptr;
    /// Integer instances: input value -> cell and position inside it, shared by every input
    /// channel since all channels have the same nodes.
    uint8_t* m_cellIndex = nullptr;
    uint16_t* m_cellWeight = nullptr;
    /// The vector instance: cell << 16 | weight per input value, one look-up for both.
    uint32_t* m_cellPacked = nullptr;
    int32_t m_weightShift = 1;
    int32_t m_weightHalf = 0;
};

using VLPixInterpolator08 = TPixInterpolator<unsigned char, 255, 256>;
using VLPixInterpolator16 = TPixInterpolator<unsigned short, 32768, 32768>;
using VLPixInterpolator64 = TPixInterpolator<double, 1, 1>;

extern template class TPixInterpolator<unsigned char, 255, 256>;
extern template class TPixInterpolator<unsigned short, 32768, 32768>;
extern template class TPixInterpolator<double, 1, 1>;

} // namespace VL
