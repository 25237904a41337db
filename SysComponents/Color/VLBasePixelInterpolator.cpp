/*
 * Converts pixels between colour formats by blending the nodes of a precomputed grid around each
 * input colour, using simplex interpolation. `create` runs `setUp`, which checks the request and
 * makes formats and cursors, then `prepareTables`, which sizes the tables and has `updateLUT` fill
 * the grid from the functor. Only then is `m_created` set, which the transforms require.
 * `transformRow` works on the row's elements directly where it can and otherwise walks the
 * cursors, with equal results. Transforms only read the tables, so they must not overlap with
 * `create`, `updateLUT` or `cleanup`.
 */
#include "VLBasePixelInterpolator.h"

#include "Pixel.h"
#include "PixelFormat.h"
#include "VLCreate.h"
#include "VLErrors.h"
#include "VLMemAlloc.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// The vector path needs the compiler's target attribute and processor check. Elsewhere the scalar
// loop does all the work.
#define VL_HAVE_AVX2_SIMPLEX 1
#endif

namespace VL {

namespace {

    // A range test that relies on the enumerators from GREY to HSV being consecutive colour modes.
    bool isColourMode(VLE_DIB_MODE mode)
    {
        return mode >= VLE_DIB_MODE_GREY && mode <= VLE_DIB_MODE_HSV;
    }

    // The cursors' multi-value forms read and write every channel present in one call; the
    // real cursors have no four-value forms, so four reals go as two pairs. The lists hold the
    // formats' own channels, so the calls cannot fail.
    template <typename V, int K>
    void readValues(const Pixel& pixel, const VLE_DIB_COLOR_CHANNEL* list, V (&v)[K])
    {
        // K is a template argument, so only one call remains after compilation. `writeValues`
        // switches at run time because the output count is not a template argument.
        if constexpr (K == 1) {
            VL_CannotFail(
                pixel.getValue(v[0], list[0]), "the list holds the format's own channels");
        } else if constexpr (K == 2) {
            VL_CannotFail(pixel.get2Values(v[0], v[1], list[0], list[1]),
                "the list holds the format's own channels");
        } else if constexpr (K == 3) {
            VL_CannotFail(pixel.get3Values(v[0], v[1], v[2], list[0], list[1], list[2]),
                "the list holds the format's own channels");
        } else if constexpr (std::is_same_v<V, double>) {
            // Both pairs read the same pixel, since the cursor does not move between the calls.
            VL_CannotFail(pixel.get2Values(v[0], v[1], list[0], list[1]),
                "the list holds the format's own channels");
            VL_CannotFail(pixel.get2Values(v[2], v[3], list[2], list[3]),
                "the list holds the format's own channels");
        } else {
            VL_CannotFail(
                pixel.get4Values(v[0], v[1], v[2], v[3], list[0], list[1], list[2], list[3]),
                "the list holds the format's own channels");
        }
    }

    template <typename V>
    void writeValues(Pixel& pixel, const VLE_DIB_COLOR_CHANNEL* list, const V* v, int32_t m)
    {
        switch (m) {
        case 1:
            VL_CannotFail(
                pixel.setValue(v[0], list[0]), "the list holds the format's own channels");
            break;
        case 2:
            VL_CannotFail(pixel.set2Values(v[0], v[1], list[0], list[1]),
                "the list holds the format's own channels");
            break;
        case 3:
            VL_CannotFail(pixel.set3Values(v[0], v[1], v[2], list[0], list[1], list[2]),
                "the list holds the format's own channels");
            break;
        default:
            if constexpr (std::is_same_v<V, double>) {
                VL_CannotFail(pixel.set2Values(v[0], v[1], list[0], list[1]),
                    "the list holds the format's own channels");
                VL_CannotFail(pixel.set2Values(v[2], v[3], list[2], list[3]),
                    "the list holds the format's own channels");
            } else {
                VL_CannotFail(
                    pixel.set4Values(v[0], v[1], v[2], v[3], list[0], list[1], list[2], list[3]),
                    "the list holds the format's own channels");
            }
            break;
        }
    }

#ifdef VL_HAVE_AVX2_SIMPLEX
    /// What the vector path of the 16-bit three-in, three-out interpolator reads: the table
    /// (one element of padding at its end), the cells packed as index << 16 | weight, the
    /// grid and the vertex offsets, all as the scalar path has them.
    struct Simplex33 {
        const uint16_t* table;
        // One entry per input value, so a single lookup fetches both parts: cell 3 with weight 128
        // is 3 << 16 | 128 = 196736.
        const uint32_t* cells;
        int32_t n;
        int32_t fullScale;
        int32_t weightScale;
        int32_t shift;
        int32_t half;
        // Distances in table elements from a cell's base vertex to the vertices one node further
        // along the named input channels; `far` is the corner one node along all three.
        int32_t along0, along1, along2, along01, along02, along12, far;
    };

    // The processor is asked once, on the first call. `simplex33Avx2` is compiled for AVX2
    // whatever the rest of the program targets, so it may run only after this answered true.
    bool haveAvx2()
    {
        static const bool have = [] {
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2") != 0;
        }();
        return have;
    }

    /// Output `at` of the eight vertices at `index` (16-bit elements), times `weight`.
    __attribute__((target("avx2"))) inline __m256i weighted(
        const int* table, __m256i index, __m256i at, __m256i weight)
    {
        // The gather reads 32 bits at steps of 2 bytes: the wanted element is the low half and its
        // neighbour the high half, which the mask drops. For the last table element the high half
        // is the padding.
        const __m256i element = _mm256_and_si256(
            _mm256_i32gather_epi32(table, _mm256_add_epi32(index, at), 2),
            _mm256_set1_epi32(0xFFFF));
        // The low 32 bits of the product are enough, since 32768 * 65535 is below 2^31.
        return _mm256_mullo_epi32(weight, element);
    }

    /// The scalar path's interpolation eight pixels at a time, in the same integer arithmetic:
    /// the cells and weights are looked up, the simplex picked by comparing the weights and
    /// its four vertices gathered. Ties may pick another vertex than the scalar path does,
    /// but a tie gives that vertex the weight 0, so every sum is the same. Answers the pixels
    /// done (a multiple of 8), from the row's start.
    __attribute__((target("avx2"))) uint32_t simplex33Avx2(const Simplex33& s,
        const uint16_t* source, int32_t inStep, const int32_t* in, uint16_t* target,
        int32_t outStep, const int32_t* out, uint32_t count)
    {
        const __m256i full = _mm256_set1_epi32(s.fullScale);
        const __m256i low16 = _mm256_set1_epi32(0xFFFF);
        const __m256i ones = _mm256_set1_epi32(-1);
        const __m256i n = _mm256_set1_epi32(s.n);
        const __m256i three = _mm256_set1_epi32(3);
        const __m256i scale = _mm256_set1_epi32(s.weightScale);
        const __m256i half = _mm256_set1_epi32(s.half);
        const __m128i shift = _mm_cvtsi32_si128(s.shift);
        const __m256i along0 = _mm256_set1_epi32(s.along0);
        const __m256i along1 = _mm256_set1_epi32(s.along1);
        const __m256i along2 = _mm256_set1_epi32(s.along2);
        const __m256i along01 = _mm256_set1_epi32(s.along01);
        const __m256i along02 = _mm256_set1_epi32(s.along02);
        const __m256i along12 = _mm256_set1_epi32(s.along12);
        const __m256i far = _mm256_set1_epi32(s.far);
        const auto* table = reinterpret_cast<const int*>(s.table);
        const auto* cells = reinterpret_cast<const int*>(s.cells);
        uint32_t done = 0;
        // Only whole groups of eight are done. For 20 pixels the result is 16, and the caller's
        // scalar loop finishes the last 4.
        for (; done + 8 <= count; done += 8) {
            alignas(32) int32_t x[3][8];
            const uint16_t* pixel = source + size_t(done) * size_t(inStep);
            // Sorts the pixels by channel: x[i] holds input channel i of all eight pixels. The
            // whole group is read before any of its results is stored.
            for (int l = 0; l < 8; ++l, pixel += inStep)
                for (int i = 0; i < 3; ++i)
                    x[i][l] = pixel[in[i]];
            __m256i w[3], cell[3];
            for (int i = 0; i < 3; ++i) {
                // A 16-bit element can hold up to 65535, above full scale; without the clamp the
                // lookup would read past the end of `cells`.
                const __m256i v = _mm256_min_epu32(
                    _mm256_load_si256(reinterpret_cast<const __m256i*>(x[i])), full);
                const __m256i packed = _mm256_i32gather_epi32(cells, v, 4);
                w[i] = _mm256_and_si256(packed, low16);
                cell[i] = _mm256_srli_epi32(packed, 16);
            }
            // Channel 2 varies slowest and channel 0 fastest, the order in which `updateLUT` fills
            // the table; the factor 3 is the number of output elements per node.
            const __m256i base = _mm256_mullo_epi32(
                _mm256_add_epi32(
                    _mm256_mullo_epi32(
                        _mm256_add_epi32(_mm256_mullo_epi32(cell[2], n), cell[1]), n),
                    cell[0]),
                three);
            // The scalar path's tree of w0 >= w1, w1 >= w2 and w0 >= w2, as lane masks of
            // their negations.
            const __m256i not01 = _mm256_cmpgt_epi32(w[1], w[0]);
            const __m256i not12 = _mm256_cmpgt_epi32(w[2], w[1]);
            const __m256i not02 = _mm256_cmpgt_epi32(w[2], w[0]);
            // `max2` marks lanes where channel 2 has the largest weight, `max0` those where
            // channel 0 has it; otherwise it is channel 1. `min1` and `min0` mark the smallest in
            // the same way, with channel 2 as the remaining case. Weights 200, 50, 120 set `max0`
            // and `min1`.
            const __m256i max2 = _mm256_and_si256(not12, not02);
            const __m256i max0 = _mm256_andnot_si256(not01, _mm256_xor_si256(max2, ones));
            const __m256i min1 = _mm256_andnot_si256(not01, not12);
            const __m256i min0 = _mm256_and_si256(not01, not02);
            // The first step goes along the heaviest channel. The second vertex lacks only the
            // lightest one, so it is picked by the minimum: for 200, 50, 120 the vertices are
            // `along0` and `along02`.
            const __m256i first = _mm256_blendv_epi8(
                _mm256_blendv_epi8(along1, along0, max0), along2, max2);
            const __m256i second = _mm256_blendv_epi8(
                _mm256_blendv_epi8(along01, along02, min1), along12, min0);
            const __m256i high = _mm256_max_epi32(_mm256_max_epi32(w[0], w[1]), w[2]);
            const __m256i low = _mm256_min_epi32(_mm256_min_epi32(w[0], w[1]), w[2]);
            // Taking the largest and the smallest from the sum leaves the middle weight without
            // sorting the lanes.
            const __m256i middle = _mm256_sub_epi32(
                _mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(w[0], w[1]), w[2]), high),
                low);
            // The four vertex weights are differences of neighbours in the falling order, so they
            // add up to `scale` in each lane.
            const __m256i o0 = _mm256_sub_epi32(scale, high);
            const __m256i o1 = _mm256_sub_epi32(high, middle);
            const __m256i o2 = _mm256_sub_epi32(middle, low);
            const __m256i& o3 = low;
            const __m256i a = _mm256_add_epi32(base, first);
            const __m256i b = _mm256_add_epi32(base, second);
            const __m256i c = _mm256_add_epi32(base, far);
            alignas(32) int32_t result[3][8];
            for (int o = 0; o < 3; ++o) {
                const __m256i at = _mm256_set1_epi32(o);
                // Starting from `half` makes the final shift round to nearest instead of down.
                __m256i sum = _mm256_add_epi32(half, weighted(table, base, at, o0));
                sum = _mm256_add_epi32(sum, weighted(table, a, at, o1));
                sum = _mm256_add_epi32(sum, weighted(table, b, at, o2));
                sum = _mm256_add_epi32(sum, weighted(table, c, at, o3));
                _mm256_store_si256(
                    reinterpret_cast<__m256i*>(result[o]), _mm256_sra_epi32(sum, shift));
            }
            uint16_t* to = target + size_t(done) * size_t(outStep);
            // The results go out element by element because `out` may put the channels in any
            // order. Elements of the pixel that `out` does not name keep their value.
            for (int l = 0; l < 8; ++l, to += outStep)
                for (int o = 0; o < 3; ++o)
                    to[out[o]] = uint16_t(unsigned(result[o][l]));
        }
        return done;
    }
#endif

} // namespace

// ---- VLBasePixelInterpolator ---------------------------------------------------------------

VLBasePixelInterpolator::VLBasePixelInterpolator()
{
    // These are placeholders until `computeVertexOffsets` and `setUp` fill in the real offsets and
    // channels.
    std::fill(std::begin(m_vertexOffset), std::end(m_vertexOffset), 1);
    std::fill(std::begin(m_inputList), std::end(m_inputList), VLE_CH_ALL);
    std::fill(std::begin(m_outputList), std::end(m_outputList), VLE_CH_ALL);
}

VLBasePixelInterpolator::~VLBasePixelInterpolator() = default;

VLE_SYS_COMPONENT VLBasePixelInterpolator::id() const { return VLC_PIXEL_INTERPOLATOR; }

// The base has no tables, so creating, updating and transforming are refused here;
// TPixInterpolator supplies them.
VLE_ERROR_CODE VLBasePixelInterpolator::create(const ComponentCreationParams&)
{
    return VLE_UNSUPPORTED;
}

SysComponent* VLBasePixelInterpolator::clone() const { return nullptr; }

VLE_ERROR_CODE VLBasePixelInterpolator::cleanup()
{
    resetBase();
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBasePixelInterpolator::toString(char*&) const { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VLBasePixelInterpolator::fromString(const char*) { return VLE_NOT_IMPLEMENTED; }

VLE_ERROR_CODE VLBasePixelInterpolator::updateLUT() { return VLE_UNSUPPORTED; }

int32_t VLBasePixelInterpolator::getSamplesPerChannel() const { return m_samplesPerChannel; }

const PixelFormat* VLBasePixelInterpolator::getInputFormat() const { return m_inputFormat; }

const PixelFormat* VLBasePixelInterpolator::getOutputFormat() const { return m_outputFormat; }

VLE_ERROR_CODE VLBasePixelInterpolator::transformPixel(const Pixel&, Pixel&) const
{
    return VLE_UNSUPPORTED;
}

VLE_ERROR_CODE VLBasePixelInterpolator::transformRow(const Pixel&, Pixel&, uint32_t) const
{
    return VLE_UNSUPPORTED;
}

// Returns to the state before `create`, letting the cursors go before the formats they were made
// for. The channel counts keep their old values, but with `m_created` false no transform reads
// them.
void VLBasePixelInterpolator::resetBase()
{
    m_inputPixel = nullptr;
    m_outputPixel = nullptr;
    m_inputFormat = nullptr;
    m_outputFormat = nullptr;
    m_functor = nullptr;
    m_samplesPerChannel = 0;
    std::fill(std::begin(m_vertexOffset), std::end(m_vertexOffset), 1);
    std::fill(std::begin(m_inputList), std::end(m_inputList), VLE_CH_ALL);
    std::fill(std::begin(m_outputList), std::end(m_outputList), VLE_CH_ALL);
    m_created = false;
}

// Checks the request and makes the parts that do not depend on the element type. A request refused
// by the checks on kind, mode or depth leaves an earlier set-up working; after the `cleanup`
// below, a failure leaves the object not created.
VLE_ERROR_CODE VLBasePixelInterpolator::setUp(const ComponentCreationParams& params, uint8_t depth)
{
    if (params.id() != VLC_PIXEL_INTERPOLATOR)
        return VLE_BAD_ARGUMENT;
    const auto& record = static_cast<const CCParams_PixelInterpolator&>(params);
    const PixelFormat* input = record.input;
    const PixelFormat* output = record.output;
    if (!input || !output)
        return VLE_BAD_PIXEL_FORMAT;
    if (!isColourMode(input->mode()) || !isColourMode(output->mode()))
        return VLE_BAD_PIXEL_FORMAT;
    // There is no depth conversion: both formats must have the one depth the concrete class was
    // instantiated for.
    if (input->bitDepth() != output->bitDepth() || output->bitDepth() != depth)
        return VLE_BAD_PIXEL_FORMAT;

    // The call is virtual, so for a TPixInterpolator it frees the tables as well. This keeps a
    // second `create` from losing the earlier ones.
    VL_IgnoreError(cleanup(), "only releases what a previous create made");

    // Made in turn; the first component that cannot be made answers its creation's code.
    const auto keep = [](auto& slot, const auto& made) {
        slot = made.component;
        return made.code;
    };
    // The interpolator makes its own formats from mode and depth and does not keep the caller's.
    // Each cursor is made from one of them, so the formats have to come first.
    VLE_ERROR_CODE made = keep(m_inputFormat,
        VL_TryCreate(VL_CreatePixelFormat, input->mode(), depth, false, false, true));
    if (made == VLE_SUCCESS)
        made = keep(m_outputFormat,
            VL_TryCreate(VL_CreatePixelFormat, output->mode(), depth, false, false, true));
    if (made == VLE_SUCCESS)
        made = keep(m_inputPixel, VL_TryCreate(VL_CreatePixel, m_inputFormat, nullptr));
    if (made == VLE_SUCCESS)
        made = keep(m_outputPixel, VL_TryCreate(VL_CreatePixel, m_outputFormat, nullptr));
    if (made != VLE_SUCCESS)
        return made;

    // A cell needs two nodes; below that the node spacing would divide by zero.
    if (record.samplesPerChannel < 2)
        return VLE_BAD_ARGUMENT;
    // A request above the limit is cut down and not refused, so `getSamplesPerChannel` may answer
    // less than was asked for.
    m_samplesPerChannel = std::min(record.samplesPerChannel, kMaxSamples);
    // The functor is kept and not just used once: each `updateLUT` calls it again, so it must live
    // as long as the table may be refilled.
    m_functor = record.functor;
    if (!m_functor)
        return VLE_BAD_ARGUMENT;

    const uint32_t k = m_inputFormat->colorPlanesNum();
    const uint32_t m = m_outputFormat->colorPlanesNum();
    // The channel lists, the vertex offsets and the local arrays of the transforms are sized for
    // `kMaxChannels`.
    if (k < 1 || k > uint32_t(kMaxChannels) || m < 1 || m > uint32_t(kMaxChannels))
        return VLE_BAD_PIXEL_FORMAT;
    m_inputChannels = int32_t(k);
    m_outputChannels = int32_t(m);
    if (const VLE_ERROR_CODE result = m_inputFormat->getColorChannels(m_inputList);
        result != VLE_SUCCESS)
        return result;
    return m_outputFormat->getColorChannels(m_outputList);
}

// Entry v - 1 is the distance in table elements from a cell's base node to its vertex v, where bit
// i of v means one node further along channel i. With 17 nodes and three channels in and out,
// channel 0 adds 3, channel 1 adds 51 and channel 2 adds 867, so the far corner, v = 7, lies 921
// elements away.
void VLBasePixelInterpolator::computeVertexOffsets(int32_t n)
{
    const int32_t k = m_inputChannels;
    int32_t step[kMaxChannels] = { 1, n, n * n, n * n * n };
    for (int32_t v = 1; v < 16; ++v) {
        int32_t offset = 0;
        for (int32_t i = 0; i < kMaxChannels; ++i)
            if ((v & (1 << i)) != 0)
                offset += step[i];
        // Vertices along channels the input lacks are never reached; they keep offset 1.
        m_vertexOffset[v - 1] = (v >> k) == 0 ? offset * m_outputChannels : m_outputChannels;
    }
}

// ---- TPixInterpolator ----------------------------------------------------------------------

template <typename T, int32_t FullScale, int32_t WeightScale>
TPixInterpolator<T, FullScale, WeightScale>::TPixInterpolator()
{
    // Finds the power of two behind WeightScale, so that the division by it becomes a shift: 256
    // gives shift 8 and half 128, 32768 gives shift 15 and half 16384. WeightScale therefore has
    // to be a power of two.
    if constexpr (!kRealInput) {
        int32_t shift = 1;
        while ((WeightScale >> shift) > 1)
            ++shift;
        m_weightShift = shift;
        m_weightHalf = WeightScale / 2;
    }
}

template <typename T, int32_t FullScale, int32_t WeightScale>
TPixInterpolator<T, FullScale, WeightScale>::~TPixInterpolator()
{
    freeTables();
}

// The pointers are cleared so that a cleanup followed by the destructor does not free a table
// twice, and so that `updateLUT` can tell that there is no table.
template <typename T, int32_t FullScale, int32_t WeightScale>
void TPixInterpolator<T, FullScale, WeightScale>::freeTables()
{
    VL_MemFree(m_table);
    VL_MemFree(m_cellIndex);
    VL_MemFree(m_cellWeight);
    VL_MemFree(m_cellPacked);
    m_cellPacked = nullptr;
    m_table = nullptr;
    m_cellIndex = nullptr;
    m_cellWeight = nullptr;
}

template <typename T, int32_t FullScale, int32_t WeightScale>
VLE_ERROR_CODE TPixInterpolator<T, FullScale, WeightScale>::cleanup()
{
    freeTables();
    resetBase();
    return VLE_SUCCESS;
}

// After a failure some tables may stay allocated. The next successful check in `setUp`, a
// `cleanup` or the destructor frees them, and `m_created` keeps the transforms away from them.
template <typename T, int32_t FullScale, int32_t WeightScale>
VLE_ERROR_CODE TPixInterpolator<T, FullScale, WeightScale>::create(
    const ComponentCreationParams& params)
{
    VLE_ERROR_CODE result = setUp(params, kDepth);
    if (result != VLE_SUCCESS)
        return result;
    result = prepareTables();
    m_created = result == VLE_SUCCESS;
    return result;
}

// Spreads n nodes over the full range, rounded to nearest for integers: with 17 nodes at 8 bits,
// node 1 is (255 + 8) / 16 = 16 and node 8 is 2048 / 16 = 128. The first node is exactly 0 and the
// last exactly full scale, which the cell walk relies on.
template <typename T, int32_t FullScale, int32_t WeightScale>
T TPixInterpolator<T, FullScale, WeightScale>::nodeValue(int32_t i, int32_t n)
{
    if constexpr (kRealInput)
        return n > 1 ? double(i) / double(n - 1) : 0.0;
    else
        return n > 1 ? T((int64_t(i) * FullScale + ((n - 1) >> 1)) / (n - 1)) : T(0);
}

// Builds the lookup from input value to cell and weight, which integer depths use in place of a
// division per pixel, then the vertex offsets, and last the grid. The order matters, because
// `updateLUT` needs the final node count and an allocated table.
template <typename T, int32_t FullScale, int32_t WeightScale>
VLE_ERROR_CODE TPixInterpolator<T, FullScale, WeightScale>::prepareTables()
{
    const int32_t k = m_inputChannels;
    const int32_t m = m_outputChannels;
    // Every grey level of an 8-bit input is a node; the other depths use the same grid.
    if (k == 1)
        m_samplesPerChannel = kMaxSamples;
    const int32_t n = m_samplesPerChannel;

    // Cell offsets are signed 32-bit table indexes: a larger table cannot be addressed.
    uint64_t elements = uint64_t(m);
    // The table needs m * n^k elements. Four channels in and three out with 100 nodes take 300
    // million and pass; with 200 nodes they would take 4.8 billion and are refused. The 64-bit
    // count keeps the product itself from wrapping.
    for (int32_t i = 0; i < k; ++i)
        elements *= uint64_t(n);
    if (elements > uint64_t(std::numeric_limits<int32_t>::max()))
        return VLE_BAD_ARGUMENT;

    if constexpr (!kRealInput) {
        T node[kMaxSamples];
        for (int32_t i = 0; i < n; ++i)
            node[i] = nodeValue(i, n);
        // One entry for each value from 0 to full scale, hence the extra one.
        m_cellIndex = VL_MemAlloc<uint8_t>(FullScale + 1);
        m_cellWeight = VL_MemAlloc<uint16_t>(FullScale + 1);
        if (!m_cellIndex || !m_cellWeight)
            return VLE_ALLOCATOR_FAILED;
        // Nodes are at least one value apart, so one upward walk with at most one step per
        // value finds every cell.
        int32_t c = 1;
        // Here `c` is the upper node of the current cell. With 3 nodes at 8 bits the nodes are 0,
        // 128 and 255: value 64 gets cell 0 and weight (64 << 8) / 128 = 128, value 128 starts
        // cell 1 with weight 0, and value 200 gets (72 << 8) / 127 = 145.
        for (int32_t v = 0; v < FullScale; ++v) {
            if (v >= int32_t(node[c]))
                ++c;
            const int32_t low = node[c - 1];
            m_cellIndex[v] = uint8_t(c - 1);
            m_cellWeight[v] = uint16_t(((v - low) << m_weightShift) / (int32_t(node[c]) - low));
        }
        // Full scale sits at the far end of the last cell.
        m_cellIndex[FullScale] = uint8_t(n - 2);
        m_cellWeight[FullScale] = uint16_t(WeightScale);
        if constexpr (kVectorSimplex) {
            m_cellPacked = VL_MemAlloc<uint32_t>(FullScale + 1);
            if (!m_cellPacked)
                return VLE_ALLOCATOR_FAILED;
            for (int32_t v = 0; v <= FullScale; ++v)
                m_cellPacked[v] = uint32_t(m_cellIndex[v]) << 16 | m_cellWeight[v];
        }
    }

    computeVertexOffsets(n);
    // The vector path reads each element as the low half of 32 bits: one element of padding.
    m_table = VL_MemAlloc<T>(elements + (kVectorSimplex ? 1 : 0));
    if (!m_table)
        return VLE_ALLOCATOR_FAILED;
    return updateLUT();
}

// The cursor takes reals as double and integers as unsigned int, so the value is converted to pick
// the matching call.
template <typename T, int32_t FullScale, int32_t WeightScale>
void TPixInterpolator<T, FullScale, WeightScale>::setNode(int32_t channel, T value)
{
    if constexpr (kRealInput)
        VL_CannotFail(m_inputPixel->setValue(double(value), m_inputList[channel]),
            "the input list holds the input format's own channels");
    else
        VL_CannotFail(
            m_inputPixel->setValue(static_cast<unsigned int>(value), m_inputList[channel]),
            "the input list holds the input format's own channels");
}

// Runs the functor once for each grid node and lets it write the output colour straight into the
// table; 17 nodes on three channels make 4913 calls. It can be called again when the functor's
// results have changed. The functor's first error ends the fill, and the nodes after it keep what
// they held.
template <typename T, int32_t FullScale, int32_t WeightScale>
VLE_ERROR_CODE TPixInterpolator<T, FullScale, WeightScale>::updateLUT()
{
    if (!m_table || !m_functor || m_inputPixel.isNull() || m_outputPixel.isNull())
        return VLE_NOT_READY;
    const int32_t k = m_inputChannels;
    const int32_t n = m_samplesPerChannel;

    T scratch[kMaxChannels] = {};
    VL_CannotFail(m_inputPixel->attach(scratch), "the scratch buffer exists");
    // The output cursor starts at the first node and moves one node on per call, so the loop below
    // has to visit the nodes in exactly the order `interpolate` computes their indexes.
    VL_CannotFail(m_outputPixel->attach(m_table), "the table exists");
    VLE_ERROR_CODE result = VLE_SUCCESS;

    // Nodes in table order: channel 0 fastest; only the channels whose index changed are
    // set again.
    int32_t index[kMaxChannels] = {};
    for (int32_t c = 0; c < k; ++c)
        setNode(c, nodeValue(0, n));
    uint64_t total = 1;
    for (int32_t c = 0; c < k; ++c)
        total *= uint64_t(n);
    for (uint64_t node = 0; node < total; ++node) {
        result = (*m_functor)(*m_inputPixel, *m_outputPixel);
        if (result != VLE_SUCCESS)
            break;
        m_outputPixel->next();
        // Counts like an odometer: a channel that still has nodes left moves on and stops the
        // carry, a finished one returns to 0 and passes the carry to the next. With 3 nodes on two
        // channels the order is (0,0), (1,0), (2,0), (0,1). After the last node all channels are
        // back at 0, and the loop ends by its count.
        for (int32_t c = 0; c < k; ++c) {
            if (++index[c] < n) {
                setNode(c, nodeValue(index[c], n));
                break;
            }
            index[c] = 0;
            setNode(c, nodeValue(0, n));
        }
    }
    // The scratch pixel dies with this call; the cursors must not keep pointing at it.
    m_inputPixel->detach();
    m_outputPixel->detach();
    return result;
}

// The cursor form of the transform: reads K channels, interpolates and writes the result. It does
// not move the cursors, which is left to `transformRow`.
template <typename T, int32_t FullScale, int32_t WeightScale>
template <int K>
void TPixInterpolator<T, FullScale, WeightScale>::transformSimplex(
    const Pixel& input, Pixel& output) const
{
    Value x[K] = {};
    readValues(input, m_inputList, x);
    Value result[kMaxChannels];
    interpolate<K>(x, result);
    writeValues(output, m_outputList, result, m_outputChannels);
}

// Finds the grid cell around the colour, then walks from its base node to its far corner, one
// channel at a time. It blends just the K + 1 nodes on that path, not all 2^K corners: 4 instead
// of 8 for three channels. `result` must have room for all output channels.
template <typename T, int32_t FullScale, int32_t WeightScale>
template <int K>
void TPixInterpolator<T, FullScale, WeightScale>::interpolate(
    const Value (&x)[K], Value* result) const
{
    using Weight = std::conditional_t<kRealInput, double, int32_t>;
    constexpr Weight kUnit = kRealInput ? Weight(1) : Weight(WeightScale);
    const int32_t n = m_samplesPerChannel;
    const int32_t m = m_outputChannels;

    int32_t cell[K];
    Weight w[K];
    for (int i = 0; i < K; ++i) {
        if constexpr (kRealInput) {
            // NaN and values below 0 count as 0, values above 1 as 1.
            const double v = x[i] > 0.0 ? std::min(x[i], 1.0) : 0.0;
            // With 5 nodes the value 0.3 gives p = 1.2, so cell 1 with weight 0.2. The value 1
            // gives p = 4, which is no cell of its own, so it is moved to cell 3 with weight 1.
            const double p = double(n - 1) * v;
            int32_t c = int32_t(p);
            if (c >= n - 1)
                c = n - 2;
            cell[i] = c;
            w[i] = p - double(c);
        } else {
            // The cell tables end at full scale, so a larger value must be cut before it is used
            // as an index.
            const unsigned int v = std::min(x[i], static_cast<unsigned int>(FullScale));
            cell[i] = m_cellIndex[v];
            w[i] = m_cellWeight[v];
        }
    }
    // Builds the node number from the slowest channel down to channel 0, matching the fill order
    // of the table.
    int32_t base = cell[K - 1];
    for (int i = K - 2; i >= 0; --i)
        base = base * n + cell[i];
    const T* corner = m_table + int64_t(base) * m;

    // The path from the base node to the far corner adds channels in order of falling weight;
    // equal weights give the vertex in between the weight 0, so ties may go either way.
    int order[K];
    VL_SimplexOrder(w, order);
    Weight omega[K + 1];
    int32_t offset[K + 1];
    // The weight of a path node is the drop to the next weight in falling order. With 8-bit
    // weights 64 and 192 the order is channel 1, then channel 0: the base node gets 256 - 192 =
    // 64, the node along channel 1 gets 192 - 64 = 128, and the far corner gets 64, together 256.
    omega[0] = kUnit - w[order[0]];
    offset[0] = 0;
    int vertex = 0;
    for (int j = 1; j <= K; ++j) {
        // The bit mask collects the channels already stepped along. It is never 0 at the lookup,
        // which is why the offsets are stored from index mask - 1.
        vertex |= 1 << order[j - 1];
        offset[j] = m_vertexOffset[vertex - 1];
        omega[j] = j < K ? w[order[j - 1]] - w[order[j]] : w[order[K - 1]];
    }

    for (int32_t o = 0; o < m; ++o) {
        if constexpr (kRealInput) {
            double sum = 0.0;
            for (int j = 0; j <= K; ++j)
                sum += omega[j] * corner[offset[j] + o];
            result[o] = sum;
        } else {
            // Weights sum to WeightScale and elements stay below 2^16: the sum fits.
            int32_t sum = m_weightHalf;
            // The largest possible total is 32768 * 65535 + 16384 = 2147467264, just below the
            // limit of a signed 32-bit number, so a larger weight scale would need a wider sum.
            for (int j = 0; j <= K; ++j)
                sum += omega[j] * int32_t(corner[offset[j] + o]);
            result[o] = static_cast<unsigned int>(sum >> m_weightShift);
        }
    }
}

// Does the work of `transformSimplex` on plain row elements, without cursor calls. Each pixel is
// read completely before its result is written, so a row may be converted in place when both steps
// are equal. Elements not named in `out.offsets`, such as an alpha, keep their value.
template <typename T, int32_t FullScale, int32_t WeightScale>
template <int K>
void TPixInterpolator<T, FullScale, WeightScale>::transformElements(
    const RawRow& in, const RawRow& out, uint32_t count) const
{
    const T* source = static_cast<const T*>(in.data);
    T* target = static_cast<T*>(out.data);
    const int32_t m = m_outputChannels;
    for (uint32_t p = 0; p < count; ++p, source += in.step, target += out.step) {
        Value x[K];
        for (int i = 0; i < K; ++i)
            x[i] = Value(source[in.offsets[i]]);
        Value result[kMaxChannels];
        interpolate<K>(x, result);
        // Stored as the cursors store them: in the element type, unscaled.
        for (int32_t o = 0; o < m; ++o)
            target[out.offsets[o]] = T(result[o]);
    }
}

// The three-in, three-out case of `transformElements`, with the loops over channels written out
// and the vertex order found by comparisons. The body is empty for real input, which
// `transformRaw` turns away earlier, but the function still has to compile for that instantiation.
template <typename T, int32_t FullScale, int32_t WeightScale>
void TPixInterpolator<T, FullScale, WeightScale>::transformElements33(
    const RawRow& in, const RawRow& out, uint32_t count) const
{
    if constexpr (!kRealInput) {
        const T* source = static_cast<const T*>(in.data);
        T* target = static_cast<T*>(out.data);
        const int32_t n = m_samplesPerChannel;
        const int32_t shift = m_weightShift;
        const int32_t half = m_weightHalf;
        const int32_t i0 = in.offsets[0], i1 = in.offsets[1], i2 = in.offsets[2];
        const int32_t t0 = out.offsets[0], t1 = out.offsets[1], t2 = out.offsets[2];
        // Vertex v of a cell: bit i set for one node further along input channel i.
        const int32_t along0 = m_vertexOffset[0], along1 = m_vertexOffset[1];
        const int32_t along2 = m_vertexOffset[3], along01 = m_vertexOffset[2];
        const int32_t along02 = m_vertexOffset[4], along12 = m_vertexOffset[5];
        const int32_t far = m_vertexOffset[6];
        uint32_t p = 0;
#ifdef VL_HAVE_AVX2_SIMPLEX
        if constexpr (kVectorSimplex) {
            if (haveAvx2()) {
                // The values are matched to the fields by position, and most of them are plain
                // integers, so a changed field order would compile without complaint and give
                // wrong colours.
                const Simplex33 simplex { m_table, m_cellPacked, n, FullScale, WeightScale, shift,
                    half, along0, along1, along2, along01, along02, along12, far };
                p = simplex33Avx2(simplex, source, in.step, in.offsets, target, out.step,
                    out.offsets, count);
                // Moves past the pixels already done, so that the scalar loop takes up the
                // remaining ones, fewer than eight.
                source += size_t(p) * size_t(in.step);
                target += size_t(p) * size_t(out.step);
            }
        }
#endif
        for (; p < count; ++p, source += in.step, target += out.step) {
            const unsigned int x0 = std::min(unsigned(source[i0]), unsigned(FullScale));
            const unsigned int x1 = std::min(unsigned(source[i1]), unsigned(FullScale));
            const unsigned int x2 = std::min(unsigned(source[i2]), unsigned(FullScale));
            const int32_t w0 = m_cellWeight[x0], w1 = m_cellWeight[x1], w2 = m_cellWeight[x2];
            // The factor 3 is the number of output elements per node and holds only because
            // `transformRaw` comes here with three output channels.
            const int32_t base
                = ((int32_t(m_cellIndex[x2]) * n + m_cellIndex[x1]) * n + m_cellIndex[x0]) * 3;
            const T* corner = m_table + base;
            // The path to the far corner adds the channels by falling weight: the first step's
            // vertex, the second's, and the weights of the four vertices. Equal weights give the
            // vertex between them the weight 0, so either order of a tie gives the same sum.
            int32_t first, second, high, middle, low;
            // Weights 200, 50, 120 fail the test w1 >= w2 and pass w0 >= w2, so the path runs
            // along channel 0, then channel 2, then channel 1: `first` is `along0`, `second` is
            // `along02`, and the sorted weights are 200, 120, 50.
            if (w0 >= w1) {
                if (w1 >= w2) {
                    first = along0, second = along01, high = w0, middle = w1, low = w2;
                } else if (w0 >= w2) {
                    first = along0, second = along02, high = w0, middle = w2, low = w1;
                } else {
                    first = along2, second = along02, high = w2, middle = w0, low = w1;
                }
            } else if (w0 >= w2) {
                first = along1, second = along01, high = w1, middle = w0, low = w2;
            } else if (w1 >= w2) {
                first = along1, second = along12, high = w1, middle = w2, low = w0;
            } else {
                first = along2, second = along12, high = w2, middle = w1, low = w0;
            }
            // Continuing with 200, 120, 50 at 8 bits, the base node, `first`, `second` and the far
            // corner weigh 56, 80, 70 and 50, together 256.
            const int32_t o0 = int32_t(WeightScale) - high, o1 = high - middle, o2 = middle - low;
            const int32_t o3 = low;
            const T* a = corner + first;
            const T* b = corner + second;
            const T* c = corner + far;
            // Weights sum to WeightScale and elements stay below 2^16: the sums fit.
            const int32_t s0 = half + o0 * corner[0] + o1 * a[0] + o2 * b[0] + o3 * c[0];
            const int32_t s1 = half + o0 * corner[1] + o1 * a[1] + o2 * b[1] + o3 * c[1];
            const int32_t s2 = half + o0 * corner[2] + o1 * a[2] + o2 * b[2] + o3 * c[2];
            target[t0] = T(unsigned(s0 >> shift));
            target[t1] = T(unsigned(s1 >> shift));
            target[t2] = T(unsigned(s2 >> shift));
        }
    }
}

// Describes a cursor's row as elements of T: where it starts, how many elements a pixel takes and
// where each listed channel lies. At 8 bits a 32-bit pixel has step 4 even if only three channels
// are used. False sends the caller to the cursor path and is not an error.
template <typename T, int32_t FullScale, int32_t WeightScale>
bool TPixInterpolator<T, FullScale, WeightScale>::rawRow(
    const Pixel& pixel, const VLE_DIB_COLOR_CHANNEL* list, int32_t channels, RawRow& row)
{
    // Direct-colour cursors of this depth hold every channel as one element of T at a fixed
    // place in the pixel; anything else goes through the cursor.
    const PixelFormat* format = pixel.getPixelFormat();
    if (format == nullptr || format->bitDepth() != kDepth || !isColourMode(format->mode())
        || format->bitsPP() % kDepth != 0 || pixel.getData() == nullptr)
        return false;
    // One structure serves both directions, so the const is dropped here. The transforms write
    // only through the row made from the output cursor.
    row.data = const_cast<void*>(pixel.getData());
    row.step = int32_t(format->bitsPP() / kDepth);
    for (int32_t i = 0; i < channels; ++i) {
        // The list comes from the interpolator's own formats, while the cursor may have another
        // one. A channel it lacks, or one outside the pixel, rules out direct access.
        row.offsets[i] = pixel.channelIndex(list[i]);
        if (row.offsets[i] < 0 || row.offsets[i] >= row.step)
            return false;
    }
    return true;
}

// Handles the whole row without cursor calls when both sides allow it. False is returned before
// any pixel or cursor has changed, so `transformRow` can start over with the cursors.
template <typename T, int32_t FullScale, int32_t WeightScale>
bool TPixInterpolator<T, FullScale, WeightScale>::transformRaw(
    const Pixel& input, Pixel& output, uint32_t count) const
{
    RawRow in;
    RawRow out;
    if constexpr (kRealInput)
        return false;
    if (!rawRow(input, m_inputList, m_inputChannels, in)
        || !rawRow(output, m_outputList, m_outputChannels, out))
        return false;
    switch (m_inputChannels) {
    case 1:
        transformElements<1>(in, out, count);
        break;
    case 2:
        transformElements<2>(in, out, count);
        break;
    case 3:
        if (m_outputChannels == 3)
            transformElements33(in, out, count);
        else
            transformElements<3>(in, out, count);
        break;
    // `setUp` admits one to four input channels, so what remains here is four.
    default:
        transformElements<4>(in, out, count);
        break;
    }
    // Both cursors end where the pixel-by-pixel walk leaves them.
    VL_CannotFail(input.attach(static_cast<T*>(in.data) + size_t(in.step) * count),
        "the address is within the rows being walked");
    VL_CannotFail(output.attach(static_cast<T*>(out.data) + size_t(out.step) * count),
        "the address is within the rows being walked");
    return true;
}

// Turns the run-time channel count into the template argument that sizes the local arrays and
// loops.
template <typename T, int32_t FullScale, int32_t WeightScale>
void TPixInterpolator<T, FullScale, WeightScale>::transformOne(
    const Pixel& input, Pixel& output) const
{
    // One grey input has 256 nodes: an 8-bit grey level is always a node (weight 0, or
    // weight 1 at the end of the last cell), so this needs no special path.
    switch (m_inputChannels) {
    case 1:
        transformSimplex<1>(input, output);
        break;
    case 2:
        transformSimplex<2>(input, output);
        break;
    case 3:
        transformSimplex<3>(input, output);
        break;
    case 4:
        transformSimplex<4>(input, output);
        break;
    default:
        break;
    }
}

// The cursors must be attached and have the channels of the formats given to `create`. This is not
// checked here, and neither cursor moves.
template <typename T, int32_t FullScale, int32_t WeightScale>
VLE_ERROR_CODE TPixInterpolator<T, FullScale, WeightScale>::transformPixel(
    const Pixel& input, Pixel& output) const
{
    if (!m_created)
        return VLE_NOT_READY;
    transformOne(input, output);
    return VLE_SUCCESS;
}

// Converts `count` pixels and leaves both cursors just after the last one, on either path. A count
// of 0 is refused before the state is looked at, so it answers VLE_BAD_ARGUMENT even on an object
// that was not created.
template <typename T, int32_t FullScale, int32_t WeightScale>
VLE_ERROR_CODE TPixInterpolator<T, FullScale, WeightScale>::transformRow(
    const Pixel& input, Pixel& output, uint32_t count) const
{
    if (count == 0)
        return VLE_BAD_ARGUMENT;
    if (!m_created)
        return VLE_NOT_READY;
    if (transformRaw(input, output, count))
        return VLE_SUCCESS;
    for (uint32_t i = 0; i < count; ++i) {
        transformOne(input, output);
        input.next();
        output.next();
    }
    return VLE_SUCCESS;
}

// The member definitions live in this source, so a further element type needs its own line here.
// The 8-bit form weighs in 256ths although full scale is 255, because the weights must divide by a
// shift; at 16 bits both scales are 32768, and the real form uses fractions from 0 to 1.
template class TPixInterpolator<unsigned char, 255, 256>;
template class TPixInterpolator<unsigned short, 32768, 32768>;
template class TPixInterpolator<double, 1, 1>;

} // namespace VL
