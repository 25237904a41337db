// The generic preset model: removal, row insertion and removal, moves, setData, the current
// row, names, the dialogs and the standard boxes.

#include "GenericPresetModel.h"

#include "EffectModel.h"
#include "GenericPresetOptions.h"
#include "PresetInfoAnswers.h"
#include "PresetModelTestSupport.h"
#include "PresetTestSupport.h"
#include "ScriptedAsker.h"
#include "VLPresetManager.h"
#include "WindowWaits.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace VL {
namespace generic_preset_model_test {

    using VL::Test::addNamed;
    using VL::Test::cancel;
    using VL::Test::namesOf;
    using VL::Test::PlainModel;
    using VL::Test::ScriptedAsker;
    using VL::Test::typeInto;

    // The full text of the name-taken box. The dialog tests compare whole strings against it, so a
    // change of wording, or of the line break in the middle, has to be made here too.
    const QString kNameInUse = QStringLiteral(
        "The name you've specified is already in use.\nPlease choose another one.");

    // Runs one model through adding, removing, inserting, moving, renaming and clearing while Qt's
    // model tester listens to its signals. The tester checks that row counts and indexes agree
    // with what the begin and end signals announced, which the other tests do not look at in such
    // detail.
    TEST(GenericPresetModelTest, ItemModelTesterFollowsEveryChange)
    {
        PlainModel model;
        // Attached while the model is still empty, so the additions below are followed too. In
        // Warning mode a broken model rule is logged as a warning and the run goes on.
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
        for (const char* name : { "a", "b", "c", "d", "e" })
            ASSERT_TRUE(addNamed(model, QLatin1String(name)));
        model.setCurrent(2, false);
        EXPECT_NE(model.removePreset(1), nullptr);
        // Names for the two presets insertRows makes. The list is a, c, d, e by now; after the
        // insertion at row 1 it is a, y, x, c, d, e, because the later made stands first.
        model.namesToMake = { QStringLiteral("x"), QStringLiteral("y") };
        EXPECT_TRUE(model.insertRows(1, 2));
        // Takes out a and y, leaving x, c, d, e.
        EXPECT_TRUE(model.removeRows(0, 2));
        // The second argument of a move is a distance, not a number of rows: x goes from row 0 to
        // row 2, giving c, d, x, e. The next call lifts x by one, to c, x, d, e.
        model.moveDown(0, 2);
        model.moveUp(2, 1);
        EXPECT_TRUE(model.setData(model.index(0, 0), QStringLiteral("renamed"), Qt::EditRole));
        model.clear();
        EXPECT_EQ(model.rowCount(), 0);
    }

    // Pins the order inside removePreset: the row goes, the preset is cleared, then presetRemoved
    // is sent, and the preset object lives on in removedPresets. A listener therefore can't learn
    // from the signal which name was removed, whereas clear() leaves the names readable.
    TEST(GenericPresetModelTest, RemovedPresetsWaitClearedForTheNextSave)
    {
        // Declared before the model: its destruction sends presetRemoved too.
        QStringList announced;
        // Both start values differ from what is expected later, so the checks fail if the signal
        // is not sent at all.
        int rowsAtSignal = -1;
        QString nameAtSignal = QStringLiteral("unset");
        PlainModel model;
        for (const char* name : { "a", "b", "c" })
            ASSERT_TRUE(addNamed(model, QLatin1String(name)));
        // Starts from an unmodified model, so that the flag checked after the removal can only
        // come from the removal.
        model.setModified(false);
        // Taken before the removal, as the row is gone afterwards; it serves to check that the
        // same object is returned and kept, not a copy.
        GenericPreset* b = model.preset(1);

        QObject::connect(&model, &GenericPresetModel::presetRemoved, [&](GenericPreset* p) {
            rowsAtSignal = model.rowCount();
            nameAtSignal = p->name();
        });
        QSignalSpy updated(&model, &GenericPresetModel::modelUpdated);

        EXPECT_EQ(model.removePreset(1), b);
        EXPECT_EQ(rowsAtSignal, 2) << "presetRemoved comes after the row is gone";
        EXPECT_TRUE(nameAtSignal.isEmpty()) << "the preset is cleared before the signal";
        EXPECT_EQ(updated.count(), 1);
        EXPECT_EQ(namesOf(model), QStringList({ "a", "c" }));
        EXPECT_EQ(model.removedPresets(), QList<GenericPreset*>({ b }));
        // The removal has yet to reach the disk, so the model counts as modified until it is saved
        // or cleared.
        EXPECT_TRUE(model.isModified());

        struct Case {
            const char* name;
            int row;
        };
        // Two rows are left at this point, so row 2 is the first one outside. A refused removal
        // returns null and must not send modelUpdated: the count stays at the 1 from the removal
        // above.
        for (const Case& c : { Case { "negative", -1 }, Case { "past the end", 2 } }) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(model.removePreset(c.row), nullptr);
            EXPECT_EQ(model.rowCount(), 2);
            EXPECT_EQ(updated.count(), 1);
        }

        // Clearing deletes without keeping: each preset is announced once the list is empty.
        QObject::connect(&model, &GenericPresetModel::presetRemoved, [&](GenericPreset* p) {
            announced << p->name();
            EXPECT_EQ(model.rowCount(), 0);
        });
        model.clear();
        EXPECT_EQ(announced, QStringList({ "a", "c" }));
        // Clearing also empties the list of removed presets, where b was waiting, and resets the
        // modified flag: nothing is left over for a save.
        EXPECT_TRUE(model.removedPresets().isEmpty());
        EXPECT_FALSE(model.isModified());
    }

    // Removing rows must leave the current index on a row that exists, or make it invalid once the
    // list is empty.
    TEST(GenericPresetModelTest, TheCurrentRowStaysInsideTheList)
    {
        struct Case {
            const char* name;
            int presets;
            int current;
            // The row to remove, counted before the removal.
            int removed;
            int currentAfter; // -1: invalid
            // How many times currentChanged is expected. By this table a shift of the current row
            // to a new number goes unannounced, and so does another preset moving into it; losing
            // the last preset is announced once.
            int notifications;
        };
        // With three presets and row 2 current, removing row 0 makes the current row 1, since the
        // same preset moved up. Removing row 2 itself also gives 1, as the row is pulled back to
        // the new last one. Removing the current row 1 keeps 1, which is now the preset that
        // followed.
        const Case cases[] = {
            { "the only preset", 1, 0, 0, -1, 1 },
            { "the current one in the middle", 3, 1, 1, 1, 0 },
            { "the current last one", 3, 2, 2, 1, 0 },
            { "a row above the current one", 3, 2, 0, 1, 0 },
            { "a row below the current one", 3, 0, 1, 0, 0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            PlainModel model;
            for (int i = 0; i < c.presets; ++i)
                ASSERT_TRUE(addNamed(model, QString::number(i)));
            model.setCurrent(c.current, false);
            // Made after setCurrent, so that it counts nothing but what the removal sends.
            QSignalSpy changed(&model, &GenericPresetModel::currentChanged);
            ASSERT_NE(model.removePreset(c.removed), nullptr);
            if (c.currentAfter < 0)
                EXPECT_FALSE(model.currentIndex().isValid());
            else
                EXPECT_EQ(model.currentIndex().row(), c.currentAfter);
            EXPECT_EQ(changed.count(), c.notifications);
        }
        // With nothing current, removals leave it so.
        PlainModel model;
        ASSERT_TRUE(addNamed(model, QStringLiteral("a")));
        QSignalSpy changed(&model, &GenericPresetModel::currentChanged);
        model.removePreset(0);
        // The list runs empty here as in the first case of the table, but no current preset was
        // lost, so there is nothing to announce.
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(model.removeCurrent(), nullptr);
    }

    // The row count asked for is an upper bound. Qt requires the announced range to match the rows
    // really added, so unusable presets have to be sorted out before rowsInserted is sent, not
    // after.
    TEST(GenericPresetModelTest, InsertRowsAnnouncesOnlyTheRowsItAdds)
    {
        PlainModel model;
        ASSERT_TRUE(addNamed(model, QStringLiteral("listed")));
        ASSERT_TRUE(addNamed(model, QStringLiteral("last")));
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
        // Made in this order: a good one, a nameless one, none, one clashing with the first
        // made, one clashing with a listed preset (through its file name), another good one.
        model.made = 0;
        // "NEW" differs from "new" only in case, and "li/st\ed" becomes "listed" once the slashes
        // are dropped, so both count as taken. Of the six, "new" and "other" remain.
        model.namesToMake = { QStringLiteral("new"), QString(), QStringLiteral("<null>"),
            QStringLiteral("NEW"), QStringLiteral("li/st\\ed"), QStringLiteral("other") };
        // Records the ranges and not just a count, so that one signal for rows 1 to 2 is told
        // apart from two signals for one row each.
        QList<std::pair<int, int>> announced;
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
            [&](const QModelIndex&, int first, int last) {
                announced.append({ first, last });
            });
        QSignalSpy added(&model, &GenericPresetModel::presetAdded);
        QSignalSpy updated(&model, &GenericPresetModel::modelUpdated);

        EXPECT_TRUE(model.insertRows(1, 6));
        // A preset is made for each row asked for, the rejected ones included; rejects are not
        // made up for by further attempts.
        EXPECT_EQ(model.made, 6);
        EXPECT_EQ(announced, (QList<std::pair<int, int>> { { 1, 2 } }));
        // Inserted at the row, so the later made stands first.
        EXPECT_EQ(namesOf(model), QStringList({ "listed", "other", "new", "last" }));
        EXPECT_EQ(added.count(), 2);
        // One modelUpdated for the whole call, while presetAdded comes once for each of the two
        // presets.
        EXPECT_EQ(updated.count(), 1);
        EXPECT_TRUE(model.isModified());

        struct Refusal {
            const char* name;
            int row;
            int count;
        };
        // The list has four rows now. Row 4 would still be a valid place, behind the last one, so
        // 5 is the first row past the end. The last entry has valid arguments and is refused
        // because no usable preset comes out of it: without an added row the result is false.
        const Refusal refusals[] = {
            { "no rows", 0, 0 },
            { "negative count", 0, -1 },
            { "negative row", -1, 1 },
            { "past the end", 5, 1 },
            { "only nameless presets", 0, 2 },
        };
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.name);
            announced.clear();
            EXPECT_FALSE(model.insertRows(r.row, r.count));
            EXPECT_TRUE(announced.isEmpty());
            EXPECT_EQ(model.rowCount(), 4);
        }
        // Still the one from the successful insertion, so none of the refusals sent modelUpdated.
        EXPECT_EQ(updated.count(), 1);
    }

    // A range is removed as one change: the rows go together, then presetRemoved is sent for each
    // preset, then the model reports a single update.
    TEST(GenericPresetModelTest, RemoveRowsTakesARangeIntoTheRemovedList)
    {
        QList<int> rowsAtSignals; // before the model, whose destruction sends presetRemoved
        PlainModel model;
        for (const char* name : { "a", "b", "c", "d" })
            ASSERT_TRUE(addNamed(model, QLatin1String(name)));
        // The current row is d, below the range to be removed, so it has to move up by the two
        // rows that go.
        model.setCurrent(3, false);
        QObject::connect(&model, &GenericPresetModel::presetRemoved,
            [&](GenericPreset*) { rowsAtSignals.append(model.rowCount()); });
        QSignalSpy updated(&model, &GenericPresetModel::modelUpdated);

        EXPECT_TRUE(model.removeRows(1, 2));
        EXPECT_EQ(namesOf(model), QStringList({ "a", "d" }));
        // Both signals see two rows. Removing row by row would give 3 and then 2, and a listener
        // would meet a half-removed range.
        EXPECT_EQ(rowsAtSignals, QList<int>({ 2, 2 }));
        EXPECT_EQ(model.removedPresets().size(), 2);
        // Row 3 less the two removed rows above it; d is still the current preset.
        EXPECT_EQ(model.currentIndex().row(), 1);
        EXPECT_EQ(updated.count(), 1);

        // An empty range, a negative start and a range that runs over the end. The last one covers
        // rows 1 and 2 while just rows 0 and 1 exist; it is refused as a whole and not cut down to
        // the row that exists.
        for (const auto& [row, count] :
            { std::pair { 0, 0 }, std::pair { -1, 1 }, std::pair { 1, 2 } }) {
            // Turns the pair into one number for the failure message: 0, -9 and 12.
            SCOPED_TRACE(row * 10 + count);
            EXPECT_FALSE(model.removeRows(row, count));
        }
        EXPECT_EQ(model.rowCount(), 2);
        EXPECT_EQ(updated.count(), 1);
    }

    // A move changes the row of the moved preset and of those it passes, and each of these must be
    // marked modified, because its place in the order has changed. Presets outside that stretch
    // keep their flag.
    TEST(GenericPresetModelTest, MovesMarkEveryPresetWhoseRowChanges)
    {
        struct Case {
            const char* name;
            bool up;
            int row;
            // The distance to move by, not the number of presets moved. A negative distance moves
            // the other way.
            int count;
            const char* order;
            const char* modified; // one character per row: 1 modified
        };
        // Up by two from row 3 takes d to row 1, giving a, d, b, c, e; rows 1, 2 and 3 hold
        // another preset than before, hence 01110. Up by two from row 1 would end at row -1 and is
        // refused, not stopped at row 0. Row 7 is refused although a negative distance points back
        // towards the list.
        const Case cases[] = {
            { "up from the first row", true, 0, 1, "abcde", "00000" },
            { "down from the last row", false, 4, 1, "abcde", "00000" },
            { "up by none", true, 2, 0, "abcde", "00000" },
            { "up past the top", true, 1, 2, "abcde", "00000" },
            { "down from outside", false, 7, -1, "abcde", "00000" },
            { "up by two", true, 3, 2, "adbce", "01110" },
            { "down by two", false, 1, 2, "acdbe", "01110" },
            { "up by minus one is down by one", true, 3, -1, "abced", "00011" },
            { "down by minus one is up by one", false, 3, -1, "abdce", "00110" },
            { "the first to the end", false, 0, 4, "bcdea", "11111" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            PlainModel model;
            for (const char* name : { "a", "b", "c", "d", "e" })
                ASSERT_TRUE(addNamed(model, QLatin1String(name)));
            // Adding marks may be left on the presets, so they are cleared here. The model's own
            // flag goes with them, as the refused moves below expect it to be false.
            model.setAllModified(false);
            QAbstractItemModelTester tester(
                &model, QAbstractItemModelTester::FailureReportingMode::Warning);
            QSignalSpy updated(&model, &GenericPresetModel::modelUpdated);
            if (c.up)
                model.moveUp(c.row, c.count);
            else
                model.moveDown(c.row, c.count);
            EXPECT_EQ(namesOf(model).join(QString()), QLatin1String(c.order));
            // Read by row after the move, so the characters belong to the new order, not to the
            // presets' old places.
            QString modified;
            for (int row = 0; row < model.rowCount(); ++row)
                modified += model.preset(row)->isModified() ? u'1' : u'0';
            EXPECT_EQ(modified, QLatin1String(c.modified));
            // A refused move is one that leaves the order alone. It must not send modelUpdated or
            // set the model's flag either, otherwise the user would be asked to save an unchanged
            // list.
            const bool moved = QLatin1String(c.order) != QLatin1String("abcde");
            EXPECT_EQ(updated.count(), moved ? 1 : 0);
            EXPECT_EQ(model.isModified(), moved);
        }
    }

    // setData writes the name through either the display or the edit role, and the author and
    // description through their own roles. Each accepted call sends one dataChanged and one
    // modelUpdated and marks the preset it wrote to, leaving its neighbour alone.
    TEST(GenericPresetModelTest, SetDataTakesNameAuthorAndDescription)
    {
        PlainModel model;
        ASSERT_TRUE(addNamed(model, QStringLiteral("a")));
        ASSERT_TRUE(addNamed(model, QStringLiteral("b")));
        model.setAllModified(false);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy updated(&model, &GenericPresetModel::modelUpdated);

        const QModelIndex second = model.index(1, 0);
        EXPECT_TRUE(model.setData(second, QStringLiteral("named"), Qt::DisplayRole));
        // Goes to the same field as the display role above, so this value replaces "named".
        EXPECT_TRUE(model.setData(second, QStringLiteral("edited"), Qt::EditRole));
        EXPECT_TRUE(model.setData(second, QStringLiteral("me"), GenericPresetModel::AuthorRole));
        EXPECT_TRUE(
            model.setData(second, QStringLiteral("text"), GenericPresetModel::DescriptionRole));
        const GenericPreset* p = model.preset(1);
        EXPECT_EQ(p->name(), QStringLiteral("edited"));
        EXPECT_EQ(p->author(), QStringLiteral("me"));
        EXPECT_EQ(p->description(), QStringLiteral("text"));
        EXPECT_TRUE(p->isModified());
        EXPECT_FALSE(model.preset(0)->isModified());
        EXPECT_EQ(changed.count(), 4);
        EXPECT_EQ(updated.count(), 4);
        // No name check here: the dialogs check first.
        EXPECT_TRUE(model.setData(second, QStringLiteral("A"), Qt::EditRole));
        // The tool tip shows the name. The role can be read but, as the refusals below show, not
        // written.
        EXPECT_EQ(model.data(second, Qt::ToolTipRole).toString(), QStringLiteral("A"));
        EXPECT_EQ(
            model.data(second, GenericPresetModel::AuthorRole).toString(), QStringLiteral("me"));

        // Counts from zero again, so that the checks after the loop see the refusals alone.
        changed.clear();
        updated.clear();
        struct Refusal {
            const char* name;
            QModelIndex index;
            int role;
        };
        const Refusal refusals[] = {
            { "an invalid index", QModelIndex(), Qt::DisplayRole },
            { "a row past the end", model.index(2, 0), Qt::DisplayRole },
            { "the tool-tip role", second, Qt::ToolTipRole },
            { "the decoration role", second, Qt::DecorationRole },
        };
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(r.name);
            EXPECT_FALSE(model.setData(r.index, QStringLiteral("x"), r.role));
        }
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(updated.count(), 0);
        // Neither flag may be set: views offer no editing in place and no dragging of presets.
        // Renaming goes through the dialogs and reordering through moveUp and moveDown, even
        // though setData itself accepts the edit role.
        EXPECT_EQ(
            model.flags(second) & (Qt::ItemIsEditable | Qt::ItemIsDragEnabled), Qt::ItemFlags());
        EXPECT_TRUE(model.flags(second) & Qt::ItemIsSelectable);
    }

    // Two names are the same when they would give one file name: case is ignored and slashes of
    // both kinds are dropped. Otherwise one preset could overwrite the other's file.
    TEST(GenericPresetModelTest, NamesThatGiveOneFileNameAreTaken)
    {
        PlainModel model;
        ASSERT_TRUE(addNamed(model, QStringLiteral("Sky")));
        // Counts as "abc" once the slashes are gone, which is what the cases below run into.
        ASSERT_TRUE(addNamed(model, QStringLiteral("a/b\\c")));
        struct Case {
            const char* name;
            bool unique;
        };
        // "S/ky" comes down to "sky" and "a\bc" to "abc", so both are taken. Spaces are kept,
        // which makes "a b c" a name of its own.
        const Case cases[] = {
            { "sky", false },
            { "S/ky", false },
            { "ABC", false },
            { "a\\bc", false },
            { "a b c", true },
            { "Sky2", true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(model.isNameUnique(QString::fromUtf8(c.name), nullptr), c.unique);
            // Adding must follow the same rule as asking. The names that are free are really added
            // here, so later cases meet a longer list.
            EXPECT_EQ(addNamed(model, QString::fromUtf8(c.name)), c.unique);
        }
        // The second argument is a preset to leave out of the comparison. "abc" clashes with
        // nothing but row 1 itself, so for that preset the name is free; without this a preset
        // could not keep its own name in an edit.
        EXPECT_TRUE(model.isNameUnique(QStringLiteral("abc"), model.preset(1)));
        // The number is added to the name as it was given, with its case and slash, although the
        // clash was found on the reduced form.
        EXPECT_EQ(model.uniqueName(QStringLiteral("s/KY")), QStringLiteral("s/KY(1)"));
    }

    /// Names whose sameness turns on case folding, slashes and characters beyond 16 bits.
    const QStringList kTrickyNames {
        QStringLiteral("Sky"),
        QStringLiteral("sKY"),
        QStringLiteral("S/k\\y"),
        QStringLiteral("\u00DF"), // sharp s
        QStringLiteral("\u1E9E"), // capital sharp s
        QStringLiteral("ss"),
        QStringLiteral("\u212A"), // Kelvin sign
        QStringLiteral("k"),
        QStringLiteral("\u03A3"), // sigma, capital, small and final
        QStringLiteral("\u03C3"),
        QStringLiteral("\u03C2"),
        QStringLiteral("\u0130"), // dotted capital I, dotless small i
        QStringLiteral("\u0131"),
        QStringLiteral("i"),
        QStringLiteral("\u00C9"),
        QStringLiteral("\u00E9"),
        QStringLiteral("e\u0301"),
        QString::fromUcs4(U"\U00010400", 1), // Deseret capital and small long i
        QString::fromUcs4(U"\U00010428", 1),
        QString::fromUcs4(U"x\U00010400/", 2) + QStringLiteral("/"),
        QStringLiteral("/"),
    };

    // isSameName is the yardstick: whatever way the model looks names up, its answer must agree
    // with comparing the candidate to the listed names one at a time. The tricky names are where a
    // lookup by a folded key and a direct comparison could drift apart.
    TEST(GenericPresetModelTest, ATakenNameIsFoundAsTheNameComparisonFindsIt)
    {
        // Each name alone, then against each other name: the model's answer is the pairwise one.
        for (const QString& listed : kTrickyNames) {
            PlainModel model;
            // If the name were refused even by an empty model, the list would stay empty, and the
            // check below then expects every candidate to be free.
            const bool added = addNamed(model, listed);
            for (const QString& candidate : kTrickyNames) {
                SCOPED_TRACE((listed + QStringLiteral(" / ") + candidate).toStdString());
                EXPECT_EQ(model.isNameUnique(candidate, nullptr),
                    !added || !GenericPresetModel::isSameName(listed, candidate));
                if (added) {
                    // Leaving out the one listed preset leaves nothing to clash with, whatever the
                    // candidate is.
                    EXPECT_TRUE(model.isNameUnique(candidate, model.preset(0)));
                }
            }
        }
        // All at once: each name is added exactly when no earlier one is the same.
        PlainModel all;
        // Holds the names accepted so far and so mirrors what the model should list at each step.
        QStringList expected;
        for (const QString& name : kTrickyNames) {
            // Compares against accepted names only. A name refused earlier must not block a later
            // one, as it never entered the list.
            const bool free = std::none_of(expected.cbegin(), expected.cend(),
                [&](const QString& e) { return GenericPresetModel::isSameName(e, name); });
            if (free)
                expected << name;
            EXPECT_EQ(addNamed(all, name), free) << name.toStdString();
        }
        // The presets are added without a number, so they stand in the order they were added.
        EXPECT_EQ(namesOf(all), expected);
    }

    // isNameUnique has to answer for the list as it is now, whichever way it changed: through the
    // model, through a listed preset's own setName, or by taking over presets from elsewhere. Any
    // record of names the model keeps must follow all of these routes.
    TEST(GenericPresetModelTest, ANameFreedOrTakenByAnyChangeIsSeen)
    {
        // Declared outside the loop, so it outlives the model of each case.
        PlainModel other; // makes presets another model lists
        struct Case {
            const char* name;
            /// Changes the model, which lists "One" (row 0) and "Two" (row 1).
            std::function<void(PlainModel&)> change;
            // Names that must be reported as taken after the change, written in another case than
            // the listed ones to go through the same comparison.
            QStringList taken;
            QStringList free;
        };
        // Most changes come with the old name in the free list as well, since a name that stays
        // taken after a rename or removal is as wrong as a new one that goes unnoticed. "three" in
        // the moved case was simply not listed at any time.
        const Case cases[] = {
            { "renamed through the model",
                [](PlainModel& m) {
                    m.setData(m.index(0, 0), QStringLiteral("Three"), Qt::EditRole);
                },
                { "three", "TWO" }, { "one" } },
            { "renamed by the preset itself",
                [](PlainModel& m) { m.preset(1)->setName(QStringLiteral("Fo/ur")); },
                { "four", "one" }, { "two" } },
            { "removed", [](PlainModel& m) { m.removePreset(0); }, { "two" }, { "one" } },
            { "rows removed", [](PlainModel& m) { m.removeRows(0, 2); }, {}, { "one", "two" } },
            { "moved", [](PlainModel& m) { m.moveDown(0, 1); }, { "one", "two" }, { "three" } },
            { "cleared", [](PlainModel& m) { m.clear(); }, {}, { "one", "two" } },
            { "a preset another model made is listed and renamed",
                [&other](PlainModel& m) {
                    // Made for another model and listed in this one. The rename to "Six" comes
                    // after addPreset, so this model must notice it although it did not make the
                    // preset. Row 0 is still "One", as the unnumbered newcomer goes to the end,
                    // and its rename must be noticed too.
                    GenericPreset* foreign = new GenericPreset(&other);
                    foreign->setName(QStringLiteral("Five"));
                    // A failed assertion in these lambdas leaves the lambda alone; the checks on
                    // taken and free names still run for the case.
                    ASSERT_TRUE(m.addPreset(foreign, false));
                    foreign->setName(QStringLiteral("Six"));
                    m.preset(0)->setName(QStringLiteral("Seven"));
                },
                { "six", "seven", "two" }, { "five", "one" } },
            { "rows inserted",
                [](PlainModel& m) {
                    m.namesToMake = QStringList { QStringLiteral("Eight") };
                    ASSERT_TRUE(m.insertRows(1, 1));
                },
                { "eight", "one", "two" }, { "nine" } },
            { "assigned",
                [](PlainModel& m) {
                    // Destroyed when the lambda ends, before the names are checked. "ten" must
                    // still be taken then, so the model can't depend on the source for it.
                    PlainModel source;
                    ASSERT_TRUE(addNamed(source, QStringLiteral("Ten")));
                    m.assign(source);
                },
                { "ten" }, { "one", "two" } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            PlainModel model;
            ASSERT_TRUE(addNamed(model, QStringLiteral("One")));
            ASSERT_TRUE(addNamed(model, QStringLiteral("Two")));
            c.change(model);
            for (const QString& name : c.taken)
                EXPECT_FALSE(model.isNameUnique(name, nullptr)) << name.toStdString();
            for (const QString& name : c.free)
                EXPECT_TRUE(model.isNameUnique(name, nullptr)) << name.toStdString();
        }
    }

    // Compares the model's insertion place with a plain search written out in the test. The search
    // runs from the top and stops at the first match, which matters once the list is no longer
    // sorted.
    TEST(GenericPresetModelTest, NumberedPresetsGoBeforeTheFirstUnnumberedOrGreaterOne)
    {
        // The rule, row by row: before the first preset without a number or with a greater one.
        const auto byTheRule = [](const std::vector<int>& numbers) {
            // Traced for 3, -1, 1: the list goes 3, then 3 -1, then 1 3 -1. A negative number
            // skips the search and goes to the end; an equal number is passed over, so repeated
            // numbers keep the order of adding.
            std::vector<int> rows;
            for (const int number : numbers) {
                auto at = rows.end();
                if (number >= 0)
                    at = std::find_if(rows.begin(), rows.end(),
                        [number](int listed) { return listed == -1 || listed > number; });
                rows.insert(at, number);
            }
            return rows;
        };
        struct Case {
            const char* name;
            // -1 can't stand for no renumbering, since it is itself a number one of the cases
            // gives to row 0.
            std::vector<int> numbers;
            /// Renumbers row 0 to this after the first half is added (none when -2).
            int renumberFirst = -2;
        };
        std::vector<int> shuffled;
        // A fixed scatter that is the same on each run. The remainder lies between 0 and 210: i =
        // 1 gives 112 and i = 2 gives 13. With 300 values over 211 remainders some numbers repeat.
        // Each thirteenth value, from i = 0 on, has 212 taken off and so lies between -212 and -2:
        // i = 13 gives 190 - 212 = -22.
        for (int i = 0; i < 300; ++i)
            shuffled.push_back((i * 7919) % 211 - (i % 13 == 0 ? 212 : 0));
        const Case cases[] = {
            { "ascending", { 0, 1, 2, 3, 4 } },
            { "descending", { 4, 3, 2, 1, 0 } },
            { "repeated numbers", { 2, 1, 2, 1, 0, 2 } },
            { "unnumbered between", { 3, -1, 1, -1, 2, 0, -1, 5 } },
            { "below -1", { 3, -5, 1, -7, 2 } },
            { "shuffled with unnumbered", shuffled },
            { "renumbered while listed", { 0, 1, 2, 3, 4, 5 }, 9 },
            { "renumbered to none", { 5, 4, 3, 2, 1, 0 }, -1 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            PlainModel model;
            std::vector<int> numbers;
            std::vector<int> expected;
            const size_t half = c.numbers.size() / 2;
            for (size_t i = 0; i < c.numbers.size(); ++i) {
                // Changes a number behind the back of the order. With 0, 1, 2 listed, row 0
                // becomes 9 and the list reads 9 1 2; adding 3, 4 and 5 then gives 3 4 5 9 1 2, as
                // the first greater number is the 9. A search that relies on a sorted list would
                // put them elsewhere.
                if (i == half && c.renumberFirst != -2) {
                    model.preset(0)->setNumber(c.renumberFirst);
                    // Starts the record afresh from the model, so the expectation builds on the
                    // order really listed after the renumbering.
                    numbers.clear();
                    for (int row = 0; row < model.rowCount(); ++row)
                        numbers.push_back(model.preset(row)->number());
                }
                // P0, P1 and so on can't clash, so a refusal here would not be about the name.
                ASSERT_TRUE(addNamed(model, QStringLiteral("P%1").arg(i), c.numbers[i]));
                numbers.push_back(c.numbers[i]);
            }
            // The rule applied to the list as it stood, then to each preset added after.
            if (c.renumberFirst != -2) {
                // The first half of the record is the list as read back, already in row order; the
                // rest is in the order of adding. Just the rest goes through the rule, because
                // running the first half through it again would sort away the state under test.
                std::vector<int> start(numbers.begin(), numbers.begin() + qsizetype(half));
                std::vector<int> rest(numbers.begin() + qsizetype(half), numbers.end());
                expected = start;
                for (const int number : rest) {
                    auto at = expected.end();
                    if (number >= 0)
                        at = std::find_if(expected.begin(), expected.end(),
                            [number](int listed) { return listed == -1 || listed > number; });
                    expected.insert(at, number);
                }
            } else {
                // Without a renumbering the whole record is in the order of adding, so the rule is
                // applied from an empty list.
                expected = byTheRule(numbers);
            }
            std::vector<int> got;
            for (int row = 0; row < model.rowCount(); ++row)
                got.push_back(model.preset(row)->number());
            EXPECT_EQ(got, expected);
        }
    }

    // Covers how a free name is found, which name a new preset starts from, what happens to a
    // preset with a taken name, the order by number, and copying a whole model.
    TEST(GenericPresetModelTest, FreeNamesAndNumberOrder)
    {
        PlainModel model;
        for (const char* name : { "Untitled", "Preset (2)", "X(abc)", "Y(7)", "Y(8)" })
            ASSERT_TRUE(addNamed(model, QLatin1String(name)));
        struct Case {
            const char* name;
            const char* expected;
        };
        // A free name comes back unchanged, even with a number at its end. A taken one has its
        // closing number raised until it is free: "y(7)" meets Y(7) and Y(8) and ends at 9.
        // Without a closing number "(1)" is added, and "(abc)" is not a number. uniqueName adds
        // nothing to the list, so all cases see the same one.
        const Case cases[] = {
            { "Free", "Free" },
            { "Free (4)", "Free (4)" },
            { "untitled", "untitled(1)" },
            { "Preset (2)", "Preset (3)" },
            { "X(abc)", "X(abc)(1)" },
            { "y(7)", "y(9)" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(model.uniqueName(QLatin1String(c.name)), QLatin1String(c.expected));
        }
        GenericPreset nameless(nullptr);
        // A preset without a name starts from "Untitled", which is listed, hence the number.
        EXPECT_EQ(model.newPresetName(&nameless), QStringLiteral("Untitled(1)"));
        model.setCurrent(1, false);
        // Without a preset the name of the current one is the start: row 1 is "Preset (2)", and
        // its number is raised.
        EXPECT_EQ(model.newPresetName(nullptr), QStringLiteral("Preset (3)"));

        // A taken name is refused and the preset deleted.
        QPointer<GenericPreset> sky = model.createPreset();
        sky->setName(QStringLiteral("UNTITLED"));
        EXPECT_FALSE(model.addPreset(sky, true));
        EXPECT_TRUE(sky.isNull());

        PlainModel ordered;
        const std::pair<const char*, int> numbered[]
            = { { "two", 2 }, { "none", -1 }, { "zero", 0 }, { "two again", 2 } };
        for (const auto& [name, number] : numbered)
            ASSERT_TRUE(addNamed(ordered, QLatin1String(name), number));
        // "zero" goes before "two". "two again" passes the equal number and stops at "none", so it
        // lands between the two.
        EXPECT_EQ(namesOf(ordered), QStringList({ "zero", "two", "two again", "none" }));

        // A copy of the model: copies under free names, the current row, no flag.
        PlainModel copy;
        // Must be gone after the assignment, which replaces the list and does not add to it.
        ASSERT_TRUE(addNamed(copy, QStringLiteral("gone")));
        ordered.setCurrent(2, false);
        copy.assign(ordered);
        EXPECT_EQ(namesOf(copy), namesOf(ordered));
        // The names are equal but the objects are not: each model has presets of its own, and
        // editing one does not change the other.
        EXPECT_NE(copy.preset(0), ordered.preset(0));
        EXPECT_EQ(copy.currentIndex().row(), 2);
        EXPECT_FALSE(copy.isModified());
    }

    // updatePreset hands the decision to the preset: the result of captureSettings is passed on,
    // and the preset is marked modified just when something was taken.
    TEST(GenericPresetModelTest, UpdatePresetReportsWhatTheCaptureTook)
    {
        // Stands in for a real preset kind and lets the test choose what the capture reports.
        struct Capturing : GenericPreset {
            using GenericPreset::GenericPreset;
            bool captureSettings() override { return takes; }
            bool takes = false;
        };
        PlainModel model;
        // Never added to the model, so updatePreset also works on a preset that is not listed.
        Capturing preset(nullptr);
        preset.setName(QStringLiteral("p"));
        preset.setModified(false);
        EXPECT_FALSE(model.updatePreset(&preset));
        EXPECT_FALSE(preset.isModified());
        preset.takes = true;
        EXPECT_TRUE(model.updatePreset(&preset));
        EXPECT_TRUE(preset.isModified());
        EXPECT_FALSE(model.updatePreset(nullptr));
    }

    // ---- dialogs and boxes -------------------------------------------------------------

    TEST(GenericPresetModelTest, CreateWithDialogAsksAgainForATakenName)
    {
        // The main window of the test, expected below as the parent of the box, since
        // createWithDialog is called with a null parent.
        VL::Test::TestMainWnd window;
        PlainModel model;
        ASSERT_TRUE(addNamed(model, QStringLiteral("Sky")));
        model.setModified(false);
        ScriptedAsker asker;
        // The answers are used in the order in which the code asks: a dialog with a taken name,
        // the box about it, then the dialog again with a free name.
        asker.answerDialog(
            typeInto(QStringLiteral("sky"), QStringLiteral("me"), QStringLiteral("d")));
        asker.answer(QMessageBox::Ok);
        asker.answerDialog(
            typeInto(QStringLiteral("Cloud"), QStringLiteral("me"), QStringLiteral("d")));
        QSignalSpy changed(&model, &GenericPresetModel::currentChanged);

        GenericPreset* made = model.createWithDialog(QStringLiteral("Add preset"), true, nullptr);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(asker.dialogRuns, 2);
        // Asserted, not just expected, because the lines below read the first entry.
        ASSERT_EQ(asker.questions.size(), 1);
        EXPECT_EQ(asker.questions[0].icon, QMessageBox::Information);
        EXPECT_EQ(asker.questions[0].title, QStringLiteral("Invalid name"));
        EXPECT_EQ(asker.questions[0].text, kNameInUse);
        EXPECT_EQ(asker.questions[0].parent, &window) << "without a parent: the main window";
        EXPECT_EQ(namesOf(model), QStringList({ "Sky", "Cloud" }));
        EXPECT_EQ(made->author(), QStringLiteral("me"));
        EXPECT_EQ(made->description(), QStringLiteral("d"));
        // The new preset becomes the current one, and that is announced once for the whole call,
        // not once per dialog run.
        EXPECT_EQ(model.currentPreset(), made);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_TRUE(model.isModified());
    }

    // Leaving the dialog by Cancel and accepting it with an empty name come to the same: a null
    // result, nothing added and no box. An empty name is not treated as a taken one.
    TEST(GenericPresetModelTest, CreateWithDialogCancelledAddsNothing)
    {
        PlainModel model;
        QWidget parent;
        ScriptedAsker asker;
        asker.answerDialog(cancel());
        EXPECT_EQ(model.createWithDialog(QStringLiteral("Add preset"), false, &parent), nullptr);
        // Accepted without a name (Ctrl+Return in the description).
        asker.answerDialog(typeInto(QString()));
        EXPECT_EQ(model.createWithDialog(QStringLiteral("Add preset"), true, &parent), nullptr);
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_TRUE(asker.questions.isEmpty());
    }

    // Editing returns true when something was really changed, and currentChanged is sent in just
    // those cases. A rename to a taken name asks again until the name is free or the user gives
    // up.
    TEST(GenericPresetModelTest, EditCurrentWithDialog)
    {
        struct Case {
            const char* name;
            // Whether the dialog deals with author and description as well. Without them the
            // preset's own values must survive the edit.
            bool details;
            QList<ScriptedAsker::DialogStep> steps;
            // How many times the box about a taken name is to be answered.
            int boxes;
            bool result;
            const char* names; // after the edit
            const char* author;
            const char* description;
        };
        const QString n = QStringLiteral("Sea");
        const QString a = QStringLiteral("author");
        const QString d = QStringLiteral("description");
        // "SEA" for "Sea" is let through because the edited preset is left out of the search for
        // clashes, and it still counts as a change because the spelling differs. A taken name
        // followed by Cancel leaves the preset as it was, without a trace of the refused name.
        const Case cases[] = {
            { "renamed without details keeps author and description", false,
                { typeInto(QStringLiteral("Ocean")) }, 0, true, "Sky,Ocean", "author",
                "description" },
            { "renamed with details", true,
                { typeInto(QStringLiteral("Ocean"), QStringLiteral("me"), QStringLiteral("new")) },
                0, true, "Sky,Ocean", "me", "new" },
            { "nothing changed", true, { typeInto(n, a, d) }, 0, false, "Sky,Sea", "author",
                "description" },
            { "only the name counts without details", false, { typeInto(n) }, 0, false, "Sky,Sea",
                "author", "description" },
            { "the same name in other case", false, { typeInto(QStringLiteral("SEA")) }, 0, true,
                "Sky,SEA", "author", "description" },
            { "another author under the same name", true, { typeInto(n, QStringLiteral("me"), d) },
                0, true, "Sky,Sea", "me", "description" },
            { "a taken name, then a free one", false,
                { typeInto(QStringLiteral("sky")), typeInto(QStringLiteral("Bay")) }, 1, true,
                "Sky,Bay", "author", "description" },
            { "a taken name, then cancelled", false, { typeInto(QStringLiteral("sky")), cancel() },
                1, false, "Sky,Sea", "author", "description" },
            { "cancelled", true, { cancel() }, 0, false, "Sky,Sea", "author", "description" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            PlainModel model;
            ASSERT_TRUE(addNamed(model, QStringLiteral("Sky")));
            ASSERT_TRUE(addNamed(model, n));
            model.preset(1)->setAuthor(a);
            model.preset(1)->setDescription(d);
            // Row 1, "Sea", is the one being edited; row 0, "Sky", is there to be clashed with.
            model.setCurrent(1, false);
            QWidget parent;
            QSignalSpy changed(&model, &GenericPresetModel::currentChanged);
            {
                // Kept in a block of its own, so the scripted answers end with the edit and the
                // next case begins with a fresh set.
                ScriptedAsker asker;
                for (const ScriptedAsker::DialogStep& step : c.steps)
                    asker.answerDialog(step);
                for (int i = 0; i < c.boxes; ++i)
                    asker.answer(QMessageBox::Ok);
                EXPECT_EQ(model.editCurrentWithDialog(QStringLiteral("Edit"), c.details, &parent),
                    c.result);
                for (const ScriptedAsker::Question& q : asker.questions) {
                    EXPECT_EQ(q.text, kNameInUse);
                    EXPECT_EQ(q.parent, &parent);
                }
            }
            EXPECT_EQ(namesOf(model).join(u','), QLatin1String(c.names));
            EXPECT_EQ(model.preset(1)->author(), QLatin1String(c.author));
            EXPECT_EQ(model.preset(1)->description(), QLatin1String(c.description));
            EXPECT_EQ(changed.count(), c.result ? 1 : 0);
        }
        PlainModel empty;
        // With no current preset there is nothing to edit, and a null parent does no harm on that
        // path.
        EXPECT_FALSE(empty.editCurrentWithDialog(QStringLiteral("Edit"), true, nullptr));
    }

    // The removal goes through just when the question is answered with Yes. With no current preset
    // the result is false, checked before any answers are set up.
    TEST(GenericPresetModelTest, RemoveCurrentConfirmedAsksFirst)
    {
        PlainModel model;
        ASSERT_TRUE(addNamed(model, QStringLiteral("a")));
        ASSERT_TRUE(addNamed(model, QStringLiteral("b")));
        EXPECT_FALSE(model.removeCurrentConfirmed(QStringLiteral("Remove"), nullptr));
        model.setCurrent(0, false);
        QWidget parent;
        ScriptedAsker asker;
        asker.answer(QMessageBox::No);
        EXPECT_FALSE(model.removeCurrentConfirmed(QStringLiteral("Remove preset"), &parent));
        EXPECT_EQ(namesOf(model), QStringList({ "a", "b" }));
        asker.answer(QMessageBox::Yes);
        EXPECT_TRUE(model.removeCurrentConfirmed(QStringLiteral("Remove preset"), &parent));
        EXPECT_EQ(namesOf(model), QStringList({ "b" }));
        ASSERT_EQ(asker.questions.size(), 2);
        const ScriptedAsker::Question& q = asker.questions[0];
        EXPECT_EQ(q.icon, QMessageBox::Question);
        EXPECT_EQ(q.title, QStringLiteral("Remove preset"));
        EXPECT_EQ(q.text,
            QStringLiteral(
                "The selected preset will be removed from the list.\nDo you wish to proceed?"));
        EXPECT_EQ(q.buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the default, so that a hasty Return keeps the preset; the test on the real box
        // further down relies on this.
        EXPECT_EQ(q.defaultButton, QMessageBox::No);
        EXPECT_EQ(q.parent, &parent);
    }

    /// Once the code under test shows a message box, presses `key` on the box's focused
    /// button, as a user's key lands, and reports the box's text in `shownText`. A box that
    /// never shows, or stays open after the key, fails the test; one left open is closed.
    void pressOnShownBox(QObject* context, Qt::Key key, QString* shownText)
    {
        // Must be called before the code that opens the box, because that code blocks. The zero
        // timer fires once the box runs its own event loop. It is tied to `context` and is dropped
        // if that is destroyed first; `shownText` has to live as long.
        QTimer::singleShot(0, context, [key, shownText] {
            // The box can be destroyed while the waits below process events, and a QPointer then
            // reads as null where a plain pointer would dangle.
            QPointer<QMessageBox> box;
            const bool shown = QTest::qWaitFor(
                [&] {
                    // Gives null for a modal widget of another kind, so the wait goes on until a
                    // message box is up or the time runs out.
                    box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    return box && box->isVisible();
                },
                VL::Test::kHangGuardMs);
            if (!shown) {
                ADD_FAILURE() << "no message box shown";
                return;
            }
            *shownText = box->text();
            // Keys go to the widget with the focus, as from a keyboard. If the box has none, the
            // box itself gets the key.
            QWidget* target = box->focusWidget() ? box->focusWidget() : box.data();
            QTest::keyClick(target, key);
            // A destroyed box counts as closed, just like a hidden one.
            if (!QTest::qWaitFor(
                    [&] { return !box || !box->isVisible(); }, VL::Test::kHangGuardMs)) {
                ADD_FAILURE() << "the box stays open";
                // Ends the box's event loop, without which the blocked call would not return and
                // the whole run would hang. Cancel is not Yes, so it doesn't confirm the question.
                box->done(QMessageBox::Cancel);
            }
        });
    }

    // Uses the real message box, where the tests with scripted answers can't show what a key press
    // does.
    TEST(GenericPresetModelTest, ReturnAndEscapeOnTheShownRemovalQuestionKeepThePreset)
    {
        struct Case {
            const char* name;
            Qt::Key key;
        };
        // The two keys reach No by different ways: Return presses the default button, while Escape
        // takes the one button with a declining role.
        const Case cases[] = { { "Return", Qt::Key_Return }, { "Escape", Qt::Key_Escape } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            PlainModel model;
            ASSERT_TRUE(addNamed(model, QStringLiteral("a")));
            ASSERT_TRUE(addNamed(model, QStringLiteral("b")));
            model.setCurrent(0, false);
            QWidget parent;
            QString shownText;
            // Set up first, as the next call does not return until the box is closed.
            pressOnShownBox(&parent, c.key, &shownText);
            // No asker installed: the real message box is shown.
            EXPECT_FALSE(model.removeCurrentConfirmed(QStringLiteral("Remove preset"), &parent));
            // The preset was kept, so row 0 can still be asked about; the box must show the same
            // text that removeQuestion gives.
            EXPECT_EQ(shownText, model.removeQuestion(model.preset(0)));
            EXPECT_EQ(namesOf(model), QStringList({ "a", "b" }));
        }
    }

    // EffectModel has its own wording for removing and for saving all, speaking of galleries, and
    // shares the question about a single changed preset with the base.
    TEST(GenericPresetModelTest, QuestionTextsOfTheBaseAndTheGalleries)
    {
        PlainModel model;
        GenericPreset named(nullptr);
        named.setName(QStringLiteral("Sky"));
        EXPECT_EQ(model.saveChangesQuestion(&named),
            QStringLiteral(
                "The selected preset has been modified.\nDo you want to save your changes?"));
        EXPECT_EQ(model.overwriteQuestion(&named),
            QString::fromUtf8(
                "Preset \u00abSky\u00bb already exists.\nDo you want to overwrite it?"));
        // Without a preset there is no name to quote, so another sentence is used in place of one
        // with an empty pair of quotation marks.
        EXPECT_EQ(model.overwriteQuestion(nullptr),
            QStringLiteral(
                "A preset with the same name already exists.\nDo you want to overwrite it?"));
        EXPECT_EQ(model.saveAllQuestion(),
            QStringLiteral("Some presets have been modified.\nDo you want to save your changes?"));
        EffectModel galleries(nullptr);
        EXPECT_EQ(galleries.removeQuestion(&named),
            QStringLiteral("The selected gallery and all of its presets will be removed from the "
                           "list.\nDo you wish to proceed?"));
        EXPECT_EQ(galleries.saveAllQuestion(),
            QStringLiteral(
                "Some galleries have been modified.\nDo you want to save your changes?"));
        // Compared with the base's answer and not with a literal, so the two must stay equal if
        // the wording changes.
        EXPECT_EQ(galleries.saveChangesQuestion(&named), model.saveChangesQuestion(&named));
    }

    // Checks the boxes of VLPresetManager for icon, title, text and parent, with a given parent
    // and without one.
    TEST(GenericPresetModelTest, StandardBoxes)
    {
        struct Case {
            const char* name;
            std::function<void(QWidget*)> show;
            QMessageBox::Icon icon;
            const char* title;
            const char* text; // empty: no box
        };
        const QString path = QStringLiteral("/x/y.plt");
        // The number passed to showImportError picks the wording: 4 for palettes, 32 for patterns,
        // 64 for gradients. For 1 and 256 no box is shown at all, so a caller with these kinds
        // gets no message from here.
        const Case cases[] = {
            { "name in use", [](QWidget* p) { VLPresetManager::showNameInUse(p); },
                QMessageBox::Information, "Invalid name",
                "The name you've specified is already in use.\nPlease choose another one." },
            { "file open", [&](QWidget* p) { VLPresetManager::showFileOpenError(path, p); },
                QMessageBox::Warning, "File open error",
                "Could not open \u00ab/x/y.plt\u00bb for reading." },
            { "palette import", [&](QWidget* p) { VLPresetManager::showImportError(path, 4, p); },
                QMessageBox::Critical, "Palette import error",
                "Could not import palette \u00ab/x/y.plt\u00bb." },
            { "pattern import", [&](QWidget* p) { VLPresetManager::showImportError(path, 32, p); },
                QMessageBox::Critical, "Pattern import error",
                "Could not import pattern \u00ab/x/y.plt\u00bb." },
            { "gradient import", [&](QWidget* p) { VLPresetManager::showImportError(path, 64, p); },
                QMessageBox::Critical, "Gradient import error",
                "Could not import gradient \u00ab/x/y.plt\u00bb." },
            { "gallery import", [&](QWidget* p) { VLPresetManager::showImportError(path, 1, p); },
                QMessageBox::NoIcon, "", "" },
            { "panel-preset import",
                [&](QWidget* p) { VLPresetManager::showImportError(path, 256, p); },
                QMessageBox::NoIcon, "", "" },
        };
        VL::Test::TestMainWnd window;
        QWidget parent;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The cast gives both entries of the list the same type, which the loop needs to
            // deduce it.
            for (QWidget* given : { &parent, static_cast<QWidget*>(nullptr) }) {
                ScriptedAsker asker;
                // For the kinds without a box no answer is queued, and the count of questions must
                // stay at zero.
                const bool box = *c.text != '\0';
                if (box)
                    asker.answer(QMessageBox::Ok);
                c.show(given);
                ASSERT_EQ(asker.questions.size(), box ? 1 : 0);
                if (!box)
                    continue;
                const ScriptedAsker::Question& q = asker.questions[0];
                EXPECT_EQ(q.icon, c.icon);
                EXPECT_EQ(q.title, QString::fromUtf8(c.title));
                EXPECT_EQ(q.text, QString::fromUtf8(c.text));
                EXPECT_EQ(q.buttons, QMessageBox::Ok);
                // The given parent is used as it is; without one the box falls back to the main
                // window, so it still has an owner.
                EXPECT_EQ(q.parent, given ? given : &window);
            }
        }
    }

} // namespace
} // namespace VL
