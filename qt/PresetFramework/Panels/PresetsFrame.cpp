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
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QWindow>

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
    // The drop-down lies on the screen of the frame, inside what that screen leaves free.
    const QScreen* screen = m_popup->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const QRect free = screen != nullptr ? screen->availableGeometry() : QRect();
    QWidget* container = m_popupView->parentWidget();
    // What the drop-down adds around the grid: its frame, margins and the scroll arrows it
    // shows, and the window frame the platform draws around it (measured again once open).
    const auto frame = [&] {
        const QWindow* handle = container->windowHandle();
        return handle != nullptr && container->isVisible() ? handle->frameMargins() : QMargins();
    };
    const auto around = [&] {
        const QMargins outer = frame();
        return (container->minimumSizeHint() - m_popupView->minimumSize()).expandedTo(QSize(0, 0))
            + QSize(outer.left() + outer.right(), outer.top() + outer.bottom());
    };
    // The grid as many whole columns wide as the strip's width holds and as high as its rows,
    // as far as the screen allows.
    const auto fit = [&](QSize chrome) {
        int width = m_popup->width();
        if (free.isValid())
            width = std::min(width, free.width() - chrome.width());
        width = std::max(width, 1);
        const int rows = m_popupView->model()->rowCount();
        const int spacing = m_popupView->spacing();
        const auto item = [this](int row) {
            return m_popupView->visualRect(m_popupView->model()->index(row, 0));
        };
        // The rows placed for a grid `wide` pixels wide, from the top; the columns they take
        // and the right edge of the last one.
        struct Columns {
            int count = 0;
            int right = 0;
        };
        const auto layOut = [&](int wide) {
            m_popupView->setFixedWidth(wide);
            m_popupView->setWrapping(true);
            m_popupView->doItemsLayout();
            m_popupView->scrollToTop();
            Columns columns;
            const int top = item(0).top();
            for (int row = 0; row < rows; ++row) {
                const QRect at = item(row);
                columns.right = std::max(columns.right, at.right());
                if (at.top() == top)
                    ++columns.count;
            }
            return columns;
        };
        // The last row, the spacing below it and the grid's frame.
        const auto rowsHeight
            = [&] { return item(rows - 1).bottom() + 1 + spacing + 2 * m_popupView->frameWidth(); };
        // No scroll bar for rows that fit, so none is set aside beside the columns; rows that do
        // not fit have one from the start, so that the columns are placed beside it.
        m_popupView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Columns columns = layOut(width);
        int height = rowsHeight();
        const bool scrolls = free.isValid() && height > free.height() - chrome.height();
        if (scrolls) {
            m_popupView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            columns = layOut(width);
            height = free.height() - chrome.height();
        }
        // Right of the last column the grid's spacing and one pixel (the view wraps an item
        // that would end on the viewport's last pixel), then the grid's frame and scroll bar:
        // no band of a column's part. A pixel more where the view still places fewer columns;
        // the whole width if that does not help.
        const int beside = 2 * m_popupView->frameWidth()
            + (scrolls ? m_popupView->verticalScrollBar()->sizeHint().width() : 0);
        const int snug = columns.right + 2 + spacing + beside;
        for (int snapped = snug; snapped < std::min(width, snug + 2); ++snapped) {
            if (layOut(snapped).count == columns.count) {
                width = snapped;
                break;
            }
        }
        if (m_popupView->width() != width)
            layOut(width);
        if (!scrolls)
            height = rowsHeight();
        m_popupView->setFixedHeight(std::max(height, 1));
    };
    QSize chrome = around();
    fit(chrome);
    // Any choice, the current row included, is then a change the combo box reports.
    m_popup->setCurrentIndex(-1);
    m_popup->showPopup();
    if (!container->isVisible())
        return;
    if (around() != chrome) {
        chrome = around();
        fit(chrome);
    }
    // The drop-down's least size follows the grid's new one before it is placed.
    if (container->layout() != nullptr)
        container->layout()->activate();
    // The combo box sizes and places its drop-down for its items one under another, as a
    // list: a grid's rows take far less, and a list of many rows lies at the screen's top. The
    // grid opens along the strip's top edge, where the combo box lies, and moves up only as far
    // as the screen's bottom needs.
    QRect placed(m_popup->mapToGlobal(QPoint(0, 0)), m_popupView->size() + chrome);
    if (free.isValid()) {
        if (placed.bottom() > free.bottom())
            placed.moveBottom(free.bottom());
        if (placed.top() < free.top())
            placed.moveTop(free.top());
        if (placed.right() > free.right())
            placed.moveRight(free.right());
        if (placed.left() < free.left())
            placed.moveLeft(free.left());
    }
    container->setGeometry(placed.marginsRemoved(frame()));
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
