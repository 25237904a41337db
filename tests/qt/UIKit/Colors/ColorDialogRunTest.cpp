// `ColorHolder::runColorDialog` with a dialog double from the factory, answered from a timer
// while its modal loop runs: live changes, accept and reject, and the window's history.

#include "ColorHolder.h"

#include "ColorDialogFactory.h"
#include "ColorPickerCombo.h"
#include "ColorsTestSupport.h"
#include "GuiSyncUnit.h"
#include "Parameter.h"
#include "SegmentedButton.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace VL {
namespace color_dialog_run_test {

    /// A colour dialog that only runs a modal loop; the test answers it.
    class DialogDouble : public AbstractColorDialog {
    public:
        using AbstractColorDialog::AbstractColorDialog;
        // Reports a colour the way a dialog does while its user is still choosing. The dialog
        // stays open, so a test can send several in a row before it accepts or rejects.
        void explore(const QColor& color) { emit currentColorChanged(color); }
    };

    /// Installs a factory of doubles for the scope and notes what it was asked.
    struct DoubleFactory {
        QColor initial;
        QWidget* parent = nullptr;
        // Turns null by itself when the dialog is deleted, so a test can check the dialog's end
        // without touching freed memory.
        QPointer<DialogDouble> made;
        int calls = 0;

        DoubleFactory()
        {
            // The lambda keeps a pointer to this object and writes to its fields on each call, so
            // it must not stay installed longer than the object lives.
            VL_SetColorDialogFactory([this](const QColor& colour, QWidget* owner) {
                ++calls;
                initial = colour;
                parent = owner;
                auto* dialog = new DialogDouble(owner);
                made = dialog;
                return dialog;
            });
        }
        // An empty function uninstalls the factory. Without this a later dialog request would
        // write through a dangling pointer, and the test that expects no factory would find one.
        ~DoubleFactory() { VL_SetColorDialogFactory({}); }
    };

    /// A picker bound to "Color" of a tree whose changes the window's history records.
    struct BoundPicker {
        SysCompAutoPtr<Settings> tree { VL_CreateSettings() };
        ColorPickerCombo picker { { 0.2, 0.4, 0.6, 0.5 } };
        // The unit is given the picker's address, so it is declared after the picker and destroyed
        // before it.
        GuiSyncUnit unit { &picker, "Color" };

        explicit BoundPicker(VLPluginMainWndBase& window)
        {
            EXPECT_EQ(VLE_SUCCESS,
                tree->addParameter(
                    0, "Color", VL_MakeParameter(TRgba<unsigned int>(0, 0, 0, 255))));
            // Writes the picker's colour over the black the parameter was made with. It comes
            // before the history's init, so the history starts from the picker's colour and does
            // not take the first synchronisation for a change.
            unit.updateParameter(tree);
            window.getSettingsHistory().init(tree);
            QObject::connect(&picker, &ColorPickerCombo::colorChanged, &picker, [this, &window] {
                // The tree is updated before the history is told to submit, because the history
                // reads the tree. In the other order it would see the previous colour.
                unit.updateParameter(tree);
                window.getSettingsHistory().submitSettings();
            });
        }
    };

    TEST(ColorDialogRunTest, LiveChangesThenAcceptOrRejectWithTheHistorySuspended)
    {
        for (const bool accept : { true, false }) {
            SCOPED_TRACE(accept ? "accepted" : "rejected");
            // Declared first and so destroyed last: the picker's connection below holds a
            // reference to this window.
            VL::Test::ColorTestWindow window;
            DoubleFactory factory;
            BoundPicker bound(window);
            ColorHolder* holder = bound.picker.colorHolder();
            // Reads (51, 102, 153, 127): 0.2 × 255.9999 is 51.19 and is cut to 51, and the other
            // channels go the same way.
            const QColor before = holder->color();
            QSignalSpy shown(holder, &ColorHolder::colorDialogAboutToBeShown);
            QSignalSpy accepted(holder, &ColorHolder::colorDialogAccepted);
            QSignalSpy rejected(holder, &ColorHolder::colorDialogRejected);
            QSignalSpy changed(&bound.picker, &ColorPickerCombo::colorChanged);

            // Both flags start with the value the test does not expect, so an answer that never
            // ran fails the checks below.
            bool suspendedDuring = false;
            bool recordedDuring = true;
            QColor live;
            // The answer is arranged before the dialog runs, since runColorDialog does not return
            // until the dialog is closed. The lambda may use the locals by reference because they
            // stay alive during that call.
            VL::Test::answerModal(&window, [&](QWidget* modal) {
                auto* dialog = dynamic_cast<DialogDouble*>(modal);
                ASSERT_NE(dialog, nullptr);
                suspendedDuring = window.getSettingsHistory().isSuspended();
                dialog->explore(QColor(255, 0, 0));
                // An invalid colour between two valid ones must leave no trace: it is why three
                // calls give only two live changes.
                dialog->explore(QColor());
                dialog->explore(QColor(0, 255, 0, 10));
                live = holder->color();
                recordedDuring = window.getSettingsHistory().canUndo();
                if (accept)
                    dialog->accept();
                else
                    dialog->reject();
            });
            holder->runColorDialog();

            EXPECT_EQ(factory.calls, 1);
            EXPECT_EQ(factory.initial, before);
            EXPECT_EQ(factory.parent, &window);
            // Checked right after the run returns, without another turn of the event loop, so a
            // deletion still waiting in the queue would fail here.
            EXPECT_TRUE(factory.made.isNull()) << "the dialog outlived its run";
            EXPECT_EQ(shown.size(), 1);
            EXPECT_TRUE(suspendedDuring);
            // Live: green, with the holder's alpha (0.5 reads 127), not the dialog's.
            EXPECT_EQ(live, QColor(0, 255, 0, 127));
            EXPECT_FALSE(recordedDuring);
            EXPECT_FALSE(window.getSettingsHistory().isSuspended());
            // Two live changes and the closing report.
            EXPECT_EQ(changed.size(), 3);
            EXPECT_EQ(accepted.size(), accept ? 1 : 0);
            EXPECT_EQ(rejected.size(), accept ? 0 : 1);
            EXPECT_EQ(holder->color(), accept ? QColor(0, 255, 0, 127) : before);
            // Accepted: the closing report is recorded. Rejected: the tree is back where it
            // was, and the next change is recorded again.
            EXPECT_EQ(window.getSettingsHistory().canUndo(), accept);
            // This goes through colorChanged, the tree and submitSettings again. It says most
            // after a rejection, where canUndo was false just before: a history left suspended
            // would stay that way.
            bound.picker.setHeldColor(QColor(1, 2, 3));
            EXPECT_TRUE(window.getSettingsHistory().canUndo());
        }
    }

    TEST(ColorDialogRunTest, WithoutAWindowTheDialogHasNoParent)
    {
        // Precondition: no main window is alive, so there is nothing the dialog could take as its
        // parent.
        ASSERT_EQ(VLPluginMainWndBase::instance(), nullptr);
        DoubleFactory factory;
        ColorPickerCombo picker({ 1, 1, 1, 1 });
        QSignalSpy changed(&picker, &ColorPickerCombo::colorChanged);
        VL::Test::answerModal(
            &picker, [](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
        picker.colorHolder()->runColorDialog();
        EXPECT_EQ(factory.calls, 1);
        EXPECT_EQ(factory.parent, nullptr);
        // No colour was explored, so the one change counted is the closing report.
        EXPECT_EQ(changed.size(), 1);
    }

    TEST(ColorDialogRunTest, TheIconButtonRunsTheDialog)
    {
        DoubleFactory factory;
        ColorPickerCombo picker({ 1, 1, 1, 1 });
        QSignalSpy rejected(picker.colorHolder(), &ColorHolder::colorDialogRejected);
        // Arranged before the button is pressed, because the press itself runs the modal loop and
        // returns only after this rejection.
        VL::Test::answerModal(
            &picker, [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        // Emitting the signal reaches the same connection as a real press, and the picker need not
        // be shown.
        emit picker.iconButton()->pressed();
        EXPECT_EQ(factory.calls, 1);
        EXPECT_EQ(rejected.size(), 1);
    }

    TEST(ColorDialogRunTest, WithoutAFactoryNoDialogRuns)
    {
        // The kit has no dialog of its own: the presets library installs it.
        ASSERT_EQ(VL_CreateColorDialog(Qt::red, nullptr), nullptr);
        ColorPickerCombo picker({ 1, 0, 0, 1 });
        ColorHolder* holder = picker.colorHolder();
        QSignalSpy shown(holder, &ColorHolder::colorDialogAboutToBeShown);
        QSignalSpy changed(&picker, &ColorPickerCombo::colorChanged);
        // No answer is arranged here, so the call has to return by itself without entering a modal
        // loop.
        holder->runColorDialog();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(shown.size(), 0);
        EXPECT_EQ(changed.size(), 0);
        EXPECT_EQ(holder->color(), QColor(255, 0, 0));
    }

} // namespace
} // namespace VL
