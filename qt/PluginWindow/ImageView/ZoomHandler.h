#pragma once

#include <QObject>

#include <vector>

namespace VL {

/// The ladder of zoom levels of a view, a zoom slider or a zoom widget, and the current zoom.
/// Zoom factors are doubles, 1.0 = 100 %. The ladder runs from the minimum to the maximum zoom
/// (0.01 and 100 by default) in steps of 1, 1.2, 1.5, 2, 3, 4, 5, 6, 8 per decade, always holds
/// 1.0 and changes only with the limits. A slider position ("zoom level") is 0..1: the lower
/// half covers the levels below 1.0, the upper half those above, every interval between two
/// levels an equal share of its half. GUI thread only.
class ZoomHandler : public QObject {
    Q_OBJECT
    Q_PROPERTY(double zoom READ zoom WRITE setZoom)
    Q_PROPERTY(double zoomLevel READ zoomLevel WRITE setZoomLevel)

public:
    explicit ZoomHandler(double zoom = 1.0, QObject* parent = nullptr);
    /// Same parent, zoom and limits; the ladder is rebuilt.
    ZoomHandler(const ZoomHandler& other);
    ZoomHandler& operator=(const ZoomHandler&) = delete;

    double zoom() const { return m_zoom; }
    double maxZoom() const { return m_maxZoom; }
    double minZoom() const { return m_minZoom; }
    /// Slider position of the current zoom: 0 at the minimum, 0.5 at 1.0, 1 at the maximum
    /// (above 1 for a zoom beyond the ladder's top).
    double zoomLevel() const;
    /// The first level above the zoom (by more than 1e-6), or the maximum zoom. The zoom
    /// itself does not change.
    double nextLevel() const;
    /// The last level below the zoom (by more than 1e-6), or the minimum zoom.
    double previousLevel() const;
    /// Both limits are clamped to 0.01..100; the ladder is rebuilt.
    void setMaxZoom(double value);
    void setMinZoom(double value);
    const std::vector<double>& levels() const { return m_levels; }

public slots:
    /// Takes the value unclamped; nothing happens when it is within 1e-6 of the zoom.
    void setZoom(double value);
    /// Takes the zoom of a slider position (clamped to 0..1) like `setZoom`.
    void setZoomLevel(double level);

signals:
    void zoomUpdated(double zoom);

private:
    void buildLevels();
    double zoomOfLevel(double level) const;

    double m_zoom;
    double m_maxZoom = 100.0;
    double m_minZoom = 0.01;
    int m_indexOfOne = 0; ///< how many levels lie below 1.0
    std::vector<double> m_levels;
};

} // namespace VL
