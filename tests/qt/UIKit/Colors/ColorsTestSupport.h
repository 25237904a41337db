#pragma once
// What the colour widget tests share: the program's QApplication (QtTestEnvironment), where
// screenshots go, the dark sheet, a current main window and a way to answer a modal dialog.

#include "DarkSheetScope.h"
#include "TestScreenshots.h"
#include "VLPluginMainWndBase.h"

#include <QEvent>
#include <QImage>

#include <functional>

class QWidget;

namespace VL::Test {

/// True under xcb (run the drag test by hand: xvfb-run with QT_QPA_PLATFORM=xcb).
bool onXcb();

/// The current main window while it lives.
class ColorTestWindow : public VLPluginMainWndBase {
public:
    ColorTestWindow();
};

/// Once the event loop runs a modal widget, calls `answer` with it (a fresh timer tick each
/// try, for at most five seconds; the test fails if none appeared). The answer must close it.
void answerModal(QObject* context, std::function<void(QWidget*)> answer);

/// Sends a left-button press or release, or a move with `buttons` held, at a point of the
/// widget.
void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& at,
    Qt::MouseButtons buttons = Qt::LeftButton);

} // namespace VL::Test
