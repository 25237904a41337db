// The "Panel presets" menu of a group header: its entries, storing, applying and removing
// presets through its slots, the check-mark rules and the busy mark while it is shown.

#include "SettingsPresetMenu.h"

#include "BaseControlsDlg.h"
#include "DarkSheetScope.h"
#include "DynSettingsAccessor.h"
#include "GroupWidget.h"
#include "PanelPresetsTestSupport.h"
#include "Settings.h"
#include "SettingsPreset.h"
#include "SettingsPresetGroup.h"
#include "SettingsPresetModel.h"
#include "TestScreenshots.h"
#include "VLPresetManager.h"
#include "VantorelStyle.h"

#include <QActionGroup>
#include <QDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace VL {
namespace settings_preset_menu_test {

    using VL::Test::ScriptedAsker;
    using VL::Test::typeName;

    /// A panel over one node of the window's tree with its header's accessor.
    struct Panel {
        Panel(Settings* node, const char* key)
            : dialog(node, nullptr)
            , accessor(new DynSettingsAccessor(&dialog, key))
        {
        }
        // Declared before the accessor: members are built in declaration order, and the accessor
        // is given the dialog's address.
        BaseControlsDlg dialog;
        DynSettingsAccessor* accessor;
    };

    // Drives the menu through its slots and signals over the base fixture's tree and window. The
    // menu's state is read back as text, so one comparison covers the order, the wording, the
    // enabled state and the check marks.
    class SettingsPresetMenuTest : public VL::Test::PanelPresetsTest {
    protected:
        Settings* generator() { return VL::Test::group(*m_tree, 0); }
        // The curves are siblings under the generator's first child, so index 0 and 1 give two
        // nodes that can share presets.
        Settings* curve(int index) { return VL::Test::group(*generator(), 0, index); }

        /// The menu's entries as they read: text, "(off)" when disabled, "[x]" when checked.
        static QStringList entries(const QMenu& menu)
        {
            QStringList out;
            for (const QAction* a : menu.actions()) {
                QString text = a->isSeparator() ? QStringLiteral("--") : a->text();
                if (!a->isEnabled())
                    text += QStringLiteral(" (off)");
                if (a->isChecked())
                    text += QStringLiteral(" [x]");
                out << text;
            }
            return out;
        }

        /// Shows and hides the menu as a user opening and closing it.
        static void openAndClose(SettingsPresetMenu& menu)
        {
            // The signals are emitted by hand, so the connected slots run without a visible popup.
            // They belong together: the first marks the model busy and the second takes the mark
            // back.
            emit menu.aboutToShow();
            emit menu.aboutToHide();
        }

        static void save(SettingsPresetMenu& menu, const QString& name)
        {
            // The answer has to be scripted before savePreset is called, since the dialog opens
            // and closes inside that call.
            ScriptedAsker asker;
            asker.answerDialog(typeName(name));
            menu.savePreset();
        }

        static QAction* presetAction(SettingsPresetMenu& menu, const QString& name)
        {
            // Matches the exact text among the preset entries alone, so "Default" and the commands
            // are not looked at. The result is null when no entry matches, and the first one when
            // several do.
            for (QAction* a : menu.presetActions()->actions()) {
                if (a->text() == name)
                    return a;
            }
            return nullptr;
        }
    };

    TEST_F(SettingsPresetMenuTest, BeforeAnyPresetTheMenuShowsItsFixedEntries)
    {
        Panel panel(curve(0), "Curve");
        SettingsPresetMenu menu(panel.accessor, nullptr);
        openAndClose(menu);
        // These five entries take indexes 0 to 4, so stored presets begin at index 5. That is why
        // the other tests compare mid(5).
        EXPECT_EQ(entries(menu),
            (QStringList { QStringLiteral("&Save Panel preset"),
                QStringLiteral("&Remove Panel preset (off)"), QStringLiteral("--"),
                QStringLiteral("PANEL PRESETS: (off)"), QStringLiteral("Default") }));
        // The ampersand in a text gives a menu mnemonic, which is not a shortcut, so the two
        // commands pass here as well.
        for (const QAction* a : menu.actions())
            EXPECT_TRUE(a->shortcut().isEmpty()) << a->text().toStdString();
        EXPECT_FALSE(menu.actions().at(0)->icon().isNull());
        EXPECT_FALSE(menu.actions().at(1)->icon().isNull());
        EXPECT_FALSE(menu.actions().at(3)->icon().isNull());
        EXPECT_TRUE(menu.actions().at(4)->icon().isNull());
        ASSERT_TRUE(menu.group());
        EXPECT_EQ(menu.group()->key(), QStringLiteral("Curve"));
        EXPECT_TRUE(menu.presetActions()->isExclusive());
    }

    TEST_F(SettingsPresetMenuTest, StoringAddsACheckedEntryThatTheOtherCurvePanelSharesOnOpening)
    {
        Panel first(curve(0), "Curve");
        Panel second(curve(1), "curve");
        SettingsPresetMenu menuOne(first.accessor, nullptr);
        SettingsPresetMenu menuTwo(second.accessor, nullptr);
        // The keys differ in case, "Curve" and "curve", yet both menus must hold the very same
        // group object. Otherwise a preset stored from one panel would not reach the other.
        EXPECT_EQ(menuOne.group(), menuTwo.group());

        VL::Test::setDouble(*curve(0), "Skew", 0.3);
        save(menuOne, QStringLiteral("Tilted"));
        EXPECT_EQ(entries(menuOne).mid(5), QStringList { QStringLiteral("Tilted [x]") })
            << "without reopening";
        ASSERT_EQ(menuOne.group()->presets().size(), 1);
        EXPECT_DOUBLE_EQ(
            VL::Test::valueOf(*menuOne.group()->presets().at(0)->settings(), "Skew"), 0.3);

        // The storing menu lists its new preset at once, while this one is opened before its
        // entries are compared. Its entry is unchecked because curve 1 was not given the Skew of
        // 0.3, and with nothing checked the remove command stays off.
        openAndClose(menuTwo);
        EXPECT_EQ(entries(menuTwo).mid(5), QStringList { QStringLiteral("Tilted") });
        EXPECT_FALSE(menuTwo.removeAction()->isEnabled());

        // The second panel applies it.
        menuTwo.activatePreset(presetAction(menuTwo, QStringLiteral("Tilted")));
        EXPECT_DOUBLE_EQ(VL::Test::valueOf(*curve(1), "Skew"), 0.3);

        // A cancelled dialog changes nothing.
        {
            ScriptedAsker asker;
            // The empty step touches nothing in the dialog, and false closes it without accepting.
            asker.answerDialog(ScriptedAsker::runAndClose({}, false));
            menuTwo.savePreset();
        }
        EXPECT_EQ(menuOne.group()->presets().size(), 1);
    }

    TEST_F(SettingsPresetMenuTest, TheCheckMarkFollowsThePanelsValuesButNotItsEnabledFlag)
    {
        Panel panel(curve(0), "Curve");
        SettingsPresetMenu menu(panel.accessor, nullptr);
        VL::Test::setDouble(*curve(0), "Spread", 0.5);
        save(menu, QStringLiteral("Half"));
        // The preset holds 0.5 while the panel goes back to 0.0, so opening the menu must clear
        // the mark that storing had set.
        VL::Test::setDouble(*curve(0), "Spread", 0.0);
        openAndClose(menu);
        EXPECT_EQ(entries(menu).mid(5), QStringList { QStringLiteral("Half") })
            << "the panel no longer holds the stored values";
        EXPECT_FALSE(menu.removeAction()->isEnabled());

        struct Step {
            const char* name;
            std::function<void()> change;
            QString expected;
            bool removable;
        };
        // The steps run in order and build on each other. Applying gives Spread 0.5, which
        // matches. Switching the panel off leaves 0.5 in place, so the mark stays. Moving Spread
        // to 0.6 breaks the match, and the remove command goes off with the mark.
        const Step steps[] = {
            { "applied", [] {}, QStringLiteral("Half [x]"), true },
            { "panel switched off",
                [&] { panel.dialog.enableSettings(QLatin1String("Curve"), false); },
                QStringLiteral("Half [x]"), true },
            { "one value moved", [&] { VL::Test::setDouble(*curve(0), "Spread", 0.6); },
                QStringLiteral("Half"), false },
        };
        QAction* half = presetAction(menu, QStringLiteral("Half"));
        ASSERT_TRUE(half);
        // A user's click would both check and trigger the entry. setChecked does not emit
        // triggered, so the slot is called separately.
        half->setChecked(true);
        menu.activatePreset(half);
        EXPECT_DOUBLE_EQ(VL::Test::valueOf(*curve(0), "Spread"), 0.5);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.change();
            openAndClose(menu);
            EXPECT_EQ(entries(menu).mid(5), QStringList { step.expected });
            EXPECT_EQ(menu.removeAction()->isEnabled(), step.removable);
        }
        EXPECT_FALSE(curve(0)->isEnabled()) << "applying keeps the panel's own flag";

        // "Default" resets; the mark stays until the menu opens again and finds a difference.
        half->setChecked(true);
        menu.activatePreset(half);
        // Spread goes from 0.6 to 0.5 by the preset and then to 0.0 by the reset. The mark is
        // therefore out of date until the next opening compares 0.5 with 0.0.
        menu.activateDefaultPreset();
        EXPECT_DOUBLE_EQ(VL::Test::valueOf(*curve(0), "Spread"), 0.0);
        EXPECT_TRUE(half->isChecked());
        openAndClose(menu);
        EXPECT_FALSE(half->isChecked());

        half->setChecked(true);
        // Unlike the reset to defaults, this clears the mark and disables removal at once, with no
        // reopening.
        menu.resetSelection();
        EXPECT_FALSE(half->isChecked());
        EXPECT_FALSE(menu.removeAction()->isEnabled());
    }

    TEST_F(SettingsPresetMenuTest, RemovingAsksAndDropsTheEntryOnlyOnYes)
    {
        Panel panel(VL::Test::group(*m_tree, 1), "Rendering");
        SettingsPresetMenu menu(panel.accessor, nullptr);
        save(menu, QStringLiteral("Dark"));
        save(menu, QStringLiteral("Light"));
        // The preset entries are exclusive, so storing "Light" takes the mark from "Dark".
        EXPECT_EQ(entries(menu).mid(5),
            (QStringList { QStringLiteral("Dark"), QStringLiteral("Light [x]") }));

        {
            ScriptedAsker asker;
            asker.answer(QMessageBox::No);
            menu.removePreset();
        }
        EXPECT_EQ(entries(menu).mid(5),
            (QStringList { QStringLiteral("Dark"), QStringLiteral("Light [x]") }));
        EXPECT_EQ(menu.group()->presets().size(), 2);
        {
            ScriptedAsker asker;
            asker.answer(QMessageBox::Yes);
            menu.removePreset();
        }
        // Both presets were stored from the same unchanged panel values, yet "Dark" does not
        // inherit the mark: removal leaves nothing checked and looks for no other match.
        EXPECT_EQ(entries(menu).mid(5), QStringList { QStringLiteral("Dark") });
        EXPECT_FALSE(menu.removeAction()->isEnabled());
        EXPECT_EQ(menu.group()->presets().size(), 1);
        // The removed preset has left its group, but the model still keeps a record of it.
        EXPECT_EQ(model()->removedPresets().size(), 1);

        // Nothing checked: nothing to remove, no question.
        {
            ScriptedAsker asker;
            menu.removePreset();
        }
        EXPECT_EQ(menu.group()->presets().size(), 1);
    }

    TEST_F(SettingsPresetMenuTest, AnOpenMenuMarksTheModelBusyAndKeepsTheWindowOpen)
    {
        Panel panel(VL::Test::group(*m_tree, 2), "Working area");
        SettingsPresetMenu menu(panel.accessor, nullptr);
        save(menu, QStringLiteral("Soft edge"));
        SettingsPresetModel* presets = model();
        ASSERT_TRUE(presets->isModified());

        // Only the first half of openAndClose, so the menu counts as shown while the save is
        // tried.
        emit menu.aboutToShow();
        EXPECT_TRUE(presets->isBusy());
        EXPECT_FALSE(VLPresetManager::savePresetsOnClose()) << "a refused save keeps the window";
        // The refused save must leave the model modified, or the later save would have nothing to
        // write and the preset would be lost.
        EXPECT_TRUE(presets->isModified());
        emit menu.aboutToHide();
        EXPECT_FALSE(presets->isBusy());

        EXPECT_TRUE(VLPresetManager::savePresetsOnClose());
        EXPECT_FALSE(presets->isModified());
        // The stored preset becomes one file, named after it, in a folder named after the panel's
        // key.
        EXPECT_EQ(QDir(folder() + QStringLiteral("Working area")).entryList(QDir::Files),
            QStringList { QStringLiteral("Soft edge.stt") });

        // A menu destroyed while shown gives the mark back.
        {
            // This menu never emits aboutToHide, so its destruction has to release the busy mark.
            // A mark left behind would keep refusing the save on close.
            SettingsPresetMenu other(panel.accessor, nullptr);
            emit other.aboutToShow();
            EXPECT_TRUE(presets->isBusy());
        }
        EXPECT_FALSE(presets->isBusy());
    }

    TEST_F(SettingsPresetMenuTest, WithoutANodeTheMenuHasNoGroupAndDoesNothing)
    {
        // The node exists but has nothing under the key "Missing", so the accessor itself is valid
        // and only the lookup of a group fails.
        Panel panel(VL::Test::group(*m_tree, 1), "Missing");
        SettingsPresetMenu menu(panel.accessor, nullptr);
        EXPECT_FALSE(menu.group());
        {
            ScriptedAsker asker; // no dialog may come
            menu.savePreset();
        }
        openAndClose(menu);
        // The five fixed entries are there even without a group, and opening leaves no busy mark
        // behind.
        EXPECT_EQ(entries(menu).size(), 5);
        EXPECT_FALSE(model()->isBusy());

        // Binding to an existing node finds its group; a missing one keeps it.
        Panel rendering(VL::Test::group(*m_tree, 1), "Rendering");
        menu.setSettingsAccessor(rendering.accessor);
        ASSERT_TRUE(menu.group());
        SettingsPresetGroup* group = menu.group();
        // The menu takes over this accessor but keeps the group it had. The null that follows is
        // ignored altogether, which is why the accessor read back is still this one.
        menu.setSettingsAccessor(panel.accessor);
        EXPECT_EQ(menu.group(), group);
        menu.setSettingsAccessor(nullptr);
        EXPECT_EQ(menu.settingsAccessor(), panel.accessor);
    }

    TEST_F(SettingsPresetMenuTest, GroupHeadersGetThisMenuAndItIsDrawn)
    {
        // Set up before the widgets are made and kept to the end of the test, so both pictures are
        // taken under the dark sheet.
        const VL::Test::DarkSheetScope dark(new VantorelStyle);
        Panel panel(curve(0), "Curve");
        GroupWidget group(QStringLiteral("Curve"), QPixmap(), panel.accessor, true, true, true,
            true, false, nullptr);
        // The header builds this menu itself. The cast proves its type, and the accessor check
        // proves that it is bound to the panel passed in.
        auto* menu = qobject_cast<SettingsPresetMenu*>(group.header()->presetsButton()->menu());
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->settingsAccessor(), panel.accessor);
        save(*menu, QStringLiteral("Calm"));
        save(*menu, QStringLiteral("Wild"));

        group.resize(360, 60);
        group.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
        // popup returns at once, whereas exec would block the test until the menu closed.
        // Visibility is therefore waited for before the picture is taken.
        menu->popup(group.mapToGlobal(QPoint(200, 40)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        EXPECT_TRUE(model()->isBusy());
        const QImage list = VL::Test::saveScreenshot(menu, QStringLiteral("panel_preset_menu.png"));
        // Every entry shows its text: the two commands, the title and the three presets.
        ASSERT_EQ(menu->actions().size(), 7);
        // Seven entries are the five fixed ones plus "Calm" and "Wild". The separator has no text
        // to look for, so it is skipped.
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) {
                EXPECT_TRUE(VL::Test::marksIn(list, menu->actionGeometry(action), 20))
                    << action->text().toStdString();
            }
        const QImage header
            = VL::Test::saveScreenshot(&group, QStringLiteral("panel_preset_header.png"));
        EXPECT_TRUE(VL::Test::buttonsMarked(header, group.header()));
        EXPECT_TRUE(VL::Test::textsFit(&group));
        // Here a real hide has to give the busy mark back, where the other tests emit the signal
        // themselves.
        menu->hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
        EXPECT_FALSE(model()->isBusy());
    }

} // namespace
} // namespace VL
