// The runner's sessions in a program that has its own QApplication (as a Qt host has): the
// window runs in a local event loop until it closes, and the user's choice comes back.

#include "RunnerTestSupport.h"

#include "QtTestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace VL::Test {
namespace runner_session_test {

    // The pointer is never deleted here because googletest takes ownership of a registered
    // environment. Registration happens during static initialisation, before the tests run.
    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

    // Three widths are possible, 1280, 1152 and 1024: the widest that does not exceed the screen
    // is expected, and 1024 when none fits. The height is the smaller of 826 and the available
    // height, so a screen 1366 wide with 728 rows available gives 1280 x 728.
    TEST(RunnerSizeTest, WidthFromTheScreenHeightWithinTheAvailableArea)
    {
        struct Case {
            const char* name;
            int screenWidth;
            int availableHeight;
            QSize expected;
        };
        const Case cases[] = {
            { "a wide screen takes the widest", 1920, 1040, { 1280, 826 } },
            { "exactly 1280", 1280, 1000, { 1280, 826 } },
            { "one pixel less", 1279, 1000, { 1152, 826 } },
            { "1200 wide", 1200, 900, { 1152, 826 } },
            { "exactly 1152", 1152, 900, { 1152, 826 } },
            { "1100 wide", 1100, 900, { 1024, 826 } },
            { "none fits: the smallest", 1000, 900, { 1024, 826 } },
            { "exactly 826 available", 1920, 826, { 1280, 826 } },
            { "a low screen bounds the height", 1366, 728, { 1280, 728 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The full screen is 40 rows higher than the available area, so a height taken from
            // the wrong rectangle shows: in the last case it would be 768 instead of 728.
            const QRect screen(0, 0, c.screenWidth, c.availableHeight + 40);
            const QRect available(0, 0, c.screenWidth, c.availableHeight);
            EXPECT_EQ(UI_Qt::mainWindowSize(screen, available), c.expected);
        }
    }

    // One way to end a session. `readyOnOk` is handed to the factory, `close` runs on the shown
    // window, and `accepted` is the value the session must report.
    struct SessionCase {
        const char* name;
        bool readyOnOk;
        std::function<void(RunnerTestWindow&)> close;
        uint8_t accepted;
    };

    // `runPluginSession` blocks in its local loop, so the checks on the open window sit in the
    // script, which a timer starts from inside that loop. The checks after the call see the state
    // once the window is gone.
    TEST(RunnerSessionTest, TheWindowRunsUntilClosedAndReportsTheChoice)
    {
        const SessionCase cases[] = {
            { "OK", true, [](RunnerTestWindow& w) { w.accept(); }, 1 },
            { "Return", true, [](RunnerTestWindow& w) { QTest::keyClick(&w, Qt::Key_Return); }, 1 },
            { "Cancel", true, [](RunnerTestWindow& w) { w.reject(); }, 0 },
            { "Escape", true, [](RunnerTestWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }, 0 },
            { "the close button", true, [](RunnerTestWindow& w) { w.close(); }, 0 },
            { "OK refused, then Cancel", false,
                [](RunnerTestWindow& w) {
                    // With `readyOnOk` false, `prepareDocumentForSaving` answers false and the
                    // window must stay. The `reject()` that follows is what ends the session;
                    // without it the loop would run until the watchdog fails the test.
                    w.accept();
                    EXPECT_TRUE(w.isVisible()) << "a refused OK keeps the window";
                    w.reject();
                },
                0 },
        };
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        for (const SessionCase& c : cases) {
            SCOPED_TRACE(c.name);
            RunnerTestUI ui;
            ui.readyOnOk = c.readyOnOk;
            // Both start with values the later checks refuse, so a script that never ran cannot
            // pass unnoticed.
            void* handleWhileOpen = nullptr;
            Qt::WindowModality modality = Qt::NonModal;
            // Capturing by reference is sound because the script runs during `runPluginSession`,
            // while these locals still exist.
            ui.script = [&](RunnerTestWindow& w) {
                handleWhileOpen = UI_Qt::mainWindowHandle();
                modality = w.windowModality();
                EXPECT_EQ(VLPluginMainWndBase::instance(), &w);
                c.close(w);
            };
            // 7 is neither answer, so a session that leaves the result unwritten fails in the
            // accepted and the cancelled cases alike.
            uint8_t accepted = 7;
            EXPECT_EQ(ui.runPluginSession(nullptr, nullptr, "Runner test", &accepted), 0);

            EXPECT_EQ(accepted, c.accepted);
            // `window` is a QPointer, which becomes null when its object is destroyed.
            EXPECT_TRUE(ui.window.isNull()) << "the runner deletes the window";
            EXPECT_EQ(VLPluginMainWndBase::instance(), nullptr);
            EXPECT_EQ(UI_Qt::mainWindowHandle(), nullptr);
            EXPECT_NE(handleWhileOpen, nullptr);
            EXPECT_EQ(modality, Qt::WindowModal);
            // The whole list is compared, so both preparation calls must come before the window is
            // shown, and a second show event would fail too.
            EXPECT_EQ(ui.log,
                QStringList({ QStringLiteral("initWindow"), QStringLiteral("initPresetPreviews"),
                    QStringLiteral("shown") }));
            EXPECT_EQ(ui.parentSeen, nullptr) << "without a carrier the window stands free";
            EXPECT_FALSE(UI_Qt::createdApplication()) << "the program's application is used";
        }
    }

    TEST(RunnerSessionTest, TheRecordCarriesSizeTitleTheProductsChangesAndTheFrame)
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        RunnerTestUI ui;
        QSize minimumWhileOpen;
        ui.script = [&](RunnerTestWindow& w) {
            // Copied here because the window no longer exists once the session has returned.
            minimumWhileOpen = w.minimumSize();
            saveScreenshot(&w, QStringLiteral("runner-window.png"));
            EXPECT_TRUE(textsFit(&w));
            w.accept();
        };
        uint8_t accepted = 0;
        EXPECT_EQ(ui.runPluginSession(nullptr, nullptr, "Ondrix", &accepted), 0);
        // An assertion rather than an expectation, since the next line dereferences the optional,
        // which stays empty if the factory was never asked for a window.
        ASSERT_TRUE(ui.params.has_value());
        const VLPluginMainWndParams& params = *ui.params;
        // The expected size is computed from the actual primary screen, so the test does not
        // depend on one resolution.
        EXPECT_EQ(
            params.size, UI_Qt::mainWindowSize(screen->geometry(), screen->availableGeometry()));
        EXPECT_EQ(params.title, QStringLiteral("Ondrix"));
        // A fresh record holds 200 here and 2 for `splitMode`. Finding 500 and 1 shows that
        // `adjustMainWndParams` ran before the window was created.
        EXPECT_EQ(params.updateDelay, 500) << "the product's adjustment";
        EXPECT_EQ(params.splitMode, 1);
        // A top-level container that was never shown has no native frame yet.
        EXPECT_EQ(params.frameMargins, QMargins());
        // The whole window fits the screen's available area.
        EXPECT_LE(minimumWhileOpen.width(), screen->availableGeometry().width());
        EXPECT_LE(minimumWhileOpen.height(), screen->availableGeometry().height());
        EXPECT_LE(params.size.height(), screen->availableGeometry().height());
    }

    TEST(RunnerSessionTest, WithACarrierHandleTheWindowIsAChildOfTheContainer)
    {
        RunnerTestUI ui;
        QWidget* parentWhileOpen = nullptr;
        ui.script = [&](RunnerTestWindow& w) {
            // The parent is read from the open window and compared below with the one passed to
            // the factory. After the session both are used as addresses only and never
            // dereferenced.
            parentWhileOpen = w.parentWidget();
            EXPECT_TRUE(w.isWindow()) << "a main window stays a window of its own";
            w.reject();
        };
        // The address of a local int serves as a carrier handle that is not null. `accepted`
        // starts at 1, so the 0 checked below must have been written by the session.
        int carrier = 0;
        uint8_t accepted = 1;
        EXPECT_EQ(ui.runPluginSession(&carrier, nullptr, "Ondrix", &accepted), 0);
        EXPECT_EQ(accepted, 0);
        EXPECT_NE(ui.parentSeen, nullptr);
        EXPECT_EQ(parentWhileOpen, ui.parentSeen);
    }

    // The factory can fail in two ways: it returns null, or it returns a window that reports
    // itself not built. Both must end with 1 and a cleared `accepted`, and the empty log shows
    // that no preparation call reached the window.
    TEST(RunnerSessionTest, AWindowNotMadeOrNotBuiltEndsTheSessionWithOne)
    {
        struct Case {
            const char* name;
            bool makeWindow;
            bool built;
        };
        // `built` has no effect in the first case, because `createMainWindow` returns before it
        // makes a window.
        const Case cases[] = { { "no window", false, true }, { "not built", true, false } };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            RunnerTestUI ui;
            ui.makeWindow = c.makeWindow;
            ui.built = c.built;
            // The script closes the window even though running it is already a failure, so the
            // session ends at once and does not wait for the watchdog.
            ui.script = [](RunnerTestWindow& w) {
                ADD_FAILURE() << "an unbuilt window is never shown";
                w.accept();
            };
            uint8_t accepted = 1;
            EXPECT_EQ(ui.runPluginSession(nullptr, nullptr, "Ondrix", &accepted), 1);
            EXPECT_EQ(accepted, 0);
            EXPECT_TRUE(ui.window.isNull());
            EXPECT_TRUE(ui.log.isEmpty()) << ui.log.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(VLPluginMainWndBase::instance(), nullptr);
            EXPECT_NE(QCoreApplication::instance(), nullptr) << "the program's application stays";
        }
    }

    // The second pass repeats the session in the same application, so the style must go on and
    // come off again after having been removed once.
    TEST(RunnerSessionTest, TheAboutDialogRunsModallyUntilClosedAndTheProgramKeepsItsLook)
    {
        // The name is kept rather than the pointer, because QApplication may delete a style when
        // another one replaces it.
        const QString styleBefore = QApplication::style()->name();
        for (const bool carrier : { false, true }) {
            SCOPED_TRACE(carrier ? "with a carrier" : "free-standing");
            RunnerTestUI ui;
            Qt::WindowModality modality = Qt::NonModal;
            ui.aboutScript = [&](QDialog& dialog) {
                modality = dialog.windowModality();
                EXPECT_FALSE(qApp->styleSheet().isEmpty()) << "the framework's sheet is on";
                const QImage shot = saveScreenshot(&dialog, QStringLiteral("runner-about.png"));
                EXPECT_TRUE(buttonsMarked(shot, &dialog));
                EXPECT_TRUE(textsFit(&dialog));
                dialog.reject();
            };
            // Only its address is used, as a handle that is not null, in the pass with a carrier.
            int handle = 0;
            EXPECT_EQ(ui.runAboutSession(carrier ? &handle : nullptr, nullptr), 0);
            EXPECT_TRUE(ui.about.isNull()) << "the runner deletes the dialog";
            EXPECT_EQ(modality, Qt::WindowModal);
            EXPECT_EQ(ui.parentSeen != nullptr, carrier);
            // The style came from the module, which may be unloaded after the session.
            EXPECT_TRUE(qApp->styleSheet().isEmpty());
            EXPECT_EQ(QApplication::style()->name(), styleBefore);
        }
    }

} // namespace
} // namespace VL::Test
