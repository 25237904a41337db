/*
 * Lays out the product window's header strips, banner, logo area and status row, each one put
 * together in its constructor. What depends on the main window is fetched there from
 * VLPluginMainWndBase::instance(), so these widgets have to be made while that window is current;
 * without it they come up without the tool bar, the undo control and the window's connections.
 * Afterwards signals keep them current: settings changes refresh the undo control, and toggling
 * the G button reaches the preferences.
 */
#include "HeaderStandIns_p.h"

#include "Preferences_General.h"
#include "ToolBar_Tools.h"
#include "UndoRedoCtrl.h"
#include "VLDibView.h"
#include "VLPluginMainWndBase.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QToolButton>

namespace VL {

NaviHeaderOX::NaviHeaderOX(QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(3);
    // Adding the bar to the layout makes this strip its parent. Without a window or a bar the
    // strip stays empty.
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance())
        if (ToolBar_Tools* bar = window->getToolBar())
            layout->addWidget(bar);
    layout->addStretch(1);
}

ControlsHeaderOX::ControlsHeaderOX(const QString& title, const QPixmap& icon,
    DynSettingsAccessor* accessor, bool darkBackground, QWidget* parent)
    : GroupWidgetHeader(
        title, icon, accessor, darkBackground, false, false, true, true, false, parent)
{
}

StatusFrameOX::StatusFrameOX(QWidget* parent, VLDibView* view, VLPluginMainWndParams* record)
    : StatusFrame(parent)
{
    setCompanion(record);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    // Only the middle column takes spare width, which keeps the outer button groups at their ends.
    grid->setColumnStretch(1, 1);
    auto* left = new QHBoxLayout;
    left->addWidget(createPreferencesButton());
    left->addWidget(createHelpButton());
    grid->addLayout(left, 0, 0);
    auto* middle = new QHBoxLayout;
    middle->addLayout(createHighlightButton());
    auto* arrows = m_guideArrows = new QToolButton(this);
    arrows->setAutoRaise(true);
    // setChecked() has no effect on a button that is not checkable, so the novice-mode connection
    // below relies on this.
    arrows->setCheckable(true);
    arrows->setText(QStringLiteral("G"));
    arrows->setShortcut(Qt::Key_G);
    connect(arrows, &QToolButton::toggled, this, &Preferences_General::setShowGuidingArrows);
    middle->addWidget(arrows);
    middle->addStretch(1);
    middle->addLayout(createInfoArea());
    grid->addLayout(middle, 0, 1);
    grid->addLayout(createOkCancelButtons(), 0, 2);
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance()) {
        // Looked up by signature at run time: a window class without this signal yields -1 and the
        // connection is left out. With it, a changed state also emits toggled(), so the
        // preferences follow.
        const int signal = window->metaObject()->indexOfSignal("noviceModeUpdated(bool)");
        if (signal >= 0)
            connect(window, window->metaObject()->method(signal), arrows,
                arrows->metaObject()->method(arrows->metaObject()->indexOfSlot("setChecked(bool)")));
    }
    if (view != nullptr)
        connect(view, &VLDibView::stateChanged, this, &StatusFrame::updateFrame);
}

GuidePointerWidget::GuidePointerWidget(const QPixmap& pixmap, QWidget* parent)
    : FadeIconWidget(pixmap, parent)
{
}

// Calls QWidget's handler directly, passing over FadeIconWidget's own, so nothing that class does
// on leaving is run.
void GuidePointerWidget::leaveEvent(QEvent* event) { QWidget::leaveEvent(event); }

BannerFrameOX::BannerFrameOX(QWidget* parent, VLPluginMainWndParams* record)
    : VLFrame(parent)
{
    setFrameType(Banner);
    setCompanion(record);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addSpacing(10);
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance()) {
        auto* undo = new UndoRedoCtrl(&window->getSettingsHistory(), this);
        layout->addWidget(undo);
        connect(window, &VLPluginMainWndBase::commandSettingsUpdated, undo,
            &UndoRedoCtrl::updateControl);
        connect(window, &VLPluginMainWndBase::commandSettingsSubmitted, undo,
            &UndoRedoCtrl::updateControl);
        // Joins signal to signal: an activated history step makes the window emit
        // commandSettingsUpdated, which also returns to this control's updateControl.
        connect(undo, &UndoRedoCtrl::settingsActivated, window,
            &VLPluginMainWndBase::commandSettingsUpdated);
    }
    layout->addStretch(1);
    setFixedHeight(record != nullptr ? record->headerHeight : 36);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

BannerLogoFrameOX::BannerLogoFrameOX(QWidget* parent, void* companion, int bottomSpacing)
    : VLFrame(parent)
{
    setFrameType(Banner);
    setCompanion(companion);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the label has a stretch above 0, so it takes the height that bottomSpacing leaves.
    layout->addWidget(new QLabel(QStringLiteral("Ondrix"), this), 1);
    layout->addStretch(0);
    layout->addSpacing(bottomSpacing);
}

QSize BannerLogoFrameOX::sizeHint() const { return { 200, 50 }; }

} // namespace VL
