#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace VL {

class SegmentedButton;

/// A row of `SegmentedButton`s drawn as one joined control: the first is the Left segment,
/// the last the Right one (a single button is Right), the others Middle. The buttons become
/// the control's children; the group is exclusive when every button is checkable.
/// GUI thread only.
class SegmentedButtonControl : public QWidget {
    Q_OBJECT

public:
    /// A negative id joins the group with an automatic id. An empty list gives an empty
    /// control.
    explicit SegmentedButtonControl(
        const QList<SegmentedButton*>& buttons, QWidget* parent = nullptr);
    ~SegmentedButtonControl() override;

    /// The button with that id in the group, or null.
    SegmentedButton* button(int id) const;
    QButtonGroup* group() const { return m_group; }

signals:
    void buttonClicked(QAbstractButton* button);
    void buttonClicked(int id);

public slots:
    /// Gives the focus to the first button when the Right one was disabled while focused.
    void onButtonDisabled(SegmentedButton* button);

private:
    QButtonGroup* m_group;
};

} // namespace VL
