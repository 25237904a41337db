#pragma once
// Plain versions of the window's header strips, status frame, guide arrows and banners, built
// on the kit's frames, until the product's own header library takes their place. Each has the
// constructor of the class it stands for.

#include "FadeIconWidget.h"
#include "OpacityAnimation.h"
#include "GroupWidget.h"
#include "StatusFrame.h"
#include "VLFrame.h"
#include "VLPluginMainWndParams.h"

#include <QFrame>

class QToolButton;

namespace VL {

class DynSettingsAccessor;
class VLDibView;

/// The strip above the preview view: the window's tool bar.
class NaviHeaderOX : public QFrame {
    Q_OBJECT

public:
    explicit NaviHeaderOX(QWidget* parent);
};

/// A panel's header: title, icon, panel presets, reset and info.
class ControlsHeaderOX : public GroupWidgetHeader {
    Q_OBJECT

public:
    ControlsHeaderOX(const QString& title, const QPixmap& icon, DynSettingsAccessor* accessor,
        bool darkBackground, QWidget* parent);
};

/// The status frame with the guide-arrows button (G) next to the background switch.
class StatusFrameOX : public StatusFrame {
    Q_OBJECT

public:
    StatusFrameOX(QWidget* parent, VLDibView* view, VLPluginMainWndParams* record);
    QToolButton* guideArrowsButton() const { return m_guideArrows; }

private:
    QToolButton* m_guideArrows = nullptr;
};

/// A guide arrow: stays faded in when the mouse leaves it.
class GuidePointerWidget : public FadeIconWidget {
    Q_OBJECT

public:
    explicit GuidePointerWidget(const QPixmap& pixmap, QWidget* parent);

protected:
    void leaveEvent(QEvent* event) override;
};

/// The banner across the top, with undo and redo.
class BannerFrameOX : public VLFrame {
    Q_OBJECT

public:
    BannerFrameOX(QWidget* parent, VLPluginMainWndParams* record);
};

/// The product's logo below the rendering panel.
class BannerLogoFrameOX : public VLFrame {
    Q_OBJECT

public:
    BannerLogoFrameOX(QWidget* parent, void* companion, int bottomSpacing);
    QSize sizeHint() const override;
};

} // namespace VL
