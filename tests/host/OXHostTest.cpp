/*
 * Runs a filter host against a fake plug-in that inverts samples, and checks what passes between
 * the two. The usual path is to load the fake with a FakePluginConfig, give the host a document
 * and options, start a run, and then compare the host's records with expected values. Those
 * records are the selector calls, the rectangles served and committed, the problems reported and
 * the final document, while the fake's state shows the same run from the plug-in's side. Call and
 * problem records outlive the run, so the checks come after it. Expected documents are computed
 * here from the untouched original, independently of the host's own code.
 */
#include "OXHost.h"

#include "HostTestSupport_p.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ox_host_test {

/// The document with planes [0, planes) of every pixel inside `area` replaced by full scale
/// minus the sample: what the fake plug-in's inversion must give.
OXHostDocument inverted(const OXHostDocument& original, int planes, OXRect32 area)
{
    // The copy carries size, mode and selection along, and planes from `planes` up keep their
    // samples. Reading goes to the original, so the result does not depend on loop order. At full
    // scale 255 a sample of 200 becomes 55.
    OXHostDocument doc = original;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int p = 0; p < planes; ++p)
                doc.setSample(x, y, p, uint16_t(doc.fullScale() - original.sample(x, y, p)));
    return doc;
}

// The order is top, left, bottom, right, so height comes before width; bottom and right are
// exclusive.
OXRect32 whole(const OXHostDocument& doc) { return rect32(0, 0, doc.height(), doc.width()); }

// Gives the calls in the order they were made. The host's list grows over successive runs, so a
// test that runs twice sees both sequences joined.
std::vector<int> selectors(const OXHost& host)
{
    std::vector<int> list;
    for (const OXHostCall& call : host.calls())
        list.push_back(call.selector);
    return list;
}

// Matches a fragment rather than the full message, so that the wording around it, such as sizes or
// addresses, can vary.
bool anyProblemContains(const OXHost& host, const std::string& text)
{
    for (const std::string& problem : host.problems())
        if (problem.find(text) != std::string::npos)
            return true;
    return false;
}

// Keeps the serving order and repeated rectangles, because the tests compare whole sequences and a
// tile may rightly be served twice.
std::vector<OXRect32> servedRects(const OXHost& host, OXHostServed::Kind kind)
{
    std::vector<OXRect32> rects;
    for (const OXHostServed& served : host.served())
        if (served.kind == kind)
            rects.push_back(served.rect);
    return rects;
}

// The plain run from the menu: selectors 1 to 5 once each, with every call returning 0. The
// default fake inverts the three colour planes over the whole document, and the recorded
// descriptor must say so.
TEST(OXHostTest, MenuRunCallsTheSelectorsInOrderAndInvertsTheDocument)
{
    OXHost host;
    FakePluginApi fake = loadFake(host);
    const OXHostDocument original = patternDocument(OXHostMode::Rgb, 8, 5, 3, false);
    host.setDocument(original);
    // An arbitrary, recognisable number: finding it in the plug-in's state shows that the option
    // itself was passed on and not some default.
    host.options().maxSpace = 12345678;

    EXPECT_EQ(host.runMenu(), 0);

    EXPECT_EQ(selectors(host), (std::vector<int> { 1, 2, 3, 4, 5 }));
    for (const OXHostCall& call : host.calls())
        EXPECT_EQ(call.result, 0);
    EXPECT_EQ(host.document(), inverted(original, 3, whole(original)));
    EXPECT_EQ(fake.state()->maxSpaceOffered, 12345678);
    EXPECT_EQ(fake.state()->playInfo, OX_PLAY_SHOW_DIALOG);
    EXPECT_EQ(fake.state()->descriptorRead, 0);
    ASSERT_TRUE(host.recordedDescriptor());
    // Asserted before the next line dereferences the result, which is null when the key is absent.
    ASSERT_TRUE(host.recordedDescriptor()->find(oxhostKey("Invt")));
    EXPECT_TRUE(host.recordedDescriptor()->find(oxhostKey("Invt"))->boolean);
    EXPECT_EQ(host.record()->descriptorParameters->recordInfo, 0);
    // Has to run before problems() is read, so that whatever it reports is part of the list
    // checked next.
    host.checkLeaks();
    // The streamed front() is evaluated only when the expectation fails, that is when the list has
    // an element, so an empty list is not touched.
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

// Runs one small document per mode and depth, with and without a transparency plane. The record
// must describe the planes correctly, and the buffers must hold just the planes the plug-in asked
// for.
TEST(OXHostTest, EveryModeAndDepthIsServedAndCommittedPlaneByPlane)
{
    struct Case {
        OXHostMode mode;
        int depth;
        bool transparency;
        bool includeAlpha;
        int16_t hostMode;
    };
    const Case cases[] = { { OXHostMode::Grey, 8, false, false, OX_MODE_GREY },
        { OXHostMode::Rgb, 8, true, false, OX_MODE_RGB },
        { OXHostMode::Rgb, 8, true, true, OX_MODE_RGB },
        { OXHostMode::Cmyk, 8, false, false, OX_MODE_CMYK },
        { OXHostMode::Lab, 8, true, false, OX_MODE_LAB },
        { OXHostMode::Grey, 16, true, true, OX_MODE_GREY16 },
        { OXHostMode::Rgb, 16, false, false, OX_MODE_RGB48 },
        { OXHostMode::Cmyk, 16, true, false, OX_MODE_CMYK64 },
        { OXHostMode::Lab, 16, false, false, OX_MODE_LAB48 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.hostMode << " alpha " << c.transparency
                                        << " inverted " << c.includeAlpha);
        OXHost host;
        FakePluginConfig config {};
        config.includeAlpha = c.includeAlpha;
        loadFake(host, config);
        const OXHostDocument original = patternDocument(c.mode, c.depth, 6, 5, c.transparency);
        host.setDocument(original);

        ASSERT_EQ(host.runMenu(), 0);

        const FilterRecord* rec = host.record();
        EXPECT_EQ(rec->imageMode, c.hostMode);
        // `planes` counts the transparency plane too, while inLayerPlanes below counts the colour
        // planes and is 0 when there is no transparency.
        EXPECT_EQ(rec->planes, original.planes());
        EXPECT_EQ(rec->inTransparencyMask, c.transparency ? 1 : 0);
        EXPECT_EQ(rec->inLayerPlanes, c.transparency ? original.colorPlanes() : 0);
        // The number of planes the fake inverts. Rgb with transparency has 4 planes: 3 change
        // without includeAlpha, and all 4 with it. An alpha plane left out must come back
        // unaltered.
        const int changed = original.colorPlanes() + (c.includeAlpha ? 1 : 0);
        EXPECT_EQ(host.document(), inverted(original, changed, whole(original)));
        const int bytes = c.depth / 8;
        for (const OXHostServed& served : host.served()) {
            // Masks are not made of document planes, so the plane range and row size below do not
            // apply to them.
            if (served.kind == OXHostServed::Kind::Mask)
                continue;
            EXPECT_EQ(served.loPlane, 0);
            // The plane range is inclusive at both ends, hence the minus one.
            EXPECT_EQ(served.hiPlane, changed - 1);
            // Rows are longer than their pixels by three samples of padding, counted in samples
            // and not bytes. A rectangle 6 pixels wide with 3 planes at 16 bits takes (6 * 3 + 3)
            // * 2 = 42 bytes per row.
            EXPECT_EQ(
                served.rowBytes, ((served.rect.right - served.rect.left) * changed + 3) * bytes);
        }
        EXPECT_TRUE(host.problems().empty());
    }
}

// Checks the packing of samples in storage: 8-bit documents use one byte each, 16-bit ones two,
// and samples() widens both to uint16_t in storage order.
TEST(OXHostTest, DocumentsHoldSamplesAtTheirOwnDepth)
{
    struct Case {
        OXHostMode mode;
        int depth;
        bool transparency;
    };
    const Case cases[] = { { OXHostMode::Grey, 8, false }, { OXHostMode::Rgb, 8, true },
        { OXHostMode::Cmyk, 16, false }, { OXHostMode::Lab, 16, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, " << c.transparency);
        OXHostDocument doc(c.mode, c.depth, 7, 3, c.transparency);
        // Storage has no padding between rows. For Cmyk at 16 bits without transparency that makes
        // 7 * 3 * 4 * 2 = 168 bytes.
        EXPECT_EQ(doc.storage().size(), size_t(7 * 3 * doc.planes() * c.depth / 8));
        // Both ends of the range, the last sample included.
        doc.setSample(6, 2, doc.planes() - 1, uint16_t(doc.fullScale()));
        // One below full scale, so that the first sample can be told from the last and a mix-up of
        // the two ends would show.
        doc.setSample(0, 0, 0, uint16_t(doc.fullScale() - 1));
        EXPECT_EQ(doc.sample(6, 2, doc.planes() - 1), doc.fullScale());
        EXPECT_EQ(doc.sample(0, 0, 0), doc.fullScale() - 1);
        const std::vector<uint16_t> all = doc.samples();
        ASSERT_EQ(all.size(), size_t(7 * 3 * doc.planes()));
        EXPECT_EQ(all.front(), doc.fullScale() - 1);
        EXPECT_EQ(all.back(), doc.fullScale());
        // Everything but the two samples written must still be 0. This shows both that a new
        // document starts zeroed and that neither write spilled into a neighbour.
        EXPECT_EQ(std::count(all.begin(), all.end(), 0), std::ptrdiff_t(all.size() - 2));
    }
}

// maskRow and maskValue are two ways to the same answer, a run of columns or a single pixel, and
// must agree wherever the selection lies. Rectangles that stick out on either side check the
// clipping of the row form.
TEST(OXHostTest, MaskRowsAgreeWithTheMaskValueOfEachPixel)
{
    // Rows of an 8 x 5 document read whole, from a middle column and as a single pixel, under
    // every kind of selection: rectangles inside, across either side, outside and empty.
    struct Case {
        const char* name;
        OXHostSelection::Kind kind;
        OXRect32 rect;
    };
    // Rectangles are top, left, bottom, right on a document 8 wide and 5 high. So "across the
    // left" starts at column -3, and "across the right" ends at row 9 and column 12, past both
    // edges.
    const Case cases[] = { { "none", OXHostSelection::Kind::None, {} },
        { "inside", OXHostSelection::Kind::Rect, rect32(1, 2, 4, 6) },
        { "across the left", OXHostSelection::Kind::Rect, rect32(0, -3, 5, 2) },
        { "across the right", OXHostSelection::Kind::Rect, rect32(2, 5, 9, 12) },
        { "outside", OXHostSelection::Kind::Rect, rect32(0, 9, 5, 11) },
        { "empty", OXHostSelection::Kind::Rect, rect32(2, 4, 2, 4) },
        { "mask", OXHostSelection::Kind::Mask, {} } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OXHostDocument doc(OXHostMode::Rgb, 8, 8, 5, false);
        doc.selection().kind = c.kind;
        doc.selection().rect = c.rect;
        // The mask is filled for every kind, so the other kinds are tried with mask bytes present
        // as well. The multiplier makes neighbours differ, and values wrap at 256: entry 7 is 259
        // - 256 = 3.
        for (int i = 0; i < 8 * 5; ++i)
            doc.selection().mask.push_back(uint8_t(i * 37));
        for (int y = 0; y < 5; ++y)
            for (const auto& [from, count] : { std::pair { 0, 8 }, { 3, 4 }, { 7, 1 } }) {
                // One byte longer than asked for, as a guard. None of the forty mask bytes equals
                // 0x11, so in the mask case a byte copied too far cannot pass for the guard.
                std::vector<uint8_t> row(size_t(count) + 1, 0x11);
                doc.maskRow(from, y, count, row.data());
                for (int i = 0; i < count; ++i)
                    EXPECT_EQ(row[size_t(i)], doc.maskValue(from + i, y))
                        << "row " << y << ", column " << from + i;
                EXPECT_EQ(row.back(), 0x11) << "written past the row's end";
            }
    }
}

// With advanceState the plug-in walks through the tiles inside a single selector call. The host
// must write back the output of one tile before it fills the buffers for the next.
TEST(OXHostTest, AdvanceStateCommitsThePreviousTileBeforeServingTheNext)
{
    OXHost host;
    FakePluginConfig config {};
    // On a document 10 wide and 7 high, tiles of 4 give columns 0-4, 4-8 and 8-10 and rows 0-4 and
    // 4-7: six tiles, of which the right and bottom ones are smaller.
    config.tile = 4;
    loadFake(host, config);
    const OXHostDocument original = patternDocument(OXHostMode::Rgb, 16, 10, 7, false);
    host.setDocument(original);

    ASSERT_EQ(host.runMenu(), 0);

    // Row by row, clipped at the right and bottom edges; the last tile is still asked for when
    // Start returns, so it is served once more for the Continue that empties the rectangles.
    const std::vector<OXRect32> tiles
        = { rect32(0, 0, 4, 4), rect32(0, 4, 4, 8), rect32(0, 8, 4, 10), rect32(4, 0, 7, 4),
              rect32(4, 4, 7, 8), rect32(4, 8, 7, 10), rect32(4, 8, 7, 10) };
    EXPECT_EQ(servedRects(host, OXHostServed::Kind::In), tiles);
    EXPECT_EQ(servedRects(host, OXHostServed::Kind::Out), tiles);
    // The comparison includes the repeated last tile, so a serving without its commit, or commits
    // in another order, would fail here.
    EXPECT_EQ(host.commits(), tiles);
    size_t index = 0;
    for (const OXHostServed& served : host.served())
        if (served.kind == OXHostServed::Kind::Out) {
            SCOPED_TRACE(index);
            // The output served at position n must have seen exactly n commits: none before the
            // first tile, one before the second. A larger gap would mean that a tile was served
            // before its predecessor was written back.
            EXPECT_EQ(served.committedBefore, index);
            EXPECT_EQ(served.selector,
                index + 1 < tiles.size() ? OX_SELECTOR_START : OX_SELECTOR_CONTINUE);
            ++index;
        }
    // The last tile is committed twice, yet it must come out inverted once and not turned back to
    // its original samples.
    EXPECT_EQ(host.document(), inverted(original, 3, whole(original)));
}

// The other way to walk the tiles: the plug-in sets the next rectangles and returns, and the host
// serves them ahead of the following Continue. Work ends when a Continue leaves the rectangles
// empty.
TEST(OXHostTest, ContinueDrivenPluginGetsEachTileBeforeItsContinueCall)
{
    OXHost host;
    FakePluginConfig config {};
    // The document is 7 wide and 4 high, so the columns split as 3, 3 and 1 and the rows as 3 and
    // 1.
    config.tile = 3;
    config.useContinue = 1;
    FakePluginApi fake = loadFake(host, config);
    const OXHostDocument original = patternDocument(OXHostMode::Cmyk, 8, 7, 4, false);
    host.setDocument(original);

    ASSERT_EQ(host.runMenu(), 0);

    // 3 x 2 tiles: Start asks for the first, each Continue processes one and asks for the next.
    EXPECT_EQ(selectors(host), (std::vector<int> { 1, 2, 3, 4, 4, 4, 4, 4, 4, 5 }));
    EXPECT_EQ(fake.state()->continueCalls, 6);
    EXPECT_EQ(host.commits().size(), 6u);
    EXPECT_EQ(host.document(), inverted(original, 4, whole(original)));
    EXPECT_EQ(host.progress().back(), std::make_pair(6, 6));
    EXPECT_TRUE(host.problems().empty());
}

// A replay takes its settings from a descriptor, a repeat from the data handle the plug-in left
// behind. Both start at selector 2, as no fresh parameters are asked for.
TEST(OXHostTest, RepeatAndReplayKeepTheDataHandleAndReadTheDescriptor)
{
    OXHost host;
    FakePluginApi fake = loadFake(host);
    const OXHostDocument original = patternDocument(OXHostMode::Rgb, 8, 4, 4, false);
    host.setDocument(original);

    OXHostDescriptor copy;
    OXHostDescriptorItem item;
    item.key = oxhostKey("Invt");
    item.type = OX_DESCRIPTOR_BOOLEAN;
    // The opposite of what the menu run records. With inversion off the document must stay as it
    // was, so a descriptor that was ignored would show in the samples.
    item.boolean = false;
    copy.items.push_back(item);
    ASSERT_EQ(host.runReplay(copy, OX_PLAY_NO_DIALOG), 0);
    EXPECT_EQ(selectors(host), (std::vector<int> { 2, 3, 4, 5 }));
    EXPECT_EQ(fake.state()->descriptorRead, 1);
    EXPECT_EQ(fake.state()->playInfo, OX_PLAY_NO_DIALOG);
    EXPECT_EQ(host.descriptors().lastKeyArray().size(), 5u);
    EXPECT_EQ(host.document(), original);
    // Noted before the repeat so that the handle can be compared afterwards: the host must pass on
    // the same one and not release or replace it between runs.
    const intptr_t data = host.data();
    ASSERT_NE(data, 0);

    // The repeat hands over no descriptor: the plug-in takes "copy" from its data handle.
    ASSERT_EQ(host.runRepeat(), 0);
    // The calls of both runs, since the list is not cleared in between.
    EXPECT_EQ(selectors(host), (std::vector<int> { 2, 3, 4, 5, 2, 3, 4, 5 }));
    EXPECT_EQ(host.data(), data);
    // Was 1 after the replay. Back at 0, it shows that `invert` below did not come from a
    // descriptor read again.
    EXPECT_EQ(fake.state()->descriptorRead, 0);
    EXPECT_EQ(fake.state()->invert, 0);
    EXPECT_EQ(host.document(), original);
    host.checkLeaks();
    EXPECT_TRUE(host.problems().empty());
}

// Records in one host, saves, and replays in another, so that integers, large unsigned counts,
// floats and text have to survive the file as well as the plug-in's reading.
TEST(OXHostTest, RecordedDescriptorReplaysEveryValueTypeThroughAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("action.json");
    const OXHostDocument original = patternDocument(OXHostMode::Lab, 16, 3, 3, false);
    FakePluginConfig config {};
    config.extraKeys = 1;
    QString error;
    {
        OXHost host;
        loadFake(host, config);
        host.setDocument(original);
        ASSERT_EQ(host.runMenu(), 0);
        ASSERT_TRUE(host.recordedDescriptor());
        ASSERT_TRUE(host.recordedDescriptor()->save(path, error)) << error.toStdString();
    }
    OXHost host;
    FakePluginApi fake = loadFake(host, config);
    host.setDocument(original);
    const auto loaded = OXHostDescriptor::load(path, error);
    ASSERT_TRUE(loaded) << error.toStdString();

    ASSERT_EQ(host.runReplay(*loaded, OX_PLAY_SHOW_DIALOG), 0);

    const FakePluginState* state = fake.state();
    EXPECT_EQ(state->playInfo, OX_PLAY_SHOW_DIALOG);
    EXPECT_EQ(state->invert, 1);
    EXPECT_EQ(state->extraInteger, -7);
    // Larger than a signed 32-bit integer can hold (2147483647), so a count read or stored as
    // signed would come out different.
    EXPECT_EQ(state->extraCount, 4000000000u);
    // An exact comparison: the file must keep enough digits to give back the same double.
    EXPECT_EQ(state->extraFloat, 0.1);
    // Holds a byte outside ASCII and quotation marks, which the file has to encode and escape. The
    // hexadecimal escape stops at the space, which is no hexadecimal digit.
    EXPECT_STREQ(state->extraText, "caf\xe9 \"x\"");
    EXPECT_EQ(host.document(), inverted(original, 3, whole(original)));
    // The replay records anew, and the outcome must equal what was loaded, so that saving and
    // replaying again changes nothing.
    EXPECT_EQ(*host.recordedDescriptor(), *loaded);
    host.checkLeaks();
    EXPECT_TRUE(host.problems().empty());
}

// A document alone is not enough for a run. Each entry point throws before a call is logged, which
// the empty call list at the end confirms.
TEST(OXHostTest, RunsWithoutAPlugInAreRefused)
{
    OXHost host;
    host.setDocument(patternDocument(OXHostMode::Rgb, 8, 2, 2, false));
    EXPECT_THROW(host.runAbout(), std::logic_error);
    EXPECT_THROW(host.runMenu(), std::logic_error);
    EXPECT_THROW(host.callSelector(OX_SELECTOR_FINISH), std::logic_error);
    EXPECT_TRUE(host.calls().empty());
}

// About stands apart from the filter sequence: selector 0 is the one call made, it needs no
// document, and the plug-in gets the window handle from the options.
TEST(OXHostTest, AboutGetsTheWindowAndNoFilterRecord)
{
    OXHost host;
    FakePluginApi fake = loadFake(host);
    host.options().windowHandle = 0x1234;

    EXPECT_EQ(host.runAbout(), 0);

    EXPECT_EQ(selectors(host), std::vector<int> { 0 });
    EXPECT_EQ(fake.state()->aboutCalls, 1);
    EXPECT_EQ(fake.state()->aboutWindow, 0x1234);
}

// Sends a number outside the 0 to 5 of the normal sequence straight to the plug-in. The fake
// answers 0, and the host must neither commit anything nor report a problem.
TEST(OXHostTest, UnknownSelectorLeavesTheDocumentAlone)
{
    OXHost host;
    loadFake(host);
    const OXHostDocument original = patternDocument(OXHostMode::Grey, 8, 3, 2, false);
    host.setDocument(original);

    EXPECT_EQ(host.callSelector(9), 0);

    // The braces make a list with the single element 9, not nine elements.
    EXPECT_EQ(selectors(host), std::vector<int> { 9 });
    EXPECT_EQ(host.document(), original);
    host.checkLeaks();
    EXPECT_TRUE(host.problems().empty());
}

// Blending may be done by the plug-in, which is given the mask, or by the host on commit. Both
// ways must give the same samples, for floating and ordinary selections alike.
TEST(OXHostTest, MaskSelectionBlendsThroughTheMaskWhetherHostOrPluginMasks)
{
    // Column 0 and row 4 unselected, so the filter rectangle is the mask's bounds.
    const int width = 6, height = 5;
    std::vector<uint8_t> mask(width * height);
    // Cycles through three strengths by (x + y) % 3: 0, 127 and 2 * 127 + 1 = 255. So unselected,
    // partly selected and fully selected pixels all occur.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask[y * width + x]
                = (x == 0 || y == 4) ? 0 : uint8_t((x + y) % 3 * 127 + (x + y) % 3 / 2);
    OXHostDocument original = patternDocument(OXHostMode::Rgb, 8, width, height, false);
    original.selection().kind = OXHostSelection::Kind::Mask;
    original.selection().mask = mask;

    OXHostDocument expected = original;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int p = 0; p < 3; ++p) {
                // A weighted mean of the sample and its inverse, where adding 127 rounds to the
                // nearest value. With o = 200 and m = 127 it is (200 * 128 + 55 * 127 + 127) / 255
                // = 128.
                const int o = original.sample(x, y, p);
                const int m = mask[y * width + x];
                expected.setSample(x, y, p, uint16_t((o * (255 - m) + (255 - o) * m + 127) / 255));
            }

    for (const bool selfMask : { false, true })
        for (const bool floating : { false, true }) {
            SCOPED_TRACE(
                testing::Message() << "plug-in masks " << selfMask << " floating " << floating);
            OXHost host;
            FakePluginConfig config {};
            config.selfMask = selfMask;
            config.requestMask = 1;
            config.tile = 2;
            loadFake(host, config);
            OXHostDocument doc = original;
            doc.selection().floating = floating;
            host.setDocument(doc);
            // `expected` is shared by the four runs, so its flag has to follow the document of the
            // current one before the two are compared.
            expected.selection().floating = floating;

            ASSERT_EQ(host.runMenu(), 0);

            const FilterRecord* rec = host.record();
            EXPECT_EQ(rec->haveMask, 1);
            EXPECT_EQ(rec->isFloating, floating ? 1 : 0);
            // Column 0 and row 4 are cut off, which leaves rows 0 to 3 and columns 1 to 5.
            EXPECT_EQ(rec->bigDocumentData->filterRect32, rect32(0, 1, 4, 6));
            EXPECT_EQ(host.document(), expected);
            // The whole-image mask is served afresh with every tile, after its own first call.
            EXPECT_EQ(servedRects(host, OXHostServed::Kind::Mask).size(),
                servedRects(host, OXHostServed::Kind::In).size() + 1);
            EXPECT_TRUE(host.problems().empty());
        }
}

// A rectangular selection reaches the plug-in as the filter rectangle alone, with haveMask 0 and
// no mask data. Protecting the pixels around it is therefore the host's task at commit.
TEST(OXHostTest, RectangleSelectionProtectsEverythingOutsideIt)
{
    OXHost host;
    FakePluginConfig config {};
    config.wholeImage = 1; // writes every pixel; the host keeps those outside the selection
    loadFake(host, config);
    OXHostDocument original = patternDocument(OXHostMode::Rgb, 8, 7, 6, false);
    original.selection().kind = OXHostSelection::Kind::Rect;
    original.selection().rect = rect32(1, 2, 4, 6);
    host.setDocument(original);

    ASSERT_EQ(host.runMenu(), 0);

    const FilterRecord* rec = host.record();
    EXPECT_EQ(rec->haveMask, 0);
    EXPECT_EQ(rec->maskData, nullptr);
    EXPECT_EQ(rec->filterRect.top, 1);
    EXPECT_EQ(rec->filterRect.left, 2);
    EXPECT_EQ(rec->filterRect.bottom, 4);
    EXPECT_EQ(rec->filterRect.right, 6);
    EXPECT_EQ(host.document(), inverted(original, 3, rect32(1, 2, 4, 6)));
}

// A cancelled run must look as if it had not happened: the document is back to its original
// samples and no descriptor is kept.
TEST(OXHostTest, AbortEndsTheRunAndRestoresTheDocument)
{
    struct Case {
        const char* name;
        int afterCalls;
        int afterMs;
        int expectedAbortCalls;
    };
    // A value of -1 turns a limit off. After two calls answered with "go on" the third one aborts,
    // hence 3; a time limit of 0 ms has already passed at the first call, hence 1.
    const Case cases[] = { { "after two calls", 2, -1, 3 }, { "at once by time", -1, 0, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OXHost host;
        FakePluginConfig config {};
        config.tile = 2;
        loadFake(host, config);
        const OXHostDocument original = patternDocument(OXHostMode::Rgb, 8, 8, 8, false);
        host.setDocument(original);
        host.options().abortAfterCalls = c.afterCalls;
        host.options().abortAfterMs = c.afterMs;

        EXPECT_EQ(host.runMenu(), OX_RESULT_USER_CANCELLED);

        // The failure in Start ends the sequence, so neither Continue nor Finish is called.
        EXPECT_EQ(selectors(host), (std::vector<int> { 1, 2, 3 }));
        EXPECT_EQ(host.abortCalls(), c.expectedAbortCalls);
        // Shows that output had already reached the document, so the equality below proves a real
        // restoration and not just an untouched document.
        EXPECT_FALSE(host.commits().empty());
        EXPECT_EQ(host.document(), original);
        EXPECT_FALSE(host.recordedDescriptor());
    }
}

// The first three calls of advanceState succeed and the fourth returns the chosen error, which
// must come out as the result of the run. The 6 x 6 document has nine tiles of 2, so the walk is
// cut short.
TEST(OXHostTest, AnAdvanceStateErrorIsAnsweredAfterTheGivenCallsAndTheDocumentRestored)
{
    OXHost host;
    FakePluginConfig config {};
    config.tile = 2;
    loadFake(host, config);
    const OXHostDocument original = patternDocument(OXHostMode::Rgb, 8, 6, 6, false);
    host.setDocument(original);
    host.options().advanceStateError = OX_RESULT_MEMORY;
    host.options().advanceStateErrorAfter = 3;

    EXPECT_EQ(host.runMenu(), OX_RESULT_MEMORY);

    EXPECT_EQ(selectors(host), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(host.advanceStateCalls(), 4);
    // Three tiles were served; the failing call still committed the third one's output.
    EXPECT_EQ(servedRects(host, OXHostServed::Kind::In).size(), 3u);
    EXPECT_EQ(host.commits().size(), 3u);
    EXPECT_EQ(host.document(), original);
    EXPECT_FALSE(host.recordedDescriptor());
}

// Undo data is kept by tile and not as a copy of the whole document. The test checks that it is
// enough to restore after an abort and that untouched tiles add nothing to it.
TEST(OXHostTest, OnlyTheTilesAnOutputReachesAreKeptAndAFailedRunPutsThemBack)
{
    // Outputs of 100 pixels cross the host's 256-pixel undo tiles; the selection leaves whole
    // tiles untouched.
    const OXRect32 selection = rect32(10, 30, 290, 300);
    // Counts all planes, transparency included, although the fake inverts just the four colour
    // planes: an undo tile holds whole pixels.
    const auto tileBytes = [](const OXHostDocument& doc, int rows, int columns) {
        return size_t(rows) * size_t(columns) * size_t(doc.planes()) * size_t(doc.depth() / 8);
    };
    struct Case {
        const char* name;
        int abortAfterCalls;
    };
    // The selection is covered by 3 x 3 outputs, with rows ending at 110, 210 and 290. Going on
    // for seven calls lets the run pass row 256 and so reach the second row of undo tiles before
    // it stops.
    const Case cases[] = { { "aborted in the last row of tiles", 7 }, { "finished", -1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OXHost host;
        FakePluginConfig config {};
        config.tile = 100;
        loadFake(host, config);
        OXHostDocument original = patternDocument(OXHostMode::Cmyk, 16, 600, 300, true);
        original.selection().kind = OXHostSelection::Kind::Rect;
        original.selection().rect = selection;
        host.setDocument(original);
        host.options().abortAfterCalls = c.abortAfterCalls;

        const int16_t result = host.runMenu();

        ASSERT_FALSE(host.commits().empty());
        if (c.abortAfterCalls >= 0) {
            EXPECT_EQ(result, OX_RESULT_USER_CANCELLED);
            EXPECT_EQ(host.document(), original);
            // The kept bytes can still be read after the run has ended, even when it was rolled
            // back.
            EXPECT_GT(host.keptUndoBytes(), 0u);
        } else {
            ASSERT_EQ(result, 0);
            EXPECT_EQ(host.document(), inverted(original, 4, selection));
            // The tiles of rows 0..255 and 256..299 from column 0 to 511; columns 512 on
            // are outside the selection.
            EXPECT_EQ(host.keptUndoBytes(), tileBytes(original, 300, 512));
        }
        EXPECT_LT(host.keptUndoBytes(), original.storage().size());
    }
}

TEST(OXHostTest, SixteenBitResultsAboveFullScaleAreClippedAndReported)
{
    // The fake plug-in inverts: a source sample above full scale wraps round into a result
    // above it, which the host clips; 0 inverts to full scale itself, which is kept.
    OXHost host;
    FakePluginConfig config {};
    config.tile = 3;
    loadFake(host, config);
    OXHostDocument original = patternDocument(OXHostMode::Rgb, 16, 5, 4, false);
    // The two ends of the range: 40000 lies above the 16-bit full scale of 32768 and must be
    // clipped after inversion, while 0 gives exactly 32768 and must pass.
    original.setSample(3, 2, 1, 40000);
    original.setSample(4, 3, 2, 0);
    host.setDocument(original);

    ASSERT_EQ(host.runMenu(), 0);

    OXHostDocument expected = inverted(original, 3, whole(original));
    // inverted() wraps just as the fake does: 32768 - 40000 = -7232, which as uint16_t is 58304.
    // The host's clipped value has to be put in its place.
    expected.setSample(3, 2, 1, 32768);
    EXPECT_EQ(host.document(), expected);
    EXPECT_EQ(host.document().sample(4, 3, 2), 32768);
    EXPECT_TRUE(anyProblemContains(host, "held 16-bit samples above 32768"));
}

// Turns on one fault of the fake at a time and looks for the host's message. Several faults leave
// the result at 0, so the problem list is where they show.
TEST(OXHostTest, PluginFaultsAreReportedAsProblems)
{
    struct Case {
        const char* name;
        // A pointer to member picks the switch to set, so that one loop can serve every fault.
        int32_t FakePluginConfig::*fault;
        const char* problem;
        int16_t result;
    };
    const Case cases[] = {
        { "leaked handle", &FakePluginConfig::leakHandle, "was never disposed", 0 },
        { "leaked buffer", &FakePluginConfig::leakBuffer, "was never freed", 0 },
        { "handle left locked", &FakePluginConfig::leaveLocked, "still locked", 0 },
        { "unlocked twice", &FakePluginConfig::unlockTwice, "which was not locked", 0 },
        { "write into padding", &FakePluginConfig::writePadding, "wrote past the pixels", 0 },
        { "advanceState in Finish", &FakePluginConfig::advanceInFinish, "only Start and Continue",
            OX_RESULT_BAD_PARAMETERS },
        { "rectangle outside the image", &FakePluginConfig::askOutsideImage,
            "lies outside the image", OX_RESULT_BAD_PARAMETERS },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OXHost host;
        FakePluginConfig config {};
        // Reads as config.*(c.fault), because the plain dot binds tighter than the member pointer
        // operator.
        config.*c.fault = 1;
        loadFake(host, config);
        const OXHostDocument original = patternDocument(OXHostMode::Rgb, 8, 5, 5, false);
        host.setDocument(original);

        EXPECT_EQ(host.runMenu(), c.result);
        // Needed before the search below, since leaks can be judged once the run is over and the
        // plug-in has had its chance to release things.
        host.checkLeaks();

        EXPECT_TRUE(anyProblemContains(host, c.problem));
        // Restoration is checked for a run that failed before Finish; the fault raised in Finish
        // itself is left out.
        if (c.result != 0 && host.calls().back().selector != OX_SELECTOR_FINISH) {
            EXPECT_EQ(host.document(), original);
        }
    }
}

// The 16-bit coordinates end at 32767. The 40000 columns are reached in full when the host offers
// the 32-bit fields and the plug-in uses them; otherwise columns from 32767 on keep their original
// samples.
TEST(OXHostTest, BigDocumentsUseThe32BitFieldsOnlyWhenBothSidesAgree)
{
    struct Case {
        const char* name;
        bool offered;
        bool used;
        int reached;
    };
    const int width = 40000;
    const Case cases[] = { { "offered and used", true, true, width },
        { "offered, not used", true, false, 32767 }, { "not offered", false, true, 32767 } };
    const OXHostDocument original = patternDocument(OXHostMode::Grey, 8, width, 1, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OXHost host;
        FakePluginConfig config {};
        config.tile = 4096;
        config.use32Bit = c.used;
        loadFake(host, config);
        host.options().bigDocument = c.offered;
        host.setDocument(original);

        ASSERT_EQ(host.runMenu(), 0);

        // The old field stays at its limit in all three cases, including the one where the 32-bit
        // fields carry the true width.
        EXPECT_EQ(host.record()->imageSize.h, 32767);
        EXPECT_EQ(host.document(), inverted(original, 1, rect32(0, 0, 1, c.reached)));
    }
}

// A suite is found by name and version together. The fake asks for version 2, which is registered
// in the second pass alone.
TEST(OXHostTest, BasicSuiteFindsOnlyRegisteredSuites)
{
    static const int suiteTable = 0;
    for (const bool registered : { false, true }) {
        SCOPED_TRACE(registered);
        OXHost host;
        FakePluginConfig config {};
        config.suiteName = "OX Test Suite";
        config.suiteVersion = 2;
        FakePluginApi fake = loadFake(host, config);
        if (registered)
            host.registerSuite("OX Test Suite", 2, &suiteTable);
        // Registered in both passes, so a lookup that went by name and overlooked the version
        // would wrongly succeed in the first.
        host.registerSuite("OX Test Suite", 1, &suiteTable);
        host.setDocument(patternDocument(OXHostMode::Rgb, 8, 2, 2, false));

        ASSERT_EQ(host.runMenu(), 0);

        EXPECT_EQ(fake.state()->suiteFound, registered ? 1 : 0);
        host.checkLeaks();
        EXPECT_TRUE(host.problems().empty());
    }
}

TEST(OXHostTest, ColourServicesConvertIntoTheDocumentsSpace)
{
    struct Case {
        OXHostMode mode;
        std::vector<int16_t> blue;
    };
    // Blue (0, 0, 255): grey 0.114 * 255 = 29.07; CMYK complements: K' = 255, C' = M' = 0,
    // Y' = 255; Lab of sRGB blue under D50 (29.57, 68.30, -112.03, published with the
    // Bradford-adapted sRGB tables) stored as L * 2.55, a + 128, b + 128.
    const Case cases[]
        = { { OXHostMode::Rgb, { 0, 0, 255, 0 } }, { OXHostMode::Grey, { 29, 0, 0, 0 } },
              { OXHostMode::Cmyk, { 0, 0, 255, 255 } }, { OXHostMode::Lab, { 75, 196, 16, 0 } } };
    // Each pass converts the same blue into another document mode. For Lab the rounding gives
    // 29.57 * 2.55 = 75, 68.30 + 128 = 196 and -112.03 + 128 = 16.
    for (const Case& c : cases) {
        SCOPED_TRACE(oxhostColorPlanes(c.mode));
        OXHost host;
        FakePluginApi fake = loadFake(host);
        host.setDocument(patternDocument(c.mode, 8, 2, 2, false));

        ASSERT_EQ(host.runMenu(), 0);

        const FakePluginState* state = fake.state();
        EXPECT_EQ(state->colorResult, 0);
        // Four components are compared whatever the mode, so those a mode does not use must be 0.
        EXPECT_EQ(std::vector<int16_t>(state->colorComponents, state->colorComponents + 4), c.blue);
        EXPECT_EQ(state->badSizeResult, OX_RESULT_BAD_PARAMETERS);
    }
}

// Buffer procedures may be called from a plug-in's own thread while a selector call is running,
// unlike the progress callback in the next test. The count covers both threads.
TEST(OXHostThreadedTest, BufferProceduresServeARenderThreadDuringTheCall)
{
    OXHost host;
    FakePluginConfig config {};
    config.workerThread = 1;
    FakePluginApi fake = loadFake(host, config);
    host.setDocument(patternDocument(OXHostMode::Rgb, 8, 3, 3, false));

    ASSERT_EQ(host.runMenu(), 0);

    EXPECT_EQ(fake.state()->workerBuffers, 8);
    // The worker's eight and the scratch buffer of Start.
    EXPECT_EQ(host.memory().buffersAllocated(), 9u);
    host.checkLeaks();
    EXPECT_TRUE(host.problems().empty());
}

TEST(OXHostDeathTest, HostThreadCallbacksFromAnotherThreadStopTheProcess)
{
    // This style runs the test binary afresh for the child process instead of continuing from a
    // bare fork, which matters here because the fake starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    OXHost host;
    FakePluginConfig config {};
    config.workerThread = 2;
    loadFake(host, config);
    host.setDocument(patternDocument(OXHostMode::Rgb, 8, 3, 3, false));

    // The run takes place in the child, and the text is matched as a regular expression against
    // what the child writes to standard error.
    EXPECT_DEATH(host.runMenu(), "progressProc was called from a thread other than the host's");
}

// The fake keeps the record beyond its call and uses it later. Each kind of callback must notice
// this by itself and name itself in the message.
TEST(OXHostDeathTest, ARecordUsedAfterItsCallReturnedStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int32_t use;
        const char* message;
    };
    const Case cases[] = {
        { 0, "abortProc was called through a record whose selector call had returned" },
        { 1, "advanceState was called after its selector call had returned" },
        { 2,
            "bufferProcs->allocateProc was called through a record whose selector call had "
            "returned" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        OXHost host;
        FakePluginConfig config {};
        config.keepRecord = 1;
        FakePluginApi fake = loadFake(host, config);
        host.setDocument(patternDocument(OXHostMode::Rgb, 8, 2, 2, false));
        // Has to complete before the stored record is used, as it is the return from the selector
        // call that makes the record stale.
        ASSERT_EQ(host.runMenu(), 0);

        EXPECT_DEATH(fake.useStoredRecord(c.use), c.message);
    }
}

TEST(OXHostTest, ImageSizedBuffersAreKeptForTheNextBuffers)
{
    // An image-sized buffer the plug-in frees goes back into the host's pool, not to the
    // system: the next run's buffer of that size gets the same memory, and nothing counts as
    // live or leaked.
    OXHost host;
    FakePluginConfig config {};
    // 24 * 1048576 = 25165824 bytes, large enough to count as image-sized for the pool.
    config.scratchBytes = 24 << 20;
    FakePluginApi fake = loadFake(host, config);
    host.setDocument(patternDocument(OXHostMode::Rgb, 8, 4, 2, false));
    ASSERT_EQ(host.runMenu(), 0);
    // Copied out before the second run overwrites the state. It is an integer, so it can be
    // compared although the buffer has been freed.
    const uintptr_t first = fake.state()->scratchAddress;
    ASSERT_EQ(host.runMenu(), 0);
    // Without this, two runs that recorded no address would pass the equality below with 0 on both
    // sides.
    EXPECT_NE(first, 0u);
    EXPECT_EQ(fake.state()->scratchAddress, first);
    EXPECT_EQ(host.memory().liveBufferCount(), 0u);
    host.checkLeaks();
    EXPECT_TRUE(host.problems().empty());
}

#if defined(__SANITIZE_ADDRESS__)
// Built where the compiler defines __SANITIZE_ADDRESS__, because without AddressSanitizer a read
// through a stale pointer need not stop the process.
TEST(OXHostDeathTest, AStalePointerIsCaughtByAddressSanitizer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        int32_t readStaleInput;
        int32_t readStaleMask;
        int32_t scratchBytes; // read after it was freed when not 0
        const char* report;
    };
    // The first two reports are for memory given back to the allocator. A pooled buffer remains
    // allocated, so the sanitizer can catch its use only if the pool marks the memory as poisoned,
    // which gives a different report.
    const Case cases[] = {
        { "the previous tile's input", 1, 0, 0, "heap-use-after-free" },
        { "the first mask", 0, 1, 0, "heap-use-after-free" },
        { "an image-sized buffer kept in the pool", 0, 0, 24 << 20, "use-after-poison" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OXHost host;
        FakePluginConfig config {};
        config.readStaleInput = c.readStaleInput;
        config.readStaleMask = c.readStaleMask;
        // The fake must ask for the mask to hold a pointer to it, so the two switches go together.
        config.requestMask = c.readStaleMask;
        config.scratchBytes = c.scratchBytes;
        config.readStaleScratch = c.scratchBytes != 0 ? 1 : 0;
        // Splits the 4 x 2 document into two tiles, so that there is a previous tile whose input
        // can go stale.
        config.tile = 2;
        loadFake(host, config);
        OXHostDocument doc = patternDocument(OXHostMode::Rgb, 8, 4, 2, false);
        // A mask is handed out for a mask selection. Full strength everywhere keeps the whole
        // document selected, so both tiles are still processed.
        if (c.readStaleMask) {
            doc.selection().kind = OXHostSelection::Kind::Mask;
            doc.selection().mask.assign(4 * 2, 255);
        }
        host.setDocument(doc);

        EXPECT_DEATH(host.runMenu(), c.report);
    }
}
#endif

} // namespace
