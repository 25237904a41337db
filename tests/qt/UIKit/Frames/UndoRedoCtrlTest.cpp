// The undo and redo buttons over a settings history: their states through a session, the
// tree they announce, and steps the history refuses.

#include "UndoRedoCtrl.h"

#include "FramesTestSupport.h"
#include "HeaderFrame.h"
#include "Parameter.h"
#include "Settings.h"
#include "SettingsHistory.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

namespace VL {

namespace undo_redo_ctrl_test {

    // Holds a settings tree with one number and a history not yet bound to it. Each test calls
    // init() itself, before it builds its control.
    class UndoRedoCtrlTest : public ::testing::Test {
    protected:
        UndoRedoCtrlTest()
        {
            // Runs before any init(), so the history starts from a tree that already holds
            // "Number" as 0.
            EXPECT_EQ(VLE_SUCCESS, m_tree->addParameter(0, "Number", VL_MakeParameter(0)));
        }

        void set(int n) { m_tree->getParameter("Number")->setValue(n); }
        int number() const
        {
            // No test here sets -1, so this result means that the read delivered nothing.
            int n = -1;
            static_cast<const Settings*>(m_tree)->getParameter("Number")->getValue(n);
            return n;
        }
        /// "ur": which buttons are enabled, '-' for a disabled one.
        static std::string states(const UndoRedoCtrl& control)
        {
            return { control.undoButton()->isEnabled() ? 'u' : '-',
                control.redoButton()->isEnabled() ? 'r' : '-' };
        }

        // Declared before the history, so it is destroyed after it, and a bound history does not
        // outlive its tree.
        SysCompAutoPtr<Settings> m_tree { VL_CreateSettings() };
        SettingsHistory<Settings> m_history;
    };

    // Takes the number from 0 to 7, back to 0 by undo and to 7 again by redo, refreshing the
    // buttons after each step.
    TEST_F(UndoRedoCtrlTest, ButtonsFollowTheHistoryAndStepsAnnounceTheBoundTree)
    {
        m_history.init(m_tree);
        UndoRedoCtrl control(&m_history);
        QSignalSpy activated(&control, &UndoRedoCtrl::settingsActivated);
        // The state recorded by init() is only the starting point, so there is nothing to undo
        // yet.
        EXPECT_EQ(states(control), "--");
        EXPECT_EQ(control.undoButton()->toolTip(), QStringLiteral("Undo (Ctrl+Z)"));
        EXPECT_EQ(control.redoButton()->toolTip(), QStringLiteral("Redo (Ctrl+Y)"));
        // The tool tips name the keys, but the buttons carry no shortcut, so the key text is only
        // a label.
        EXPECT_TRUE(control.undoButton()->shortcut().isEmpty());
        EXPECT_TRUE(control.redoButton()->shortcut().isEmpty());

        set(7);
        m_history.submitSettings();
        control.updateControl();
        EXPECT_EQ(states(control), "u-");

        control.undoButton()->click();
        ASSERT_EQ(activated.count(), 1);
        // The signal carries the bound tree itself: undo changes the values in place, and pointers
        // to the tree stay valid.
        EXPECT_EQ(activated.at(0).at(0).value<Settings*>(), static_cast<Settings*>(m_tree));
        EXPECT_EQ(number(), 0);
        control.updateControl();
        EXPECT_EQ(states(control), "-r");

        control.redoButton()->click();
        ASSERT_EQ(activated.count(), 2);
        EXPECT_EQ(activated.at(1).at(0).value<Settings*>(), static_cast<Settings*>(m_tree));
        EXPECT_EQ(number(), 7);
        control.updateControl();
        EXPECT_EQ(states(control), "u-");
    }

    TEST_F(UndoRedoCtrlTest, RefusedStepsEmitNothing)
    {
        m_history.init(m_tree);
        UndoRedoCtrl control(&m_history);
        QSignalSpy activated(&control, &UndoRedoCtrl::settingsActivated);
        // Calls the slots directly, because a click on a disabled button would not get as far as
        // the history.
        control.undoButtonPressed();
        control.redoButtonPressed();
        EXPECT_EQ(activated.count(), 0);

        // An empty history (nothing bound yet) refuses as well.
        SettingsHistory<Settings> empty;
        UndoRedoCtrl unbound(&empty);
        QSignalSpy none(&unbound, &UndoRedoCtrl::settingsActivated);
        EXPECT_EQ(states(unbound), "--");
        unbound.undoButtonPressed();
        unbound.redoButtonPressed();
        EXPECT_EQ(none.count(), 0);
    }

    TEST_F(UndoRedoCtrlTest, ScreenshotInAHeaderWithUndoAvailable)
    {
        m_history.init(m_tree);
        set(3);
        m_history.submitSettings();
        const VL::Test::DarkSheetScope dark(nullptr);
        HeaderFrame header;
        QHBoxLayout* row = header.createLayout();
        row->addWidget(new QLabel(QStringLiteral("History"), &header));
        row->addStretch();
        auto* control = new UndoRedoCtrl(&m_history, &header);
        row->addWidget(control);
        // The step was submitted before the control was built, and no updateControl() was needed:
        // the constructor already reads the history.
        EXPECT_EQ(states(*control), "u-");
        header.resize(200, 26);
        const QImage shot
            = VL::Test::showAndSaveScreenshot(&header, QStringLiteral("frames-undo-redo.png"));
        // Both arrows show, the disabled one too.
        EXPECT_TRUE(VL::Test::buttonsMarked(shot, control));
        EXPECT_TRUE(VL::Test::textsFit(&header));
    }

} // namespace

} // namespace VL
