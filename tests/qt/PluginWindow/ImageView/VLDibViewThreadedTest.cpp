// The view's smooth scaling on its worker, and the view painting the processed document while
// the product's renders write into it, as the plug-in window runs them: the renders' rows and
// the view's reads never overlap (thread checkers see every paint against the rows being
// written).

#include "VLDibView.h"

#include "ViewTestSupport.h"

#include "CmdExecutionManager.h"
#include "DIBitmap.h"
#include "EventListener.h"
#include "OndrixApp.h"
#include "Parameter.h"
#include "PixelFormat.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "VLGeometry.h"
#include "ViewScaler.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace VL {
namespace vl_dib_view_threaded_test {

    /// Refreshes the processed document from the worker, as the main window does.
    class RefreshingListener : public EventListener {
    public:
        explicit RefreshingListener(VLDibDocument& processed)
            : m_processed(processed)
        {
        }
        bool onStart(ProgressWatch*) override { return true; }
        bool onRange(int32_t) override { return true; }
        bool onProgress(int32_t) override { return true; }
        bool onArea(const Rect& area) override
        {
            m_processed.updateLayer(m_processed.activeIndex(),
                QRect(area.left(), area.top(), area.width(), area.height()));
            return true;
        }
        void onFinish(VLE_ERROR_CODE result, uint32_t) override
        {
            if (result != VLE_SUCCESS)
                failures.fetch_add(1);
            finishes.fetch_add(1);
        }

        std::atomic<int> finishes { 0 };
        std::atomic<int> failures { 0 };

    private:
        VLDibDocument& m_processed;
    };

    /// Noise, so that the nearest pixels and the area average of a reduction differ.
    QImage noise(QSize size)
    {
        QImage image(size, QImage::Format_RGB888);
        quint32 state = 12345;
        for (int y = 0; y < size.height(); ++y) {
            uchar* row = image.scanLine(y);
            for (int i = 0; i < size.width() * 3; ++i) {
                state = state * 1664525u + 1013904223u;
                row[i] = uchar(state >> 24);
            }
        }
        return image;
    }

    /// An 8-bit RGB bitmap holding a copy of an RGB888 image.
    SysCompAutoPtr<DIBitmap> bitmapOf(const QImage& image)
    {
        SysCompAutoPtr<PixelFormat> rgb(
            VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 8, false, false, true));
        SysCompAutoPtr<DIBitmap> dib(
            VL_CreateDIB(Size(image.width(), image.height()), rgb, nullptr, nullptr, 0, true));
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(dib->pixelAddress(y, 0), image.constScanLine(y), size_t(image.width()) * 3);
        return dib;
    }

    /// The viewport as painted once the worker's smooth pictures are in; `first` gets the
    /// paint before them.
    QImage settledViewport(VLDibView& view, QImage* first = nullptr)
    {
        QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (first)
            *first = shown;
        for (int round = 0; round < 10 && view.smoothScalingPending(); ++round) {
            EXPECT_TRUE(QTest::qWaitFor([&view] { return !view.smoothScalingPending(); }));
            shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        }
        EXPECT_FALSE(view.smoothScalingPending());
        return shown;
    }

    /// What the document's own painting (smooth, or with `quickFlags` the nearest pixels)
    /// gives for picture `index` of the view.
    QImage renderedPicture(VLDibView& view, VLDibDocument& document, int index, int quickFlags)
    {
        QImage expected(view.pictureRect(index).toRect().size(), QImage::Format_RGB32);
        expected.fill(Qt::black);
        QPainter painter(&expected);
        document.render(&painter, QRectF(expected.rect()), view.viewedArea(), quickFlags);
        painter.end();
        return expected;
    }

    // A large picture is painted with the nearest pixels until the worker is done, then
    // exactly as the document's smooth painting: side by side, after a zoom, alone, and
    // after the document's pixels change.
    TEST(VLDibViewThreadedTest, LargePicturesSettleOnTheSmoothScaling)
    {
        std::unique_ptr<VLDibDocument> document = VL::Test::makeDocument(noise(QSize(900, 700)));
        VLDibView view(document.get(), nullptr, nullptr, false);
        ASSERT_TRUE(VL::Test::showView(view, QSize(700, 420)));
        ASSERT_EQ(view.splitMode(), VLDibView::SplitSeparatedSideBySide);

        enum Step { Fitted, ZoomedIn, Processed, Changed };
        for (const Step step : { Fitted, ZoomedIn, Processed, Changed }) {
            SCOPED_TRACE(int(step));
            if (step == ZoomedIn)
                view.zoomIn();
            if (step == Changed) {
                QImage* pixels = document->activeLayer()->getImage();
                pixels->fill(QColor(20, 140, 220));
                document->updateLayer(0, document->documentRect());
            }
            if (step == Processed)
                view.setSplitMode(VLDibView::SplitProcessed);
            QImage first;
            const QImage settled = settledViewport(view, &first);
            const int pictures = step == Fitted || step == ZoomedIn ? 2 : 1;
            for (int index = 1; index <= pictures; ++index) {
                SCOPED_TRACE(index);
                const QRect picture = view.pictureRect(index).toRect();
                ASSERT_TRUE(ViewScaler::worthAWorker(picture, view.viewedArea()));
                const QImage smooth = renderedPicture(view, *document, index, 0);
                const QImage nearest = renderedPicture(view, *document, index, 8);
                if (step != Changed) {
                    ASSERT_NE(smooth, nearest) << "the two scalings must be told apart";
                }
                EXPECT_EQ(settled.copy(picture), smooth);
                // Before: the nearest pixels, unless the worker was quicker than the paint.
                const QImage before = first.copy(picture);
                EXPECT_TRUE(before == nearest || before == smooth);
            }
        }
    }

    TEST(VLDibViewThreadedTest, PaintsTheProcessedDocumentWhileRendersWriteIt)
    {
        constexpr int kWidth = 640;
        constexpr int kHeight = 400;
        OndrixApp app;
        SysCompAutoPtr<DIBitmap> source = bitmapOf(noise(QSize(kWidth, kHeight)));
        SysCompAutoPtr<DIBitmap> destination(VL_CloneDIB(*source, true));
        VLDibDocument original;
        VLDibDocument processed;
        ASSERT_TRUE(original.addLayer(
            new VLDibLayer(source, QImage::Format_Invalid, "Layer", {}, 255, &original), true));
        ASSERT_TRUE(processed.addLayer(
            new VLDibLayer(destination, QImage::Format_Invalid, "Layer", {}, 255, &processed),
            true));
        // The shown pixels are the render's own: the case where the two could meet.
        ASSERT_EQ(processed.activeLayer()->getImage()->constBits(),
            static_cast<const uchar*>(destination->pixelAddress(0, 0)));

        CmdExecutionManager manager(app.createCommandFactory(), app.createCmdContext());
        manager.setLaunchDelay(0, true);
        manager.setLaunchDelay(0, false);
        ASSERT_TRUE(manager.setImages(source, destination, nullptr));
        VLDibView view(&original, &processed, nullptr, false);
        ASSERT_TRUE(VL::Test::showView(view, QSize(420, 300)));
        RefreshingListener listener(processed);
        Parameter* scale = manager.getSettings()->getChild("Rendering", 0)->getParameter("Scale");

        // Each render is painted through in both the processed-only and the split modes.
        const VLDibView::SplitMode modes[]
            = { VLDibView::SplitProcessed, VLDibView::SplitCombinedSideBySide };
        constexpr int kRenders = 4;
        int paintsDuringRenders = 0;
        for (int i = 0; i < kRenders; ++i) {
            view.setSplitMode(modes[i % 2]);
            scale->setValue(0.5 + 0.1 * i);
            ASSERT_TRUE(manager.launch(&listener, &view, true));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    if (manager.isRunning()) {
                        view.viewport()->repaint();
                        ++paintsDuringRenders;
                    }
                    return listener.finishes.load() == i + 1 && !manager.isRunning();
                },
                120000))
                << "render " << i;
        }
        EXPECT_EQ(listener.failures.load(), 0);
        EXPECT_GT(paintsDuringRenders, 0);
        // The last render's pixels are what the settled view shows.
        view.setSplitMode(VLDibView::SplitProcessed);
        view.zoomActual();
        const QImage shown = VL::Test::grabView(view);
        const QPointF centre = view.pictureRect(1).center();
        const QPointF pixel = view.mapToDocument(centre);
        ASSERT_GE(pixel.x(), 0);
        const uint8_t* rendered = destination->pixelAddress(int(pixel.y()), int(pixel.x()));
        const QRgb painted = shown.pixel(centre.toPoint());
        EXPECT_EQ(qRed(painted), rendered[0]);
        EXPECT_EQ(qGreen(painted), rendered[1]);
        EXPECT_EQ(qBlue(painted), rendered[2]);
    }

} // namespace
} // namespace VL
