#pragma once
// Shared by the host's tests: the fake plug-in's exports and small patterned documents.

#include "FakePlugin.h"
#include "OXHost.h"
#include "OXHostCommandLine.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

/// The fake plug-in's exports, found in the module a host has loaded.
struct FakePluginApi {
    void (*configure)(const FakePluginConfig*) = nullptr;
    const FakePluginState* (*state)() = nullptr;
    void (*useStoredRecord)(int32_t) = nullptr;

    explicit FakePluginApi(OXHostPlugin& plugin)
    {
        configure = reinterpret_cast<decltype(configure)>(plugin.symbol("FakePluginConfigure"));
        state = reinterpret_cast<decltype(state)>(plugin.symbol("FakePluginGetState"));
        useStoredRecord = reinterpret_cast<decltype(useStoredRecord)>(
            plugin.symbol("FakePluginUseStoredRecord"));
    }
};

/// Loads the fake plug-in into `host` and configures it; fails the test when it cannot.
inline FakePluginApi loadFake(OXHost& host, const FakePluginConfig& config = {})
{
    std::string error;
    EXPECT_TRUE(host.loadPlugin(OX_FAKE_PLUGIN_PATH, error)) << error;
    FakePluginApi api(host.plugin());
    EXPECT_TRUE(api.configure && api.state && api.useStoredRecord);
    if (api.configure)
        api.configure(&config);
    return api;
}

/// A document whose every sample names its pixel and plane, spread over the full scale.
inline OXHostDocument patternDocument(
    OXHostMode mode, int depth, int width, int height, bool transparency)
{
    OXHostDocument doc(mode, depth, width, height, transparency);
    const int fs = doc.fullScale();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int p = 0; p < doc.planes(); ++p)
                doc.setSample(
                    x, y, p, uint16_t((x * 37 + y * 101 + p * 53) * (fs / 255) % (fs + 1)));
    return doc;
}

inline OXRect32 rect32(int top, int left, int bottom, int right)
{
    return OXRect32 { top, left, bottom, right };
}

inline std::ostream& operator<<(std::ostream& os, const OXRect32& r)
{
    return os << "(" << r.top << ", " << r.left << ", " << r.bottom << ", " << r.right << ")";
}

/// Texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

/// Options in failure messages.
inline void PrintTo(const OXHostRunOptions& o, std::ostream* os)
{
    *os << "plugin " << o.plugin.toStdString() << (o.about ? ", about" : "") << ", in \""
        << o.input.toStdString() << "\", canvas " << o.canvasWidth << "x" << o.canvasHeight
        << ", out \"" << o.output.toStdString() << "\", mode " << int(o.mode) << ", depth "
        << o.depth;
    if (o.select)
        *os << ", select " << o.select->x() << "," << o.select->y() << "," << o.select->width()
            << "," << o.select->height();
    *os << ", mask \"" << o.mask.toStdString() << "\"" << (o.floating ? ", floating" : "")
        << (o.dialog ? ", dialog" : "") << ", record \"" << o.record.toStdString()
        << "\", replay \"" << o.replay.toStdString() << "\", abort after " << o.abortAfterCalls
        << " calls / " << o.abortAfterMs << " ms" << (o.progress ? ", progress" : "");
}
