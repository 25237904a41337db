#pragma once

#include "RFContext_SingleIO.h"
#include "RowFilter.h"
#include "RowFilterDescriptor.h"
#include "VLBaseCmdContext.h"

#include <cstdint>

namespace VL {

/// 8-bit arithmetic of pixel operations.
struct PixArithmetic08 {
    /// a·b / 255 as (t + (t >> 8) + 128) >> 8 with t = a·b: exact for a or b of 0 or 255,
    /// otherwise off by one from the nearest integer for 24 of the 65,536 pairs.
    static constexpr uint32_t mul(uint32_t a, uint32_t b)
    {
        const uint32_t t = a * b;
        return (t + (t >> 8) + 128) >> 8;
    }
};

/// Blend functions over samples of type T, in the arithmetic A.
template <class T, class A> struct BlendOps {
    /// Samples 0..255 of one blend step; `reserved` is not read by `blendOver`.
    struct BlendContext {
        T dst;
        T src;
        T reserved;
        T srcAlpha;
        T opacity;
    };
    /// Source over destination with the source's alpha scaled by the opacity.
    static T blendOver(const BlendContext& c)
    {
        const T alpha = T(A::mul(c.srcAlpha, c.opacity));
        const T source = T(A::mul(c.src, c.opacity));
        return T(A::mul(c.dst, 255 - alpha) + A::mul(source, c.srcAlpha));
    }
};

using BlendOps08 = BlendOps<unsigned int, PixArithmetic08>;
using VL_BlendFn = unsigned int (*)(const BlendOps08::BlendContext&);

/// "Blend": two inputs of one format, one output of another. Its context carries the
/// source-over blend function and an opacity; its rows are not implemented yet. Variants
/// "RFD_Blend_08", "_16", "_32", "_64"; no settings.
class RF_Blend : public RowFilter {
public:
    /// Command context of "Blend": no parameters. The flag loads the stored settings.
    class CmdContext_Blend : public VLBaseCmdContext {
    public:
        CmdContext_Blend()
            : CmdContext_Blend(true)
        {
        }
        explicit CmdContext_Blend(bool loadSettings);
        uint32_t getCmdID() const override;
    };

    /// Does not ignore alpha. Keeps the alpha element index of input 0 and the blend
    /// functions (null until `setSettings`).
    class RFC_Blend : public RFContext_SingleIO {
    public:
        RFC_Blend();

        /// Records input 0's alpha element index (-1 without alpha), then the base's.
        VLE_ERROR_CODE setIODataSpec(const IODataSpec* spec) override;
        /// Opacity 1.0 and source-over for colour and alpha, then the base's.
        VLE_ERROR_CODE setSettings(const Settings* settings) override;

        double getAlpha() const { return m_alpha; }
        int getAlphaIndex() const { return m_alphaIndex; }
        VL_BlendFn getBlendFn() const { return m_blendFn; }
        VL_BlendFn getBlendAlphaFn() const { return m_blendAlphaFn; }

    private:
        double m_alpha = 1.0;
        int m_alphaIndex = -1;
        VL_BlendFn m_blendFn = nullptr;
        VL_BlendFn m_blendAlphaFn = nullptr;
    };

    /// Accepts two inputs of one format at `Depth` bits and one output of another format.
    /// The row operation is not implemented: 5, nothing written.
    template <int Depth> class TRFD_Blend : public RowFilterFunctor {
    public:
        VLE_ERROR_CODE operator()(RowFilterContext& context) override;
        bool supportedIODataSpec(const IODataSpec& spec) const override;
    };
    class RFD_Blend_08 final : public TRFD_Blend<8> { };
    class RFD_Blend_16 final : public TRFD_Blend<16> { };
    class RFD_Blend_32 final : public TRFD_Blend<32> { };
    class RFD_Blend_64 final : public TRFD_Blend<64> { };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
};

} // namespace VL
