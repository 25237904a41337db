// The segmented button row: segment positions, the group it builds, its signals, keeping
// the focus inside when the right segment is disabled, and how the style sheet sees it.

#include "SegmentedButtonControl.h"

#include "DarkSheetScope.h"
#include "QtTestEnvironment.h"
#include "SegmentedButton.h"
#include "TestScreenshots.h"
#include "VantorelStyle.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace VL {
namespace segmented_button_control_test {

    // Registered during static initialisation, as GoogleTest needs its environments before the
    // tests run. GoogleTest owns and deletes the object; the pointer only gives the call a place
    // to happen.
    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new Test::QtTestEnvironment);

    // Makes one button per entry, with its index as its id: { true, false } gives a checkable
    // button 0 and a plain button 1. They have no parent yet; the control they are handed to
    // becomes their parent and so their owner.
    QList<SegmentedButton*> makeButtons(const QList<bool>& checkable)
    {
        QList<SegmentedButton*> buttons;
        for (int i = 0; i < checkable.size(); ++i) {
            buttons.append(new SegmentedButton(checkable[i], i));
            // A stale position must not survive the control's assignment.
            buttons.last()->setPosition(SegmentedButton::BottomRight);
        }
        return buttons;
    }

    // Plain integers, so that a whole row can be compared with an expected list at once.
    QList<int> positions(const QList<SegmentedButton*>& buttons)
    {
        QList<int> result;
        for (const SegmentedButton* button : buttons)
            result.append(button->position());
        return result;
    }

    TEST(SegmentedButtonControlTest, EndsAreLeftAndRightAndTheGroupIsExclusiveOnlyWhenAllCheck)
    {
        using S = SegmentedButton;
        struct Case {
            const char* name;
            QList<bool> checkable;
            QList<int> positions;
            bool exclusive;
        };
        // A lone button is both the first and the last; Right wins. In the mixed row a single
        // button that can't be checked is enough to make the group not exclusive.
        const Case cases[] = {
            { "one button ends up Right", { true }, { S::Right }, true },
            { "two buttons", { false, false }, { S::Left, S::Right }, false },
            { "three checkable", { true, true, true }, { S::Left, S::Middle, S::Right }, true },
            { "mixed", { true, false, true, true }, { S::Left, S::Middle, S::Middle, S::Right },
                false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const QList<SegmentedButton*> buttons = makeButtons(c.checkable);
            SegmentedButtonControl control(buttons);
            EXPECT_EQ(positions(buttons), c.positions);
            EXPECT_EQ(control.group()->exclusive(), c.exclusive);
            EXPECT_EQ(control.group()->buttons().size(), buttons.size());
            // Being the parent, the control deletes the buttons with itself, which is why they are
            // made with `new` and never deleted here.
            for (SegmentedButton* button : buttons)
                EXPECT_EQ(button->parentWidget(), &control);
            // Zero spacings around the buttons, no margins.
            EXPECT_EQ(control.layout()->count(), buttons.size() + 2);
            EXPECT_EQ(control.layout()->spacing(), 0);
            EXPECT_EQ(control.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
        }
    }

    TEST(SegmentedButtonControlTest, AnEmptyListBuildsAnEmptyControl)
    {
        SegmentedButtonControl control({});
        EXPECT_TRUE(control.group()->buttons().isEmpty());
        // An id that no button has gives null, so callers have to check the result.
        EXPECT_EQ(control.button(0), nullptr);
        // Null matches no segment, and with an empty list there is no first or last one to compare
        // it with or to focus; the call must simply return.
        control.onButtonDisabled(nullptr);
        // Just the two spacings remain, as 0 buttons + 2 items.
        EXPECT_EQ(control.layout()->count(), 2);
    }

    TEST(SegmentedButtonControlTest, NegativeIdJoinsWithAnAutomaticOne)
    {
        // Ids are the caller's and need not follow the order or be consecutive: 5 and 7 leave a
        // gap at 6, which is looked up at the end.
        auto* first = new SegmentedButton(false, 5);
        // -1 asks `QButtonGroup` to choose an id itself.
        auto* automatic = new SegmentedButton(false, -1);
        auto* last = new SegmentedButton(false, 7);
        SegmentedButtonControl control({ first, automatic, last });
        EXPECT_EQ(control.group()->buttons().size(), 3);
        const int id = control.group()->id(automatic);
        // `QButtonGroup::id` returns -1 for a button that isn't in the group, so this also proves
        // that the button joined. The next two checks rule out a clash with the given ids.
        EXPECT_NE(id, -1);
        EXPECT_NE(id, 5);
        EXPECT_NE(id, 7);
        EXPECT_EQ(control.button(id), automatic);
        EXPECT_EQ(control.button(5), first);
        EXPECT_EQ(control.button(7), last);
        EXPECT_EQ(control.button(6), nullptr);
    }

    TEST(SegmentedButtonControlTest, ReemitsTheGroupsClicks)
    {
        auto* left = new SegmentedButton(true, 3);
        auto* right = new SegmentedButton(true, 8);
        SegmentedButtonControl control({ left, right });
        // The signal has two overloads, by id and by button, so each spy must name the one it
        // listens to. Every click has to arrive on both.
        QSignalSpy byId(&control, qOverload<int>(&SegmentedButtonControl::buttonClicked));
        QSignalSpy byButton(
            &control, qOverload<QAbstractButton*>(&SegmentedButtonControl::buttonClicked));
        // The right segment goes first, so the order of the recorded ids, 8 then 3, can't be
        // mistaken for the order of the list.
        right->click();
        left->click();
        ASSERT_EQ(byId.count(), 2);
        EXPECT_EQ(byId.at(0).at(0).toInt(), 8);
        EXPECT_EQ(byId.at(1).at(0).toInt(), 3);
        ASSERT_EQ(byButton.count(), 2);
        EXPECT_EQ(byButton.at(0).at(0).value<QAbstractButton*>(), right);
        EXPECT_EQ(byButton.at(1).at(0).value<QAbstractButton*>(), left);
        // Both segments are checkable, which makes the group exclusive: the second click checks
        // the left one and unchecks the right one.
        EXPECT_TRUE(left->isChecked());
        EXPECT_FALSE(right->isChecked());
    }

    TEST(SegmentedButtonControlTest, DisablingTheFocusedRightSegmentHandsFocusToTheFirst)
    {
        struct Case {
            const char* name;
            int disabled;
            const char* expectedFocus;
        };
        // The line edit after the control is where the focus would go on its own.
        const Case cases[] = {
            { "right segment", 2, "left" },
            { "middle segment", 1, "right" },
        };
        // Disabling segment 1 leaves Qt's own choice, the next widget in the focus chain, which is
        // the right segment. For segment 2 the next one would be the line edit, outside the
        // control, so there the focus must go back to the first.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QWidget window;
            auto* layout = new QHBoxLayout(&window);
            const QList<SegmentedButton*> buttons = makeButtons({ false, false, false });
            buttons[0]->setObjectName(QStringLiteral("left"));
            buttons[1]->setObjectName(QStringLiteral("middle"));
            buttons[2]->setObjectName(QStringLiteral("right"));
            auto* control = new SegmentedButtonControl(buttons);
            layout->addWidget(control);
            auto* edit = new QLineEdit;
            edit->setObjectName(QStringLiteral("edit"));
            layout->addWidget(edit);
            // Qt moves the focus off a disabled widget only to one that accepts tab focus, so the
            // policy is set here and the outcome doesn't depend on the class's default.
            for (SegmentedButton* button : buttons)
                button->setFocusPolicy(Qt::StrongFocus);
            window.show();
            window.activateWindow();
            // `hasFocus` is true only in the active window, so the test can't start before this.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            buttons[c.disabled]->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(buttons[c.disabled]->hasFocus());
            // Qt moves the focus within this call, so the result can be read without running the
            // event loop.
            buttons[c.disabled]->setEnabled(false);
            // Stops the test if nothing has the focus, since the next line dereferences the
            // widget.
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.expectedFocus);
        }
    }

    TEST(SegmentedButtonControlTest, StyleSheetSelectsOnThePositionNumber)
    {
        QWidget window;
        // Style sheets spell a namespaced class with "--" for "::".
        window.setStyleSheet(QStringLiteral(
            "VL--SegmentedButton { background-color: rgb(0, 0, 255); border: none; }"
            "VL--SegmentedButton[position=\"2\"] { background-color: rgb(255, 0, 0); }"
            "VL--SegmentedButton[position=\"0\"] { background-color: rgb(0, 255, 0); }"));
        auto* layout = new QHBoxLayout(&window);
        const QList<SegmentedButton*> buttons = makeButtons({ false, false, false });
        layout->addWidget(new SegmentedButtonControl(buttons));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Renders the widget and takes its middle pixel. The buttons have no text and the sheet no
        // border, so that pixel shows the background colour alone.
        const auto centre = [](QWidget* w) {
            return QColor(w->grab().toImage().pixel(w->width() / 2, w->height() / 2));
        };
        // Left is 0 and takes the green rule. Middle matches neither number and keeps the general
        // blue, and Right is 2 and takes the red one.
        EXPECT_EQ(centre(buttons[0]), QColor(0, 255, 0));
        EXPECT_EQ(centre(buttons[1]), QColor(0, 0, 255));
        EXPECT_EQ(centre(buttons[2]), QColor(255, 0, 0));
        // The selector compares the property's value as text, so the property has to read as the
        // number 2 for `[position="2"]` to match.
        EXPECT_EQ(buttons[2]->property("position"), QVariant(2));

        // A shown button takes a new position's rules at once; one not polished yet is left
        // to its first polish.
        buttons[1]->setPosition(SegmentedButton::Right);
        // Qt doesn't apply a sheet's rules again when a property changes; the widget must be
        // polished anew. Red straight after the call shows that `setPosition` sees to it.
        EXPECT_EQ(centre(buttons[1]), QColor(255, 0, 0));
        // Counts how often a widget is polished. It is declared before `unshown` because
        // `setStyle` doesn't take ownership and the style must outlive the widget.
        struct CountingStyle : QProxyStyle {
            int polishes = 0;
            void polish(QWidget* widget) override
            {
                ++polishes;
                QProxyStyle::polish(widget);
            }
            using QProxyStyle::polish;
        } counting;
        // A child added to a window that is already shown stays hidden, and so unpolished, until
        // it is shown itself. Its parent still passes the style sheet on to it.
        SegmentedButton unshown(false, 7, &window);
        unshown.setStyle(&counting);
        unshown.setPosition(SegmentedButton::Left);
        EXPECT_EQ(counting.polishes, 0);
        // Does what the first show would do. Exactly one polish means that setting the position
        // before it cost nothing extra.
        unshown.ensurePolished();
        EXPECT_EQ(counting.polishes, 1);
        // No layout has sized this button, and `centre` needs a real area to take its pixel from.
        unshown.resize(20, 20);
        // Green is the rule for 0, so the first polish picked up the position set before it.
        EXPECT_EQ(centre(&unshown), QColor(0, 255, 0));
    }

    TEST(SegmentedButtonControlTest, ScreenshotUnderTheDarkSheet)
    {
        // Declared before the window, so the window and its segments are destroyed while the scope
        // still exists.
        const VL::Test::DarkSheetScope dark(new VantorelStyle);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        const QStringList texts
            = { QStringLiteral("Left"), QStringLiteral("Middle"), QStringLiteral("Right") };
        // Three rows go into one picture: a checkable group with its middle segment checked, a
        // pair whose right segment is disabled, and a single segment, which gets the position
        // Right.
        const QList<SegmentedButton*> checkable = makeButtons({ true, true, true });
        for (int i = 0; i < 3; ++i)
            checkable[i]->setText(texts[i]);
        checkable[1]->setChecked(true);
        layout->addWidget(new SegmentedButtonControl(checkable));
        const QList<SegmentedButton*> pair = makeButtons({ false, false });
        pair[0]->setText(QStringLiteral("Icon"));
        pair[1]->setText(QStringLiteral("Arrow"));
        // Disabled before the window is shown, so no segment has the focus yet and none has to be
        // handed on.
        pair[1]->setEnabled(false);
        layout->addWidget(new SegmentedButtonControl(pair));
        auto* single = new SegmentedButton(false, 0);
        single->setText(QStringLiteral("Single"));
        layout->addWidget(new SegmentedButtonControl({ single }));
        const QImage shot
            = VL::Test::showAndSaveScreenshot(&window, QStringLiteral("segmented-buttons.png"));
        // Every segment's text shows whole, the disabled one's too.
        EXPECT_TRUE(VL::Test::buttonsMarked(shot, &window));
        EXPECT_TRUE(VL::Test::textsFit(&window));
    }

} // namespace
} // namespace VL
