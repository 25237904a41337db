/*
 * Runs the order of calls behind a two-state slide and keeps its end positions right across
 * resizes. Entering a state records it and clears the resized flag; a resize sets the flag, and
 * the end of the slide lays out again if it is set.
 */
#include "AnimatedWidget.h"

#include <QtStateMachine/QState>

namespace VL {

AnimatedWidget::AnimatedWidget(QWidget* parent, QState* parentState)
    : QWidget(parent)
    , m_parentState(parentState)
    , m_state1(parentState ? new QState(parentState) : new QState)
    , m_state2(parentState ? new QState(parentState) : new QState)
{
    if (parentState) {
        parentState->setInitialState(m_state1);
    } else {
        m_state1->setParent(this);
        m_state2->setParent(this);
    }
}

// Calls pure virtual hooks, so it cannot run from this class's constructor.
void AnimatedWidget::setupStates()
{
    createContent();
    createTransitions();
    assignStateProperties();
    connect(m_state1, &QState::entered, this, &AnimatedWidget::state1Entered);
    connect(m_state2, &QState::entered, this, &AnimatedWidget::state2Entered);
}

void AnimatedWidget::stateEntered(int) { }

void AnimatedWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setUpdatesEnabled(false);
    layoutContent();
    assignStateProperties();
    setUpdatesEnabled(true);
    m_resized = true;
}

void AnimatedWidget::enterState(QState* state, int index)
{
    m_resized = false;
    m_currentState = state;
    stateEntered(index);
}

void AnimatedWidget::state1Entered() { enterState(m_state1, 0); }

void AnimatedWidget::state2Entered() { enterState(m_state2, 1); }

void AnimatedWidget::slideFinished()
{
    // Animations that were running kept end values computed for the old size, which would leave
    // the children misplaced.
    if (m_resized) {
        layoutContent();
        assignStateProperties();
    }
    m_resized = false;
}

void AnimatedWidget::anim1Finished() { slideFinished(); }

void AnimatedWidget::anim2Finished() { slideFinished(); }

} // namespace VL
