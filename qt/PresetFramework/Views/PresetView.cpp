/*
 * Shows presets as a single scrolling row with two groups of fading controls over it, the arrows
 * and the tool bar. Changes of scroll range, scroll position and current preset, pointer moves and
 * item repaints lead to updateFadeArrows or updateFadeButtons, which work out the wanted state
 * afresh from the scroll bar, the current index and the model. The save and restore buttons and
 * the menu entries only emit the view's signals, so the work itself belongs to the receiver.
 * Setting a model also passes the visible presets to the preview manager, through updateTopList.
 */
#include "PresetView.h"

#include "ActionUpdaters.h"
#include "CachedPixmap.h"
#include "FadeButton.h"
#include "FadeControlSynchronizer.h"
#include "FadeIconWidget.h"
#include "OpacityAnimation.h"
#include "GenericPreset.h"
#include "GenericPresetModel.h"
#include "PresetDelegate.h"
#include "RealTimePreviewManager.h"
#include "VLPluginMainWndBase.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>

namespace VL {

namespace {

/// Cleared by the first strip shown in the process.
bool g_firstShow = true;

QPixmap image(const char* name)
{
    return VL_LoadCachedPixmap(QStringLiteral(":/images/") + QLatin1String(name));
}

/// Whether the pointer lies on `control`'s place, shown or not.
bool pointerOn(const QWidget* control)
{
    return control->rect().contains(control->mapFromGlobal(QCursor::pos()));
}

} // namespace

void __AuModelSyncDisabled::updateAction(
    QAction* action, const QModelIndex& index, QAbstractItemView* view)
{
    auto* presets = view ? qobject_cast<GenericPresetModel*>(view->model()) : nullptr;
    // Without a preset model the settings count as matching, which leaves the action disabled. The
    // index decides visibility only; whether the action is enabled depends on the model's current
    // preset, even if the index is another one.
    const bool matches = presets ? presets->currentMatches() : true;
    const bool valid = index.row() >= 0 && index.column() >= 0 && index.model();
    action->setVisible(valid);
    if (valid)
        action->setEnabled(!matches);
}

PresetView::PresetView(QWidget* parent)
    : GenericPresetView(parent)
{
    setAlternatingRowColors(false);
    setViewMode(QListView::IconMode);
    // Icon mode wraps by default; without this the presets would fill several rows and the
    // horizontal arrows would have nothing to scroll.
    setWrapping(false);
    setSpacing(1);
    // The view has to be the parent: the delegate's paint finds the model through it. A Qt view
    // does not take ownership of its delegate, so the parent is also what deletes it.
    setItemDelegate(new PresetDelegate(this));

    const QPixmap left = image("image_slider_arrow_left.png");
    const QPixmap right = image("image_slider_arrow_right.png");
    const QPixmap save = image("save_preset_hover.png");
    const QPixmap restore = image("restore_preset_hover.png");
    m_leftArrow = new FadeButton(&left, this);
    m_rightArrow = new FadeButton(&right, this);
    m_saveButton = new FadeButton(&save, this);
    m_restoreButton = new FadeButton(&restore, this);
    m_toolBar = new FadeIconWidget(image("preset_toolbar.png"), this);
    // Two faders, because the groups appear for different reasons: the arrows when there is
    // something to scroll, the tool bar when the current preset differs from the settings.
    m_arrowsFader = new FadeControlSynchronizer(this);
    m_toolBarFader = new FadeControlSynchronizer(this);
    m_saveButton->setToolTip(tr("Save current settings to selected preset"));
    m_restoreButton->setToolTip(tr("Reset to last saved state"));
    m_arrowsFader->addControl(m_leftArrow);
    m_arrowsFader->addControl(m_rightArrow);
    m_toolBarFader->addControl(m_saveButton);
    m_toolBarFader->addControl(m_restoreButton);
    m_toolBarFader->addControl(m_toolBar);

    // Adding the buttons to this layout makes m_toolBar their parent, so they move and hide with
    // it. The stretches share the spare width 3 to 2 to 3: of 80 pixels, 30 go to each end and 20
    // between the buttons.
    auto* bar = new QHBoxLayout(m_toolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addStretch(3);
    bar->addWidget(m_restoreButton);
    bar->addStretch(2);
    bar->addWidget(m_saveButton);
    bar->addStretch(3);

    // This layout belongs to the view, not to the viewport, so the arrows keep to the two ends
    // while the items scroll beneath them.
    auto* arrows = new QHBoxLayout(this);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(m_leftArrow);
    arrows->addStretch(1);
    arrows->addWidget(m_rightArrow);

    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &PresetView::updateFadeControls);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &PresetView::updateFadeControls);
    connect(m_leftArrow, &QPushButton::clicked, this, &PresetView::scrollOneStepLeft);
    connect(m_rightArrow, &QPushButton::clicked, this, &PresetView::scrollOneStepRight);
    connect(m_saveButton, &QPushButton::clicked, this, &PresetView::savePresetClicked);
    connect(m_restoreButton, &QPushButton::clicked, this, &PresetView::restorePresetClicked);

    struct Entry {
        const char* icon;
        QString text;
        AbstractActionUpdater* updater;
        void (PresetView::*signal)();
    };
    // An entry without an icon is a separator, and its other fields are not read. Save and restore
    // emit the same signals as the tool bar buttons, so a receiver handles both ways at once.
    const Entry entries[] = {
        { "preset_add_icon@16.png", tr("&Add new"), new AuVisibleWhenEmpty, &PresetView::menuActivated_Add },
        { "edit_icon@16.png", tr("&Edit info"), new ActionInvalidIndexInvisible, &PresetView::menuActivated_Edit },
        { "preset_remove_icon@16.png", tr("&Remove"), new ActionInvalidIndexInvisible,
            &PresetView::menuActivated_Remove },
        { nullptr, QString(), nullptr, nullptr },
        { "save_preset@16.png", tr("&Save settings"), new __AuModelSyncDisabled, &PresetView::savePresetClicked },
        { "restore_preset@16.png", tr("Res&tore settings"), new __AuModelSyncDisabled,
            &PresetView::restorePresetClicked },
    };
    for (const Entry& entry : entries) {
        if (!entry.icon) {
            addMenuSeparator();
            continue;
        }
        QAction* action = addMenuAction(QIcon(image(entry.icon)), entry.text, entry.updater);
        connect(action, &QAction::triggered, this, entry.signal);
    }
    setDragFormat(QStringLiteral("vl-preset"));
}

void PresetView::setPopupMode(bool on)
{
    // Pop-up mode neither starts drags nor takes drops; leaving it turns both on again.
    setDragDropMode(on ? QAbstractItemView::NoDragDrop : QAbstractItemView::DragDrop);
    setDragEnabled(!on);
    m_popupMode = on;
}

void PresetView::setModel(QAbstractItemModel* model)
{
    // Compared before the base call, after which model() would already return the new one.
    const bool another = model != this->model();
    GenericPresetView::setModel(model);
    // Another gallery's presets are shown from their first: the scroll position was the old
    // gallery's.
    if (another) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    }
    // Connected after the base call, since a view gets a new selection model with a new model. The
    // unique connection keeps a repeated call with the same model from running the slot twice per
    // change.
    if (selectionModel())
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            &PresetView::updateFadeControls, Qt::UniqueConnection);
    if (auto* presets = qobject_cast<GenericPresetModel*>(model))
        connect(presets, &GenericPresetModel::presetRemoved, this, &PresetView::onPresetRemoved,
            Qt::UniqueConnection);
    updateTopList();
}

void PresetView::updateFadeControls()
{
    if (m_popupMode)
        return;
    updateFadeArrows();
    updateFadeButtons();
}

void PresetView::updateFadeArrows()
{
    const QScrollBar* bar = horizontalScrollBar();
    // With a range of 0 to 300, only the right arrow is enabled at 0 and only the left one at 300.
    // An arrow at its end is disabled rather than faded, as the two fade as one group.
    m_leftArrow->setEnabled(bar->value() > bar->minimum());
    m_rightArrow->setEnabled(bar->value() < bar->maximum());
    if (bar->minimum() >= bar->maximum() || state() == QAbstractItemView::DraggingState)
        m_arrowsFader->fadeOut();
    else
        // An arrow under the pointer stays: a click on it scrolls, and the arrow the user is
        // about to click again must not fade out under the pointer. The pointer's place is
        // asked for, as an arrow shown again under a resting pointer is told of no entry.
        m_arrowsFader->fadeIn(!pointerOn(m_leftArrow) && !pointerOn(m_rightArrow));
}

void PresetView::updateFadeButtons()
{
    const QModelIndex current = currentIndex();
    GenericPresetModel* presets = presetModel();
    const QRect item = current.isValid() ? visualRect(current) : QRect();
    // There is nothing to save or restore without a current preset, or while the settings match
    // it, and an item without an area gives the bar no place.
    if (!current.isValid() || !presets || presets->currentMatches() || item.width() <= 0
        || item.height() <= 0) {
        m_toolBarFader->fadeOut();
        return;
    }
    m_toolBar->hide();
    // Placed again on each call, since scrolling or another current preset moves the item. With
    // the item's right edge at 179 and a bar 50 wide, the bar's left edge goes to 125.
    m_toolBar->move(item.right() - m_toolBar->width() - 4, item.top() + 4);
    m_toolBar->show();
    // The pointer is mapped to the viewport because visualRect answers in viewport coordinates.
    const bool overItem = item.contains(viewport()->mapFromGlobal(QCursor::pos()));
    m_toolBarFader->fadeIn(!overItem);
}

void PresetView::scrollOneStepLeft()
{
    // triggerAction keeps the value within the range, and the valueChanged it causes updates the
    // arrows.
    horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
}

void PresetView::scrollOneStepRight()
{
    horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

// QAbstractItemView::update is not virtual, so a call through a base pointer repaints the item
// without updating the tool bar.
void PresetView::update(const QModelIndex& index)
{
    QAbstractItemView::update(index);
    updateFadeButtons();
}

void PresetView::repaintPreset(GenericPreset* preset)
{
    GenericPresetModel* presets = presetModel();
    if (!preset || !presets)
        return;
    // Looked up by address before the preset is touched: it may have been removed since.
    const int row = presets->indexOf(preset);
    const QModelIndex index = row >= 0 ? presets->index(row, 0) : QModelIndex();
    if (!index.isValid())
        return;
    QAbstractItemView::update(index);
    updateFadeButtons();
}

void PresetView::updateTopList()
{
    GenericPresetModel* presets = presetModel();
    if (!presets)
        return;
    const QRect area = viewport()->geometry();
    QList<GenericPreset*> top;
    // Walks from the last row back and stops at the limit: with rows 0 to 99 all visible, rows 99
    // down to 36 are sent, in that order.
    for (int row = presets->rowCount() - 1; row >= 0 && top.size() < kMaxTopPresets; --row) {
        const QModelIndex index = presets->index(row, 0);
        if (visualRect(index).intersects(area))
            top.append(presets->preset(index));
    }
    if (!top.isEmpty())
        prioritizePresets(top);
}

void PresetView::prioritizePresets(const QList<GenericPreset*>& presets)
{
    VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    // Without a main window or a preview manager the request is dropped.
    if (RealTimePreviewManager* manager = window ? window->getPreviewManager() : nullptr)
        manager->prioritizePresets(presets);
}

void PresetView::onPresetRemoved()
{
    // The model decides which preset is current after a removal, and the view follows it. The
    // model is asked for now, not taken from the signal's sender.
    if (GenericPresetModel* presets = presetModel())
        setCurrentIndex(presets->currentIndex());
}

bool PresetView::event(QEvent* event)
{
    // A control still transparent, or faded in a moment ago, may lie where the pointer comes:
    // the strip shows its controls all the same.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
        updateFadeControls();
    return GenericPresetView::event(event);
}

void PresetView::showEvent(QShowEvent* event)
{
    // The flag is shared by the whole process, so only the first strip shown asks for previews
    // here; the others ask when their model is set.
    if (g_firstShow) {
        g_firstShow = false;
        updateTopList();
    }
    GenericPresetView::showEvent(event);
}

} // namespace VL
