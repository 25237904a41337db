// What the library records at Finish is what it rendered: values read from the per-user store
// and from a replayed descriptor are brought into the limits the render puts them in first.

#include "OXHost.h"
#include "TestPaths.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace recorded_values_test {

const uint32_t kIntensity = oxhostKey("Intn");
const uint32_t kScale = oxhostKey("Scl ");

/// The library's per-user store (this program runs in a scratch home), emptied around each
/// test.
void clearStore()
{
    QSettings store(QSettings::UserScope, "Ondrix", "Ondrix");
    store.clear();
    store.sync();
}

void storeValue(const char* key, const char* text)
{
    QSettings store(QSettings::UserScope, "Ondrix", "Ondrix");
    store.setValue(
        QString::fromLatin1("1.1/") + QString::fromLatin1(key), QString::fromLatin1(text));
    store.sync();
}

OXHostDescriptor descriptorWith(uint32_t key, uint32_t type, double value)
{
    OXHostDescriptorItem item;
    item.key = key;
    item.type = type;
    item.integer = int32_t(value);
    item.real = value;
    OXHostDescriptor d;
    d.items.push_back(item);
    return d;
}

class RecordedValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearStore();
        std::string error;
        ASSERT_TRUE(m_host.loadPlugin(OX_PLUGIN_PATH, error)) << error;
    }
    void TearDown() override
    {
        m_host.checkLeaks();
        for (const std::string& p : m_host.problems())
            ADD_FAILURE() << "host problem: " << p;
        clearStore();
    }

    /// One run without the window on a fresh document, replaying `descriptor` (the library
    /// stays loaded between runs); the host's result, with the document and the recorded
    /// descriptor kept.
    int16_t run(const OXHostDescriptor& descriptor = {})
    {
        m_host.setDocument(OXHostDocument(OXHostMode::Rgb, 8, 40, 24, false));
        const int16_t result = m_host.runReplay(descriptor, OX_PLAY_NO_DIALOG);
        document = m_host.document().samples();
        recorded = m_host.recordedDescriptor();
        return result;
    }

    /// The recorded item, which must be there.
    const OXHostDescriptorItem& item(uint32_t key)
    {
        static const OXHostDescriptorItem none;
        if (!recorded || recorded->find(key) == nullptr) {
            ADD_FAILURE() << "nothing recorded for " << oxhostKeyText(key);
            return none;
        }
        return *recorded->find(key);
    }

    std::vector<uint16_t> document;
    std::optional<OXHostDescriptor> recorded;

private:
    OXHost m_host;
};

TEST_F(RecordedValuesTest, AReplayedValueOutsideItsLimitsIsRecordedAsRendered)
{
    ASSERT_EQ(run(), 0);
    const std::vector<uint16_t> plain = document;
    const int32_t storedIntensity = item(kIntensity).integer;
    ASSERT_NE(storedIntensity, 150);
    ASSERT_EQ(run(descriptorWith(kIntensity, OX_DESCRIPTOR_INTEGER, 150)), 0);
    const std::vector<uint16_t> at150 = document;

    ASSERT_EQ(run(descriptorWith(kIntensity, OX_DESCRIPTOR_INTEGER, 100000)), 0);
    EXPECT_EQ(item(kIntensity).integer, 150);
    EXPECT_TRUE(document == at150) << "renders as intensity 150";

    // The next plain run renders and records the stored values again.
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(item(kIntensity).integer, storedIntensity);
    EXPECT_TRUE(document == plain);
}

TEST_F(RecordedValuesTest, ANonFiniteStoredValueRendersAndRecordsTheDefault)
{
    // The scale's declared default is 1 (the built-in preset's 1.48 is a value, not the
    // default).
    constexpr double kDefaultScale = 1.0;
    ASSERT_EQ(run(descriptorWith(kScale, OX_DESCRIPTOR_FLOAT, kDefaultScale)), 0);
    const std::vector<uint16_t> byDefault = document;
    for (const char* text : { "nan", "1e999", "-inf" }) {
        SCOPED_TRACE(text);
        storeValue("Rendering/Scale", text);
        ASSERT_EQ(run(), 0);
        EXPECT_TRUE(document == byDefault) << "renders the default scale";
        ASSERT_TRUE(recorded);
        EXPECT_EQ(item(kScale).real, kDefaultScale);
        // What the host keeps of the recording can be written and read back.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("recorded.json");
        QString error;
        ASSERT_TRUE(recorded->save(path, error)) << error.toStdString();
        const std::optional<OXHostDescriptor> loaded = OXHostDescriptor::load(path, error);
        ASSERT_TRUE(loaded) << error.toStdString();
        EXPECT_EQ(*loaded, *recorded);
    }
}

TEST_F(RecordedValuesTest, StoredValuesTakeTheDeclaredDefaultOrTheirLimitsAndNeverWrap)
{
    // The per-user store as a hand-edited or damaged file leaves it; what is recorded is what
    // was rendered: the declared default for a value that is none, the nearer limit for one
    // beyond them (a colour's ARGB value beyond 32 bits included, never its low bits).
    const uint32_t curveColor = oxhostKey("crvC");
    struct Case {
        const char* key;
        const char* stored;
        uint32_t recordedKey;
        double real; ///< expected for a float item
        int32_t integer; ///< expected for an integer item
        const char* text; ///< expected for a text item
    };
    const Case cases[] = {
        { "Rendering/Intensity", "nan", kIntensity, 0, 7, nullptr },
        { "Rendering/Intensity", "inf", kIntensity, 0, 7, nullptr },
        { "Rendering/Intensity", "-inf", kIntensity, 0, 7, nullptr },
        { "Rendering/Intensity", "seven", kIntensity, 0, 7, nullptr },
        { "Rendering/Intensity", "1e308", kIntensity, 0, 150, nullptr },
        { "Rendering/Intensity", "-1e308", kIntensity, 0, 0, nullptr },
        { "Rendering/Intensity", "99999999999999", kIntensity, 0, 150, nullptr },
        { "Rendering/Intensity", "-99999999999999", kIntensity, 0, 0, nullptr },
        { "Rendering/Scale", "1e308", kScale, 3, 0, nullptr },
        { "Rendering/Scale", "-1e308", kScale, 0.01, 0, nullptr },
        { "Rendering/Scale", "wide", kScale, 1, 0, nullptr },
        { "Rendering/Curve color", "99999999999999", curveColor, 0, 0,
            "Curve color = (255,255,255,255)" },
        { "Rendering/Curve color", "nan", curveColor, 0, 0, "Curve color = (0,0,64,0)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
        clearStore();
        storeValue(c.key, c.stored);
        ASSERT_EQ(run(), 0);
        ASSERT_TRUE(recorded);
        const OXHostDescriptorItem& got = item(c.recordedKey);
        if (c.text != nullptr)
            EXPECT_EQ(got.text, c.text);
        else if (got.type == OX_DESCRIPTOR_FLOAT)
            EXPECT_DOUBLE_EQ(got.real, c.real);
        else
            EXPECT_EQ(got.integer, c.integer);
    }
}

} // namespace
