#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

namespace VL {

/// A lock toggle shown beside two controls whose values can be tied together: one image
/// button showing a closed or an open lock, and a thin bracket drawn along the left edge,
/// closed while locked and broken while unlocked. A new locker is locked. GUI thread only.
class StyledLocker : public QWidget {
    Q_OBJECT
public:
    explicit StyledLocker(QWidget* parent = nullptr);
    ~StyledLocker() override;

    bool isLocked() const;
    void setLockToolTip(const QString& text);
    void setUnlockToolTip(const QString& text);
    /// The bracket's colour: most of the way from the ground (the palette's window colour)
    /// to the text on it, so that it reads on a light ground as on a dark one.
    QColor bracketColor() const;

signals:
    /// True when locked; sent by every state setter, also when the state stays.
    void toggled(bool locked);

public slots:
    void lock();
    void unlock();
    void setLocked(bool locked);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
