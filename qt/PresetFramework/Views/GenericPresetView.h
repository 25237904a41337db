#pragma once
// The list view under every list of presets: three preview modes, a context menu whose
// actions are adjusted by updaters each time it opens, reordering by drag and drop with an
// own drop indicator, dragging presets out and accepting presets dropped from other views.

#include <QListView>
#include <QStyledItemDelegate>

#include <utility>
#include <vector>

class QAction;
class QMenu;
class QMimeData;

namespace VL {

class GenericPreset;
class GenericPresetModel;

/// Adjusts one context-menu action (visibility, enabled or checked state, icon) each time the
/// menu opens, from the index under the pointer (invalid over empty space).
class AbstractActionUpdater : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void updateAction(QAction* action, const QModelIndex& index, QAbstractItemView* view)
        = 0;
};

class GenericPresetView : public QListView {
    Q_OBJECT

public:
    /// Checks the preview-mode action of the view's mode and gives it its pressed icon.
    class AuPreviewModeChecker : public AbstractActionUpdater {
    public:
        using AbstractActionUpdater::AbstractActionUpdater;
        void updateAction(QAction* action, const QModelIndex& index, QAbstractItemView* view)
            override;
    };

    explicit GenericPresetView(QWidget* parent = nullptr);
    ~GenericPresetView() override;

    void setAcceptedDropFormat(const QString& format) { m_acceptedDropFormat = format; }
    QString acceptedDropFormat() const { return m_acceptedDropFormat; }
    void setDragFormat(const QString& format) { m_dragFormat = format; }
    QString dragFormat() const { return m_dragFormat; }

    /// Adds an entry to the context menu; the view becomes the updater's parent.
    QAction* addMenuAction(const QIcon& icon, const QString& text, AbstractActionUpdater* updater);
    void addMenuSeparator();
    QMenu* contextMenu() const { return m_menu; }
    /// Runs every updater for the menu as it would open over `index`, without showing it.
    void updateMenuActions(const QModelIndex& index);

    /// "Small icon view" (0), "Large icon view" (1), "List" (2 and any other value).
    static QString previewModeText(int mode);
    int previewMode() const { return m_previewMode; }
    virtual void setPreviewMode(int mode);
    virtual void restorePreviewMode() {}
    /// Horizontal gap between items, halved around the drop indicator.
    virtual int itemGap() const { return 0; }

    void setSyncSelection(bool on) { m_syncSelection = on; }
    /// Whether the items, each as wide as the main window's preset preview, exceed the view.
    bool isContentWiderThanView() const;

    void setModel(QAbstractItemModel* model) override;

    /// Where an own drag would insert (-1 for none) and the indicator's x in content
    /// coordinates with the top, right and bottom of the item it stands beside.
    int dropRow() const { return m_dropRow; }
    QRect dropIndicator() const;
    QRect externalTargetRect() const { return m_externalTarget; }

    /// The payload under a preset format: the preset's address, big-endian.
    static QByteArray presetReference(const GenericPreset* preset);
    /// The preset a drop refers to: only when `source` is a preset view of this process whose
    /// model lists the referenced preset (compared by address before any use); else null.
    static GenericPreset* referencedPreset(
        const QMimeData* data, const QString& format, const QObject* source);

    /// The drag picture of the item under the press position and its hot spot (null pixmap
    /// without an item); the card of the main window's preview size for a gallery's presets.
    QPixmap dragPixmap(const QModelIndex& index, QPoint* hotSpot) const;
    /// What follows a drag that ended with `action`: a move removes the dragged preset.
    void finishDrag(GenericPreset* dragged, Qt::DropAction action);

signals:
    void previewModeChanged();
    void draggingFinished();
    void menuActivated_ViewList();
    void menuActivated_ViewSmallIcons();
    void menuActivated_ViewLargeIcons();

public slots:
    virtual void updateFadeControls() {}
    void onSelectionChanged(const QModelIndex& current, const QModelIndex& previous);

protected slots:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

    /// The view a drag comes from (`QDropEvent::source`); null for another process.
    virtual QObject* dropSource(const QDropEvent* event) const;
    virtual bool computeDropPosition(int row, int currentRow, const QPoint& point, const QRect& rect);
    GenericPresetModel* presetModel() const;
    QPoint pressPosition() const { return m_pressPosition; }

private:
    /// After a removal: the model's current row, as its own rule chose it, is shown current.
    void endRemoval();
    void clearDrop();
    bool carriesAcceptedFormat(const QMimeData* data) const;

    QString m_acceptedDropFormat;
    QString m_dragFormat;
    QMenu* m_menu;
    std::vector<std::pair<QAction*, AbstractActionUpdater*>> m_actions;
    QRect m_externalTarget;
    int m_previewMode = 0;
    QPoint m_pressPosition;
    int m_dropRow = -1;
    int m_indicatorX = 0;
    int m_indicatorTop = 0;
    int m_indicatorRight = -1;
    int m_indicatorBottom = -1;
    bool m_syncSelection = true;
    /// True while the model takes rows out: the current row moves then without being picked.
    bool m_removingRows = false;
};

/// The base of the preset delegates: a tooltip only for an item whose text does not fit.
class GenericPresetDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

public slots:
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
};

} // namespace VL
