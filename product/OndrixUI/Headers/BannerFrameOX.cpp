/*
 * Lays out the banner strip and ties its undo control to the current main window in both
 * directions. Updated or submitted settings refresh the control, while a step activated in it goes
 * back through the window to the panels. The window is looked up once, during construction, so a
 * banner made before it exists stays unconnected.
 */
#include "BannerFrameOX.h"

#include "CachedPixmap.h"
#include "UndoRedoCtrl.h"
#include "VLDibView.h"
#include "VLPluginMainWndBase.h"

#include <QHBoxLayout>
#include <QLabel>

namespace VL {

BannerFrameOX::BannerFrameOX(QWidget* parent, VLPluginMainWndParams* record)
    : VLFrame(parent)
{
    setFrameType(Banner);
    setCompanion(record);
    VLPluginMainWndBase* window = VLPluginMainWndBase::instance();

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(10);
    auto* crown = new QLabel(this);
    crown->setPixmap(VL_LoadCachedPixmap(QStringLiteral(":/images/padding_pat_crown_small.png")));
    layout->addWidget(crown);
    layout->addSpacing(15);
    m_undoRedo = new UndoRedoCtrl(window ? &window->getSettingsHistory() : nullptr, this);
    layout->addWidget(m_undoRedo);
    layout->addStretch(1);

    if (window) {
        connect(window, &VLPluginMainWndBase::commandSettingsUpdated, m_undoRedo,
            &UndoRedoCtrl::updateControl);
        connect(window, &VLPluginMainWndBase::commandSettingsSubmitted, m_undoRedo,
            &UndoRedoCtrl::updateControl);
        // The history's tree already holds the older or newer values: the window only has to
        // tell every panel to read its group back.
        connect(m_undoRedo, &UndoRedoCtrl::settingsActivated, window,
            &VLPluginMainWndBase::commandSettingsUpdated);
        if (VLDibView* view = window->getView())
            connect(view, &VLDibView::stateChanged, this, &BannerFrameOX::updateFrame);
    }

    // The record comes first, then the window's own parameters. With neither the result is 0, and
    // the height is left to the size hint, as setFixedHeight(0) would make the strip vanish.
    const int height
        = record ? record->headerHeight : (window ? window->getParams().headerHeight : 0);
    if (height > 0)
        setFixedHeight(height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

BannerFrameOX::~BannerFrameOX() = default;

void BannerFrameOX::updateFrame(VLDibView*, bool) { }

} // namespace VL
