#pragma once
// The main window's own state in the per-user store, at the top level of the application's
// version group, as values that need no window: the window maps them onto itself when it
// loads its settings and gathers them when an accepted window closes. Rectangles are frame
// rectangles in global coordinates, QRect's inclusive right and bottom.

#include <QList>
#include <QMargins>
#include <QRect>
#include <QString>

#include <optional>

class QSettings;

namespace VL {

struct VLPluginMainWndParams;

/// The window state that the store keeps.
struct VLWindowSettings {
    QRect frame; ///< always valid and on one of the screens when read
    bool maximized = false;
    /// The view's split mode and zoom quality; absent when the window has no view.
    std::optional<int> splitMode;
    std::optional<int> zoomQuality;
    /// The loupe's mode and zoom; absent when the window has no loupe.
    std::optional<int> viewfinderMode;
    std::optional<int> loupeZoom;
    bool highlightBackground = true;
};

/// The default frame: `frameSize` centred in the screen's available geometry, its top-left
/// corner kept inside it.
QRect VL_CentredFrame(const QRect& availableGeometry, const QSize& frameSize);

/// The frame rectangle of a stored "Geometry" text "(left, top, right, bottom)", right and
/// bottom exclusive, read as the value of a framework rectangle parameter; null for text
/// that does not parse, for an empty or inverted rectangle and for a width or height that
/// does not fit an int.
QRect VL_ParseStoredGeometry(const QString& text);

/// Whether a stored frame may be used on these screens (available geometries): no wider or
/// taller than the desktop they make together, with a part of its title bar on one of them
/// (64 pixels wide and 8 high, or the whole frame where it is smaller).
bool VL_IsUsableFrame(const QRect& frame, const QList<QRect>& screens);

/// The "Geometry" text of a frame: "(left, top, right + 1, bottom + 1)".
QString VL_StoredGeometryText(const QRect& frame);

/// The window size that gives a frame of this rectangle with these frame margins.
QSize VL_WindowSizeForFrame(const QRect& frame, const QMargins& frameMargins);

/// Reads the window's keys with the record's defaults. The frame is the stored one when it is
/// usable on `screens` (VL_IsUsableFrame), else the record's frame size centred on
/// `defaultScreen`. `hasView` and `hasLoupe` say which optional values to read.
VLWindowSettings VL_ReadWindowSettings(const QSettings& store, const VLPluginMainWndParams& params,
    const QRect& defaultScreen, const QList<QRect>& screens, bool hasView, bool hasLoupe);

/// Writes the window's keys: "Geometry" only when not maximised, the optional values only
/// when present.
void VL_WriteWindowSettings(QSettings& store, const VLWindowSettings& settings);

} // namespace VL
