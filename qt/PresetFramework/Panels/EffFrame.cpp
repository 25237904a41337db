#include "EffFrame.h"

#include "EG_Effect.h"
#include "EffectModel.h"
#include "GenericPresetView.h"
#include "PresetViews.h"
#include "RealTimePreviewManager.h"
#include "VLPluginMainWndBase.h"
#include "VLPresetManager.h"

#include <QVBoxLayout>

namespace VL {

namespace {

    RealTimePreviewManager* previewManager()
    {
        VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
        return window ? window->getPreviewManager() : nullptr;
    }

} // namespace

EffFrame::EffFrame(QWidget* parent)
    : VLFrame(parent)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_view = VLPresetManager::createPresetView(PresetKindGallery, this);
    m_model = qobject_cast<EffectModel*>(VLPresetManager::presetModel(PresetKindGallery, true));

    // Hooked before the load, so that every gallery read reaches `onEffectAdded`.
    if (m_model) {
        connect(m_model, &EffectModel::modelUpdated, this, &EffFrame::updateFrame);
        connect(m_model, &EffectModel::presetAdded, this, &EffFrame::onEffectAdded);
        connect(m_model, &EffectModel::presetRemoved, this, &EffFrame::onEffectRemoved);
    }
    VLPresetManager::loadPresets(PresetKindGallery);

    if (m_view) {
        m_view->setObjectName(QStringLiteral("effView"));
        connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &EffFrame::onSelectionChanged);
        if (auto* galleries = qobject_cast<EffectView*>(m_view)) {
            connect(galleries, &EffectView::menuActivated_Add, this, &EffFrame::addEffect);
            connect(galleries, &EffectView::menuActivated_Edit, this, &EffFrame::editEffect);
            connect(galleries, &EffectView::menuActivated_Remove, this, &EffFrame::removeEffect);
            connect(galleries, &EffectView::menuActivated_MoveUp, this, &EffFrame::moveUp);
            connect(galleries, &EffectView::menuActivated_MoveDown, this, &EffFrame::moveDown);
        }
        column->addWidget(m_view);
    }
    setLayout(column);
    if (m_model) {
        connect(
            this, &EffFrame::effectMovedUp, m_model.data(), qOverload<int>(&EffectModel::moveUp));
        connect(this, &EffFrame::effectMovedDown, m_model.data(),
            qOverload<int>(&EffectModel::moveDown));
    }
}

EG_Effect* EffFrame::galleryAt(const QModelIndex& index) const
{
    return m_model ? qobject_cast<EG_Effect*>(m_model->preset(index)) : nullptr;
}

void EffFrame::selectEffect(int row)
{
    if (!m_model || !m_view)
        return;
    const QModelIndex index = m_model->index(row, 0);
    if (index == m_view->currentIndex()) {
        // Nothing changes, but the presets tool may not know the gallery yet.
        emit frameUpdated(m_view);
        emit selectionChanged(galleryAt(index));
    } else if (index.isValid()) {
        m_view->setCurrentIndex(index);
    }
}

void EffFrame::onSelectionChanged(const QModelIndex& current, const QModelIndex&)
{
    emit frameUpdated(m_view);
    emit selectionChanged(galleryAt(current));
}

void EffFrame::updateFrame() { emit frameUpdated(m_view); }

void EffFrame::move(void (EffFrame::*signal)(int))
{
    if (!m_view)
        return;
    const QModelIndex before = m_view->currentIndex();
    if (!before.isValid())
        return;
    emit(this->*signal)(before.row());
    const QModelIndex after = m_view->currentIndex();
    // The view's current index followed the moved row silently; two visible changes (to the
    // row it left, then to its new row) tell the header and the presets tool.
    m_view->selectionModel()->setCurrentIndex(before, QItemSelectionModel::NoUpdate);
    m_view->setCurrentIndex(after);
}

void EffFrame::moveUp() { move(&EffFrame::effectMovedUp); }

void EffFrame::moveDown() { move(&EffFrame::effectMovedDown); }

void EffFrame::addEffect()
{
    if (m_model)
        m_model->createWithDialog(tr("Add gallery"), true, this);
}

void EffFrame::editEffect()
{
    if (m_model)
        m_model->editCurrentWithDialog(tr("Edit gallery info"), true, this);
}

void EffFrame::removeEffect()
{
    if (m_model)
        m_model->removeCurrentConfirmed(tr("Confirm deletion"), this);
}

void EffFrame::onEffectAdded(GenericPreset* gallery)
{
    RealTimePreviewManager* previews = previewManager();
    if (!gallery || !gallery->isValid() || !previews)
        return;
    GenericPresetModel* presets = gallery->childModel();
    if (!presets)
        return;
    connect(presets, &GenericPresetModel::presetAdded, previews,
        &RealTimePreviewManager::updatePreset, Qt::UniqueConnection);
    connect(presets, &GenericPresetModel::presetRemoved, previews,
        &RealTimePreviewManager::unRegisterPreset, Qt::UniqueConnection);
}

void EffFrame::onEffectRemoved(GenericPreset* gallery)
{
    GenericPresetModel* presets = gallery ? gallery->childModel() : nullptr;
    RealTimePreviewManager* previews = previewManager();
    if (!presets || !previews)
        return;
    // A removed gallery was cleared already, its presets unregistered one by one; a gallery
    // of a cleared model still holds them and is deleted once this returns, unheard.
    for (int row = 0; row < presets->rowCount(); ++row)
        previews->unRegisterPreset(presets->preset(row));
    // Only the hooks to the renderer go: views showing the model keep theirs.
    disconnect(presets, nullptr, previews, nullptr);
}

} // namespace VL
