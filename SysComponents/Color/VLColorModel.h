#pragma once
// Conversions between the framework's three device-independent colour models: grey
// (sRGB-encoded luminance), RGB (sRGB) and Lab (CIE L*a*b* relative to D50, stored in the
// unit-range encoding of the colour-space functions). One stateless pixel functor per model
// pair and channel depth (8, 16, 32 bits and real), and a module-wide cache of interpolators
// that sample the 8-, 16- and 64-bit functors at 21 nodes per input channel (one node on the
// neutral axis).
//
// Functors read their input channels and write their output channels by identifier; they
// answer VLE_BAD_ARGUMENT when a channel read fails (nothing written) or a write fails, else 0.
// They keep no state and may run on any number of threads.
//
// The cache entries are made under one module-wide lock by `getColorModelInterpolator` and
// read without a lock afterwards; an entry, once made, is never replaced or disposed, and its
// transforms may run on any number of threads.

#include "PixelInterpolator.h"
#include "VLErrors.h"

namespace VL {

class Pixel;
class PixelFormat;

/// The five conversions between the colour models.
enum class VLE_COLOR_MODEL_CONVERSION {
    sRGB_Greyscale, ///< reads red, green, blue; writes grey
    Greyscale_Lab, ///< reads grey; writes L, a, b
    Lab_Greyscale, ///< reads L; writes grey
    sRGB_Lab, ///< reads red, green, blue; writes L, a, b
    Lab_sRGB, ///< reads L, a, b; writes red, green, blue
};

/// One colour-model conversion at one channel depth (8, 16, 32 or 64 for reals). Integer
/// depths read and write unsigned channel values at the depth's full scale (255, 32768,
/// 2^30); the real depth reads and writes 0..1 reals channel by channel and stops at the
/// first failing call.
template <VLE_COLOR_MODEL_CONVERSION Conversion, int Depth>
class TColorModelFn final : public PixelInterpolator::PixelFunctor {
public:
    constexpr TColorModelFn() = default;
    constexpr TColorModelFn(const TColorModelFn&) = default;
    VLE_ERROR_CODE operator()(const Pixel& input, Pixel& output) const override;
};

using Fn08_sRGB_Greyscale = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::sRGB_Greyscale, 8>;
using Fn16_sRGB_Greyscale = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::sRGB_Greyscale, 16>;
using Fn32_sRGB_Greyscale = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::sRGB_Greyscale, 32>;
using Fn64_sRGB_Greyscale = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::sRGB_Greyscale, 64>;
using Fn08_Greyscale_Lab = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::Greyscale_Lab, 8>;
using Fn16_Greyscale_Lab = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::Greyscale_Lab, 16>;
using Fn32_Greyscale_Lab = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::Greyscale_Lab, 32>;
using Fn64_Greyscale_Lab = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::Greyscale_Lab, 64>;
using Fn08_Lab_Greyscale = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::Lab_Greyscale, 8>;
using Fn16_Lab_Greyscale = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::Lab_Greyscale, 16>;
using Fn32_Lab_Greyscale = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::Lab_Greyscale, 32>;
using Fn64_Lab_Greyscale = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::Lab_Greyscale, 64>;
using Fn08_sRGB_Lab = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::sRGB_Lab, 8>;
using Fn16_sRGB_Lab = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::sRGB_Lab, 16>;
using Fn32_sRGB_Lab = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::sRGB_Lab, 32>;
using Fn64_sRGB_Lab = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::sRGB_Lab, 64>;
using Fn08_Lab_sRGB = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::Lab_sRGB, 8>;
using Fn16_Lab_sRGB = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::Lab_sRGB, 16>;
using Fn32_Lab_sRGB = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::Lab_sRGB, 32>;
using Fn64_Lab_sRGB = TColorModelFn<VLE_COLOR_MODEL_CONVERSION::Lab_sRGB, 64>;

/// The module's functor instances (never null) and cached interpolators (null until
/// `getColorModelInterpolator` made the entry for that pair and depth). No getter locks.
class VLColorInterpolators {
public:
    VLColorInterpolators() = delete;

    static const Fn08_sRGB_Greyscale* getFn08_sRGB_Greyscale();
    static const Fn16_sRGB_Greyscale* getFn16_sRGB_Greyscale();
    static const Fn32_sRGB_Greyscale* getFn32_sRGB_Greyscale();
    static const Fn64_sRGB_Greyscale* getFn64_sRGB_Greyscale();
    static const Fn08_Greyscale_Lab* getFn08_Greyscale_Lab();
    static const Fn16_Greyscale_Lab* getFn16_Greyscale_Lab();
    static const Fn32_Greyscale_Lab* getFn32_Greyscale_Lab();
    static const Fn64_Greyscale_Lab* getFn64_Greyscale_Lab();
    static const Fn08_Lab_Greyscale* getFn08_Lab_Greyscale();
    static const Fn16_Lab_Greyscale* getFn16_Lab_Greyscale();
    static const Fn32_Lab_Greyscale* getFn32_Lab_Greyscale();
    static const Fn64_Lab_Greyscale* getFn64_Lab_Greyscale();
    static const Fn08_sRGB_Lab* getFn08_sRGB_Lab();
    static const Fn16_sRGB_Lab* getFn16_sRGB_Lab();
    static const Fn32_sRGB_Lab* getFn32_sRGB_Lab();
    static const Fn64_sRGB_Lab* getFn64_sRGB_Lab();
    static const Fn08_Lab_sRGB* getFn08_Lab_sRGB();
    static const Fn16_Lab_sRGB* getFn16_Lab_sRGB();
    static const Fn32_Lab_sRGB* getFn32_Lab_sRGB();
    static const Fn64_Lab_sRGB* getFn64_Lab_sRGB();

    static const PixelInterpolator* getPI08_sRGB_Greyscale();
    static const PixelInterpolator* getPI16_sRGB_Greyscale();
    static const PixelInterpolator* getPI64_sRGB_Greyscale();
    static const PixelInterpolator* getPI08_Greyscale_Lab();
    static const PixelInterpolator* getPI16_Greyscale_Lab();
    static const PixelInterpolator* getPI64_Greyscale_Lab();
    static const PixelInterpolator* getPI08_Lab_Greyscale();
    static const PixelInterpolator* getPI16_Lab_Greyscale();
    static const PixelInterpolator* getPI64_Lab_Greyscale();
    static const PixelInterpolator* getPI08_sRGB_Lab();
    static const PixelInterpolator* getPI16_sRGB_Lab();
    static const PixelInterpolator* getPI64_sRGB_Lab();
    static const PixelInterpolator* getPI08_Lab_sRGB();
    static const PixelInterpolator* getPI16_Lab_sRGB();
    static const PixelInterpolator* getPI64_Lab_sRGB();
};

/// Makes sure the cached interpolator for the modes of `from` and `to` at their depth exists.
/// 0 when it exists afterwards; the `VL_TryCreate` code (VLE_INSTANTIATION_ERROR, or the
/// allocation failure's) when it had to be made and the application gave none (the entry stays
/// empty; a later call tries again); VLE_NO_CONVERSION_PATH when the depths differ or no entry
/// serves the pair and depth. Served pairs, at 8, 16 and 64 bits: grey -> Lab, RGB -> grey, RGB ->
/// Lab, Lab -> grey, Lab -> RGB; the two RGB channel orders share one entry.
VLE_ERROR_CODE getColorModelInterpolator(const PixelFormat& from, const PixelFormat& to);
/// For tests: gives every cached interpolator back, so that the next request makes it again.
/// No conversion may be running.
void resetColorModelCacheForTests();

} // namespace VL
