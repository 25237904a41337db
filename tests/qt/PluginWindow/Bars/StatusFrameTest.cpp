// The status frame on a test window: what each builder makes and in which order, the window
// actions its pieces reach (and nothing without a window), the read-outs `updateFrame` writes,
// OK against a running command, the background-light round trip, the help menu's place
// (under a real X server only) and a screenshot under the dark sheet.

#include "StatusFrame.h"

#include "CachedPixmap.h"
#include "DarkSheetScope.h"
#include "QtTestEnvironment.h"
#include "StyledTextWidget.h"
#include "Switcher.h"
#include "TestScreenshots.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "VLDibView.h"
#include "VLPluginMainWndBase.h"
#include "VantorelStyle.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace VL {

namespace status_frame_test {

    // Registered during static initialization and owned by GoogleTest from then on.
    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new Test::QtTestEnvironment);

    /// The frame's pictures are the style's resources: the suite runs under the style.
    class StatusFrameTest : public ::testing::Test {
    protected:
        // Runs once before the suite's first test. A style that is already a VantorelStyle is
        // kept; otherwise the application takes ownership of the new one.
        static void SetUpTestSuite()
        {
            if (!qobject_cast<VantorelStyle*>(QApplication::style()))
                QApplication::setStyle(new VantorelStyle);
        }
    };

    /// A main window that counts the actions it is asked for.
    class TestWindow : public VLPluginMainWndBase {
    public:
        TestWindow()
            : VLPluginMainWndBase(VLPluginMainWndParams(QSize(640, 480), QStringLiteral("Test")))
        {
        }
        // Counts by action name. An action that was not asked for has no entry, so comparing the
        // whole map also shows that nothing else was called.
        std::map<std::string, int> calls;

        void accept() override { ++calls["accept"]; }
        void reject() override { ++calls["reject"]; }
        void showPreferencies() override { ++calls["preferences"]; }
        void showHelp() override { ++calls["help"]; }
        void showAboutDlg() override { ++calls["about"]; }
    };

    /// A frame that lays out the five pieces in one row, as a product's frame does.
    class RowFrame : public StatusFrame {
    public:
        // The parent may be null, as in the tests without a window. The record is an untyped
        // pointer, so the compiler does not check what is passed; the callers here give a
        // VLPluginMainWndParams or null.
        explicit RowFrame(QWidget* parent, void* record)
            : StatusFrame(parent)
        {
            // The record is set before the pieces are built, because the tests expect the switch
            // to start in the state its highlight setting gives.
            setCompanion(record);
            auto* row = new QHBoxLayout(this);
            row->addLayout(createHighlightButton());
            row->addSpacing(10);
            row->addLayout(createInfoArea());
            row->addStretch();
            row->addWidget(createPreferencesButton());
            row->addWidget(createHelpButton());
            row->addSpacing(10);
            row->addLayout(createOkCancelButtons());
        }
    };

    /// A test window whose central widget is a row frame over the window's own record.
    struct FramedWindow {
        // The window must stay declared before the frame, whose initializer uses the window's
        // address and its parameters. The window owns the frame once it is the central widget, so
        // the raw pointer is not deleted here.
        TestWindow window;
        RowFrame* frame = new RowFrame(&window, &window.getParams());
        FramedWindow() { window.setCentralWidget(frame); }
        /// Shows the window and waits until it is the active one.
        bool showActive()
        {
            window.show();
            window.activateWindow();
            // Gives false if the window is not active before Qt's timeout. The key tests depend on
            // this, since shortcuts are matched against the active window.
            return QTest::qWaitForWindowActive(&window);
        }
    };

    /// A frame that describes the bitmap it is given in place of the original layer's.
    class SourceFrame : public StatusFrame {
    public:
        // Borrowed, not owned: whoever sets it keeps the bitmap alive while the frame may be
        // updated.
        const DIBitmap* source = nullptr;

    protected:
        const DIBitmap* applicationSourceBitmap() const override { return source; }
    };

    // Makes a document with one plain gray layer. The size is the only thing that differs between
    // two of them, so it alone makes their descriptions differ.
    std::unique_ptr<VLDibDocument> document(QSize size)
    {
        QImage image(size, QImage::Format_RGB888);
        image.fill(Qt::gray);
        auto doc = std::make_unique<VLDibDocument>();
        // The document must exist before its layer, which is given a pointer to it. EXPECT is used
        // because GoogleTest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(doc->addLayer(
            new VLDibLayer(image, QStringLiteral("layer"), {}, 255, doc.get()), true));
        return doc;
    }

    /// The image a picture label shows is the resource's own pixmap.
    bool shows(QLayoutItem* item, const char* fileName)
    {
        // A null item, or one that holds no label, leaves this null, and the function then answers
        // false.
        auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        // Cache keys match only when two pixmaps share the same data, so an equal picture loaded a
        // second time would not pass.
        return label
            && label->pixmap().cacheKey()
            == VL_LoadCachedPixmap(QStringLiteral(":/images/") + QLatin1String(fileName))
                   .cacheKey();
    }

    // Gives the width of a spacer item, or -1 for a null item or one that is not a spacer. No
    // expected width is negative, so a wrong item cannot pass for a match.
    int spacing(QLayoutItem* item)
    {
        return item && item->spacerItem() ? item->spacerItem()->sizeHint().width() : -1;
    }

    // Checks what the three row builders have in common: zero margins on each side and one pixel
    // between items, whatever the style's defaults are.
    void expectBuilderRow(QHBoxLayout* row)
    {
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->contentsMargins(), QMargins());
        EXPECT_EQ(row->spacing(), 1);
    }

    TEST_F(StatusFrameTest, BuildersMakeTheirPiecesInOrder)
    {
        TestWindow window;
        StatusFrame frame(&window);
        EXPECT_EQ(frame.frameType(), VLFrame::Status);
        EXPECT_EQ(frame.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        EXPECT_EQ(frame.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

        // The rows belong to whatever layout takes them.
        auto* frameRow = new QHBoxLayout(&frame);
        QHBoxLayout* light = frame.createHighlightButton();
        frameRow->addLayout(light);
        expectBuilderRow(light);
        // The switch sits between the two bulbs, the unlit one on its off side and the lit one on
        // its on side.
        ASSERT_EQ(light->count(), 3);
        EXPECT_TRUE(shows(light->itemAt(0), "lightbulb_off.png"));
        EXPECT_EQ(light->itemAt(1)->widget(), frame.highlightSwitch());
        EXPECT_TRUE(shows(light->itemAt(2), "lightbulb_on.png"));
        EXPECT_EQ(frame.highlightSwitch()->shortcut(), QKeySequence(Qt::Key_L));
        EXPECT_EQ(frame.highlightSwitch()->toolTip(),
            QStringLiteral("Click to toggle background lighting (L)"));

        QHBoxLayout* info = frame.createInfoArea();
        frameRow->addLayout(info);
        expectBuilderRow(info);
        // Spacers count as layout items, so the four widgets are at 0, 2, 4 and 5 and the gaps at
        // 1 and 3.
        ASSERT_EQ(info->count(), 6);
        EXPECT_TRUE(shows(info->itemAt(0), "info_icon.png"));
        EXPECT_EQ(spacing(info->itemAt(1)), 5);
        EXPECT_EQ(info->itemAt(2)->widget(), frame.infoLabel());
        EXPECT_EQ(spacing(info->itemAt(3)), 20);
        EXPECT_TRUE(shows(info->itemAt(4), "navi_zoom_ico.png"));
        EXPECT_EQ(info->itemAt(5)->widget(), frame.zoomLabel());
        EXPECT_FALSE(frame.infoLabel()->lightText);

        QHBoxLayout* buttons = frame.createOkCancelButtons();
        frameRow->addLayout(buttons);
        expectBuilderRow(buttons);
        ASSERT_EQ(buttons->count(), 2);
        EXPECT_EQ(buttons->itemAt(0)->widget(), frame.okButton());
        EXPECT_EQ(buttons->itemAt(1)->widget(), frame.cancelButton());
        // The leading space is part of the caption, and the ampersand makes O the Alt shortcut
        // that KeysReachTheWindowsActions presses.
        EXPECT_EQ(frame.okButton()->text(), QStringLiteral(" &OK"));
        EXPECT_EQ(frame.cancelButton()->text(), QStringLiteral(" &CANCEL"));
        EXPECT_TRUE(frame.okButton()->isDefault());
        EXPECT_FALSE(frame.cancelButton()->isDefault());
        EXPECT_FALSE(frame.okButton()->icon().isNull());

        QToolButton* preferences = frame.createPreferencesButton();
        EXPECT_TRUE(preferences->autoRaise());
        EXPECT_EQ(preferences->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        EXPECT_EQ(preferences->toolTip(), QStringLiteral("Preferences (Ctrl+,)"));
        // The icon is shown at its picture's own size, so it is not scaled.
        EXPECT_EQ(preferences->iconSize(),
            VL_LoadCachedPixmap(QStringLiteral(":/images/preferencies.png")).size());

        QToolButton* help = frame.createHelpButton();
        EXPECT_EQ(help, frame.helpButton());
        EXPECT_TRUE(help->autoRaise());
        EXPECT_EQ(help->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F1));
        EXPECT_EQ(help->toolTip(), QStringLiteral("Show help menu (Ctrl + F1)"));
        EXPECT_TRUE(help->styleSheet().contains(QStringLiteral("url(:/images/down_arrow.png)")));
        ASSERT_NE(frame.helpMenu(), nullptr);
        EXPECT_EQ(frame.helpMenu()->parent(), &frame);
        // The separator counts as an action, so Help is entry 0 and About is entry 2; the other
        // tests use these indexes.
        const QList<QAction*> entries = frame.helpMenu()->actions();
        ASSERT_EQ(entries.size(), 3);
        EXPECT_EQ(entries[0]->text(), QStringLiteral("Help"));
        EXPECT_EQ(entries[0]->shortcut(), QKeySequence(Qt::Key_F1));
        EXPECT_TRUE(entries[1]->isSeparator());
        EXPECT_EQ(entries[2]->text(), QStringLiteral("About VL Test"));
        EXPECT_EQ(entries[2]->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F1));
        // The two real entries are also added to the window's own actions, which lets their keys
        // work while the menu is closed. The separator between them is skipped.
        for (QAction* entry : { entries[0], entries[2] }) {
            EXPECT_EQ(entry->shortcutContext(), Qt::ApplicationShortcut);
            EXPECT_TRUE(window.actions().contains(entry));
            EXPECT_FALSE(entry->icon().isNull());
        }
    }

    TEST_F(StatusFrameTest, PiecesReachTheCurrentWindow)
    {
        TestWindow window;
        // This is a copy, so turning the highlight off here leaves the window's own parameters
        // alone. It is declared before the frame and so outlives it.
        VLPluginMainWndParams record = window.getParams();
        record.highlightBackground = false;
        // The frame is on the stack although it has a parent. It is destroyed before the window
        // and removes itself from the window's children, so it is not deleted twice.
        RowFrame frame(&window, &record);
        EXPECT_FALSE(frame.highlightSwitch()->isChecked()) << "the record's highlight";
        const QList<QAction*> entries = frame.helpMenu()->actions();
        frame.okButton()->click();
        frame.cancelButton()->click();
        frame.findChild<QToolButton*>(QStringLiteral("preferencesButton"))->click();
        entries[0]->trigger();
        entries[2]->trigger();
        // One call for each of the five pieces. A second connection to the same action would show
        // up as a count of 2.
        const std::map<std::string, int> expected = { { "about", 1 }, { "accept", 1 },
            { "help", 1 }, { "preferences", 1 }, { "reject", 1 } };
        EXPECT_EQ(window.calls, expected);

        // Setting both values shows that the toggle is written to the window whatever it held
        // before. The check reads the window's parameters, not the copied record the frame was
        // built with.
        frame.toggleHighlight(true);
        EXPECT_TRUE(window.getParams().highlightBackground);
        frame.toggleHighlight(false);
        EXPECT_FALSE(window.getParams().highlightBackground);
    }

    TEST_F(StatusFrameTest, KeysReachTheWindowsActions)
    {
        FramedWindow framed;
        ASSERT_TRUE(framed.showActive());
        TestWindow& window = framed.window;
        struct Case {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* call;
        };
        // Alt+O and Alt+C come from the ampersands in the button captions; the other three are
        // explicit shortcuts.
        const Case cases[] = {
            { Qt::Key_F1, Qt::NoModifier, "help" },
            { Qt::Key_F1, Qt::ShiftModifier, "about" },
            { Qt::Key_Comma, Qt::ControlModifier, "preferences" },
            { Qt::Key_O, Qt::AltModifier, "accept" },
            { Qt::Key_C, Qt::AltModifier, "reject" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.call);
            // Counts from the previous key are dropped, so each case expects a map with a single
            // entry.
            window.calls.clear();
            QTest::keyClick(&window, c.key, c.modifiers);
            // A button's shortcut clicks it the way a user would, a moment later.
            const std::map<std::string, int> expected = { { c.call, 1 } };
            EXPECT_TRUE(QTest::qWaitFor([&] { return window.calls == expected; }));
        }
    }

    TEST_F(StatusFrameTest, WithoutAWindowThePiecesAreBuiltUnconnected)
    {
        // A precondition: a window still registered from an earlier test would be picked up by the
        // frames built below, and they would not be unconnected.
        ASSERT_EQ(VLPluginMainWndBase::instance(), nullptr);
        {
            RowFrame frame(nullptr, nullptr);
            EXPECT_TRUE(frame.highlightSwitch()->isChecked()) << "no record counts as on";
            QSignalSpy toggled(&frame, &StatusFrame::highlightToggled);
            // With no window to reach, these clicks and the menu entry must simply have no effect.
            frame.okButton()->click();
            frame.cancelButton()->click();
            frame.helpMenu()->actions().at(0)->trigger();
            frame.toggleHighlight(false);
            // The frame still announces the toggle, once, even though there is no window to act on
            // it.
            EXPECT_EQ(toggled.count(), 1);
        }
        // A window made afterwards is not reached by a frame built before it.
        RowFrame early(nullptr, nullptr);
        // The window has to be made after the frame. The pieces look for a window while they are
        // being built, so this order leaves them without one.
        TestWindow window;
        early.okButton()->click();
        early.helpMenu()->actions().at(2)->trigger();
        EXPECT_TRUE(window.calls.empty());
        // The menu's entries are added to a window only at build time, so this one receives none.
        EXPECT_TRUE(window.actions().isEmpty());
    }

    TEST_F(StatusFrameTest, UpdatesWriteTheReadOutsOnlyWhenTheyChange)
    {
        RowFrame frame(nullptr, nullptr);
        auto small = document(QSize(40, 30));
        auto large = document(QSize(60, 30));
        // The documents stay owned by the pointers above, which are declared first and therefore
        // outlive the view.
        VLDibView view(small.get(), nullptr, nullptr, false);
        StyledTextWidget* info = frame.infoLabel();
        StyledTextWidget* zoom = frame.zoomLabel();
        const QString marker = QStringLiteral("untouched");

        view.applyZoom(1.0, false);
        frame.updateFrame(&view, false);
        // The read-outs start with two spaces, which belong to the text and are not a layout
        // margin.
        EXPECT_EQ(info->text(), QStringLiteral("  ") + small->describeImage());
        EXPECT_EQ(zoom->text(), QStringLiteral("  100%"));
        // Equal minimum and maximum widths fix the label at 50 pixels, whatever the number of
        // digits.
        EXPECT_EQ(zoom->minimumWidth(), 50);
        EXPECT_EQ(zoom->maximumWidth(), 50);

        // A null expected text means that the update must leave the label alone.
        struct Case {
            double zoom;
            const char* expected;
        };
        // The order matters, since each zoom is compared with the one before. 0.504 gives 50.4,
        // which rounds to the 50 already shown by 0.5, so nothing is written. 0.125 gives 12.5 and
        // rounds up to 13.
        const Case cases[] = {
            { 0.333, "  33%" },
            { 2.0, "  200%" },
            { 0.5, "  50%" },
            { 0.504, nullptr }, // rounds to the same 50 %: left as it is
            { 0.125, "  13%" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.zoom);
            // The marker makes a rewrite visible even when the text would be the same. It also
            // shows that the frame compares with the values it last wrote and not with the label's
            // current text: at 0.504 the label holds the marker, yet it is not restored to 50%.
            zoom->setText(marker);
            info->setText(marker);
            view.applyZoom(c.zoom, false);
            frame.updateFrame(&view, false);
            EXPECT_EQ(zoom->text(), c.expected ? QLatin1String(c.expected) : marker);
            EXPECT_EQ(info->text(), marker) << "same size and format";
        }

        // The width goes from 40 to 60, so the description is written again over the marker left
        // by the loop.
        view.setDocuments(large.get(), nullptr);
        frame.updateFrame(&view, false);
        EXPECT_EQ(info->text(), QStringLiteral("  ") + large->describeImage());
    }

    TEST_F(StatusFrameTest, TheApplicationsSourceBitmapDecidesWhenTheDescriptionIsRewritten)
    {
        // Three different sizes, so a description shows which document it came from.
        auto source = document(QSize(80, 50));
        auto first = document(QSize(40, 30));
        auto second = document(QSize(60, 30));
        SourceFrame frame;
        (new QHBoxLayout(&frame))->addLayout(frame.createInfoArea());
        // The bitmap still belongs to the source document, which is declared before the frame and
        // outlives it.
        frame.source = source->activeLayer()->getDib();
        VLDibView view(first.get(), nullptr, nullptr, false);
        // This frame built only its info area, so the update also has to work without a zoom label
        // or an OK button.
        frame.updateFrame(&view, false);
        // The text describes the view's document, 40 by 30, and not the 80 by 50 source bitmap.
        // The source only decides when the text is written.
        EXPECT_EQ(frame.infoLabel()->text(), QStringLiteral("  ") + first->describeImage());
        frame.infoLabel()->setText(QStringLiteral("untouched"));
        // The view moves from 40 by 30 to 60 by 30 while the source bitmap stays the same, so the
        // marker must survive the update.
        view.setDocuments(second.get(), nullptr);
        frame.updateFrame(&view, false);
        EXPECT_EQ(frame.infoLabel()->text(), QStringLiteral("untouched"));
    }

    TEST_F(StatusFrameTest, OkIsEnabledExactlyWhileNoCommandRuns)
    {
        auto doc = document(QSize(20, 20));
        VLDibView withDocument(doc.get(), nullptr, nullptr, false);
        RowFrame frame(nullptr, nullptr);
        // The cast gives both list elements the same type; a bare nullptr would keep the list's
        // type from being deduced.
        for (VLDibView* view : { &withDocument, static_cast<VLDibView*>(nullptr) }) {
            // Going busy, idle and busy again covers the change in both directions, with a
            // document and with no view at all.
            for (const bool busy : { true, false, true }) {
                SCOPED_TRACE(testing::Message() << (view ? "document" : "none") << busy);
                frame.updateFrame(view, busy);
                EXPECT_EQ(frame.okButton()->isEnabled(), !busy);
                // Cancel does not follow OK: it stays enabled while a command runs.
                EXPECT_TRUE(frame.cancelButton()->isEnabled());
            }
        }
        // The last three updates had no view, so this also shows that an update without one keeps
        // the earlier description.
        EXPECT_TRUE(frame.infoLabel()->text().startsWith(QStringLiteral("  20 x 20")))
            << frame.infoLabel()->text().toStdString();
    }

    TEST_F(StatusFrameTest, TheLKeyLightsTheWindowAndTheRoundTripEnds)
    {
        FramedWindow framed;
        ASSERT_TRUE(framed.showActive());
        TestWindow& window = framed.window;
        RowFrame* frame = framed.frame;
        Switcher* light = frame->highlightSwitch();
        ASSERT_TRUE(light->isChecked());
        // The two spies watch the two halves of the round trip: highlightToggled goes from the
        // frame to the window, and bkgndColorUpdated is the window's answer, which comes back to
        // the switch.
        QSignalSpy updated(&window, &VLPluginMainWndBase::bkgndColorUpdated);
        QSignalSpy toggled(frame, &StatusFrame::highlightToggled);

        QTest::keyClick(&window, Qt::Key_L);
        // The key only starts the switch's slide, and the window hears of the change afterwards,
        // so the test has to wait for the answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return updated.count() == 1; }));
        // The signal's first argument is the new state: the light was on, so one key press turns
        // it off.
        EXPECT_FALSE(updated.at(0).at(0).toBool());
        EXPECT_FALSE(window.getParams().highlightBackground);
        EXPECT_EQ(window.palette().color(QPalette::Window), window.getParams().backgroundColor);
        // The window's answer reaches a switch already in that state: no new slide starts, so
        // nothing more is sent.
        EXPECT_FALSE(light->isChecked());
        EXPECT_EQ(light->slideAnimation()->state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(toggled.count(), 1);

        // A change made by the window moves the switch.
        window.updateBackgroundColor(true);
        // The switch changes state at once, but its own signal comes later, which is why the next
        // line waits for it.
        EXPECT_TRUE(light->isChecked());
        ASSERT_TRUE(QTest::qWaitFor([&] { return toggled.count() == 2; }));
        // The count is one for the key press, one for the window's own change and one for the
        // echo, when the switch's signal reaches the window again. The echo finds the switch
        // already on, so the loop ends there.
        EXPECT_EQ(updated.count(), 3) << "the window's change and its echo, then nothing";
        EXPECT_EQ(light->slideAnimation()->state(), QAbstractAnimation::Stopped);
    }

    TEST_F(StatusFrameTest, TheHelpMenuOpensAboveItsButton)
    {
        if (qgetenv("QT_QPA_PLATFORM") != "xcb")
            GTEST_SKIP() << "menu placement needs a window system (QT_QPA_PLATFORM=xcb)";
        FramedWindow framed;
        TestWindow& window = framed.window;
        RowFrame* frame = framed.frame;
        // The window is placed well down the screen, so that there is room for the menu above the
        // button.
        window.setGeometry(300, 400, 640, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        QMenu* menu = frame->helpMenu();
        // Stays invalid unless the timer sees the menu, which lets the assertion after the click
        // tell a missing menu from a misplaced one.
        QRect shown;
        QTimer closer;
        // The click below returns only when the menu has closed, so the menu has to be closed from
        // a timer running inside its event loop. The timer repeats because the first ticks may
        // come before the menu is visible.
        QObject::connect(&closer, &QTimer::timeout, menu, [&] {
            if (!menu->isVisible())
                return;
            // The geometry is read while the menu is still open, and only then is the menu closed.
            shown = menu->geometry();
            menu->close();
        });
        closer.start(20);
        frame->helpButton()->click();
        closer.stop();
        ASSERT_TRUE(shown.isValid()) << "the menu never showed";
        const QPoint corner = frame->helpButton()->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(shown.left(), corner.x());
        // The menu's top is its own height above the button's top edge. With the button at y 420
        // and a menu 80 high, the top is 340 and the last row is 419, because QRect::bottom() is
        // top plus height minus one.
        EXPECT_EQ(shown.top(), corner.y() - menu->sizeHint().height());
        EXPECT_LE(shown.bottom(), corner.y());
    }

    TEST_F(StatusFrameTest, ScreenshotUnderTheDarkSheet)
    {
        // Declared before the window, so the dark sheet is in force while the window is built and
        // until after it is destroyed.
        const VL::Test::DarkSheetScope dark(nullptr);
        FramedWindow framed;
        TestWindow& window = framed.window;
        RowFrame* frame = framed.frame;
        // A four-digit width gives the info label a fairly long text, which makes the check that
        // texts fit more demanding.
        auto doc = document(QSize(1280, 853));
        VLDibView view(doc.get(), nullptr, nullptr, false);
        view.applyZoom(0.333, false);
        // The labels are filled before the window is sized and drawn, so the picture shows real
        // read-outs.
        frame->updateFrame(&view, false);
        // The height follows the frame's own hint plus 20 pixels, so the row is not squeezed when
        // fonts or the sheet change its height.
        window.resize(900, frame->sizeHint().height() + 20);
        const QImage shot
            = VL::Test::showAndSaveScreenshot(&window, QStringLiteral("statusframe.png"));
        EXPECT_TRUE(VL::Test::buttonsMarked(shot, frame));
        EXPECT_TRUE(VL::Test::textsFit(frame));
    }

} // namespace

} // namespace VL
