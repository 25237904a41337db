#pragma once

#include <QColor>
#include <QMargins>
#include <QSize>
#include <QString>

namespace VL {

/// The record that configures a plug-in main window (`VLPluginMainWnd::Params`): sizes,
/// colours, view defaults, the transparency checker, behaviour flags from the preferences
/// and the layout of preset thumbnails. A plain value: copying copies every field. The
/// runner builds it, the product adjusts it, the window keeps its own copy.
struct VLPluginMainWndParams {
    /// All defaults; the general and transparency preferences are read from the per-user
    /// store (through the module's application).
    VLPluginMainWndParams(const QSize& size, const QString& title);

    QString title;
    QSize size; ///< the window's minimum size is this size less the frame margins
    QSize frameSize; ///< frame of the centred default geometry
    bool maximized = false;
    QMargins frameMargins { 8, 25, 15, 32 }; ///< thickness of the native frame
    QColor backgroundColor { 53, 53, 53 };
    QColor highlightColor { 101, 101, 101 };
    bool highlightBackground = true;
    int headerHeight = 36;
    int panelSlideDuration = 550; ///< milliseconds
    bool makerStyle = true; ///< the maker's style sheet is the active one
    int updateDelay = 200; ///< milliseconds, of the settings panels' update timer
    int spacing = 5;
    bool saveGalleriesAutomatically = false;
    int splitMode = 2;
    int imageShadow = 1;
    int zoomQuality = 1;
    int fitMode = 0; ///< 0 actual size, otherwise fit with this mode
    QString backgroundImage; ///< name under ":/images/"
    QString controlsBackgroundImage;
    int viewfinderMode = 1; ///< Loupe = 0, ViewFinder = 1
    int loupeZoom = 0; ///< Zoom_1x = 0, Zoom_2x, Zoom_4x, Zoom_8x
    int checkerSize = 16;
    int smallCheckerSize = 4;
    QColor checkerColor1;
    QColor checkerColor2;
    bool showGuidingArrows = true;
    bool quitByEsc = true;
    bool highQualityOutput = true;
    QSize presetPreviewSize { 180, 149 };
    QMargins presetPreviewMargins { 7, 7, 7, 20 };
};

} // namespace VL
