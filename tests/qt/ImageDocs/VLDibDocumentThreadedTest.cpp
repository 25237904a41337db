#include "VLDibDocument.h"

#include "ImageDocsTestSupport.h"
#include "VLDibLayer.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace VL {

namespace vl_dib_document_threaded_test {

    using Test::DibPtr;
    using Test::fillDib;
    using Test::largestDifference;
    using Test::makeDib;

    // A command's worker writes rows of the source bitmap and refreshes the document through
    // updateLayer while the GUI thread keeps painting it and reading its active layer and
    // description; the document's lock keeps the two apart.
    TEST(VLDibDocumentThreadedTest, AWorkerRefreshesWhileTheGuiThreadPaints)
    {
        constexpr int kWidth = 64;
        constexpr int kHeight = 48;
        DibPtr source = makeDib(kWidth, kHeight, VLE_DIB_MODE_RGB, 16, false);
        ASSERT_FALSE(source.isNull());
        fillDib(*source, 3, [](int, int, int) { return 0; });
        VLDibDocument document;
        ASSERT_TRUE(document.addLayer(
            new VLDibLayer(source, QImage::Format_Invalid, "Background", {}, 255, &document),
            true));
        const QString description = document.describeImage();

        QObject receiver;
        int updates = 0;
        QObject::connect(
            &document, &VLDibDocument::layerUpdated, &receiver,
            [&updates](int, QRect) { ++updates; }, Qt::QueuedConnection);

        std::atomic<bool> done { false };
        std::thread worker([&] {
            // Row y gets the value 5y at 8 bits (full scale 32768 at 16 bits).
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    auto* pixel = reinterpret_cast<uint16_t*>(source->pixelAddress(y, x));
                    pixel[0] = pixel[1] = pixel[2] = static_cast<uint16_t>(5 * y * 128);
                }
                document.updateLayer(0, QRect(0, y, kWidth, 1));
            }
            done = true;
        });

        QImage target(32, 24, QImage::Format_ARGB32);
        int paints = 0;
        while (!done || paints == 0) {
            QPainter painter(&target);
            document.render(&painter, QRectF(target.rect()), QRectF(0, 0, kWidth, kHeight), 0);
            painter.end();
            EXPECT_EQ(document.activeLayer(), document.layers().first());
            EXPECT_EQ(document.describeImage(), description);
            ++paints;
        }
        worker.join();

        EXPECT_TRUE(QTest::qWaitFor([&updates] { return updates == kHeight; }));
        const QImage* image = document.activeLayer()->getImage();
        for (int y = 0; y < kHeight; ++y)
            EXPECT_NEAR(qRed(image->pixel(kWidth - 1, y)), 5 * y, 1) << "row " << y;
        // The last paint after the worker finished shows the rows' gradient, halved.
        QPainter painter(&target);
        document.render(&painter, QRectF(target.rect()), QRectF(0, 0, kWidth, kHeight), 0);
        painter.end();
        EXPECT_NEAR(qRed(target.pixel(0, 23)), 5 * 46 + 2, 2);
    }

    // A single layer that puts its display image off is shown from its bitmap: a scaling
    // worker and the GUI thread's paint read it at once, and both show, within a level, what an
    // eager document shows.
    TEST(VLDibDocumentThreadedTest, AWorkerAndTheGuiThreadBothShowALayerThatPutsItsDisplayOff)
    {
        DibPtr source = makeDib(640, 480, VLE_DIB_MODE_RGB, 16, false);
        ASSERT_FALSE(source.isNull());
        fillDib(*source, 3, [](int x, int y, int c) { return (x * 31 + y * 57 + c) % 32769; });
        VLDibDocument eager;
        ASSERT_TRUE(eager.addLayer(
            new VLDibLayer(source, QImage::Format_Invalid, "Background", {}, 255, &eager), true));
        const QRect target(0, 0, 160, 120);
        const QRectF whole(0, 0, 640, 480);
        const QImage expected = eager.scaledImage(target, whole, nullptr, nullptr);
        ASSERT_FALSE(expected.isNull());

        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            VLDibDocument document;
            ASSERT_TRUE(
                document.addLayer(new VLDibLayer(source, QImage::Format_Invalid, "Background", {},
                                      255, &document, VLDibLayer::Display::OnFirstUse),
                    true));
            QImage scaled;
            std::thread worker(
                [&] { scaled = document.scaledImage(target, whole, nullptr, nullptr); });
            QImage painted(160, 120, QImage::Format_ARGB32);
            QImage eagerPainted(160, 120, QImage::Format_ARGB32);
            for (auto [doc, picture] :
                { std::pair { &document, &painted }, std::pair { &eager, &eagerPainted } }) {
                picture->fill(0);
                QPainter painter(picture);
                doc->render(&painter, QRectF(target), whole, 0);
            }
            worker.join();
            EXPECT_LE(largestDifference(scaled, expected), 1);
            EXPECT_LE(largestDifference(painted, eagerPainted), 1);
            EXPECT_EQ(document.activeLayer()->getImage(), nullptr);
        }
    }

} // namespace

} // namespace VL
