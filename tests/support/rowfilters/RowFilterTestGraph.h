#pragma once
// Helpers of the row-filter tests: data specs, owned descriptors and contexts made by the
// registered filters, units wired between root and outlet by hand, settings trees with a few
// parameters, and runners that render a graph over the whole frame and in strips and insist
// that both agree.

#include "IODataSpec.h"
#include "Parameter.h"
#include "RowFilter.h"
#include "RowFilterConfig.h"
#include "RowFilterContext.h"
#include "RowFilterExecutor.h"
#include "RowFilterRegistry.h"
#include "RowFilterTestImages.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace VL::Test {

using SettingsPtr = SysCompAutoPtr<Settings>;
using SpecPtr = SysCompAutoPtr<IODataSpec>;

inline SpecPtr makeSpec(
    std::vector<const PixelFormat*> inputs, std::vector<const PixelFormat*> outputs)
{
    return SpecPtr(VL_CreateIODataSpec(
        inputs.data(), outputs.data(), int32_t(inputs.size()), int32_t(outputs.size())));
}

struct MemFreeDeleter {
    void operator()(void* object) const { VL_MemFree(object); }
};
using ContextPtr = std::unique_ptr<RowFilterContext, MemFreeDeleter>;
using DescriptorPtr = std::unique_ptr<RowFilterDescriptor, MemFreeDeleter>;

inline ContextPtr makeContext(const char* filter)
{
    return ContextPtr(findRowFilter(filter)->createContext(nullptr));
}

/// A unit of `filter` for `spec`, its inputs fed by root outputs 0.. and its outputs feeding
/// outlet inputs 0..; the context is set up with `setup` (the filter's own
/// `setIODataSpec` by default).
template <class Setup>
uint32_t wireUnit(RowFilterConfig& config, const char* filter, const IODataSpec& spec, Setup setup)
{
    RowFilter* f = findRowFilter(filter);
    ContextPtr context(f->createContext(nullptr));
    DescriptorPtr descriptor(f->createDescriptor(spec));
    setup(*context);
    uint32_t id = 0;
    config.addPCU(descriptor.get(), context.get(), id);
    descriptor.release();
    context.release();
    for (int i = 0; i < spec.getCount(true); ++i)
        config.connect(int(RowFilterConfig::kRootId), i, int(id), i);
    for (int i = 0; i < spec.getCount(false); ++i)
        config.connect(int(id), i, int(RowFilterConfig::kOutletId), i);
    return id;
}

inline uint32_t wireUnit(RowFilterConfig& config, const char* filter, const IODataSpec& spec)
{
    return wireUnit(config, filter, spec,
        [&spec](RowFilterContext& c) { EXPECT_EQ(VLE_SUCCESS, c.setIODataSpec(&spec)); });
}

inline SettingsPtr makeSettings() { return SettingsPtr(VL_CreateSettings()); }

template <class T> void addParameter(Settings& settings, int index, const char* name, T value)
{
    ASSERT_EQ(settings.addParameter(index, name, VL_MakeParameter<T>(value)), VLE_SUCCESS);
}

/// Renders `config` over the whole frame and in strips of two rows: both must succeed with
/// equal outputs. Returns the whole-frame outputs, blank bitmaps of `outputs` filled in.
inline std::vector<DibPtr> renderWholeAndStrips(RowFilterConfig& config,
    const std::vector<const DIBitmap*>& inputs, const std::vector<const PixelFormat*>& outputs,
    const Size& size)
{
    std::vector<DibPtr> whole;
    std::vector<DibPtr> strips;
    std::vector<DIBitmap*> wholeTargets;
    std::vector<DIBitmap*> stripTargets;
    for (const PixelFormat* format : outputs) {
        whole.push_back(makeBlank(*format, size.cx(), size.cy()));
        strips.push_back(makeBlank(*format, size.cx(), size.cy()));
        wholeTargets.push_back(whole.back());
        stripTargets.push_back(strips.back());
    }
    RowFilterExecutor executor(config);
    EXPECT_EQ(executor.runStrips(inputs, wholeTargets, 0), VLE_SUCCESS);
    EXPECT_EQ(executor.runStrips(inputs, stripTargets, 2), VLE_SUCCESS);
    for (size_t k = 0; k < whole.size(); ++k)
        EXPECT_EQ(compareImages(*whole[k], *strips[k]), "") << "output " << k;
    return whole;
}

/// One unit of `filter` for the formats of `inputs` and `outputs` between root and outlet,
/// its context given the channel choice, then rendered whole and in strips. Returns the
/// whole-frame outputs.
inline std::vector<DibPtr> renderUnit(const char* filter,
    const std::vector<const DIBitmap*>& inputs, const std::vector<const PixelFormat*>& outputs,
    VLE_DIB_COLOR_CHANNEL channel = VLE_CH_ALL, bool ignoreAlpha = true)
{
    std::vector<const PixelFormat*> inputFormats;
    for (const DIBitmap* input : inputs)
        inputFormats.push_back(input->getPixelFormat());
    const SpecPtr spec = makeSpec(inputFormats, outputs);
    RowFilterConfig config;
    wireUnit(config, filter, *spec, [&](RowFilterContext& c) {
        EXPECT_EQ(VLE_SUCCESS, c.setColorChannel(channel));
        c.setIgnoreAlpha(ignoreAlpha);
        EXPECT_EQ(c.setIODataSpec(spec), VLE_SUCCESS);
    });
    return renderWholeAndStrips(config, inputs, outputs, inputs.at(0)->size());
}

/// One unit of `filter` between root and outlet for one input and one output of `format`,
/// set up with the context's channel choice and settings.
inline void wireSingle(RowFilterConfig& config, const char* filter, const PixelFormat* format,
    const Settings* settings, VLE_DIB_COLOR_CHANNEL channel, bool ignoreAlpha)
{
    const SpecPtr spec = makeSpec({ format }, { format });
    wireUnit(config, filter, *spec, [&](RowFilterContext& c) {
        EXPECT_EQ(VLE_SUCCESS, c.setColorChannel(channel));
        c.setIgnoreAlpha(ignoreAlpha);
        EXPECT_EQ(c.setIODataSpec(spec), VLE_SUCCESS);
        EXPECT_EQ(c.setSettings(settings), VLE_SUCCESS);
    });
}

/// One unit of `filter` as `wireSingle` makes it, rendered whole and in strips. Returns the
/// whole-frame output.
inline DibPtr renderSingle(const char* filter, const DIBitmap& source, const Settings* settings,
    VLE_DIB_COLOR_CHANNEL channel = VLE_CH_ALL, bool ignoreAlpha = true)
{
    const PixelFormat* format = source.getPixelFormat();
    RowFilterConfig config;
    wireSingle(config, filter, format, settings, channel, ignoreAlpha);
    std::vector<DibPtr> out = renderWholeAndStrips(config, { &source }, { format }, source.size());
    return out.empty() ? DibPtr() : out[0];
}

/// One unit of `filter` as `wireSingle` makes it, run once over `area` of the source's frame
/// with outlet margin `margin`: a window of the frame, its margin included.
class AreaRender {
public:
    AreaRender(const char* filter, const DIBitmap& source, const Settings* settings,
        const Rect& area, int margin, VLE_DIB_COLOR_CHANNEL channel = VLE_CH_ALL,
        bool ignoreAlpha = true)
    {
        const PixelFormat* format = source.getPixelFormat();
        wireSingle(m_config, filter, format, settings, channel, ignoreAlpha);
        m_executor = std::make_unique<RowFilterExecutor>(m_config);
        DibPtr target = makeBlank(*format, source.width(), source.height());
        code = m_executor->runArea({ &source }, { target }, area, margin);
    }

    /// The output viewed at the area, rows and columns from -margin addressable; null when
    /// the run failed.
    const DIBitmap* result() const { return code == VLE_SUCCESS ? m_executor->result(0) : nullptr; }

    VLE_ERROR_CODE code = VLE_SUCCESS;

private:
    RowFilterConfig m_config;
    std::unique_ptr<RowFilterExecutor> m_executor;
};

/// Elements of every depth's range that differ from pixel to pixel, row to row and element
/// to element (full scale 255 at 8 bits, 32768 at 16).
inline DibPtr mixedImage(const PixelFormat& format, int width, int height)
{
    const uint32_t full = format.bitDepth() == 8 ? 255 : 32768;
    return makeImage(format, width, height, [full](int x, int y, int e) {
        return uint32_t(x * 7919 + y * 104729 + e * 613 + x * y * 31) % (full + 1);
    });
}

} // namespace VL::Test
