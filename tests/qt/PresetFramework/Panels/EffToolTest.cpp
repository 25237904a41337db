/*
 * These tests drive the galleries tool through its real buttons, view and drop handling, and check
 * the model, the signals and the previews that result. Each test writes gallery data first and
 * then builds the tool in the fixture's window, so the tool starts with the galleries already
 * loaded. A selection goes from the tool to its frame and view, sets the header's buttons and
 * comes out as effectSelected, which the presets tool can follow. Dialogs and questions are
 * answered by a scripted asker, and the window's recording preview manager shows which presets
 * were announced or forgotten.
 */
#include "PanelTestSupport.h"

#include "DropToolButton.h"
#include "EG_Effect.h"
#include "EffFrame.h"
#include "EffHeader.h"
#include "EffTool.h"
#include "EffectModel.h"
#include "PresetModel.h"
#include "PresetView.h"
#include "PresetsFrame.h"
#include "PresetsTool.h"
#include "RemovePresetDropHandler.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace VL {
namespace eff_tool_test {

    using VL::Test::GallerySpec;
    using VL::Test::ScriptedAsker;
    using VL::Test::SourcedHandler;

    class EffToolTest : public VL::Test::PanelTest {
    protected:
        /// The galleries tool over the given galleries, with the model tester attached.
        EffTool* makeTool(const QList<GallerySpec>& galleries)
        {
            // The galleries have to be written before the tool is constructed, since the tests
            // find them in its model straight away. The window is the tool's parent and owns it,
            // so the tests don't delete it.
            writeGalleries(galleries);
            auto* tool = new EffTool(&m_window);
            tool->setGeometry(0, 0, 260, 195);
            // The model tester needs a model, hence the check. In Fatal mode a breach of the model
            // rules ends the run at once.
            if (tool->frame()->model())
                m_tester = std::make_unique<QAbstractItemModelTester>(
                    tool->frame()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
            return tool;
        }
        /// "edit delete up down" with a "-" for each disabled button.
        static QString enabledButtons(const EffHeader& header)
        {
            QStringList states;
            // The delete button has a type of its own, and the braced list needs one common type,
            // so it is cast to its base class.
            for (const QToolButton* button :
                { header.editButton(), static_cast<QToolButton*>(header.deleteButton()),
                    header.upButton(), header.downButton() })
                states << (button->isEnabled() ? QStringLiteral("on") : QStringLiteral("-"));
            return states.join(QLatin1Char(' '));
        }
        EG_Effect* galleryAt(EffTool& tool, int row)
        {
            return qobject_cast<EG_Effect*>(tool.frame()->model()->preset(row));
        }

        // As a member of this class, the tester is destroyed before the members of the base class.
        // A test that no longer wants the model watched can reset it earlier.
        std::unique_ptr<QAbstractItemModelTester> m_tester;
    };

    // The sizes 2, 3 and 0 matter: the middle gallery has neighbours on both sides, and the last
    // one covers a gallery without presets.
    const QList<GallerySpec> kThree { { "Animals", { "cat", "dog" } },
        { "Flowers", { "rose", "tulip", "lily" } }, { "Items", {} } };

    TEST_F(EffToolTest, TheHeaderFollowsTheCurrentGalleryAndTheFirstIsCurrent)
    {
        EffTool* tool = makeTool(kThree);
        EffectModel* model = tool->frame()->model();
        ASSERT_EQ(model->rowCount(), 3);
        EXPECT_EQ(tool->frame()->view()->currentIndex().row(), 0) << "row 0 made current";
        struct Case {
            const char* name;
            int galleriesKept;
            int row;
            const char* buttons;
        };
        const Case cases[] = {
            { "first of three", 3, 0, "on on - on" },
            { "middle of three", 3, 1, "on on on on" },
            { "last of three", 3, 2, "on on on -" },
            { "one gallery", 1, 0, "on on - -" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Galleries are taken away and not put back, so galleriesKept must not grow from one
            // case to the next. The last case removes rows 2 and 1; row 0 is then both first and
            // last, and both move buttons are off.
            while (model->rowCount() > c.galleriesKept)
                model->removePreset(model->rowCount() - 1);
            tool->selectEffect(c.row);
            EXPECT_EQ(tool->frame()->view()->currentIndex().row(), c.row);
            EXPECT_EQ(enabledButtons(*tool->header()), QString::fromLatin1(c.buttons));
            EXPECT_TRUE(tool->header()->addButton()->isEnabled());
        }
    }

    TEST_F(EffToolTest, SelectingTheCurrentRowReportsItAgainAndAMissingRowNothing)
    {
        EffTool* tool = makeTool(kThree);
        QSignalSpy updated(tool->frame(), &EffFrame::frameUpdated);
        QSignalSpy selected(tool, &EffTool::effectSelected);
        // Row 0 is already current, so the view has no change to report. The tool must send both
        // signals all the same, exactly once each.
        tool->selectEffect(0);
        ASSERT_EQ(updated.count(), 1);
        ASSERT_EQ(selected.count(), 1);
        EXPECT_EQ(selected.at(0).at(0).value<EG_Effect*>(), galleryAt(*tool, 0));

        // With three galleries the valid rows are 0 to 2. One past the end and -1 are ignored: no
        // signal is sent and the current row stays.
        tool->selectEffect(3);
        tool->selectEffect(-1);
        EXPECT_EQ(updated.count(), 1);
        EXPECT_EQ(selected.count(), 1);

        tool->selectEffect(2);
        ASSERT_EQ(selected.count(), 2);
        EXPECT_EQ(selected.at(1).at(0).value<EG_Effect*>(), galleryAt(*tool, 2));
        EXPECT_EQ(tool->frame()->model()->currentIndex().row(), 2);
    }

    TEST_F(EffToolTest, MovingTheSecondGalleryUpKeepsItsPresetsShown)
    {
        EffTool* tool = makeTool(kThree);
        auto* presets = new PresetsTool(&m_window);
        // The connection has to be made before the selection, because the presets tool learns its
        // gallery from this signal alone in this test.
        QObject::connect(tool, &EffTool::effectSelected, presets, &PresetsTool::onEffectSelected);
        tool->selectEffect(1);
        EG_Effect* flowers = galleryAt(*tool, 1);
        ASSERT_EQ(flowers->name(), QStringLiteral("Flowers"));
        ASSERT_EQ(presets->frame()->model(), flowers->childModel());

        QSignalSpy selected(tool, &EffTool::effectSelected);
        // The click swaps rows 1 and 0, and the current row goes with the gallery. Flowers is then
        // first, so the up button goes off while the presets tool keeps the same child model.
        tool->header()->upButton()->click();
        EXPECT_EQ(namesOf(*tool->frame()->model()), QStringLiteral("Flowers,Animals,Items"));
        EXPECT_EQ(tool->frame()->view()->currentIndex().row(), 0);
        EXPECT_FALSE(tool->header()->upButton()->isEnabled());
        EXPECT_TRUE(tool->header()->downButton()->isEnabled());
        // The number of signals sent during a move is left open; what counts is that the last one
        // names the moved gallery.
        ASSERT_FALSE(selected.isEmpty());
        EXPECT_EQ(selected.last().at(0).value<EG_Effect*>(), flowers);
        EXPECT_EQ(presets->frame()->model(), flowers->childModel());
        EXPECT_EQ(namesOf(*presets->frame()->strip()->model()), QStringLiteral("rose,tulip,lily"));

        // And back down again.
        tool->header()->downButton()->click();
        EXPECT_EQ(namesOf(*tool->frame()->model()), QStringLiteral("Animals,Flowers,Items"));
        EXPECT_EQ(tool->frame()->view()->currentIndex().row(), 1);
        EXPECT_EQ(presets->frame()->model(), flowers->childModel());
    }

    TEST_F(EffToolTest, AddEditAndRemoveAskThroughTheAsker)
    {
        EffTool* tool = makeTool(kThree);
        EffectModel* model = tool->frame()->model();
        ScriptedAsker asker;

        asker.answerDialog(VL::Test::typeName(QStringLiteral("Birds")));
        tool->header()->addButton()->click();
        EXPECT_EQ(namesOf(*model), QStringLiteral("Animals,Flowers,Items,Birds"));
        // The new gallery is appended and becomes current. The edit and delete clicks below rely
        // on this, since they act on the current gallery without selecting one.
        EXPECT_EQ(model->currentPreset()->name(), QStringLiteral("Birds"));

        asker.answerDialog(VL::Test::typeName(QStringLiteral("Songbirds")));
        tool->header()->editButton()->click();
        EXPECT_EQ(namesOf(*model), QStringLiteral("Animals,Flowers,Items,Songbirds"));

        // The same button is clicked twice: No leaves all four galleries, Yes removes Songbirds.
        // Adding and editing go through dialogs and deleting through questions, which gives two of
        // each at the end.
        asker.answer(QMessageBox::No);
        tool->header()->deleteButton()->click();
        EXPECT_EQ(model->rowCount(), 4);
        asker.answer(QMessageBox::Yes);
        tool->header()->deleteButton()->click();
        EXPECT_EQ(namesOf(*model), QStringLiteral("Animals,Flowers,Items"));

        ASSERT_EQ(asker.questions.size(), 2);
        for (const ScriptedAsker::Question& question : asker.questions) {
            EXPECT_EQ(question.title, QStringLiteral("Confirm deletion"));
            EXPECT_EQ(question.parent, tool->frame());
        }
        EXPECT_EQ(asker.dialogRuns, 2);
    }

    TEST_F(EffToolTest, DroppingOnTheDeleteButtonAsksOnlyForOurOwnDrags)
    {
        EffTool* tool = makeTool(kThree);
        EffectModel* model = tool->frame()->model();
        DropToolButton* button = tool->header()->deleteButton();
        auto* installed = dynamic_cast<RemovePresetDropHandler*>(button->dropHandler());
        ASSERT_NE(installed, nullptr);
        EXPECT_EQ(installed->model(), model);

        struct Case {
            const char* name;
            bool fromOurView;
            QMessageBox::StandardButton answer; ///< NoButton: no question expected
            Qt::DropAction result;
            int rowsAfter;
        };
        // No case changes the row count, not even the one that is answered Yes. MoveAction just
        // tells the drag's source that it may remove the gallery, so all three cases can share one
        // tool.
        const Case cases[] = {
            { "another process's drag", false, QMessageBox::NoButton, Qt::IgnoreAction, 3 },
            { "ours, answered No", true, QMessageBox::No, Qt::IgnoreAction, 3 },
            { "ours, answered Yes", true, QMessageBox::Yes, Qt::MoveAction, 3 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto* handler = new SourcedHandler<RemovePresetDropHandler>(button, model);
            // The source is set by hand instead of coming from a real drag. Null is what a drop
            // from another process looks like, and it must be refused without a question.
            handler->source = c.fromOurView ? tool->frame()->view() : nullptr;
            button->setDropHandler(handler);
            ScriptedAsker asker;
            if (c.answer != QMessageBox::NoButton)
                asker.answer(c.answer);
            EXPECT_EQ(
                VL::Test::dropPreset(*button, QStringLiteral("vl-effect"), galleryAt(*tool, 0)),
                c.result);
            EXPECT_EQ(asker.questions.size(), c.answer != QMessageBox::NoButton ? 1 : 0);
            if (!asker.questions.isEmpty()) {
                EXPECT_EQ(asker.questions.at(0).title, QStringLiteral("Confirm deletion"));
                // The dropped gallery is row 0, which is also the current one since the tool was
                // made, so the text for the current preset is the one to expect.
                EXPECT_EQ(
                    asker.questions.at(0).text, model->removeQuestion(model->currentPreset()));
                // A drop asks with the button as parent, whereas a click on the same button asks
                // with the tool's frame.
                EXPECT_EQ(asker.questions.at(0).parent, button);
            }
            // The dragging view removes the gallery after a move; the handler never does.
            EXPECT_EQ(model->rowCount(), c.rowsAfter);
        }
    }

    TEST_F(EffToolTest, EveryQuestionThatDeletesAGalleryDefaultsToNo)
    {
        EffTool* tool = makeTool(kThree);
        EffectModel* model = tool->frame()->model();
        DropToolButton* button = tool->header()->deleteButton();
        auto* handler = new SourcedHandler<RemovePresetDropHandler>(button, model);
        handler->source = tool->frame()->view();
        button->setDropHandler(handler);
        struct Case {
            const char* name;
            std::function<void()> ask;
        };
        // Both ways of deleting run through the same checks. Each case gets its own asker, and the
        // No leaves the galleries as they are for the next case.
        const Case cases[] = {
            { "the delete button", [&] { button->click(); } },
            { "a drop on the delete button",
                [&] {
                    VL::Test::dropPreset(*button, QStringLiteral("vl-effect"), galleryAt(*tool, 0));
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ScriptedAsker asker;
            asker.answer(QMessageBox::No);
            c.ask();
            ASSERT_EQ(asker.questions.size(), 1);
            EXPECT_EQ(asker.questions.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(asker.questions.at(0).defaultButton, QMessageBox::No);
            EXPECT_EQ(namesOf(*model), QStringLiteral("Animals,Flowers,Items"));
        }
    }

    TEST_F(EffToolTest, ThePresetsOfEveryGalleryReachThePreviewManager)
    {
        VL::Test::RecordingPreviews& previews = m_window.previews;
        EffTool* tool = makeTool(kThree);
        EffectModel* model = tool->frame()->model();
        ScriptedAsker asker;

        // A preset added to a loaded gallery is rendered; a removed one forgotten.
        GenericPresetModel* animals = galleryAt(*tool, 0)->childModel();
        QAbstractItemModelTester animalsTester(
            animals, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The preset gets its name before it is added, so it already has one when the preview
        // manager hears of it.
        GenericPreset* horse = animals->createPreset();
        horse->setName(QStringLiteral("horse"));
        ASSERT_TRUE(animals->addPreset(horse, true));
        EXPECT_EQ(previews.updated, QList<GenericPreset*>({ horse }));
        // The pointer is taken before the removal and is used afterwards just to compare
        // addresses.
        GenericPreset* cat = animals->preset(0);
        animals->removePreset(0);
        EXPECT_EQ(previews.unregistered, QList<GenericPreset*>({ cat }));

        // So is one added to a gallery made afterwards.
        asker.answerDialog(VL::Test::typeName(QStringLiteral("Birds")));
        tool->header()->addButton()->click();
        GenericPresetModel* birds = model->currentPreset()->childModel();
        GenericPreset* owl = birds->createPreset();
        owl->setName(QStringLiteral("owl"));
        ASSERT_TRUE(birds->addPreset(owl, true));
        EXPECT_EQ(previews.updated.last(), owl);

        // Removing a gallery forgets its presets, and its model is heard no more.
        tool->selectEffect(1);
        // The model and its presets are noted while the gallery is still in the list, because
        // afterwards there is no row to reach them by.
        GenericPresetModel* flowers = galleryAt(*tool, 1)->childModel();
        const QList<GenericPreset*> flowerPresets { flowers->preset(0), flowers->preset(1),
            flowers->preset(2) };
        // The record still holds cat from the removal above; emptying it lets the comparison cover
        // just the three flowers.
        previews.unregistered.clear();
        asker.answer(QMessageBox::Yes);
        tool->header()->deleteButton()->click();
        EXPECT_EQ(previews.unregistered, flowerPresets);
        GenericPreset* late = flowers->createPreset();
        late->setName(QStringLiteral("late"));
        // The model of the removed gallery can still be used here and takes the preset, but the
        // last update recorded stays owl.
        ASSERT_TRUE(flowers->addPreset(late, false));
        EXPECT_NE(previews.updated.last(), late);

        // Clearing the galleries unregisters every preset they still hold before the
        // galleries go.
        QList<GenericPreset*> held;
        // The expected order is by gallery row and then by preset row: dog and horse from Animals,
        // nothing from Items, owl from Birds. Flowers was removed above and adds nothing.
        for (int row = 0; row < model->rowCount(); ++row) {
            GenericPresetModel* presets = galleryAt(*tool, row)->childModel();
            for (int p = 0; p < presets->rowCount(); ++p)
                held << presets->preset(p);
        }
        ASSERT_EQ(held.size(), 3) << "dog, horse, owl";
        previews.unregistered.clear();
        // The tester is let go first, so it doesn't follow the model through clear().
        m_tester.reset();
        model->clear();
        EXPECT_EQ(previews.unregistered, held);
    }

    TEST_F(EffToolTest, AGalleryWithoutANameIsNotHooked)
    {
        EffTool* tool = makeTool(kThree);
        EffectModel* model = tool->frame()->model();
        std::unique_ptr<GenericPreset> unnamed(model->createPreset());
        // The slot is called directly, without adding the gallery to the model, so the missing
        // name is what the test is about. The gallery stays with the unique_ptr, and a preset
        // added to it afterwards must not reach the previews.
        tool->frame()->onEffectAdded(unnamed.get());
        GenericPresetModel* presets = unnamed->childModel();
        GenericPreset* preset = presets->createPreset();
        preset->setName(QStringLiteral("p"));
        ASSERT_TRUE(presets->addPreset(preset, false));
        EXPECT_TRUE(m_window.previews.updated.isEmpty());
    }

    TEST_F(EffToolTest, Screenshot)
    {
        EffTool* tool = makeTool(kThree);
        // With three galleries the middle one has all the header's buttons enabled, so the picture
        // shows them in that state.
        tool->selectEffect(1);
        m_window.show();
        // The picture is taken once the window is really on screen; if that doesn't happen in
        // time, the test stops here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        const QImage shot = VL::Test::saveScreenshot(tool, QStringLiteral("galleries-panel.png"));
        EXPECT_TRUE(VL::Test::buttonsMarked(shot, tool, tool));
        EXPECT_TRUE(VL::Test::textsFit(tool));
        // Each gallery's line shows its name.
        QAbstractItemView* list = tool->frame()->findChild<QAbstractItemView*>();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(VL::Test::itemsMarked(shot, list, tool, 20));
    }

} // namespace
} // namespace VL
