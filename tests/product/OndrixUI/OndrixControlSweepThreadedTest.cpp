// Every control of the product window, worked as a user works it, in the window built as the
// module builds it and under the product's style sheet: each row clicks its control at the
// control's place in the window (what is found there must be the control: nothing covers it)
// or sends its key to the focused window, then checks what the user sees: the window's own
// pixels before and after, a dialog or a menu shown with its pieces, a value or a label changed.
// The rows run in order on one window, each leaving it as the next expects; a row that needs
// what earlier rows made says so (`given`) and makes it where it is missing. A row that fails
// is told by name and the next one starts afresh in a window opened again. Threaded: the
// window previews on workers.

#include "OndrixWindowTestSupport.h"

#include "AutoQSettings.h"

#include "AbstractFadeControl.h"
#include "BannerFrameOX.h"
#include "BaseControlsDlg.h"
#include "CentralWidget.h"
#include "CmdExecutionManager.h"
#include "CollapsibleWidget.h"
#include "ColorPickerCombo.h"
#include "ControlsHeaderOX.h"
#include "Controls_OX_Curve.h"
#include "Controls_OX_Generator.h"
#include "Controls_OX_Grid.h"
#include "Controls_OX_Rendering.h"
#include "DIBitmap.h"
#include "DropToolButton.h"
#include "EffFrame.h"
#include "EffHeader.h"
#include "EffTool.h"
#include "EffectsPanel.h"
#include "FadeButton.h"
#include "GroupWidget.h"
#include "GuidePointerWidget.h"
#include "ImageLoupe.h"
#include "NaviHeaderOX.h"
#include "OndrixPreview.h"
#include "OndrixUI_Qt.h"
#include "OpacityAnimation.h"
#include "PopupSliderCombo.h"
#include "PresetModel.h"
#include "PresetView.h"
#include "PresetsFrame.h"
#include "PresetsHeader.h"
#include "PresetsTool.h"
#include "SegmentedButton.h"
#include "SegmentedButtonControl.h"
#include "SpinBoxCombo.h"
#include "StatusFrameOX.h"
#include "StyledTextWidget.h"
#include "Switcher.h"
#include "TestScreenshots.h"
#include "ToolBar_Tools.h"
#include "UndoRedoCtrl.h"
#include "UrlCatcher.h"
#include "VFHeader.h"
#include "VFTool.h"
#include "VLApplication.h"
#include "VLDibView.h"
#include "ViewFinder.h"
#include "ViewFinderZoomCtrl.h"
#include "WindowWaits.h"
#include "XImageSlider.h"
#include "ZoomSlider.h"
#include "ZoomWidget.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace VL::Test {

namespace ondrix_control_sweep_threaded_test {

    using Result = ::testing::AssertionResult;

    /// Where a scroll area's bars stand, as a text to compare.
    QString scrolledTo(QAbstractScrollArea& area)
    {
        // Horizontal bar first, then vertical, as in "120,0". The text is compared for equality,
        // so a move of either bar counts as scrolling.
        return QStringLiteral("%1,%2")
            .arg(area.horizontalScrollBar()->value())
            .arg(area.verticalScrollBar()->value());
    }

    /// Waits until `done()` holds, as long as the hang guard allows: a condition that comes
    /// costs only its own time, and a loaded machine gets all it needs.
    bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, kHangGuardMs); }

    // Declared ahead because Sweep keeps a reference to the fixture. The Sweep methods that call
    // into it are defined after the fixture's body.
    class OndrixControlSweepThreadedTest;

    /// What a row works and checks through: the open window, its picture before the row, and
    /// the user's hands (mouse and keys).
    class Sweep {
    public:
        explicit Sweep(OndrixControlSweepThreadedTest& test)
            : m_test(test)
        {
        }

        // The fixture is asked on each call and no reference is kept: rows close the window and
        // open another, and a stored reference would not follow to the new one.
        OndrixMainWnd& window();
        ScriptedAsker& asker();
        CentralWidget& central() { return *window().centralPanel(); }
        VLDibView& view() { return *window().getView(); }
        // Found by type in the window that is open now and dereferenced unchecked, so the window
        // must hold such a header when a row asks for it.
        NaviHeaderOX& navi() { return *window().findChild<NaviHeaderOX*>(); }
        StatusFrameOX& status() { return *central().statusFrame(); }
        PresetsTool& presets()
        {
            return *qobject_cast<PresetsTool*>(central().sidePanel()->presetsTool());
        }
        EffTool& galleries()
        {
            return *qobject_cast<EffTool*>(central().sidePanel()->galleriesTool());
        }
        VFTool& finder() { return *qobject_cast<VFTool*>(central().sidePanel()->viewfinderTool()); }
        Controls_OX_Curve& curve(int number)
        {
            // curvePanel takes a flag and not a number: true gives curve #1, and a number other
            // than 1 gives the second curve.
            return *central().generatorPanel()->curvePanel(number == 1);
        }

        /// The window's picture now.
        QImage grab() { return window().grab().toImage().convertToFormat(QImage::Format_RGB32); }

        /// Clicks `control` at `local` (its middle by default) where it lies in its window: the
        /// widget found at that place must be the control or a part of it, as for a user's
        /// pointer.
        void click(QWidget* control, Qt::MouseButton button = Qt::LeftButton, QPoint local = {},
            Qt::KeyboardModifiers modifiers = {})
        {
            // reach takes local by reference and replaces a null point by the control's middle, so
            // the point may be mapped only after this call. On null the failure is already
            // recorded, and the click is left out.
            QWidget* hit = reach(control, local);
            if (hit == nullptr)
                return;
            // The widget found may be a child of the control, such as the line edit in a spin box.
            // The event goes to that child, so the point has to be in its coordinates.
            const QPoint at = hit->mapFrom(control, local);
            QTest::mouseClick(hit, button, modifiers, at);
            if (button == Qt::RightButton) {
                // The window system follows a right press with a context-menu request.
                QContextMenuEvent menu(
                    QContextMenuEvent::Mouse, at, hit->mapToGlobal(at), modifiers);
                // sendEvent runs the handler before it returns. If that handler runs a menu in a
                // loop of its own, this click comes back after the menu has closed, so a watcher
                // for the menu has to be armed before the click, as opens does.
                QApplication::sendEvent(hit, &menu);
            }
        }
        /// A click on a control the row knows to be grey: shown, but taking no click.
        void clickGrey(QWidget* control, QPoint local)
        {
            // The false drops just the demand that the control is enabled. It must still be
            // visible, lie in an exposed window and be covered by nothing.
            QWidget* hit = reach(control, local, false);
            if (hit != nullptr)
                QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(control, local));
        }
        void doubleClick(QWidget* control, QPoint local = {})
        {
            QWidget* hit = reach(control, local);
            if (hit == nullptr)
                return;
            QTest::mouseDClick(hit, Qt::LeftButton, {}, hit->mapFrom(control, local));
        }
        /// A press at `from`, moves and a release at `to`, both in `control`.
        void drag(QWidget* control, QPoint from, QPoint to)
        {
            // Only the starting point is checked for being reachable. The end may lie outside the
            // control, as for the size grip, which is pulled 120 pixels beyond its middle; the
            // events still go to the widget that took the press.
            QWidget* hit = reach(control, from);
            if (hit == nullptr)
                return;
            const QPoint start = hit->mapFrom(control, from);
            const QPoint end = hit->mapFrom(control, to);
            QTest::mousePress(hit, Qt::LeftButton, {}, start);
            // Eight even steps, multiplied before dividing so that rounding does not add up. For a
            // drag by (60, 40) the first move is at (8, 5), the fourth at (30, 20) and the eighth
            // exactly at the end; a rounded eighth taken eight times would end at (64, 40).
            for (int step = 1; step <= 8; ++step)
                QTest::mouseMove(hit, start + (end - start) * step / 8);
            QTest::mouseRelease(hit, Qt::LeftButton, {}, end);
        }
        void wheel(QWidget* control, int delta)
        {
            // delta is in Qt's angle units, where 120 is one notch of a common mouse wheel. The
            // rows send 120 to zoom the view and -120 to move the strip on to later cards.
            QPoint local = control->rect().center();
            QWidget* hit = reach(control, local);
            if (hit == nullptr)
                return;
            const QPoint at = hit->mapFrom(control, local);
            // The pixel delta is left null, as with a plain notched wheel, so the receiver has to
            // work from the angle delta.
            QWheelEvent event(at, hit->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(hit, &event);
        }
        /// The pointer moved onto `control`, once the move has reached the window.
        void hover(QWidget* control, QPoint local = {})
        {
            EXPECT_TRUE(pointerMovedTo(control, local));
        }

        /// The window made the active one, where the keys go and where a click gives the focus.
        void activate()
        {
            // A desktop's window manager gives the keys back to the window when a dialog or
            // the full screen closes; the offscreen platform and a bare X server have none.
            if (QApplication::activeWindow() == &window())
                return;
            // activateWindow just asks the window system, which answers later. Keys sent before
            // the answer could go astray, hence the wait.
            window().activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
            // Offscreen, a closed pop-up can stay the active window for the application.
            if (QApplication::activeWindow() != &window())
                QApplication::setActiveWindow(&window());
        }
        /// The key sent to the focused widget of the window, as a keyboard sends it.
        void key(int key, Qt::KeyboardModifiers modifiers = {})
        {
            // Activating comes before the focus is read, since activating a window can change
            // which widget has the focus.
            activate();
            // The key goes to the widget with the focus, as a keyboard's would. When no widget has
            // it, or one in another window does, the main window itself gets the key, so that its
            // own shortcuts can still be tried.
            QWidget* focus = QApplication::focusWidget();
            if (focus == nullptr || focus->window() != &window())
                focus = &window();
            QTest::keyClick(focus, Qt::Key(key), modifiers);
        }
        /// Typing into a value field: clicked into, its text selected, `text` typed and Tab
        /// pressed to leave it (Return would accept the window).
        void type(QAbstractSpinBox* field, const QString& text)
        {
            // A spin box keeps its text in a child line edit, which is what the pointer meets and
            // what takes the keys.
            QLineEdit* edit = field->findChild<QLineEdit*>();
            click(edit);
            // Everything is selected first so that the typed text replaces the old value. Without
            // this, typing 30 into a field that reads 50 would insert digits into the old number.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Tab);
        }
        /// The focus where a click on the view's ground leaves it, out of any value field, so
        /// that the window's keys reach the window.
        void leaveFields() { view().setFocus(Qt::MouseFocusReason); }

        /// How many pixels of `area` (a widget's place in the window) differ from the picture
        /// taken before the row.
        int changedIn(const QImage& now, const QRect& area) const
        {
            int count = 0;
            // The window may have been resized since the first picture was taken, so the area is
            // clipped to both pictures; otherwise the loops would read beyond a scan line or an
            // image. A place that lies outside either picture counts as zero changes.
            const QRect inside = area.intersected(now.rect()).intersected(before.rect());
            for (int y = inside.top(); y <= inside.bottom(); ++y) {
                // Reading a scan line as QRgb needs 32-bit pictures. grab() converts to
                // Format_RGB32, and a row that puts a picture from elsewhere into before has to
                // convert it likewise.
                const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(now.constScanLine(y));
                for (int x = inside.left(); x <= inside.right(); ++x)
                    count += a[x] != b[x];
            }
            return count;
        }
        QRect place(const QWidget* widget) { return placeOf(widget, &window()); }

        /// Succeeds once the pixels of `widget`'s place have changed since the row began (an
        /// animation, a render or a repaint may take a moment).
        Result changes(const QWidget* widget, int atLeast = 1)
        {
            // A hidden widget's place would show whatever lies there now, so it fails at once and
            // the hang guard is not waited out. Rows whose control appears late wait for it to be
            // visible before they call this.
            if (widget == nullptr || !widget->isVisible())
                return ::testing::AssertionFailure() << "the area is not shown";
            // The rectangle is fixed before the wait starts. If the widget slides meanwhile, the
            // place it had at this moment is still the one compared.
            const QRect area = place(widget);
            // Kept outside the lambda so that the failure message can tell the last count reached,
            // for instance 12 pixels where 20 were asked for.
            int changed = 0;
            const bool done
                = waitFor([&] { return (changed = changedIn(grab(), area)) >= atLeast; });
            if (done)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure()
                << changed << " pixels changed in " << qPrintable(widget->objectName()) << " ("
                << widget->metaObject()->className() << "), not " << atLeast;
        }
        /// Succeeds when `widget`'s place shows what it showed before the row.
        Result stays(const QWidget* widget)
        {
            // Settling comes first, because a render or an animation still on its way would change
            // the pixels after the comparison and go unnoticed. One differing pixel is enough to
            // fail.
            settle();
            const int changed = changedIn(grab(), place(widget));
            if (changed == 0)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure()
                << changed << " pixels changed in " << widget->metaObject()->className();
        }
        /// Succeeds once `text()` reads `expected`.
        static Result reads(const std::function<QString()>& text, const QString& expected)
        {
            // The wait reads the text again and again, so text has to look the widget's value up
            // on each call. After a timeout it is read once more for the message.
            if (waitFor([&] { return text() == expected; }))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure()
                << "reads \"" << qPrintable(text()) << "\", not \"" << qPrintable(expected) << "\"";
        }
        /// Succeeds once `text()` reads something else than `was`.
        static Result changesFrom(const std::function<QString()>& text, const QString& was)
        {
            // was has to be read before the action. A text that changes and then returns to its
            // old value is taken as unchanged unless the wait happens to catch it in between.
            if (waitFor([&] { return text() != was; }))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "still reads \"" << qPrintable(was) << "\"";
        }
        QString zoomText() { return status().zoomLabel()->text().trimmed(); }

        /// Lets the window finish what the row started: a render, an animation.
        void settle();
        /// Help pages in a folder of the test's own, where the window looks for them.
        void installHelpPages();
        /// The window closed by a row is opened again for the rows after it.
        void reopen();
        /// After a failed row: what it left open is closed, its unused answers dropped and the
        /// window opened again, so that the next row starts as in a new session.
        void freshStart();
        /// Opened again over a picture with alpha (its left half transparent) or without.
        void reopenOver(bool alpha);
        DIBitmap* resultBitmap();

        /// Arms a watcher for the next pop-up menu or modal window, which `look` sees (its
        /// picture is saved) and closes or works once it is shown, exposed and at rest. A
        /// watcher that sees nothing ready within the hang guard fails the row and closes
        /// whatever popped up, so no row waits on a menu. It looks on every turn of the loop
        /// that runs while a menu or a modal window is open.
        void whenShown(std::function<void(QWidget&)> look, bool modal = false)
        {
            // Cleared on arming, so that seen() speaks of the watcher armed last and not of a
            // pop-up some earlier row opened.
            m_seen = false;
            // A watcher armed again replaces the one still waiting.
            if (m_watcher != nullptr && m_watcher->isActive()) {
                // Stopped as well as deleted later: deleteLater waits for the event loop, and
                // until then a running timer could still fire and work the new watcher's pop-up.
                m_watcher->stop();
                m_watcher->deleteLater();
            }
            // The timer is a child of the window, so it goes when the window is destroyed, and
            // m_watcher, a QPointer, then reads null.
            auto* timer = new QTimer(&window());
            m_watcher = timer;
            // Held by a shared pointer, like the watch below, because the lambda outlives this
            // call and goes on using both.
            auto started = std::make_shared<QElapsedTimer>();
            started->start();
            // The pair ties the state gathered about a pop-up to the widget it was gathered from.
            // The QPointer half turns null if that widget is destroyed between two looks.
            auto watch = std::make_shared<std::pair<QPointer<QWidget>, PopupWatch>>(
                nullptr, PopupWatch(nullptr));
            // The timer also fires in the nested event loop of a menu or a modal dialog. This lets
            // the watcher work a pop-up while the click that opened it has not yet returned.
            timer->setInterval(20);
            QObject::connect(
                timer, &QTimer::timeout, timer, [this, timer, look, modal, started, watch] {
                    QWidget* shown = modal ? QApplication::activeModalWidget()
                                           : QApplication::activePopupWidget();
                    // The main window may itself be the active modal one. That is not what the row
                    // opened, so it counts as nothing shown.
                    if (shown == &window())
                        shown = nullptr;
                    // Another widget than at the last look, or none: the observation starts over,
                    // so that the rest seen on one pop-up is not credited to the next.
                    if (shown != watch->first)
                        *watch = { shown, PopupWatch(shown) };
                    if (shown != nullptr && watch->second.ready()) {
                        // Stopped before look runs. look may turn the event loop, where this timer
                        // would fire again on the same pop-up, and it may arm a watcher of its
                        // own, as the row for the About entry does.
                        timer->stop();
                        // Set before look is called, not after. When look arms a second watcher,
                        // whenShown clears the flag again, and it then stands for the second
                        // pop-up alone.
                        m_seen = true;
                        // This count goes on rising when a nested watcher clears the flag, so
                        // opens can still tell that its own pop-up was seen.
                        ++m_sightings;
                        // Title and picture are taken before look, which may close the pop-up or
                        // change what it shows. The row checks them later through shownTitle and
                        // shownPicture.
                        m_shownTitle = shown->windowTitle();
                        m_shownPicture = shown->grab().toImage();
                        look(*shown);
                        // look may have closed it already. Otherwise it is closed here, which ends
                        // the pop-up's own loop and lets the click that opened it return.
                        if (shown->isVisible())
                            shown->close();
                        timer->deleteLater();
                    } else if (started->elapsed() > kHangGuardMs) {
                        timer->stop();
                        // The message tells the two cases apart: no pop-up came, or one came and
                        // did not get ready, with the state the watch last saw.
                        ADD_FAILURE() << "waited for a pop-up: "
                                      << (shown != nullptr ? watch->second.state() : "none shown");
                        if (QWidget* popup = QApplication::activePopupWidget())
                            popup->close();
                        timer->deleteLater();
                    }
                });
            timer->start();
        }
        /// Opens a pop-up menu or a modal window as the user does (`open`: a click, a key),
        /// which `look` sees as `whenShown` has it. A menu that Qt closed as the application
        /// turned inactive before it was seen is opened again (`popupSeen`).
        void opens(const std::function<void()>& open, const std::function<void(QWidget&)>& look,
            bool modal = false)
        {
            // The count before the attempt. A sighting is recognised by a higher count, which
            // holds even if look arms another watcher and so clears the flag.
            const int sightings = m_sightings;
            EXPECT_TRUE(popupSeen(
                &window(),
                [&] {
                    // Armed before open is called, since open may not return until the menu has
                    // closed, and nothing would then be there to close it. Each new attempt arms a
                    // new watcher.
                    whenShown(look, modal);
                    open();
                },
                [&] {
                    // Also done when the watcher is gone or has stopped: it has then run out of
                    // time and recorded its failure, and waiting on would bring nothing.
                    return m_sightings > sightings || m_watcher == nullptr
                        || !m_watcher->isActive();
                }));
        }
        bool seen() const { return m_seen; }
        const QImage& shownPicture() const { return m_shownPicture; }
        const QString& shownTitle() const { return m_shownTitle; }

        /// The texts of a menu's entries that a user can pick.
        static QStringList entries(const QMenu& menu)
        {
            // Separators and invisible actions are left out, while a disabled entry is still
            // listed. The texts keep their ampersands, so an expected entry is written as
            // "&Remove".
            QStringList texts;
            for (QAction* action : menu.actions())
                if (action->isVisible() && !action->isSeparator())
                    texts << action->text();
            return texts;
        }
        static Result offers(const QStringList& texts, const QStringList& expected)
        {
            // The expected texts have to be a subset: further entries and the order do not matter.
            // The first one missing is reported together with the whole list.
            for (const QString& text : expected)
                if (!texts.contains(text))
                    return ::testing::AssertionFailure()
                        << "\"" << qPrintable(text) << "\" is not among \""
                        << qPrintable(texts.join("\", \"")) << "\"";
            return ::testing::AssertionSuccess();
        }

        // Taken by the runner right before work, and the picture that changes, stays and changedIn
        // compare with. A row that first brings about a state of its own takes it again, so that
        // just the step under test counts, and ready does so after scrolling or fading. It has to
        // be in Format_RGB32.
        QImage before;
        /// What the previous rows left for the next ones.
        QString remembered;
        /// A count the row keeps while a dialog's title takes `remembered`.
        int counted = 0;
        /// Stands in for the browser while a row opens a web page.
        std::unique_ptr<UrlCatcher> urls;

    private:
        /// The control found where the user's pointer clicks it, once it can take the click
        /// (`ready`); null, with the failure told, when it cannot.
        QWidget* reach(QWidget* control, QPoint& local, bool enabled = true)
        {
            // The finders of the rows return null for a control they do not find. This is the
            // place where that becomes a failure, so a row may pass a finder's result on
            // unchecked.
            if (control == nullptr) {
                ADD_FAILURE() << "no control to work";
                return nullptr;
            }
            // A null point means the middle. QPoint(0, 0) is null too, so a control's top left
            // corner cannot be asked for by that value.
            if (local.isNull())
                local = control->rect().center();
            if (Result shown = ready(control, local, enabled); !shown) {
                ADD_FAILURE() << shown.message();
                return nullptr;
            }
            // The search starts at the control's own top-level window, which may be a dialog or a
            // pop-up as well as the main window.
            QWidget* top = control->window();
            const QPoint at = control->mapTo(top, local);
            // childAt gives the innermost visible child at the point and null where the bare
            // window lies. In that second case the window itself is what the pointer meets.
            QWidget* hit = top->childAt(at);
            if (hit == nullptr)
                hit = top;
            // A part of the control is accepted, such as the line edit of a value field. A parent,
            // a sibling or a stranger means that the control is covered or cut off there, and the
            // message names both widgets.
            if (hit != control && !control->isAncestorOf(hit)) {
                ADD_FAILURE() << "at the place of " << nameOf(control) << " lies " << nameOf(hit);
                return nullptr;
            }
            return hit;
        }

        /// Waits until `control` can take the user's pointer at `local`: shown in a window the
        /// window system shows, scrolled into view and enabled (unless the row clicks a grey
        /// one). A fading control shows while the pointer is over it or over what owns it: the
        /// pointer goes onto it first, as a user's hand does, and it must have faded in fully.
        /// What the user then sees is the picture before the click.
        Result ready(QWidget* control, QPoint local, bool enabled)
        {
            // The fading part is a second base class that a QWidget pointer does not show, hence
            // the dynamic_cast. It gives null for an ordinary control.
            auto* fading = dynamic_cast<AbstractFadeControl*>(control);
            // fade decides the path below: null means the control must be visible by itself,
            // otherwise the pointer has to bring it up first.
            const OpacityAnimation* fade = fading != nullptr ? fading->animation() : nullptr;
            const auto usable = [&] {
                // windowHandle is null until the top-level window has a native window, so it is
                // tested before isExposed is asked.
                const QWindow* shown = control->window()->windowHandle();
                return shown != nullptr && shown->isExposed() && (!enabled || control->isEnabled());
            };
            // A fading control is left out of this wait. It may be hidden until the pointer comes,
            // and waiting for it here would run into the hang guard.
            if (fade == nullptr && !waitFor([&] { return control->isVisible() && usable(); }))
                return ::testing::AssertionFailure()
                    << "waited for " << nameOf(control) << " to be shown"
                    << (enabled ? " and enabled" : "") << "; it is "
                    << (!control->isVisible()          ? "hidden"
                               : !control->isEnabled() ? "grey"
                                                       : "in a window not exposed");
            // A control below a panel's fold is scrolled to first, as a user scrolls to it.
            bool moved = false;
            // Scroll areas can be nested, so the walk goes up to the top-level window and has each
            // area on the way bring the control into view.
            for (QWidget* up = control->parentWidget(); up != nullptr; up = up->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(up)) {
                    // The bars are compared before and after, so that a control already in view
                    // does not count as moved and the picture before the row is kept.
                    const QString was = scrolledTo(*area);
                    area->ensureWidgetVisible(control);
                    moved = moved || scrolledTo(*area) != was;
                }
            // Scrolling leaves repaints and layout work in the event queue. They are handled now,
            // so that the point is looked up, and the picture taken, at the final place.
            if (moved)
                QApplication::processEvents();
            if (fade != nullptr) {
                // Hovering changes the window's look even without scrolling, so the picture has to
                // be taken again in this case too.
                moved = true;
                hover(control, local);
                // The opacity and the animation's state are both asked for: the value may be at
                // its end while the animation still counts as running.
                const auto atRest = [&] {
                    return control->isVisible() && fade->opacity() == 1.0
                        && fade->state() != QAbstractAnimation::Running;
                };
                if (!waitFor([&] { return atRest() && usable(); }))
                    return ::testing::AssertionFailure()
                        << "waited for " << nameOf(control)
                        << " to fade in fully under the pointer; it is "
                        << (control->isVisible() ? "shown" : "hidden") << " at opacity "
                        << fade->opacity()
                        << (fade->state() == QAbstractAnimation::Running ? ", fading" : "")
                        << (control->isEnabled() ? "" : ", grey") << "; " << pointerTakenBy();
            }
            // The new picture already has the scrolling and the fading in it, so changes counts
            // what the click does and nothing before it. For a control in a dialog the main
            // window's picture is left alone.
            if (moved && control->window() == &window())
                before = grab();
            return ::testing::AssertionSuccess();
        }

        /// What takes the pointer's moves, for a failure message: a pop-up, a modal window,
        /// a widget holding the mouse, or the widget under the pointer.
        static std::string pointerTakenBy()
        {
            // An open pop-up is asked for first, since it receives the mouse ahead of other
            // windows. Next come a modal window and a widget that holds the mouse, and the widget
            // under the cursor is named when none of these explains the miss.
            if (const QWidget* popup = QApplication::activePopupWidget())
                return "the pointer goes to the pop-up " + nameOf(popup);
            if (const QWidget* modal = QApplication::activeModalWidget())
                return "the pointer goes to the modal window " + nameOf(modal);
            if (const QWidget* grabber = QWidget::mouseGrabber())
                return "the pointer goes to " + nameOf(grabber) + ", which holds the mouse";
            const QWidget* under = QApplication::widgetAt(QCursor::pos());
            return "under the pointer lies " + (under != nullptr ? nameOf(under) : "nothing");
        }

        /// A control as a failure names it: its class, and its name or tip.
        static std::string nameOf(const QWidget* widget)
        {
            // Controls without an object name are told apart by their tool tip, which keeps two
            // buttons of one class distinct in a message.
            const QString name
                = !widget->objectName().isEmpty() ? widget->objectName() : widget->toolTip();
            return std::string(widget->metaObject()->className()) + " \"" + name.toStdString()
                + "\"";
        }

        OndrixControlSweepThreadedTest& m_test;
        bool m_seen = false;
        /// How many pop-ups a watcher saw, and the watcher armed last.
        int m_sightings = 0;
        // The timer deletes itself through deleteLater and may also go with the window it belongs
        // to. A QPointer then reads null where a plain pointer would dangle.
        QPointer<QTimer> m_watcher;
        QImage m_shownPicture;
        QString m_shownTitle;
    };

    // The runner calls given, takes the picture, then calls work and sees. A row fails if sees
    // returns a failure and also if one of the three records a failure on the way, so helpers may
    // use EXPECT and ADD_FAILURE freely.
    struct Row {
        /// The control as a user knows it: its label, its tip or its key.
        const char* control;
        // Does what the user does. It is handed the sweep when it runs, so it has to look its
        // widgets up then and not while the table is built.
        std::function<void(Sweep&)> work;
        // Runs right after work without a pause, so it has to do its own waiting for what comes
        // late.
        std::function<Result(Sweep&)> sees;
        /// Why what the control does shows nowhere in the window, where that is so; for a row
        /// that runs only on some platforms, why it cannot run on the others.
        const char* unseen = nullptr;
        /// Whether the row can run on this platform; the runner leaves it out otherwise.
        bool (*runsHere)() = nullptr;
        /// What the row needs of the rows before it, made where it is missing (after a failed
        /// row the window is opened afresh); run before the row.
        std::function<void(Sweep&)> given = {};
    };

    /// `row`, which needs `premise` (`Row::given`).
    Row given(std::function<void(Sweep&)> premise, Row row)
    {
        // Fills in the one field that the tables leave out, so that a row with a premise is
        // written just like one without, wrapped in this call.
        row.given = std::move(premise);
        return row;
    }

    // Opens, drops and reopens the window that the rows work on. Sweep reaches it through the
    // small public methods here, since the members behind them belong to the fixture's base.
    class OndrixControlSweepThreadedTest : public OndrixFreshGalleriesFixture {
    public:
        OndrixMainWnd& openForSweep()
        {
            VLPluginMainWndParams params = productParams();
            // Short panel delays: a changed value renders at once.
            params.updateDelay = 20;
            OndrixMainWnd& window = open(params);
            // Idle before active: the first picture must show a finished preview, and the keys the
            // rows send need the window to be the active one.
            EXPECT_TRUE(waitForIdle());
            window.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
            return window;
        }
        OndrixMainWnd& window() { return *m_window; }
        bool hasWindow() const { return m_window != nullptr; }
        ScriptedAsker& asker() { return *m_asker; }
        Result idle() { return waitForIdle(); }
        // Called before the first window opens and again by reopenOver after the picture was
        // changed. A plain reopen keeps the interface already installed.
        void install() { m_app->setUserInterface(&OndrixUI_Qt::instance()); }
        void installHelpPages()
        {
            const QString folder = m_home.filePath(QStringLiteral("install"));
            ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/help")));
            QFile page(folder + QStringLiteral("/help/index.htm"));
            ASSERT_TRUE(page.open(QIODevice::WriteOnly));
            ASSERT_GT(page.write("<html><body>Help</body></html>"), 0);
            // The application's folder is read from a stored value under a name it supplies.
            // Pointing that value at the test's folder makes the window find the page written
            // above.
            AutoQSettings().setValue(QString::fromLatin1(m_app->appPathValueName()), folder);
        }
        DIBitmap* resultBitmap() { return m_app->resultBitmap(); }
        void reopen()
        {
            // The old window is dropped first, so the new one is built from what is stored at this
            // point, as at the next start of the module. Values a row has stored therefore carry
            // over.
            dropWindow();
            openForSweep();
        }
        void reopenOver(bool alpha)
        {
            // The order matters: the window goes before the picture under it is replaced, and the
            // interface is installed before the new window opens on it. Both kinds of picture
            // measure 160 x 100, so just the alpha differs.
            dropWindow();
            usePicture(160, 100, alpha);
            install();
            openForSweep();
        }
    };

    OndrixMainWnd& Sweep::window() { return m_test.window(); }
    ScriptedAsker& Sweep::asker() { return m_test.asker(); }
    void Sweep::installHelpPages() { m_test.installHelpPages(); }
    void Sweep::reopen() { m_test.reopen(); }
    void Sweep::freshStart()
    {
        // The watcher goes first. Otherwise it could still fire while the pop-ups are closed below
        // and run a failed row's look on one of them.
        if (m_watcher != nullptr) {
            m_watcher->stop();
            m_watcher->deleteLater();
        }
        // Closing one pop-up can leave another active, as a submenu leaves its parent menu. The
        // loop repeats for that, and the eight tries bound it if a pop-up will not close.
        for (int tries = 0; QApplication::activePopupWidget() != nullptr && tries < 8; ++tries)
            QApplication::activePopupWidget()->close();
        // The main window is left for reopen to drop. hasWindow is asked first because window()
        // dereferences the pointer.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && (!m_test.hasWindow() || top != &window()))
                top->close();
        // Answers the failed row queued and did not use up would otherwise be given to the next
        // row's dialogs.
        asker().forget();
        urls.reset();
        // Some rows set an opener directly, without a UrlCatcher, and clear it in their check. A
        // row that failed before that point leaves it set, so it is cleared here as well.
        VLPluginMainWnd::setUrlOpener({});
        m_test.reopen();
    }
    void Sweep::reopenOver(bool alpha) { m_test.reopenOver(alpha); }
    DIBitmap* Sweep::resultBitmap() { return m_test.resultBitmap(); }
    void Sweep::settle()
    {
        // A value waiting on its panel's short delay is written now, then rendered.
        for (BaseControlsDlg* panel : window().findChildren<BaseControlsDlg*>())
            panel->flush();
        // The main render has to be over before the panels' previews are looked at, and a failure
        // here counts against the row being worked.
        EXPECT_TRUE(m_test.idle());
        // The panels' own previews render on workers of their own: each shown one has
        // finished and its picture has arrived (its manager's lock, taken by `autoProc`, is
        // held while the worker posts it).
        for (OndrixPreview* preview : window().findChildren<OndrixPreview*>()) {
            // A hidden preview is passed over, as is one without a manager: neither has a picture
            // that the window's grab could show.
            CmdExecutionManager* manager = preview->executionManager();
            if (!preview->isVisible() || manager == nullptr)
                continue;
            EXPECT_TRUE(waitFor([&] { return !manager->isRunning(); }))
                << "waited for the preview " << qPrintable(preview->objectName()) << " to render";
            manager->autoProc();
        }
        // What the workers posted is delivered now, so that the pictures are in their widgets
        // before the checks below.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(animationsEnded(&window()));
        // A pop-up the row closed hands the keyboard back through the window system: a
        // pop-up opened before that has arrived may be closed by it.
        EXPECT_TRUE(focusSettled(&window()));
        // One more turn of the event loop, for the repaints that the steps above have asked for.
        QTest::qWait(0);
    }

    /// Waits for a state whose outcome the row checks after (a hang guard only).
    void awaitThat(const std::function<bool()>& done) { (void)waitFor(done); }

    // Shorthands for the table.
    Result both(Result first, Result second)
    {
        // Both arguments are evaluated before this call, in an order that C++ leaves open. So a
        // failed first check does not spare the second its wait, and neither may rely on the other
        // having run. The first argument's failure is the one reported.
        if (!first)
            return first;
        return second;
    }

    /// Succeeds once `holds()`; otherwise says which state did not come.
    Result becomes(const std::function<bool()>& holds, const std::string& state)
    {
        // holds is called over and over while waiting, so it should just look and change nothing.
        // state completes the message after "not", as in "not a loupe".
        if (waitFor(holds))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not " << state;
    }

    // A plain function, so that its address can stand in Row::runsHere. The row for the size grip
    // uses it.
    bool onX11() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

    /// The slider a user drags, also inside the kit's slider with ticks or pictures.
    QSlider* sliderNamed(QWidget* owner, const char* name)
    {
        // The name may belong to the framed slider or to a bare QSlider. The frame is tried first
        // and its inner slider returned, since that is the one whose groove takes the click. Null
        // if neither exists.
        const QString key = QString::fromLatin1(name);
        if (auto* framed = owner->findChild<XSlider*>(key))
            return framed->slider();
        return owner->findChild<QSlider*>(key);
    }
    QSpinBox* intField(QWidget* owner, const char* name)
    {
        return owner->findChild<QSpinBox*>(QString::fromLatin1(name));
    }
    SpinBoxCombo* combo(QWidget* owner, const char* name)
    {
        return owner->findChild<SpinBoxCombo*>(QString::fromLatin1(name));
    }
    QAbstractSpinBox* fieldOf(SpinBoxCombo* box)
    {
        // A combo holds a field for fractions or one for whole numbers. The first is tried first,
        // and callers work with the common base class of the two.
        if (box->doubleSpinBox() != nullptr)
            return box->doubleSpinBox();
        return box->spinBox();
    }
    /// A field's text as compared, without the spaces some fields put before a unit.
    QString textOf(QAbstractSpinBox* field) { return field->text().remove(QLatin1Char(' ')); }

    /// Where a slider's groove takes a click that moves its handle: a quarter or three
    /// quarters along, away from the handle.
    QPoint awayFromHandle(QSlider* slider)
    {
        // The handle's place as a fraction of the range, 0 at the minimum and 1 at the maximum.
        // The max keeps an empty range from dividing by zero.
        const double along = double(slider->value() - slider->minimum())
            / std::max(1, slider->maximum() - slider->minimum());
        // A handle beyond the middle is sent to 0.2, another to 0.8, so the click lands clear of
        // it. With a range of 0 to 100 and a groove 200 pixels wide, the value 70 gives x = 40,
        // while 50 is not above the half and gives x = 160.
        const double target = along > 0.5 ? 0.2 : 0.8;
        if (slider->orientation() == Qt::Horizontal)
            return QPoint(int(slider->width() * target), slider->height() / 2);
        // A vertical slider has its minimum at the bottom while y grows downwards, so the target
        // is turned round: 0.8 becomes a fifth of the height from the top.
        return QPoint(slider->width() / 2, int(slider->height() * (1 - target)));
    }

    /// Where a user clicks a check box: its square.
    QPoint boxOf(QCheckBox* box)
    {
        // The style is asked where it draws the square. A check box can be much wider than its
        // label, and a click on its middle may then land where the box does not react.
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    }
    void tick(Sweep& s, QCheckBox* box)
    {
        // Checked here although click reports null as well, because boxOf uses the pointer before
        // click is reached.
        if (box == nullptr) {
            ADD_FAILURE() << "no check box";
            return;
        }
        s.click(box, Qt::LeftButton, boxOf(box));
    }

    /// The check box ticked or not as `ticked` says: clicked where it is not.
    void boxIs(Sweep& s, QCheckBox* box, bool ticked)
    {
        // A missing box is passed over without a word. The row's own step looks for it again and
        // reports it there.
        if (box == nullptr || box->isChecked() == ticked)
            return;
        // A click flips the box, so it may be made only where the state is wrong; the check above
        // sees to that.
        tick(s, box);
        EXPECT_TRUE(becomes([&] { return box->isChecked() == ticked; },
            ticked ? "the box ticked" : "the box unticked"));
    }

    /// The up arrow of a value field, at its right end's upper half.
    QPoint upArrow(QAbstractSpinBox* field)
    {
        // The option carries the field's own symbols and frame, because the style lays the arrows
        // out by them. With others, the rectangle could lie beside the arrow that is drawn.
        QStyleOptionSpinBox option;
        option.initFrom(field);
        option.subControls = QStyle::SC_SpinBoxUp;
        option.buttonSymbols = field->buttonSymbols();
        option.frame = field->hasFrame();
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        return field->style()
            ->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, field)
            .center();
    }

    QToolButton* toolButtonFor(ToolBar_Tools* bar, int index)
    {
        // Buttons are found by their action's position in the bar: 0 is the pan tool and 1 the
        // zoom tool, as toolIs has them. The index must exist, since at() does not allow for one
        // out of range.
        return qobject_cast<QToolButton*>(bar->widgetForAction(bar->actions().at(index)));
    }

    /// The view shows the document `mode` names, and the header's list has it current.
    Result shows(Sweep& s, VLDibView::SplitMode mode)
    {
        return becomes(
            [&] {
                // The mode's number is also its row in the header's list, the original first and
                // the result second. New modes or rows would have to keep the two in step.
                return s.view().splitMode() == mode
                    && s.navi().viewModeList()->currentRow() == int(mode);
            },
            mode == VLDibView::SplitOriginal ? "the original shown" : "the result shown");
    }

    /// The pointer over the view works as the tool `mode`, and the bar shows that tool's button
    /// checked and the other not.
    Result toolIs(Sweep& s, VLDibView::MousePressMode mode)
    {
        // With two tools, 1 - index is the other one's button: 0 for pan makes the other 1, and 1
        // for zoom makes it 0.
        const int index = mode == VLDibView::ToolPan ? 0 : 1;
        ToolBar_Tools* bar = s.window().getToolBar();
        return both(becomes([&] { return s.view().mousePressMode() == mode; },
                        mode == VLDibView::ToolPan ? "panning" : "zooming"),
            becomes(
                [&] {
                    return toolButtonFor(bar, index)->isChecked()
                        && !toolButtonFor(bar, 1 - index)->isChecked();
                },
                "the tool's button checked alone"));
    }

    /// The row of `text` in a list view's model, its first column.
    QModelIndex rowOf(QAbstractItemView* view, const QString& prefix)
    {
        // A prefix is enough, so a changed card is still found although its name then ends in "
        // *". The first match wins, so a short name has to stand ahead of longer ones that begin
        // alike, as "animal #1" before an "animal #10".
        QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data().toString().startsWith(prefix))
                return index;
        }
        return {};
    }
    void clickItem(Sweep& s, QAbstractItemView* view, const QModelIndex& index,
        Qt::MouseButton button = Qt::LeftButton)
    {
        EXPECT_TRUE(index.isValid());
        // Scrolled into view before the rectangle is asked for, since visualRect gives the place
        // at the current scroll position.
        view->scrollTo(index);
        // Items are drawn on the viewport, and visualRect is in its coordinates. The view itself
        // would be offset by its frame.
        s.click(view->viewport(), button, view->visualRect(index).center());
    }
    QString currentText(QAbstractItemView* view) { return view->currentIndex().data().toString(); }

    QList<GuidePointerWidget*> shownArrows(OndrixMainWnd& window)
    {
        QList<GuidePointerWidget*> shown;
        for (GuidePointerWidget* arrow : window.guideArrows())
            if (arrow->isVisible())
                shown << arrow;
        return shown;
    }

    // The two colours the ground switches between. They are compared exactly, and groundTurns
    // refuses to judge a ground that was neither.
    const QColor kDark(53, 53, 53);
    const QColor kLit(101, 101, 101);

    /// The view's ground left of the picture, on a picture of the window.
    QColor viewGround(Sweep& s, const QImage& shot)
    {
        // The point lies halfway between the view's left edge and the picture's, at the picture's
        // middle height. For a picture that begins at x = 200 that is x = 100. It needs ground to
        // the left: a picture that fills the view's width would be sampled itself.
        const QRect picture = s.view().pictureRect(1).toRect();
        const QPoint at
            = s.view().mapTo(&s.window(), QPoint(picture.left() / 2, picture.center().y()));
        return shot.pixelColor(at);
    }
    QColor viewGround(Sweep& s) { return viewGround(s, s.grab()); }
    Result groundIs(Sweep& s, const QColor& colour)
    {
        QColor now;
        if (waitFor([&] { return (now = viewGround(s)).rgb() == colour.rgb(); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "the ground is " << qPrintable(now.name()) << ", not " << qPrintable(colour.name());
    }

    /// The ground around the picture turned from dark to light or from light to dark.
    Result groundTurns(Sweep& s)
    {
        // The old colour is read from the picture before the row, at the place the image has now.
        // The image must therefore not have moved or been zoomed since.
        const QColor was = viewGround(s, s.before);
        if (was.rgb() != kLit.rgb() && was.rgb() != kDark.rgb())
            return ::testing::AssertionFailure() << "the ground was " << qPrintable(was.name());
        return groundIs(s, was.rgb() == kLit.rgb() ? kDark : kLit);
    }

    /// The edge of a checkerboard's squares in `picture`: the length of its first whole run of
    /// one colour along the middle row.
    int squareIn(const QImage& picture)
    {
        // The first run may be cut off by the picture's left edge, so it is not measured. The
        // length is taken between the first two changes of colour: changes at 5 and 21 give 16.
        // With fewer than two changes the result is 0, which equals no real size.
        const int y = picture.height() / 2;
        std::vector<int> changes;
        for (int x = 1; x < picture.width() && changes.size() < 2; ++x)
            if (picture.pixel(x, y) != picture.pixel(x - 1, y))
                changes.push_back(x);
        return changes.size() == 2 ? changes[1] - changes[0] : 0;
    }

    /// A dialog run through the window's asker: its picture is kept, `work` fills it, and it is
    /// accepted or rejected.
    void answerDialog(Sweep& s, std::function<void(QDialog&)> work, bool accept)
    {
        // This just queues an answer, so it has to be called before the click that opens the
        // dialog. The lambda runs after this function has returned, which is why work is held by
        // value; the sweep it refers to lives as long as the test.
        s.asker().answerDialog([&s, work = std::move(work), accept](QDialog& dialog) {
            return ScriptedAsker::runWithin(dialog, [&s, work, accept](QDialog& d) {
                // Rows check afterwards that the right dialog came, by its title. A dialog without
                // a title is known by a visible label that reads "Preferences". This overwrites
                // remembered, so a row that needs a number as well keeps it in counted.
                s.remembered = d.windowTitle();
                for (QLabel* label : d.findChildren<QLabel*>())
                    if (s.remembered.isEmpty() && label->isVisible()
                        && label->text() == QStringLiteral("Preferences"))
                        s.remembered = label->text();
                EXPECT_TRUE(hasColours(saveScreenshot(&d, QStringLiteral("sweep-dialog.png")), 16));
                if (work)
                    work(d);
                // Closed with its own OK or Cancel, as a user closes it: the pages take their
                // values on OK.
                QAbstractButton* button = nullptr;
                // Without a button box, or with the button hidden, the dialog is ended by accept
                // or reject below, so it closes in each case and its loop cannot hang the row.
                if (auto* box = d.findChild<QDialogButtonBox*>())
                    button = box->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
                if (button != nullptr && button->isVisible())
                    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                else if (accept)
                    d.accept();
                else
                    d.reject();
            });
        });
    }
    /// The dialog's name field set to `name`.
    void name(QDialog& dialog, const QString& text)
    {
        // The first line edit found is taken for the name. Its text is selected so that the typed
        // name replaces an old one when an entry is edited.
        QLineEdit* edit = dialog.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    /// A part of a header, or null without a header (the row then fails, naming it).
    template <typename Part>
    auto partOf(GroupWidgetHeader* header, Part (GroupWidgetHeader::*part)() const) -> Part
    {
        // part is a pointer to a getter, so this one helper serves the presets, reset and info
        // buttons and the check box. A null header gives a null part, which click reports.
        return header != nullptr ? (header->*part)() : nullptr;
    }

    /// A value field of a panel, a value to type into it, and what it reads at the panel's
    /// default.
    struct Default {
        // A finder and not a pointer, because the field belongs to the window open when the row
        // runs, and that may be another one than when the table was built.
        std::function<QAbstractSpinBox*(Sweep&)> field;
        // Has to differ from the default. If it did not, the reset would leave the preview as it
        // is and the row would fail.
        QString other;
        // Compared with textOf, so it is written without spaces, as in "7%".
        QString shown;
    };

    /// The rows for a panel header: its presets menu, reset and info buttons.
    void headerRows(std::vector<Row>& rows, const char* panel,
        std::function<GroupWidgetHeader*(Sweep&)> found, Default reset)
    {
        // A header that is not found fails its rows, and each row works the real window's.
        auto header = [found, panel = std::string(panel)](Sweep& s) {
            GroupWidgetHeader* h = found(s);
            if (h == nullptr)
                ADD_FAILURE() << "no header of " << panel;
            return h;
        };
        // A row keeps a bare character pointer to its name, so a composed name needs storage that
        // outlives the rows. A deque does not move its elements when it grows at the end; in a
        // vector, a short string kept inside the object would move and leave the pointer dangling.
        static std::deque<std::string> names;
        auto text = [&](const char* what) {
            names.push_back(std::string(panel) + ": " + what);
            return names.back().c_str();
        };
        rows.push_back({ text("panel presets button"),
            [header](Sweep& s) {
                // The look just checks that the menu is drawn. The watcher closes it afterwards,
                // and its entries are read in the check below.
                s.opens([&] { s.click(partOf(header(s), &GroupWidgetHeader::presetsButton)); },
                    [](QWidget& menu) { EXPECT_TRUE(hasColours(menu.grab().toImage())); });
            },
            [header](Sweep& s) {
                // Without a sighting the menu may not have been filled, so the row ends here and
                // its entries are not compared.
                if (!s.seen())
                    return ::testing::AssertionFailure() << "no menu";
                return Sweep::offers(
                    Sweep::entries(*partOf(header(s), &GroupWidgetHeader::presetsButton)->menu()),
                    { QStringLiteral("&Save Panel preset"), QStringLiteral("Default") });
            } });
        // The field moved off its default first, so that the reset has something to do.
        rows.push_back({ text("reset to defaults"),
            [header, reset](Sweep& s) {
                s.type(reset.field(s), reset.other);
                // The typed value has to be written and rendered before the picture is taken
                // again. Otherwise the change counted below could be that of the typing and not of
                // the reset.
                s.settle();
                s.before = s.grab();
                s.click(partOf(header(s), &GroupWidgetHeader::resetButton));
            },
            [reset](Sweep& s) {
                return both(Sweep::reads([&] { return textOf(reset.field(s)); }, reset.shown),
                    s.changes(&s.view(), 20));
            } });
        rows.push_back({ text("info"),
            [header](Sweep& s) { s.click(partOf(header(s), &GroupWidgetHeader::infoButton)); },
            [](Sweep&) {
                // No watcher is used here: the page is neither a menu nor a modal dialog, so it is
                // looked for among the top-level widgets by its class name.
                QWidget* info = nullptr;
                const bool shown = waitFor([&] {
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (top->inherits("VL::InfoWidget") && top->isVisible())
                            info = top;
                    return info != nullptr;
                });
                if (!shown)
                    return ::testing::AssertionFailure() << "no page shown";
                const QImage page = info->grab().toImage();
                // Closed before the result is given. A page left open would be found by the next
                // panel's info row and taken for its own.
                info->close();
                return hasColours(page, 3);
            } });
    }

    /// Waits until the side panel's slide has ended: its presets tool is where one of the
    /// panel's two layouts puts it, and the window's own animations have ended.
    void awaitSlide(Sweep& s)
    {
        // The two layouts are those with the panel shown and hidden. Either is accepted, so the
        // same wait serves a hiding, a showing and a section that folds with the side panel left
        // as it was.
        EffectsPanel* panel = s.central().sidePanel();
        const bool placed = waitFor([&] {
            const QRect at = panel->presetsTool()->geometry();
            return at == panel->computeGeometry(true).presets
                || at == panel->computeGeometry(false).presets;
        });
        EXPECT_TRUE(placed) << "waited for the side panel's slide to end";
        EXPECT_TRUE(animationsEnded(&s.window()));
    }

    SegmentedButton* loupeButton(Sweep& s, int index)
    {
        // The buttons stand in the order 1x, 2x, 4x, 8x. value() gives null for an index that does
        // not exist, which click then reports.
        return s.finder().viewFinder()->zoomButtons()->findChildren<SegmentedButton*>().value(
            index);
    }

    /// The loupe magnifies at `zoom`.
    Result loupeAt(Sweep& s, ImageLoupe::LoupeZoom zoom)
    {
        return becomes([&] { return s.window().getLoupe()->loupeZoom() == zoom; },
            "magnifying " + std::to_string(int(ImageLoupe::zoomFactor(zoom))) + " times");
    }

    /// Two steps of zoom (picture larger than the view), where fitting has something to do.
    void zoomInTwice(Sweep& s)
    {
        // Afterwards the picture before the row is taken again, so that a row which zooms in first
        // is judged by the fitting alone.
        s.click(s.navi().zoomInButton());
        s.click(s.navi().zoomInButton());
        s.settle();
        s.before = s.grab();
    }

    /// A key as a user presses it in the window, out of any value field.
    std::function<void(Sweep&)> pressed(int key, Qt::KeyboardModifiers modifiers = {})
    {
        // The result is a closure, so a table line can name just its key. The focus leaves the
        // value fields first, because a field would take +, 1 or Ctrl+Z as input of its own and
        // the window would not see it.
        return [key, modifiers](Sweep& s) {
            s.leaveFields();
            s.key(key, modifiers);
        };
    }
    /// A click on the control `where` finds.
    std::function<void(Sweep&)> clicks(std::function<QWidget*(Sweep&)> where)
    {
        // The finder is called when the row runs. It thus meets the widgets of the window then
        // open, also after a failed row had it opened again.
        return [where](Sweep& s) { s.click(where(s)); };
    }
    /// A zoom step: the status line's zoom reads another percentage and the view shows the
    /// picture at it.
    Row zooms(const char* control, std::function<void(Sweep&)> act)
    {
        // act must not touch remembered, which holds the old percentage until the check. Just a
        // change is asked for, not its direction, so the same row form serves zooming in and out.
        return { control,
            [act](Sweep& s) {
                s.remembered = s.zoomText();
                act(s);
            },
            [](Sweep& s) {
                return both(Sweep::changesFrom([&] { return s.zoomText(); }, s.remembered),
                    s.changes(&s.view()));
            } };
    }

    /// A look that names the pop-up menu or modal window it sees in `remembered` by its class,
    /// or as "help menu" when it is the status frame's help menu.
    std::function<void(QWidget&)> nameShown(Sweep& s)
    {
        // Cleared now and not in the look, so that a pop-up which does not come leaves an empty
        // text and not the previous row's.
        s.remembered.clear();
        return [&s](QWidget& shown) {
            // The help menu is recognised by its address, since its class is shared with other
            // menus. Other pop-ups are named by their class with its namespace.
            s.remembered = &shown == s.status().helpMenu()
                ? QStringLiteral("help menu")
                : QString::fromLatin1(shown.metaObject()->className());
        };
    }
    /// The help menu itself popped up, drawn.
    Result helpMenuShown(Sweep& s)
    {
        if (!s.seen())
            return ::testing::AssertionFailure() << "no menu";
        return both(Sweep::reads([&] { return s.remembered; }, QStringLiteral("help menu")),
            hasColours(s.shownPicture(), 3));
    }
    /// The product's About box popped up, drawn, not any other dialog.
    Result aboutBoxShown(Sweep& s)
    {
        // The wait is needed because the box may come after the menu or the key that asked for it,
        // in a later turn of the event loop.
        if (!waitFor([&] { return s.seen() && !s.shownPicture().isNull(); }))
            return ::testing::AssertionFailure() << "no About box";
        return both(Sweep::reads([&] { return s.remembered; }, QStringLiteral("VL::AboutDlg")),
            hasColours(s.shownPicture(), 16));
    }

    /// The pop-up menu `open` opens picks its entry `text` and closes.
    void pickInMenu(Sweep& s, const QString& text, const std::function<void()>& open)
    {
        s.opens(open, [text](QWidget& shown) {
            auto* menu = qobject_cast<QMenu*>(&shown);
            ASSERT_NE(menu, nullptr);
            // The action is triggered by a zero timer, so it runs after the menu has closed.
            // Triggered here, an action that opens a dialog would run it inside the watcher's
            // look, with the menu still up. If no text matches, the menu just closes and the row's
            // check fails.
            for (QAction* action : menu->actions())
                if (action->text() == text)
                    QTimer::singleShot(0, action, &QAction::trigger);
            menu->close();
        });
    }
    /// The full-screen view is shown over the whole screen with the picture, and `leave`
    /// pressed in it closes it and leaves the window open.
    /// The full-screen pop-up once it shows; null when it never does.
    QWidget* shownFullScreen()
    {
        QWidget* screen = nullptr;
        awaitThat([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QStringLiteral("fullScreenPopup") && top->isVisible())
                    screen = top;
            return screen != nullptr;
        });
        return screen;
    }
    Result fullScreenShownAndLeft(Sweep& s, Qt::Key leave, const QString& screenshot = {})
    {
        QWidget* screen = shownFullScreen();
        if (screen == nullptr)
            return ::testing::AssertionFailure() << "no full screen";
        // The picture is taken while the screen is still shown and judged after it has been left,
        // so that a poor picture does not leave the full screen open for the next row.
        const QImage picture
            = screenshot.isEmpty() ? screen->grab().toImage() : saveScreenshot(screen, screenshot);
        QTest::keyClick(screen, leave);
        if (!waitFor([&] { return !screen->isVisible(); }))
            return ::testing::AssertionFailure() << "the key leaves it open";
        // Escape also closes the main window when it arrives there. The key must end at the full
        // screen, so the window is checked separately.
        if (!s.window().isVisible())
            return ::testing::AssertionFailure() << "the key closed the window";
        if (picture.size() != screen->screen()->geometry().size())
            return ::testing::AssertionFailure() << "not the whole screen";
        return hasColours(picture, 16);
    }

    /// Full screen opened on the window's ground (its corner is no picture), L turned it
    /// light or dark there and in the window; F11 then left it.
    Result fullScreenGroundTurns(Sweep& s)
    {
        QWidget* screen = shownFullScreen();
        if (screen == nullptr)
            return ::testing::AssertionFailure() << "no full screen";
        // Three colours are compared: the window's ground before the row, the full screen's before
        // L, kept in remembered by the row's work, and the full screen's after it.
        const QColor was = viewGround(s, s.before);
        const QColor turned = was.rgb() == kLit.rgb() ? kDark : kLit;
        QColor now;
        // The outcome is kept and not returned at once, because the full screen has to be left
        // first.
        const bool turnedThere = waitFor([&] {
            return (now = screen->grab().toImage().pixelColor(0, 0)).rgb() == turned.rgb();
        });
        // Left before the colours are judged. A return ahead of this would leave the full screen
        // covering the window.
        QTest::keyClick(screen, Qt::Key_F11);
        if (!waitFor([&] { return !screen->isVisible(); }))
            return ::testing::AssertionFailure() << "F11 leaves full screen open";
        // Compared as colour names: the dark ground reads "#353535" and the light one "#656565".
        if (s.remembered != was.name())
            return ::testing::AssertionFailure()
                << "full screen opened on " << qPrintable(s.remembered) << ", the window on "
                << qPrintable(was.name());
        if (!turnedThere)
            return ::testing::AssertionFailure()
                << "L left full screen on " << qPrintable(now.name());
        return groundIs(s, turned);
    }

    /// How many failures the running test has had so far.
    int failuresSoFar()
    {
        // The count and not just the fact of a failure is needed: the runner compares it before
        // and after a row. A plain has-failed flag would stay set after the first bad row and
        // condemn those after it.
        const ::testing::TestResult* result
            = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int count = 0;
        for (int i = 0; i < result->total_part_count(); ++i)
            count += result->GetTestPartResult(i).failed() ? 1 : 0;
        return count;
    }

    // What rows need of the rows before them (`Row::given`).
    std::function<void(Sweep&)> loupeIs(ImageLoupe::LoupeMode mode);
    void sidePanelHidden(Sweep& s);
    std::function<void(Sweep&)> guideArrowsShown(bool shown);
    void inAnimals(Sweep& s);
    void stripScrolled(Sweep& s);
    void onSavedCard(Sweep& s);
    std::function<void(Sweep&)> presetCurrent(const char* name);
    std::function<void(Sweep&)> galleryListed(const char* name, bool current);

    // The table comes in these four parts, joined by sweepRows in this order. The closing rows
    // have to stay last, since they end the window with Cancel, Escape, OK and Return.
    std::vector<Row> sweepRows();
    std::vector<Row> presetRows();
    std::vector<Row> panelRows();
    std::vector<Row> closingRows();

    // The runner goes through the table on one window. For each row it lets the window come to
    // rest, makes the row's premise, takes the picture, works the row and checks it. A failed row
    // does not end the test: its name is noted, the window is opened afresh and the next row goes
    // on.
    TEST_F(OndrixControlSweepThreadedTest, EveryControlDoesWhatItSaysWhereTheUserSeesIt)
    {
        install();
        openForSweep();
        Sweep sweep(*this);
        // The window opens with its panels, their values and the preview drawn.
        EXPECT_TRUE(hasColours(saveScreenshot(&window(), QStringLiteral("sweep-start.png")), 64));
        std::vector<std::string> failed;
        for (const Row& row : sweepRows()) {
            // The row's name, and the reason why its effect is not seen in the window, go with
            // each failure recorded while the row runs, also from helpers far from the table.
            SCOPED_TRACE(row.unseen == nullptr
                    ? std::string(row.control)
                    : std::string(row.control) + "; not seen in the window: " + row.unseen);
            // Checked before the window is touched, so a row left out has no effect on the
            // following ones. It is printed and recorded with its reason and does not pass
            // silently.
            if (row.runsHere != nullptr && !row.runsHere()) {
                EXPECT_NE(row.unseen, nullptr) << "a row left out must say why";
                std::cout << "[ SKIPPED  ] " << row.control << " on "
                          << qPrintable(QGuiApplication::platformName()) << ": "
                          << (row.unseen != nullptr ? row.unseen : "") << std::endl;
                RecordProperty(std::string("skipped: ") + row.control,
                    row.unseen != nullptr ? row.unseen : "");
                continue;
            }
            // Counted before the premise is made, so that a failure in given is put down to this
            // row as well.
            const int failures = failuresSoFar();
            // What the previous row started must have ended, or its late repaints would show up as
            // this row's changes.
            sweep.settle();
            if (row.given) {
                row.given(sweep);
                sweep.settle();
            }
            // Taken after the premise has settled, as the last thing before work, so what given
            // changed is already part of it.
            sweep.before = sweep.grab();
            row.work(sweep);
            EXPECT_TRUE(row.sees(sweep)) << row.control;
            // The row also counts as failed when it recorded failures through helpers although
            // sees succeeded, and when it left no window at all.
            if (failuresSoFar() > failures || m_window == nullptr) {
                failed.push_back(row.control);
                std::cout << "[  FAILED  ] the row \"" << row.control
                          << "\"; the next one starts in the window opened again" << std::endl;
                // Done after a failure alone. Otherwise the rows build on each other, which is why
                // a row that needs an earlier one states it in given.
                sweep.freshStart();
            }
        }
        std::string names;
        for (const std::string& name : failed)
            names += "\n  " + name;
        // The single failures have already failed the test. This last one gathers the names in one
        // place at the end of a long log.
        EXPECT_TRUE(failed.empty()) << failed.size() << " rows failed:" << names;
    }

    std::vector<Row> sweepRows()
    {
        // The first part covers the view's header, the tools, the loupe panel and the status
        // frame. Its order carries state: a row for 100%, for example, needs the one before to
        // have left another zoom.
        std::vector<Row> rows = {
            // The view's header: zoom buttons and keys, the zoom-level menu and fit modes.
            zooms("Zoom in (+) button", clicks([](Sweep& s) { return s.navi().zoomInButton(); })),
            zooms("+ key", pressed(Qt::Key_Plus)),
            zooms("Zoom out (-) button", clicks([](Sweep& s) { return s.navi().zoomOutButton(); })),
            zooms("- key", pressed(Qt::Key_Minus)),
            { "Zoom levels menu, 400%",
                [](Sweep& s) {
                    s.opens([&] { s.click(s.navi().zoomLevelsButton()); },
                        [](QWidget& shown) {
                            auto* menu = qobject_cast<QMenu*>(&shown);
                            ASSERT_NE(menu, nullptr);
                            // The number of entries is fixed here, so a level added to the menu or
                            // taken from it has to be changed in this row too.
                            EXPECT_EQ(Sweep::entries(*menu).size(), 9);
                            for (QAction* action : menu->actions())
                                if (action->text() == QStringLiteral("400%"))
                                    action->trigger();
                            menu->close();
                        });
                },
                [](Sweep& s) {
                    // Two things are asked for: the read-out has the level picked, and the view's
                    // pixels have changed. A label that moved by itself would not pass.
                    return both(Sweep::reads([&] { return s.zoomText(); }, QStringLiteral("400%")),
                        s.changes(&s.view()));
                } },
            { "Zoom to actual size (/) button",
                [](Sweep& s) { s.click(s.navi().actualSizeButton()); },
                [](Sweep& s) {
                    // The row before left 400%, so both the text and the view have something to
                    // change. Started at 100%, this check could not pass.
                    return both(Sweep::reads([&] { return s.zoomText(); }, QStringLiteral("100%")),
                        s.changes(&s.view()));
                } },
            zooms("+ key at 100%", pressed(Qt::Key_Plus)),
            { "/ key", pressed(Qt::Key_Slash),
                [](Sweep& s) {
                    return both(Sweep::reads([&] { return s.zoomText(); }, QStringLiteral("100%")),
                        s.changes(&s.view()));
                } },
            { "Fit to viewport (Ctrl+*) button",
                [](Sweep& s) {
                    // Zoomed in first: on a picture already fitted, the click would have nothing
                    // to do and no pixel would change.
                    zoomInTwice(s);
                    s.remembered = s.zoomText();
                    // Zooming by hand has to take the button out of its checked state. If it still
                    // looked checked, the change of its pixels asked for below could not come from
                    // the click.
                    EXPECT_FALSE(s.navi().fitButton()->isChecked())
                        << "shown as fitted at " << qPrintable(s.zoomText());
                    s.click(s.navi().fitButton());
                },
                [](Sweep& s) {
                    return both(Sweep::changesFrom([&] { return s.zoomText(); }, s.remembered),
                        s.changes(s.navi().fitButton()));
                } },
            { "Best fit (*) key",
                [](Sweep& s) {
                    // The zoom is moved away from the expected 100% first, so the reading in the
                    // check is the key's doing.
                    zoomInTwice(s);
                    s.remembered = s.zoomText();
                    s.leaveFields();
                    s.key(Qt::Key_Asterisk);
                },
                [](Sweep& s) {
                    // A picture smaller than the view fits best at its actual size.
                    return both(Sweep::reads([&] { return s.zoomText(); }, QStringLiteral("100%")),
                        s.changes(s.navi().bestFitButton()));
                } },
            { "Ctrl+* key",
                [](Sweep& s) {
                    zoomInTwice(s);
                    s.leaveFields();
                    s.key(Qt::Key_Asterisk, Qt::ControlModifier);
                },
                [](Sweep& s) {
                    return both(Sweep::reads([&] { return s.zoomText(); }, QStringLiteral("100%")),
                        s.changes(s.navi().fitButton()));
                } },
            { "Best fit (*) button",
                [](Sweep& s) {
                    zoomInTwice(s);
                    s.click(s.navi().bestFitButton());
                },
                [](Sweep& s) {
                    return both(Sweep::reads([&] { return s.zoomText(); }, QStringLiteral("100%")),
                        s.changes(&s.view()));
                } },
            { "Fit to viewport button again",
                [](Sweep& s) {
                    zoomInTwice(s);
                    s.remembered = s.zoomText();
                    s.click(s.navi().fitButton());
                },
                [](Sweep& s) {
                    // The percentage of a fit depends on the view's size, so no number is
                    // expected. The view's fit mode is asked for as well, since a plain zoom step
                    // would change the text too.
                    return both(
                        both(Sweep::changesFrom([&] { return s.zoomText(); }, s.remembered),
                            becomes(
                                [&] { return s.view().zoomFitMode() == VLDibView::FitToViewport; },
                                "fitted to the viewport")),
                        s.changes(&s.view()));
                } },
            { "Full screen mode (F11) button, left with Escape",
                clicks([](Sweep& s) { return s.navi().fullScreenButton(); }),
                [](Sweep& s) {
                    return fullScreenShownAndLeft(
                        s, Qt::Key_Escape, QStringLiteral("sweep-full-screen.png"));
                } },
            { "F11 key, left with F11", pressed(Qt::Key_F11),
                [](Sweep& s) { return fullScreenShownAndLeft(s, Qt::Key_F11); } },
            // Original and processed.
            { "Original in the view list",
                [](Sweep& s) {
                    // Row 0 of the list is the original and row 1 the result, the same numbers
                    // that shows compares with the view's mode.
                    QListWidget* list = s.navi().viewModeList();
                    clickItem(s, list, list->model()->index(0, 0));
                },
                [](Sweep& s) {
                    return both(shows(s, VLDibView::SplitOriginal), s.changes(&s.view(), 100));
                } },
            { "2 key", pressed(Qt::Key_2),
                [](Sweep& s) {
                    // The key works without the list, so the list's pixels are checked too: its
                    // marked row has to follow the view.
                    return both(shows(s, VLDibView::SplitProcessed),
                        both(s.changes(&s.view(), 100), s.changes(s.navi().viewModeList())));
                } },
            { "1 key", pressed(Qt::Key_1),
                [](Sweep& s) {
                    return both(shows(s, VLDibView::SplitOriginal),
                        both(s.changes(&s.view(), 100), s.changes(s.navi().viewModeList())));
                } },
            { "Processed in the view list",
                [](Sweep& s) {
                    QListWidget* list = s.navi().viewModeList();
                    clickItem(s, list, list->model()->index(1, 0));
                },
                [](Sweep& s) {
                    return both(shows(s, VLDibView::SplitProcessed), s.changes(&s.view(), 100));
                } },

            // Tools and the pointer over the view.
            { "Zoom tool (Z) key", pressed(Qt::Key_Z),
                [](Sweep& s) {
                    return both(toolIs(s, VLDibView::ToolZoom),
                        s.changes(toolButtonFor(s.window().getToolBar(), 1)));
                } },
            zooms("a click on the picture with the zoom tool",
                [](Sweep& s) {
                    // The click goes to the middle of the image and not of the view, so that it
                    // meets the picture wherever it lies.
                    s.click(s.view().viewport(), Qt::LeftButton,
                        s.view().pictureRect(1).center().toPoint());
                }),
            zooms("a right click on the picture with the zoom tool",
                [](Sweep& s) {
                    // A right click also brings a context-menu request with it (Sweep::click), and
                    // with the zoom tool the result still has to be a change of zoom. zooms does
                    // not check in which direction.
                    s.click(s.view().viewport(), Qt::RightButton,
                        s.view().pictureRect(1).center().toPoint());
                }),
            { "Pan tool button",
                [](Sweep& s) { s.click(toolButtonFor(s.window().getToolBar(), 0)); },
                [](Sweep& s) {
                    return both(toolIs(s, VLDibView::ToolPan),
                        s.changes(toolButtonFor(s.window().getToolBar(), 0)));
                } },
            { "Zoom tool button, then A key",
                [](Sweep& s) {
                    // The picture before the row is on purpose not taken again after this click.
                    // The bar, back on the pan tool, has to look as it did before both steps.
                    s.click(toolButtonFor(s.window().getToolBar(), 1));
                    s.settle();
                    s.leaveFields();
                    s.key(Qt::Key_A);
                },
                [](Sweep& s) {
                    // Back on the pan tool: the bar shows what it showed before the row.
                    return both(s.stays(s.window().getToolBar()), toolIs(s, VLDibView::ToolPan));
                } },
            zooms("the wheel over the view", [](Sweep& s) { s.wheel(s.view().viewport(), 120); }),
            { "a drag of the zoomed picture with the pan tool",
                [](Sweep& s) {
                    // Three steps make the picture larger than the view, so that a drag has
                    // somewhere to scroll to.
                    for (int step = 0; step < 3; ++step)
                        s.click(s.navi().zoomInButton());
                    s.settle();
                    s.before = s.grab();
                    // The scroll position is noted after the zooming, which moves the bars as
                    // well. What then differs comes from the drag.
                    s.remembered = scrolledTo(s.view());
                    const QPoint middle = s.view().viewport()->rect().center();
                    s.drag(s.view().viewport(), middle, middle + QPoint(60, 40));
                },
                [](Sweep& s) {
                    return both(
                        Sweep::changesFrom([&] { return scrolledTo(s.view()); }, s.remembered),
                        s.changes(&s.view(), 100));
                } },

            // The viewfinder and loupe panel.
            { "Loupe 4x button",
                [](Sweep& s) {
                    // The loupe rows go 4x, 1x, 2x, 8x. Each picks another magnification than the
                    // one before, so the loupe's picture has a reason to change.
                    s.click(
                        s.finder().viewFinder()->zoomButtons()->findChildren<SegmentedButton*>().at(
                            2));
                },
                [](Sweep& s) {
                    return both(loupeAt(s, ImageLoupe::Zoom_4x), s.changes(s.window().getLoupe()));
                } },
            { "the pointer over the view, seen in the loupe",
                [](Sweep& s) {
                    // Just a move, no click. The point lies 30 pixels right of the middle, so that
                    // the loupe has to follow the pointer there.
                    s.hover(
                        s.view().viewport(), s.view().viewport()->rect().center() + QPoint(30, 0));
                },
                [](Sweep& s) { return s.changes(s.window().getLoupe()); } },
            { "Loupe 1x button",
                [](Sweep& s) {
                    s.click(
                        s.finder().viewFinder()->zoomButtons()->findChildren<SegmentedButton*>().at(
                            0));
                },
                [](Sweep& s) {
                    return both(loupeAt(s, ImageLoupe::Zoom_1x), s.changes(s.window().getLoupe()));
                } },
            { "Loupe 2x button", [](Sweep& s) { s.click(loupeButton(s, 1)); },
                [](Sweep& s) {
                    return both(loupeAt(s, ImageLoupe::Zoom_2x), s.changes(s.window().getLoupe()));
                } },
            { "Loupe 8x button", [](Sweep& s) { s.click(loupeButton(s, 3)); },
                [](Sweep& s) {
                    return both(loupeAt(s, ImageLoupe::Zoom_8x), s.changes(s.window().getLoupe()));
                } },
            given(loupeIs(ImageLoupe::Loupe),
                { "Viewfinder / Loupe switch",
                    [](Sweep& s) { s.click(s.finder().header()->switcher()); },
                    [](Sweep& s) {
                        // The zoom controls appear after the switch, and changes fails at once on
                        // a hidden widget. So they are waited for first, and a separate message is
                        // given when they do not come.
                        return both(both(becomes(
                                             [&] {
                                                 return s.window().getLoupe()->loupeMode()
                                                     == ImageLoupe::ViewFinder;
                                             },
                                             "a viewfinder"),
                                        s.changes(s.finder().header())),
                            waitFor(
                                [&] { return s.finder().viewFinder()->zoomControl()->isVisible(); })
                                ? s.changes(s.finder().viewFinder()->zoomControl())
                                : ::testing::AssertionFailure()
                                    << "the zoom controls are not shown");
                    } }),
            given(
                loupeIs(ImageLoupe::ViewFinder), zooms("viewfinder: Zoom in", clicks([](Sweep& s) {
                    return s.finder().viewFinder()->zoomControl()->zoomInButton();
                }))),
            given(
                loupeIs(ImageLoupe::ViewFinder), zooms("viewfinder: Zoom out", clicks([](Sweep& s) {
                    return s.finder().viewFinder()->zoomControl()->zoomOutButton();
                }))),
            given(loupeIs(ImageLoupe::ViewFinder),
                { "viewfinder: the zoom field, 250",
                    [](Sweep& s) {
                        // The number is typed without its percent sign, and the status frame's
                        // read-out is checked. That shows that the value went through the view and
                        // did not stay in the field.
                        s.type(s.finder().viewFinder()->zoomControl()->percentField(),
                            QStringLiteral("250"));
                    },
                    [](Sweep& s) {
                        return both(
                            Sweep::reads([&] { return s.zoomText(); }, QStringLiteral("250%")),
                            s.changes(&s.view()));
                    } }),
            given(loupeIs(ImageLoupe::ViewFinder),
                zooms("viewfinder: the zoom slider",
                    [](Sweep& s) {
                        // The slider is looked up once, because the place to click is worked out
                        // from its current value and size.
                        ZoomSlider* slider = s.finder().viewFinder()->zoomControl()->zoomSlider();
                        s.click(slider, Qt::LeftButton, awayFromHandle(slider));
                    })),
            given(loupeIs(ImageLoupe::ViewFinder),
                { "viewfinder: the frame dragged",
                    [](Sweep& s) {
                        // In viewfinder mode the same widget shows the whole picture with a frame
                        // on it. Dragging that frame from the middle has to move the view, so both
                        // places are checked for changes.
                        ImageLoupe* finder = s.window().getLoupe();
                        const QPoint middle = finder->rect().center();
                        s.drag(finder, middle, middle + QPoint(15, 10));
                    },
                    [](Sweep& s) {
                        return both(s.changes(&s.view(), 100), s.changes(s.window().getLoupe()));
                    } }),
            given(loupeIs(ImageLoupe::ViewFinder),
                { "viewfinder: Zoom to actual size",
                    [](Sweep& s) {
                        // The rows before left the view at another zoom than 100%, which this
                        // button has to bring back.
                        s.click(s.finder().viewFinder()->zoomControl()->actualSizeButton());
                    },
                    [](Sweep& s) {
                        return both(
                            Sweep::reads([&] { return s.zoomText(); }, QStringLiteral("100%")),
                            s.changes(&s.view()));
                    } }),
            given(loupeIs(ImageLoupe::ViewFinder),
                { "Viewfinder / Loupe switch back",
                    [](Sweep& s) {
                        s.click(s.finder().header()->switcher());
                        // The switch back has to finish before the fit button is clicked, since
                        // both alter the window and the click needs its target at rest.
                        s.settle();
                        // The picture fitted again for the rows after.
                        s.click(s.navi().fitButton());
                    },
                    [](Sweep& s) {
                        // As on the way to the viewfinder, the buttons are waited for before their
                        // pixels are compared, because changes refuses a hidden widget.
                        if (!waitFor([&] {
                                return s.finder().viewFinder()->zoomButtons()->isVisible();
                            }))
                            return ::testing::AssertionFailure()
                                << "the loupe buttons are not shown";
                        return both(becomes(
                                        [&] {
                                            return s.window().getLoupe()->loupeMode()
                                                == ImageLoupe::Loupe;
                                        },
                                        "a loupe"),
                            s.changes(s.finder().viewFinder()->zoomButtons()));
                    } }),
            { "Hide the Viewfinder/Loupe panel",
                [](Sweep& s) { s.click(s.central().sidePanel()->hideButton()); },
                [](Sweep& s) {
                    const int before = s.presets().frame()->strip()->width();
                    if (!waitFor([&] { return s.presets().frame()->strip()->width() > before; }))
                        return ::testing::AssertionFailure() << "the strip is as wide as before";
                    awaitSlide(s);
                    return s.changes(s.central().sidePanel(), 1000);
                } },
            given(sidePanelHidden,
                { "Show the Viewfinder/Loupe panel",
                    [](Sweep& s) {
                        QToolButton* show = s.central().sidePanel()->showButton();
                        // The button may come up at the end of the panel's slide, so it is waited
                        // for. If it stays hidden, the click below reports it.
                        awaitThat([&] { return show->isVisible(); });
                        // This picture replaces the one the runner took. It comes from the
                        // screenshot helper and not from grab(), so it is converted to the 32-bit
                        // format that changedIn reads.
                        s.before
                            = saveScreenshot(&s.window(), QStringLiteral("sweep-panel-hidden.png"))
                                  .convertToFormat(QImage::Format_RGB32);
                        // The button that shows it again is drawn where the panel was.
                        EXPECT_TRUE(marksIn(s.before, s.place(show)));
                        s.click(show);
                    },
                    [](Sweep& s) {
                        if (!waitFor([&] {
                                return s.finder().isVisible() && s.window().getLoupe()->isVisible();
                            }))
                            return ::testing::AssertionFailure() << "the panel stays hidden";
                        return s.changes(s.central().sidePanel(), 1000);
                    } }),

            // The status frame.
            { "background lighting switch (bulb)",
                [](Sweep& s) { s.click(s.status().highlightSwitch()); },
                [](Sweep& s) { return groundTurns(s); } },
            { "L key", pressed(Qt::Key_L), [](Sweep& s) { return groundTurns(s); } },
            { "L key in full screen (F11)",
                [](Sweep& s) {
                    s.leaveFields();
                    s.key(Qt::Key_F11);
                    // If the full screen does not open, nothing is pressed, and the check below
                    // says so. The corner's colour before L is kept to show that full screen
                    // opened on the window's ground.
                    if (QWidget* screen = shownFullScreen()) {
                        s.remembered = screen->grab().toImage().pixelColor(0, 0).name();
                        QTest::keyClick(screen, Qt::Key_L);
                    }
                },
                [](Sweep& s) { return fullScreenGroundTurns(s); } },
            { "Show/hide guiding arrows (G) button",
                [](Sweep& s) {
                    // The four arrows may still be coming up when the row starts. The picture is
                    // taken again once they stand, or their appearing would be counted along with
                    // their going.
                    awaitThat([&] { return shownArrows(s.window()).size() == 4; });
                    s.settle();
                    s.before = s.grab();
                    s.remembered = QString::number(quintptr(s.window().guideArrows().at(0)));
                    s.click(s.status().guideArrowsButton());
                },
                [](Sweep& s) {
                    GuidePointerWidget* arrow = s.window().guideArrows().at(0);
                    // The arrow's place is read while it may still be visible, and its pixels are
                    // compared with changedIn directly, since changes refuses a widget that is
                    // hidden.
                    const QRect place = s.place(arrow);
                    if (!waitFor([&] { return !arrow->isVisible(); }))
                        return ::testing::AssertionFailure() << "the arrows stay";
                    return s.changedIn(s.grab(), place) > 50
                        ? ::testing::AssertionSuccess()
                        : ::testing::AssertionFailure() << "the arrow's place looks the same";
                } },
            given(guideArrowsShown(false),
                { "G key", pressed(Qt::Key_G),
                    [](Sweep& s) {
                        if (!waitFor([&] { return shownArrows(s.window()).size() == 4; }))
                            return ::testing::AssertionFailure() << "the arrows are not shown";
                        return s.changes(s.window().guideArrows().at(0), 50);
                    } }),
            { "Preferences (gear) button",
                [](Sweep& s) {
                    // The answer is queued first and the gear clicked after it. The dialog is
                    // cancelled here, so that the visit to its pages stores nothing.
                    answerDialog(
                        s,
                        [](QDialog& d) {
                            auto* pages = d.findChild<QStackedWidget*>();
                            ASSERT_NE(pages, nullptr);
                            EXPECT_EQ(pages->count(), 2);
                            QList<QAbstractButton*> pageButtons;
                            // The page buttons are found by their visible text, as a user finds
                            // them, and have to be exactly these two.
                            for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
                                if (b->text() == QStringLiteral("General")
                                    || b->text() == QStringLiteral("Transparency"))
                                    pageButtons << b;
                            ASSERT_EQ(pageButtons.size(), 2);
                            // A picture of the page the dialog opens on. The comparison after the
                            // click shows that the page's contents have changed and not just the
                            // stack's index.
                            const QImage general = d.grab().toImage();
                            for (QAbstractButton* b : pageButtons)
                                if (b->text() == QStringLiteral("Transparency"))
                                    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
                            EXPECT_EQ(pages->currentIndex(), 1);
                            EXPECT_NE(d.grab().toImage(), general) << "the page shows the same";
                        },
                        false);
                    s.click(
                        s.window().findChild<QToolButton*>(QStringLiteral("preferencesButton")));
                },
                [](Sweep& s) {
                    return Sweep::reads(
                        [&] { return s.remembered; }, QStringLiteral("Preferences"));
                } },
            { "Ctrl+, key",
                [](Sweep& s) {
                    // Cleared because the row before left the same word, "Preferences". Without
                    // this, the check would pass even if the key opened nothing.
                    s.remembered.clear();
                    answerDialog(s, {}, false);
                    s.leaveFields();
                    s.key(Qt::Key_Comma, Qt::ControlModifier);
                },
                [](Sweep& s) {
                    return Sweep::reads(
                        [&] { return s.remembered; }, QStringLiteral("Preferences"));
                } },
            given(guideArrowsShown(true),
                { "Preferences: Show guiding arrows unticked, OK",
                    [](Sweep& s) {
                        answerDialog(
                            s,
                            [](QDialog& d) {
                                for (QCheckBox* box : d.findChildren<QCheckBox*>())
                                    if (box->text() == QStringLiteral("&Show guiding arrows")) {
                                        // The box has to agree with the arrows now shown, which
                                        // the row's premise has seen to. That makes the click
                                        // below an unticking for certain.
                                        EXPECT_TRUE(box->isChecked());
                                        QTest::mouseClick(
                                            box, Qt::LeftButton, {}, box->rect().center());
                                        EXPECT_FALSE(box->isChecked());
                                    }
                            },
                            true);
                        // The dialog is answered while this click runs, so by the time it returns
                        // the preference has been set through OK.
                        s.click(s.window().findChild<QToolButton*>(
                            QStringLiteral("preferencesButton")));
                    },
                    [](Sweep& s) {
                        // Two effects are looked for: the arrows go and the G button changes its
                        // look, so the window has taken the stored value at once.
                        if (!waitFor([&] { return shownArrows(s.window()).isEmpty(); }))
                            return ::testing::AssertionFailure() << "the arrows stay";
                        return s.changes(s.status().guideArrowsButton());
                    } }),
            { "Preferences: Quit the program by pressing Esc unticked, OK; then Esc",
                [](Sweep& s) {
                    answerDialog(
                        s,
                        [](QDialog& d) {
                            for (QCheckBox* box : d.findChildren<QCheckBox*>())
                                if (box->text()
                                    == QStringLiteral("&Quit the program by pressing Esc")) {
                                    QTest::mouseClick(box, Qt::LeftButton, {}, boxOf(box));
                                    EXPECT_FALSE(box->isChecked());
                                }
                        },
                        true);
                    s.click(
                        s.window().findChild<QToolButton*>(QStringLiteral("preferencesButton")));
                    // The window has to be at rest after the dialog, with the keyboard back,
                    // before Esc is sent. The key could otherwise get lost and the row pass for
                    // that reason.
                    s.settle();
                    s.leaveFields();
                    s.key(Qt::Key_Escape);
                },
                [](Sweep& s) {
                    // Esc no longer closes the window: it stays as it was.
                    QApplication::processEvents();
                    if (!s.window().isVisible())
                        return ::testing::AssertionFailure() << "Esc closed the window";
                    // The view is also checked to be unchanged, so Esc has done nothing else there
                    // in place of closing.
                    return s.stays(&s.view());
                } },
            given(guideArrowsShown(false),
                { "Preferences: Reset to defaults, OK",
                    [](Sweep& s) {
                        answerDialog(
                            s,
                            [](QDialog& d) {
                                // The premise hides the arrows, so the reset has something visible
                                // to undo. It has to undo the row before as well: the later row
                                // for the Escape key expects Esc to close the window again.
                                for (QPushButton* button : d.findChildren<QPushButton*>())
                                    if (button->text() == QStringLiteral("&Reset to defaults")
                                        && button->isVisible())
                                        QTest::mouseClick(
                                            button, Qt::LeftButton, {}, button->rect().center());
                            },
                            true);
                        s.click(s.window().findChild<QToolButton*>(
                            QStringLiteral("preferencesButton")));
                    },
                    [](Sweep& s) {
                        if (!waitFor([&] { return shownArrows(s.window()).size() == 4; }))
                            return ::testing::AssertionFailure() << "the arrows are not back";
                        return s.changes(s.status().guideArrowsButton());
                    } }),
            { "Preferences: the transparency page's checker size",
                [](Sweep& s) {
                    answerDialog(
                        s,
                        [&s](QDialog& d) {
                            for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
                                if (b->text() == QStringLiteral("Transparency"))
                                    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
                            // The first combo of this kind in the dialog is taken for the checker
                            // size. The sample is found by its class name.
                            auto* size = d.findChild<SpinBoxCombo*>();
                            QWidget* sample = nullptr;
                            for (QWidget* w : d.findChildren<QWidget*>())
                                if (w->inherits("VL::TransparencyGridPreview"))
                                    sample = w;
                            ASSERT_NE(size, nullptr);
                            ASSERT_NE(sample, nullptr);
                            const int was = size->value();
                            // The sample draws its squares one to one, so the edge measured in
                            // pixels can be compared directly with the field's number, before the
                            // change and after it.
                            EXPECT_EQ(squareIn(sample->grab().toImage()), was);
                            QTest::mouseClick(
                                fieldOf(size), Qt::LeftButton, {}, upArrow(fieldOf(size)));
                            QTest::mouseClick(
                                fieldOf(size), Qt::LeftButton, {}, upArrow(fieldOf(size)));
                            // The sample's squares take the field's new size, which the
                            // field hands on a moment later.
                            int square = 0;
                            awaitThat([&] {
                                return (square = squareIn(sample->grab().toImage()))
                                    == size->value();
                            });
                            // The size must have moved and the sample must show the same size.
                            // Either alone would pass with a dead field or a sample that does not
                            // follow.
                            EXPECT_NE(size->value(), was);
                            EXPECT_EQ(square, size->value());
                            // The dialog's title was put into remembered before this work ran, so
                            // this verdict replaces it and is what the check reads.
                            s.remembered = size->value() != was && square == size->value()
                                ? QStringLiteral("changed")
                                : QString();
                        },
                        false);
                    s.click(
                        s.window().findChild<QToolButton*>(QStringLiteral("preferencesButton")));
                },
                [](Sweep& s) {
                    // The grid shows only under transparency, which this document lacks: the
                    // page's own sample shows it.
                    return Sweep::reads([&] { return s.remembered; }, QStringLiteral("changed"));
                },
                "the checker grid shows in the view only under transparency: the page's preview "
                "shows it" },
            { "the stored transparency scheme (Red, squares of 32) behind a picture with alpha",
                [](Sweep& s) {
                    {
                        // The settings object lives in a block of its own, so it is gone, and its
                        // values handed on, before the window that should read them is opened.
                        AutoQSettings store;
                        store.beginGroup(QStringLiteral("Preferences/Transparency"));
                        store.setValue(QStringLiteral("Checker size"), 32);
                        store.setValue(QStringLiteral("Color1"), 0xFFFFFFFFu);
                        // The colours are stored as alpha, red, green and blue in one number:
                        // 0xFFFFC0C0 is an opaque light red, which the check expects as "#ffc0c0".
                        store.setValue(QStringLiteral("Color2"), 0xFFFFC0C0u);
                    }
                    // The values are read by a window opened after they were stored, and the
                    // picture gets alpha so that the grid has somewhere to show.
                    s.reopenOver(true);
                    // The original, whose left half is transparent.
                    s.view().setSplit_ShowOrig();
                },
                [](Sweep& s) {
                    const QString red32 = QStringLiteral("#ffc0c0 #ffffff 32");
                    // Kept here because the view it is read from goes with the window below. The
                    // comparison is made afterwards on this copy.
                    QString seen;
                    (void)waitFor([&] { return (seen = viewChecker(s.view())) == red32; });
                    saveScreenshot(&s.window(), QStringLiteral("sweep-transparency.png"));
                    // The plain picture is put back before the result is returned, so a failure of
                    // this row too leaves the following ones an image without alpha.
                    s.reopenOver(false);
                    return Sweep::reads([&] { return seen; }, red32);
                } },
            { "the logo (the maker's web site)",
                [](Sweep& s) {
                    // The catcher takes the address in place of a browser. It has to be in place
                    // before the click.
                    s.urls = std::make_unique<UrlCatcher>();
                    s.click(s.window().findChild<QLabel*>(QStringLiteral("logoLabel")));
                },
                [](Sweep& s) {
                    const QList<QUrl> opened = s.urls->urls;
                    // The list was copied, so the catcher can go first. From here on opened pages
                    // are no longer caught, whatever the result.
                    s.urls.reset();
                    // The expected address is asked from the application and not written down
                    // here, and exactly one page has to have been opened.
                    const QUrl home(QString::fromUtf8(VL_GetApplication()->getHomePage()));
                    if (opened.size() == 1 && opened.first() == home)
                        return ::testing::AssertionSuccess();
                    return ::testing::AssertionFailure() << opened.size() << " pages opened";
                },
                "the page opens in the desktop's browser, outside the window" },
            { "Show help menu button",
                [](Sweep& s) { s.opens([&] { s.click(s.status().helpButton()); }, nameShown(s)); },
                [](Sweep& s) {
                    if (!s.seen())
                        return ::testing::AssertionFailure() << "no menu";
                    // The entries are read from the frame's own menu after it has closed. The
                    // About entry is matched by its start, since a product's name follows, and
                    // there has to be exactly one.
                    const QStringList entries = Sweep::entries(*s.status().helpMenu());
                    return both(
                        both(helpMenuShown(s), Sweep::offers(entries, { QStringLiteral("Help") })),
                        entries.filter(QRegularExpression("^About \\w")).size() == 1
                            ? ::testing::AssertionSuccess()
                            : ::testing::AssertionFailure() << "no About entry");
                } },
            { "Ctrl+F1 key",
                [](Sweep& s) {
                    s.leaveFields();
                    s.opens([&] { s.key(Qt::Key_F1, Qt::ControlModifier); }, nameShown(s));
                },
                [](Sweep& s) {
                    // The key clicks the button a moment later, as a pressed button shows.
                    awaitThat([&] { return s.seen(); });
                    return helpMenuShown(s);
                } },
            { "help menu: Help, where no browser opens it",
                [](Sweep& s) {
                    s.remembered.clear();
                    s.installHelpPages();
                    // An opener that returns false stands for a desktop where no program takes the
                    // page. The path is kept, so that the message can be checked for naming it.
                    VLPluginMainWnd::setUrlOpener([&s](const QUrl& url) {
                        s.remembered = url.toLocalFile();
                        return false;
                    });
                    // The answer to the message box is queued before the menu is opened, because
                    // the box may come while the menu's click is still being worked.
                    s.asker().answer(QMessageBox::Ok);
                    pickInMenu(
                        s, QStringLiteral("Help"), [&] { s.click(s.status().helpButton()); });
                },
                [](Sweep& s) {
                    // The entry is triggered after the menu has closed, so the message can come
                    // after work has returned.
                    if (!waitFor([&] { return !s.asker().questions.isEmpty(); }))
                        return ::testing::AssertionFailure() << "nothing said";
                    // Taken out of the list, so that a later row which waits for a question does
                    // not find this one.
                    const ScriptedAsker::Question question = s.asker().questions.takeLast();
                    // The opener refers to the sweep and says no to each page. It is cleared
                    // before the checks, so that it goes on each way out from here.
                    VLPluginMainWnd::setUrlOpener({});
                    if (s.remembered.isEmpty())
                        return ::testing::AssertionFailure() << "no page opened";
                    return question.text.contains(QStringLiteral("could not be opened"))
                            && question.text.contains(s.remembered)
                        ? ::testing::AssertionSuccess()
                        : ::testing::AssertionFailure() << qPrintable(question.text);
                } },
            { "F1 key",
                [](Sweep& s) {
                    s.remembered.clear();
                    // This opener answers true, as a browser that takes the page does, so no
                    // message box is expected and none is answered.
                    VLPluginMainWnd::setUrlOpener([&s](const QUrl& url) {
                        s.remembered = url.toLocalFile();
                        return true;
                    });
                    s.leaveFields();
                    s.key(Qt::Key_F1);
                },
                [](Sweep& s) {
                    const bool opened = waitFor([&] { return !s.remembered.isEmpty(); });
                    VLPluginMainWnd::setUrlOpener({});
                    // The page is the one that the row before wrote into the test's folder, so the
                    // ending is enough to tell it.
                    return opened && s.remembered.endsWith(QStringLiteral("index.htm"))
                        ? ::testing::AssertionSuccess()
                        : ::testing::AssertionFailure()
                            << "opened \"" << qPrintable(s.remembered) << "\"";
                },
                "the page opens in the desktop's browser, outside the window" },
            { "help menu: About Ondrix",
                [](Sweep& s) {
                    s.opens([&] { s.click(s.status().helpButton()); },
                        [&s](QWidget& shown) {
                            auto* menu = qobject_cast<QMenu*>(&shown);
                            ASSERT_NE(menu, nullptr);
                            // Armed from inside the first watcher's look, before the menu closes
                            // and the action runs. The box is modal and would otherwise open with
                            // nobody there to see and close it. Arming clears the seen flag, so
                            // the check waits for the box and not for the menu.
                            s.whenShown(nameShown(s), true);
                            for (QAction* action : menu->actions())
                                if (action->text().startsWith(QStringLiteral("About ")))
                                    QTimer::singleShot(0, action, &QAction::trigger);
                            menu->close();
                        });
                },
                [](Sweep& s) { return aboutBoxShown(s); } },
            { "Shift+F1 key",
                [](Sweep& s) {
                    s.leaveFields();
                    // The true asks for a modal window. With the default, the watcher would look
                    // for a pop-up menu and miss the box.
                    s.opens([&] { s.key(Qt::Key_F1, Qt::ShiftModifier); }, nameShown(s), true);
                },
                [](Sweep& s) { return aboutBoxShown(s); } },
        };
        for (Row& row : presetRows())
            rows.push_back(std::move(row));
        for (Row& row : panelRows())
            rows.push_back(std::move(row));
        for (Row& row : closingRows())
            rows.push_back(std::move(row));
        return rows;
    }

    PresetView* strip(Sweep& s) { return s.presets().frame()->strip(); }
    QAbstractItemView* galleryList(Sweep& s) { return s.galleries().frame()->view(); }
    QString stripCurrent(Sweep& s) { return currentText(strip(s)); }
    /// The name of the card at the strip's left end, as far as it shows.
    QString firstShown(Sweep& s)
    {
        // The point lies four pixels past the gap before the first card, at half the strip's
        // height. If it meets a gap between cards, the index is invalid and the name comes out
        // empty.
        const QModelIndex first = strip(s)->indexAt(
            QPoint(strip(s)->spacing() + 4, strip(s)->viewport()->height() / 2));
        return first.data().toString();
    }
    /// Curve #1's spread field, the value the preset rows change.
    QAbstractSpinBox* spreadField(Sweep& s) { return fieldOf(combo(&s.curve(1), "spread")); }
    /// The spread a user reads in the field, one decimal as it shows.
    QString spreadValue(Sweep& s)
    {
        // The number is read and not the text, so a unit or a decimal comma plays no part. 12
        // gives "12.0".
        auto* field = qobject_cast<QDoubleSpinBox*>(spreadField(s));
        return field != nullptr ? QString::number(field->value(), 'f', 1) : QString();
    }
    /// A changed value, as a user makes it: a new spread typed into curve #1's field.
    void changeSpread(Sweep& s)
    {
        // The new value depends on the old one: a field that starts with 12 gets 80, another one
        // gets 12. Two calls in a row thus both change something, which the rows on one card need.
        QAbstractSpinBox* field = spreadField(s);
        s.type(field,
            field->text().startsWith(QStringLiteral("12")) ? QStringLiteral("80")
                                                           : QStringLiteral("12"));
        // The field hands its value on after a moment; the header's buttons then light up.
        awaitThat([&] { return s.presets().header()->restoreButton()->isEnabled(); });
        s.settle();
        // This overwrites remembered with the new value. A row that wants to return to the old one
        // has to read it before this call and put it into remembered after it.
        s.remembered = field->text();
        // The changed state becomes the base for comparison, so what the row then counts is the
        // saving or the restoring and not the typing.
        s.before = s.grab();
    }
    Result modelHas(QAbstractItemView* view, const QString& prefix, bool expected)
    {
        if (waitFor([&] { return rowOf(view, prefix).isValid() == expected; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "\"" << qPrintable(prefix) << "\" is " << (expected ? "not " : "") << "listed";
    }

    /// The current preset holds the working settings: its card's name has lost its " *", and the
    /// header's save and restore are grey.
    Result presetSaved(Sweep& s)
    {
        // The name must not be empty, as it would be with no current card: an empty text does not
        // end in a star either and would look saved.
        const auto saved = [&] {
            const QString name = stripCurrent(s);
            return !name.isEmpty() && !name.endsWith(QStringLiteral(" *"))
                && !s.presets().header()->saveButton()->isEnabled()
                && !s.presets().header()->restoreButton()->isEnabled();
        };
        if (waitFor(saved))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "the card reads \"" << qPrintable(stripCurrent(s)) << "\", save is "
            << (s.presets().header()->saveButton()->isEnabled() ? "enabled" : "grey")
            << ", restore "
            << (s.presets().header()->restoreButton()->isEnabled() ? "enabled" : "grey");
    }

    /// `was` (the start of an entry's name) has made way for `now` in `view`, which lists as
    /// many entries as `count`.
    Result renamed(QAbstractItemView* view, const QString& was, const QString& now, int count)
    {
        // count is the number of entries before the renaming. The same number afterwards tells a
        // renamed entry from a copy added under the new name.
        return both(both(modelHas(view, now, true), modelHas(view, was, false)),
            view->model()->rowCount() == count ? ::testing::AssertionSuccess()
                                               : ::testing::AssertionFailure()
                    << view->model()->rowCount() << " entries listed, not " << count);
    }

    /// One of the buttons a changed current card shows in its corner. The user's pointer goes
    /// onto the card, which shows its buttons while the pointer is on it; the click then moves
    /// the pointer onto the button (`Sweep::click`).
    FadeButton* cardButton(Sweep& s, const char* tip)
    {
        FadeButton* found = nullptr;
        // The card's buttons are of one class and are told apart by their tips. The same actions
        // exist in the header, which is why the search stays inside the strip.
        for (FadeButton* button : strip(s)->findChildren<FadeButton*>())
            if (button->toolTip() == QString::fromLatin1(tip))
                found = button;
        if (found == nullptr)
            return nullptr;
        // The pointer has to be on the current card, not just somewhere over the strip, for that
        // card to show its buttons.
        s.hover(strip(s)->viewport(), strip(s)->visualRect(strip(s)->currentIndex()).center());
        EXPECT_TRUE(
            becomes([&] { return found->isVisible() && marksIn(s.grab(), s.place(found), 8); },
                "the card's buttons drawn with the pointer on the card"));
        // The buttons are now part of the picture before the click, so that their fading in does
        // not count as an effect of it.
        s.before = s.grab();
        return found;
    }

    std::function<void(Sweep&)> loupeIs(ImageLoupe::LoupeMode mode)
    {
        return [mode](Sweep& s) {
            // The switch toggles, so it may be clicked only where the mode is the wrong one; a
            // click too many would undo the state the row needs.
            if (s.window().getLoupe()->loupeMode() == mode)
                return;
            s.click(s.finder().header()->switcher());
            EXPECT_TRUE(becomes([&] { return s.window().getLoupe()->loupeMode() == mode; },
                mode == ImageLoupe::Loupe ? "a loupe" : "a viewfinder"));
        };
    }

    void sidePanelHidden(Sweep& s)
    {
        // The button that shows the panel again is visible just while the panel is hidden, so it
        // tells the state.
        if (s.central().sidePanel()->showButton()->isVisible())
            return;
        s.click(s.central().sidePanel()->hideButton());
        awaitSlide(s);
    }

    std::function<void(Sweep&)> guideArrowsShown(bool shown)
    {
        return [shown](Sweep& s) {
            // True when the arrows already are as wanted: with four of them visible and shown
            // true, isEmpty() is false, which differs from shown. The button toggles, so it must
            // not be clicked then.
            if (shownArrows(s.window()).isEmpty() != shown)
                return;
            s.click(s.status().guideArrowsButton());
            EXPECT_TRUE(becomes([&] { return shownArrows(s.window()).size() == (shown ? 4 : 0); },
                shown ? "the guiding arrows shown" : "the guiding arrows hidden"));
        };
    }

    /// The gallery `name` shown in the strip, picked in the galleries list where it is not.
    void inGallery(Sweep& s, const QString& name)
    {
        // A prefix is enough for the name, as in rowOf. A gallery that is not listed ends this
        // helper with a failure, which the runner puts down to the row.
        const QModelIndex wanted = rowOf(galleryList(s), name);
        ASSERT_TRUE(wanted.isValid()) << "no gallery " << qPrintable(name);
        if (galleryList(s)->currentIndex() == wanted)
            return;
        clickItem(s, galleryList(s), wanted);
        // The row is looked up again on each turn, because an index from before the click may not
        // hold if the model has been rebuilt.
        EXPECT_TRUE(
            becomes([&] { return galleryList(s)->currentIndex() == rowOf(galleryList(s), name); },
                "the gallery " + name.toStdString() + " shown"));
    }

    void inAnimals(Sweep& s) { inGallery(s, QStringLiteral("Animals")); }

    /// Animals shown in the strip, scrolled away from its first card by the wheel.
    void stripScrolled(Sweep& s)
    {
        inAnimals(s);
        // Nothing to do when an earlier row has left the strip scrolled. After a fresh start it
        // stands at its first card and is moved by one notch of the wheel.
        if (firstShown(s) != QStringLiteral("animal #1"))
            return;
        s.wheel(strip(s)->viewport(), -120);
        EXPECT_TRUE(becomes(
            [&] { return firstShown(s) != QStringLiteral("animal #1"); }, "the strip scrolled"));
    }

    /// A card of Animals current and holding the settings it saved: restored where it is
    /// changed.
    void onSavedCard(Sweep& s)
    {
        inAnimals(s);
        // A window opened again may have no current card. One is picked then, since without it
        // there is nothing to change, save or restore.
        if (!strip(s)->currentIndex().isValid())
            clickItem(s, strip(s), rowOf(strip(s), QStringLiteral("animal #5")));
        // The star marks settings that were not saved. They are put back, so that the spread the
        // next row reads at its start is the saved one.
        if (stripCurrent(s).endsWith(QStringLiteral(" *"))) {
            s.settle();
            s.click(s.presets().header()->restoreButton());
        }
        EXPECT_TRUE(presetSaved(s));
    }

    /// `name` asked for in the dialog that `add` opens, and listed in `view` once it is OK'd.
    void addedThrough(Sweep& s, QAbstractItemView* view, QAbstractButton* add, const QString& text)
    {
        // The dialog's answer is queued before the click on the add button. The entry is then
        // waited for, since the list may take it up later than the dialog closes.
        answerDialog(
            s, [text](QDialog& d) { name(d, text); }, true);
        s.click(add);
        EXPECT_TRUE(modelHas(view, text, true));
    }

    /// The preset `name` of Animals current: added where it is missing.
    std::function<void(Sweep&)> presetCurrent(const char* name)
    {
        // The name is copied into the closure, which runs long after the table is built.
        return [text = QString::fromLatin1(name)](Sweep& s) {
            inAnimals(s);
            if (!rowOf(strip(s), text).isValid())
                addedThrough(s, strip(s), s.presets().header()->addButton(), text);
            // Looked up a second time: an index taken before the preset was added could not point
            // to it. The card is clicked only if it is not already the current one.
            const QModelIndex index = rowOf(strip(s), text);
            if (index.isValid() && strip(s)->currentIndex() != index)
                clickItem(s, strip(s), index);
        };
    }

    /// The gallery `name` listed, added where it is missing; with `current`, also picked.
    std::function<void(Sweep&)> galleryListed(const char* name, bool current)
    {
        return [text = QString::fromLatin1(name), current](Sweep& s) {
            if (!rowOf(galleryList(s), text).isValid())
                addedThrough(s, galleryList(s), s.galleries().header()->addButton(), text);
            // Adding alone may not pick the gallery. Rows that work on the selected one ask for
            // it, while the row that edits the name picks it itself and passes false.
            if (current)
                inGallery(s, text);
        };
    }

    /// A user gallery moved one place by `act` (`by`: -1 up, 1 down): the list's current row
    /// follows it and the list is drawn anew.
    Row galleryMoved(const char* control, std::function<void(Sweep&)> act, int by)
    {
        return given(galleryListed("Swept gallery", true),
            { control,
                [act](Sweep& s) {
                    // The row number before the move. The buttons come as up, then down, then up
                    // again through the menu, so a gallery that has room above it can make each
                    // move.
                    s.remembered = QString::number(galleryList(s)->currentIndex().row());
                    act(s);
                },
                [by](Sweep& s) {
                    // The present row less by has to be the old one. Moved up from row 5, the
                    // gallery stands at 4, and 4 - (-1) = 5; moved down again it is at 5, and 5 -
                    // 1 = 4.
                    return both(Sweep::reads(
                                    [&] {
                                        return QString::number(
                                            galleryList(s)->currentIndex().row() - by);
                                    },
                                    s.remembered),
                        s.changes(galleryList(s)->viewport()));
                } });
    }

    /// A right click on the current row of the list `view` finds shows its menu with
    /// `expected` among its entries.
    template <typename View>
    Row menuOffers(const char* control, View* (*view)(Sweep&), QStringList expected)
    {
        // The template lets both finders be passed as they are, strip with its own view class and
        // galleryList with the general one.
        return { control,
            [view](Sweep& s) {
                s.opens([&] { clickItem(s, view(s), view(s)->currentIndex(), Qt::RightButton); },
                    [&s](QWidget& shown) {
                        auto* menu = qobject_cast<QMenu*>(&shown);
                        ASSERT_NE(menu, nullptr);
                        // The entries are kept as one text with bars between them, since
                        // remembered is a single string. The check splits it at the bars again.
                        s.remembered = Sweep::entries(*menu).join(QLatin1Char('|'));
                    });
            },
            [expected](Sweep& s) {
                awaitThat([&] { return s.seen(); });
                return Sweep::offers(s.remembered.split(QLatin1Char('|')), expected);
            } };
    }

    std::vector<Row> presetRows()
    {
        // The rows for galleries and presets. They make, rename, move and delete entries of their
        // own, so the names run on from row to row: "sweep preset" becomes "swept preset" before
        // it is deleted.
        return {
            { "a gallery in the galleries list (Animals)",
                [](Sweep& s) {
                    clickItem(s, galleryList(s), rowOf(galleryList(s), QStringLiteral("Animals")));
                },
                [](Sweep& s) {
                    // The strip has to show another gallery's cards, hence the high number of
                    // pixels besides the entry in the model.
                    return both(s.changes(strip(s), 1000),
                        modelHas(strip(s), QStringLiteral("animal #1"), true));
                } },
            given(inAnimals,
                { "a preset card in the strip (animal #2)",
                    [](Sweep& s) {
                        clickItem(s, strip(s), rowOf(strip(s), QStringLiteral("animal #2")));
                    },
                    [](Sweep& s) {
                        return both(Sweep::reads([&] { return stripCurrent(s); },
                                        QStringLiteral("animal #2")),
                            s.changes(&s.view(), 100));
                    } }),
            given(inAnimals,
                { "the strip's arrow to the right",
                    [](Sweep& s) {
                        // The pointer over the strip shows its arrows; the click then moves it onto
                        // the right one, which stays while the pointer is on it.
                        s.hover(strip(s)->viewport());
                        // The arrow is looked up first and clicked last. In between it has to have
                        // faded in and a picture with it has to be taken.
                        FadeButton* right = strip(s)->rightArrow();
                        // Shown fully: the picture before the row may hold them already, faded
                        // in by the previous row's pick.
                        EXPECT_TRUE(becomes(
                            [&] {
                                return right->isVisible() && right->animation()->opacity() == 1.0;
                            },
                            "the arrows shown with the pointer over the strip"));
                        s.before = s.grab();
                        // The scroll position is compared as well as the pixels, since an arrow
                        // that merely lights up under the pointer would also change the strip.
                        s.remembered = scrolledTo(*strip(s));
                        s.click(right);
                    },
                    [](Sweep& s) {
                        return both(
                            Sweep::changesFrom([&] { return scrolledTo(*strip(s)); }, s.remembered),
                            s.changes(strip(s)->viewport(), 1000));
                    } }),
            given(inAnimals,
                { "the wheel over the strip",
                    [](Sweep& s) {
                        // The name of the leftmost card stands for the scroll position here, so
                        // the wheel has to move the strip by enough to bring another card there.
                        s.remembered = firstShown(s);
                        s.wheel(strip(s)->viewport(), -120);
                    },
                    [](Sweep& s) {
                        // The strip holds its row with no vertical bar, which would take the wheel.
                        if (strip(s)->verticalScrollBar()->isVisible())
                            return ::testing::AssertionFailure() << "a vertical scroll bar shows";
                        return both(Sweep::changesFrom([&] { return firstShown(s); }, s.remembered),
                            s.changes(strip(s)->viewport(), 1000));
                    } }),
            given(stripScrolled,
                { "another gallery (Abstractions) and back while the strip is scrolled",
                    [](Sweep& s) {
                        // Checks the premise: on a strip that stands at its start, the row could
                        // not tell a reset position from one simply kept.
                        EXPECT_NE(firstShown(s), QStringLiteral("animal #1")) << "not scrolled";
                        clickItem(s, galleryList(s),
                            rowOf(galleryList(s), QStringLiteral("Abstractions")));
                    },
                    [](Sweep& s) {
                        // Each gallery shows from its first card, not at the old one's place.
                        Result other = both(Sweep::reads([&] { return firstShown(s); },
                                                QStringLiteral("abstraction #1")),
                            s.changes(strip(s)->viewport(), 1000));
                        // The first half has been judged by now and its outcome is kept in other,
                        // so going back does not disturb it.
                        clickItem(
                            s, galleryList(s), rowOf(galleryList(s), QStringLiteral("Animals")));
                        return both(other,
                            Sweep::reads(
                                [&] { return firstShown(s); }, QStringLiteral("animal #1")));
                    } }),
            given(inAnimals,
                { "Presets pop-up button, a card picked in it",
                    [](Sweep& s) {
                        QAbstractItemView* grid = s.presets().frame()->popupView();
                        // popupOpened gets the click and the view to wait for. A failure ends work
                        // here, since the grid has no card to pick while it is closed.
                        ASSERT_TRUE(popupOpened(
                            [&] { s.click(s.presets().header()->popupToggle()); }, grid));
                        // Saved from the pop-up's own window, because the grid is not part of the
                        // main window's picture.
                        EXPECT_TRUE(itemsMarked(saveScreenshot(grid->window(),
                                                    QStringLiteral("sweep-presets-popup.png")),
                            grid, grid->window()));
                        clickItem(s, grid, rowOf(grid, QStringLiteral("animal #5")));
                    },
                    [](Sweep& s) {
                        // Picking a card has to close the pop-up by itself; the row does not close
                        // it.
                        if (!waitFor(
                                [&] { return !s.presets().frame()->popupView()->isVisible(); }))
                            return ::testing::AssertionFailure() << "the pop-up stays open";
                        return both(Sweep::reads([&] { return stripCurrent(s); },
                                        QStringLiteral("animal #5")),
                            s.changes(&s.view(), 100));
                    } }),
            { "Ctrl+Down key, closed with Escape", pressed(Qt::Key_Down, Qt::ControlModifier),
                [](Sweep& s) {
                    QAbstractItemView* grid = s.presets().frame()->popupView();
                    // On failure the button's state is added. It shows whether the key reached the
                    // button at all or the button went down and no grid came.
                    if (Result ready = popupReady(grid); !ready)
                        return ready
                            << "; the button is "
                            << (s.presets().header()->popupToggle()->isChecked() ? "down" : "up")
                            << (s.presets().header()->popupToggle()->isEnabled() ? ""
                                                                                 : ", disabled");
                    // Taken before Escape and judged after it, so that the pop-up is closed
                    // whatever the picture shows.
                    const QImage shown = grid->window()->grab().toImage();
                    QTest::keyClick(grid, Qt::Key_Escape);
                    if (!waitFor([&] { return !grid->isVisible(); }))
                        return ::testing::AssertionFailure() << "Escape leaves it open";
                    return itemsMarked(shown, grid, grid->window());
                } },
            given(onSavedCard,
                { "Reset to last saved state (presets header)",
                    [](Sweep& s) {
                        // The saved value is read before changeSpread, which puts the changed one
                        // into remembered, and is stored there after it. In the other order the
                        // check would wait for the changed value.
                        const QString saved = spreadValue(s);
                        changeSpread(s);
                        s.remembered = saved;
                        // The button has to be enabled by the change. This names the cause
                        // directly if the click then fails on a grey button.
                        EXPECT_TRUE(s.presets().header()->restoreButton()->isEnabled())
                            << "the changed preset cannot be restored";
                        s.click(s.presets().header()->restoreButton());
                    },
                    [](Sweep& s) {
                        return both(Sweep::reads([&] { return spreadValue(s); }, s.remembered),
                            s.changes(&s.view(), 100));
                    } }),
            { "Save current settings to selected preset (presets header)",
                [](Sweep& s) {
                    // No premise is needed: the spread is changed here, and whichever card is
                    // current then takes it. The rows after this one find the card saved.
                    changeSpread(s);
                    s.click(s.presets().header()->saveButton());
                },
                [](Sweep& s) {
                    // The star goes and the card's picture is made again.
                    return both(presetSaved(s), s.changes(strip(s)->viewport()));
                } },
            given(onSavedCard,
                { "the changed card's own Reset to last saved state",
                    [](Sweep& s) {
                        const QString saved = spreadValue(s);
                        changeSpread(s);
                        s.remembered = saved;
                        // cardButton moves the pointer onto the card and takes the picture again,
                        // so it has to come after changeSpread, which first makes the card show
                        // its buttons.
                        FadeButton* button = cardButton(s, "Reset to last saved state");
                        s.click(button);
                    },
                    [](Sweep& s) {
                        return both(Sweep::reads([&] { return spreadValue(s); }, s.remembered),
                            s.changes(&s.view(), 100));
                    } }),
            { "the changed card's own Save current settings",
                [](Sweep& s) {
                    changeSpread(s);
                    // Saved through the card and not through the header, but the outcome is
                    // checked on the header as well: its save button has to turn grey.
                    s.click(cardButton(s, "Save current settings to selected preset"));
                },
                [](Sweep& s) {
                    // The card's buttons go, and the header's save and reset grey.
                    return both(presetSaved(s),
                        both(s.changes(strip(s)->viewport()),
                            s.changes(s.presets().header()->saveButton())));
                } },
            given(onSavedCard,
                { "a right click on a changed card, Restore settings",
                    [](Sweep& s) {
                        const QString saved = spreadValue(s);
                        changeSpread(s);
                        s.remembered = saved;
                        // The menu entry is picked by its full text with the ampersand. The right
                        // click goes to the current card, the one that was changed.
                        pickInMenu(s, QStringLiteral("Res&tore settings"), [&] {
                            clickItem(s, strip(s), strip(s)->currentIndex(), Qt::RightButton);
                        });
                    },
                    [](Sweep& s) {
                        return both(Sweep::reads([&] { return spreadValue(s); }, s.remembered),
                            s.changes(&s.view(), 100));
                    } }),
            { "Add new preset (presets header)",
                [](Sweep& s) {
                    // Queued before the click on the add button. The dialog's title then stands in
                    // remembered, where the check reads it.
                    answerDialog(
                        s, [](QDialog& d) { name(d, QStringLiteral("sweep preset")); }, true);
                    s.click(s.presets().header()->addButton());
                },
                [](Sweep& s) {
                    return both(
                        Sweep::reads([&] { return s.remembered; }, QStringLiteral("Add preset")),
                        modelHas(strip(s), QStringLiteral("sweep preset"), true));
                } },
            given(presetCurrent("sweep preset"),
                { "Edit preset info (presets header)",
                    [](Sweep& s) {
                        // A guard for the starting point: without the old name in the list, its
                        // absence afterwards would prove nothing.
                        EXPECT_TRUE(modelHas(strip(s), QStringLiteral("sweep preset"), true));
                        answerDialog(
                            s, [](QDialog& d) { name(d, QStringLiteral("swept preset")); }, true);
                        // The count goes into counted, because the dialog writes its title over
                        // remembered.
                        s.counted = strip(s)->model()->rowCount();
                        s.click(s.presets().header()->editButton());
                    },
                    [](Sweep& s) {
                        return both(renamed(strip(s), QStringLiteral("sweep preset"),
                                        QStringLiteral("swept preset"), s.counted),
                            s.changes(strip(s)->viewport()));
                    } }),
            menuOffers("a right click on a card", strip,
                { QStringLiteral("&Edit info"), QStringLiteral("&Remove"),
                    QStringLiteral("&Save settings"), QStringLiteral("Res&tore settings") }),
            given(presetCurrent("swept preset"),
                { "Delete selected preset (presets header), Yes",
                    [](Sweep& s) {
                        // The question is answered by the asker, so the answer has to be there
                        // before the delete button is clicked.
                        s.asker().answer(QMessageBox::Yes);
                        s.click(s.presets().header()->deleteButton());
                    },
                    [](Sweep& s) {
                        // The working settings and the preview stay as they were.
                        return both(modelHas(strip(s), QStringLiteral("swept preset"), false),
                            s.stays(&s.view()));
                    } }),
            { "Add new gallery (galleries header)",
                [](Sweep& s) {
                    answerDialog(
                        s, [](QDialog& d) { name(d, QStringLiteral("Sweep gallery")); }, true);
                    s.click(s.galleries().header()->addButton());
                },
                [](Sweep& s) {
                    return both(
                        Sweep::reads([&] { return s.remembered; }, QStringLiteral("Add gallery")),
                        modelHas(galleryList(s), QStringLiteral("Sweep gallery"), true));
                } },
            given(galleryListed("Sweep gallery", false),
                { "Edit gallery info (galleries header)",
                    [](Sweep& s) {
                        // Picked here, since the premise just lists the gallery. Settling follows,
                        // because a change of gallery also rebuilds the strip.
                        clickItem(s, galleryList(s),
                            rowOf(galleryList(s), QStringLiteral("Sweep gallery")));
                        s.settle();
                        s.counted = galleryList(s)->model()->rowCount();
                        answerDialog(
                            s, [](QDialog& d) { name(d, QStringLiteral("Swept gallery")); }, true);
                        s.click(s.galleries().header()->editButton());
                    },
                    [](Sweep& s) {
                        return both(Sweep::reads([&] { return s.remembered; },
                                        QStringLiteral("Edit gallery info")),
                            renamed(galleryList(s), QStringLiteral("Sweep gallery"),
                                QStringLiteral("Swept gallery"), s.counted));
                    } }),
            galleryMoved(
                "Move the selected gallery up one position",
                [](Sweep& s) { s.click(s.galleries().header()->upButton()); }, -1),
            galleryMoved(
                "Move the selected gallery down one position",
                [](Sweep& s) { s.click(s.galleries().header()->downButton()); }, 1),
            menuOffers("a right click on a gallery", galleryList,
                { QStringLiteral("&Edit info"), QStringLiteral("&Remove"),
                    QStringLiteral("Move &Up"), QStringLiteral("Move &Down") }),
            galleryMoved(
                "a right click on a gallery, Move Up",
                [](Sweep& s) {
                    // The same move as with the header's button, made through the list's menu. The
                    // right click goes to the current row, which the premise has put on the user's
                    // own gallery.
                    pickInMenu(s, QStringLiteral("Move &Up"), [&] {
                        clickItem(
                            s, galleryList(s), galleryList(s)->currentIndex(), Qt::RightButton);
                    });
                },
                -1),
            given(galleryListed("Swept gallery", true),
                { "Delete selected gallery (galleries header), Yes",
                    [](Sweep& s) {
                        s.asker().answer(QMessageBox::Yes);
                        s.click(s.galleries().header()->deleteButton());
                    },
                    [](Sweep& s) {
                        return both(
                            modelHas(galleryList(s), QStringLiteral("Swept gallery"), false),
                            s.stays(&s.view()));
                    } }),
        };
    }

    /// The column header whose title reads `title`.
    GroupWidgetHeader* titled(Sweep& s, const char* title)
    {
        // Found by the title a user reads, because the columns' headers share one class. Null if
        // no title matches, which the rows report through partOf and click.
        for (ControlsHeaderOX* h : s.window().findChildren<ControlsHeaderOX*>())
            if (h->title() != nullptr && h->title()->text() == QString::fromLatin1(title))
                return h;
        return nullptr;
    }

    /// A value typed into a field changes the field and, after its render, the preview.
    Row typed(const char* control, std::function<QAbstractSpinBox*(Sweep&)> field, QString text,
        QString shown = {})
    {
        // An empty shown means that the field reads just what was typed. Where it adds a unit, the
        // row gives both: "45" typed, "45°" shown.
        if (shown.isEmpty())
            shown = text;
        return { control, [field, text](Sweep& s) { s.type(field(s), text); },
            [field, shown](Sweep& s) {
                // Spaces are taken out on both sides, so that a field which writes a space before
                // its unit still matches. The decimals have to agree, which is why the rows type
                // "3.50" and not "3.5".
                return both(Sweep::reads([&] { return textOf(field(s)); },
                                QString(shown).remove(QLatin1Char(' '))),
                    s.changes(&s.view(), 20));
            } };
    }
    /// A click on a slider's groove moves its handle, changes the field beside it and the
    /// preview.
    Row slid(const char* control, std::function<QSlider*(Sweep&)> slider,
        std::function<QAbstractSpinBox*(Sweep&)> field)
    {
        return { control,
            [slider, field](Sweep& s) {
                // The field's text is read before the click. The place to click is worked out from
                // the slider's value at this moment, so the groove is hit away from the handle.
                s.remembered = field(s)->text();
                s.click(slider(s), Qt::LeftButton, awayFromHandle(slider(s)));
            },
            [field](Sweep& s) {
                return both(Sweep::changesFrom([&] { return field(s)->text(); }, s.remembered),
                    s.changes(&s.view(), 20));
            } };
    }

    /// The value fields of `panel` a user can type into; with `own`, none of a curve panel
    /// inside it.
    std::vector<QAbstractSpinBox*> typeableIn(QWidget* panel, bool own)
    {
        std::vector<QAbstractSpinBox*> fields;
        for (QAbstractSpinBox* field : panel->findChildren<QAbstractSpinBox*>()) {
            bool inCurve = false;
            // Climbs from the field to the panel and notes a curve panel on the way. With own
            // false the loop does not run at all and such fields are kept. The walk ends at panel,
            // since each field found is a descendant of it.
            for (QWidget* up = field; up != panel && own; up = up->parentWidget())
                inCurve = inCurve || qobject_cast<Controls_OX_Curve*>(up) != nullptr;
            // Fields the user cannot reach are left out: a folded section's, a locked or a grey
            // one's. They have to be counted out, or the final comparison of numbers would fail.
            if (field->isVisible() && field->isEnabled() && !field->isReadOnly() && !inCurve)
                fields.push_back(field);
        }
        return fields;
    }
    /// What a value field shows of its value, without prefix and suffix.
    QString cleanTextOf(const QAbstractSpinBox* field)
    {
        if (const auto* whole = qobject_cast<const QSpinBox*>(field))
            return whole->cleanText();
        return qobject_cast<const QDoubleSpinBox*>(field)->cleanText();
    }
    /// A whole number inside the field's range that it does not show yet, near `wanted`.
    double freshValueFor(const QAbstractSpinBox* field, double wanted)
    {
        // The range and the value come from whichever of the two field classes this is, as they
        // have no common way to give them.
        double low = 0;
        double high = 0;
        double now = 0;
        if (const auto* whole = qobject_cast<const QSpinBox*>(field))
            std::tie(low, high, now)
                = std::tuple(whole->minimum(), whole->maximum(), whole->value());
        else if (const auto* real = qobject_cast<const QDoubleSpinBox*>(field))
            std::tie(low, high, now) = std::tuple(real->minimum(), real->maximum(), real->value());
        // The bounds are drawn in to whole numbers, as just those are typed. A range of -1.5 to
        // 10.5 allows -1 to 10, so a wanted 32 becomes 10. The range has to hold at least one
        // whole number, or the clamp has no valid bounds.
        const double value = std::clamp(wanted, std::ceil(low), std::floor(high));
        // If the field already shows the value, its neighbour is taken: 31 where it shows 30, or 9
        // where it shows 10 and 10 is the upper end. Typing the present value would change nothing
        // and prove nothing.
        return value != now ? value : (value + 1 <= high ? value + 1 : value - 1);
    }
    /// The value as the field shows it once it took it.
    QString shownAs(const QAbstractSpinBox* field, double value)
    {
        // Written with the field's own locale and decimals, to be compared as text: 5 is "5.00" in
        // a field with two decimals and "5" in one for whole numbers.
        const auto* real = qobject_cast<const QDoubleSpinBox*>(field);
        return field->locale().toString(value, 'f', real != nullptr ? real->decimals() : 0);
    }
    /// Values typed into `panel`'s fields one after another with Tab between them, as in any
    /// form: Tab never stops on a field's arrow, each value lands in the field it was typed
    /// into, reaches the panel's parameters (the fields read them back unchanged) and renders.
    /// `from`: about the first value typed, the next ones count up from it; each row its own,
    /// so that the two curves stay unlike and the balance between them shows.
    Row tabbedThrough(
        const char* control, std::function<QWidget*(Sweep&)> panel, bool own, int from)
    {
        // Shared by work, which fills it, and sees, which reads it. They are separate closures and
        // the row is copied, so a captured vector would be a different one in each.
        auto typed = std::make_shared<std::vector<std::pair<QAbstractSpinBox*, double>>>();
        return { control,
            [panel, own, from, typed](Sweep& s) {
                // Emptied at the start, so that entries of an earlier run of this closure cannot
                // be taken for fields already done.
                typed->clear();
                const std::vector<QAbstractSpinBox*> fields = typeableIn(panel(s), own);
                ASSERT_FALSE(fields.empty());
                // The click gives the field the keys only in the active window.
                s.activate();
                QLineEdit* edit = fields.front()->findChild<QLineEdit*>();
                s.click(edit);
                // A spin box counts as focused while its line edit takes the keys. Without the
                // focus there, the first Tab would start from somewhere else and the values would
                // land in other fields.
                ASSERT_TRUE(waitFor([&] { return fields.front()->hasFocus(); }))
                    << "the click left the focus on "
                    << (QApplication::focusWidget() != nullptr
                               ? QApplication::focusWidget()->metaObject()->className()
                               : "nothing");
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                // A bound for the walk: a form has other stops between its fields, and eight
                // presses for each field leave room for them. If the order of focus misses a
                // field, the loop still ends and the count below tells it.
                for (int press = 0; press < 8 * int(fields.size()); ++press) {
                    QWidget* focus = QApplication::focusWidget();
                    ASSERT_NE(focus, nullptr);
                    // The focus may be on the spin box itself or on its line edit, whose parent is
                    // the box. Another widget gives null here and is just tabbed past.
                    auto* field = qobject_cast<QAbstractSpinBox*>(focus);
                    if (field == nullptr)
                        field = qobject_cast<QAbstractSpinBox*>(focus->parentWidget());
                    // The walk may come round to a field that already has its value. It must not
                    // be typed into again, since the list would then hold two values for it.
                    const bool fresh = std::none_of(typed->begin(), typed->end(),
                        [field](const auto& done) { return done.first == field; });
                    if (fresh && std::find(fields.begin(), fields.end(), field) != fields.end()) {
                        // The 1st field reached gets about `from`, the 2nd one more, ...
                        // within its range.
                        const double value
                            = freshValueFor(field, double(from + int(typed->size())));
                        typed->emplace_back(field, value);
                        // No selecting is needed here: a spin box selects its text when Tab brings
                        // the focus, so the digits replace it. The first field was reached by a
                        // click and had its text selected above.
                        QTest::keyClicks(focus, field->locale().toString(int(value)));
                        // Ends before the Tab, so the last field still has the focus. The Tab
                        // after the loop then makes it hand its value on like the others.
                        if (typed->size() == fields.size())
                            break;
                    }
                    QTest::keyClick(focus, Qt::Key_Tab);
                    // The slider's arrow beside a field must not be a stop for Tab. The walk goes
                    // up from the focus, because the focus may be on a part inside that arrow's
                    // widget.
                    for (QWidget* up = QApplication::focusWidget(); up != nullptr;
                         up = up->parentWidget())
                        if (qobject_cast<PopupSliderCombo*>(up) != nullptr) {
                            ADD_FAILURE() << "Tab stopped on the arrow of "
                                          << qPrintable(up->parentWidget()->objectName());
                            return;
                        }
                }
                // The last value is handed on as the user leaves the field.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                // Fails when the order of focus left a field out, while the values typed until
                // then are still checked.
                EXPECT_EQ(typed->size(), fields.size()) << "fields Tab never reached";
            },
            [typed](Sweep& s) {
                // A function because the same comparison is made twice, right after the typing and
                // again after the panels have reloaded their fields.
                const auto allShown = [&] {
                    Result all = ::testing::AssertionSuccess();
                    for (const auto& [field, value] : *typed)
                        all = both(all,
                            Sweep::reads([field = field] { return cleanTextOf(field); },
                                shownAs(field, value)));
                    return all;
                };
                Result shown = both(allShown(), s.changes(&s.view(), 20));
                if (!shown)
                    return shown;
                // Written back and rendered, the panels show their parameters again: a value
                // that never reached them would be replaced by the old one.
                s.settle();
                // updateControls writes the stored parameters back into the fields. A field that
                // just displayed the typed number without handing it on falls back to the old one
                // here.
                for (BaseControlsDlg* each : s.window().findChildren<BaseControlsDlg*>())
                    each->updateControls();
                return allShown() << " once the panels showed their parameters again";
            } };
    }

    std::vector<Row> panelRows()
    {
        std::vector<Row> rows;
        // The same reason as in headerRows: the rows keep pointers to these names, and a deque
        // does not move its strings as it grows.
        static std::deque<std::string> names;
        auto label = [](const std::string& text) {
            names.push_back(text);
            return names.back().c_str();
        };
        // The same rows are made for both curves, with other numbers for each, so that a value
        // landing in the wrong curve or two equal curves would show.
        for (int number : { 1, 2 }) {
            const std::string curve = "Curve #" + std::to_string(number) + ": ";
            // Gives a finder for a named field of this curve. The number is captured by value, as
            // the loop's variable is gone when the rows run.
            auto box = [number](const char* name) {
                return [number, name](Sweep& s) { return fieldOf(combo(&s.curve(number), name)); };
            };
            auto child = [number](const char* name) {
                return [number, name](Sweep& s) -> QWidget* {
                    return s.curve(number).findChild<QWidget*>(QString::fromLatin1(name));
                };
            };
            auto header = [number](Sweep& s) -> GroupWidgetHeader* {
                // Direct children alone are searched: the curve panel holds further groups inside,
                // and their headers are not the one with the curve's check box.
                auto* group = s.curve(number).findChild<GroupWidget*>(
                    QString(), Qt::FindDirectChildrenOnly);
                return group != nullptr ? group->header() : nullptr;
            };
            // The label ends in ": ", which headerRows adds itself, so the last two characters are
            // cut: "Curve #1: " becomes "Curve #1". The spread is typed as 35.0 and has to return
            // to 0.0.
            headerRows(rows, label(curve.substr(0, curve.size() - 2)), header,
                { box("spread"), QStringLiteral("35.0"), QStringLiteral("0.0") });
            rows.push_back(given(
                [header](
                    Sweep& s) { boxIs(s, partOf(header(s), &GroupWidgetHeader::checkBox), true); },
                { label(curve + "check box off, then on"),
                    [header](
                        Sweep& s) { s.click(partOf(header(s), &GroupWidgetHeader::checkBox)); },
                    [header, number](Sweep& s) {
                        // Off: the curve's controls and its preview grey, the picture loses it.
                        QCheckBox* box = partOf(header(s), &GroupWidgetHeader::checkBox);
                        // The first half is judged before the box is clicked again. More pixels
                        // are asked for in the panel, where a whole group turns grey, than in the
                        // view.
                        Result off = both(becomes([&] { return !box->isChecked(); }, "unticked"),
                            both(s.changes(&s.curve(number), 500), s.changes(&s.view(), 20)));
                        s.settle();
                        // The switched-off state becomes the base for the second half. Against the
                        // old picture, a panel that came back correctly would show no change.
                        s.before = s.grab();
                        s.click(box);
                        return both(off,
                            both(becomes([&] { return box->isChecked(); }, "ticked again"),
                                s.changes(&s.curve(number), 500)));
                    } }));
            for (const char* section : { "harmonicsSection", "surfaceSection" }) {
                // The section's title with its arrow, where a user clicks to fold it.
                auto title = [number, section](Sweep& s) -> QWidget* {
                    // The header's line is a stack with one widget for the folded and one for the
                    // open state. The current one is what the user sees and clicks, so it is asked
                    // for again before the second click.
                    return s.curve(number)
                        .findChild<CollapsibleWidget*>(QString::fromLatin1(section))
                        ->collapsibleHeader()
                        ->arrowStack()
                        ->currentWidget();
                };
                rows.push_back({ label(curve + section + " folded and unfolded"),
                    [title](Sweep& s) {
                        // The point lies 24 pixels in from the left, at the line's middle height.
                        // The middle of the line could lie beyond its text.
                        s.click(title(s), Qt::LeftButton, QPoint(24, title(s)->height() / 2));
                    },
                    [title, number, section](Sweep& s) {
                        CollapsibleWidgetHeader* line
                            = s.curve(number)
                                  .findChild<CollapsibleWidget*>(QString::fromLatin1(section))
                                  ->collapsibleHeader();
                        Result folded = both(becomes([&] { return line->isCollapsed(); }, "folded"),
                            s.changes(&s.curve(number), 500));
                        s.settle();
                        // Folding changes the height of the panel's contents, so animations have
                        // to end before the picture for the second half is taken.
                        awaitSlide(s);
                        s.before = s.grab();
                        s.click(title(s), Qt::LeftButton, QPoint(24, title(s)->height() / 2));
                        return both(folded,
                            both(becomes([&] { return !line->isCollapsed(); }, "unfolded"),
                                s.changes(&s.curve(number), 500)));
                    } });
            }
            // The two curves get different frequencies. The texts are typed as the field shows
            // them, with two decimals, because they are compared as text.
            rows.push_back(typed(label(curve + "Input frequency f_x"), box("frequencyX"),
                QString(number == 1 ? "3.50" : "5.25")));
            rows.push_back(typed(label(curve + "Input frequency f_y"), box("frequencyY"),
                QString(number == 1 ? "2.00" : "1.25")));
            rows.push_back({ label(curve + "f_x's up arrow"),
                [box](Sweep& s) {
                    s.remembered = box("frequencyX")(s)->text();
                    // The arrow's place is worked out from the field as it stands. The step's size
                    // is not checked, just that the field and the preview change.
                    s.click(box("frequencyX")(s), Qt::LeftButton, upArrow(box("frequencyX")(s)));
                },
                [box](Sweep& s) {
                    return both(Sweep::changesFrom(
                                    [&] { return box("frequencyX")(s)->text(); }, s.remembered),
                        s.changes(&s.view(), 20));
                } });
            rows.push_back({ label(curve + "f_x's fine tuning"),
                [number](Sweep& s) {
                    // The slider in the pop-up is looked for but not moved: the watcher closes the
                    // pop-up after the look, and the value stays.
                    s.opens([&] { s.click(combo(&s.curve(number), "frequencyX")->popup()); },
                        [](QWidget& shown) {
                            EXPECT_NE(shown.findChild<QSlider*>(), nullptr)
                                << "no slider in the pop-up";
                        });
                },
                [](Sweep& s) {
                    awaitThat([&] { return s.seen(); });
                    return s.seen() ? hasColours(s.shownPicture(), 3)
                                    : ::testing::AssertionFailure() << "no slider";
                } });
            rows.push_back(given(
                [child](
                    Sweep& s) { boxIs(s, qobject_cast<QCheckBox*>(child("lockRatio")(s)), false); },
                { label(curve + "Lock aspect ratio, then f_x"),
                    [child, box, number](Sweep& s) {
                        // The premise has unlocked the box, so this click locks it. f_y is then
                        // read, before f_x is typed, and has to differ afterwards.
                        tick(s, qobject_cast<QCheckBox*>(child("lockRatio")(s)));
                        s.settle();
                        s.remembered = box("frequencyY")(s)->text();
                        s.type(box("frequencyX")(s), QString(number == 1 ? "7.00" : "4.50"));
                    },
                    [child, box](Sweep& s) {
                        // Locked, f_y follows f_x; the lock's picture shows it locked.
                        Result follows
                            = both(Sweep::changesFrom(
                                       [&] { return box("frequencyY")(s)->text(); }, s.remembered),
                                s.changes(child("ratioLocker")(s)));
                        s.settle();
                        // The second click, on the lock's picture, opens the lock again, so that
                        // later rows can set f_x and f_y apart. The check box beside it has to
                        // show that.
                        s.before = s.grab();
                        s.click(child("ratioLocker")(s));
                        return both(follows, s.changes(child("lockRatio")(s)));
                    } }));
            rows.push_back(typed(label(curve + "Phase shift p_x"), box("phaseX"),
                QString(number == 1 ? "45" : "-60"), QString(number == 1 ? "45°" : "-60°")));
            rows.push_back(typed(label(curve + "Phase shift p_y"), box("phaseY"),
                QString(number == 1 ? "-30" : "90"), QString(number == 1 ? "-30°" : "90°")));
            // The two rows before set both phases to something else than zero, so reading 0° in
            // both fields is this button's work.
            rows.push_back({ label(curve + "Zero phase shifts"),
                [child](Sweep& s) { s.click(child("zeroPhases")(s)); },
                [box](Sweep& s) {
                    return both(Sweep::reads(
                                    [&] { return textOf(box("phaseX")(s)); }, QStringLiteral("0°")),
                        Sweep::reads(
                            [&] { return textOf(box("phaseY")(s)); }, QStringLiteral("0°")));
                } });
            rows.push_back(typed(
                label(curve + "Spread"), box("spread"), QString(number == 1 ? "25.0" : "40.0")));
            // The slider comes after the typed value, so its start is known and the click goes to
            // the other side of the handle.
            rows.push_back(slid(
                label(curve + "Spread slider"),
                [number](Sweep& s) { return sliderNamed(&s.curve(number), "spreadSlider"); },
                box("spread")));
            rows.push_back(
                typed(label(curve + "Skew"), box("skew"), QString(number == 1 ? "30.0" : "-45.0"),
                    QString(number == 1 ? "30.0°" : "-45.0°")));
            rows.push_back(slid(
                label(curve + "Skew slider"),
                [number](Sweep& s) { return sliderNamed(&s.curve(number), "skewSlider"); },
                box("skew")));
            // 5 * number - 3 gives 2 for the first curve and 7 for the second, so the values typed
            // count up from 2 and from 7 and the curves stay unlike. own is false, as the panel is
            // itself a curve panel.
            rows.push_back(tabbedThrough(
                label(curve + "Tab from field to field"),
                [number](Sweep& s) -> QWidget* { return &s.curve(number); }, false,
                5 * number - 3));
        }

        // The generator's header and its mixing.
        auto mixField = [](const char* name) {
            // The mixing fields are plain integer boxes and not combos, so they are found by name
            // directly.
            return [name](Sweep& s) -> QAbstractSpinBox* {
                return intField(s.central().generatorPanel(), name);
            };
        };
        auto mixSlider = [](const char* name) {
            return [name](Sweep& s) { return sliderNamed(s.central().generatorPanel(), name); };
        };
        // Slider first, then field, for each control. The values typed, 30 and 70, leave the two
        // balances apart, which the row for their lock relies on.
        rows.push_back(slid("Balance X slider", mixSlider("balanceX"), mixField("balanceXValue")));
        rows.push_back(typed("Balance X field", mixField("balanceXValue"), QStringLiteral("30")));
        rows.push_back(slid("Balance Y slider", mixSlider("balanceY"), mixField("balanceYValue")));
        rows.push_back(typed("Balance Y field", mixField("balanceYValue"), QStringLiteral("70")));
        rows.push_back(given(
            [](Sweep& s) {
                boxIs(s,
                    s.central().generatorPanel()->findChild<QCheckBox*>(
                        QStringLiteral("lockBalances")),
                    false);
            },
            { "Lock (balances), then Balance X",
                [mixField](Sweep& s) {
                    tick(s,
                        s.central().generatorPanel()->findChild<QCheckBox*>(
                            QStringLiteral("lockBalances")));
                    s.settle();
                    // The row before left Balance Y at 70, so a 40 read there can come just from
                    // the lock.
                    s.type(mixField("balanceXValue")(s), QStringLiteral("40"));
                },
                [mixField](Sweep& s) {
                    Result follows
                        = both(Sweep::reads([&] { return mixField("balanceYValue")(s)->text(); },
                                   QStringLiteral("40")),
                            s.changes(s.central().generatorPanel()->findChild<QWidget*>(
                                QStringLiteral("balanceLocker"))));
                    s.settle();
                    s.before = s.grab();
                    // Clicking the lock's picture frees the balances again, and the check box has
                    // to change with it. Otherwise the following rows would move both balances
                    // together.
                    s.click(s.central().generatorPanel()->findChild<QWidget*>(
                        QStringLiteral("balanceLocker")));
                    return both(follows,
                        s.changes(s.central().generatorPanel()->findChild<QCheckBox*>(
                            QStringLiteral("lockBalances"))));
                } }));
        rows.push_back(slid("Bending slider", mixSlider("bending"), mixField("bendingValue")));
        rows.push_back(typed("Bending field", mixField("bendingValue"), QStringLiteral("60")));
        // own is true: the two curve panels lie inside the generator panel and have had their own
        // rows, so just the mixing fields are walked.
        rows.push_back(tabbedThrough(
            "Generator (mixing): Tab from field to field",
            [](Sweep& s) -> QWidget* { return s.central().generatorPanel(); }, true, 30));
        headerRows(rows, "Generator settings",
            [](Sweep& s) { return titled(s, "Generator settings"); },
            { mixField("bendingValue"), QStringLiteral("45"), QStringLiteral("100") });

        // The working area.
        rows.push_back({ "Select shape: Circle",
            [](Sweep& s) {
                // The shape is picked from the list by its name. The panel's small preview and the
                // large one both have to redraw, as both show the shape.
                QListWidget* shapes = s.central().workingAreaPanel()->findChild<QListWidget*>();
                clickItem(s, shapes, rowOf(shapes, QStringLiteral("Circle")));
            },
            [](Sweep& s) {
                QListWidget* shapes = s.central().workingAreaPanel()->findChild<QListWidget*>();
                return both(
                    Sweep::reads([&] { return currentText(shapes); }, QStringLiteral("Circle")),
                    both(s.changes(s.central().workingAreaPanel()->findChild<OndrixPreview*>()),
                        s.changes(&s.view(), 20)));
            } });
        auto fuzziness = [](Sweep& s) {
            // Found by type alone, so this finder counts on the fuzziness being the first combo of
            // its kind in the panel.
            return fieldOf(s.central().workingAreaPanel()->findChild<SpinBoxCombo*>());
        };
        rows.push_back(typed("Edge fuzziness", fuzziness, QStringLiteral("20")));
        // Started at 40, while the generator's walk starts at 30 and the rendering one at 60, so
        // each walk types numbers of its own.
        rows.push_back(tabbedThrough(
            "Working area: Tab from field to field",
            [](Sweep& s) -> QWidget* { return s.central().workingAreaPanel(); }, false, 40));

        headerRows(rows, "Working area settings",
            [](Sweep& s) {
                // This header is part of the panel itself and is found there by its object name,
                // unlike the generator's and rendering's, which are found by their title.
                return s.central().workingAreaPanel()->findChild<GroupWidgetHeader*>(
                    QStringLiteral("controlsHeaderOx"));
            },
            { fuzziness, QStringLiteral("30"), QStringLiteral("0") });

        // Rendering.
        auto intensity = [](Sweep& s) {
            return fieldOf(s.central().renderingPanel()->findChild<SpinBoxCombo*>(
                QStringLiteral("intensity")));
        };
        // Makes a row that picks an entry of a drop-down list. entry is compared twice: as a
        // prefix when the entry is looked up and in full when the closed box is read, so the row
        // has to give the whole text.
        auto listed = [](const char* control, const char* name, QString entry) {
            return Row { control,
                [name, entry](Sweep& s) {
                    auto* list = s.central().renderingPanel()->findChild<QComboBox*>(
                        QString::fromLatin1(name));
                    ASSERT_TRUE(popupOpened([&] { s.click(list); }, list->view()));
                    // The pointer goes onto the entry, which the list marks, then clicks it.
                    const QModelIndex index = rowOf(list->view(), entry);
                    s.hover(list->view()->viewport(), list->view()->visualRect(index).center());
                    // The list marks the entry under the pointer a moment after the move. Clicking
                    // before that could pick the entry marked earlier.
                    ASSERT_TRUE(waitFor([&] { return list->view()->currentIndex() == index; }))
                        << "the list does not mark the entry under the pointer";
                    clickItem(s, list->view(), index);
                },
                [name, entry](Sweep& s) {
                    auto* list = s.central().renderingPanel()->findChild<QComboBox*>(
                        QString::fromLatin1(name));
                    return both(Sweep::reads([&] { return list->currentText(); }, entry),
                        s.changes(&s.view(), 20));
                } };
        };
        // Low comes before Medium, so that each of the two rows finds the other quality and has a
        // render to change.
        rows.push_back(
            listed("Viewing quality: Low", "qualityList", QStringLiteral("Low (fastest)")));
        rows.push_back(listed("Viewing quality: Medium", "qualityList", QStringLiteral("Medium")));
        auto scale = [](Sweep& s) {
            return s.central().renderingPanel()->findChild<ZoomWidget*>(QStringLiteral("scale"));
        };
        // The number is typed bare and read back with its percent sign. At 120% the rows for
        // smaller, larger and actual size that follow each have somewhere to go.
        rows.push_back(typed(
            "Scale field",
            [scale](Sweep& s) -> QAbstractSpinBox* { return scale(s)->percentField(); },
            QStringLiteral("120"), QStringLiteral("120%")));
        for (const char* which : { "Smaller", "Larger", "actual size" })
            rows.push_back({ label(std::string("Scale: ") + which),
                [scale, which](Sweep& s) {
                    s.remembered = scale(s)->percentField()->text();
                    // which is a bare character pointer, so it is made a string for the
                    // comparison; comparing the pointers would compare addresses.
                    QToolButton* button = std::string(which) == "Smaller"
                        ? scale(s)->smallerButton()
                        : std::string(which) == "Larger" ? scale(s)->largerButton()
                                                         : scale(s)->actualSizeButton();
                    s.click(button);
                },
                [scale](Sweep& s) {
                    return both(Sweep::changesFrom(
                                    [&] { return scale(s)->percentField()->text(); }, s.remembered),
                        s.changes(&s.view(), 20));
                } });
        // The slider lies inside a frame with pictures, so the inner one is asked for. The field
        // beside it has to follow the click.
        rows.push_back(slid(
            "Scale slider",
            [scale](Sweep& s) -> QSlider* { return scale(s)->pictureSlider()->slider(); },
            [scale](Sweep& s) -> QAbstractSpinBox* { return scale(s)->percentField(); }));
        rows.push_back(listed("Proportions: 1:1", "proportions", QStringLiteral("1:1")));
        auto picker = [](const char* name) {
            return [name](Sweep& s) {
                return s.central().renderingPanel()->findChild<ColorPickerCombo*>(
                    QString::fromLatin1(name));
            };
        };
        for (const char* name : { "curveColor", "backgroundColor" }) {
            rows.push_back({ label(std::string(name) + ": the swatch opens Select color"),
                [picker, name](Sweep& s) {
                    // The colour dialog is modal, hence the true. The watcher closes it after the
                    // look, which counts as cancelling, so no colour is picked.
                    s.opens([&] { s.click(picker(name)(s)->iconButton()); },
                        [](QWidget& shown) { EXPECT_TRUE(hasColours(shown.grab().toImage(), 16)); },
                        true);
                },
                [](Sweep& s) {
                    awaitThat([&] { return s.seen(); });
                    return Sweep::reads(
                        [&] { return s.shownTitle(); }, QStringLiteral("Select color"));
                },
                "the dialog is cancelled: the colour stays" });
            rows.push_back({ label(std::string(name) + ": the arrow opens the palettes"),
                [picker, name](Sweep& s) {
                    // The palettes come as a pop-up and not as a modal window, so the watcher is
                    // armed without the flag that the swatch needs.
                    s.opens([&] { s.click(picker(name)(s)->arrowButton()); },
                        [](QWidget& shown) {
                            EXPECT_TRUE(hasColours(shown.grab().toImage(), 16));
                        });
                },
                [](Sweep& s) {
                    awaitThat([&] { return s.seen(); });
                    return s.seen() ? hasColours(s.shownPicture(), 16)
                                    : ::testing::AssertionFailure() << "no palettes";
                },
                "the pop-up is closed without a pick: the colour stays" });
        }
        // Before the intensity is typed: the look saved below holds that value.
        rows.push_back(tabbedThrough(
            "Rendering: Tab from field to field",
            [](Sweep& s) -> QWidget* { return s.central().renderingPanel(); }, false, 60));
        // This value is part of the look saved further down: 50% has to come back when that look
        // is picked, while Default gives 7%.
        rows.push_back(
            typed("Color intensity", intensity, QStringLiteral("50"), QStringLiteral("50%")));
        rows.push_back(slid(
            "Clipped areas color boost slider",
            [](Sweep& s) { return sliderNamed(s.central().renderingPanel(), "colorBoost"); },
            [](Sweep& s) -> QAbstractSpinBox* {
                return intField(s.central().renderingPanel(), "colorBoostValue");
            }));
        // The sign is typed too, which shows that the field takes negative values from the
        // keyboard.
        rows.push_back(typed(
            "Clipped areas color boost field",
            [](Sweep& s) -> QAbstractSpinBox* {
                return intField(s.central().renderingPanel(), "colorBoostValue");
            },
            QStringLiteral("-40")));
        rows.push_back({ "Background color check box",
            [](Sweep& s) {
                tick(s,
                    s.central().renderingPanel()->findChild<QCheckBox*>(
                        QStringLiteral("colorizeBackground")));
            },
            [](Sweep& s) {
                // The box loses its mark and the picture its background colour.
                auto* box = s.central().renderingPanel()->findChild<QCheckBox*>(
                    QStringLiteral("colorizeBackground"));
                // The box has to start ticked, as the rows before leave it. A click on an unticked
                // box would tick it, and this check would fail.
                return both(becomes([&] { return !box->isChecked(); }, "unticked"),
                    both(s.changes(box), s.changes(&s.view(), 100)));
            } });
        rows.push_back({ "Transparent background check box",
            [](Sweep& s) {
                auto* box = s.central().renderingPanel()->findChild<QCheckBox*>(
                    QStringLiteral("transparentBackground"));
                // The row is about a grey box. If it were enabled, the click would change
                // something and the row would test another thing, so it ends here.
                ASSERT_FALSE(box->isEnabled());
                s.clickGrey(box, boxOf(box));
            },
            [](Sweep& s) {
                return both(s.stays(s.central().renderingPanel()), s.stays(&s.view()));
            },
            "offered only for a document with transparency; this one has none, so the box is grey "
            "and a click changes nothing" });

        rows.push_back({ "Rendering settings: Save Panel preset",
            [](Sweep& s) {
                answerDialog(
                    s, [](QDialog& d) { name(d, QStringLiteral("sweep look")); }, true);
                // The answer for the dialog is queued first, as the picked entry opens it while
                // the menu's click may still be running.
                pickInMenu(s, QStringLiteral("&Save Panel preset"), [&] {
                    s.click(
                        partOf(titled(s, "Rendering settings"), &GroupWidgetHeader::presetsButton));
                });
            },
            [](Sweep& s) {
                QToolButton* button
                    = partOf(titled(s, "Rendering settings"), &GroupWidgetHeader::presetsButton);
                // The name dialog comes after the menu has closed, so its title is waited for
                // before the menu is opened a second time.
                if (!waitFor([&] { return s.remembered == QStringLiteral("Add preset"); }))
                    return ::testing::AssertionFailure() << "no dialog for the preset's name";
                // The menu lists it from now on.
                s.opens([&] { s.click(button); }, [](QWidget&) {});
                // The entries are read after the menu was opened again, so that a menu filled on
                // opening has the new preset in it.
                return Sweep::offers(
                    Sweep::entries(*button->menu()), { QStringLiteral("sweep look") });
            } });
        rows.push_back({ "Rendering settings: panel presets menu, Default",
            [](Sweep& s) {
                pickInMenu(s, QStringLiteral("Default"), [&] {
                    s.click(
                        partOf(titled(s, "Rendering settings"), &GroupWidgetHeader::presetsButton));
                });
            },
            [intensity](Sweep& s) {
                // The default intensity reads 7%. The panel stood at 50% before, so both the panel
                // and the preview have to change.
                return both(
                    Sweep::reads([&] { return textOf(intensity(s)); }, QStringLiteral("7%")),
                    both(s.changes(s.central().renderingPanel()), s.changes(&s.view(), 20)));
            } });
        rows.push_back({ "Rendering settings: panel presets menu, the saved sweep look",
            [](Sweep& s) {
                pickInMenu(s, QStringLiteral("sweep look"), [&] {
                    s.click(
                        partOf(titled(s, "Rendering settings"), &GroupWidgetHeader::presetsButton));
                });
            },
            [intensity](Sweep& s) {
                // The look saved after the intensity was typed.
                return both(
                    Sweep::reads([&] { return textOf(intensity(s)); }, QStringLiteral("50%")),
                    both(s.changes(s.central().renderingPanel()), s.changes(&s.view(), 20)));
            } });
        // The reset button's row types 60 first, so that it starts neither from the default nor
        // from the saved look.
        headerRows(rows, "Rendering settings",
            [](Sweep& s) { return titled(s, "Rendering settings"); },
            { intensity, QStringLiteral("60"), QStringLiteral("7%") });

        // The history: a value typed into the boost field, then taken back and brought back,
        // by the buttons and by the keys. `remembered` holds the field's value before the
        // change, then "|", then after it.
        auto boost = [](Sweep& s) -> QAbstractSpinBox* {
            return intField(s.central().renderingPanel(), "colorBoostValue");
        };
        auto stepped = [boost](const char* control, std::function<void(Sweep&)> step, bool back) {
            return Row { control, step, [boost, back](Sweep& s) {
                            // remembered reads like "0|25", the old value first. A step back
                            // expects the part before the bar, a step forward the part after it.
                            const QStringList values = s.remembered.split(QLatin1Char('|'));
                            return both(Sweep::reads([&] { return boost(s)->text(); },
                                            values.value(back ? 0 : 1)),
                                s.changes(&s.view(), 20));
                        } };
        };
        rows.push_back(stepped(
            "Undo button",
            [boost](Sweep& s) {
                const QString was = boost(s)->text();
                // Another value than the present one is chosen, 25 or, where that already stands,
                // -25. Typing the same value would leave nothing to undo.
                s.type(boost(s),
                    was == QStringLiteral("25") ? QStringLiteral("-25") : QStringLiteral("25"));
                // The typed value has to have been handed on, and so entered in the history,
                // before the undo button is clicked.
                s.settle();
                s.remembered = was + QLatin1Char('|') + boost(s)->text();
                EXPECT_NE(boost(s)->text(), was) << "the value typed did not take";
                s.before = s.grab();
                s.click(s.central().banner()->undoRedo()->undoButton());
            },
            true));
        // This row and the two key rows below do not touch remembered, so they all compare with
        // the pair the undo row left. They alternate redo, undo, redo, and each finds the value
        // the other way round.
        rows.push_back(stepped(
            "Redo button",
            [](Sweep& s) { s.click(s.central().banner()->undoRedo()->redoButton()); }, false));
        rows.push_back(stepped("Ctrl+Z key", pressed(Qt::Key_Z, Qt::ControlModifier), true));
        rows.push_back(stepped("Ctrl+Y key", pressed(Qt::Key_Y, Qt::ControlModifier), false));
        return rows;
    }

    /// The host document's result pixels, as a text to compare.
    QString resultDigest(Sweep& s)
    {
        DIBitmap* result = s.resultBitmap();
        // Without a result there is nothing to hash. The empty text still differs from a real
        // digest, so a first result counts as written.
        if (result == nullptr)
            return QString();
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // Hashed row by row over three bytes for each pixel, so that padding between the rows,
        // whose contents mean nothing, does not take part.
        for (int y = 0; y < result->height(); ++y)
            hash.addData(QByteArrayView(
                reinterpret_cast<const char*>(result->pixelAddress(y, 0)), result->width() * 3));
        return QString::fromLatin1(hash.result().toHex());
    }

    std::vector<Row> closingRows()
    {
        // These rows end the window. Those that others follow open it again in their check, after
        // reading what they need from the closed one.
        return {
            { "the size grip dragged",
                [](Sweep& s) {
                    // The width goes into counted to be compared as a number. The row asks that
                    // the window grows, not by how much, since a window system may round or limit
                    // the size.
                    s.counted = s.window().width();
                    // Room to grow: the screen reaches past the window's right edge.
                    EXPECT_GE(s.window().screen()->availableGeometry().right()
                            - s.window().geometry().right(),
                        60)
                        << "no room on the screen to grow the window";
                    auto* grip = s.window().findChild<QSizeGrip*>();
                    const QPoint middle = grip->rect().center();
                    // The grip is held at its middle and pulled outwards, beyond its own area.
                    // drag sends the moves to it although they lie outside.
                    s.drag(grip, middle, middle + QPoint(120, 60));
                },
                [](Sweep& s) {
                    if (!waitFor([&] { return s.window().width() > s.counted; }))
                        return ::testing::AssertionFailure()
                            << "the window keeps its width " << s.counted;
                    return s.changes(&s.view(), 100);
                },
                "the offscreen platform's screen (800 x 600) is smaller than the window, which "
                "has no room to grow there: the row runs on an X server",
                onX11 },
            { "CANCEL", [](Sweep& s) { s.click(s.status().cancelButton()); },
                [](Sweep& s) {
                    // Closing and accepting are read before reopen, which replaces the window that
                    // window() gives. Read afterwards, they would speak of the new one.
                    const bool closed = waitFor([&] { return !s.window().isVisible(); });
                    const bool accepted = s.window().isAccepted();
                    s.reopen();
                    return closed && !accepted ? ::testing::AssertionSuccess()
                                               : ::testing::AssertionFailure()
                            << "closed " << closed << ", accepted " << accepted;
                } },
            { "Escape key", pressed(Qt::Key_Escape),
                [](Sweep& s) {
                    // Relies on Esc closing the window, the preference that an earlier row
                    // switched off and the reset to defaults brought back.
                    const bool closed = waitFor([&] { return !s.window().isVisible(); });
                    const bool accepted = s.window().isAccepted();
                    s.reopen();
                    return closed && !accepted ? ::testing::AssertionSuccess()
                                               : ::testing::AssertionFailure()
                            << "closed " << closed << ", accepted " << accepted;
                } },
            { "OK, rendering at the highest quality",
                [](Sweep& s) {
                    // The digest is taken before OK. The document has to differ afterwards, which
                    // shows that the render reached it and that the window did not just close.
                    s.remembered = resultDigest(s);
                    s.click(s.status().okButton());
                    // OK renders at the highest quality first, so the window may close well after
                    // the click. The check reads its state right away and counts on this wait.
                    awaitThat([&] { return !s.window().isVisible(); });
                },
                [](Sweep& s) {
                    const bool closed = !s.window().isVisible();
                    const bool accepted = s.window().isAccepted();
                    // Read from the application's document and not from the window, so it is what
                    // the host would go on with.
                    const bool written = resultDigest(s) != s.remembered;
                    s.reopen();
                    // What the user sees next is the host's document with the render in it.
                    if (!closed || !accepted || !written)
                        return ::testing::AssertionFailure()
                            << "closed " << closed << ", accepted " << accepted
                            << ", document written " << written;
                    return ::testing::AssertionSuccess();
                } },
            { "Return key",
                [](Sweep& s) {
                    // The document holds OK's render: a changed value makes Return's differ.
                    changeSpread(s);
                    // Taken after the spread was changed and before Return, so the digest is still
                    // that of the picture OK left.
                    s.remembered = resultDigest(s);
                    // The keys must not be in a value field, which could take Return for itself,
                    // when it should reach the window.
                    s.leaveFields();
                    s.key(Qt::Key_Return);
                    awaitThat([&] { return !s.window().isVisible(); });
                },
                [](Sweep& s) {
                    const bool closed = !s.window().isVisible();
                    const bool accepted = s.window().isAccepted();
                    const bool written = resultDigest(s) != s.remembered;
                    // The window is not opened again, since this is the table's last row. A row
                    // added after it would need one, as the others here provide.
                    return closed && accepted && written ? ::testing::AssertionSuccess()
                                                         : ::testing::AssertionFailure()
                            << "closed " << closed << ", accepted " << accepted
                            << ", document written " << written;
                } },
        };
    }

} // namespace ondrix_control_sweep_threaded_test

} // namespace VL::Test
