#pragma once
// Answers the modal windows that code under test shows and waits for: the plug-in's main
// window, its About dialog. A plug-in loaded as a library has its own copies of the window
// classes, so the windows are found by their class names.

#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;

namespace VL::Test {

/// While it exists, every shown top-level widget that inherits `className` (as Qt names it,
/// "VL::VLPluginMainWnd") gets `before` called on it once, then `slot` ("accept", "reject")
/// invoked queued. GUI thread; made after the program's QApplication.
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
    QList<QPointer<QWidget>> m_seen;
    int m_answered = 0;
};

} // namespace VL::Test
