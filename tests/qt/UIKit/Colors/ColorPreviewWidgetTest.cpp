// The colour preview: painting, and which drops it takes.

#include "ColorPreviewWidget.h"

#include "ColorsTestSupport.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace VL {
namespace color_preview_widget_test {

    TEST(ColorPreviewWidgetTest, ShowsItsColourInsideTheFrame)
    {
        ColorPreviewWidget preview;
        preview.resize(40, 30);
        // Until a setter is called, the preview reports an invalid QColor, so callers can tell "no
        // colour yet" from black.
        EXPECT_FALSE(preview.color().isValid());
        EXPECT_TRUE(preview.acceptDrops());
        // Hue 240 at full saturation and value is pure blue, which is where the qRgb(0, 0, 255)
        // below comes from.
        preview.setHsv(240, 255, 255);
        EXPECT_EQ(preview.color().rgba(), qRgb(0, 0, 255));
        const QImage pixels = preview.grab().toImage();
        // (20, 15) is the middle of the 40 by 30 widget, so the frame cannot be the pixel that is
        // read.
        EXPECT_EQ(QColor(pixels.pixel(20, 15)), QColor(0, 0, 255));
        preview.setQColor(QColor(255, 128, 0));
        EXPECT_EQ(QColor(preview.grab().toImage().pixel(20, 15)), QColor(255, 128, 0));
    }

    TEST(ColorPreviewWidgetTest, TakesDroppedColoursOpaqueAndIgnoresOthers)
    {
        struct Case {
            const char* name;
            QVariant colour; // null: text only
            bool taken;
        };
        // Alpha plays no part in whether a drop is taken. The first row carries an alpha of 100 to
        // tell apart what the widget stores and what it reports.
        const Case cases[] = {
            { "half-transparent colour", QColor(10, 20, 30, 100), true },
            { "opaque colour", QColor(Qt::magenta), true },
            { "no colour", QVariant(), false },
            { "invalid colour", QColor(), false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ColorPreviewWidget preview;
            preview.resize(40, 30);
            preview.setQColor(Qt::white);
            QSignalSpy dropped(&preview, &ColorPreviewWidget::colorDropped);
            QMimeData data;
            // The text is present in every row and looks like a colour name. The "no colour" row
            // therefore shows that text by itself is refused and that only real colour data
            // counts.
            data.setText(QStringLiteral("#123456"));
            if (!c.colour.isNull())
                data.setColorData(c.colour);

            QDragEnterEvent enter(
                QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // The flag is cleared first, so an accepted event afterwards can only be the work of
            // its handling. The same is done for the drop.
            enter.setAccepted(false);
            QCoreApplication::sendEvent(&preview, &enter);
            EXPECT_EQ(enter.isAccepted(), c.taken);

            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            drop.setAccepted(false);
            QCoreApplication::sendEvent(&preview, &drop);
            EXPECT_EQ(drop.isAccepted(), c.taken);
            if (c.taken) {
                const QColor sent = c.colour.value<QColor>();
                ASSERT_EQ(dropped.size(), 1);
                // The signal carries a QRgb made with qRgb, which sets alpha to 255: QColor(10,
                // 20, 30, 100) is expected to arrive as opaque 10, 20, 30.
                EXPECT_EQ(
                    dropped.at(0).at(0).value<QRgb>(), qRgb(sent.red(), sent.green(), sent.blue()));
                // QColor's comparison includes alpha, so the preview itself must keep the 100 that
                // the signal leaves out.
                EXPECT_EQ(preview.color(), sent);
            } else {
                EXPECT_EQ(dropped.size(), 0);
                // A refused drop leaves the white set above untouched, as well as sending no
                // signal.
                EXPECT_EQ(preview.color(), QColor(Qt::white));
            }
        }
    }

    TEST(ColorPreviewWidgetTest, DraggingOutCarriesTheColour)
    {
        // The offscreen platform runs no drag; run by hand under xvfb-run with
        // QT_QPA_PLATFORM=xcb.
        if (!VL::Test::onXcb())
            GTEST_SKIP() << "needs a display server";
        ColorPreviewWidget preview;
        preview.resize(60, 40);
        preview.setQColor(QColor(255, 128, 0));
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));

        // The button argument stays at its default, the left button, so the moves sent here count
        // as drags.
        auto send
            = [&](QEvent::Type type, const QPoint& at) { VL::Test::sendMouse(&preview, type, at); };
        // Within the start distance nothing starts.
        send(QEvent::MouseButtonPress, QPoint(10, 10));
        send(QEvent::MouseMove, QPoint(11, 10));
        EXPECT_EQ(preview.findChild<QDrag*>(), nullptr);

        // Beyond it a drag runs with the colour; Escape ends it.
        QColor carried;
        // These are copied out while the drag is running, because the QDrag is not there to be
        // asked afterwards. If the timer finds no drag they keep their defaults, and the checks at
        // the end fail.
        QSize picture;
        Qt::DropActions actions;
        // The timer has to be armed before the move below. The checks come straight after that
        // move, so it must not return until the drag has ended, and only an event loop running
        // inside the drag can fire the timer.
        QTimer::singleShot(50, &preview, [&] {
            if (QDrag* drag = preview.findChild<QDrag*>()) {
                carried = qvariant_cast<QColor>(drag->mimeData()->colorData());
                picture = drag->pixmap().size();
                actions = drag->supportedActions();
            }
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&preview, &escape);
        });
        // The distance counts from the press at x 10. With a start distance of 10 the move lands
        // on x 25, 15 pixels away and clear of the threshold.
        send(QEvent::MouseMove, QPoint(10 + QApplication::startDragDistance() + 5, 10));
        EXPECT_EQ(carried, QColor(255, 128, 0));
        EXPECT_EQ(picture, QSize(20, 20));
        EXPECT_EQ(actions, Qt::CopyAction);
    }

} // namespace
} // namespace VL
