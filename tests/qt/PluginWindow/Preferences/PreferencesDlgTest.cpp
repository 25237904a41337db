// The preferences dialog run by a test window's `showPreferencies()`: its pages and their
// buttons, what OK applies and when, what Cancel, the close button and Escape leave alone,
// the General page with and without a window, dragging, and a screenshot.

#include "PreferencesDlg.h"

#include "AutoQSettings.h"
#include "PreferencesTestSupport.h"
#include "Preferences_General.h"
#include "TestScreenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace VL {

namespace preferences_dlg_test {

    using Test::ModalAnswer;
    using Test::PreferencesWindow;
    using PreferencesDlgTest = Test::PreferencesStoreTest;

    // Finds the page by its type, not its index, so tests don't depend on the order of the pages.
    // Gives null when the stack holds no such page, which callers must check before using it.
    Preferences_General* generalPage(PreferencesDlg& dialog)
    {
        for (int i = 0; i < dialog.pageStack()->count(); ++i)
            if (auto* page = qobject_cast<Preferences_General*>(dialog.pageStack()->widget(i)))
                return page;
        return nullptr;
    }

    // Sends a real mouse click, so the dialog's own button wiring is tested along with what OK
    // does.
    void clickOk(PreferencesDlg& dialog)
    {
        QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    TEST_F(PreferencesDlgTest, WithoutPagesTheDialogIsEmptyAndOkOrCancelClosesIt)
    {
        // Each button gets a round with a window and a dialog of its own, since the first click
        // already ends that dialog.
        for (const auto which : { QDialogButtonBox::Ok, QDialogButtonBox::Cancel }) {
            SCOPED_TRACE(which);
            PreferencesWindow window;
            window.makePages = [] {
                // A record without a page gets neither a button nor a stack page.
                return PreferencePageList { { nullptr, QStringLiteral("Ghost"), {}, {} } };
            };
            // No count can be -1, so if the answer never runs, the checks for 0 below fail instead
            // of passing by chance.
            int buttons = -1;
            int pages = -1;
            // Has to exist before showPreferencies(), which blocks until the dialog closes. The
            // timer inside ModalAnswer fires in that nested loop and runs this lambda there.
            ModalAnswer answer([&](PreferencesDlg& dialog) {
                buttons = static_cast<int>(dialog.pageButtons()->buttons().size());
                pages = dialog.pageStack()->count();
                QTest::mouseClick(dialog.buttonBox()->button(which), Qt::LeftButton);
            });
            window.showPreferencies();
            EXPECT_TRUE(answer.answered());
            EXPECT_EQ(buttons, 0);
            EXPECT_EQ(pages, 0);
        }
    }

    TEST_F(PreferencesDlgTest, AWindowDeletedWhileTheDialogRunsTakesTheDialogOnce)
    {
        // Its host may close the window from the dialog's loop; the window deletes its
        // children, the dialog among them, which must not be deleted a second time.
        auto* window = new PreferencesWindow;
        window->makePages = VL::Test::frameworkPages;
        // A QPointer turns null when its object is destroyed, so it can be asked about the dialog
        // after the window has gone.
        QPointer<PreferencesDlg> seen;
        int polls = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<PreferencesDlg*>(QApplication::activeModalWidget());
            // Only ticks without a dialog are counted. At 10 ms each, the 500th comes after about
            // five seconds; the handler then goes on with a null dialog, and the check on `polls`
            // below reports it.
            if (dialog == nullptr && ++polls < 500)
                return;
            // Stopped before the deletion, so that no later tick can delete the window a second
            // time.
            closer.stop();
            seen = dialog;
            // showPreferencies() of this very window is still on the stack here. From now on
            // `window` dangles, so the code after the call may read only `polls` and `seen`.
            delete window;
        });
        closer.start(10);
        window->showPreferencies();
        // Needed beside the next check: `seen` would also be null if no dialog had ever appeared.
        EXPECT_LT(polls, 500) << "no preferences dialog appeared";
        EXPECT_TRUE(seen.isNull()) << "the dialog went with its window";
    }

    TEST_F(PreferencesDlgTest, PageButtonsAreOneExclusiveGroupNumberedByStackIndex)
    {
        PreferencesWindow window;
        window.makePages = [] {
            PreferencePageList pages = VL::Test::frameworkPages();
            // The record without a page sits between the two real ones. Transparency is then
            // record 2 but must still get id 1, because ids follow the pages in the stack and not
            // the records.
            pages.insert(1, PreferencePage { nullptr, QStringLiteral("Skipped"), {}, {} });
            return pages;
        };
        ModalAnswer answer([](PreferencesDlg& dialog) {
            QButtonGroup* group = dialog.pageButtons();
            EXPECT_TRUE(group->exclusive());
            // A failed ASSERT leaves only this lambda, not the test. ModalAnswer then finds the
            // dialog still open and rejects it, so the modal loop ends anyway.
            ASSERT_EQ(group->buttons().size(), 2);
            EXPECT_TRUE(group->button(0)->isChecked());
            EXPECT_EQ(dialog.pageStack()->currentIndex(), 0);
            EXPECT_EQ(group->button(1)->text(), "Transparency");
            // The dialog's own rule reaches its buttons: light text on the dark pane.
            EXPECT_EQ(group->button(1)->palette().color(QPalette::ButtonText), QColor(0xafafaf));
            // Page 0 is current at the start, so the order 1, 0, 1 makes each click a real change
            // of page. With two buttons, `1 - id` is the other one: 0 for id 1, and 1 for id 0.
            for (const int id : { 1, 0, 1 }) {
                QTest::mouseClick(group->button(id), Qt::LeftButton);
                EXPECT_EQ(dialog.pageStack()->currentIndex(), id);
                EXPECT_TRUE(group->button(id)->isChecked());
                EXPECT_FALSE(group->button(1 - id)->isChecked());
            }
            dialog.reject();
        });
        window.showPreferencies();
        EXPECT_TRUE(answer.answered());
    }

    TEST_F(PreferencesDlgTest, OkEndsTheDialogFirstThenTheGeneralPageAppliesItsFlags)
    {
        PreferencesWindow window;
        ModalAnswer answer([](PreferencesDlg& dialog) {
            Preferences_General* page = generalPage(dialog);
            ASSERT_NE(page, nullptr);
            // Nothing is stored yet in this test's folder, so the box shows the default, which is
            // on. Unchecking it below is therefore a real change.
            EXPECT_TRUE(page->quitByEscBox()->isChecked());
            page->quitByEscBox()->setChecked(false);
            page->guidingArrowsBox()->setChecked(false);
            clickOk(dialog);
        });
        window.showPreferencies();
        EXPECT_TRUE(answer.answered());
        // The guide arrows went off at once, with the dialog already hidden.
        ASSERT_EQ(window.noviceCalls.size(), 1u);
        EXPECT_FALSE(window.noviceCalls[0].enabled);
        // This proves the order. enableNoviceMode() looks at the active modal widget at the moment
        // of the call, so flags applied before the dialog was hidden would have recorded true
        // here.
        EXPECT_FALSE(window.noviceCalls[0].dialogVisible);
        EXPECT_FALSE(window.getParams().quitByEsc);
        EXPECT_FALSE(window.getParams().showGuidingArrows);
        EXPECT_TRUE(window.getParams().highQualityOutput);
        EXPECT_EQ(stored("General/Quit by pressing Esc"), false);
        EXPECT_EQ(stored("General/Show guiding arrows"), false);
        // The box nobody touched is written as well: OK stores all three flags of the page, not
        // just the two that changed.
        EXPECT_EQ(stored("General/High quality output"), true);
        // The next window's record reads them back.
        const VLPluginMainWndParams next(QSize(10, 10), QString());
        EXPECT_FALSE(next.quitByEsc);
        EXPECT_FALSE(next.showGuidingArrows);
    }

    TEST_F(PreferencesDlgTest, CancelCloseAndEscapeApplyNothing)
    {
        for (const auto& [name, close] : VL::Test::closers()) {
            SCOPED_TRACE(name);
            PreferencesWindow window;
            // A copy taken before the dialog runs, so later changes to the window's record cannot
            // alter what it is compared with.
            const VLPluginMainWndParams before = window.getParams();
            ModalAnswer answer([&close](PreferencesDlg& dialog) {
                Preferences_General* page = generalPage(dialog);
                ASSERT_NE(page, nullptr);
                // All three boxes start checked, so unchecking them leaves pending changes that
                // would show up below if any way of closing applied them.
                for (QCheckBox* box :
                    { page->quitByEscBox(), page->guidingArrowsBox(), page->highQualityBox() })
                    box->setChecked(false);
                close(dialog);
            });
            window.showPreferencies();
            EXPECT_TRUE(answer.answered());
            EXPECT_TRUE(window.noviceCalls.empty());
            EXPECT_EQ(window.getParams().quitByEsc, before.quitByEsc);
            EXPECT_EQ(window.getParams().showGuidingArrows, before.showGuidingArrows);
            EXPECT_EQ(window.getParams().highQualityOutput, before.highQualityOutput);
            // Asks whether the keys exist instead of reading their values, so even a write of an
            // unchanged default would be caught. The settings are opened directly here, so the key
            // needs the "Preferences/" prefix that stored() would add.
            AutoQSettings settings;
            EXPECT_FALSE(
                settings.contains(QStringLiteral("Preferences/General/Quit by pressing Esc")));
            EXPECT_FALSE(
                settings.contains(QStringLiteral("Preferences/General/Show guiding arrows")));
        }
    }

    TEST_F(PreferencesDlgTest, GeneralResetChecksEveryBoxAndAppliesNothing)
    {
        // Stored before the window and the page are made, because both take their opening values
        // from the store when they are constructed.
        store("General/Quit by pressing Esc", false);
        store("General/Show guiding arrows", false);
        store("General/High quality output", false);
        PreferencesWindow window;
        Preferences_General page;
        for (QCheckBox* box :
            { page.quitByEscBox(), page.guidingArrowsBox(), page.highQualityBox() })
            EXPECT_FALSE(box->isChecked());
        QTest::mouseClick(page.resetButton(), Qt::LeftButton);
        for (QCheckBox* box :
            { page.quitByEscBox(), page.guidingArrowsBox(), page.highQualityBox() })
            EXPECT_TRUE(box->isChecked());
        // The store and the window's record still hold the false from the start, while the boxes
        // now show true. Reset changes only the boxes; the values move on when the page is
        // accepted.
        EXPECT_EQ(stored("General/Quit by pressing Esc"), false);
        EXPECT_FALSE(window.getParams().quitByEsc);
    }

    TEST_F(PreferencesDlgTest, WithoutAWindowTheGeneralPageReadsAndWritesOnlyTheStore)
    {
        // A window left alive by another test would give the page a record to work with, and this
        // test would no longer cover the case without one.
        ASSERT_EQ(VLPluginMainWndBase::instance(), nullptr);
        // Only one key is stored. The other two are absent, so their boxes must open checked by
        // default, while this one opens unchecked.
        store("General/High quality output", false);
        Preferences_General page;
        EXPECT_TRUE(page.quitByEscBox()->isChecked());
        EXPECT_FALSE(page.highQualityBox()->isChecked());
        page.quitByEscBox()->setChecked(false);
        page.guidingArrowsBox()->setChecked(false);
        // Called directly, as there is no dialog here to pass an OK on to the page.
        page.accept();
        EXPECT_EQ(stored("General/Quit by pressing Esc"), false);
        EXPECT_EQ(stored("General/Show guiding arrows"), false);
        EXPECT_EQ(stored("General/High quality output"), false);

        // The static loader reads the same keys into any record.
        VLPluginMainWndParams record { QSize(), QString() };
        // Constructing the record may already have read the stored false values. Setting all three
        // to true first means that each false below can come only from loadPreferences().
        record.quitByEsc = record.showGuidingArrows = record.highQualityOutput = true;
        Preferences_General::loadPreferences(record);
        EXPECT_FALSE(record.quitByEsc);
        EXPECT_FALSE(record.showGuidingArrows);
        EXPECT_FALSE(record.highQualityOutput);
    }

    TEST_F(PreferencesDlgTest, ThePressPointFollowsTheMouseUntilRelease)
    {
        PreferencesWindow window;
        PreferencesDlg dialog(&window);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QPoint start = dialog.pos();
        // The press point is given in the dialog's own coordinates: 30 to the right and 5 down
        // from its corner. The drag has to keep this point under the mouse.
        QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(30, 5));
        // Built by hand to fix both the global position and the held left button. The mouse is at
        // start + (70, 45); less the press point (30, 5), the dialog's corner must land at start +
        // (40, 40).
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 5), QPointF(start + QPoint(70, 45)),
            Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(&dialog, &move);
        EXPECT_EQ(dialog.pos(), start + QPoint(40, 40));
        QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(30, 5));
        // The same kind of move with no button held. Were the drag still live, the dialog would
        // jump to start + (170, 195), so an unchanged position shows that the release ended it.
        QMouseEvent after(QEvent::MouseMove, QPointF(30, 5), QPointF(start + QPoint(200, 200)),
            Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(&dialog, &after);
        EXPECT_EQ(dialog.pos(), start + QPoint(40, 40));
    }

    TEST_F(PreferencesDlgTest, ScreenshotOfTheGeneralPageWithItsCheckedButtonOnTheGradient)
    {
        PreferencesWindow window;
        // The picture and the button's place are kept outside the lambda, because the pixels are
        // checked after the dialog has been rejected.
        QImage shot;
        QRect buttonRect;
        ModalAnswer answer([&](PreferencesDlg& dialog) {
            QAbstractButton* button = dialog.pageButtons()->button(0);
            ASSERT_NE(button, nullptr);
            // The dialog takes its size from its background picture, so the gradient is neither
            // cut off nor repeated.
            EXPECT_EQ(
                dialog.size(), QPixmap(QStringLiteral(":/images/preferences_pane.png")).size());
            ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }));
            shot = VL::Test::saveScreenshot(&dialog, QStringLiteral("preferences_general.png"));
            // Mapped to the dialog's coordinates, because the picture is of the whole dialog and
            // not of the button's parent.
            buttonRect = QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size());
            EXPECT_TRUE(VL::Test::buttonsMarked(shot, &dialog));
            EXPECT_TRUE(VL::Test::textsFit(&dialog));
            dialog.reject();
        });
        window.showPreferencies();
        ASSERT_FALSE(shot.isNull());
        // The checked button's ground is the grey-blue gradient, not black.
        const QColor ground = shot.pixelColor(buttonRect.left() + 2, buttonRect.bottom() - 2);
        // Black would give a sum of 0. A grey of (34, 34, 34) gives 102 and just passes, so the
        // limit rules out a black ground without fixing an exact shade.
        EXPECT_GT(ground.red() + ground.green() + ground.blue(), 100)
            << ground.name().toStdString();
    }

} // namespace

} // namespace VL
