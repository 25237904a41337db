#include "PresetsFrame.h"

#include "ComboPopup.h"
#include "EG_Preset.h"
#include "PanelHelpers_p.h"
#include "PresetModel.h"
#include "PresetView.h"
#include "VantorelStyle.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace VL {

PresetsFrame::PresetsFrame(QWidget* parent)
    : VLFrame(parent)
{
    QVBoxLayout* column = VL_MakeFlatColumn();

    m_strip = new PresetView(this);
    m_strip->setObjectName(QStringLiteral("pstView"));
    // Its scroll bars were polished while the view was built, before the sheet's rules for
    // the named view could match them.
    VL_RepolishTree(m_strip);
    connect(m_strip, &PresetView::savePresetClicked, this, &PresetsFrame::savePreset);
    connect(m_strip, &PresetView::restorePresetClicked, this, &PresetsFrame::restorePreset);
    connect(m_strip, &PresetView::menuActivated_Add, this, &PresetsFrame::addPreset);
    connect(m_strip, &PresetView::menuActivated_Edit, this, &PresetsFrame::editPreset);
    connect(m_strip, &PresetView::menuActivated_Remove, this, &PresetsFrame::removePreset);
    RealTimePreviewManager* previews = VL_WindowPreviewManager();
    if (previews) {
        connect(
            previews, &RealTimePreviewManager::previewUpdated, m_strip, &PresetView::repaintPreset);
        connect(
            previews, &RealTimePreviewManager::initialized, m_strip, &PresetView::updateTopList);
    }
    column->addWidget(m_strip);
    setLayout(column);

    // Only the combo's drop-down list is ever seen.
    m_popup = new ComboPopup(this);
    m_popup->setObjectName(QStringLiteral("presetsPopup"));
    m_popup->hide();

    m_popupView = new PresetView;
    m_popupView->setObjectName(QStringLiteral("presetsPopupView"));
    // Choosing in the grid goes through the combo box, never straight into the model.
    m_popupView->setSyncSelection(false);
    m_popupView->setWrapping(true);
    m_popupView->setPopupMode(true);
    if (previews)
        connect(previews, &RealTimePreviewManager::previewUpdated, m_popupView,
            &PresetView::repaintPreset);
    connect(m_popup, &ComboPopup::popupToggled, this, &PresetsFrame::popupToggled);
    m_popup->addItem(QString());
    m_popup->setView(m_popupView);
}

void PresetsFrame::resizeEvent(QResizeEvent* event)
{
    VLFrame::resizeEvent(event);
    // The list drops down along the strip's top edge, as wide as the frame.
    m_popup->setGeometry(1, m_strip->y(), width() - 2, 1);
    emit frameUpdated(m_strip);
}

void PresetsFrame::setModel(PresetModel* model)
{
    if (model == m_strip->model() && model == m_model)
        return;
    QItemSelectionModel* oldSelection = m_strip->selectionModel();
    // Cut first, so that clearing the old model's current row reaches nothing here.
    if (oldSelection)
        disconnect(oldSelection, nullptr, this, nullptr);
    if (QItemSelectionModel* popupSelection = m_popupView->selectionModel())
        disconnect(popupSelection, nullptr, this, nullptr);
    disconnect(
        m_popup, &ComboPopup::currentIndexChanged, this, &PresetsFrame::onPopupSelectionChanged);
    if (m_model) {
        disconnect(m_model, nullptr, this, nullptr);
        m_model->setCurrent(QModelIndex(), true);
    }

    m_removing = false;
    // Heard before the strip and the list hear of it: what they do while the rows go out
    // loads no preset.
    if (model)
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this] { m_removing = true; });
    m_strip->setModel(model);
    m_model = model;
    // The view made a new selection model; the old one was its child and is no longer used.
    if (oldSelection && oldSelection != m_strip->selectionModel())
        delete oldSelection;

    if (model) {
        connect(model, &PresetModel::modelUpdated, this, &PresetsFrame::onModelUpdated);
        connect(m_strip->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PresetsFrame::onSelectionChanged);
    }
    {
        // The combo box reports nothing while it takes the new list.
        const QSignalBlocker blocker(m_popup);
        if (model)
            m_popup->setModel(model);
        else
            m_popup->setModel(new QStandardItemModel(m_popup));
    }
    connect(
        m_popup, &ComboPopup::currentIndexChanged, this, &PresetsFrame::onPopupSelectionChanged);
    updateFrame();
}

void PresetsFrame::onModelUpdated()
{
    // A removal ends with the model's update, heard after the strip's: the strip shows the
    // preset the model keeps current by then.
    m_removing = false;
    updateFrame();
}

void PresetsFrame::updateFrame()
{
    QItemSelectionModel* selection = m_strip->selectionModel();
    if (m_model && selection && !selection->selectedIndexes().isEmpty()) {
        const QModelIndex index = selection->selectedIndexes().first();
        m_model->setCurrent(index, true);
        m_model->updateCurrentMatch();
        m_strip->update(index);
        m_popup->setCurrentIndex(index.row());
    }
    emit frameUpdated(m_strip);
}

void PresetsFrame::onSelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    // A removal moves the current row to the preset the model keeps current: that preset is
    // shown, not picked, and the model's update after the removal brings the frame up to date.
    if (!m_model || m_removing)
        return;
    if (!selected.indexes().isEmpty())
        emit selectionChanged(
            qobject_cast<EG_Preset*>(m_model->preset(selected.indexes().first())));
    updateFrame();
}

void PresetsFrame::onPopupSelectionChanged(int row)
{
    if (!m_model || m_removing)
        return;
    const QModelIndex index = m_model->index(row, 0);
    if (index.isValid())
        m_strip->setCurrentIndex(index);
}

void PresetsFrame::showPopup(bool show)
{
    if (!show || !isVisible() || !m_popupView->model() || m_popupView->model()->rowCount() == 0)
        return;
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance())
        if (window->mapFromGlobal(mapToGlobal(QPoint(0, 0))).y() < 0)
            return;
    m_popupView->setFixedWidth(m_popup->width());
    m_popupView->setWrapping(true);
    // The rows are placed for that width before the last one is measured.
    m_popupView->doItemsLayout();
    const int rows = m_popupView->model()->rowCount();
    const QModelIndex last = m_popupView->model()->index(rows - 1, 0);
    int height = m_popupView->visualRect(last).bottom() + 5;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        height = std::min(height, screen->availableGeometry().height());
    m_popupView->setFixedHeight(height);
    // Any choice, the current row included, is then a change the combo box reports.
    m_popup->setCurrentIndex(-1);
    m_popup->showPopup();
}

void PresetsFrame::addPreset()
{
    if (m_model)
        m_model->createWithDialog(tr("Add preset"), true, this);
}

void PresetsFrame::editPreset()
{
    if (m_model)
        m_model->editCurrentWithDialog(tr("Edit preset info"), true, this);
}

void PresetsFrame::removePreset()
{
    if (m_model && m_strip->currentIndex().isValid())
        m_model->removeCurrentConfirmed(tr("Confirm deletion"), this);
}

void PresetsFrame::savePreset()
{
    if (!m_model)
        return;
    GenericPreset* preset = m_model->preset(m_strip->currentIndex());
    if (!preset)
        return;
    if (m_model->updatePreset(preset))
        if (RealTimePreviewManager* previews = VL_WindowPreviewManager())
            previews->updatePreset(preset);
    updateFrame();
}

void PresetsFrame::restorePreset()
{
    if (!m_model || !m_strip->currentIndex().isValid())
        return;
    emit selectionChanged(qobject_cast<EG_Preset*>(m_model->preset(m_strip->currentIndex())));
    updateFrame();
}

} // namespace VL
