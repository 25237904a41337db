#pragma once
// The framework's application style: Qt's "Windows" style drawing the controls, with the
// framework's own layout rules (sub-element and sub-control rectangles, content sizes, hints,
// layout spacing), a bevelled PE_Frame, hover tracking, its own highlight and link colours,
// embossed text on styled labels and push buttons, rounded button masks, a repaint timer
// for busy progress bars, cross-faded state transitions of indicators and frames, and plain
// containers whose sheet ground is one colour painted as an opaque fill (SolidGround.h).
// Making a style registers the style's resource tree (":/qss/vantorel.qss",
// ":/qss/vantorel light.qss" and the images under ":/images/"); it stays registered.
// GUI thread only.

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QProxyStyle>

namespace VL {

class GenericStyleAnimation;

/// The style. Installed on the application by the window that makes it; the application
/// owns it from then on.
class VantorelStyle : public QProxyStyle {
    Q_OBJECT
public:
    VantorelStyle();
    ~VantorelStyle() override;

    void polish(QPalette& palette) override;
    void polish(QApplication* application) override;
    void unpolish(QApplication* application) override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    QPalette standardPalette() const override;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
        bool enabled, const QString& text,
        QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    QRect subElementRect(
        SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
        const QPoint& position, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
        SubControl subControl, const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
        const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr, QStyleHintReturn* returnData = nullptr) const override;
    int layoutSpacing(QSizePolicy::ControlType control1, QSizePolicy::ControlType control2,
        Qt::Orientation orientation, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr) const override;
    QPixmap generatedIconPixmap(
        QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override;

    /// Progress bars shown and watched for the busy repaint (deleted ones drop out).
    int watchedProgressBarCount() const;
    bool busyTimerRunning() const { return m_progressTimer != 0; }
    /// The running transition records, oldest first.
    const QList<GenericStyleAnimation*>& transitions() const { return m_transitions; }
    bool darkShadow() const { return m_darkShadow; }

public slots:
    /// True for the dark text shadow (while the framework's own sheet is chosen), false for
    /// the light one; nothing is repainted.
    void updateColorRoles(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void trackTransition(
        PrimitiveElement element, const QStyleOption* option, const QWidget* widget) const;
    void drawFrameBevel(const QStyleOption* option, QPainter* painter) const;
    void removeTransition(const QWidget* widget) const;
    void dropProgressBar(const QObject* object);

    // Held as widgets: a bar being destroyed is no longer a QProgressBar when its last
    // events arrive.
    QList<QPointer<QWidget>> m_progressBars;
    // Recorded while painting, which Qt's interface declares const.
    mutable QList<GenericStyleAnimation*> m_transitions;
    int m_progressTimer = 0;
    QElapsedTimer m_busyClock;
    mutable QBasicTimer m_transitionTimer;
    bool m_darkShadow = true;
};

/// Polishes `root` and every widget inside it again, each under the style it has now, and tells
/// each of its style change. Qt polishes a widget again only when its style or sheet changes,
/// not when an object name, a property or a parent that a sheet's selector names changes.
void VL_RepolishTree(QWidget* root);

/// Tells every frame inside `root` (a QFrame, or one of its kind: labels, scroll areas, item
/// views) of a style change, so that each measures its frame width again. Qt measures it when
/// the frame is made and at style changes only, not when the frame is first polished: rules
/// that match a frame only once its name, own sheet or parents are final reach its width here.
void VL_RefreshFrameWidths(QWidget* root);

} // namespace VL
