/*
 * Builds one-layer documents, brings a view on screen at an exact viewport size, feeds widgets
 * synthetic mouse events and captures what a view paints. Presses, releases and clicks funnel into
 * one sender, while moves build their own event because no button changes state. Events are
 * delivered synchronously, so a test can check the view as soon as the call returns.
 */
#include "ViewTestSupport.h"

#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "VLDibView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace VL::Test {

std::unique_ptr<VLDibDocument> makeDocument(const QImage& image)
{
    auto document = std::make_unique<VLDibDocument>();
    EXPECT_TRUE(document->addLayer(
        new VLDibLayer(image, QStringLiteral("layer"), {}, 255, document.get()), true));
    return document;
}

std::unique_ptr<VLDibDocument> solidDocument(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    return makeDocument(image);
}

bool showView(VLDibView& view, QSize size)
{
    view.resize(size);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return false;
    // Being exposed is not enough: the viewport can still differ from the requested size, and
    // tests that rely on exact pixels need it to match.
    return view.viewport()->size() == size;
}

void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint position)
{
    // By Qt's convention the buttons state is the one after the event, so a released button is no
    // longer in it.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, buttons, {});
    QApplication::sendEvent(widget, &event);
}

void press(QWidget* widget, Qt::MouseButton button, QPoint position)
{
    sendMouse(widget, QEvent::MouseButtonPress, button, position);
}

void move(QWidget* widget, QPoint position, Qt::MouseButtons held)
{
    QMouseEvent event(
        QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, held, {});
    QApplication::sendEvent(widget, &event);
}

void release(QWidget* widget, Qt::MouseButton button, QPoint position)
{
    sendMouse(widget, QEvent::MouseButtonRelease, button, position);
}

void click(QWidget* widget, Qt::MouseButton button, QPoint position)
{
    press(widget, button, position);
    release(widget, button, position);
}

QImage grabView(VLDibView& view)
{
    // A large picture is painted with its nearest pixels until the worker's smooth one is
    // there: grab again once it is.
    QImage shown = view.grab().toImage();
    // The pending state is asked again after each grab; ten rounds bound the loop, after which the
    // last picture is returned as it is.
    for (int round = 0; round < 10 && view.smoothScalingPending(); ++round) {
        EXPECT_TRUE(QTest::qWaitFor([&view] { return !view.smoothScalingPending(); }));
        shown = view.grab().toImage();
    }
    return shown.convertToFormat(QImage::Format_RGB32);
}

} // namespace VL::Test
