#pragma once

#include <QToolBar>

class QAction;

namespace VL {

class VLDibView;

/// The main window's small tool bar with the Pan (A) and Zoom (Z) tools of its preview view.
/// A child of the window; GUI thread only. Made while the current main window exists, whose
/// view (when it has one) it drives and follows.
class ToolBar_Tools : public QToolBar {
    Q_OBJECT

public:
    ToolBar_Tools(Qt::Orientation orientation, QWidget* mainWindow);

    QAction* panAction() const { return m_pan; }
    QAction* zoomAction() const { return m_zoom; }

public slots:
    /// Both tools are enabled when the view shows an original document, and the view's tool
    /// is checked. The busy flag is not used.
    virtual void updateToolBar(VL::VLDibView* view, bool busy);

private:
    QAction* addToolAction(const QString& text, const QString& image, const QKeySequence& key,
        const QString& toolTip);

    QAction* m_pan = nullptr;
    QAction* m_zoom = nullptr;
};

} // namespace VL
