/*
 * Checks how a settings tree is written to a QSettings store and read back. A test builds a tree
 * from the helpers below, gives its parameters a value and a different default, writes or reads
 * it, and then looks at the tree, at the store through a separate QSettings, or at the raw bytes
 * on disk. Because value, default and stored content differ, a result tells which of them it came
 * from. The store's location is process-wide QSettings state, so it has to be set before a tree
 * touches the store; the notes taken from AutoQSettings are shared too and are emptied before a
 * read whose notes are counted.
 */
#include "Qt_VLSettings.h"

#include "AutoQSettings.h"

#include "Parameter.h"
#include "QtSystemFactories.h"
#include "SpecialFiles.h"
#include "VLCreate.h"
#include "VLTestApp.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QStringEncoder>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace VL {

namespace qt_vl_settings_test {

    // The test application's identity: the store is "VL Test"/"VL Test" and the version
    // group "1.0".
    const char kOrganization[] = "VL Test";
    const char kApplication[] = "VL Test";

    // Both arguments share one T, so a literal's suffix picks the stored type: 2LL makes a 64-bit
    // parameter where 2 would make an int.
    template <class T> Parameter* makeParameter(T value, T defaultValue)
    {
        Parameter* p = VL_CreateParameter();
        // The flag true addresses the default and false the current value. Both are set
        // explicitly, so a test can tell a value that was kept from one that was reset.
        p->setValue(defaultValue, true);
        p->setValue(value, false);
        return p;
    }

    // Answers a value-initialized T when the name is missing. The failure is recorded by EXPECT
    // rather than ASSERT because a function that returns a value cannot use ASSERT, so the caller
    // runs on with a zero (a null pointer for text).
    template <class T> T valueOf(const Settings& node, const char* name)
    {
        T value {};
        const Parameter* p = node.getParameter(name);
        EXPECT_NE(p, nullptr) << name;
        if (p != nullptr)
            p->getValue(value);
        return value;
    }

    // The child is added before it has any parameters, so this suits ids with a single member;
    // newCurve fills its node first because it shares an id.
    Settings* newChild(Settings& parent, int id, const char* key)
    {
        Settings* child = VL_CreateSettings();
        EXPECT_EQ(parent.addChild(id, key, child), VLE_SUCCESS);
        return child;
    }

    /// A node with one "Frequency x" value, as the product's curve groups have.
    Settings* newCurve(Settings& parent, double frequency)
    {
        // Members of one id must be alike: the parameter comes before the adding.
        Settings* curve = VL_CreateSettings();
        EXPECT_EQ(
            VLE_SUCCESS, curve->addParameter(0, "Frequency x", makeParameter(frequency, 1.0)));
        EXPECT_EQ(parent.addChild(1, "Curve", curve), VLE_SUCCESS);
        return curve;
    }

    // ASSERT needs a void function and leaves only this helper, so a failed write is reported
    // while the calling test goes on. The file is closed when the helper returns, which puts the
    // bytes on disk before a tree reads them.
    void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A file that is missing or cannot be opened gives an empty array, the same as an empty file.
    // Compare it with non-empty bytes if the file's existence matters.
    QByteArray readBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    /// Every test writes into a store of its own, in a temporary folder.
    class Qt_VLSettingsTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_dir.isValid());
            // QSettings applies a path only to objects made after this call, so it has to come
            // before the first tree or store of a test. It stays in force for the whole process;
            // the next SetUp replaces it.
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        }

        /// The store as another reader sees it.
        std::unique_ptr<QSettings> store() const
        {
            // A new object for each call. Values set through it reach the file at the latest when
            // it is destroyed, which is why tests that prepare a store do so in a block of its own
            // that ends before the tree reads.
            return std::make_unique<QSettings>(QSettings::UserScope, kOrganization, kApplication);
        }

        // Deletes the folder when the fixture goes, after the test body and the trees in it are
        // done.
        QTemporaryDir m_dir;
    };

    /// One parameter of every stored type; `second` gives other values, same defaults.
    void addEveryType(Settings& node, bool second)
    {
        // Chooses the written set or the starting set of the reading tree. Both arguments need a
        // common type, and the result has to match the type of the default beside it, or
        // makeParameter cannot deduce T.
        const auto pick = [second](auto a, auto b) { return second ? b : a; };
        int id = 0;
        // Three different numbers: after a read, -7 means the store was used, 3 that nothing was
        // read and 1 that the default was taken.
        EXPECT_EQ(VLE_SUCCESS, node.addParameter(id++, "Int", makeParameter(pick(-7, 3), 1)));
        EXPECT_EQ(VLE_SUCCESS,
            node.addParameter(id++, "Int64", makeParameter(pick(-(1LL << 40), 9LL), 2LL)));
        // 4000000000 is above the largest signed 32-bit value, 2147483647, so a detour through int
        // would show.
        EXPECT_EQ(
            VLE_SUCCESS, node.addParameter(id++, "UInt", makeParameter(pick(4000000000u, 5u), 3u)));
        // Above the signed 64-bit range, and the 5 would be lost in a double, whose neighbouring
        // values near 2^63 lie 2048 or 1024 apart.
        EXPECT_EQ(VLE_SUCCESS,
            node.addParameter(id++, "UInt64", makeParameter(pick((1ULL << 63) + 5, 6ULL), 4ULL)));
        // 0.1f has no exact binary form, so it comes back equal only if enough digits are stored.
        EXPECT_EQ(
            VLE_SUCCESS, node.addParameter(id++, "Float", makeParameter(pick(0.1f, 2.5f), 0.0f)));
        EXPECT_EQ(VLE_SUCCESS,
            node.addParameter(id++, "Double", makeParameter(pick(1.0 / 3.0, 0.5), 0.0)));
        // The reading tree starts at false and defaults to false, so true can come only from the
        // store.
        EXPECT_EQ(
            VLE_SUCCESS, node.addParameter(id++, "Bool", makeParameter(pick(true, false), false)));
        // The text holds a two-byte UTF-8 letter, an equals sign and quotes, which an INI file has
        // to encode or escape to keep the value whole.
        EXPECT_EQ(VLE_SUCCESS,
            node.addParameter(id++, "Text",
                makeParameter<const char*>(pick("Caf\xc3\xa9 = \"x\"", "other"), "none")));
        EXPECT_EQ(VLE_SUCCESS,
            node.addParameter(id++, "Size",
                makeParameter(pick(VLS_SIZE { 3, -4 }, VLS_SIZE { 1, 1 }), VLS_SIZE { 0, 0 })));
        EXPECT_EQ(VLE_SUCCESS,
            node.addParameter(id++, "Point",
                makeParameter(pick(VLS_POINT { -5, 6 }, VLS_POINT { 1, 1 }), VLS_POINT { 0, 0 })));
        EXPECT_EQ(VLE_SUCCESS,
            node.addParameter(id++, "Real point",
                makeParameter(
                    pick(VLS_RPOINT { 0.25, -1e-3 }, VLS_RPOINT { 1, 1 }), VLS_RPOINT { 0, 0 })));
        EXPECT_EQ(VLE_SUCCESS,
            node.addParameter(id++, "Area",
                makeParameter(pick(VLS_RECT { 0, 0, 100, 50 }, VLS_RECT { 1, 2, 3, 4 }),
                    VLS_RECT { 0, 0, 1, 1 })));
        // Four different channel values, with an alpha other than 255, so that swapped channels or
        // a dropped alpha show.
        EXPECT_EQ(VLE_SUCCESS,
            node.addParameter(id++, "Curve color",
                makeParameter(pick(TRgbQuad<unsigned int> { 255, 179, 2, 128 },
                                  TRgbQuad<unsigned int> { 1, 1, 1, 1 }),
                    TRgbQuad<unsigned int> { 0, 0, 0, 255 })));
        EXPECT_EQ(VLE_SUCCESS,
            node.addParameter(id++, "Background",
                makeParameter(
                    pick(TRgbQuad<double> { 0.5, 0.25, 1.0, 1.0 }, TRgbQuad<double> { 0, 0, 0, 0 }),
                    TRgbQuad<double> { 1, 1, 1, 1 })));
    }

    TEST_F(Qt_VLSettingsTest, EveryValueTypeReadsBackWhatWasWritten)
    {
        Qt_VLSettings written;
        written.setKey("Types");
        addEveryType(written, false);
        ASSERT_EQ(written.write(true), VLE_SUCCESS);

        Qt_VLSettings read;
        read.setKey("Types");
        // Same names, types and ids as the written tree but other values, so a parameter the read
        // skips keeps its own value and fails the comparison below.
        addEveryType(read, true);
        ASSERT_EQ(read.read(true), VLE_SUCCESS);

        EXPECT_EQ(valueOf<int>(read, "Int"), -7);
        EXPECT_EQ(valueOf<long long>(read, "Int64"), -(1LL << 40));
        EXPECT_EQ(valueOf<unsigned int>(read, "UInt"), 4000000000u);
        EXPECT_EQ(valueOf<unsigned long long>(read, "UInt64"), (1ULL << 63) + 5);
        // Exact comparison on purpose, here and for the doubles: the stored text has to give back
        // the identical number, not a close one.
        EXPECT_EQ(valueOf<float>(read, "Float"), 0.1f);
        EXPECT_EQ(valueOf<double>(read, "Double"), 1.0 / 3.0);
        EXPECT_TRUE(valueOf<bool>(read, "Bool"));
        EXPECT_STREQ(valueOf<const char*>(read, "Text"), "Caf\xc3\xa9 = \"x\"");
        const auto size = valueOf<VLS_SIZE>(read, "Size");
        EXPECT_EQ(size.cx, 3);
        EXPECT_EQ(size.cy, -4);
        const auto point = valueOf<VLS_POINT>(read, "Point");
        EXPECT_EQ(point.x, -5);
        EXPECT_EQ(point.y, 6);
        const auto rpoint = valueOf<VLS_RPOINT>(read, "Real point");
        EXPECT_EQ(rpoint.x, 0.25);
        EXPECT_EQ(rpoint.y, -1e-3);
        const auto rect = valueOf<VLS_RECT>(read, "Area");
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.top, 0);
        EXPECT_EQ(rect.right, 100);
        EXPECT_EQ(rect.bottom, 50);
        const auto color = valueOf<TRgbQuad<unsigned int>>(read, "Curve color");
        EXPECT_EQ(color.r, 255u);
        EXPECT_EQ(color.g, 179u);
        EXPECT_EQ(color.b, 2u);
        EXPECT_EQ(color.a, 128u);
        // Stored through its 8-bit cast (0.5 -> 127, 0.25 -> 63), read back over 255.
        const auto real = valueOf<TRgbQuad<double>>(read, "Background");
        // 0.5 * 255 is 127.5 and 0.25 * 255 is 63.75; both are cut, not rounded. Dividing the same
        // whole numbers by 255.0 here makes exact equality hold.
        EXPECT_EQ(real.r, 127 / 255.0);
        EXPECT_EQ(real.g, 63 / 255.0);
        EXPECT_EQ(real.b, 1.0);
        EXPECT_EQ(real.a, 1.0);
    }

    TEST_F(Qt_VLSettingsTest, StoredFormsUnderTheVersionAndRootGroups)
    {
        Qt_VLSettings tree;
        tree.setKey("Types");
        tree.setEnabled(false);
        addEveryType(tree, false);
        ASSERT_EQ(tree.write(true), VLE_SUCCESS);

        const auto s = store();
        EXPECT_EQ(s->value("1.0/Types/Enabled").toBool(), false);
        // Right and bottom are exclusive in the tree, inclusive in QRect: 100 x 50 either way.
        const QRect area = s->value("1.0/Types/Area").toRect();
        // The arguments are x, y, width and height. QRect's right() is left + width - 1, so 0 +
        // 100 - 1 gives the 99 below.
        EXPECT_EQ(area, QRect(0, 0, 100, 50));
        EXPECT_EQ(area.right(), 99);
        // qRgba packs alpha, red, green and blue from the high byte down: 128, 255, 179, 2 becomes
        // 0x80FFB302. The colour is stored as that one number.
        EXPECT_EQ(s->value("1.0/Types/Curve color").toUInt(), qRgba(255, 179, 2, 128));
        EXPECT_EQ(s->value("1.0/Types/Background").value<QColor>(), QColor(127, 63, 255, 255));
        EXPECT_EQ(s->value("1.0/Types/Text").toString(), QString::fromUtf8("Caf\xc3\xa9 = \"x\""));
        EXPECT_EQ(s->value("1.0/Types/Int64").toLongLong(), -(1LL << 40));
    }

    TEST_F(Qt_VLSettingsTest, RepeatedKeysAreStoredAsArrays)
    {
        Qt_VLSettings tree;
        tree.setKey("Tree");
        // Two children with the same id and key make a list; \"Rendering\" below is alone under
        // its key and stays a plain group.
        newCurve(tree, 2.61);
        newCurve(tree, 0.35)->setEnabled(false);
        EXPECT_EQ(VLE_SUCCESS,
            newChild(tree, 2, "Rendering")->addParameter(0, "Scale", makeParameter(1.48, 1.0)));
        ASSERT_EQ(tree.write(true), VLE_SUCCESS);

        const auto s = store();
        // QSettings' array layout: a \"size\" entry beside numbered groups that count from 1,
        // while getChild counts from 0. The tree's child 1 is therefore found under Curve/2.
        EXPECT_EQ(s->value("1.0/Tree/Curve/size").toInt(), 2);
        EXPECT_EQ(s->value("1.0/Tree/Curve/1/Frequency x").toDouble(), 2.61);
        EXPECT_EQ(s->value("1.0/Tree/Curve/2/Frequency x").toDouble(), 0.35);
        EXPECT_EQ(s->value("1.0/Tree/Curve/2/Enabled").toBool(), false);
        EXPECT_EQ(s->value("1.0/Tree/Rendering/Scale").toDouble(), 1.48);

        // A stored list fills the children the tree has; it never adds any.
        struct Case {
            const char* name;
            int curvesBefore;
            int curvesAfter;
        };
        // The store holds two curves, 2.61 and 0.35. The number of children after the read is the
        // smaller of the stored and the present count: 1, 2 and 2 for these cases.
        for (const Case& c : { Case { "one curve: the second stored one is not read", 1, 1 },
                 Case { "two curves: both are read", 2, 2 },
                 Case { "three curves: the third is removed", 3, 2 } }) {
            SCOPED_TRACE(c.name);
            Qt_VLSettings back;
            back.setKey("Tree");
            // 9.0 is neither a stored value nor the default of 1.0, so a curve that was not filled
            // from the store stands out.
            for (int i = 0; i < c.curvesBefore; ++i)
                newCurve(back, 9.0);
            EXPECT_EQ(VLE_SUCCESS,
                newChild(back, 2, "Rendering")->addParameter(0, "Scale", makeParameter(7.0, 1.0)));
            ASSERT_EQ(back.read(true), VLE_SUCCESS);
            ASSERT_EQ(back.getChildCount(1), c.curvesAfter);
            EXPECT_EQ(valueOf<double>(*back.getChild(1, 0), "Frequency x"), 2.61);
            EXPECT_TRUE(back.getChild(1, 0)->isEnabled());
            if (c.curvesAfter > 1) {
                EXPECT_EQ(valueOf<double>(*back.getChild(1, 1), "Frequency x"), 0.35);
                // Only the second curve was disabled before writing, so the flag has to follow its
                // own list entry and not leak to the first.
                EXPECT_FALSE(back.getChild(1, 1)->isEnabled());
                // The key stays the shared one; the entry's number belongs to the store's path and
                // does not get into the tree.
                EXPECT_STREQ(back.getChild(1, 1)->getKey(), "Curve");
            }
            EXPECT_EQ(valueOf<double>(*back.getChild("Rendering", 0), "Scale"), 1.48);
        }
    }

    TEST_F(Qt_VLSettingsTest, AStoredListLongerThanTheTreeReadsOnlyTheTreesChildren)
    {
        // A damaged store claiming 100000 curves: reading clones none of them.
        {
            const auto s = store();
            // The claimed size is far above the three entries that exist. The third entry is real
            // but has no child to go to, so 5.75 must not turn up.
            s->setValue("1.0/Tree/Curve/size", 100000);
            s->setValue("1.0/Tree/Curve/1/Frequency x", 3.25);
            s->setValue("1.0/Tree/Curve/2/Frequency x", 4.5);
            s->setValue("1.0/Tree/Curve/3/Frequency x", 5.75);
        }
        Qt_VLSettings tree;
        tree.setKey("Tree");
        newCurve(tree, 9.0);
        newCurve(tree, 9.0);
        ASSERT_EQ(tree.read(true), VLE_SUCCESS);
        // The count has to stay at two: neither the claimed 100000 nor the three real entries add
        // a child.
        ASSERT_EQ(tree.getChildCount(1), 2);
        EXPECT_EQ(valueOf<double>(*tree.getChild(1, 0), "Frequency x"), 3.25);
        EXPECT_EQ(valueOf<double>(*tree.getChild(1, 1), "Frequency x"), 4.5);
    }

    TEST_F(Qt_VLSettingsTest, RewritingLeavesNoStaleEntries)
    {
        {
            // Plays a store left by a bigger tree: a name the new tree does not know and a list
            // one entry longer than the new one.
            const auto s = store();
            s->setValue("1.0/Tree/Rendering/Stale", 1);
            for (int i = 1; i <= 3; ++i)
                s->setValue(QString("1.0/Tree/Curve/%1/Frequency x").arg(i), i);
            s->setValue("1.0/Tree/Curve/size", 3);
        }
        Qt_VLSettings tree;
        tree.setKey("Tree");
        newCurve(tree, 1.5);
        newCurve(tree, 2.5);
        // Has no parameters, so the enabled flag is the only entry its group gets. That entry
        // shows below that the group was written anew and not merely removed.
        newChild(tree, 2, "Rendering");
        ASSERT_EQ(tree.write(true), VLE_SUCCESS);

        const auto s = store();
        EXPECT_FALSE(s->contains("1.0/Tree/Rendering/Stale"));
        EXPECT_TRUE(s->contains("1.0/Tree/Rendering/Enabled"));
        EXPECT_EQ(s->value("1.0/Tree/Curve/size").toInt(), 2);
        // Shrinking from three curves to two takes more than a smaller \"size\": the entries of
        // the third have to be deleted, or they would lie in the store unused.
        EXPECT_FALSE(s->contains("1.0/Tree/Curve/3/Frequency x"));
    }

    TEST_F(Qt_VLSettingsTest, AnEmptyStoreGivesTheDefaultsAndLeavesAbsentGroups)
    {
        Qt_VLSettings tree;
        tree.setKey("Fresh");
        // Holds 3.5 and defaults to 1.25; the read of the empty store has to move it to the
        // default.
        EXPECT_EQ(VLE_SUCCESS, tree.addParameter(0, "Scale", makeParameter(3.5, 1.25)));
        EXPECT_EQ(VLE_SUCCESS,
            tree.addParameter(1, "Curve color",
                makeParameter(TRgbQuad<unsigned int> { 1, 2, 3, 4 },
                    TRgbQuad<unsigned int> { 10, 20, 30, 255 })));
        tree.setEnabled(false, true); // the enabled flag's default
        // Holds 4.0 and defaults to 1.0. The root's own group is missing too, yet the root takes
        // its defaults, while this child below it is left as it is.
        Settings* curve = newCurve(tree, 4.0);

        ASSERT_EQ(tree.read(true), VLE_SUCCESS);
        EXPECT_EQ(valueOf<double>(tree, "Scale"), 1.25);
        const auto color = valueOf<TRgbQuad<unsigned int>>(tree, "Curve color");
        EXPECT_EQ(color.r, 10u);
        EXPECT_EQ(color.a, 255u);
        EXPECT_FALSE(tree.isEnabled());
        // A group the store does not hold keeps its values.
        EXPECT_EQ(valueOf<double>(*curve, "Frequency x"), 4.0);
        EXPECT_EQ(tree.getChildCount(1), 1);
    }

    /// Value and default of every number type, set apart so that either shows.
    void addHostileTargets(Settings& node)
    {
        int id = 0;
        EXPECT_EQ(VLE_SUCCESS, node.addParameter(id++, "Double", makeParameter(3.5, 1.25)));
        EXPECT_EQ(VLE_SUCCESS, node.addParameter(id++, "Float", makeParameter(0.5f, 0.25f)));
        EXPECT_EQ(VLE_SUCCESS, node.addParameter(id++, "Int", makeParameter(5, 7)));
        EXPECT_EQ(VLE_SUCCESS, node.addParameter(id++, "UInt", makeParameter(5u, 3u)));
        EXPECT_EQ(VLE_SUCCESS, node.addParameter(id++, "Int64", makeParameter(5LL, 9LL)));
        EXPECT_EQ(VLE_SUCCESS,
            node.addParameter(id++, "Curve color",
                makeParameter(TRgbQuad<unsigned int> { 1, 2, 3, 4 },
                    TRgbQuad<unsigned int> { 10, 20, 30, 255 })));
    }

    // Each case stores one text under one name and reads it into a fresh tree. What is no finite
    // number gives the default, and a finite number outside the type's range gives the nearest
    // limit; both leave one note. The rest is taken without a note.
    TEST_F(Qt_VLSettingsTest, AStoredValueThatIsNoNumberTakesTheDefaultAndNoneWraps)
    {
        using Check = std::function<void(const Settings&)>;
        // These makers return a check that holds its own copy of the expected value, so it stays
        // usable in the table after the maker has returned.
        const auto real = [](double expected) -> Check {
            return [expected](
                       const Settings& n) { EXPECT_EQ(valueOf<double>(n, "Double"), expected); };
        };
        const auto whole = [](int expected) -> Check {
            return [expected](const Settings& n) { EXPECT_EQ(valueOf<int>(n, "Int"), expected); };
        };
        const auto colour = [](TRgbQuad<unsigned int> expected) -> Check {
            return [expected](const Settings& n) {
                const auto c = valueOf<TRgbQuad<unsigned int>>(n, "Curve color");
                EXPECT_EQ(c.r, expected.r);
                EXPECT_EQ(c.g, expected.g);
                EXPECT_EQ(c.b, expected.b);
                EXPECT_EQ(c.a, expected.a);
            };
        };
        struct Case {
            const char* key;
            const char* stored;
            Check check;
            /// How the note told of the value ends; none for a value taken as it stands.
            const char* noted = nullptr;
        };
        // The two note endings tell the outcomes apart: a value held at a limit, or one replaced
        // by the default.
        const char* const held
            = "is beyond what it can hold; it is held at the nearest value it can";
        const char* const defaulted = "is no finite number; it takes its default";
        const TRgbQuad<unsigned int> colourDefault { 10, 20, 30, 255 };
        // Some rows sit on a border: 1e999 overflows a double to infinity and so counts as no
        // number, while 1e308 is finite and fits a double but is held at the limit for int and
        // float. 12.9 is cut to 12 without a note, and \"0.75 and more\" is refused whole rather
        // than read as 0.75.
        const Case cases[] = {
            { "Double", "nan", real(1.25), defaulted },
            { "Double", "inf", real(1.25), defaulted },
            { "Double", "-inf", real(1.25), defaulted },
            { "Double", "1e999", real(1.25), defaulted },
            { "Double", "1e308", real(1e308) },
            { "Double", "-1e308", real(-1e308) },
            { "Double", "0.75 and more", real(1.25), defaulted },
            { "Int", "nan", whole(7), defaulted },
            { "Int", "inf", whole(7), defaulted },
            { "Int", "-inf", whole(7), defaulted },
            { "Int", "1e308", whole(INT32_MAX), held },
            { "Int", "-1e308", whole(INT32_MIN), held },
            { "Int", "99999999999999", whole(INT32_MAX), held },
            { "Int", "-99999999999999", whole(INT32_MIN), held },
            { "Int", "seven", whole(7), defaulted },
            { "Int", "12.9", whole(12) },
            { "UInt", "-5",
                [](const Settings& n) { EXPECT_EQ(valueOf<unsigned int>(n, "UInt"), 0u); }, held },
            { "UInt", "99999999999999",
                [](const Settings& n) { EXPECT_EQ(valueOf<unsigned int>(n, "UInt"), UINT32_MAX); },
                held },
            { "Int64", "1e308",
                [](const Settings& n) { EXPECT_EQ(valueOf<long long>(n, "Int64"), INT64_MAX); },
                held },
            { "Float", "1e308",
                [](const Settings& n) {
                    EXPECT_EQ(valueOf<float>(n, "Float"), std::numeric_limits<float>::max());
                },
                held },
            { "Float", "nan",
                [](const Settings& n) { EXPECT_EQ(valueOf<float>(n, "Float"), 0.25f); },
                defaulted },
            // An ARGB value beyond 32 bits is held at 0xFFFFFFFF, not cut to its low bits
            // (0x107A3FFF).
            { "Curve color", "99999999999999", colour({ 255, 255, 255, 255 }), held },
            { "Curve color", "-1", colour({ 0, 0, 0, 0 }), held },
            { "Curve color", "nan", colour(colourDefault), defaulted },
            { "Curve color", "red", colour(colourDefault), defaulted },
        };
        // Both ways of reading have to agree here, because they differ only for names the store
        // lacks, and the checked name is present in each case.
        for (const bool over : { false, true }) {
            for (const Case& c : cases) {
                SCOPED_TRACE(
                    std::string(over ? "read over: " : "read: ") + c.key + " = " + c.stored);
                {
                    const auto s = store();
                    // Without this the bad value of the previous case would still be stored and
                    // would add a second note.
                    s->clear();
                    s->setValue(QStringLiteral("1.0/Hostile/") + QString::fromLatin1(c.key),
                        QString::fromLatin1(c.stored));
                }
                // Drops notes left from earlier reads, so the count below belongs to this read
                // alone.
                AutoQSettings::takeNotes();
                Qt_VLSettings tree;
                tree.setKey("Hostile");
                addHostileTargets(tree);
                ASSERT_EQ(over ? tree.readOver(true) : tree.read(true), VLE_SUCCESS);
                c.check(tree);
                // Told as a gallery tells a value it cannot take: the file, value and name.
                const QStringList notes = AutoQSettings::takeNotes();
                if (c.noted == nullptr) {
                    EXPECT_EQ(notes, QStringList());
                } else {
                    ASSERT_EQ(notes.size(), 1);
                    // The placeholders are the store's file, the stored text, the parameter's name
                    // and the ending. One arg() call with all four replaces them in a single pass,
                    // so a percent sign in the path cannot be taken for a placeholder.
                    EXPECT_EQ(notes[0],
                        QStringLiteral(
                            "\u00ab%1\u00bb: the value \u00ab%2\u00bb of \u00ab%3\u00bb %4")
                            .arg(QDir::toNativeSeparators(store()->fileName()),
                                QString::fromLatin1(c.stored), QString::fromLatin1(c.key),
                                QString::fromLatin1(c.noted)));
                }
            }
        }
    }

    TEST_F(Qt_VLSettingsTest, ReadingOverKeepsWhatTheStoreLacks)
    {
        {
            const auto s = store();
            // The only entry in the store: \"Double\" and the enabled flag are absent, \"Int\" is
            // present but unusable.
            s->setValue("1.0/Over/Int", "nan");
        }
        for (const bool over : { false, true }) {
            SCOPED_TRACE(over ? "read over" : "read");
            Qt_VLSettings tree;
            tree.setKey("Over");
            addHostileTargets(tree);
            tree.setEnabled(false);
            // The flag now holds false and defaults to true. A plain read therefore ends at true,
            // and reading over keeps false.
            tree.setEnabled(true, true);
            ASSERT_EQ(over ? tree.readOver(true) : tree.read(true), VLE_SUCCESS);
            EXPECT_EQ(valueOf<int>(tree, "Int"), 7) << "the stored nan gives the default";
            // The name is absent from the store: read resets it to its default of 1.25, readOver
            // keeps the 3.5 it held.
            EXPECT_EQ(valueOf<double>(tree, "Double"), over ? 3.5 : 1.25);
            EXPECT_EQ(tree.isEnabled(), !over);
        }
    }

    TEST_F(Qt_VLSettingsTest, NothingThatIsNotFiniteIsWritten)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        Qt_VLSettings written;
        written.setKey("Out");
        // A value that is not finite is replaced by its default on writing, if that is finite:
        // 1.25 goes into the store.
        EXPECT_EQ(VLE_SUCCESS, written.addParameter(0, "Double", makeParameter(nan, 1.25)));
        EXPECT_EQ(VLE_SUCCESS, written.addParameter(1, "Float", makeParameter(float(-inf), 0.25f)));
        // Neither the value nor the default is finite, so the name is left out of the store
        // altogether.
        EXPECT_EQ(VLE_SUCCESS, written.addParameter(2, "Lost", makeParameter(inf, nan)));
        // One bad coordinate drops the whole point. Unlike the single numbers above, its finite
        // default is not written in its place.
        EXPECT_EQ(VLE_SUCCESS,
            written.addParameter(
                3, "Real point", makeParameter(VLS_RPOINT { nan, 1 }, VLS_RPOINT { 0, 0 })));
        ASSERT_EQ(written.write(true), VLE_SUCCESS);

        const auto s = store();
        EXPECT_EQ(s->value("1.0/Out/Double").toDouble(), 1.25);
        EXPECT_EQ(s->value("1.0/Out/Float").toFloat(), 0.25f);
        EXPECT_FALSE(s->contains("1.0/Out/Lost")) << "no finite value to write";
        EXPECT_FALSE(s->contains("1.0/Out/Real point"));
        QFile file(s->fileName());
        // The file has to exist: an empty text would pass both searches below without proving
        // anything.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Searches the raw text, names included, in lower case. A parameter or group name
        // containing \"nan\" or \"inf\", such as \"Info\", would make this test fail.
        const QByteArray text = file.readAll().toLower();
        EXPECT_FALSE(text.contains("nan")) << text.constData();
        EXPECT_FALSE(text.contains("inf")) << text.constData();

        // And read back, every value is finite.
        Qt_VLSettings read;
        read.setKey("Out");
        // Starts and defaults at 0, so 1.25 and 0.25 below can come only from the file.
        EXPECT_EQ(VLE_SUCCESS, read.addParameter(0, "Double", makeParameter(0.0, 0.0)));
        EXPECT_EQ(VLE_SUCCESS, read.addParameter(1, "Float", makeParameter(0.0f, 0.0f)));
        ASSERT_EQ(read.read(true), VLE_SUCCESS);
        EXPECT_EQ(valueOf<double>(read, "Double"), 1.25);
        EXPECT_EQ(valueOf<float>(read, "Float"), 0.25f);
    }

    TEST_F(Qt_VLSettingsTest, AChildWithoutKeyIsStoredAsUnknownSettings)
    {
        Qt_VLSettings tree;
        tree.setKey("Tree");
        Settings* child = VL_CreateSettings();
        child->setId(5);
        // The null key is the point of the test: the write has to find a group name by itself, and
        // the read has to arrive at the same one.
        ASSERT_EQ(tree.addChild(5, nullptr, child), VLE_SUCCESS);
        EXPECT_EQ(VLE_SUCCESS, child->addParameter(0, "Value", makeParameter(17, 0)));
        ASSERT_EQ(tree.write(true), VLE_SUCCESS);
        EXPECT_EQ(store()->value("1.0/Tree/Unknown settings/Value").toInt(), 17);

        // The value is put back to 0, which is also the default, so the 17 below has to come from
        // the store.
        EXPECT_EQ(VLE_SUCCESS, child->addParameter(0, "Value", makeParameter(0, 0)));
        ASSERT_EQ(tree.read(true), VLE_SUCCESS);
        EXPECT_EQ(valueOf<int>(*tree.getChild(5, 0), "Value"), 17);
    }

    TEST_F(Qt_VLSettingsTest, AHeldComponentGoesThroughItsTextForm)
    {
        Parameter* inner = makeParameter(12, 0);
        // The name becomes part of the stored text, \"Inner = 12\".
        inner->setName("Inner");
        Qt_VLSettings tree;
        tree.setKey("Held");
        Parameter* holder = VL_CreateParameter();
        holder->setValue(static_cast<SysComponent*>(inner));
        // Gives up the test's own hold on the parameter. From here on it is reached through the
        // holder, and inner must not be used again.
        VL_DisposeComponent(inner);
        ASSERT_EQ(holder->getType(), VLPT_COMPONENT);
        EXPECT_EQ(VLE_SUCCESS, tree.addParameter(0, "Holder", holder));
        ASSERT_EQ(tree.write(true), VLE_SUCCESS);
        EXPECT_EQ(store()->value("1.0/Held/Holder").toString(), QString("Inner = 12"));

        SysComponent* held = nullptr;
        holder->getValue(held);
        ASSERT_NE(held, nullptr);
        // 99 is neither the stored 12 nor the default 0. The pointer was taken before the read and
        // is used after it, so the read has to fill the held component in place and not exchange
        // it for another.
        static_cast<Parameter*>(held)->setValue(99);
        ASSERT_EQ(tree.read(true), VLE_SUCCESS);
        int value = 0;
        static_cast<Parameter*>(held)->getValue(value);
        EXPECT_EQ(value, 12);
    }

    TEST_F(Qt_VLSettingsTest, AStoreThatCannotBeWrittenAnswers4)
    {
        // The store's folder would have to be made inside a plain file.
        const QString blocker = m_dir.filePath("blocker");
        {
            QFile file(blocker);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Overrides the path from SetUp for the objects made below. It need not be put back, since
        // the next test sets its own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker);
        Qt_VLSettings tree;
        tree.setKey("Tree");
        EXPECT_EQ(VLE_SUCCESS, tree.addParameter(0, "Scale", makeParameter(2.0, 1.0)));
        EXPECT_EQ(tree.write(true), VLE_NOT_READY);
    }

    TEST_F(Qt_VLSettingsTest, AStoreFileThatIsNoRegularFileIsNeitherReadNorWritten)
    {
        // QSettings would block for good in the open of a pipe, and replace a link's device
        // by a file when it writes. The tree keeps what it holds; nothing at the path changes.
        const QString folder = m_dir.filePath(QString::fromLatin1(kOrganization));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Spells out the path QSettings uses for native user settings on Unix,
        // path/organization/application.conf, because the special file has to be there before a
        // QSettings object exists.
        const QString file = folder + QLatin1Char('/') + QString::fromLatin1(kApplication)
            + QStringLiteral(".conf");
        for (const VL::Test::SpecialCase& c : VL::Test::specialCases()) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(VL::Test::makeSpecial(file, c.kind));
            // Taken before the tree touches the path and compared after both the read and the
            // write, so a change by either one shows.
            const VL::Test::Fingerprint before = VL::Test::fingerprint(file);
            Qt_VLSettings tree;
            tree.setKey("Tree");
            ASSERT_EQ(VLE_SUCCESS, tree.addParameter(0, "Scale", makeParameter(2.0, 1.0)));
            EXPECT_EQ(tree.read(true), VLE_NOT_READY);
            // Stays at 2.0: a refused read must not even reset the value to its default of 1.0.
            EXPECT_EQ(valueOf<double>(tree, "Scale"), 2.0);
            EXPECT_EQ(tree.write(true), VLE_NOT_READY);
            EXPECT_EQ(VL::Test::fingerprint(file), before);
            // QDir::System is needed to list pipes, devices and broken links, and Hidden to list
            // dot files. Once the store and its \".target\" are taken off the list, whatever
            // remains was left by the read or the write.
            QStringList made = QDir(folder).entryList(
                QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
            made.removeAll(QFileInfo(file).fileName());
            made.removeAll(QFileInfo(file).fileName() + QStringLiteral(".target"));
            EXPECT_EQ(made, QStringList());
            // QFile::remove takes files, links and pipes but no folder; the second half clears a
            // folder. The path has to be free before the next case is made there.
            ASSERT_TRUE(QFile::remove(file) || QDir(file).removeRecursively());
            QFile::remove(file + QStringLiteral(".target"));
        }
        // The store is read and written again once the file is a file.
        Qt_VLSettings tree;
        tree.setKey("Tree");
        ASSERT_EQ(VLE_SUCCESS, tree.addParameter(0, "Scale", makeParameter(2.0, 1.0)));
        EXPECT_EQ(tree.write(true), VLE_SUCCESS);
        EXPECT_EQ(tree.read(true), VLE_SUCCESS);
    }

    TEST_F(Qt_VLSettingsTest, AStoreFileThatDoesNotReadIsKeptBesideAndNoted)
    {
        // QSettings reads such a file as far as it can and writes what it made of it over the
        // file at the next save: the file goes aside first, and the store starts empty.
        const QString folder = m_dir.filePath(QString::fromLatin1(kOrganization));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QLatin1Char('/') + QString::fromLatin1(kApplication)
            + QStringLiteral(".conf");
        QByteArray garbage;
        // A fixed pattern that is the same in each run, with byte values from 0 to 250: i = 0
        // gives 13 and i = 1 gives 7932 % 251 = 151.
        for (int i = 0; i < 4096; ++i)
            garbage += char((i * 7919 + 13) % 251);
        QStringEncoder utf16(QStringEncoder::Utf16, QStringEncoder::Flag::WriteBom);
        // Would be a valid store in another encoding. Were it understood, Scale would read as 3;
        // the 1.0 expected below shows it was not.
        const QByteArray wide = utf16(QStringLiteral("[1.0]\nTree\\Scale=3\n"));
        const struct {
            const char* name;
            QByteArray bytes;
        } cases[] = { { "UTF-16", wide }, { "binary garbage", garbage } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // Clears what the previous case left. Its \".unreadable-2\" would otherwise be taken
            // as well, and the name expected below would be wrong.
            for (const QString& name : QDir(folder).entryList(QDir::Files))
                QFile::remove(QDir(folder).filePath(name));
            // A name taken already beside it: the next free one is used.
            writeBytes(file + QStringLiteral(".unreadable"), "taken");
            writeBytes(file, c.bytes);
            AutoQSettings::takeNotes();
            Qt_VLSettings tree;
            tree.setKey("Tree");
            ASSERT_EQ(VLE_SUCCESS, tree.addParameter(0, "Scale", makeParameter(2.0, 1.0)));
            // The read succeeds although the file was unusable: with the file moved aside this is
            // an empty store, so Scale goes from 2.0 to its default of 1.0.
            EXPECT_EQ(tree.read(true), VLE_SUCCESS);
            EXPECT_EQ(valueOf<double>(tree, "Scale"), 1.0);
            const QString aside = file + QStringLiteral(".unreadable-2");
            // The kept file has to match byte for byte, and the one that already had the first
            // name must not be overwritten.
            EXPECT_EQ(readBytes(aside), c.bytes);
            EXPECT_EQ(readBytes(file + QStringLiteral(".unreadable")), "taken");
            EXPECT_EQ(AutoQSettings::takeNotes(),
                QStringList { QStringLiteral(
                    "The settings file \u00ab%1\u00bb could not be read (it is damaged or not a "
                    "settings file): it is kept as \u00ab%2\u00bb, and the settings start from "
                    "their defaults.")
                                  .arg(QDir::toNativeSeparators(file),
                                      QDir::toNativeSeparators(aside)) });
            // The new store is written and read back; the file kept aside stays as it was.
            tree.getParameter("Scale")->setValue(4.0, false);
            EXPECT_EQ(tree.write(true), VLE_SUCCESS);
            Qt_VLSettings reread;
            reread.setKey("Tree");
            // Holds 2.0 and defaults to 1.0, so the 4.0 below proves that the new store was
            // written and read.
            ASSERT_EQ(VLE_SUCCESS, reread.addParameter(0, "Scale", makeParameter(2.0, 1.0)));
            EXPECT_EQ(reread.read(true), VLE_SUCCESS);
            EXPECT_EQ(valueOf<double>(reread, "Scale"), 4.0);
            EXPECT_EQ(readBytes(aside), c.bytes);
            // The file now at the store's path is readable, so neither the write nor the second
            // read has anything to tell.
            EXPECT_EQ(AutoQSettings::takeNotes(), QStringList());
        }
    }

    /// A node whose tree lock a test can hold.
    class HoldableSettings : public Qt_VLSettings {
    public:
        using VLBaseSettings::withTreeLock;
    };

    // Outside ThreadSanitizer this checks only that the node is reused and both writes succeed;
    // the lock order itself is judged by the sanitizer.
    TEST(Qt_VLSettingsThreadedTest, ANodeHandedOutAgainHasANewStoreLockToTheLockOrder)
    {
        // The pool hands the node given back last out again, at the same address. Its store
        // lock taken after another tree's lock, and after the reuse before it (writing as a
        // child of that tree), must count as two locks: as one, ThreadSanitizer reports a
        // lock-order inversion no run can reach. (ThreadSanitizer keeps one lock order for all
        // threads; the writes stay on this thread, as QSettings on a thread Qt did not make
        // leaves that thread's data behind.)
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // This test does not use the fixture, so it needs its own folder and path to keep its
        // writes out of the user's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        // Has to come before the first VL_CreateSettings: it makes that call hand out pooled
        // Qt_VLSettings nodes, which the cast below confirms.
        VL_RegisterQtFactories(VL::Test::testApp());
        HoldableSettings tree;
        tree.setKey("Tree");
        Settings* first = VL_CreateSettings();
        ASSERT_NE(dynamic_cast<Qt_VLSettings*>(first), nullptr);
        first->setKey("First");
        // First order: the tree's lock is held while the node, not yet part of that tree, takes
        // its store lock.
        tree.withTreeLock([&] { EXPECT_EQ(first->write(true), VLE_SUCCESS); });
        VL_DisposeComponent(first);
        Settings* second = VL_CreateSettings();
        // The test means something only if both nodes share one address, so it stops here if the
        // pool did not reuse the node.
        ASSERT_EQ(second, first) << "the pool made a new node instead of reusing one";
        ASSERT_EQ(tree.addChild(0, "Second", second), VLE_SUCCESS);
        // Opposite order: now a child of the tree, the node takes its store lock first and the
        // tree's lock inside it.
        EXPECT_EQ(second->write(true), VLE_SUCCESS);
    }

} // namespace

} // namespace VL
