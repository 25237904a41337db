#pragma once
// Scaling of a real-valued rectangle of one bitmap into an integer rectangle of another.
//
// Kernels: nearest neighbour, a weighted (area) average with integer weights out of 256
// per axis, and a sparse average of a fixed number of samples for strong reductions. Both
// bitmaps must be valid, of 8 or 16 bits per channel, and agree in bits per pixel, channel
// depth and channel count; channels are copied by position. Every failure throws
// VLSysException (code VLE_BAD_ARGUMENT for bad arguments, VLE_ALLOC_ERROR when memory runs out)
// before the first pixel is written, so a failed run leaves the destination unchanged.

#include "VLGeometry.h"
#include "W_Mutex.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace VL {

class DIBitmap;
struct ResampleRun;

/// A reusable resampling job: method, areas, sparse sample count and a work buffer that
/// grows and stays allocated between runs. One run at a time per job (a second thread
/// waits); different jobs run in parallel freely.
class DibResampler {
public:
    /// The taps of one destination sample along one axis. Offsets are in channel elements
    /// along a row (column x channels) horizontally and row numbers vertically; the
    /// weights lie in 0..256 and sum to 256.
    struct __WeightEntry {
        struct Tap {
            int32_t offset;
            int32_t weight;
        };
        Tap taps[4];
        int32_t count;
    };

    /// Method 6, empty areas, sparse sampling off.
    DibResampler();
    DibResampler(const DibResampler&) = delete;
    DibResampler& operator=(const DibResampler&) = delete;
    ~DibResampler();

    /// `sourceArea` is in the source's view coordinates, `destinationArea` in the
    /// destination's. Methods: 0 nearest neighbour; 1 and 2 check the arguments and write
    /// nothing; 3, 4 and 5 average when reducing on either axis and otherwise behave as 0,
    /// 1 and 2; 6 always averages; other values do nothing at all. Averaging is sparse when
    /// the sample count is above 0 and both scales exceed 2, weighted otherwise. An empty (or
    /// inverted) area stands for the whole view and is replaced by it on the next run.
    /// `sparseSamples` is the number of samples per destination value of the sparse average; 0 (or
    /// less) switches it off.
    void setup(const RectR& sourceArea, const Rect& destinationArea, int method, int sparseSamples);
    void setupFromStructs(const VLS_RRECT& sourceArea, const VLS_RECT& destinationArea, int method,
        int sparseSamples);

    /// Overwrites the destination area of `destination`; the rest stays untouched.
    void resample(const DIBitmap& source, DIBitmap& destination);

    int method() const { return m_method; }
    const RectR& sourceArea() const { return m_sourceArea; }
    const Rect& destinationArea() const { return m_destinationArea; }
    int sparseSamples() const { return m_sparseSamples; }

private:
    friend struct ResampleRun;

    /// At least `bytes` of scratch memory, valid until the next request; grows, never
    /// shrinks. Throws "Memory allocation error." (code VLE_ALLOC_ERROR) when it cannot grow.
    uint8_t* workBuffer(size_t bytes);

    int m_method = 6;
    RectR m_sourceArea;
    Rect m_destinationArea;
    int m_sparseSamples = 0;
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_bufferSize = 0;
    W_Mutex m_mutex;
};

/// Takes a reference on the process-wide product table (table[i][j] = i x j for i, j in
/// 0..256), building it through the memory manager when none is held, and stores the row
/// of `factor` in `holder`. `holder` becomes null for a factor outside 0..256 (the
/// reference is still taken) and when the table cannot be made (no reference is taken
/// then). Allocation failures throw as `VL_MemAlloc`.
void VL_AcquireMulTable(const int32_t*& holder, int factor);

/// Gives a reference back; the last one frees the table. A release without a reference
/// is ignored.
void VL_ReleaseMulTable();

} // namespace VL
