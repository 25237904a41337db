#include "BufferRenderer.h"

#include "DG_RenderingBuffer.h"
#include "OXProgress.h"
#include "OXRowSharing.h"
#include "OXToneCurve.h"
#include "PixelAccessGate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace VL {

namespace {

    /// The channel arithmetic of one depth: the coverage scale and the two blends, written
    /// with shifts in place of divisions by full scale.
    template <typename T> struct DepthMath;

    template <> struct DepthMath<uint8_t> {
        static constexpr int32_t kFull = 255;
        /// x / 255, rounded.
        static int32_t m(int32_t x) { return (x + (x >> 8) + 128) >> 8; }
        static int32_t coverage(int32_t level) { return level; }
        /// The blend's two terms: of the base sample and of the curve channel.
        static int32_t sourcePart(int32_t a, int32_t ab, int32_t cb)
        {
            return m(m((255 - a) * ab) * cb);
        }
        static int32_t curvePart(int32_t a, int32_t ab, int32_t cc)
        {
            return m((m(ab * a) - ab + 255) * cc);
        }
        static int32_t blend(int32_t a, int32_t ab, int32_t cb, int32_t cc)
        {
            return sourcePart(a, ab, cb) + curvePart(a, ab, cc);
        }
        static int32_t alpha(int32_t a, int32_t ab)
        {
            return 255 - m((255 - m(255 * a)) * (255 - ab));
        }
    };

    template <> struct DepthMath<uint16_t> {
        static constexpr int32_t kFull = 32768;
        /// 0..255 onto 0..32768.
        static int32_t coverage(int32_t level)
        {
            const int32_t x = level * 32768 + 128;
            return (x + (x >> 8)) >> 8;
        }
        // 64-bit products: samples above full scale in a 16-bit source must not overflow.
        static int32_t blend(int64_t a, int64_t ab, int64_t cb, int64_t cc)
        {
            return int32_t((((((ab * a) >> 15) - ab + 32768) * cc) >> 15)
                + (((((32768 - a) * ab) >> 15) * cb) >> 15));
        }
        static int32_t alpha(int64_t a, int64_t ab)
        {
            return int32_t(32768 - (((32768 - a) * (32768 - ab)) >> 15));
        }
    };

    /// Memory positions of the channels of one pixel.
    struct Layout {
        int32_t red;
        int32_t green;
        int32_t blue;
        int32_t alpha; ///< -1 without alpha
        int32_t channels;
    };

    Layout layoutOf(const OXImageView& v)
    {
        const int32_t first = v.hasAlpha && !v.trailingAlpha ? 1 : 0;
        Layout l;
        l.red = first + (v.redFirst ? 0 : 2);
        l.green = first + 1;
        l.blue = first + (v.redFirst ? 2 : 0);
        l.alpha = v.hasAlpha ? (v.trailingAlpha ? 3 : 0) : -1;
        l.channels = v.channels();
        return l;
    }

    int32_t toScale(unsigned int v, int32_t full) { return v > unsigned(full) ? full : int32_t(v); }

    /// How a pixel's base colour is found.
    enum class Base { Source, Background, Clear };

    /// The per-call constants of one conversion.
    template <typename T> struct Conversion {
        using D = DepthMath<T>;
        static constexpr int32_t full = D::kFull;

        const OXToneCurve& tone = OXToneCurve::table();
        int32_t step;
        bool lighten;
        Layout lay;
        int32_t curve[3];
        int32_t background[3];
        int32_t at[3];
        /// On the background without alpha, a pixel below the clip level depends on its level
        /// alone: its channels per level, worked out once by the same blend.
        T unclipped[OXToneCurve::kClipLevel][3];

        /// On the source without alpha at 8 bits, the two terms of the blend of a pixel below
        /// the clip level: of its coverage with each source sample, and with each curve channel.
        std::vector<uint8_t> sourceTerm;
        int32_t curveTerm[OXToneCurve::kClipLevel][3];

        /// Fills `sourceTerm` and `curveTerm` from the blend's terms, with full alpha.
        void tabulateSourceTerms()
        {
            static_assert(std::is_same_v<T, uint8_t>);
            sourceTerm.resize(size_t(OXToneCurve::kClipLevel) * 256);
            for (int32_t level = 0; level < OXToneCurve::kClipLevel; ++level) {
                const int32_t a = D::coverage(level);
                for (int32_t cb = 0; cb < 256; ++cb)
                    sourceTerm[size_t(level) * 256 + size_t(cb)]
                        = uint8_t(D::sourcePart(a, full, cb));
                for (int32_t c = 0; c < 3; ++c)
                    curveTerm[level][c] = D::curvePart(a, full, curve[c]);
            }
        }

        /// Fills `unclipped`; called once the colours are set.
        void tabulateUnclipped()
        {
            for (int32_t level = 0; level < OXToneCurve::kClipLevel; ++level)
                for (int32_t c = 0; c < 3; ++c)
                    unclipped[level][c] = level == 0
                        ? T(background[c])
                        : T(D::blend(D::coverage(level), full, background[c], curve[c]));
        }

        /// One row; the base kind and the alpha are template arguments so that the pixel
        /// loop carries no per-pixel tests of them.
        template <Base B, bool Alpha>
        void row(const uint32_t* counts, const T* src, T* dst, int32_t width) const
        {
            for (int32_t x = 0; x < width; ++x, src += lay.channels, dst += lay.channels) {
                int32_t level = tone.levelOf(counts[x]);
                if constexpr (B == Base::Background && !Alpha) {
                    if (level < OXToneCurve::kClipLevel) {
                        const T* p = unclipped[level];
                        for (int32_t c = 0; c < 3; ++c)
                            dst[at[c]] = p[c];
                        continue;
                    }
                }
                if constexpr (B == Base::Source && !Alpha && std::is_same_v<T, uint8_t>) {
                    if (level < OXToneCurve::kClipLevel) {
                        // Level 0 gives the source itself: coverage 0 keeps the whole sample.
                        const uint8_t* terms = sourceTerm.data() + size_t(level) * 256;
                        for (int32_t c = 0; c < 3; ++c)
                            dst[at[c]] = T(terms[src[at[c]]] + curveTerm[level][c]);
                        continue;
                    }
                }

                int32_t base[3];
                for (int32_t c = 0; c < 3; ++c)
                    base[c] = B == Base::Clear ? curve[c]
                        : B == Base::Source    ? int32_t(src[at[c]])
                                               : background[c];
                int32_t ab = Alpha ? int32_t(src[lay.alpha]) : full;

                if (level == 0) {
                    for (int32_t c = 0; c < 3; ++c)
                        dst[at[c]] = T(base[c]);
                    if (Alpha)
                        dst[lay.alpha] = T(B == Base::Clear ? 0 : ab);
                    continue;
                }

                int32_t cc[3] = { curve[0], curve[1], curve[2] };
                if (level >= OXToneCurve::kClipLevel) {
                    // Clipped: the curve colour itself is boosted.
                    level = std::min(level, OXToneCurve::kMaxLevel);
                    const int32_t k = (((level - 256) * step) >> 8) + 256;
                    for (int32_t& c : cc)
                        c = lighten ? std::min((c * k) >> 8, full)
                                    : full - std::min(((full - c) * k) >> 8, full);
                }
                const int32_t a = D::coverage(std::min(level, 255));
                if (B == Base::Clear)
                    ab = 0;
                for (int32_t c = 0; c < 3; ++c)
                    dst[at[c]] = T(D::blend(a, ab, base[c], cc[c]));
                if (Alpha)
                    dst[lay.alpha] = T(D::alpha(a, ab));
            }
        }

        template <Base B, bool Alpha>
        void rows(const DG_RenderingBuffer& buffer, const OXConstImageView& input,
            const OXImageView& output, OXProgress* watch, int32_t threads) const
        {
            shareRows(0, output.height - 1, threads, watch, [&](int32_t, int32_t y) {
                // The output may be on show: a view never reads a row while it is written.
                PixelAccessGate::WriteLocker writing;
                row<B, Alpha>(
                    buffer.rowPtr(y), input.row<const T>(y), output.row<T>(y), output.width);
            });
        }
    };

    template <typename T>
    void convert(const DG_RenderingBuffer& buffer, const OXConstImageView& input,
        const OXImageView& output, const RenderColors& colors, OXProgress* watch, int32_t threads)
    {
        if (!output.isValid() || !input.isValid() || !output.sameLayout(input)
            || output.bitDepth != int32_t(sizeof(T) * 8) || buffer.width() != output.width
            || buffer.height() != output.height)
            return;

        Conversion<T> k;
        constexpr int32_t full = Conversion<T>::full;
        // A non-finite boost (never from normalised parameters) counts as the default, -1.
        const float boost = std::isfinite(colors.colorBoost) ? colors.colorBoost : -1.0f;
        k.step = std::min(std::abs(int32_t(std::round(boost * 256.0f))), 256);
        k.lighten = boost >= 0.0f;
        k.lay = layoutOf(output);
        const TRgbQuad<unsigned int>& cu = colors.curve;
        const TRgbQuad<unsigned int>& bg = colors.background;
        const int32_t curve[3] = { toScale(cu.r, full), toScale(cu.g, full), toScale(cu.b, full) };
        const int32_t background[3]
            = { toScale(bg.r, full), toScale(bg.g, full), toScale(bg.b, full) };
        const int32_t at[3] = { k.lay.red, k.lay.green, k.lay.blue };
        for (int32_t c = 0; c < 3; ++c) {
            k.curve[c] = curve[c];
            k.background[c] = background[c];
            k.at[c] = at[c];
        }

        if (watch != nullptr)
            watch->start(output.height);

        if (output.hasAlpha) {
            if (colors.transparent)
                k.template rows<Base::Clear, true>(buffer, input, output, watch, threads);
            else if (colors.useSource)
                k.template rows<Base::Source, true>(buffer, input, output, watch, threads);
            else
                k.template rows<Base::Background, true>(buffer, input, output, watch, threads);
        } else if (colors.useSource) {
            // Transparency needs alpha: without it the background follows the colour choice.
            if constexpr (std::is_same_v<T, uint8_t>)
                k.tabulateSourceTerms();
            k.template rows<Base::Source, false>(buffer, input, output, watch, threads);
        } else {
            k.tabulateUnclipped();
            k.template rows<Base::Background, false>(buffer, input, output, watch, threads);
        }
    }

    unsigned int limit255(unsigned int v) { return v > 255u ? 255u : v; }

} // namespace

void renderBuffer8(const DG_RenderingBuffer& buffer, const OXConstImageView& input,
    const OXImageView& output, const RenderColors& colors, OXProgress* watch, int32_t threads)
{
    convert<uint8_t>(buffer, input, output, colors, watch, threads);
}

void renderBuffer16(const DG_RenderingBuffer& buffer, const OXConstImageView& input,
    const OXImageView& output, const RenderColors& colors, OXProgress* watch, int32_t threads)
{
    convert<uint16_t>(buffer, input, output, colors, watch, threads);
}

void renderBuffer(const DG_RenderingBuffer& buffer, const OXConstImageView& input,
    const OXImageView& output, const RenderColors& colors, OXProgress* watch, int32_t threads)
{
    if (!output.isValid())
        return;
    // Channels above 255 would overflow the 8-bit blend and the depth cast.
    RenderColors c = colors;
    for (TRgbQuad<unsigned int>* q : { &c.background, &c.curve }) {
        q->r = limit255(q->r);
        q->g = limit255(q->g);
        q->b = limit255(q->b);
        q->a = limit255(q->a);
    }
    if (input.bitDepth == 8) {
        renderBuffer8(buffer, input, output, c, watch, threads);
        return;
    }
    TRgbQuad<unsigned int> background;
    TRgbQuad<unsigned int> curve;
    c.background = VL_CastRgbaFFto8000(c.background, background);
    c.curve = VL_CastRgbaFFto8000(c.curve, curve);
    renderBuffer16(buffer, input, output, c, watch, threads);
}

} // namespace VL
