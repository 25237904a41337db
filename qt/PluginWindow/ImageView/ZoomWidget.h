#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QDoubleSpinBox;
class QToolButton;

namespace VL {

class XImageSlider;
class ZoomHandler;

/// A zoom control on a ladder of its own: a picture slider with the zoom wedge, a percentage
/// field and, optionally, Smaller, Larger and actual-size buttons. Every user change (slider,
/// field or button) reports the new zoom once; a zoom set from code is reported as well, but
/// never echoed back through the field. GUI thread only.
class ZoomWidget : public QWidget {
    Q_OBJECT

public:
    /// `layout` 1: label and field above the slider; 2: label above the slider, the field
    /// beside both; 3: label, slider and field in one row; any other: label above, slider
    /// and field below. An empty label makes no label widget.
    ZoomWidget(const QString& label, int layout, double minZoom, double maxZoom,
        QWidget* parent = nullptr, bool withButtons = true, bool withTickTexts = true);
    ~ZoomWidget() override;

    /// Zoom factor, 1.0 = 100 %.
    double zoom() const;
    const ZoomHandler& handler() const;
    XImageSlider* pictureSlider() const;
    QDoubleSpinBox* percentField() const;
    /// Null without buttons.
    QToolButton* largerButton() const;
    QToolButton* smallerButton() const;
    QToolButton* actualSizeButton() const;

public slots:
    /// Rounded to whole percents; reported only when it changes the zoom.
    void setZoom(double zoom);
    void setZoomPerc(double percent);
    void zoomIn();
    void zoomOut();
    void zoomActual();

signals:
    void zoomChanged(double zoom);
    void zoomChangedPerc(double percent);

private:
    void updateButtons();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
