#pragma once

#include "AbstractFadeControl.h"

#include <QList>
#include <QObject>

namespace VL {

/// Fades several controls together with one animation, its child, that every registered
/// control shares. A control destroyed while registered leaves the list. GUI thread only.
class FadeControlSynchronizer : public QObject, public AbstractFadeControl {
    Q_OBJECT

public:
    explicit FadeControlSynchronizer(QObject* parent = nullptr);

    /// Gives the control the shared animation and registers it; null is ignored, and so is
    /// every control while the synchroniser has no animation. The control is not owned.
    void addControl(AbstractFadeControl* control);

    /// Asks the registered controls in order and stops at the first that refuses; true for
    /// an empty list.
    bool canFadeIn() override;
    bool canFadeOut() override;
    /// Stores the animation only; the registered controls keep the one they were given.
    void setAnimation(OpacityAnimation* animation) override;

private:
    /// Asks the registered controls in order; false at the first refusal or without an
    /// animation.
    bool allAgree(bool (AbstractFadeControl::*ask)());

    struct Entry {
        AbstractFadeControl* control;
        QObject* object; ///< the control as a Qt object, or null
    };
    QList<Entry> m_controls;
};

} // namespace VL
