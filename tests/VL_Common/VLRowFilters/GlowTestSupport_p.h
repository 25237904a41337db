#pragma once
// Shared by the glow effect's tests: the registered filter, parameter access by name and a
// command context with a chosen list of layers.

#include "EffectRowFilters.h"
#include "Parameter.h"
#include "RF_GlowEffect.h"
#include "RowFilterRegistry.h"
#include "Settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace VL::GlowTest {

constexpr int kLayer = RF_GlowEffect::kLayerId;

/// The effect filters join the registry through the application's start-up hook, which the
/// test application does not run.
inline RowFilter* glowFilter()
{
    static const bool registered = (VL_RegisterEffectRowFilters(), true);
    (void)registered;
    return findRowFilter("Glow effect");
}

template <typename T> T value(const Settings& node, const char* name)
{
    T v {};
    const Parameter* p = node.getParameter(name);
    EXPECT_NE(p, nullptr) << name;
    if (p != nullptr)
        p->getValue(v);
    return v;
}

template <typename T> void set(Settings& node, const char* name, T v)
{
    Parameter* p = node.getParameter(name);
    ASSERT_NE(p, nullptr) << name;
    p->setValue(v);
}

inline Settings& layer(const RF_GlowEffect::GlowCmdContext& ctx, int i)
{
    return *ctx.getSettings()->getChild(kLayer, i);
}

/// The "Colorization" node of a layer.
inline Settings& colourNode(Settings& layerNode) { return *layerNode.getChild(1, 0); }

/// A glow command context whose layers have the given types; each layer's "Spread" tags its
/// original position (1, 2, ...) so that repairs can be followed.
struct Layers {
    explicit Layers(const std::vector<int>& types)
    {
        Settings* root = ctx.getSettings();
        while (root->getChildCount(kLayer) > 0)
            EXPECT_EQ(VLE_SUCCESS, root->removeChild(kLayer, 0));
        GlowLayerList list(root);
        for (size_t i = 0; i < types.size(); ++i) {
            Settings* added = list.addLayer(-1, types[i]);
            EXPECT_NE(added, nullptr);
            if (added != nullptr)
                set(*added, "Spread", int(i) + 1);
        }
    }
    std::vector<int> types() const
    {
        std::vector<int> out;
        for (int i = 0; i < ctx.getSettings()->getChildCount(kLayer); ++i)
            out.push_back(value<int>(layer(ctx, i), "Glow type"));
        return out;
    }
    std::vector<int> tags() const
    {
        std::vector<int> out;
        for (int i = 0; i < ctx.getSettings()->getChildCount(kLayer); ++i)
            out.push_back(value<int>(layer(ctx, i), "Spread"));
        return out;
    }

    RF_GlowEffect::GlowCmdContext ctx { false };
};

} // namespace VL::GlowTest
