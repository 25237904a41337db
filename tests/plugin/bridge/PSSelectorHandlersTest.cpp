// The built library driven through the stand-in host, as an image editor drives it.

#include "OXHost.h"
#include "OXHostColor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

/// The library keeps its settings in the per-user store: every test of this program sees a
/// scratch home instead of the real one.
class ScratchHome : public ::testing::Environment {
public:
    ScratchHome()
    {
        char pattern[] = "/tmp/pluginBridgeTest.XXXXXX";
        const char* dir = mkdtemp(pattern);
        if (dir == nullptr)
            std::abort();
        m_dir = dir;
        setenv("HOME", dir, 1);
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            setenv(name, (m_dir / name).c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

private:
    std::filesystem::path m_dir;
};

// Made during static initialisation, before anything of Qt reads the environment.
::testing::Environment* const s_home = ::testing::AddGlobalTestEnvironment(new ScratchHome);

constexpr int16_t kUnknownSelector = 7;

uint32_t key(const char* code)
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16)
        | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

template <typename T> T at(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value {};
    if (offset + sizeof value <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

class PluginEntryTest : public ::testing::Test {
protected:
    void SetUp() override { newHost(OXHostDocument(OXHostMode::Rgb, 8, 1000, 600, false)); }
    void TearDown() override { expectClean(); }

    /// Replaces the host (only one may exist) by a new one that has loaded the library.
    void newHost(const OXHostDocument& document, bool bigDocument = true)
    {
        if (m_host)
            expectClean();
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
        m_host->checkLeaks();
        for (const std::string& p : m_host->problems())
            ADD_FAILURE() << "host problem: " << p;
    }

    OXHost& host() { return *m_host; }
    /// The record of the last run, as the host hands it over (the test plays the host).
    FilterRecord& record() { return *const_cast<FilterRecord*>(m_host->record()); }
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
        EXPECT_EQ(host().callSelector(OX_SELECTOR_FINISH), expectedResult);
        EXPECT_EQ(record().descriptorParameters->recordInfo, 0);
        const OXHandle written = record().descriptorParameters->descriptor;
        std::optional<OXHostDescriptor> descriptor = host().descriptors().fromHandle(written);
        if (written != nullptr)
            host().memory().disposeHandle(written);
        record().descriptorParameters->descriptor = nullptr;
        return descriptor;
    }

private:
    std::unique_ptr<OXHost> m_host;
};

TEST_F(PluginEntryTest, AboutAnswersZeroAndTouchesNoHandle)
{
    EXPECT_EQ(host().runAbout(), 0);
    EXPECT_EQ(host().memory().handlesAllocated(), 0u);
}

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
    const double tableRgb[3][3] = { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newHost(OXHostDocument(c.mode, c.depth, 8, 4, false));
        host().options().backgroundRgb[0] = 0.25;
        ASSERT_EQ(host().runMenu(), 0);
        ASSERT_GE(host().calls().size(), 3u);
        EXPECT_EQ(host().calls()[0].selector, OX_SELECTOR_PARAMETERS);
        EXPECT_EQ(host().calls()[0].result, 0);

        const std::vector<uint8_t> params = parameterBytes();
        ASSERT_EQ(params.size(), 6u);
        EXPECT_EQ(at<int16_t>(params, 0), 50);
        EXPECT_EQ(at<int16_t>(params, 2), 1);
        EXPECT_EQ(params[4], 0);

        const std::vector<uint8_t> data = dataBytes();
        ASSERT_EQ(data.size(), 96u);
        EXPECT_EQ(0, std::memcmp(data.data() + 4, record().backColor, 4));
        for (int entry = 1; entry <= 3; ++entry) {
            SCOPED_TRACE(entry);
            // The host's own conversion of the table's RGB colour is the expected value.
            uint16_t samples[4] = {};
            const double* rgb = tableRgb[entry - 1];
            oxhostRgbToSamples(c.mode, rgb[0], rgb[1], rgb[2], 255, samples);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(data[4 + 4 * size_t(entry) + size_t(i)],
                    i < oxhostColorPlanes(c.mode) ? samples[i] : 0)
                    << "component " << i;
        }
        EXPECT_EQ(0, std::memcmp(data.data(), data.data() + 8, 4)) << "current colour is entry 1";
        EXPECT_EQ(data[20], 0) << "Start clears the show-dialog flag";
        EXPECT_EQ(std::vector<uint8_t>(data.begin() + 24, data.begin() + 56),
            std::vector<uint8_t>(32, 0));
        EXPECT_EQ(at<float>(data, 56), 1.0f);
        EXPECT_EQ(std::vector<uint8_t>(data.begin() + 64, data.begin() + 92),
            std::vector<uint8_t>(28, 0));
    }
}

TEST_F(PluginEntryTest, ParametersResetsExistingBlocksAndPrepareKeepsThem)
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
}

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
            doc.selection().rect = { 10, 20, 60, 120 };
        }
        newHost(doc, c.bigDocument);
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
        newHost(OXHostDocument(OXHostMode::Rgb, 8, 4, 4, false));
        // Parameters, or a selector that makes a record without handles.
        ASSERT_EQ(
            host().callSelector(c.parameters ? int16_t(OX_SELECTOR_PARAMETERS) : kUnknownSelector),
            0);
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
    descriptor.items.push_back({ key("c1Fx"), OX_DESCRIPTOR_FLOAT, 0, 0, 3.0, false, {} });
    ASSERT_EQ(host().callSelector(OX_SELECTOR_PARAMETERS), 0);
    const std::vector<uint8_t> paramsBefore = parameterBytes();

    // Start registers the product's keys and opens the replayed descriptor with them, then
    // the user aborts the render.
    host().options().abortAfterCalls = 0;
    EXPECT_EQ(host().runReplay(descriptor, OX_PLAY_NO_DIALOG), OX_RESULT_USER_CANCELLED);
    const char* const codes[] = { "c1Fx", "c2Fx", "c1Fy", "c2Fy", "c1Px", "c2Px", "c1Py", "c2Py",
        "c1Sw", "c2Sw", "c1Sd", "c2Sd", "c1Av", "c2Av", "balX", "balY", "bend", "shap", "fuzz",
        "Scl ", "Intn", "clrB", "crvC", "bgnC", "czBg", "trBg", "prop" };
    std::vector<uint32_t> expected;
    for (const char* code : codes)
        expected.push_back(key(code));
    EXPECT_EQ(host().descriptors().lastKeyArray(), expected);
    EXPECT_EQ(parameterBytes(), paramsBefore);

    // The failed Start cleared the bindings: Finish records nothing.
    const std::optional<OXHostDescriptor> written = finish();
    ASSERT_TRUE(written.has_value());
    EXPECT_TRUE(written->items.empty());
}

TEST_F(PluginEntryTest, ContinueEmptiesTheAskedRectanglesInTheFormInUse)
{
    for (const bool bigDocument : { true, false }) {
        SCOPED_TRACE(bigDocument ? "32-bit coordinates" : "16-bit coordinates");
        newHost(OXHostDocument(OXHostMode::Rgb, 8, 40, 30, false), bigDocument);
        ASSERT_EQ(host().callSelector(OX_SELECTOR_PARAMETERS), 0);
        FilterRecord& r = record();
        const OXRect16 asked16 { 1, 2, 3, 4 };
        r.inRect = r.outRect = r.maskRect = asked16;
        if (bigDocument) {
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
            EXPECT_EQ(r.inRect.right, 4) << "the 16-bit fields are not the ones in use";
        } else {
            for (const OXRect16* rect : { &r.inRect, &r.outRect, &r.maskRect })
                EXPECT_TRUE(
                    rect->top == 0 && rect->left == 0 && rect->bottom == 0 && rect->right == 0);
        }
    }
}

TEST_F(PluginEntryTest, FinishWritesADescriptorAndUnlocksWhatItLocked)
{
    ASSERT_EQ(host().callSelector(OX_SELECTOR_PARAMETERS), 0);
    EXPECT_TRUE(finish().has_value());

    // Without handles Finish reports them missing, still records, and unlocks nothing it
    // did not lock (the host reports unbalanced unlocks).
    newHost(OXHostDocument(OXHostMode::Rgb, 8, 4, 4, false));
    EXPECT_TRUE(finish(OX_RESULT_BAD_PARAMETERS).has_value());
}

TEST_F(PluginEntryTest, AnUnknownSelectorDoesNothing)
{
    ASSERT_EQ(host().callSelector(OX_SELECTOR_PARAMETERS), 0);
    const std::vector<uint8_t> params = parameterBytes();
    const std::vector<uint8_t> data = dataBytes();
    const size_t handles = host().memory().handlesAllocated();
    EXPECT_EQ(host().callSelector(kUnknownSelector), 0);
    EXPECT_EQ(parameterBytes(), params);
    EXPECT_EQ(dataBytes(), data);
    EXPECT_EQ(host().memory().handlesAllocated(), handles);
}

} // namespace
