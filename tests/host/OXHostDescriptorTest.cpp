/*
 * Checks that a descriptor survives being saved as JSON and loaded again, that bad JSON is refused
 * with a message, and that a failed save leaves nothing behind. The first test compares the loaded
 * descriptor with the one in memory, so saving and loading are judged together. The second hands
 * its text straight to the parser and needs no disk.
 */
#include "OXHostDescriptor.h"

#include "OXHostInterface.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace ox_host_descriptor_test {

// Sets only the key and the type; the caller fills in the value member that belongs to that type.
OXHostDescriptorItem item(uint32_t key, uint32_t type)
{
    OXHostDescriptorItem i;
    i.key = key;
    i.type = type;
    return i;
}

TEST(OXHostDescriptorTest, EveryTypeAndKeySurvivesAFile)
{
    OXHostDescriptor descriptor;
    auto integer = item(oxhostKey("c1Fx"), OX_DESCRIPTOR_INTEGER);
    integer.integer = std::numeric_limits<int32_t>::min();
    auto count = item(0x01020304, OX_DESCRIPTOR_COUNT); // not printable: kept as a number
    // The largest 32-bit unsigned value, which would not survive a detour through a signed 32-bit
    // integer.
    count.count = 4294967295u;
    auto real = item(oxhostKey("Flt "), OX_DESCRIPTOR_FLOAT);
    real.real = 0.1;
    auto boolean = item(oxhostKey("Bool"), OX_DESCRIPTOR_BOOLEAN);
    boolean.boolean = true;
    auto text = item(oxhostKey("Text"), OX_DESCRIPTOR_TEXT);
    // The length is given because a plain C string would end at the zero byte, after 18 bytes. The
    // bytes e9 ff are not valid UTF-8, so the text cannot go into JSON unchanged.
    text.text = std::string("a \"quoted\"\n\xe9\xff text\0with a zero", 27);
    // The integer item comes twice, so repeated keys must be kept, not merged.
    descriptor.items = { integer, count, real, boolean, text, integer };

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("d.json");
    QString error;
    ASSERT_TRUE(descriptor.save(path, error)) << error.toStdString();
    const auto loaded = OXHostDescriptor::load(path, error);
    ASSERT_TRUE(loaded) << error.toStdString();
    EXPECT_EQ(*loaded, descriptor);
    EXPECT_EQ(oxhostKeyText(oxhostKey("c1Fx")), "c1Fx");
    EXPECT_EQ(oxhostKeyText(0x01020304), "16909060");
}

TEST(OXHostDescriptorTest, MalformedDescriptorsAreRefused)
{
    // After the first two, each case spoils one field: 2147483648, for instance, is one above the
    // largest 32-bit signed integer.
    const char* const cases[] = {
        "not json",
        "{\"items\": []}",
        "{\"descriptor\": [{\"key\": \"abc\", \"type\": \"integer\", \"value\": 1}]}",
        "{\"descriptor\": [{\"key\": \"abcd\", \"type\": \"number\", \"value\": 1}]}",
        "{\"descriptor\": [{\"key\": \"abcd\", \"type\": \"integer\", \"value\": 2147483648}]}",
        "{\"descriptor\": [{\"key\": \"abcd\", \"type\": \"integer\", \"value\": 1.5}]}",
        "{\"descriptor\": [{\"key\": \"abcd\", \"type\": \"count\", \"value\": -1}]}",
        "{\"descriptor\": [{\"key\": \"abcd\", \"type\": \"boolean\", \"value\": 1}]}",
        "{\"descriptor\": [{\"key\": \"abcd\", \"type\": \"text\", \"value\": 1}]}",
        "{\"descriptor\": [{\"key\": -4, \"type\": \"float\", \"value\": 1}]}",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        // A fresh string for each case, so that an earlier message cannot pass for this one.
        QString error;
        EXPECT_FALSE(OXHostDescriptor::fromJson(json, error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(OXHostDescriptorTest, AFailedSaveLeavesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The parent directory does not exist, and the listing below also shows that the save did not
    // create it.
    const QString path = dir.filePath("missing/d.json");
    QString error;
    EXPECT_FALSE(OXHostDescriptor {}.save(path, error));
    EXPECT_TRUE(error.contains(path));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace
