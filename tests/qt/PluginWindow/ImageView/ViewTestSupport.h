#pragma once
// What the view's tests share besides the application (ImageViewTestSupport.h): small
// documents of one layer, and views shown with a viewport of a chosen size.

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QRect>
#include <QSize>

#include <memory>

class QWidget;

namespace VL {
class VLDibDocument;
class VLDibView;
}

namespace VL::Test {

/// A document of one layer holding a copy of `image`.
std::unique_ptr<VLDibDocument> makeDocument(const QImage& image);
/// A document of one opaque colour.
std::unique_ptr<VLDibDocument> solidDocument(QSize size, QColor colour);
/// Shows the view as a window whose viewport is `size` and waits until it is exposed;
/// false when it never is.
bool showView(VLDibView& view, QSize size);
/// Sends a mouse event straight to `widget` (a view's viewport). The view leaves presses it
/// does not take unaccepted, which QTest's mouse functions report as a warning.
void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint position);
void press(QWidget* widget, Qt::MouseButton button, QPoint position);
void move(QWidget* widget, QPoint position, Qt::MouseButtons held = Qt::NoButton);
void release(QWidget* widget, Qt::MouseButton button, QPoint position);
void click(QWidget* widget, Qt::MouseButton button, QPoint position);
/// The view as it is on screen (its background, pictures and controls), once its smooth
/// pictures are painted.
QImage grabView(VLDibView& view);

} // namespace VL::Test
