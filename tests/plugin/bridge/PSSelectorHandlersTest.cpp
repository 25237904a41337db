// The built library driven through the stand-in host, as an image editor drives it.

#include "BridgeTestSupport_p.h"
#include "OXHost.h"
#include "OXHostColor.h"
#include "QtTestEnvironment.h"
#include "ScratchHomeEnvironment.h"
#include "TestPaths.h"
#include "WindowAnswerer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ps_selector_handlers_test {

// The library keeps its settings in the per-user store: every test of this program sees a
// scratch home instead of the real one. Made during static initialisation, before anything of
// Qt reads the environment.
::testing::Environment* const s_home
    = ::testing::AddGlobalTestEnvironment(new VL::Test::ScratchHomeEnvironment("pluginBridgeTest"));

/// The program's QApplication, on which the library runs its windows in a local loop, and
/// answers to them: every main window is accepted, every About dialog closed.
class AnsweredWindows : public VL::Test::QtTestEnvironment {
public:
    // The answerers exist from started() until TearDown(), and outside that span the null check
    // makes both counters answer 0. Within it the counts run over the whole program, so a test
    // compares a count with one taken earlier and expects no absolute number.
    int mainWindows() const { return m_main ? m_main->answered() : 0; }
    int aboutDialogs() const { return m_about ? m_about->answered() : 0; }

    // The order matters: the answerers work on the application's windows, so they are destroyed
    // before the base class takes down its part.
    void TearDown() override
    {
        m_main.reset();
        m_about.reset();
        QtTestEnvironment::TearDown();
    }

protected:
    // The answerers are made here and not in a constructor, because the environment object itself
    // is created during static initialisation, before main() has run and before there is an
    // application whose windows could be answered.
    void started() override
    {
        m_main = std::make_unique<VL::Test::WindowAnswerer>("VL::VLPluginMainWnd", "accept");
        // The about dialog only: a render's progress dialog is a QDialog too, and must not be
        // cancelled under the window's OK.
        m_about = std::make_unique<VL::Test::WindowAnswerer>("VL::GenericAboutDlg", "reject");
    }

private:
    std::unique_ptr<VL::Test::WindowAnswerer> m_main;
    std::unique_ptr<VL::Test::WindowAnswerer> m_about;
};

// googletest owns the registered environment and returns the pointer it was given, which makes the
// downcast valid. Environments are set up in the order of registration and torn down in reverse.
// As s_home is defined above this line, the scratch home is in place before the application starts
// and outlasts it.
AnsweredWindows* const s_windows
    = static_cast<AnsweredWindows*>(::testing::AddGlobalTestEnvironment(new AnsweredWindows));

// Serves two purposes: the library must answer it with 0 and change nothing, and calling it makes
// the host build a record without the library creating its handles.
constexpr int16_t kUnknownSelector = 7;

// Packs four characters with the first in the highest byte, so "c1Fx" becomes 0x63314678. Exactly
// four characters are read, which is why a shorter key is padded with a space, as in "Scl ".
uint32_t key(const char* code)
{
    // The cast to uint8_t comes first so that a character above 0x7F is not sign-extended into the
    // bytes above it.
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16)
        | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

/// The product's keys in registration order, each with a value for a replay (none is its
/// default) in the form the library writes it.
const OXHostDescriptorItem kReplayed[] = {
    { key("c1Fx"), OX_DESCRIPTOR_FLOAT, 0, 0, 3.5, false, {} },
    { key("c2Fx"), OX_DESCRIPTOR_FLOAT, 0, 0, 1.5, false, {} },
    { key("c1Fy"), OX_DESCRIPTOR_FLOAT, 0, 0, 2.5, false, {} },
    { key("c2Fy"), OX_DESCRIPTOR_FLOAT, 0, 0, 0.5, false, {} },
    { key("c1Px"), OX_DESCRIPTOR_FLOAT, 0, 0, 0.25, false, {} },
    { key("c2Px"), OX_DESCRIPTOR_FLOAT, 0, 0, -0.5, false, {} },
    { key("c1Py"), OX_DESCRIPTOR_FLOAT, 0, 0, 1.0, false, {} },
    { key("c2Py"), OX_DESCRIPTOR_FLOAT, 0, 0, -1.0, false, {} },
    { key("c1Sw"), OX_DESCRIPTOR_FLOAT, 0, 0, 0.125, false, {} },
    { key("c2Sw"), OX_DESCRIPTOR_FLOAT, 0, 0, -0.25, false, {} },
    { key("c1Sd"), OX_DESCRIPTOR_FLOAT, 0, 0, 0.375, false, {} },
    { key("c2Sd"), OX_DESCRIPTOR_FLOAT, 0, 0, 0.625, false, {} },
    { key("c1Av"), OX_DESCRIPTOR_BOOLEAN, 0, 0, 0, true, {} },
    { key("c2Av"), OX_DESCRIPTOR_BOOLEAN, 0, 0, 0, false, {} },
    { key("balX"), OX_DESCRIPTOR_FLOAT, 0, 0, 0.2, false, {} },
    { key("balY"), OX_DESCRIPTOR_FLOAT, 0, 0, -0.3, false, {} },
    { key("bend"), OX_DESCRIPTOR_FLOAT, 0, 0, 0.7, false, {} },
    { key("shap"), OX_DESCRIPTOR_INTEGER, 1, 0, 0, false, {} },
    { key("fuzz"), OX_DESCRIPTOR_FLOAT, 0, 0, 0.5, false, {} },
    { key("Scl "), OX_DESCRIPTOR_FLOAT, 0, 0, 0.8, false, {} },
    { key("Intn"), OX_DESCRIPTOR_INTEGER, 5, 0, 0, false, {} },
    { key("clrB"), OX_DESCRIPTOR_FLOAT, 0, 0, 0.5, false, {} },
    { key("crvC"), OX_DESCRIPTOR_TEXT, 0, 0, 0, false, "Curve color = (200,100,50,255)" },
    { key("bgnC"), OX_DESCRIPTOR_TEXT, 0, 0, 0, false, "Background color = (10,20,30,255)" },
    { key("czBg"), OX_DESCRIPTOR_BOOLEAN, 0, 0, 0, true, {} },
    { key("trBg"), OX_DESCRIPTOR_BOOLEAN, 0, 0, 0, true, {} },
    { key("prop"), OX_DESCRIPTOR_INTEGER, 1, 0, 0, false, {} },
};

// The expected value for the key list that the library hands to the host when it opens a
// descriptor. The order of kReplayed is kept, because the tests compare the two lists element by
// element.
std::vector<uint32_t> productKeys()
{
    std::vector<uint32_t> keys;
    for (const OXHostDescriptorItem& item : kReplayed)
        keys.push_back(item.key);
    return keys;
}

// Reads a field of a block in the machine's byte order. A field that would run past the end gives
// a zero value instead of an out-of-range read, so callers assert the size of the block first;
// otherwise a block that is too short could pass for one holding zeros.
template <typename T> T at(const std::vector<uint8_t>& bytes, size_t offset)
{
    // memcpy is used because the offset need not be aligned for T, and a cast pointer would then
    // be undefined behaviour.
    T value {};
    if (offset + sizeof value <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Gives a test a fresh host with the library loaded and an RGB document of 1000 x 600. Tests that
// need another document, or one per case, call newHost() again. The check for leaks and misuse
// runs at each such change and once more at the end.
class PluginEntryTest : public ::testing::Test {
protected:
    void SetUp() override { newHost(OXHostDocument(OXHostMode::Rgb, 8, 1000, 600, false)); }
    void TearDown() override { expectClean(); }

    /// Replaces the host (only one may exist) by a new one that has loaded the library.
    void newHost(const OXHostDocument& document, bool bigDocument = true)
    {
        // The old host is checked while it still exists, since its list of problems goes with it.
        // In a test that loops over cases, this is what checks the hosts of the earlier cases.
        if (m_host)
            expectClean();
        // The explicit reset is needed: assigning from make_unique alone would construct the new
        // host while the old one was still alive, and there may be only one.
        m_host.reset();
        m_host = std::make_unique<OXHost>();
        std::string error;
        ASSERT_TRUE(m_host->loadPlugin(OX_PLUGIN_PATH, error)) << error;
        m_host->options().bigDocument = bigDocument;
        m_host->setDocument(document);
    }
    /// The library leaked nothing and used the interface correctly so far.
    void expectClean()
    {
        // The leak check runs before the list of problems is read. Problems are added as non-fatal
        // failures, so one of them does not hide the rest.
        m_host->checkLeaks();
        for (const std::string& p : m_host->problems())
            ADD_FAILURE() << "host problem: " << p;
    }

    // The reference lasts until the next newHost(), which destroys the host behind it. The same
    // holds for what record() returns.
    OXHost& host() { return *m_host; }
    /// The record of the last run, as the host hands it over (the test plays the host).
    FilterRecord& record() { return *const_cast<FilterRecord*>(m_host->record()); }
    // The interface carries the data block as an integer, though it is a handle, hence the cast.
    // The bytes are returned by value, so a result taken before a selector call can be compared
    // with one taken after it.
    std::vector<uint8_t> dataBytes() const
    {
        return m_host->handleBytes(reinterpret_cast<OXHandle>(m_host->data()));
    }
    std::vector<uint8_t> parameterBytes() const
    {
        return m_host->handleBytes(m_host->parametersHandle());
    }

    /// Finish through the host; the descriptor it wrote, taken out of the record.
    std::optional<OXHostDescriptor> finish(int16_t expectedResult = 0)
    {
        // The checks here are EXPECT and not ASSERT, because a fatal assertion returns without a
        // value and cannot be used in a function that returns one.
        EXPECT_EQ(host().callSelector(OX_SELECTOR_FINISH), expectedResult);
        EXPECT_EQ(record().descriptorParameters->recordInfo, 0);
        // The record is first touched after the Finish call above, so finish() also works on a new
        // host that has had no call yet. The descriptor is read out before its handle is disposed
        // of.
        const OXHandle written = record().descriptorParameters->descriptor;
        std::optional<OXHostDescriptor> descriptor = host().descriptors().fromHandle(written);
        // The test stands in for the host as the receiver of the written descriptor, so it has to
        // free the handle; left alone, it would still be allocated when the host is checked for
        // leaks.
        if (written != nullptr)
            host().memory().disposeHandle(written);
        // Cleared so that the record does not go on naming a handle that has just been freed.
        record().descriptorParameters->descriptor = nullptr;
        return descriptor;
    }

private:
    std::unique_ptr<OXHost> m_host;
};

TEST_F(PluginEntryTest, AboutShowsTheDialogAnswersZeroAndTouchesNoHandle)
{
    // Earlier tests may have shown About dialogs too, so the expectation is one more than this
    // number.
    const int shown = s_windows->aboutDialogs();
    EXPECT_EQ(host().runAbout(), 0);
    EXPECT_EQ(s_windows->aboutDialogs(), shown + 1);
    EXPECT_EQ(host().memory().handlesAllocated(), 0u);
}

// Pins the layout of both blocks byte by byte. In the data block, bytes 0 to 3 are the current
// colour, 4 to 7 the background, 8 to 19 three table colours, and 20 the show-dialog flag; 24 to
// 55 and 64 to 91 are zero, with the float 1.0 at 56. Bytes 21 to 23, 60 to 63 and 92 to 95 are
// not checked.
TEST_F(PluginEntryTest, ParametersWritesBothBlocks)
{
    struct Case {
        const char* name;
        OXHostMode mode;
        int depth;
    };
    const Case cases[] = {
        { "RGB keeps the exact bytes", OXHostMode::Rgb, 8 },
        { "grey", OXHostMode::Grey, 8 },
        { "CMYK", OXHostMode::Cmyk, 8 },
        { "Lab", OXHostMode::Lab, 8 },
        { "48-bit RGB", OXHostMode::Rgb, 16 },
    };
    // Entries 1 to 3 of the colour table as RGB: blue, red, green. Entry 0 is the background,
    // which comes from the record and is therefore missing here.
    const double tableRgb[3][3] = { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newHost(OXHostDocument(c.mode, c.depth, 8, 4, false));
        // Set before the selector call, so that the background compared below is one chosen by
        // this test.
        host().options().backgroundRgb[0] = 0.25;
        ASSERT_EQ(host().callSelector(OX_SELECTOR_PARAMETERS), 0);

        const std::vector<uint8_t> params = parameterBytes();
        ASSERT_EQ(params.size(), 6u);
        EXPECT_EQ(at<int16_t>(params, 0), 50);
        EXPECT_EQ(at<int16_t>(params, 2), 1);
        EXPECT_EQ(params[4], 0);

        const std::vector<uint8_t> data = dataBytes();
        ASSERT_EQ(data.size(), 96u);
        EXPECT_EQ(0, std::memcmp(data.data() + 4, record().backColor, 4));
        // Entry n starts at byte 4 + 4 * n, so the three entries lie at 8, 12 and 16 and end just
        // before the flag at byte 20.
        for (int entry = 1; entry <= 3; ++entry) {
            SCOPED_TRACE(entry);
            // The host's own conversion of the table's RGB colour is the expected value.
            uint16_t samples[4] = {};
            const double* rgb = tableRgb[entry - 1];
            oxhostRgbToSamples(c.mode, rgb[0], rgb[1], rgb[2], 255, samples);
            // Components beyond the mode's number of colour planes must be 0: with a single plane,
            // bytes 1 to 3 of the entry are zero. The samples are asked for with a maximum of 255,
            // so they fit the stored bytes in the 48-bit case as well.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(data[4 + 4 * size_t(entry) + size_t(i)],
                    i < oxhostColorPlanes(c.mode) ? samples[i] : 0)
                    << "component " << i;
        }
        EXPECT_EQ(0, std::memcmp(data.data(), data.data() + 8, 4)) << "current colour is entry 1";
        EXPECT_EQ(data[20], 1) << "the show-dialog flag";
        EXPECT_EQ(std::vector<uint8_t>(data.begin() + 24, data.begin() + 56),
            std::vector<uint8_t>(32, 0));
        EXPECT_EQ(at<float>(data, 56), 1.0f);
        EXPECT_EQ(std::vector<uint8_t>(data.begin() + 64, data.begin() + 92),
            std::vector<uint8_t>(28, 0));
    }
}

TEST_F(PluginEntryTest, AColourTheHostCannotConvertKeepsItsRgbBytes)
{
    // Indexed colour asks for a space of the user's choice, which the host does not convert.
    ASSERT_EQ(host().callSelector(kUnknownSelector), 0);
    // The mode can be overridden once a record exists, which is what the unknown selector before
    // this line is for. The document itself stays RGB.
    record().imageMode = OX_MODE_INDEXED;
    ASSERT_EQ(host().callSelector(OX_SELECTOR_PARAMETERS), 0);
    const std::vector<uint8_t> data = dataBytes();
    ASSERT_EQ(data.size(), 96u);
    // Bytes 8 to 19 hold the three table entries of four bytes. Unconverted, blue is 0, 0, 255,
    // red 255, 0, 0 and green 0, 255, 0, with a zero fourth byte in each.
    const std::vector<uint8_t> table(data.begin() + 8, data.begin() + 20);
    EXPECT_EQ(table, (std::vector<uint8_t> { 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 0, 0 }));
}

// Uses the show-dialog flag at byte 20 as a probe. Parameters sets it to 1 and Start clears it to
// 0, so after a Start a value of 1 shows that the block was reset and a value of 0 that it was
// left alone.
TEST_F(PluginEntryTest, ParametersResetsExistingBlocksAndPrepareKeepsThemUnlessOneIsMissing)
{
    ASSERT_EQ(host().callSelector(OX_SELECTOR_PARAMETERS), 0);
    const OXHandle parameters = host().parametersHandle();
    const intptr_t data = host().data();
    EXPECT_EQ(dataBytes().at(20), 1);

    // Start clears the show-dialog flag, whatever its own outcome.
    host().callSelector(OX_SELECTOR_START);
    EXPECT_EQ(dataBytes().at(20), 0);
    EXPECT_EQ(host().callSelector(OX_SELECTOR_PREPARE), 0);
    EXPECT_EQ(dataBytes().at(20), 0) << "Prepare leaves existing blocks alone";

    EXPECT_EQ(host().callSelector(OX_SELECTOR_PARAMETERS), 0);
    EXPECT_EQ(dataBytes().at(20), 1) << "Parameters resets them";
    EXPECT_EQ(host().parametersHandle(), parameters) << "and makes no new handles";
    EXPECT_EQ(host().data(), data);

    // A host that lost the parameters: Prepare makes them anew and resets both blocks.
    host().callSelector(OX_SELECTOR_START);
    ASSERT_EQ(dataBytes().at(20), 0);
    // The record lets go of the handle before it is freed; the local copy made at the top is what
    // the disposal uses. The data handle stays, so exactly one of the two blocks is missing when
    // Prepare runs.
    record().parameters = nullptr;
    host().memory().disposeHandle(parameters);
    EXPECT_EQ(host().callSelector(OX_SELECTOR_PREPARE), 0);
    EXPECT_NE(host().parametersHandle(), nullptr);
    EXPECT_EQ(parameterBytes().size(), 6u);
    // The handle is the same while its flag is back at 1: the block was rewritten in place, not
    // allocated again.
    EXPECT_EQ(host().data(), data);
    EXPECT_EQ(dataBytes().at(20), 1) << "the existing data block is reset too";
}

// The expected figure is the smaller of what the host offers and width * height * 3 * 2, with
// width and height limited to 256. For 30 x 20 that is 3600 bytes; for 1000 x 600 it is 393216,
// unless the host offers just 1000.
TEST_F(PluginEntryTest, PrepareMakesMissingHandlesAndStatesItsMemory)
{
    struct Case {
        const char* name;
        int width;
        int height;
        int32_t offered;
        int32_t expected;
        bool selection;
        bool bigDocument;
    };
    const Case cases[] = {
        { "a large image is worked in 256 x 256 tiles", 1000, 600, 10 << 20, 256 * 256 * 3 * 2,
            false, true },
        { "less offered than needed stays", 1000, 600, 1000, 1000, false, true },
        { "the filter rectangle of a selection counts", 1000, 600, 10 << 20, 100 * 50 * 3 * 2, true,
            true },
        { "the same from the 16-bit filter rectangle", 1000, 600, 10 << 20, 100 * 50 * 3 * 2, true,
            false },
        { "a small image", 30, 20, 10 << 20, 30 * 20 * 3 * 2, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OXHostDocument doc(OXHostMode::Rgb, 8, c.width, c.height, false);
        if (c.selection) {
            doc.selection().kind = OXHostSelection::Kind::Rect;
            // The rectangle is given as top, left, bottom, right: 60 - 10 = 50 rows and 120 - 20 =
            // 100 columns, which gives the 30000 bytes expected in both selection cases.
            doc.selection().rect = { 10, 20, 60, 120 };
        }
        newHost(doc, c.bigDocument);
        // The offer has to be in place before Prepare, which replaces it in the record by the
        // amount the library wants.
        host().options().maxSpace = c.offered;
        EXPECT_EQ(host().callSelector(OX_SELECTOR_PREPARE), 0);
        EXPECT_EQ(record().maxSpace, c.expected);
        EXPECT_EQ(record().bufferSpace, 0);
        // Without Parameters before it, Prepare makes both handles with their defaults.
        const std::vector<uint8_t> params = parameterBytes();
        const std::vector<uint8_t> data = dataBytes();
        ASSERT_EQ(params.size(), 6u);
        ASSERT_EQ(data.size(), 96u);
        EXPECT_EQ(at<int16_t>(params, 0), 50);
        EXPECT_EQ(data[20], 1);
    }
}

// Each case spoils one thing in an otherwise valid set-up, so the result code can be traced to it:
// an unsupported mode gives the bad-mode result, missing planes or handles the bad-parameters
// result.
TEST_F(PluginEntryTest, StartChecksTheImageModeAndTheHandles)
{
    struct Case {
        const char* name;
        bool parameters; // run Parameters first
        int16_t imageMode; // -1: the document's own
        int16_t planes; // -1: the document's own
        int16_t expected;
    };
    const Case cases[] = {
        { "indexed colour is refused", true, OX_MODE_INDEXED, -1, OX_RESULT_BAD_MODE },
        { "96-bit RGB is refused", true, OX_MODE_RGB96, -1, OX_RESULT_BAD_MODE },
        { "no planes", true, -1, 0, OX_RESULT_BAD_PARAMETERS },
        { "no handles", false, -1, -1, OX_RESULT_BAD_PARAMETERS },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host per case keeps the handles and the overridden record fields of one case out
        // of the next.
        newHost(OXHostDocument(OXHostMode::Rgb, 8, 4, 4, false));
        // Parameters, or a selector that makes a record without handles.
        ASSERT_EQ(
            host().callSelector(c.parameters ? int16_t(OX_SELECTOR_PARAMETERS) : kUnknownSelector),
            0);
        // The overrides come between the two calls, because the record exists after the first and
        // is read by the second.
        if (c.imageMode >= 0)
            record().imageMode = c.imageMode;
        if (c.planes >= 0)
            record().planes = c.planes;
        EXPECT_EQ(host().callSelector(OX_SELECTOR_START), c.expected);
    }
}

TEST_F(PluginEntryTest, AFailedStartRegisteredTheKeysThenDropsThem)
{
    OXHostDescriptor descriptor;
    // One item is enough: the key list checked below must hold all the product's keys, not just
    // those present in the descriptor.
    descriptor.items.push_back({ key("c1Fx"), OX_DESCRIPTOR_FLOAT, 0, 0, 3.0, false, {} });
    ASSERT_EQ(host().callSelector(OX_SELECTOR_PARAMETERS), 0);
    const std::vector<uint8_t> paramsBefore = parameterBytes();

    // Start registers the product's keys and opens the replayed descriptor with them, then
    // fails where the host's image data is read.
    host().options().advanceStateError = OX_RESULT_MEMORY;
    EXPECT_NE(host().runReplay(descriptor, OX_PLAY_NO_DIALOG), 0);
    // The run stops at the failed Start: the host goes on to neither Continue nor Finish. That is
    // why the test calls Finish itself further down.
    EXPECT_EQ(host().calls().back().selector, OX_SELECTOR_START);
    EXPECT_EQ(host().descriptors().lastKeyArray(), productKeys());
    // The replayed 3.0 must leave no trace in the parameter block when Start fails.
    EXPECT_EQ(parameterBytes(), paramsBefore);
    EXPECT_EQ(dataBytes().at(20), 0) << "the show-dialog flag is cleared whatever the outcome";

    // The failed Start cleared the bindings: Finish records nothing.
    const std::optional<OXHostDescriptor> written = finish();
    // A descriptor is still written, but it has no items. The two checks tell an empty record
    // apart from none at all.
    ASSERT_TRUE(written.has_value());
    EXPECT_TRUE(written->items.empty());
}

TEST_F(PluginEntryTest, MenuRunRecordsEveryProductKeyInOrder)
{
    newHost(OXHostDocument(OXHostMode::Rgb, 8, 8, 6, false));
    const int shown = s_windows->mainWindows();
    ASSERT_EQ(host().runMenu(), 0);
    EXPECT_EQ(s_windows->mainWindows(), shown + 1) << "a menu run shows the window";

    const std::vector<OXHostCall>& calls = host().calls();
    // Four calls are the least a full run can have. The assertion also guards the fixed indexes
    // below and keeps the last call distinct from the first three.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].selector, OX_SELECTOR_PARAMETERS);
    EXPECT_EQ(calls[1].selector, OX_SELECTOR_PREPARE);
    EXPECT_EQ(calls[2].selector, OX_SELECTOR_START);
    // The bound leaves out the last call, which must be Finish. With exactly four calls the loop
    // does not run, so a run without Continue is accepted.
    for (size_t i = 3; i + 1 < calls.size(); ++i)
        EXPECT_EQ(calls[i].selector, OX_SELECTOR_CONTINUE);
    EXPECT_EQ(calls.back().selector, OX_SELECTOR_FINISH);
    EXPECT_EQ(host().descriptors().lastKeyArray(), std::vector<uint32_t> {})
        << "a menu run hands over no descriptor to open";

    ASSERT_TRUE(host().recordedDescriptor().has_value());
    const OXHostDescriptor& recorded = *host().recordedDescriptor();
    // Fatal on purpose, since the loop below indexes both lists with the same counter.
    ASSERT_EQ(recorded.items.size(), std::size(kReplayed));
    for (size_t i = 0; i < recorded.items.size(); ++i) {
        SCOPED_TRACE(oxhostKeyText(kReplayed[i].key));
        // Keys and types are compared but not values: this run records what the window accepted,
        // while the table holds values chosen for a replay.
        EXPECT_EQ(recorded.items[i].key, kReplayed[i].key);
        EXPECT_EQ(recorded.items[i].type, kReplayed[i].type);
    }
}

// Runs the menu, a replay and a repeat on the same host and compares what each records and
// renders. The menu run supplies the stored values and handles that the replay must leave in
// place, and the repeat shows which values were kept.
TEST_F(PluginEntryTest, AReplayRendersAndRecordsItsValuesForItsOwnRunOnly)
{
    OXHostDescriptor replayed;
    replayed.items.assign(std::begin(kReplayed), std::end(kReplayed));
    const OXHostDocument original(OXHostMode::Rgb, 8, 8, 6, false);
    for (const int32_t playInfo : { int32_t(OX_PLAY_NO_DIALOG), int32_t(OX_PLAY_SHOW_DIALOG) }) {
        SCOPED_TRACE(playInfo == OX_PLAY_NO_DIALOG ? "silent replay" : "replay with the dialog");
        newHost(original);
        ASSERT_EQ(host().runMenu(), 0);
        ASSERT_TRUE(host().recordedDescriptor().has_value());
        // These are copies, because the host's recorded descriptor and document are replaced by
        // the runs that follow.
        const OXHostDescriptor stored = *host().recordedDescriptor();
        const OXHostDocument storedImage = host().document();
        const intptr_t data = host().data();
        const OXHandle parameters = host().parametersHandle();

        // The menu run has changed the image. Starting the replay from the same pixels means that
        // a different result can come only from different values.
        host().setDocument(original);
        // The list of calls grows over the runs of one host, so its present length is the index of
        // the replay's first call.
        const size_t before = host().calls().size();
        ASSERT_EQ(host().runReplay(replayed, playInfo), 0);
        EXPECT_EQ(host().calls().at(before).selector, OX_SELECTOR_PREPARE) << "no Parameters";
        EXPECT_EQ(host().descriptors().lastKeyArray(), productKeys());
        EXPECT_EQ(host().data(), data);
        EXPECT_EQ(host().parametersHandle(), parameters);
        EXPECT_NE(host().document(), storedImage) << "the replayed values were rendered";
        ASSERT_TRUE(host().recordedDescriptor().has_value());
        const OXHostDescriptor& recorded = *host().recordedDescriptor();
        ASSERT_EQ(recorded.items.size(), replayed.items.size());
        for (size_t i = 0; i < recorded.items.size(); ++i) {
            SCOPED_TRACE(oxhostKeyText(replayed.items[i].key));
            // The expectation is the replayed item itself, adjusted in the two places where the
            // library records something other than it was given. The items are then compared
            // whole, value included.
            OXHostDescriptorItem rendered = replayed.items[i];
            if (rendered.key == key("balY"))
                rendered.real = 0.0; // recorded as rendered: -0.3 is below the balance's 0
            if (rendered.key == key("trBg") && playInfo == OX_PLAY_SHOW_DIALOG)
                rendered.boolean = false; // the window unchecks it over a document without alpha
            EXPECT_EQ(recorded.items[i], rendered);
        }

        // A repeat starts again from the stored values: after a silent replay not from the
        // replay's; after one with the window from what the user accepted there, the replay's.
        const bool accepted = playInfo == OX_PLAY_SHOW_DIALOG;
        // Copied before the repeat, because recorded refers to the host's own descriptor, which
        // the next run replaces.
        const OXHostDescriptor replayRecorded = recorded;
        const OXHostDocument replayImage = host().document();
        host().setDocument(original);
        ASSERT_EQ(host().runRepeat(), 0);
        ASSERT_TRUE(host().recordedDescriptor().has_value());
        // After the silent replay the repeat must match the menu run in both descriptor and
        // pixels; after the replay with the window it must match that replay.
        EXPECT_EQ(*host().recordedDescriptor(), accepted ? replayRecorded : stored);
        EXPECT_EQ(host().document(), accepted ? replayImage : storedImage);
    }
}

TEST_F(PluginEntryTest, ContinueEmptiesTheAskedRectanglesInTheFormInUse)
{
    for (const bool bigDocument : { true, false }) {
        SCOPED_TRACE(bigDocument ? "32-bit coordinates" : "16-bit coordinates");
        newHost(OXHostDocument(OXHostMode::Rgb, 8, 40, 30, false), bigDocument);
        ASSERT_EQ(host().callSelector(OX_SELECTOR_PARAMETERS), 0);
        FilterRecord& r = record();
        // A rectangle that is not empty, with top 1, left 2, bottom 3 and right 4, so that
        // emptying it can be seen.
        const OXRect16 asked16 { 1, 2, 3, 4 };
        r.inRect = r.outRect = r.maskRect = asked16;
        if (bigDocument) {
            // Confirms that the 32-bit form is the one in use before its rectangles are filled in.
            EXPECT_EQ(r.bigDocumentData->PluginUsing32BitCoordinates, 1);
            const OXRect32 asked { 1, 2, 3, 4 };
            r.bigDocumentData->inRect32 = r.bigDocumentData->outRect32
                = r.bigDocumentData->maskRect32 = asked;
        }
        EXPECT_EQ(host().callSelector(OX_SELECTOR_CONTINUE), 0);
        if (bigDocument) {
            EXPECT_TRUE(oxhostIsEmpty(r.bigDocumentData->inRect32));
            EXPECT_TRUE(oxhostIsEmpty(r.bigDocumentData->outRect32));
            EXPECT_TRUE(oxhostIsEmpty(r.bigDocumentData->maskRect32));
            // The 16-bit rectangle still has the right edge it was given, which shows that just
            // the form in use is emptied.
            EXPECT_EQ(r.inRect.right, 4) << "the 16-bit fields are not the ones in use";
        } else {
            // All four edges must be zero here, which is stricter than empty: 1, 2, 1, 2 would
            // have no area and still fail.
            for (const OXRect16* rect : { &r.inRect, &r.outRect, &r.maskRect })
                EXPECT_TRUE(
                    rect->top == 0 && rect->left == 0 && rect->bottom == 0 && rect->right == 0);
        }
    }
}

TEST_F(PluginEntryTest, FinishWritesADescriptorAndUnlocksWhatItLocked)
{
    ASSERT_EQ(host().callSelector(OX_SELECTOR_PARAMETERS), 0);
    // Finish follows Parameters directly, so a descriptor is expected even though no Start has
    // run.
    EXPECT_TRUE(finish().has_value());

    // Without handles Finish reports them missing, still records, and unlocks nothing it
    // did not lock (the host reports unbalanced unlocks).
    newHost(OXHostDocument(OXHostMode::Rgb, 8, 4, 4, false));
    EXPECT_TRUE(finish(OX_RESULT_BAD_PARAMETERS).has_value());
}

TEST_F(PluginEntryTest, AnUnknownSelectorDoesNothing)
{
    ASSERT_EQ(host().callSelector(OX_SELECTOR_PARAMETERS), 0);
    // Contents and the number of allocations are both compared, so a block that was rewritten and
    // a handle that was newly made would each be noticed.
    const std::vector<uint8_t> params = parameterBytes();
    const std::vector<uint8_t> data = dataBytes();
    const size_t handles = host().memory().handlesAllocated();
    EXPECT_EQ(host().callSelector(kUnknownSelector), 0);
    EXPECT_EQ(parameterBytes(), params);
    EXPECT_EQ(dataBytes(), data);
    EXPECT_EQ(host().memory().handlesAllocated(), handles);
}

} // namespace
