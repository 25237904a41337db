#pragma once
// Answers the modal windows that code under test shows and waits for: the plug-in's main
// window, its About dialog. A plug-in loaded as a library has its own copies of the window
// classes, so the windows are found by their class names.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;

namespace VL::Test {

/// While it exists, every shown top-level widget that inherits `className` (as Qt names it,
/// "VL::VLPluginMainWnd") gets `before` called on it once, then `slot` ("accept", "reject")
/// invoked queued, again every 200 ms while it stays open (as a user clicks again when the
/// first Cancel only stopped a render). A window still open 120 s after `before` returned
/// fails the running test and is hidden, which ends the loop that waits for it. GUI thread;
/// made after the program's QApplication.
class WindowAnswerer : public QObject {
public:
    using Step = std::function<void(QWidget&)>;

    WindowAnswerer(const char* className, const char* slot, Step before = {});
    ~WindowAnswerer() override;

    /// How many windows were answered.
    int answered() const { return m_answered; }

private:
    void look();

    QByteArray m_className;
    QByteArray m_slot;
    Step m_before;
    QTimer* m_timer;
    QElapsedTimer m_clock;
    struct Answered {
        QPointer<QWidget> window;
        qint64 firstMs;
        qint64 lastMs;
    };
    QList<Answered> m_seen;
    int m_answered = 0;
};

} // namespace VL::Test
