#pragma once

#include <QKeySequence>
#include <QPointer>
#include <QSlider>

class QPropertyAnimation;
class QPushButton;
class QShortcut;

namespace VL {

/// The kit's on/off switch: a 0..100 slider whose handle slides to 100 (on) or 0 (off). The
/// state lives in a hidden checkable push button that receives all of the switch's pointer
/// and key input, so clicks, the space key and the optional shortcut toggle it like a button.
/// The button is a hidden child of the switch, as large as it.
class Switcher : public QSlider {
    Q_OBJECT
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
    Q_PROPERTY(QKeySequence shortcut READ shortcut WRITE setShortcut)

public:
    /// Built checked, the handle starts at 100 and nothing is emitted.
    explicit Switcher(QWidget* parent = nullptr, bool checked = false);
    ~Switcher() override;

    bool isChecked() const;
    /// The shortcut's keys; empty without one.
    QKeySequence shortcut() const;
    /// The hidden button that holds the state.
    QPushButton* stateButton() const;
    QPropertyAnimation* slideAnimation() const { return m_slideAnimation; }

signals:
    /// At the end of a slide, with the state.
    void toggled(bool checked);

public slots:
    void toggle();
    /// Does nothing when the state is already `checked`.
    void setChecked(bool checked);
    /// Replaces the previous shortcut; an empty sequence leaves none.
    void setShortcut(const QKeySequence& keys);
    /// Slides the handle towards the state's end, over 200 ms for the whole way.
    void doSwitch(bool checked);
    void animFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Guarded: the parent it was made with may delete it first.
    QPointer<QPushButton> m_stateButton;
    QPropertyAnimation* m_slideAnimation = nullptr;
    QShortcut* m_shortcut = nullptr;
    bool m_forwarding = false;
};

} // namespace VL
