/*
 * Builds the scripted window and dialog and drives them from the event loop that the session runs.
 * Each create method keeps what it was given and binds timers to the new object: a watchdog, and a
 * zero timer for the script if one is set. Neither can fire before an event loop runs, so the
 * script starts after the create method has returned. The window writes to the factory's log
 * through a reference, so the factory must outlive it.
 */
#include "RunnerTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace VL::Test {

RunnerTestWindow::RunnerTestWindow(
    const Params& params, QWidget* parent, bool built, QStringList& log)
    : VLPluginMainWndBase(params, parent)
    , m_log(log)
{
    // Set in the constructor, so the state is in place before the runner gets the window.
    setBuilt(built);
    setObjectName(QStringLiteral("runnerTestWindow"));
    // As the product's window: the record's size less the frame is the least it may be.
    setMinimumSize(params.size.width() - params.frameMargins.left() - params.frameMargins.right(),
        params.size.height() - params.frameMargins.top() - params.frameMargins.bottom());
    auto* label = new QLabel(QStringLiteral("Runner test window: %1").arg(params.title), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
}

void RunnerTestWindow::initWindow() { m_log << QStringLiteral("initWindow"); }

void RunnerTestWindow::initPresetPreviews() { m_log << QStringLiteral("initPresetPreviews"); }

// This answer is how a test refuses OK: false keeps the window open after `accept()`.
void RunnerTestWindow::prepareDocumentForSaving(bool* ready) { *ready = readyOnOk; }

void RunnerTestWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        reject();
    else if (event->key() == Qt::Key_Return)
        accept();
    else
        VLPluginMainWndBase::keyPressEvent(event);
}

void RunnerTestWindow::showEvent(QShowEvent* event)
{
    m_log << QStringLiteral("shown");
    VLPluginMainWndBase::showEvent(event);
}

VLPluginMainWndBase* RunnerTestUI::createMainWindow(
    const VLPluginMainWndParams& record, QWidget* parent)
{
    params = record;
    parentSeen = parent;
    // The record and the parent are already stored at this point, but no timer is started and
    // `window` stays null.
    if (!makeWindow)
        return nullptr;
    auto* made = new RunnerTestWindow(record, parent, built, log);
    made->readyOnOk = readyOnOk;
    window = made;
    // `made` is the timer's context object, so deleting the window cancels the call and the
    // captured pointer is never used after its end.
    QTimer::singleShot(watchdogMs, made, [made] {
        ADD_FAILURE() << "the main window is still open: the watchdog closes it";
        made->reject();
    });
    if (script)
        QTimer::singleShot(0, made, [this, made] {
            // The wait processes events itself, so the script sees an exposed window that can take
            // key presses and screenshots.
            if (waitUntilShown(*made))
                script(*made);
            else
                ADD_FAILURE() << "the main window was not shown";
        });
    return made;
}

QDialog* RunnerTestUI::createAboutDialog(QWidget* parent)
{
    parentSeen = parent;
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("runnerTestAbout"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(QStringLiteral("About the runner test"), dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    about = dialog;
    QTimer::singleShot(watchdogMs, dialog, [dialog] {
        ADD_FAILURE() << "the About dialog is still open: the watchdog closes it";
        dialog->reject();
    });
    if (aboutScript)
        QTimer::singleShot(0, dialog, [this, dialog] {
            if (waitUntilShown(*dialog))
                aboutScript(*dialog);
            else
                ADD_FAILURE() << "the About dialog was not shown";
        });
    return dialog;
}

int RunnerTestUI::adjustMainWndParams(VLPluginMainWndParams& record)
{
    record.updateDelay = 500;
    record.splitMode = 1;
    return 0;
}

// Returns as soon as the window is exposed, or false after 10000 ms, which is below the default
// watchdog of 20000 ms.
bool waitUntilShown(QWidget& window) { return QTest::qWaitForWindowExposed(&window, 10000); }

} // namespace VL::Test
