/*
 * Registers the shared Qt test environment during static initialisation and implements the helpers
 * for modal dialogs and mouse events. A modal dialog blocks its caller, so answerModal has to be
 * called before the dialog opens; it queues tryAnswer, which requeues itself until a modal widget
 * is active, the context is gone or the shared clock runs out. sendMouse delivers directly, so the
 * widget's handlers have run when it returns.
 */
#include "ColorsTestSupport.h"

#include "QtTestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace VL::Test {

namespace {

    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

    void tryAnswer(QPointer<QObject> context, std::function<void(QWidget*)> answer,
        std::shared_ptr<QElapsedTimer> clock)
    {
        // The QPointer turns null when the context is destroyed, which ends the retries without a
        // failure.
        if (!context)
            return;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            answer(modal);
            return;
        }
        if (clock->elapsed() > 5000) {
            ADD_FAILURE() << "no modal widget appeared";
            return;
        }
        QTimer::singleShot(
            10, context.data(), [context, answer, clock] { tryAnswer(context, answer, clock); });
    }

} // namespace

bool onXcb() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

ColorTestWindow::ColorTestWindow()
    : VLPluginMainWndBase(VLPluginMainWndParams(QSize(800, 600), QStringLiteral("Ondrix")))
{
}

void answerModal(QObject* context, std::function<void(QWidget*)> answer)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QTimer::singleShot(0, context, [context = QPointer<QObject>(context), answer, clock] {
        tryAnswer(context, answer, clock);
    });
}

void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    // Qt names no single button for a move; the held ones are passed in `buttons`.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(
        type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace VL::Test
