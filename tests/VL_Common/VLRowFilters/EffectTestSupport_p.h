#pragma once
// Helpers of the effect-filter tests: data specs and settings, owned contexts and
// descriptors of registered filters, the chain of filters a designer built, units wired
// between root and outlet, and a renderer that insists whole frames and strips agree.

#include "IODataSpec.h"
#include "Parameter.h"
#include "RowFilter.h"
#include "RowFilterConfig.h"
#include "RowFilterContext.h"
#include "RowFilterExecutor.h"
#include "RowFilterRegistry.h"
#include "RowFilterTestGraph.h"
#include "RowFilterTestImages.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace VL::Test {

inline SpecPtr makeSpec(const PixelFormat& in, const PixelFormat& out)
{
    const PixelFormat* inputs[] = { &in };
    const PixelFormat* outputs[] = { &out };
    return SpecPtr(VL_CreateIODataSpec(inputs, outputs, 1, 1));
}

/// A pixel format by its description.
struct Fmt {
    VLE_DIB_MODE mode;
    uint8_t depth;
    bool alpha = false;
    bool premultiplied = false;
};

/// One row of a table of data specs a descriptor accepts or refuses.
struct SpecCase {
    const char* name;
    Fmt in;
    Fmt out;
    bool accepted;
};

inline void expectAccepts(
    const RowFilterDescriptor& descriptor, std::initializer_list<SpecCase> cases)
{
    for (const SpecCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FormatPtr in = makeFormat(c.in.mode, c.in.depth, c.in.alpha, c.in.premultiplied);
        const FormatPtr out = makeFormat(c.out.mode, c.out.depth, c.out.alpha, c.out.premultiplied);
        EXPECT_EQ(descriptor.supportedIODataSpec(*makeSpec(*in, *out)), c.accepted);
    }
}

/// "Granularity", "Scale" and "Seed", as the film grain command context declares them.
inline SettingsPtr grainSettings(int granularity, int scale, int seed = 0)
{
    SettingsPtr settings = makeSettings();
    addParameter(*settings, 0, "Granularity", granularity);
    addParameter(*settings, 1, "Scale", scale);
    addParameter(*settings, 2, "Seed", seed);
    return settings;
}

/// A context of `filter`, configured as a designer's parent configures its units: scale
/// factor and preview flag, then the data spec, then the settings.
inline ContextPtr makeContext(const char* filter, const IODataSpec& spec, const Settings* settings,
    double scale = 1.0, bool preview = false)
{
    ContextPtr context(findRowFilter(filter)->createContext(nullptr));
    EXPECT_EQ(context->setScaleFactor(scale), VLE_SUCCESS);
    context->setPreviewMode(preview);
    EXPECT_EQ(context->setIODataSpec(&spec), VLE_SUCCESS);
    if (settings != nullptr) {
        EXPECT_EQ(context->setSettings(settings), VLE_SUCCESS);
    }
    return context;
}

/// The variant name of a descriptor id among the filters the effect designers use.
inline std::string variantName(int id)
{
    for (const char* name :
        { "RFD_Copy", "RFD_FormatConverter", "RFD_GaussianBlur", "RFD_GBlurPriv_08",
            "RFD_GBlurPriv_16", "RFD_BoxBlur_08", "RFD_BoxBlur_16", "RFD_FilmGrainGenerator",
            "RFD_FilmGrain", "RFD_Spectrum_RGB", "RFD_BlackAndWhite", "RFD_Vignetting" })
        if (int(djb2(name)) == id)
            return name;
    return "?";
}

/// The units from the outlet's input 0 back to the root along inputs 0, as "in -> A -> B ->
/// out"; "(not connected)" when the walk does not reach the root, "(stray units)" when the
/// graph holds units outside the chain.
inline std::string chainOf(RowFilterConfig& config)
{
    std::vector<std::string> names;
    const RowFilterConfig::__DCU* dcu = config.getOutlet().getInDCU(0);
    while (dcu != nullptr && dcu->getOwner() != &config.getRoot()) {
        const RowFilterConfig::__PCU* unit = dcu->getOwner();
        names.push_back(variantName(unit->getDescriptor()->getId()));
        dcu = unit->getInDCU(0);
    }
    if (dcu == nullptr)
        return "(not connected)";
    if (names.size() != config.getPCUs().size())
        return "(stray units)";
    std::string chain = "in";
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        chain += " -> " + *it;
    return chain + " -> out";
}

/// The units of the chain, root side first.
inline std::vector<RowFilterConfig::__PCU*> unitsOf(RowFilterConfig& config)
{
    std::vector<RowFilterConfig::__PCU*> units;
    const RowFilterConfig::__DCU* dcu = config.getOutlet().getInDCU(0);
    while (dcu != nullptr && dcu->getOwner() != &config.getRoot()) {
        units.push_back(dcu->getOwner());
        dcu = units.back()->getInDCU(0);
    }
    std::reverse(units.begin(), units.end());
    return units;
}

/// One unit of `filter` between root and outlet that takes over `context`.
inline uint32_t wireUnit(
    RowFilterConfig& config, const char* filter, const IODataSpec& spec, ContextPtr context)
{
    DescriptorPtr descriptor(findRowFilter(filter)->createDescriptor(spec));
    uint32_t id = 0;
    config.addPCU(descriptor.get(), context.get(), id);
    descriptor.release();
    context.release();
    config.connect(int(RowFilterConfig::kRootId), 0, int(id), 0);
    config.connect(int(id), 0, int(RowFilterConfig::kOutletId), 0);
    return id;
}

/// Renders `config` over the whole frame and in strips of three rows: both must succeed with
/// equal results. Returns the whole-frame result, a bitmap of `output`.
inline DibPtr renderWholeAndStrips(
    RowFilterConfig& config, const DIBitmap& source, const PixelFormat& output)
{
    const int width = source.width();
    const int height = source.height();
    DibPtr whole = makeBlank(output, width, height);
    DibPtr strips = makeBlank(output, width, height);
    RowFilterExecutor executor(config);
    EXPECT_EQ(executor.runStrips({ &source }, { whole }, 0), VLE_SUCCESS);
    EXPECT_EQ(executor.runStrips({ &source }, { strips }, 3), VLE_SUCCESS);
    EXPECT_EQ(compareImages(*whole, *strips), "");
    return whole;
}

/// Renders one unit of `filter` made by `makeContext` over `source`, whole and in strips.
inline DibPtr renderFilter(const char* filter, const DIBitmap& source, const PixelFormat& output,
    const Settings* settings, double scale = 1.0, bool preview = false)
{
    const SpecPtr spec = makeSpec(*source.getPixelFormat(), output);
    RowFilterConfig config;
    wireUnit(config, filter, *spec, makeContext(filter, *spec, settings, scale, preview));
    return renderWholeAndStrips(config, source, output);
}

} // namespace VL::Test
