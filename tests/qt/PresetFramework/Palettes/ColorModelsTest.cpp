// The colour model of a palette and its group model: insertion places, removal of groups with
// their colours, the texts and colours the views read, and the drop-to-delete question.

#include "ColorPresetModel.h"

#include "PaletteTestSupport.h"

#include "ColorPreset.h"
#include "PalettePreset.h"
#include "RemoveColorPresetDropHandler.h"
#include "ScriptedAsker.h"

#include <QAbstractItemModelTester>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace VL {

namespace color_models_test {

    using VL::Test::color;
    using VL::Test::entriesOf;
    using VL::Test::group;
    using Entries = std::vector<VL::Test::Entry>;

    /// A palette with a name whose colour model is watched by Qt's model tester, as is its
    /// group model.
    class ColorModelsTest : public ::testing::Test {
    protected:
        // The testers are members, so they are already attached when the name is set.
        ColorModelsTest() { m_palette.setName(QStringLiteral("Test")); }

        ColorPresetModel& model() { return *m_palette.colorModel(); }
        // Gives null if the preset in that row is not a ColorPreset. Rows count headers and
        // colours alike, so a row found before an insertion or removal may name another entry
        // afterwards.
        ColorPreset* entry(int row) { return qobject_cast<ColorPreset*>(model().preset(row)); }
        /// The group entry with the title.
        ColorPreset* groupNamed(const QString& title)
        {
            // Searches the group model only, so a colour with the same name is never returned. An
            // unknown title is recorded as a failure and gives null, which `addColor` takes as "no
            // group".
            for (int row = 0; row < model().groupModel()->rowCount(); ++row) {
                auto* g = qobject_cast<ColorPreset*>(model().groupModel()->preset(row));
                if (g && g->name() == title)
                    return g;
            }
            ADD_FAILURE() << "no group " << title.toStdString();
            return nullptr;
        }
        /// The group model's titles, which must be the headers of the colour list in order.
        void expectGroupsInStep()
        {
            // `listed` comes from the group model and `headers` from a scan of the colour list;
            // comparing the two string lists checks the number, the titles and the order of the
            // groups together.
            QStringList listed;
            QStringList headers;
            for (int row = 0; row < model().groupModel()->rowCount(); ++row) {
                // The group model must list the very objects the colour list holds, not copies
                // with equal titles; `indexOf` would not find a copy.
                EXPECT_EQ(model().indexOf(model().groupModel()->preset(row)) >= 0, true);
                listed << model().groupModel()->preset(row)->name();
            }
            for (const VL::Test::Entry& e : entriesOf(m_palette)) {
                if (e.group)
                    headers << e.name;
            }
            EXPECT_EQ(listed, headers);
        }

        // Declared before the testers, which take pointers to its models: it is built first and
        // destroyed last.
        PalettePreset m_palette { nullptr };
        // In this mode a breach of the item model rules is logged as a warning and the test
        // program runs on.
        QAbstractItemModelTester m_colorTester { m_palette.colorModel(),
            QAbstractItemModelTester::FailureReportingMode::Warning };
        QAbstractItemModelTester m_groupTester { m_palette.colorModel()->groupModel(),
            QAbstractItemModelTester::FailureReportingMode::Warning };
    };

    // A colour without a group goes before the first header, and a colour with one goes before the
    // next header or at the end of the list. The start is a, b, G1, G2, G3 in rows 0 to 4.
    TEST_F(ColorModelsTest, AddColorPlacesTheColourLastInItsGroup)
    {
        model().addColor(QColor(1, 0, 0), QStringLiteral("a"), nullptr);
        model().addColor(QColor(2, 0, 0), QStringLiteral("b"), nullptr);
        model().addGroup(QStringLiteral("G1"));
        model().addGroup(QStringLiteral("G2"));
        model().addGroup(QStringLiteral("G3"));
        struct Case {
            const char* name;
            QString group; ///< empty: none
            int row;
        };
        // The cases build on each other, so their order matters. The first puts its colour in row
        // 2 and moves G1 to 3 and G2 to 4; the second then goes in before G2, in row 4. G3 is then
        // in row 6, where the third goes, and the fourth lands at the end, in row 8. The last
        // joins the ungrouped colours a, b and the first new one, in row 3.
        const Case cases[] = {
            { "no group: before the first group", {}, 2 },
            { "the first group: before the second", "G1", 4 },
            { "a middle group: before the last", "G2", 6 },
            { "the last group: at the end", "G3", 8 },
            { "a group of another palette: as if none were given", "other", 3 },
        };
        // A real group entry that the model does not hold. It must be treated like null and must
        // not be added, which the group count of 3 at the end confirms.
        ColorPreset stranger(nullptr);
        stranger.setGroup(true);
        stranger.setName(QStringLiteral("other"));
        int added = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ColorPreset* target = c.group.isEmpty() ? nullptr
                : c.group == u"other"               ? &stranger
                                                    : groupNamed(c.group);
            // Made anew for each case, so the count covers one insertion: the new colour becomes
            // current with a single signal, although the rows after it shift.
            QSignalSpy current(&model(), &GenericPresetModel::currentChanged);
            const QString name = QStringLiteral("new %1").arg(++added);
            // The alpha of 7 must be dropped: the stored colour is compared with an opaque one,
            // and QColor's comparison includes alpha.
            model().addColor(QColor(0, added, 0, 7), name, target);
            ASSERT_NE(entry(c.row), nullptr);
            EXPECT_EQ(entry(c.row)->name(), name);
            EXPECT_EQ(entry(c.row)->color(), QColor(0, added, 0));
            EXPECT_EQ(model().currentIndex().row(), c.row);
            EXPECT_EQ(current.count(), 1);
        }
        // Two colours from the start and five from the cases.
        EXPECT_EQ(model().colorCount(), 7);
        EXPECT_EQ(model().groupCount(), 3);
        expectGroupsInStep();
    }

    // A view may read a new row as soon as `rowsInserted` arrives, so name, colour and group flag
    // must be set before the entry goes into the list.
    TEST_F(ColorModelsTest, AddColorAnnouncesAFilledEntry)
    {
        Entries seen;
        // The entry is read inside the signal, not after `addColor` returns; an entry filled in
        // later would be recorded here with empty values.
        QObject::connect(&model(), &QAbstractItemModel::rowsInserted, &model(),
            [this, &seen](const QModelIndex&, int first, int) {
                const auto* e = entry(first);
                seen.push_back({ e->isGroup(), e->name(), e->color() });
            });
        model().addColor(QColor(10, 20, 30), QStringLiteral("first"), nullptr);
        // A channel of 300 is not cut down to 255: the whole colour becomes 0, 0, 0, and the entry
        // is still added.
        model().addColor(300, 0, 0, 255, QStringLiteral("out of range"), nullptr);
        // The entry keeps its empty name, and the alpha of 100 is dropped.
        model().addColor(4, 5, 6, 100, QString(), nullptr);
        EXPECT_EQ(seen,
            (Entries {
                color("first", 10, 20, 30), color("out of range", 0, 0, 0), color("", 4, 5, 6) }));
        // Without groups each colour goes last, so the order of the signals is also the order of
        // the list.
        EXPECT_EQ(entriesOf(m_palette), seen);
        EXPECT_TRUE(m_palette.isModified());
    }

    // The first colour named Red goes above the header of the same name, the second below it,
    // which gives rows 0, 1 and 2 with one name.
    TEST_F(ColorModelsTest, NamesNeedNotBeUniqueAndGroupsNeedATitle)
    {
        model().addGroup(QStringLiteral("Red"));
        model().addColor(QColor(255, 0, 0), QStringLiteral("Red"), nullptr);
        model().addColor(QColor(250, 0, 0), QStringLiteral("Red"), groupNamed("Red"));
        // An empty title adds no entry and leaves the current one alone: the group count stays 1
        // and the colour in row 2 stays current.
        model().addGroup(QString());
        EXPECT_EQ(entriesOf(m_palette),
            (Entries { color("Red", 255, 0, 0), group("Red"), color("Red", 250, 0, 0) }));
        EXPECT_EQ(model().groupCount(), 1);
        EXPECT_EQ(model().currentIndex().row(), 2);
    }

    TEST_F(ColorModelsTest, RemovingAGroupTakesItsColoursAlong)
    {
        // Rebuilds the same ten rows for each case: loose in 0, A in 1 to 3, B in 4 to 6, C in 7
        // to 9, each header followed by its two colours.
        const auto fill = [this] {
            model().clear();
            model().setOwnerPreset(&m_palette);
            model().addColor(QColor(0, 0, 1), QStringLiteral("loose"), nullptr);
            for (const char* title : { "A", "B", "C" }) {
                model().addGroup(QString::fromLatin1(title));
                for (int i = 1; i <= 2; ++i) {
                    model().addColor(QColor(0, 0, i),
                        QString::fromLatin1(title) + QString::number(i),
                        groupNamed(QString::fromLatin1(title)));
                }
            }
        };
        struct Case {
            const char* name;
            int row;
            QStringList left;
        };
        // Removing a header takes three entries and leaves seven; removing a colour takes one and
        // leaves nine. Row 4 is the header B and row 7 the header C, whose colours run to the end
        // of the list with no header after them.
        const Case cases[] = {
            { "the middle group", 4, { "loose", "A", "A1", "A2", "C", "C1", "C2" } },
            { "the last group", 7, { "loose", "A", "A1", "A2", "B", "B1", "B2" } },
            { "a colour", 5, { "loose", "A", "A1", "A2", "B", "B2", "C", "C1", "C2" } },
            { "an ungrouped colour", 0, { "A", "A1", "A2", "B", "B1", "B2", "C", "C1", "C2" } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            fill();
            // The entry and its kind are read before the removal, since afterwards the row holds
            // another entry or none.
            GenericPreset* expected = model().preset(c.row);
            const bool wasGroup = entry(c.row)->isGroup();
            QSignalSpy current(&model(), &GenericPresetModel::currentChanged);
            EXPECT_EQ(model().removePreset(c.row), expected);
            QStringList left;
            for (const VL::Test::Entry& e : entriesOf(m_palette))
                left << e.name;
            EXPECT_EQ(left, c.left);
            EXPECT_FALSE(model().currentIndex().isValid());
            // One signal for the whole removal, even when a header takes two colours with it.
            EXPECT_EQ(current.count(), 1);
            // The number of removed entries checked next is ten less those left: 10 - 7 = 3 for a
            // group, 10 - 9 = 1 for a colour.
            EXPECT_EQ(model().groupCount(), wasGroup ? 2 : 3);
            // The removed entries wait in the colour model alone; the group model keeps none.
            EXPECT_EQ(model().removedPresets().size(), qsizetype(9 - c.left.size() + 1));
            EXPECT_TRUE(model().groupModel()->removedPresets().isEmpty());
            expectGroupsInStep();
            // The count of removed entries is for one case alone, so none may be left over for the
            // next.
            model().purgeRemoved(false);
        }
        // A row past the end removes nothing and gives null.
        EXPECT_EQ(model().removePreset(99), nullptr);
    }

    // Which group a colour belongs to follows from its place below a header, so moving a header
    // alone changes the groups of the colours around it.
    TEST_F(ColorModelsTest, TheGroupModelFollowsMovedHeaders)
    {
        model().addGroup(QStringLiteral("A"));
        model().addColor(QColor(1, 1, 1), QStringLiteral("a"), groupNamed("A"));
        model().addGroup(QStringLiteral("B"));
        model().addColor(QColor(2, 2, 2), QStringLiteral("b"), groupNamed("B"));
        // Takes the header B from row 2 up two places to row 0. Its colour b stays behind and now
        // stands below A.
        model().moveUp(2, 2);
        EXPECT_EQ(entriesOf(m_palette),
            (Entries { group("B"), group("A"), color("a", 1, 1, 1), color("b", 2, 2, 2) }));
        expectGroupsInStep();
        // The colour joins the group now last; a colour moved among colours changes nothing.
        model().addColor(QColor(3, 3, 3), QStringLiteral("c"), groupNamed("B"));
        // B has no colours left and A follows it in row 1, so the new colour goes in there and A
        // moves down.
        EXPECT_EQ(model().indexOf(model().currentPreset()), 1);
        // The list is now B, c, A, a, b; this swaps the last two colours, and the headers keep
        // their order.
        model().moveDown(3, 1);
        expectGroupsInStep();
    }

    // Code that answers `presetRemoved` may look at the group model, so that one must be empty
    // before the first entry of the colour list is reported as removed.
    TEST_F(ColorModelsTest, ClearingEmptiesTheGroupModelFirst)
    {
        model().addGroup(QStringLiteral("A"));
        model().addColor(QColor(1, 1, 1), QStringLiteral("a"), nullptr);
        model().addGroup(QStringLiteral("B"));
        std::vector<int> groupsSeen;
        QObject::connect(&model(), &GenericPresetModel::presetRemoved, &model(),
            [this, &groupsSeen](
                GenericPreset*) { groupsSeen.push_back(model().groupModel()->rowCount()); });
        model().clear();
        // One signal for each of the three entries, colour and headers alike, and no groups left
        // at any of them.
        EXPECT_EQ(groupsSeen, (std::vector<int> { 0, 0, 0 }));
        EXPECT_EQ(model().rowCount(), 0);
    }

    // `assign` replaces what the target held, so the colour added to it beforehand must be gone.
    TEST_F(ColorModelsTest, ACopiedModelListsItsOwnGroups)
    {
        model().addGroup(QStringLiteral("A"));
        model().addColor(QColor(1, 2, 3), QStringLiteral("a"), nullptr);
        model().addGroup(QStringLiteral("B"));
        PalettePreset other(nullptr);
        other.setName(QStringLiteral("Other"));
        other.colorModel()->addColor(QColor(9, 9, 9), QStringLiteral("gone"), nullptr);
        other.colorModel()->assign(model());
        EXPECT_EQ(entriesOf(other), entriesOf(m_palette));
        ASSERT_EQ(other.colorModel()->groupCount(), 2);
        // The copied groups must be entries of the target. A group model that still pointed into
        // the source would show equal titles, so the check goes by object: found in the target,
        // not found in the source.
        for (int row = 0; row < 2; ++row) {
            GenericPreset* copied = other.colorModel()->groupModel()->preset(row);
            EXPECT_GE(other.colorModel()->indexOf(copied), 0);
            EXPECT_LT(model().indexOf(copied), 0);
        }
    }

    TEST_F(ColorModelsTest, ViewsReadNamesHexTextAndColours)
    {
        model().addColor(QColor(0, 0, 255), QString(), nullptr);
        model().addColor(QColor(255, 128, 0), QStringLiteral("Orange"), nullptr);
        model().addGroup(QStringLiteral("G"));
        const QModelIndex blue = model().index(0);
        const QModelIndex orange = model().index(1);
        const QModelIndex header = model().index(2);
        struct Case {
            const char* name;
            QModelIndex index;
            int role;
            QVariant value;
        };
        // An empty variant means the model has no value for the role.
        const QVariant none;
        // Hex text is two capital digits for each channel, parted by spaces. Decimal text pads
        // each channel to three characters, so 0, 0, 255 reads as "  0", "  0" and "255" with a
        // space between. A header has no name fallback to show but its title, and its hex text is
        // that of black.
        const Case cases[] = {
            { "unnamed: the hex text", blue, Qt::DisplayRole, "00 00 FF" },
            { "unnamed tool tip", blue, Qt::ToolTipRole, "00 00 FF" },
            { "named", orange, Qt::EditRole, "Orange" },
            { "hex text whatever the name", orange, ColorPresetModel::HexRole, "FF 80 00" },
            { "decimal fields of three", blue, ColorPresetModel::DecimalRole, "  0   0 255" },
            { "a group's colour is none", header, ColorPresetModel::HexRole, "00 00 00" },
            { "a group's background is the base's", header, Qt::BackgroundRole, none },
            { "alignment for any index", QModelIndex(), Qt::TextAlignmentRole, 68 },
            { "other roles of an invalid index", QModelIndex(), Qt::DisplayRole, none },
            { "a group's title", header, Qt::DisplayRole, "G" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(model().data(c.index, c.role), c.value);
        }
        // Kept out of the table because this role gives a brush, from which the colour has to be
        // taken.
        EXPECT_EQ(
            model().data(orange, Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 128, 0));
    }

    // The colour is added after the group but without one, so it is in row 0 and the header in row
    // 1. The wording follows the kind of entry, and a null entry gives no overwrite question.
    TEST_F(ColorModelsTest, QuestionsUseThePalettesWording)
    {
        model().addGroup(QStringLiteral("Reds"));
        model().addColor(QColor(255, 0, 0), QStringLiteral("Red"), nullptr);
        EXPECT_EQ(model().removeQuestion(entry(1)),
            QStringLiteral("The selected color group will be removed from the palette.\nDo you "
                           "wish to proceed?"));
        EXPECT_EQ(model().removeQuestion(entry(0)),
            QStringLiteral(
                "The selected color will be removed from the palette.\nDo you wish to proceed?"));
        EXPECT_EQ(model().overwriteQuestion(entry(1)),
            QStringLiteral("Group «Reds» already exists.\nDo you want to overwrite it?"));
        EXPECT_EQ(model().overwriteQuestion(entry(0)),
            QStringLiteral("Color «Red» already exists.\nDo you want to overwrite it?"));
        EXPECT_EQ(model().overwriteQuestion(nullptr), QString());
        EXPECT_EQ(model().saveChangesQuestion(entry(0)), QString());
    }

    TEST_F(ColorModelsTest, AddGroupWithDialogAddsTheTitleAsTyped)
    {
        VL::Test::ScriptedAsker asker;
        QWidget parent;
        QString title;
        // The answer is set before the call, since the dialog opens and closes inside
        // `addGroupWithDialog`. The callback finds the title field by its object name, and its
        // ASSERT leaves only the callback, not the test.
        asker.answerDialog(VL::Test::ScriptedAsker::runAndClose(
            [&title](QDialog& dialog) {
                title = dialog.windowTitle();
                auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("name"));
                ASSERT_NE(name, nullptr);
                name->setText(QStringLiteral(" Blues "));
            },
            true));
        model().addGroupWithDialog(&parent);
        EXPECT_EQ(title, QStringLiteral("Add color group"));
        // The spaces around the title are kept; nothing is trimmed.
        EXPECT_EQ(entriesOf(m_palette), (Entries { group(" Blues ") }));
        EXPECT_EQ(model().currentIndex().row(), 0);

        // The dialog is closed without being accepted, so the list keeps its single entry.
        asker.answerDialog(VL::Test::ScriptedAsker::runAndClose({}, false));
        model().addGroupWithDialog(&parent);
        EXPECT_EQ(model().rowCount(), 1);
    }

    /// A drop of a colour on the delete button, answered through the asker.
    struct Drop {
        // Declared before the event, which keeps a pointer to it.
        QMimeData data;
        QDropEvent event { QPointF(1, 1), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton,
            Qt::NoModifier };
        Drop()
        {
            data.setData(QStringLiteral("vl-color"), QByteArray(8, '\0'));
            // A known start for each drop: a copy that is not accepted. A handler that leaves the
            // event alone can thus be told from one that refuses it, which sets IgnoreAction.
            event.setDropAction(Qt::CopyAction);
            event.setAccepted(false);
        }
    };

    // Four drops go through one handler: without a model, without a current entry, answered No and
    // answered Yes. Only the last two may ask anything.
    TEST_F(ColorModelsTest, TheDropHandlerAsksBeforeADeletion)
    {
        VL::Test::ScriptedAsker asker;
        QWidget button;
        RemoveColorPresetDropHandler handler(&button);
        {
            SCOPED_TRACE("no model");
            Drop drop;
            handler.handleDrop(&drop.event);
            EXPECT_EQ(drop.event.dropAction(), Qt::CopyAction);
            EXPECT_FALSE(drop.event.isAccepted());
        }
        handler.setModel(&model());
        model().addGroup(QStringLiteral("G"));
        model().addColor(QColor(1, 2, 3), QStringLiteral("c"), nullptr);
        // Adding the colour made it current, so the current entry has to be cleared for this step.
        model().setCurrent(QModelIndex(), false);
        {
            SCOPED_TRACE("no current entry");
            Drop drop;
            handler.handleDrop(&drop.event);
            EXPECT_EQ(drop.event.dropAction(), Qt::CopyAction);
            EXPECT_FALSE(drop.event.isAccepted());
        }
        // Row 1 is the header G, as the ungrouped colour went above it; the question is therefore
        // the one for a group.
        model().setCurrent(1, false);
        const Entries before = entriesOf(m_palette);
        struct Case {
            QMessageBox::StandardButton answer;
            Qt::DropAction action;
            bool accepted;
        };
        // No turns the drop into an ignored one, and Yes into an accepted move, which tells the
        // source of the drag that the entry may go.
        for (const Case& c : { Case { QMessageBox::No, Qt::IgnoreAction, false },
                 Case { QMessageBox::Yes, Qt::MoveAction, true } }) {
            SCOPED_TRACE(c.answer);
            asker.answer(c.answer);
            Drop drop;
            handler.handleDrop(&drop.event);
            EXPECT_EQ(drop.event.dropAction(), c.action);
            EXPECT_EQ(drop.event.isAccepted(), c.accepted);
            // The dragging view removes the entry after a move; the handler never does.
            EXPECT_EQ(entriesOf(m_palette), before);
        }
        // Two questions for four drops: the ones without a model or a current entry asked nothing.
        // It is an ASSERT because the lines below read the first question.
        ASSERT_EQ(asker.questions.size(), 2);
        EXPECT_EQ(asker.questions[0].title, QStringLiteral("Confirm deletion"));
        EXPECT_EQ(asker.questions[0].text, model().removeQuestion(entry(1)));
        EXPECT_EQ(asker.questions[0].buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the default button, so confirming the box without choosing deletes nothing.
        EXPECT_EQ(asker.questions[0].defaultButton, QMessageBox::No);
        EXPECT_EQ(asker.questions[0].parent, &button);
    }

} // namespace

} // namespace VL
