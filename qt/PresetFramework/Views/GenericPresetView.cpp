/*
 * Shows the rows of a preset model, keeps the view's current row and the model's current preset in
 * step, and lets presets be dragged within the list or between views. A left press stores the
 * position that the drag threshold, the dragged item and its picture are all worked out from.
 * While an own drag hovers, dragMoveEvent stores an insertion row and indicator, which paintEvent
 * draws and dropEvent turns into a move. The drag's final action then goes to finishDrag, which
 * removes the preset on a move. Context-menu entries are adjusted by their updaters just before
 * the menu opens.
 */
#include "GenericPresetView.h"

#include "CachedPixmap.h"
#include "GenericPreset.h"
#include "GenericPresetModel.h"
#include "PresetDelegate.h"
#include "PresetModel.h"
#include "VLPluginMainWndBase.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace VL {

namespace {

// Without a main window the fixed 180 by 149 stands in, so the width estimate and the drag card
// still have a size.
QSize mainWindowPreviewSize()
{
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance())
        return window->getParams().presetPreviewSize;
    return QSize(180, 149);
}

} // namespace

void GenericPresetView::AuPreviewModeChecker::updateAction(
    QAction* action, const QModelIndex&, QAbstractItemView* view)
{
    // The action is recognised by its text alone, so a menu entry must be created with exactly the
    // string previewModeText() returns. A text that matches neither the list nor the small icons
    // gets the large-icon picture.
    auto* presetView = qobject_cast<GenericPresetView*>(view);
    if (!action || !presetView)
        return;
    const QString text = action->text();
    const bool checked = text == GenericPresetView::previewModeText(presetView->previewMode());
    action->setChecked(checked);
    QString name;
    if (text == GenericPresetView::previewModeText(2))
        name = QStringLiteral("preview_list");
    else if (text == GenericPresetView::previewModeText(0))
        name = QStringLiteral("preview_icons_small");
    else
        name = QStringLiteral("preview_icons_large");
    if (checked)
        name += QStringLiteral("_pressed");
    action->setIcon(QIcon(VL_LoadCachedPixmap(QStringLiteral(":/images/") + name + QStringLiteral(".png"))));
}

GenericPresetView::GenericPresetView(QWidget* parent)
    : QListView(parent)
    , m_menu(new QMenu(this))
{
    setAlternatingRowColors(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setMovement(QListView::Snap);
    setResizeMode(QListView::Adjust);
    setDropIndicatorShown(true);
    // With tracking on, mouseMoveEvent also runs while no button is held, so updateFadeControls()
    // follows a hovering pointer.
    setMouseTracking(true);
}

GenericPresetView::~GenericPresetView() = default;

QAction* GenericPresetView::addMenuAction(
    const QIcon& icon, const QString& text, AbstractActionUpdater* updater)
{
    QAction* action = m_menu->addAction(icon, text);
    if (updater)
        updater->setParent(this);
    // The menu owns the action and this view owns the updater. A null updater is stored too, and
    // updateMenuActions() skips it.
    m_actions.emplace_back(action, updater);
    return action;
}

void GenericPresetView::addMenuSeparator()
{
    m_menu->addSeparator();
}

void GenericPresetView::updateMenuActions(const QModelIndex& index)
{
    for (const auto& [action, updater] : m_actions) {
        if (updater)
            updater->updateAction(action, index, this);
    }
}

QString GenericPresetView::previewModeText(int mode)
{
    // The texts are translated once, on the first call, and stay as they are for the rest of the
    // process.
    static const QString texts[3] = { tr("Small icon view"), tr("Large icon view"), tr("List") };
    return mode == 0 || mode == 1 ? texts[mode] : texts[2];
}

// Modes 0 and 1 wrap in icon mode; other values give an unwrapped list. Wrapping and view mode are
// touched only when they differ, but the layout is redone on each call. The signal goes out last,
// and only for a changed mode, so its receivers find the new layout in place.
void GenericPresetView::setPreviewMode(int mode)
{
    const int old = m_previewMode;
    m_previewMode = mode;
    const bool wrapping = mode == 0 || mode == 1;
    if (isWrapping() != wrapping)
        setWrapping(wrapping);
    const ViewMode wanted = wrapping ? QListView::IconMode : QListView::ListMode;
    if (viewMode() != wanted)
        setViewMode(wanted);
    doItemsLayout();
    if (currentIndex().isValid())
        setCurrentIndex(currentIndex());
    if (old != mode)
        emit previewModeChanged();
}

bool GenericPresetView::isContentWiderThanView() const
{
    if (!model())
        return false;
    // This is an estimate from the row count, not from laid-out items: 5 rows of 180 need 900
    // pixels, which exceeds a view of 800. An exact fit does not count as wider.
    return model()->rowCount(rootIndex()) * mainWindowPreviewSize().width() > width();
}

// Null without a model or with one of another type, so callers test the result before use.
GenericPresetModel* GenericPresetView::presetModel() const
{
    return qobject_cast<GenericPresetModel*>(model());
}

void GenericPresetView::setModel(QAbstractItemModel* model)
{
    // The old model is read first because the base call replaces it. That call also provides the
    // selection model for the new one, so it has to come before selectionModel() is connected
    // below.
    QAbstractItemModel* previous = this->model();
    QListView::setModel(model);
    // A replaced model (a palette panel shows another palette) no longer drives this view.
    if (previous && previous != model)
        disconnect(previous, nullptr, this, nullptr);
    auto* presets = qobject_cast<GenericPresetModel*>(model);
    if (!presets)
        return;
    connect(presets, &GenericPresetModel::currentChanged, this, &GenericPresetView::setCurrentIndex,
        Qt::UniqueConnection);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
        &GenericPresetView::onSelectionChanged);
    // The model's update closes a removal, after it has chosen its current preset.
    connect(presets, &GenericPresetModel::modelUpdated, this, &GenericPresetView::endRemoval,
        Qt::UniqueConnection);
    // A removal begun under the replaced model must not keep selection changes silent under this
    // one.
    m_removingRows = false;
    setCurrentIndex(presets->currentIndex());
}

void GenericPresetView::onSelectionChanged(const QModelIndex& current, const QModelIndex& previous)
{
    GenericPresetModel* presets = presetModel();
    // While rows go out the current row moves without being chosen: the model hears of it
    // without telling anyone, and keeps the row its own rule picks.
    if (m_syncSelection && presets)
        presets->setCurrent(current, current != previous && !m_removingRows);
}

void GenericPresetView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // Set before the base call, because the base may move the current index at once and
    // onSelectionChanged() must already see the flag.
    m_removingRows = true;
    // Taken before the base can move it. It still names an existing row when handed back below, as
    // the model has only announced the removal. This is done only when the current row is the
    // single row going out.
    const QModelIndex remembered = currentIndex();
    QListView::rowsAboutToBeRemoved(parent, start, end);
    GenericPresetModel* presets = presetModel();
    // The base may have moved the current index to a neighbour, which told the model; the
    // model's own choice after the removal is restored by giving its index back silently.
    if (remembered.isValid() && start == end && remembered.row() == start
        && remembered.parent() == parent && m_syncSelection && presets)
        presets->setCurrent(remembered, false);
}

void GenericPresetView::endRemoval()
{
    // An update of the model that follows no removal leaves the current row alone.
    if (!m_removingRows)
        return;
    // The current row set while the rows went out may have gone with them.
    GenericPresetModel* presets = presetModel();
    if (presets && m_syncSelection && presets->currentIndex() != currentIndex())
        setCurrentIndex(presets->currentIndex());
    // Cleared last, so that the setCurrentIndex() above still reaches the model as a silent
    // change.
    m_removingRows = false;
}

void GenericPresetView::mousePressEvent(QMouseEvent* event)
{
    // Only the left button moves the stored position, since startDrag() and the hot spot are
    // computed from it.
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
    updateFadeControls();
    QListView::mousePressEvent(event);
}

void GenericPresetView::mouseMoveEvent(QMouseEvent* event)
{
    // Enters the dragging state before the base runs, as the base starts a drag from that state.
    // The distance is the sum of both axes: with a threshold of 10, a move of 6 across and 4 down
    // is enough.
    if ((event->buttons() & Qt::LeftButton) && indexAt(m_pressPosition).isValid()
        && state() != QAbstractItemView::DraggingState
        && (event->position().toPoint() - m_pressPosition).manhattanLength()
            >= QApplication::startDragDistance())
        setState(QAbstractItemView::DraggingState);
    updateFadeControls();
    QListView::mouseMoveEvent(event);
}

void GenericPresetView::leaveEvent(QEvent* event)
{
    updateFadeControls();
    QListView::leaveEvent(event);
}

void GenericPresetView::resizeEvent(QResizeEvent* event)
{
    updateFadeControls();
    QListView::resizeEvent(event);
}

void GenericPresetView::paintEvent(QPaintEvent* event)
{
    // The items are painted first so that the indicator lies on top of them.
    QListView::paintEvent(event);
    if (m_dropRow < 0)
        return;
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    const QRect area = viewport()->geometry();
    // The indicator's x is kept in content coordinates, so scrolling is taken off here: 500 with
    // an offset of 300 is drawn at 200. Clamping keeps it visible when it falls just outside an
    // edge.
    const int x = std::clamp(m_indicatorX - horizontalOffset(), area.left(), area.right());
    const int top = m_indicatorTop;
    const int bottom = m_indicatorBottom;
    const QColor colour(155, 155, 175, 192);
    painter.setPen(colour);
    painter.setBrush(colour);
    // Two triangles joined by a stem: for top 0 and bottom 100, the upper one points down to 4,
    // the line runs to 96 and the lower one widens to 100.
    QPainterPath path;
    path.moveTo(x, top + 4);
    path.lineTo(x - 4, top);
    path.lineTo(x + 4, top);
    path.lineTo(x, top + 4);
    path.lineTo(x, bottom - 4);
    path.lineTo(x - 4, bottom);
    path.lineTo(x + 4, bottom);
    path.lineTo(x, bottom - 4);
    path.closeSubpath();
    if (path.intersects(QRectF(event->rect())))
        painter.drawPath(path);
}

void GenericPresetView::contextMenuEvent(QContextMenuEvent* event)
{
    // The updaters must run before exec(), which returns only once the menu has closed.
    updateMenuActions(indexAt(event->pos()));
    m_menu->exec(event->globalPos());
}

QRect GenericPresetView::dropIndicator() const
{
    // After clearDrop() the corners are (0, 0) and (-1, -1), which makes a null rectangle.
    return QRect(QPoint(m_indicatorX, m_indicatorTop), QPoint(m_indicatorRight, m_indicatorBottom));
}

void GenericPresetView::clearDrop()
{
    m_dropRow = -1;
    m_indicatorX = 0;
    m_indicatorTop = 0;
    m_indicatorRight = -1;
    m_indicatorBottom = -1;
}

bool GenericPresetView::carriesAcceptedFormat(const QMimeData* data) const
{
    // With no accepted format set, drops from other views are refused.
    return !m_acceptedDropFormat.isEmpty() && data && data->hasFormat(m_acceptedDropFormat);
}

QByteArray GenericPresetView::presetReference(const GenericPreset* preset)
{
    QByteArray bytes;
    // The address is widened to 64 bits, so the payload is 8 bytes whatever the pointer size.
    // referencedPreset() must read the same type with the same stream defaults.
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << static_cast<qint64>(reinterpret_cast<quintptr>(preset));
    return bytes;
}

GenericPreset* GenericPresetView::referencedPreset(
    const QMimeData* data, const QString& format, const QObject* source)
{
    // The address means something only inside this process: it is trusted only when the drag
    // comes from one of our preset views and that view's model lists the very preset.
    const auto* view = qobject_cast<const GenericPresetView*>(source);
    if (!data || !view || !data->hasFormat(format))
        return nullptr;
    const GenericPresetModel* presets = view->presetModel();
    if (!presets)
        return nullptr;
    QDataStream stream(data->data(format));
    qint64 address = 0;
    stream >> address;
    // A payload that is too short sets the stream's status, and a zero address stands for no
    // preset.
    if (stream.status() != QDataStream::Ok || address == 0)
        return nullptr;
    // The number is never turned back into a pointer. What is returned comes from the model's own
    // rows, so a preset no longer listed there yields null.
    for (int row = 0; row < presets->rowCount(); ++row) {
        GenericPreset* preset = presets->preset(row);
        if (static_cast<qint64>(reinterpret_cast<quintptr>(preset)) == address)
            return preset;
    }
    return nullptr;
}

void GenericPresetView::dragEnterEvent(QDragEnterEvent* event)
{
    if (carriesAcceptedFormat(event->mimeData())) {
        event->acceptProposedAction();
        return;
    }
    // The base sets its own verdict on the event, so it runs first and is overruled below: only a
    // drag from this very view is let in, as a move.
    QListView::dragEnterEvent(event);
    if (dropSource(event) == this && dragDropMode() == QAbstractItemView::DragDrop) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void GenericPresetView::dragMoveEvent(QDragMoveEvent* event)
{
    QListView::dragMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    if (carriesAcceptedFormat(event->mimeData())) {
        const QModelIndex index = indexAt(pos);
        if (index.isValid()) {
            const QRect rect = visualRect(index);
            // The old and new target are repainted together, so the highlight leaves one as it
            // appears on the other.
            viewport()->update(m_externalTarget.isValid() ? rect.united(m_externalTarget) : rect);
            m_externalTarget = rect;
        } else {
            viewport()->update(m_externalTarget);
            m_externalTarget = QRect();
        }
        // The current item does not take the drop, nor does empty space.
        if (index.isValid() && index != currentIndex())
            event->acceptProposedAction();
        else
            event->ignore();
        return;
    }
    m_externalTarget = QRect();
    if (dropSource(event) != this) {
        event->ignore();
        return;
    }
    // The height is fixed at the middle of the view, so only the horizontal position decides; a
    // view 150 pixels high gives 74. The pointer may therefore stray up or down without losing the
    // item.
    const QPoint p(pos.x(), (rect().bottom() - rect().top()) / 2);
    const int current = currentIndex().row();
    const QModelIndex under = indexAt(p);
    if (under.isValid()) {
        computeDropPosition(under.row(), current, p, visualRect(under));
    } else {
        // The pointer may be in the gap before an item, so one gap further right is tried. Past
        // the last item this finds nothing either, and the drop goes to the end of the list.
        const QPoint q = p + QPoint(itemGap(), 0);
        const QModelIndex next = indexAt(q);
        if (next.isValid()) {
            computeDropPosition(next.row(), current, q, visualRect(next));
        } else {
            const int rows = model() ? model()->rowCount(rootIndex()) : 0;
            const QModelIndex last = rows > 0 ? model()->index(rows - 1, 0, rootIndex()) : QModelIndex();
            const QRect lastRect = visualRect(last);
            // Inserting at the end is offered only if the last item is not the current one, which
            // is there already.
            if (lastRect.isValid() && last.row() != current && p.x() >= 0) {
                m_dropRow = rows;
                m_indicatorX = lastRect.right() + horizontalOffset() + 1;
                m_indicatorTop = lastRect.top();
                m_indicatorRight = lastRect.right();
                m_indicatorBottom = lastRect.bottom();
            } else {
                clearDrop();
            }
        }
    }
    // An own drag is accepted even where nothing would be inserted; dropEvent() then sees a row of
    // -1 and moves nothing.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    viewport()->update();
}

QObject* GenericPresetView::dropSource(const QDropEvent* event) const
{
    return event->source();
}

bool GenericPresetView::computeDropPosition(
    int row, int currentRow, const QPoint& point, const QRect& rect)
{
    m_indicatorTop = rect.top();
    m_indicatorRight = rect.right();
    m_indicatorBottom = rect.bottom();
    // For an item from 100 to 199, scrolled by 50 with a gap of 10, the middle is 149. A pointer
    // at 140 inserts before it with the indicator at 100 + 50 - 5 - 1 = 144; one at 160 inserts
    // after it at 199 + 50 + 5 + 1 = 255.
    const int middle = (rect.left() + rect.right()) / 2;
    const int scroll = horizontalScrollBar()->value();
    const int gap = itemGap();
    if (point.x() < middle) {
        m_dropRow = row;
        m_indicatorX = rect.left() + scroll - gap / 2 - 1;
    } else {
        m_dropRow = row + 1;
        m_indicatorX = rect.right() + scroll + gap / 2 + 1;
    }
    // Both sides of the current item leave the order unchanged: with row 3 current, positions 3
    // and 4 are turned down.
    if (m_dropRow == currentRow || m_dropRow == currentRow + 1) {
        clearDrop();
        return false;
    }
    return true;
}

void GenericPresetView::dragLeaveEvent(QDragLeaveEvent* event)
{
    clearDrop();
    QListView::dragLeaveEvent(event);
}

void GenericPresetView::dropEvent(QDropEvent* event)
{
    GenericPresetModel* presets = presetModel();
    if (dropSource(event) == this) {
        if (m_dropRow >= 0 && presets) {
            // The drop row counts positions while the dragged row is still in the list, so a move
            // down is one shorter: from 1 to position 4 is 2 rows, while from 4 up to 1 is 3.
            const int d = m_dropRow;
            const int c = currentIndex().row();
            if (d > c)
                presets->moveDown(c, d - c - 1);
            else
                presets->moveUp(c, c - d);
        }
        // Reporting no action keeps finishDrag() from seeing a move and removing the preset that
        // was just reordered.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        clearDrop();
        return;
    }
    clearDrop();
    QListView::dropEvent(event);
    // The base's outcome is discarded; only a copy actually added below restores an action.
    event->setDropAction(Qt::IgnoreAction);
    bool added = false;
    if (carriesAcceptedFormat(event->mimeData()) && presets) {
        GenericPreset* dropped
            = referencedPreset(event->mimeData(), m_acceptedDropFormat, dropSource(event));
        const QModelIndex index = indexAt(event->position().toPoint());
        if (dropped && index.isValid()) {
            // The copy goes into the child model of the preset under the pointer if it has one,
            // otherwise into this view's own model.
            GenericPreset* target = presets->preset(index);
            GenericPresetModel* into = target ? target->childModel() : nullptr;
            added = (into ? into : presets)->addCopy(dropped, true);
        }
    }
    if (added) {
        // The source view receives this action from its drag, and a move makes it remove its
        // original.
        event->setDropAction(event->proposedAction());
        event->accept();
    } else {
        event->ignore();
    }
    m_externalTarget = QRect();
    viewport()->update();
}

QPixmap GenericPresetView::dragPixmap(const QModelIndex& index, QPoint* hotSpot) const
{
    if (!index.isValid())
        return QPixmap();
    // Models other than a PresetModel get a stock picture, and the hot spot is left as the caller
    // set it.
    if (!qobject_cast<PresetModel*>(model()))
        return VL_LoadCachedPixmap(QStringLiteral(":/images/drop_pix.png"));
    const QSize size = mainWindowPreviewSize();
    QPixmap card(size);
    card.fill(Qt::transparent);
    {
        QPainter painter(&card);
        painter.setPen(Qt::NoPen);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(80, 80, 80));
        painter.drawRoundedRect(QRect(QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1)), 10, 10);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = card.rect();
        // The delegate lives on the stack and leaves its parent's children when the block ends, so
        // the view never deletes it.
        PresetDelegate delegate(const_cast<GenericPresetView*>(this));
        delegate.paint(&painter, option, index);
    }
    // Fading the finished card in a second pass makes it evenly translucent; opacity in the first
    // pass would let the background show through what is painted over it.
    QPixmap faded(size);
    faded.fill(Qt::transparent);
    {
        QPainter painter(&faded);
        painter.setOpacity(0.6);
        painter.drawPixmap(0, 0, card);
    }
    if (hotSpot)
        *hotSpot = m_pressPosition - visualRect(index).topLeft();
    return faded;
}

void GenericPresetView::startDrag(Qt::DropActions)
{
    GenericPresetModel* presets = presetModel();
    // The item is looked up at the press position, as the pointer has moved on by the time the
    // drag starts.
    const QModelIndex index = indexAt(m_pressPosition);
    if (!presets || !index.isValid())
        return;
    GenericPreset* dragged = presets->preset(index);
    auto* data = new QMimeData;
    data->setData(m_dragFormat, presetReference(dragged));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    QPoint hotSpot;
    const QPixmap pixmap = dragPixmap(index, &hotSpot);
    drag->setPixmap(pixmap);
    if (qobject_cast<PresetModel*>(presets))
        drag->setHotSpot(hotSpot);
    // exec() returns only when the drag is over, so the model may have changed in between.
    finishDrag(dragged, drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction));
}

void GenericPresetView::finishDrag(GenericPreset* dragged, Qt::DropAction action)
{
    GenericPresetModel* presets = presetModel();
    if (action == Qt::MoveAction && presets) {
        // The row is looked up afresh because rows may have shifted during the drag; a preset that
        // is gone gives a negative row and nothing is removed.
        const int row = presets->indexOf(dragged);
        if (row >= 0)
            presets->removePreset(row); // the model keeps removed presets
    }
    // Runs for every outcome, including a cancelled drag, so no indicator is left behind.
    clearDrop();
    emit draggingFinished();
    viewport()->update();
}

bool GenericPresetDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
    const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const int needed = QFontMetrics(option.font).size(Qt::TextSingleLine, text).width();
    // In an item 100 pixels wide, a text of 97 counts as fitting and shows no tooltip, while one
    // of 98 does.
    if (needed < option.rect.width() - 2) {
        event->ignore();
        return false;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace VL
