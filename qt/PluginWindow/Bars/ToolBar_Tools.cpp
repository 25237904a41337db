/*
 * Offers two checkable actions that choose the mouse tool of the main window's view. A click goes
 * to the view, and the view's `stateChanged` comes back to `updateToolBar`, which sets both
 * actions from the view's mode. There is no action group, so that return path is what unchecks the
 * other tool.
 */
#include "ToolBar_Tools.h"

#include "CachedPixmap.h"
#include "GlyphInk.h"
#include "VLDibView.h"
#include "VLPluginMainWndBase.h"

#include <QAction>
#include <QIcon>

namespace VL {

ToolBar_Tools::ToolBar_Tools(Qt::Orientation orientation, QWidget* mainWindow)
    : QToolBar(mainWindow)
{
    m_pan = addToolAction(tr("&Pan Tool..."), QStringLiteral("tool_pan.png"), QKeySequence(Qt::Key_A),
        tr("Pan Tool (A)"));
    m_zoom = addToolAction(tr("&Zoom Tool..."), QStringLiteral("tool_zoom.png"),
        QKeySequence(Qt::Key_Z), tr("Zoom Tool (Z)"));
    addSeparator();

    auto* window = qobject_cast<VLPluginMainWndBase*>(mainWindow);
    // A parent of another type falls back to the current main window. Without a window or view the
    // actions stay unconnected.
    if (window == nullptr)
        window = VLPluginMainWndBase::instance();
    if (VLDibView* view = window != nullptr ? window->getView() : nullptr) {
        connect(m_pan, &QAction::triggered, view, &VLDibView::setTool_Pan);
        connect(m_zoom, &QAction::triggered, view, &VLDibView::setTool_Zoom);
        connect(view, &VLDibView::stateChanged, this, &ToolBar_Tools::updateToolBar);
    }
    setOrientation(orientation);
    setAllowedAreas(Qt::LeftToolBarArea);

    // The tools' glyphs take the ink of the bar's ground, which its buttons lie on.
    if (QWidget* button = widgetForAction(m_pan)) {
        // The ink becomes part of the file name, so each value needs its own pair of pictures in
        // the resources.
        VL_FollowGlyphInk(button, [this](const QString& ink) {
            m_pan->setIcon(
                QIcon(VL_LoadCachedPixmap(QStringLiteral(":/images/tool_pan%1.png").arg(ink))));
            m_zoom->setIcon(
                QIcon(VL_LoadCachedPixmap(QStringLiteral(":/images/tool_zoom%1.png").arg(ink))));
        });
    }
}

QAction* ToolBar_Tools::addToolAction(
    const QString& text, const QString& image, const QKeySequence& key, const QString& toolTip)
{
    auto* action = new QAction(text, this);
    action->setIcon(QIcon(VL_LoadCachedPixmap(QStringLiteral(":/images/") + image)));
    action->setShortcut(key);
    action->setToolTip(toolTip);
    action->setCheckable(true);
    addAction(action);
    return action;
}

void ToolBar_Tools::updateToolBar(VLDibView* view, bool)
{
    const bool hasDocument = view != nullptr && view->getDocument(true) != nullptr;
    const int tool = hasDocument ? int(view->mousePressMode()) : 0;
    m_pan->setEnabled(hasDocument);
    m_zoom->setEnabled(hasDocument);
    // `setChecked` emits `toggled` but not `triggered`, so following the view here does not set
    // its tool again.
    m_pan->setChecked(tool == VLDibView::ToolPan);
    m_zoom->setChecked(tool == VLDibView::ToolZoom);
}

} // namespace VL
