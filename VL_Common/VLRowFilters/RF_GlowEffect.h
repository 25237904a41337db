#pragma once
// "Glow effect": up to eight glow layers laid over an image. Layer 0 (after repair always the
// background layer) renders the base image; every later layer paints a 16-bit difference image
// (0x8000 = no change) that the mix adds to the base.
//
// The settings tree of `GlowCmdContext`: "Background color" (id 101) and one nested node
// "Glow layers" (id 0x8000) per layer, in layer order, each a clone of the layer template:
// "Glow type" (17), "Glow size" (18), "Strength" (19), "Spread" (20), the node
// "Glow shape filters" (0: the "Glow shape filter" name and the nested "Pixelization" and
// "Jitter" settings) and the node "Colorization" (1: colour source, colour, pattern and gradient
// ids, pattern scale and smoothing, opacity). A node's enabled flag switches the layer, the
// shape distortion or the colour source on.

#include "RowFilter.h"
#include "RowFilterContext.h"
#include "TRowFunctor.h"
#include "VLBaseCmdContext.h"
#include "VLColorTypes.h"
#include "W_Mutex.h"

#include <cstdint>
#include <type_traits>

namespace VL {

class Settings;

/// Colour source of a glow layer.
enum GlowColorSource : int32_t { GCS_Color = 0, GCS_Pattern = 1, GCS_Gradient = 2 };
/// Filter that distorts a layer's glow shape; the names are those of the nested settings nodes
/// and of the registered filters.
enum GlowShapeFilter : int32_t { GSF_Pixelization = 0, GSF_Jitter = 1 };

/// -1..3 as they are; any other value is the soft glow (2).
int decodeGlowType(int value);
/// 0..2 as they are; any other value is the solid colour.
GlowColorSource decodeGlowColorSource(int value);
/// The index of the name ignoring case; null, empty or unknown names give Pixelization.
GlowShapeFilter glowShapeFilterFromName(const char* name);
const char* glowShapeFilterName(GlowShapeFilter filter);

/// The content of one layer node, with the settings of a new Pixelization and Jitter context
/// as its shape-filter nodes. Owns its node.
class GlowLayerTemplate {
public:
    GlowLayerTemplate();
    GlowLayerTemplate(const GlowLayerTemplate&) = delete;
    GlowLayerTemplate& operator=(const GlowLayerTemplate&) = delete;
    ~GlowLayerTemplate();

    /// Null only when the node could not be made.
    const Settings* node() const { return m_node; }

private:
    void declareLayer();

    Settings* m_node = nullptr;
};

/// Adds layers to a settings node for the length of one operation; the node is not owned.
class GlowLayerList {
public:
    explicit GlowLayerList(Settings* target);

    /// A clone of the template with the given "Glow type" value, inserted at `index`; null when
    /// it cannot be made or inserted.
    Settings* addLayer(int index, int glowType);
    /// Adds `node` (which must have the template's structure; taken over on success) as layer
    /// `index`, or last when the index is negative or past the end. False, leaving the node
    /// with the caller, for a null node or target or a node of another structure.
    [[nodiscard]] bool insertLayer(Settings* node, int index);

private:
    W_Mutex m_mutex;
    GlowLayerTemplate m_template;
    Settings* m_target;
};

class RF_GlowEffect : public RowFilter {
public:
    static constexpr int kMaxLayers = 8;
    static constexpr int kLayerId = 0x8000;

    /// Command context of the glow effect: a background, an inner and an outer glow layer.
    class GlowCmdContext : public VLBaseCmdContext {
    public:
        GlowCmdContext();
        /// The flag loads the stored settings over the defaults.
        explicit GlowCmdContext(bool loadSettings);

        /// djb2 of "Glow effect".
        uint32_t getCmdID() const override;
        void declareParameters() override;
        /// Repairs a layer list: exactly one background layer, first (the first one found,
        /// or a new one); then at most 8 layers, the last ones removed. Null: nothing.
        void verifyParameters(Settings* settings) const;
        void verifyParameters();

    private:
        mutable W_Mutex m_layerMutex;
    };

    /// The filter's context: the accepted layers (enabled with a strength, or the background
    /// layer), at most 8, read from the settings root. Layer records point into the settings
    /// tree, which must outlive the context.
    class RFC_GlowEffect : public RowFilterContext {
    public:
        /// One layer as read from its node.
        class __GECtx {
        public:
            __GECtx() = default;
            /// Takes over the other's proxy settings.
            __GECtx(__GECtx&& other) noexcept;
            __GECtx(const __GECtx&) = delete;
            virtual ~__GECtx();

            /// Reads the layer node; makes the proxy settings ("Sigma blur" = size x 0.5) of
            /// the layer's blur unit on first use.
            virtual void fromSettings(const Settings* layerNode);
            /// Copies the fields; the proxy settings are cloned.
            virtual __GECtx& operator=(const __GECtx& other);

            const Settings* glowSettings = nullptr;
            Settings* proxySettings = nullptr;
            bool enabled = false;
            int glowType = 2;
            int glowSize = 0;
            int strength = 0;
            bool colorize = false;
            GlowColorSource colorSource = GCS_Color;
            bool distortGlowShape = false;
            GlowShapeFilter shapeFilter = GSF_Pixelization;
        };

        RFC_GlowEffect() = default;

        /// Reads the layers and "Background color", then the base's settings.
        VLE_ERROR_CODE setSettings(const Settings* settings) override;
        /// The base's, then the element layout the mix reads and writes.
        VLE_ERROR_CODE setIODataSpec(const IODataSpec* spec) override;

        /// Where the colour elements of the mix's rows sit: elements skipped before them and
        /// elements per pixel, for input 0 (every input has its format) and output 0. Null
        /// when the data spec has no such pair.
        struct MixLayout {
            int inputs;
            int inSkip;
            int inStride;
            int outSkip;
            int outStride;
        };
        const MixLayout* mixLayout() const { return m_hasMixLayout ? &m_mixLayout : nullptr; }

        // Each query reads record min(i, 7), whatever the count.
        const __GECtx& getDECtx(unsigned i) const { return m_layers[clampIndex(i)]; }
        const Settings* glowSettings(unsigned i) const { return getDECtx(i).glowSettings; }
        Settings* proxySettings(unsigned i) const { return getDECtx(i).proxySettings; }
        int glowType(unsigned i) const { return getDECtx(i).glowType; }
        int glowSize(unsigned i) const { return getDECtx(i).glowSize; }
        int distortGlowShape(unsigned i) const { return getDECtx(i).distortGlowShape ? 1 : 0; }
        GlowColorSource glowColorSource(unsigned i) const { return getDECtx(i).colorSource; }
        GlowShapeFilter glowShapeFilter(unsigned i) const { return getDECtx(i).shapeFilter; }
        /// A glow layer is skipped unless enabled with a strength; the background layer only
        /// when it would copy the image (size 0, strength 100, no colour, no distortion).
        bool skipEffect(unsigned i) const;
        bool skipAll() const;
        int effectsNum() const { return m_count; }
        int backgroundIndex() const { return m_backgroundIndex; }
        const TRgbQuad<double>& backgroundColor() const { return m_backgroundColor; }

    private:
        static unsigned clampIndex(unsigned i) { return i < kMaxLayers - 1 ? i : kMaxLayers - 1; }

        __GECtx m_layers[kMaxLayers];
        int m_count = 0;
        int m_backgroundIndex = -1;
        TRgbQuad<double> m_backgroundColor { 0.0, 0.0, 0.0, 0.0 };
        MixLayout m_mixLayout {};
        bool m_hasMixLayout = false;
    };

    /// Expands a one-input unit into the per-layer graph and the mix.
    class RFD_GlowEffectDesigner final : public TRowDesigner<RFC_GlowEffect> {
    public:
        /// One input of 8 or 16 bits, grey or RGB; one RGB output.
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        VLE_ERROR_CODE designFor(RowFilterConfig& config, const RFC_GlowEffect& glow) override;
    };

    /// Output samples of the mix at OutDepth bits.
    template <int OutDepth> using MixSample = std::conditional_t<OutDepth == 8, uint8_t, uint16_t>;

    /// Adds the layers' changes to layer 0: 2..8 inputs of 16-bit RGB, one RGB output of
    /// OutDepth bits.
    template <int OutDepth>
    class TRFD_GlowMixFunctor : public TRowFunctor<RFC_GlowEffect, uint16_t, MixSample<OutDepth>> {
    public:
        bool supportedIODataSpec(const IODataSpec& spec) const override;

    protected:
        /// 29 when the data spec gave no mix layout.
        VLE_ERROR_CODE checkRow(RFC_GlowEffect& glow) override;
        VLE_ERROR_CODE processRow(
            RFC_GlowEffect& glow, const TRowSet<uint16_t, MixSample<OutDepth>>& rows) override;
    };
    class RFD_GlowMixFunctor_Rgb_16_08 final : public TRFD_GlowMixFunctor<8> { };
    class RFD_GlowMixFunctor_Rgb_16_16 final : public TRFD_GlowMixFunctor<16> { };

    const char* name() const override;
    void registerDescriptors() override;
    void registerContextFactory() override;
    /// Registers "Glow effect priv", once per process.
    void registerSubFilters() override;
};

extern template class RF_GlowEffect::TRFD_GlowMixFunctor<8>;
extern template class RF_GlowEffect::TRFD_GlowMixFunctor<16>;

} // namespace VL
