#pragma once
// The galleries tool's header row: icon, title, add, edit, delete (also a drop target for a
// dragged gallery), move up and move down. The buttons only report clicks; `updateFrame`
// enables them from the galleries view.

#include "HeaderFrame.h"

#include <QAbstractItemView>

class QToolButton;

namespace VL {

class DropToolButton;

/// GUI thread only.
class EffHeader : public HeaderFrame {
    Q_OBJECT

public:
    explicit EffHeader(QWidget* parent = nullptr);

    QToolButton* addButton() const { return m_addButton; }
    QToolButton* editButton() const { return m_editButton; }
    DropToolButton* deleteButton() const { return m_deleteButton; }
    QToolButton* upButton() const { return m_upButton; }
    QToolButton* downButton() const { return m_downButton; }

signals:
    void moveUpClicked();
    void moveDownClicked();
    void addEffectClicked();
    void editEffectClicked();
    void removeEffectClicked();

public slots:
    /// Edit and delete with a current gallery, up unless it is the first, down unless it is
    /// the last; add always; none while the galleries are read-only. The first call gives the
    /// delete button its drop handler over the view's model. Nothing for a null view.
    void updateFrame(QAbstractItemView* view);

private:
    QToolButton* m_addButton = nullptr;
    QToolButton* m_editButton = nullptr;
    DropToolButton* m_deleteButton = nullptr;
    QToolButton* m_upButton = nullptr;
    QToolButton* m_downButton = nullptr;
};

} // namespace VL
