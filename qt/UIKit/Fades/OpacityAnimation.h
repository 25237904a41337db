#pragma once

#include <QPropertyAnimation>

class QTimer;

namespace VL {

/// Animates its own `opacity` between 0 and 1 for the fading controls that share it. A full
/// fade-in takes 200 ms and a full fade-out 500 ms, both scaled by the distance still to go.
/// While the auto fade-out flag is on, the control fades out at the first tick of a
/// repeating 1200 ms timer that every fade-in restarts. GUI thread only.
class OpacityAnimation : public QPropertyAnimation {
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)

public:
    explicit OpacityAnimation(QObject* parent = nullptr);

    qreal opacity() const { return m_opacity; }
    /// Stores the value and always emits `opacityUpdated`.
    void setOpacity(qreal opacity);
    bool autoFadeOut() const { return m_autoFadeOut; }
    void setAutoFadeOut(bool on) { m_autoFadeOut = on; }
    bool isFadingIn() const;
    bool isFadingOut() const;

public slots:
    /// Nothing while a fade-in runs; otherwise restarts the auto-fade timer and, below full
    /// opacity, fades in from where the opacity is.
    void fadeIn();
    /// Nothing while a fade-out runs; otherwise fades out from where the opacity is. The
    /// auto-fade timer is left alone.
    void fadeOut();
    /// The auto-fade timer's tick: fades out when the auto fade-out flag is on.
    void fadeOutPriv();

signals:
    void opacityUpdated();

private:
    qreal m_opacity = 0.0;
    QTimer* m_autoFadeTimer;
    int m_autoFadeDelay = 1200; // milliseconds
    int m_fadeInDuration = 200; // milliseconds, from 0 to 1
    int m_fadeOutDuration = 500; // milliseconds, from 1 to 0
    bool m_autoFadeOut = true;
};

} // namespace VL
