#pragma once
// A widget whose children slide between two layouts: the two states of a state machine,
// with property animations on the transitions between them. Subclasses make the children,
// the transitions and each state's geometry; the base keeps both layouts current when the
// widget is resized, also during a slide (the layout is applied again when it ends).

#include <QPointer>
#include <QWidget>
#include <QtStateMachine/QState>

namespace VL {

class AnimatedWidget : public QWidget {
    Q_OBJECT

public:
    /// Both states are children of `parentState`, which outlives the widget; state 1 is its
    /// initial state. Without a parent state they are the widget's own children.
    AnimatedWidget(QWidget* parent, QState* parentState);

    /// Makes the content, the transitions and the states' properties. Call it once, before
    /// the machine starts.
    void setupStates();

    QState* state1() const { return m_state1; }
    QState* state2() const { return m_state2; }
    /// The state entered last; null before the machine enters one.
    QObject* currentState() const { return m_currentState; }
    int animationDuration() const { return m_animationDuration; }

protected:
    virtual void createContent() = 0;
    virtual void createTransitions() = 0;
    virtual void assignStateProperties() = 0;
    virtual void layoutContent() = 0;
    /// 0: state 1, 1: state 2.
    virtual void stateEntered(int state);

    void resizeEvent(QResizeEvent* event) override;
    void setAnimationDuration(int milliseconds) { m_animationDuration = milliseconds; }

protected slots:
    void state1Entered();
    void state2Entered();
    void anim1Finished();
    void anim2Finished();

private:
    void enterState(QState* state, int index);
    void slideFinished();

    QState* m_parentState;
    // The states belong to the parent state, which may go first.
    QPointer<QState> m_state1;
    QPointer<QState> m_state2;
    QObject* m_currentState = nullptr;
    bool m_resized = false;
    int m_animationDuration = 600;
};

} // namespace VL
