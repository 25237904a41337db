#pragma once
// The pixel interpolator: a per-pixel colour function sampled once on a regular grid of
// nodes over the input colour space and evaluated afterwards by simplex interpolation
// between the nodes of the cell that holds the pixel (linear for one input channel,
// triangles for two, tetrahedra for three, 4-simplices for four). Exact at the nodes.
//
// Input and output formats are grey, RGB (either order), Lab, CMYK, YCbCr or HSV (modes
// 1..7) of equal depth, 8, 16 or 64 bits; only colour channels are sampled, read and
// written, by channel identifier, so the caller's cursors may carry alpha and any channel
// order. Integer inputs above full scale count as full scale; real inputs are limited to
// 0..1 (NaN counts as 0).
//
// Threads: the transforms only read the interpolator and may run on any number of threads
// at once; `create` and `updateLUT` rewrite the table and must not overlap any transform.
//
// Codes: 4 no table or functor (`updateLUT`, transforms before a successful `create`),
// 10 a table allocation gave nothing, 12 a format or cursor component was not made,
// 16 no functor, a sample count below 2 or a table too large, a row count of 0;
// 32 unusable formats; otherwise the functor's own first non-zero result.

#include "CCParams.h"
#include "SysComponent.h"

#include <cstdint>

namespace VL {

class Pixel;
class PixelFormat;

/// The `PixelInterpolator` component interface (kind 10). Made through the application
/// from a `CCParams_PixelInterpolator` (or `VL_CreatePixelInterpolator`) and given back
/// through it.
class PixelInterpolator : public SysComponent {
public:
    /// A per-pixel colour function: reads the colour channels of `input` and writes those
    /// of `output` through the two cursors; 0 on success. The interpolator borrows it: the
    /// functor must outlive the interpolator's `create` and every `updateLUT`. Implementations
    /// that are shared between threads keep no per-call state.
    class PixelFunctor {
    public:
        virtual VLE_ERROR_CODE operator()(const Pixel& input, Pixel& output) const = 0;

    protected:
        PixelFunctor() = default;
        PixelFunctor(const PixelFunctor&) = default;
        PixelFunctor& operator=(const PixelFunctor&) = default;
        ~PixelFunctor() = default;
    };

    /// Evaluates the functor at every node again (after its owner changed its state).
    virtual VLE_ERROR_CODE updateLUT() = 0;
    /// Nodes along each input channel; 256 for a one-channel input, 0 before `create`.
    virtual int32_t getSamplesPerChannel() const = 0;
    /// The interpolator's own formats (caller's modes and depth, no alpha); null before
    /// `create`.
    virtual const PixelFormat* getInputFormat() const = 0;
    virtual const PixelFormat* getOutputFormat() const = 0;
    /// Interpolates the pixel under `input` into the pixel under `output`; neither cursor
    /// moves. Failed channel reads count as 0 and failed writes are ignored.
    virtual VLE_ERROR_CODE transformPixel(const Pixel& input, Pixel& output) const = 0;
    /// `count` pixels, each followed by `next` on both cursors; VLE_BAD_ARGUMENT for a count of 0.
    /// The first failing pixel stops the row with both cursors on it.
    virtual VLE_ERROR_CODE transformRow(
        const Pixel& input, Pixel& output, uint32_t count) const = 0;

protected:
    PixelInterpolator() = default;
    PixelInterpolator(const PixelInterpolator&) = default;
    PixelInterpolator& operator=(const PixelInterpolator&) = default;
    ~PixelInterpolator() = default;
};

/// Creation record of the pixel interpolator. The functor is held by pointer so that the
/// record stays assignable; it is borrowed, never copied.
class CCParams_PixelInterpolator : public TCCParams<VLC_PIXEL_INTERPOLATOR> {
public:
    CCParams_PixelInterpolator(const PixelFormat* input, const PixelFormat* output,
        int32_t samplesPerChannel, const PixelInterpolator::PixelFunctor& functor)
        : input(input)
        , output(output)
        , samplesPerChannel(samplesPerChannel)
        , functor(&functor)
    {
    }
    const PixelFormat* input;
    const PixelFormat* output;
    int32_t samplesPerChannel; ///< nodes per input channel, 2..256 (more are limited to 256)
    const PixelInterpolator::PixelFunctor* functor;
};

/// A new interpolator sampling `functor` over `input` -> `output`, owned by the caller;
/// null when the application answers null (no factory, unusable formats, failed create).
PixelInterpolator* VL_CreatePixelInterpolator(const PixelFormat* input, const PixelFormat* output,
    int32_t samplesPerChannel, const PixelInterpolator::PixelFunctor& functor);

} // namespace VL
