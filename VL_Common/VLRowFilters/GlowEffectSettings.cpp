// The settings side of the glow effect: layer template and list, the command context with its
// repair step, the per-layer record and the filter's context.
#include "RF_GlowEffect.h"

#include "EffectFilterSupport_p.h"
#include "GlowEffect_p.h"
#include "MutexLocker.h"
#include "Parameter.h"
#include "RF_Jitter.h"
#include "RF_Pixelization.h"
#include "Settings.h"
#include "VLCreate.h"
#include "VLHash.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace VL {

namespace {

    // The declared "Color" and "Background color" and the fallback in setSettings share this
    // value, so a settings tree without the background parameter reads the same colour as a fresh
    // one.
    constexpr TRgbQuad<double> kDefaultColor { 1.0, 0.8, 0.5, 1.0 };
    // The order must follow the GlowShapeFilter values, because glowShapeFilterFromName casts the
    // index found here.
    constexpr const char* kShapeFilterNames[] = { "Pixelization", "Jitter" };

    /// Adds a child the node owns from then on; disposes it when refused.
    void addChild(Settings& node, int id, const char* key, Settings* child)
    {
        // A null child is passed over, so the node then simply lacks that entry.
        if (child != nullptr && node.addChild(id, key, child) != VLE_SUCCESS)
            VL_DisposeComponent(child);
    }

    int layerTypeOf(const Settings& layer)
    {
        // A layer without the parameter counts as type 2, the same value decodeGlowType gives for
        // numbers out of range.
        int type = 2;
        if (const Parameter* parameter = layer.getParameter("Glow type"))
            parameter->getValue(type);
        return decodeGlowType(type);
    }

} // namespace

// -1 marks the background layer and 0..3 the glows; other values, such as -2 or 4, become 2.
int decodeGlowType(int value) { return value >= -1 && value <= 3 ? value : 2; }

GlowColorSource decodeGlowColorSource(int value)
{
    return value >= GCS_Color && value <= GCS_Gradient ? GlowColorSource(value) : GCS_Color;
}

GlowShapeFilter glowShapeFilterFromName(const char* name)
{
    // Upper and lower case are equal here; a null or unknown name falls through to Pixelization.
    if (name != nullptr) {
        for (int i = 0; i < 2; ++i)
            if (strcasecmp(name, kShapeFilterNames[i]) == 0)
                return GlowShapeFilter(i);
    }
    return GSF_Pixelization;
}

const char* glowShapeFilterName(GlowShapeFilter filter)
{
    // Testing for Jitter alone keeps the index at 0 or 1 whatever value is passed in.
    return kShapeFilterNames[filter == GSF_Jitter ? 1 : 0];
}

// ---- layer template and list -----------------------------------------------------------

GlowLayerTemplate::GlowLayerTemplate()
    : m_node(VL_CreateSettings())
{
    // The node stays null when creation fails, so users of the template test node() before cloning
    // or comparing.
    if (m_node != nullptr)
        declareLayer();
}

GlowLayerTemplate::~GlowLayerTemplate()
{
    if (m_node != nullptr)
        VL_DisposeComponent(m_node);
}

void GlowLayerTemplate::declareLayer()
{
    Settings& layer = *m_node;
    // fromSettings reads 17, 18 and 19 by number and repeats these defaults, so change both places
    // together.
    VL_DeclareEffectParameter(layer, 17, "Glow type", 2);
    VL_DeclareEffectParameter(layer, 18, "Glow size", 20);
    VL_DeclareEffectParameter(layer, 19, "Strength", 100);
    VL_DeclareEffectParameter(layer, 20, "Spread", 0);
    layer.setEnabled(true, true);
    layer.setEnabled(true);

    Settings* shape = VL_CreateSettings();
    if (shape != nullptr) {
        shape->setEnabled(false, true);
        shape->setEnabled(false);
        VL_DeclareEffectText(*shape, 0, "Glow shape filter", kShapeFilterNames[0]);
        // The children are cloned because these two contexts end with the block, while the
        // template keeps its children.
        const RF_Pixelization::CmdContext_Pixelization pixelization(false);
        const RF_Jitter::CmdContext_Jitter jitter(false);
        if (const Settings* s = pixelization.getSettings())
            addChild(*shape, 0, "Pixelization", s->clone());
        if (const Settings* s = jitter.getSettings())
            addChild(*shape, 1, "Jitter", s->clone());
        // fromSettings finds the shape node under id 0 and the colour node under id 1, so these
        // ids must stay as they are.
        addChild(layer, 0, "Glow shape filters", shape);
    }

    Settings* colour = VL_CreateSettings();
    if (colour != nullptr) {
        colour->setEnabled(false, true);
        colour->setEnabled(false);
        VL_DeclareEffectParameter(*colour, 0, "Color source", int(GCS_Color));
        VL_DeclareEffectParameter(*colour, 1, "Color", kDefaultColor);
        VL_DeclareEffectText(*colour, 2, "Pattern", GlowDefaults::kPatternId);
        VL_DeclareEffectText(*colour, 3, "Gradient", GlowDefaults::kGradientId);
        VL_DeclareEffectParameter(*colour, 4, "Pattern scale", 100);
        VL_DeclareEffectParameter(*colour, 5, "Pattern smooth scaling", true);
        VL_DeclareEffectParameter(*colour, 6, "Color source opacity", 255);
        addChild(layer, 1, "Colorization", colour);
    }
    layer.setKey("Glow layers");
}

// Only the pointer is kept, so the target must outlive the list. A null target makes insertLayer
// refuse each layer.
GlowLayerList::GlowLayerList(Settings* target)
    : m_target(target)
{
}

// Returns the new layer, which the target then owns, or null when cloning or inserting fails.
Settings* GlowLayerList::addLayer(int index, int glowType)
{
    // insertLayer runs under this lock and takes none itself.
    MutexLocker lock(m_mutex);
    if (m_template.node() == nullptr)
        return nullptr;
    Settings* layer = m_template.node()->clone();
    if (layer == nullptr)
        return nullptr;
    // The type is stored as given; it is limited only when read, by decodeGlowType.
    if (Parameter* type = layer->getParameter("Glow type"))
        type->setValue(glowType);
    if (!insertLayer(layer, index)) {
        // A refused layer still belongs to this method, so it is disposed here.
        VL_DisposeComponent(layer);
        return nullptr;
    }
    return layer;
}

// On success the target owns the node; on false the caller keeps it and must dispose it. A node
// whose structure differs from the template is refused.
bool GlowLayerList::insertLayer(Settings* node, int index)
{
    if (m_target == nullptr || node == nullptr || m_template.node() == nullptr
        || !node->isSameStructure(*m_template.node()))
        return false;
    // Counted before the node is added, so n is also the index at which the new layer lands.
    const int n = m_target->getChildCount(RF_GlowEffect::kLayerId);
    if (m_target->addChild(RF_GlowEffect::kLayerId, node->getKey(), node) != VLE_SUCCESS)
        return false;
    // The new layer is swapped down from the end, which keeps the others in order. With n = 3 and
    // index 1 it trades places with 2 and then 1, and the old layers 1 and 2 become 2 and 3. A
    // negative index or one above n leaves it last.
    const int stop = index < 0 || index > n ? n : index;
    for (int e = n; e > stop; --e)
        VL_CannotFail(m_target->swapChildren(RF_GlowEffect::kLayerId, e, e - 1),
            "every index is within the layer count");
    return true;
}

// ---- command context -------------------------------------------------------------------

RF_GlowEffect::GlowCmdContext::GlowCmdContext()
    : GlowCmdContext(true)
{
}

RF_GlowEffect::GlowCmdContext::GlowCmdContext(bool loadSettings)
{
    // The defaults are declared before stored settings are loaded; with loadSettings false they
    // are all the context has.
    GlowCmdContext::declareParameters();
    if (loadSettings)
        loadStoredSettings();
}

// The id is a hash of this text, so changing the text changes the command's id.
uint32_t RF_GlowEffect::GlowCmdContext::getCmdID() const { return djb2("Glow effect"); }

void RF_GlowEffect::GlowCmdContext::declareParameters()
{
    // The list's own mutex is taken inside this one, here and in verifyParameters; keep that
    // order.
    MutexLocker lock(m_layerMutex);
    Settings* root = getSettings();
    if (root == nullptr)
        return;
    GlowLayerList list(root);
    Settings* background = list.addLayer(0, -1);
    list.addLayer(1, 0);
    list.addLayer(2, 1);
    if (background != nullptr) {
        // The template's size is 20. With 0, and strength 100 and both child nodes off, skipEffect
        // passes over the default background.
        if (Parameter* size = background->getParameter("Glow size"))
            size->setValue(0);
    }
    VL_DeclareEffectParameter(*root, 101, "Background color", kDefaultColor);
}

// Repairs the given tree in place: one background layer, moved to index 0, and at most kMaxLayers
// layers. The method is const for the context, not for the tree.
void RF_GlowEffect::GlowCmdContext::verifyParameters(Settings* settings) const
{
    if (settings == nullptr)
        return;
    MutexLocker lock(m_layerMutex);
    const int n = settings->getChildCount(kLayerId);
    std::vector<int> backgrounds;
    // Indices are collected in rising order, which the removal below depends on.
    for (int i = 0; i < n; ++i) {
        const Settings* layer = settings->getChild(kLayerId, i);
        if (layer != nullptr && layerTypeOf(*layer) == -1)
            backgrounds.push_back(i);
    }
    // Every swap and removal below stays within the layer count, so none can fail.
    if (!backgrounds.empty()) {
        // Neighbour swaps keep the other layers in order: A, B, background becomes background, A,
        // B.
        for (int e = backgrounds.front(); e > 0; --e)
            VL_CannotFail(settings->swapChildren(kLayerId, e, e - 1),
                "every index is within the layer count");
        // Later background layers stand after the first one, so the move left their
        // positions as they were; each removal shifts the ones after it.
        int removed = 0;
        // With backgrounds at 1, 3 and 4, the first moves to 0, then 3 is removed, and the one
        // from 4 is removed at 4 - 1 = 3.
        for (size_t k = 1; k < backgrounds.size(); ++k, ++removed)
            VL_CannotFail(settings->removeChild(kLayerId, backgrounds[k] - removed),
                "every index is within the layer count");
    } else {
        GlowLayerList(settings).addLayer(0, -1);
    }
    // Counted again after the repair, so that an added background layer cannot leave nine.
    for (int count = settings->getChildCount(kLayerId); count > kMaxLayers; --count)
        VL_CannotFail(
            settings->removeChild(kLayerId, count - 1), "every index is within the layer count");
}

void RF_GlowEffect::GlowCmdContext::verifyParameters() { verifyParameters(getSettings()); }

// ---- per-layer record --------------------------------------------------------------------

RF_GlowEffect::RFC_GlowEffect::__GECtx::__GECtx(__GECtx&& other) noexcept
    : glowSettings(other.glowSettings)
    , proxySettings(other.proxySettings)
    , enabled(other.enabled)
    , glowType(other.glowType)
    , glowSize(other.glowSize)
    , strength(other.strength)
    , colorize(other.colorize)
    , colorSource(other.colorSource)
    , distortGlowShape(other.distortGlowShape)
    , shapeFilter(other.shapeFilter)
{
    // The proxy now belongs to this record; without the reset both destructors would dispose it.
    other.proxySettings = nullptr;
}

RF_GlowEffect::RFC_GlowEffect::__GECtx::~__GECtx()
{
    // The proxy is the only thing the record owns; glowSettings is a borrowed pointer into the
    // settings tree.
    if (proxySettings != nullptr)
        VL_DisposeComponent(proxySettings);
}

RF_GlowEffect::RFC_GlowEffect::__GECtx& RF_GlowEffect::RFC_GlowEffect::__GECtx::operator=(
    const __GECtx& other)
{
    if (this == &other)
        return *this;
    glowSettings = other.glowSettings;
    enabled = other.enabled;
    glowType = other.glowType;
    glowSize = other.glowSize;
    strength = other.strength;
    colorize = other.colorize;
    colorSource = other.colorSource;
    distortGlowShape = other.distortGlowShape;
    shapeFilter = other.shapeFilter;
    // Each record needs its own proxy because each destructor disposes one. If the clone is null
    // the record has none until fromSettings makes it again.
    Settings* proxy = other.proxySettings != nullptr ? other.proxySettings->clone() : nullptr;
    if (proxySettings != nullptr)
        VL_DisposeComponent(proxySettings);
    proxySettings = proxy;
    return *this;
}

void RF_GlowEffect::RFC_GlowEffect::__GECtx::fromSettings(const Settings* layerNode)
{
    // The pointer is kept, so the layer node must outlive its use through this record.
    glowSettings = layerNode;
    enabled = layerNode != nullptr && layerNode->isEnabled();
    glowSize = GlowDefaults::read(layerNode, 18, 20);
    // Made once and reused by later calls, which only set the sigma again.
    if (proxySettings == nullptr) {
        proxySettings = VL_CreateSettings();
        if (proxySettings != nullptr)
            VL_DeclareEffectParameter(*proxySettings, 0, "Sigma blur", 5.0);
    }
    if (proxySettings != nullptr) {
        // Sigma is half the glow size: 20 gives 10.0 and 5 gives 2.5. This replaces the declared
        // 5.0 at once.
        if (Parameter* sigma = proxySettings->getParameter(0))
            sigma->setValue(glowSize * 0.5);
    }
    glowType = decodeGlowType(GlowDefaults::read(layerNode, 17, 2));
    strength = GlowDefaults::read(layerNode, 19, 100);

    // A layer without its colour or shape node reads them as switched off.
    const Settings* colour = layerNode != nullptr ? layerNode->getChild(1, 0) : nullptr;
    const Settings* shape = layerNode != nullptr ? layerNode->getChild(0, 0) : nullptr;
    colorize = colour != nullptr && colour->isEnabled();
    colorSource = decodeGlowColorSource(GlowDefaults::read(colour, 0, int(GCS_Color)));
    distortGlowShape = shape != nullptr && shape->isEnabled();
    // Stays the default name when the shape node or its parameter is absent.
    const char* filter = kShapeFilterNames[0];
    if (const Parameter* parameter = shape != nullptr ? shape->getParameter(0) : nullptr)
        parameter->getValue(filter);
    shapeFilter = glowShapeFilterFromName(filter);
}

// ---- the filter's context ------------------------------------------------------------------

VLE_ERROR_CODE RF_GlowEffect::RFC_GlowEffect::setSettings(const Settings* settings)
{
    // Cleared first, so null settings leave no layers and no background index.
    m_count = 0;
    m_backgroundIndex = -1;
    if (settings != nullptr) {
        const int n = settings->getChildCount(kLayerId);
        // The limit applies to kept layers, so dropped ones use up no slot.
        for (int i = 0; i < n && m_count < kMaxLayers; ++i) {
            __GECtx layer;
            layer.fromSettings(settings->getChild(kLayerId, i));
            // Glows that are off or have zero strength are dropped; the background is always kept,
            // as skipEffect judges it by other rules. Kept layers are packed, so with the second
            // of three dropped, the third gets index 1.
            if ((layer.enabled && layer.strength != 0) || layer.glowType == -1) {
                // This copies, cloning the proxy; the local record disposes its own at the end of
                // the pass.
                m_layers[m_count] = layer;
                if (layer.glowType == -1)
                    m_backgroundIndex = m_count;
                ++m_count;
            }
        }
    }
    // Set before the lookup, so an absent parameter leaves the default and not the colour of an
    // earlier call.
    m_backgroundColor = kDefaultColor;
    if (const Parameter* colour
        = settings != nullptr ? settings->getParameter("Background color") : nullptr)
        colour->getValue(m_backgroundColor);
    // The layers above are already replaced when the base class reports its result, even if that
    // is an error.
    return RowFilterContext::setSettings(settings);
}

// The index counts the packed layers of setSettings, not the children of the settings node.
bool RF_GlowEffect::RFC_GlowEffect::skipEffect(unsigned i) const
{
    const __GECtx& layer = getDECtx(i);
    if (layer.glowType != -1)
        return !(layer.enabled && layer.strength != 0);
    // A background is skipped only when it would change nothing: no blur, tint or distortion, and
    // full strength. At strength 50 it still mixes in the background colour, so it must run. Its
    // enabled flag plays no part.
    return layer.glowSize == 0 && layer.strength == 100 && !layer.colorize
        && !layer.distortGlowShape;
}

// True as well when there are no layers.
bool RF_GlowEffect::RFC_GlowEffect::skipAll() const
{
    for (int i = 0; i < m_count; ++i)
        if (!skipEffect(unsigned(i)))
            return false;
    return true;
}

} // namespace VL
