// The built library renders documents through the stand-in host: every mode, depth,
// transparency and kind of selection, the failures Start answers, and RGB results compared
// with the product's command run in process.

#include "LoadedPluginTest_p.h"
#include "OXHost.h"
#include "OXHostColor.h"
#include "OndrixApp.h"
#include "OndrixCmd.h"
#include "OndrixCmdContext.h"
#include "ScratchHomeEnvironment.h"

#include "DIBitmap.h"
#include "FailingAllocations.h"
#include "IOCmdData.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace host_image_exchange_test {

// The library reads its settings from the per-user store: this program sees a scratch home.
::testing::Environment* const s_home = ::testing::AddGlobalTestEnvironment(
    new VL::Test::ScratchHomeEnvironment("pluginEndToEndTest"));

enum class Selection { None, Rect, Mask, Floating };

const char* selectionName(Selection s)
{
    switch (s) {
    case Selection::None:
        return "no selection";
    case Selection::Rect:
        return "rectangle";
    case Selection::Mask:
        return "mask";
    case Selection::Floating:
        break;
    }
    return "floating mask";
}

const char* modeName(OXHostMode mode)
{
    switch (mode) {
    case OXHostMode::Grey:
        return "grey";
    case OXHostMode::Rgb:
        return "RGB";
    case OXHostMode::Cmyk:
        return "CMYK";
    case OXHostMode::Lab:
        break;
    }
    return "Lab";
}

/// A document whose colours change with the position (so every pixel differs from its
/// neighbours) and, with transparency, an alpha ramp from clear to opaque.
OXHostDocument patternDocument(OXHostMode mode, int depth, int width, int height, bool alpha)
{
    OXHostDocument doc(mode, depth, width, height, alpha);
    std::vector<uint16_t> samples(4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double r = double(x) / width, g = double(y) / height, b = 0.3 + 0.02 * (x % 7);
            oxhostRgbToSamples(mode, r, g, b, doc.fullScale(), samples.data());
            for (int p = 0; p < doc.colorPlanes(); ++p)
                doc.setSample(x, y, p, samples[size_t(p)]);
            if (alpha)
                doc.setSample(x, y, doc.colorPlanes(), uint16_t(doc.fullScale() * x / (width - 1)));
        }
    return doc;
}

/// Selects the left part of the image, fully in its top half, half-way (128) below, with an
/// unselected frame of 2 pixels.
std::vector<uint8_t> maskOf(int width, int height)
{
    std::vector<uint8_t> mask(size_t(width) * size_t(height), 0);
    for (int y = 2; y < height - 2; ++y)
        for (int x = 2; x < width / 2; ++x)
            mask[size_t(y) * size_t(width) + size_t(x)] = y < height / 2 ? 255 : 128;
    return mask;
}

void select(OXHostDocument& doc, Selection s)
{
    OXHostSelection& sel = doc.selection();
    switch (s) {
    case Selection::None:
        break;
    case Selection::Rect:
        sel.kind = OXHostSelection::Kind::Rect;
        sel.rect = { 3, 5, doc.height() - 4, doc.width() - 6 };
        break;
    case Selection::Mask:
    case Selection::Floating:
        sel.kind = OXHostSelection::Kind::Mask;
        sel.mask = maskOf(doc.width(), doc.height());
        sel.floating = s == Selection::Floating;
        break;
    }
}

/// The area the plug-in renders as its image: the selection's bounds, or the whole image for
/// no selection and for a floating one.
OXRect32 renderedArea(const OXHostDocument& doc, Selection s)
{
    if (s == Selection::None || s == Selection::Floating)
        return { 0, 0, doc.height(), doc.width() };
    return doc.selectionBounds();
}

/// The product's command run in process on `area` of an RGB document, as the host render runs
/// it (the built-in default preset, quality 3): the document's samples with that area replaced
/// by the render, blended through the selection's mask as a host blends.
OXHostDocument renderInProcess(const OXHostDocument& doc, const OXRect32& area)
{
    using namespace VL;
    const bool alpha = doc.hasTransparency();
    const int planes = doc.planes();
    const Size size(area.right - area.left, area.bottom - area.top);
    SysCompAutoPtr<PixelFormat> format(VL_CreatePixelFormat(
        alpha ? VLE_DIB_MODE_BGR : VLE_DIB_MODE_RGB, uint8_t(doc.depth()), alpha, false, true));
    SysCompAutoPtr<DIBitmap> input(VL_CreateDIB(size, format, nullptr, nullptr, 0, true));
    SysCompAutoPtr<DIBitmap> output(VL_CreateDIB(size, format, nullptr, nullptr, 0, true));
    // This program's application answers null once stopped (after a memory error): the
    // comparison then fails instead of writing through a null bitmap.
    if (input.isNull() || output.isNull()) {
        ADD_FAILURE() << "no bitmaps for the command run in process";
        return doc;
    }
    // Mode 3 stores blue first; the host's planes are red first.
    const auto channelOf = [&](int plane) { return alpha && plane < 3 ? 2 - plane : plane; };
    const auto at = [&](DIBitmap& dib, int x, int y, int plane) {
        return dib.pixelAddress(y, x) + size_t(channelOf(plane)) * size_t(doc.depth() / 8);
    };
    for (int y = 0; y < size.cy(); ++y)
        for (int x = 0; x < size.cx(); ++x)
            for (int p = 0; p < planes; ++p) {
                const uint16_t v = doc.sample(area.left + x, area.top + y, p);
                if (doc.depth() == 8)
                    *at(*input, x, y, p) = uint8_t(v);
                else
                    std::memcpy(at(*input, x, y, p), &v, 2);
            }
    EXPECT_EQ(output->copy(*input, nullptr, nullptr, nullptr), VLE_SUCCESS);

    OndrixApp app;
    std::unique_ptr<OndrixCmdContext> context(app.createCmdContext());
    context->setQuality(3);
    const DIBitmap* inputs[] = { input };
    DIBitmap* outputs[] = { output };
    SysCompAutoPtr<IOCmdData> data(VL_CreateIOCmdData(inputs, outputs, 1, 1));
    EXPECT_EQ(context->setIOCmdData(data), VLE_SUCCESS);
    OndrixCmd command;
    EXPECT_EQ(command.setContext(*context), VLE_SUCCESS);
    EXPECT_EQ(command.run(nullptr), VLE_SUCCESS);
    EXPECT_EQ(VLE_SUCCESS, command.cleanup());

    OXHostDocument expected = doc;
    for (int y = 0; y < size.cy(); ++y)
        for (int x = 0; x < size.cx(); ++x) {
            const uint32_t m = doc.maskValue(area.left + x, area.top + y);
            for (int p = 0; p < planes; ++p) {
                uint16_t v = 0;
                if (doc.depth() == 8)
                    v = *at(*output, x, y, p);
                else
                    std::memcpy(&v, at(*output, x, y, p), 2);
                const uint32_t old = doc.sample(area.left + x, area.top + y, p);
                expected.setSample(area.left + x, area.top + y, p,
                    uint16_t((old * (255 - m) + uint32_t(v) * m + 127) / 255));
            }
        }
    return expected;
}

class HostImageExchangeTest : public LoadedPluginTest {
protected:
    /// Runs the plug-in without its window over `doc`; the result code.
    int16_t render(const OXHostDocument& doc)
    {
        host().setDocument(doc);
        return host().runReplay(OXHostDescriptor {}, OX_PLAY_NO_DIALOG);
    }
};

/// The render on the processor's worker with the host's thread polling. Not run under
/// ThreadSanitizer: unloading the library ends Qt's threads inside Qt, whose locks it cannot
/// see; BackgroundRenderThreadedTest covers the same render in process.
class HostRenderTest : public HostImageExchangeTest { };

struct ModeDepth {
    OXHostMode mode;
    int depth;
};

class EveryModeAndDepthTest : public HostImageExchangeTest,
                              public ::testing::WithParamInterface<ModeDepth> { };

TEST_P(EveryModeAndDepthTest, RendersWithAndWithoutTransparencyAndEverySelection)
{
    // One host for all cases: each Start must render again (no result left over).
    constexpr int kWidth = 36, kHeight = 24;
    const OXHostMode mode = GetParam().mode;
    const int depth = GetParam().depth;
    for (const bool alpha : { false, true })
        for (const Selection s :
            { Selection::None, Selection::Rect, Selection::Mask, Selection::Floating }) {
            SCOPED_TRACE(
                std::string(alpha ? "with transparency, " : "opaque, ") + selectionName(s));
            OXHostDocument doc = patternDocument(mode, depth, kWidth, kHeight, alpha);
            select(doc, s);
            const size_t servedBefore = host().served().size();
            ASSERT_EQ(render(doc), 0);
            const OXHostDocument& out = host().document();
            const OXRect32 area = renderedArea(doc, s);
            // The host's mask is asked for once, and only from a host that has one.
            const auto masks = std::count_if(host().served().begin() + ptrdiff_t(servedBefore),
                host().served().end(),
                [](const OXHostServed& served) { return served.kind == OXHostServed::Kind::Mask; });
            EXPECT_EQ(masks, doc.selection().kind == OXHostSelection::Kind::Mask ? 1 : 0);

            if (mode == OXHostMode::Rgb) {
                const OXHostDocument expected = renderInProcess(doc, area);
                EXPECT_TRUE(out.samples() == expected.samples())
                    << "differs from the command run in process";
                continue;
            }
            int changed = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const bool inside = y >= area.top && y < area.bottom && x >= area.left
                        && x < area.right && doc.maskValue(x, y) != 0;
                    for (int p = 0; p < doc.planes(); ++p) {
                        const bool same = out.sample(x, y, p) == doc.sample(x, y, p);
                        if (!inside && !same)
                            ADD_FAILURE() << "unselected pixel " << x << ", " << y << " plane " << p
                                          << " changed";
                        changed += inside && !same ? 1 : 0;
                    }
                }
            EXPECT_GT(changed, 0) << "the render drew nothing";
        }
}

INSTANTIATE_TEST_SUITE_P(HostModes, EveryModeAndDepthTest,
    ::testing::Values(ModeDepth { OXHostMode::Rgb, 8 }, ModeDepth { OXHostMode::Rgb, 16 },
        ModeDepth { OXHostMode::Grey, 8 }, ModeDepth { OXHostMode::Grey, 16 },
        ModeDepth { OXHostMode::Cmyk, 8 }, ModeDepth { OXHostMode::Cmyk, 16 },
        ModeDepth { OXHostMode::Lab, 8 }, ModeDepth { OXHostMode::Lab, 16 }),
    [](const ::testing::TestParamInfo<ModeDepth>& info) {
        return std::string(modeName(info.param.mode)) + std::to_string(info.param.depth);
    });

TEST_F(HostImageExchangeTest, RenderedColoursSurviveTheOtherModes)
{
    // The same artwork rendered into grey, CMYK and Lab documents at 16 bits comes back, read
    // with the host's own conversions, close to the RGB document's render.
    constexpr int kWidth = 40, kHeight = 30;
    ASSERT_EQ(render(patternDocument(OXHostMode::Rgb, 16, kWidth, kHeight, false)), 0);
    const OXHostDocument rgb = host().document();
    for (const OXHostMode mode : { OXHostMode::Grey, OXHostMode::Cmyk, OXHostMode::Lab }) {
        SCOPED_TRACE(modeName(mode));
        ASSERT_EQ(render(patternDocument(mode, 16, kWidth, kHeight, false)), 0);
        const OXHostDocument& out = host().document();
        double total = 0.0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint16_t s[4] = {};
                for (int p = 0; p < out.colorPlanes(); ++p)
                    s[p] = out.sample(x, y, p);
                double r, g, b;
                oxhostSamplesToRgb(mode, s, out.fullScale(), r, g, b);
                const double want[3] = { rgb.sample(x, y, 0) / 32768.0,
                    rgb.sample(x, y, 1) / 32768.0, rgb.sample(x, y, 2) / 32768.0 };
                if (mode == OXHostMode::Grey)
                    total += std::abs(r - oxhostRgbToGrey(want[0], want[1], want[2]));
                else
                    total += (std::abs(r - want[0]) + std::abs(g - want[1]) + std::abs(b - want[2]))
                        / 3.0;
            }
        // Grey weights and Lab white points differ a little between the host and the
        // framework; a wrong channel order or scale is off by far more.
        EXPECT_LT(total / (kWidth * kHeight), 0.06);
    }
}

TEST_F(HostImageExchangeTest, FeatheredSelectionsBlendInTheDocumentsOwnModel)
{
    // The same area selected fully and feathered (every weight from 1 to 255, same bounds, so
    // the same artwork): each feathered sample must lie between the document's sample and the
    // fully selected one, orig + (full - orig) * m / 255 rounded to nearest, so that a barely
    // selected CMYK pixel keeps its own separation.
    constexpr int kWidth = 34, kHeight = 18;
    const OXRect32 area { 2, 3, 16, 31 };
    const auto selectArea = [&](OXHostDocument& doc, bool feathered) {
        OXHostSelection& sel = doc.selection();
        sel.kind = OXHostSelection::Kind::Mask;
        sel.mask.assign(size_t(kWidth) * size_t(kHeight), 0);
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                sel.mask[size_t(y) * kWidth + size_t(x)] = feathered ? uint8_t(1 + n++ % 255) : 255;
    };
    struct Case {
        OXHostMode mode;
        int depth;
    };
    for (const Case c : { Case { OXHostMode::Grey, 8 }, Case { OXHostMode::Grey, 16 },
             Case { OXHostMode::Cmyk, 8 }, Case { OXHostMode::Cmyk, 16 },
             Case { OXHostMode::Lab, 8 }, Case { OXHostMode::Lab, 16 } }) {
        SCOPED_TRACE(std::string(modeName(c.mode)) + " " + std::to_string(c.depth));
        OXHostDocument doc = patternDocument(c.mode, c.depth, kWidth, kHeight, false);
        selectArea(doc, false);
        ASSERT_EQ(render(doc), 0);
        const OXHostDocument full = host().document();
        selectArea(doc, true);
        ASSERT_EQ(render(doc), 0);
        const OXHostDocument& out = host().document();
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int p = 0; p < doc.planes(); ++p) {
                    const int orig = doc.sample(x, y, p);
                    const int m = doc.maskValue(x, y);
                    const int expected
                        = int(std::lround(orig + (full.sample(x, y, p) - orig) * m / 255.0));
                    if (out.sample(x, y, p) != expected && ++wrong <= 5)
                        ADD_FAILURE() << "pixel " << x << ", " << y << " plane " << p << " mask "
                                      << m << ": document " << orig << ", fully selected "
                                      << full.sample(x, y, p) << ", got " << out.sample(x, y, p);
                }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(HostRenderTest, FailuresLeaveTheDocumentUntouched)
{
    struct Case {
        const char* name;
        int abortAfterCalls;
        int failAdvanceAt; // the advanceState call that fails
        bool nullData;
        int16_t expected;
        Selection selection = Selection::None;
    };
    // Only a document with a mask has its mask asked for, first; one tile is read, then
    // written back.
    const Case cases[] = {
        { "abort at the first poll", 0, -1, false, OX_RESULT_USER_CANCELLED },
        { "the mask's advanceState fails", -1, 0, false, OX_RESULT_MEMORY, Selection::Mask },
        { "a tile read's advanceState fails", -1, 0, false, OX_RESULT_MEMORY },
        { "the write-back's advanceState fails", -1, 1, false, OX_RESULT_MEMORY },
        { "the write-back's advanceState fails, after the mask", -1, 2, false, OX_RESULT_MEMORY,
            Selection::Mask },
        { "no inData", -1, -1, true, OX_RESULT_BAD_PARAMETERS },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newHost();
        host().options().abortAfterCalls = c.abortAfterCalls;
        host().options().advanceStateError = c.failAdvanceAt >= 0 ? OX_RESULT_MEMORY : 0;
        host().options().advanceStateErrorAfter = std::max(c.failAdvanceAt, 0);
        host().options().serveNullData = c.nullData;
        OXHostDocument doc = patternDocument(OXHostMode::Rgb, 8, 30, 20, false);
        select(doc, c.selection);
        EXPECT_EQ(render(doc), c.expected);
        EXPECT_TRUE(host().document() == doc);
        if (c.abortAfterCalls == 0) {
            EXPECT_EQ(host().abortCalls(), 1) << "polling stops with the first abort";
        }
    }
}

TEST_F(HostRenderTest, ProgressEndsCompleteAndAbortIsPolled)
{
    ASSERT_EQ(render(patternDocument(OXHostMode::Rgb, 8, 200, 150, false)), 0);
    const auto& progress = host().progress();
    ASSERT_FALSE(progress.empty());
    for (const auto& [done, total] : progress) {
        EXPECT_GT(total, 0);
        EXPECT_LE(done, total);
    }
    EXPECT_EQ(progress.back().first, progress.back().second);
    EXPECT_GE(host().abortCalls(), 1);
}

TEST_F(HostRenderTest, ACancelDuringTheTilesEndsThereAndTheHostKeepsTheOriginal)
{
    // A document of 3 x 2 tiles (2 x 2 inside the mask's bounds): the host answers its abort
    // from the moment it has served the chosen input or output tile. The plug-in asks for no
    // further tile and answers the user-cancel result; the host, which puts the document back
    // when Start fails, then holds the original exactly although tiles had been written.
    using Kind = OXHostServed::Kind;
    struct Case {
        const char* name;
        OXHostMode mode;
        int depth;
        bool mask;
        Kind kind;
        int tile; // the tile of that kind, from 1, after which the host aborts
    };
    const Case cases[] = {
        { "RGB 8, the read's second tile", OXHostMode::Rgb, 8, false, Kind::In, 2 },
        { "Lab 8, the read's fifth tile", OXHostMode::Lab, 8, false, Kind::In, 5 },
        { "RGB 8, the write-back's third tile", OXHostMode::Rgb, 8, false, Kind::Out, 3 },
        { "RGB 16 through a mask, the write-back's second tile", OXHostMode::Rgb, 16, true,
            Kind::Out, 2 },
        { "grey 8, the write-back's fifth tile", OXHostMode::Grey, 8, false, Kind::Out, 5 },
        { "CMYK 8, the write-back's third tile", OXHostMode::Cmyk, 8, false, Kind::Out, 3 },
        { "CMYK 16 through a mask, the write-back's third tile", OXHostMode::Cmyk, 16, true,
            Kind::Out, 3 },
        { "Lab 16, the write-back's fourth tile", OXHostMode::Lab, 16, false, Kind::Out, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newHost();
        OXHostDocument doc = patternDocument(c.mode, c.depth, 660, 340, false);
        if (c.mask)
            select(doc, Selection::Mask);
        int served[3] = {}; // by kind
        host().options().onServe = [&](const OXHostServed& s) {
            if (++served[int(s.kind)] == c.tile && s.kind == c.kind)
                host().options().abortAfterCalls = 0;
        };
        EXPECT_EQ(render(doc), OX_RESULT_USER_CANCELLED);
        EXPECT_TRUE(host().document() == doc) << "the document is not the original";
        EXPECT_EQ(served[int(c.kind)], c.tile) << "tiles were asked for after the abort";
        if (c.kind == Kind::In)
            EXPECT_EQ(served[int(Kind::Out)], 0) << "a cancelled read wrote tiles";
        else
            EXPECT_EQ(host().commits().size(), size_t(c.tile)) << "the tiles written were not "
                                                                  "all committed, so not undone";
    }
}

TEST_F(HostImageExchangeTest, ThreadedTileConversionEqualsTheSerialOneInEveryMode)
{
    // The plug-in converts the rows of tiles that change colour model, and reads those of a
    // source it keeps beside its result (here for the mask), on every processor the process may
    // use. Held to one processor (this thread's, which the plug-in's threads follow), it
    // converts them serially: both runs must give the same document, in every mode that
    // converts and in RGB 8, through a feathered mask.
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2)
        GTEST_SKIP() << "one processor: there is no threaded conversion to compare";
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    struct Affinity {
        const cpu_set_t& restore;
        ~Affinity() { sched_setaffinity(0, sizeof restore, &restore); }
    } restoreOnExit { all };
    const ModeDepth cases[] = { { OXHostMode::Rgb, 8 }, { OXHostMode::Grey, 8 },
        { OXHostMode::Grey, 16 }, { OXHostMode::Cmyk, 8 }, { OXHostMode::Cmyk, 16 },
        { OXHostMode::Lab, 8 }, { OXHostMode::Lab, 16 } };
    for (const ModeDepth& c : cases) {
        SCOPED_TRACE(std::string(modeName(c.mode)) + " " + std::to_string(c.depth));
        // 400 x 340: the mask's bounds make a tile of 320 rows and one of 16.
        OXHostDocument doc = patternDocument(c.mode, c.depth, 400, 340, false);
        select(doc, Selection::Mask);
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        ASSERT_EQ(render(doc), 0);
        const OXHostDocument serial = host().document();
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        ASSERT_EQ(render(doc), 0);
        EXPECT_FALSE(serial == doc) << "the render drew nothing";
        EXPECT_TRUE(host().document() == serial) << "threaded and serial conversions differ";
    }
}

TEST_F(HostImageExchangeTest, SelectionsWithoutPixelsAndOversizedDocuments)
{
    struct Case {
        const char* name;
        int width;
        bool emptyMask;
        bool rect; // a small rectangle selection
        int16_t expected;
        bool changes;
    };
    const Case cases[] = {
        { "an all-zero mask is success with nothing changed", 30, true, false, 0, false },
        { "a document wider than bitmaps may be is refused", 40000, false, false, OX_RESULT_MEMORY,
            false },
        { "a small selection of that document renders", 40000, false, true, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OXHostDocument doc = patternDocument(OXHostMode::Rgb, 8, c.width, 3, false);
        if (c.emptyMask) {
            doc.selection().kind = OXHostSelection::Kind::Mask;
            doc.selection().mask.assign(size_t(c.width) * 3, 0);
        }
        if (c.rect) {
            doc.selection().kind = OXHostSelection::Kind::Rect;
            doc.selection().rect = { 0, 35000, 3, 35040 };
        }
        EXPECT_EQ(render(doc), c.expected);
        EXPECT_EQ(host().document() == doc, !c.changes);
    }
}

TEST_F(HostImageExchangeTest, HostsThatCannotServeTheModesPlanesAreRefused)
{
    struct Case {
        const char* name;
        int16_t planes;
        int16_t layerPlanes;
    };
    const Case cases[] = {
        { "fewer planes than RGB has", 2, -1 },
        { "transparency after another number of colour planes", -1, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newHost();
        host().setDocument(patternDocument(OXHostMode::Rgb, 8, 8, 6, true));
        ASSERT_EQ(host().callSelector(OX_SELECTOR_PARAMETERS), 0);
        auto& record = *const_cast<FilterRecord*>(host().record());
        if (c.planes >= 0)
            record.planes = c.planes;
        if (c.layerPlanes >= 0)
            record.inLayerPlanes = c.layerPlanes;
        EXPECT_EQ(host().callSelector(OX_SELECTOR_START), OX_RESULT_BAD_PARAMETERS);
    }
}

TEST_F(HostImageExchangeTest, SixteenBitCoordinatesGiveTheSameResult)
{
    OXHostDocument doc = patternDocument(OXHostMode::Rgb, 8, 30, 20, false);
    select(doc, Selection::Rect);
    ASSERT_EQ(render(doc), 0);
    const OXHostDocument wide = host().document();
    newHost();
    host().options().bigDocument = false;
    ASSERT_EQ(render(doc), 0);
    EXPECT_TRUE(host().document() == wide);
    EXPECT_FALSE(host().document() == doc);
}

TEST_F(HostImageExchangeTest, RowsOfTilesWrittenBackAreGivenUpWithoutChangingTheResult)
{
    // Three rows of tiles, rows wide enough to span whole memory pages: once a row of tiles is
    // written back its rows of the bitmaps are given up, while the helpers still convert the
    // next row's tiles (with transparency the tiles are converted ahead into the host's
    // order). The document must be exactly the command's own result.
    for (const bool alpha : { false, true })
        for (const Selection s : { Selection::None, Selection::Mask }) {
            SCOPED_TRACE(
                std::string(alpha ? "with transparency, " : "opaque, ") + selectionName(s));
            OXHostDocument doc = patternDocument(OXHostMode::Rgb, 16, 700, 700, alpha);
            select(doc, s);
            ASSERT_EQ(render(doc), 0);
            const OXHostDocument expected = renderInProcess(doc, renderedArea(doc, s));
            EXPECT_FALSE(expected == doc) << "the render drew nothing";
            EXPECT_TRUE(host().document().samples() == expected.samples())
                << "differs from the command run in process";
        }
}

TEST_F(HostImageExchangeTest, NoMemoryAtAnyStepOfTheTilesIsAMemoryErrorAndTheDocumentStays)
{
    // Every block of 64 KiB and more (the bitmaps, the write-back's tile slots, the staged
    // tile copies, the host's own buffers) is refused from the n-th on, for each n up to the
    // count a whole render asks for, with the host's buffers out of reach so that the plug-in
    // takes its blocks from the heap. Each render either completes with the document a render
    // without refusals gives, or answers the memory error with the original document kept.
    struct Case {
        const char* name;
        OXHostMode mode;
        int depth;
        bool alpha;
        Selection selection;
        // Also answered for memory: a colour table the framework cannot make is reported as a
        // conversion it does not have, bad data to the host.
        int16_t alsoForMemory = OX_RESULT_MEMORY;
    };
    const Case cases[] = {
        { "RGB 16 with transparency, tiles converted ahead", OXHostMode::Rgb, 16, true,
            Selection::None },
        { "RGB 16 through a mask, tiles in the host's format", OXHostMode::Rgb, 16, false,
            Selection::Mask },
        { "CMYK 8 through a mask, unchanged samples kept", OXHostMode::Cmyk, 8, false,
            Selection::Mask },
        { "Lab 16, tiles converted ahead", OXHostMode::Lab, 16, false, Selection::None,
            OX_RESULT_BAD_PARAMETERS },
    };
    constexpr size_t kFrom = size_t(64) << 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 2 x 2 tiles, 321 pixels across, so that a write-back has rows of tiles to give up.
        OXHostDocument doc = patternDocument(c.mode, c.depth, 341, 330, c.alpha);
        select(doc, c.selection);
        newHost();
        host().memory().setBufferLimit(0);
        int blocks = 0;
        {
            const VL::Test::FailingAllocations counting(kFrom, INT_MAX);
            ASSERT_EQ(render(doc), 0);
            blocks = counting.asked();
        }
        const OXHostDocument rendered = host().document();
        ASSERT_FALSE(rendered == doc) << "the render drew nothing";
        ASSERT_GT(blocks, 0);
        for (int granted = 0; granted < blocks; ++granted) {
            SCOPED_TRACE("blocks granted: " + std::to_string(granted));
            newHost();
            host().memory().setBufferLimit(0);
            int16_t result = 0;
            int refused = 0;
            {
                const VL::Test::FailingAllocations failing(kFrom, granted);
                result = render(doc);
                refused = failing.refused();
            }
            if (result == 0) {
                EXPECT_TRUE(host().document() == rendered) << "a render went on without a block";
                continue;
            }
            EXPECT_GT(refused, 0) << "failed with memory to spare";
            EXPECT_TRUE(result == OX_RESULT_MEMORY || result == c.alsoForMemory) << result;
            EXPECT_TRUE(host().document() == doc) << "the document is not the original";
            // The memory is back: the next render of the same session completes.
            EXPECT_EQ(render(doc), 0);
            EXPECT_TRUE(host().document() == rendered) << "the render after the failure differs";
        }
    }
}

TEST_F(HostImageExchangeTest, TilesOfThreeHundredTwentyPixelsClippedAtTheEdges)
{
    struct Case {
        int width;
        int height;
        size_t tiles;
    };
    const Case cases[] = { { 1, 1, 1 }, { 321, 5, 2 }, { 5, 641, 3 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const OXHostDocument doc = patternDocument(OXHostMode::Rgb, 8, c.width, c.height, false);
        const size_t servedBefore = host().served().size();
        ASSERT_EQ(render(doc), 0);
        EXPECT_TRUE(host().document() == renderInProcess(doc, { 0, 0, c.height, c.width }));
        // Counted during Start: the host serves the last output rectangle again for the
        // Continue call that empties it.
        size_t in = 0, out = 0;
        for (size_t i = servedBefore; i < host().served().size(); ++i) {
            const OXHostServed& s = host().served()[i];
            if (s.selector != OX_SELECTOR_START || s.kind == OXHostServed::Kind::Mask)
                continue;
            EXPECT_LE(s.rect.right - s.rect.left, 320);
            EXPECT_LE(s.rect.bottom - s.rect.top, 320);
            in += s.kind == OXHostServed::Kind::In ? 1 : 0;
            out += s.kind == OXHostServed::Kind::Out ? 1 : 0;
        }
        EXPECT_EQ(in, c.tiles);
        EXPECT_EQ(out, c.tiles);
    }
}

} // namespace
