#pragma once
// What the loupe's tests share besides the image view's helpers (ViewTestSupport.h): a main
// window the loupe and the panel can find, and a loupe shown over a large document.

#include "ImageLoupe.h"
#include "VLPluginMainWndBase.h"

#include <QColor>
#include <QSize>

#include <memory>

namespace VL::Test {

/// The current main window while it lives; only its record and signals are used.
class TestWindow : public VLPluginMainWndBase {
public:
    TestWindow();
};

/// The side of the loupe's viewport that fits a 1000 x 800 document into a picture of
/// about 200 x 160 pixels.
inline constexpr QSize kLoupeViewport { 202, 162 };
inline const QColor kDocumentColour { 200, 120, 40 };

/// A window, a solid 1000 x 800 document and a loupe over it, not yet shown.
struct LoupeOnDocument {
    TestWindow window;
    std::unique_ptr<VLDibDocument> document;
    std::unique_ptr<ImageLoupe> loupe;
    LoupeOnDocument();
    ~LoupeOnDocument();
};

} // namespace VL::Test
