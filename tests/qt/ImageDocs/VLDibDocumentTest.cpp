/*
 * Exercises layers and the documents built from them: when a layer shares or copies its bitmap's
 * pixels, how a document blends its layers into a composite, and how it paints, scales, copies and
 * describes the result. A document takes over the layers it is given and, after a plain addLayer,
 * builds the composite only when a paint or copy first needs it; later updates paint into that
 * same composite. The tests read results from the document's images, from signal spies, or from a
 * recording paint device that keeps every tile drawn. Where a display image is put off, an eager
 * document over the same bitmap serves as the yardstick.
 */
#include "VLDibDocument.h"

#include "ImageDocsTestSupport.h"
#include "PixelFormat.h"
#include "VLApplication.h"
#include "VLBaseApp.h"
#include "VLCreate.h"
#include "VLDibLayer.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace VL {

namespace vl_dib_document_test {

    using Test::DibPtr;
    using Test::fillDib;
    using Test::largestDifference;
    using Test::makeDib;

    /// Records every image a painter draws: where, and a copy of the part drawn.
    class RecordingEngine : public QPaintEngine {
    public:
        struct Draw {
            QRect target;
            QImage image;
        };

        // Claiming all features makes QPainter hand images over directly instead of emulating what
        // the engine lacks.
        RecordingEngine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        // A false result would keep the painter from becoming active, and nothing would be
        // recorded.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        // Painter state is ignored, so a recorded rectangle is the one passed to the painter,
        // without transform or opacity applied.
        void updateState(const QPaintEngineState&) override { }
        // QPaintEngine declares this pure virtual, so it needs a body. Pixmaps are not recorded:
        // painting through them would look like no drawing at all.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
            Qt::ImageConversionFlags) override
        {
            // The copy owns its pixels, so a record still shows what was drawn at that moment when
            // the same memory is filled again for the next tile.
            draws.push_back({ r.toRect(), image.copy(sr.toRect()) });
        }
        // A user type keeps Qt from treating this as one of its built-in engines.
        Type type() const override { return QPaintEngine::User; }

        std::vector<Draw> draws;
    };

    // The least a QPainter needs to paint on: an engine and plausible metrics. The painter must be
    // gone before the device, so the tests close it in an inner scope and read the draws
    // afterwards.
    class RecordingDevice : public QPaintDevice {
    public:
        QPaintEngine* paintEngine() const override { return &engine; }
        int metric(PaintDeviceMetric metric) const override
        {
            switch (metric) {
            case PdmWidth:
            case PdmHeight:
                // Larger than the targets painted on it, which reach 610 across and 320 down at
                // most.
                return 1000;
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                // Qt reads this metric as a fixed-point number; the scale factor itself stands for
                // a ratio of 1.
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return 0;
            }
        }

        // Mutable because paintEngine() is const yet must return a pointer the painter can write
        // through.
        mutable RecordingEngine engine;
    };

    QImage solid(QSize size, QImage::Format format, QRgb colour)
    {
        QImage image(size, format);
        // This overload takes a raw pixel value and does not convert a colour. For the 24- and
        // 32-bit formats used here the QRgb bits serve as that value; the RGB16 images are filled
        // with 0, which is black in either reading.
        image.fill(colour);
        return image;
    }

    /// Renders the document once so that its composite exists.
    void renderOnce(VLDibDocument& document)
    {
        // One source pixel is enough: any paint makes the composite for the whole document. The
        // target's pixels are never read, so it is not cleared.
        QImage target(4, 4, QImage::Format_ARGB32);
        QPainter painter(&target);
        document.render(&painter, QRectF(0, 0, 4, 4), QRectF(0, 0, 1, 1), 0);
    }

    TEST(VLDibLayerTest, ALayerFromAnImageHasItsOwnCopy)
    {
        const QImage image = solid(QSize(3, 2), QImage::Format_RGB888, qRgb(1, 2, 3));
        VLDibLayer layer(image, QStringLiteral("L"), QPoint(4, 5), 99, nullptr);
        ASSERT_TRUE(layer.isValid());
        // A deep copy, so later changes to the caller's image cannot reach the layer.
        EXPECT_NE(layer.getImage()->constBits(), image.constBits());
        EXPECT_EQ(layer.getDib(), layer.sharedImage().bitmap());
        EXPECT_EQ(layer.position(), QPoint(4, 5));
        EXPECT_EQ(layer.opacity(), 99);
        // A layer made from an image has no bitmap behind it; refreshing it has nothing to do and
        // counts as success.
        EXPECT_TRUE(layer.updateFromSource(QRect(0, 0, 3, 2))) << "no source to copy from";

        // RGB16 has no matching bitmap. The layer is then invalid and does not even take the name
        // it was given.
        VLDibLayer unpaired(
            solid(QSize(3, 2), QImage::Format_RGB16, 0), QStringLiteral("L"), {}, 255, nullptr);
        EXPECT_FALSE(unpaired.isValid());
        EXPECT_TRUE(unpaired.name().isEmpty());
    }

    TEST(VLDibLayerTest, AnEightBitBitmapInTheDisplayFormatIsShownOverItsOwnPixels)
    {
        DibPtr dib = makeDib(3, 2, VLE_DIB_MODE_BGR, 8, true);
        // Format_Invalid lets the layer choose its display format. Eight-bit BGR with alpha
        // already has the byte layout of ARGB32, so no conversion or copy is made.
        VLDibLayer layer(dib, QImage::Format_Invalid, QStringLiteral("B"), {}, 255, nullptr);
        ASSERT_TRUE(layer.isValid());
        EXPECT_EQ(layer.getImage()->format(), QImage::Format_ARGB32);
        EXPECT_EQ(layer.getImage()->constBits(), dib->pixelAddress(0, 0));
        // The layer holds a bitmap object of its own over the same memory: the objects differ
        // while the pixel addresses agree.
        EXPECT_NE(layer.getDib(), static_cast<DIBitmap*>(dib)) << "the source is a view";
        EXPECT_EQ(layer.getDib()->pixelAddress(0, 0), dib->pixelAddress(0, 0));
        EXPECT_TRUE(layer.updateFromSource(QRect(0, 0, 3, 2)));
    }

    TEST(VLDibLayerTest, RefreshingASixteenBitLayerCopiesOnlyTheGivenRectangle)
    {
        // The source names each pixel: x + 10y in every channel (scaled to 16 bits).
        DibPtr dib = makeDib(5, 4, VLE_DIB_MODE_RGB, 16, false);
        fillDib(*dib, 3, [](int x, int y, int) { return (x + 10 * y) * 32768 / 255; });
        VLDibLayer layer(
            dib, QImage::Format_Invalid, QStringLiteral("B"), QPoint(1, 0), 255, nullptr);
        ASSERT_TRUE(layer.isValid());
        ASSERT_EQ(layer.getImage()->format(), QImage::Format_RGB888);
        // The layer's image is overwritten in place by the refresh, so the old picture has to be
        // saved as a deep copy.
        const QImage before = layer.getImage()->copy();

        // Each pixel rises by 100 levels, from 0..34 to 100..134, so a stale pixel cannot be taken
        // for a refreshed one.
        fillDib(*dib, 3, [](int x, int y, int) { return (100 + x + 10 * y) * 32768 / 255; });
        // Converting the whole changed source gives the expected picture. Comparing with it pixel
        // for pixel also demands that a partial refresh round exactly as a full conversion does.
        std::unique_ptr<QImage> after(VL_CreateImageFromDib(dib, QImage::Format_Invalid));
        ASSERT_TRUE(after);
        // Document rectangle (2, 1)-(3, 2): layer pixels (1, 1)-(2, 2) at position (1, 0).
        ASSERT_TRUE(layer.updateFromSource(QRect(QPoint(2, 1), QPoint(3, 2))));
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
                const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
                EXPECT_EQ(layer.getImage()->pixel(x, y), (inside ? *after : before).pixel(x, y));
            }
        }
        // A rectangle that misses the 5 x 4 source is a failure, unlike a layer that has no source
        // at all.
        EXPECT_FALSE(layer.updateFromSource(QRect(50, 50, 2, 2))) << "outside the source";
    }

    TEST(VLDibLayerTest, ALayerThatPutsItsDisplayOffMakesItFromTheSourceOnFirstUse)
    {
        DibPtr dib = makeDib(5, 4, VLE_DIB_MODE_RGB, 16, false);
        fillDib(*dib, 3, [](int x, int y, int) { return (x + 10 * y) * 32768 / 255; });
        VLDibLayer layer(dib, QImage::Format_Invalid, QStringLiteral("B"), {}, 255, nullptr,
            VLDibLayer::Display::OnFirstUse);
        ASSERT_TRUE(layer.isValid());
        EXPECT_TRUE(layer.displayPutOff());
        // Asking for the image does not make it: callers get null until makeDisplay() runs.
        EXPECT_EQ(layer.getImage(), nullptr);
        // Size and display format are known without the image, so a document can work out its
        // rectangle and native format before any conversion.
        EXPECT_EQ(layer.size(), QSize(5, 4));
        EXPECT_EQ(layer.displayFormat(), QImage::Format_RGB888);
        EXPECT_EQ(layer.getDib()->pixelAddress(0, 0), dib->pixelAddress(0, 0));
        EXPECT_TRUE(layer.updateFromSource(QRect(0, 0, 5, 4))) << "nothing to refresh yet";

        // Made from the source as it is then, as an eager layer would show it.
        fillDib(*dib, 3, [](int x, int y, int) { return (100 + x + 10 * y) * 32768 / 255; });
        // The source was rewritten after the layer was made, so an image converted early and
        // merely hidden would show 0..34 here instead of 100..134.
        ASSERT_TRUE(layer.makeDisplay());
        EXPECT_FALSE(layer.displayPutOff());
        QImage* made = layer.getImage();
        ASSERT_NE(made, nullptr);
        std::unique_ptr<QImage> expected(VL_CreateImageFromDib(dib, QImage::Format_Invalid));
        ASSERT_TRUE(expected);
        EXPECT_EQ(*made, *expected);
        // A second call succeeds without replacing the image, so a pointer taken after the first
        // call stays good.
        EXPECT_TRUE(layer.makeDisplay());
        EXPECT_EQ(layer.getImage(), made) << "made once";

        // An image over an 8-bit bitmap's own pixels is no copy: never put off.
        DibPtr shared = makeDib(5, 4, VLE_DIB_MODE_RGB, 8, false);
        VLDibLayer over(shared, QImage::Format_Invalid, QStringLiteral("S"), {}, 255, nullptr,
            VLDibLayer::Display::OnFirstUse);
        EXPECT_FALSE(over.displayPutOff());
        ASSERT_NE(over.getImage(), nullptr);
        EXPECT_EQ(over.getImage()->constBits(), shared->pixelAddress(0, 0));

        // With no bitmap to make a display from, the layer is invalid and makeDisplay() reports
        // failure.
        VLDibLayer none(nullptr, QImage::Format_Invalid, QStringLiteral("N"), {}, 255, nullptr,
            VLDibLayer::Display::OnFirstUse);
        EXPECT_FALSE(none.isValid());
        EXPECT_FALSE(none.makeDisplay());
    }

    TEST(VLDibDocumentTest, AnInvalidLayerIsDeletedAndTheDocumentStaysEmpty)
    {
        VLDibDocument document;
        QSignalSpy added(&document, &VLDibDocument::layerAdded);
        EXPECT_FALSE(document.addLayer(nullptr, true));
        // addLayer deletes the layer it refuses, so the caller must not touch or delete it after
        // the call, even though the result is false.
        EXPECT_FALSE(document.addLayer(new VLDibLayer(solid(QSize(2, 2), QImage::Format_RGB16, 0),
                                           QStringLiteral("x"), {}, 255, &document),
            true));
        EXPECT_TRUE(document.layers().isEmpty());
        EXPECT_EQ(added.count(), 0);
        // Without layers the rectangle and the description are null values, not a zero-sized
        // image's text.
        EXPECT_TRUE(document.documentRect().isNull());
        EXPECT_TRUE(document.describeImage().isNull());
    }

    TEST(VLDibDocumentTest, TheCompositeBorrowsOneLayerAndBlendsSeveral)
    {
        // Red with a transparent row 2, under a blue square at (1, 1) of opacity 128.
        QImage bottom = solid(QSize(4, 4), QImage::Format_ARGB32, qRgb(255, 0, 0));
        // The blue square covers (1, 1) to (2, 2). Its upper row then lies over red and its lower
        // row over nothing, which tests both kinds of blending.
        for (int x = 0; x < 4; ++x)
            bottom.setPixel(x, 2, qRgba(0, 0, 0, 0));
        VLDibDocument document;
        ASSERT_TRUE(document.addLayer(new VLDibLayer(bottom, "red", {}, 255, &document), true));
        EXPECT_FALSE(document.composite().isValid()) << "built on first need";
        renderOnce(document);
        ASSERT_TRUE(document.composite().isValid());
        // A single layer needs no blending, so the composite points at the layer's own image and
        // must not delete it.
        EXPECT_TRUE(document.composite().borrowed());
        EXPECT_EQ(document.composite().image(), document.layers()[0]->getImage());

        ASSERT_TRUE(document.addLayer(
            new VLDibLayer(solid(QSize(2, 2), QImage::Format_ARGB32, qRgb(0, 0, 255)), "blue",
                QPoint(1, 1), 128, &document),
            false));
        // Nothing is painted in between: once a composite exists, adding a layer rebuilds it at
        // once, now as an image of its own.
        ASSERT_TRUE(document.composite().isValid());
        EXPECT_FALSE(document.composite().borrowed());
        // This pointer is used again after updateLayer below, which paints into the same image and
        // does not replace it.
        const QImage* composite = document.composite().image();
        EXPECT_EQ(composite->format(), QImage::Format_ARGB32);
        EXPECT_EQ(composite->size(), QSize(4, 4));
        EXPECT_EQ(document.documentRect(), QRect(0, 0, 4, 4));
        // Two levels of slack absorb the rounding of alpha blending.
        const auto near = [](QRgb actual, int r, int g, int b, int a) {
            return std::abs(qRed(actual) - r) <= 2 && std::abs(qGreen(actual) - g) <= 2
                && std::abs(qBlue(actual) - b) <= 2 && std::abs(qAlpha(actual) - a) <= 2;
        };
        // Blue over red at 128/255: about half of each; over nothing: blue at alpha 128.
        EXPECT_EQ(composite->pixel(0, 0), qRgb(255, 0, 0));
        // Red keeps 255 * 127 / 255 = 127 and blue adds 255 * 128 / 255 = 128, while the opaque
        // ground holds alpha at 255.
        EXPECT_TRUE(near(composite->pixel(1, 1), 127, 0, 128, 255))
            << std::hex << composite->pixel(1, 1);
        EXPECT_TRUE(near(composite->pixel(1, 2), 0, 0, 255, 128))
            << std::hex << composite->pixel(1, 2);
        EXPECT_EQ(composite->pixel(3, 3), qRgb(255, 0, 0));

        // An update paints over the current pixels without clearing them: where only blue
        // lies, it goes on top of itself once more (128 + 128 x 127 / 255).
        document.updateLayer(1, QRect(1, 2, 1, 1));
        // 128 + 128 * 127 / 255 is 191.75, hence 192; the colour stays pure blue because nothing
        // else lies there.
        EXPECT_TRUE(near(composite->pixel(1, 2), 0, 0, 255, 192))
            << std::hex << composite->pixel(1, 2);
        // One column to the right of the updated rectangle, so still blended once.
        EXPECT_TRUE(near(composite->pixel(2, 2), 0, 0, 255, 128))
            << std::hex << composite->pixel(2, 2);
        EXPECT_TRUE(near(composite->pixel(1, 1), 127, 0, 128, 255));
    }

    TEST(VLDibDocumentTest, LayerSignals)
    {
        VLDibDocument document;
        QSignalSpy added(&document, &VLDibDocument::layerAdded);
        QSignalSpy activated(&document, &VLDibDocument::layerActivated);
        QSignalSpy native(&document, &VLDibDocument::nativeFormatUpdated);
        QSignalSpy updated(&document, &VLDibDocument::layerUpdated);
        const QImage image = solid(QSize(4, 3), QImage::Format_RGB888, qRgb(9, 9, 9));
        // The second argument of addLayer asks for the new layer to be made the active one; the
        // second layer is added without it and causes no activation.
        ASSERT_TRUE(document.addLayer(new VLDibLayer(image, "a", {}, 255, &document), true));
        ASSERT_TRUE(document.addLayer(new VLDibLayer(image, "b", {}, 255, &document), false));
        ASSERT_EQ(added.count(), 2);
        EXPECT_EQ(added[0][0].toInt(), 0);
        EXPECT_EQ(added[1][0].toInt(), 1);
        ASSERT_EQ(activated.count(), 1);
        // The signal carries the previous index and then the new one, with -1 for no active layer.
        EXPECT_EQ(activated[0][0].toInt(), -1);
        EXPECT_EQ(activated[0][1].toInt(), 0);
        // The second layer has the same format and announces nothing.
        EXPECT_EQ(native.count(), 1);
        EXPECT_EQ(document.nativeFormat(), QImage::Format_RGB888);

        document.activateLayer(5);
        document.activateLayer(0);
        EXPECT_EQ(activated.count(), 1)
            << "an index outside the list and the current one are silent";
        // -1 is a valid request that leaves no layer active, unlike 5, which is ignored.
        document.activateLayer(-1);
        ASSERT_EQ(activated.count(), 2);
        EXPECT_EQ(activated[1][0].toInt(), 0);
        EXPECT_EQ(activated[1][1].toInt(), -1);
        EXPECT_EQ(document.activeLayer(), nullptr);

        // Index -1 is accepted and passed on in the signal, while 7 names no layer and is dropped,
        // which leaves two signals from three calls.
        document.updateLayer(-1, QRect(-5, -5, 100, 100));
        document.updateLayer(1, QRect(2, 1, 10, 10));
        document.updateLayer(7, QRect(0, 0, 1, 1));
        ASSERT_EQ(updated.count(), 2);
        EXPECT_EQ(updated[0][0].toInt(), -1);
        // Rectangles are cut to the 4 x 3 document before they are announced: (2, 1) with size 10
        // x 10 becomes 2 x 2.
        EXPECT_EQ(updated[0][1].toRect(), QRect(0, 0, 4, 3));
        EXPECT_EQ(updated[1][0].toInt(), 1);
        EXPECT_EQ(updated[1][1].toRect(), QRect(2, 1, 2, 2));
    }

    TEST(VLDibDocumentTest, ABlankDocumentAnnouncesItsNativeFormatTwice)
    {
        SysCompAutoPtr<PixelFormat> format(
            VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 16, false, false, false));
        VLDibDocument document;
        QSignalSpy native(&document, &VLDibDocument::nativeFormatUpdated);
        ASSERT_TRUE(document.makeBlank(Size(5, 3), format));
        EXPECT_EQ(native.count(), 2);
        // The bitmap has 16 bits a channel, but the native format is that of the 8-bit display
        // image.
        EXPECT_EQ(document.nativeFormat(), QImage::Format_RGB888);
        // Unlike a document filled by addLayer alone, a blank one has its composite without a
        // paint.
        EXPECT_TRUE(document.composite().isValid());
        EXPECT_EQ(document.activeIndex(), 0);
        EXPECT_EQ(document.activeLayer()->name(), QStringLiteral("Background"));

        // The caller owns the returned document.
        std::unique_ptr<VLDibDocument> made(VLDibDocument::fromDib(Size(5, 3), format));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->name(), QStringLiteral("Untitled"));
        EXPECT_EQ(made->activeLayer()->getDib()->getPixelFormat()->bitDepth(), 16);
        // A side of zero gives no document at all, rather than an empty one.
        EXPECT_EQ(VLDibDocument::fromDib(Size(0, 3), format), nullptr);
    }

    TEST(VLDibDocumentTest, RenderWalksTheTargetInTiles)
    {
        VLDibDocument document;
        ASSERT_TRUE(document.addLayer(
            new VLDibLayer(solid(QSize(60, 30), QImage::Format_RGB888, qRgb(5, 6, 7)), "a", {}, 255,
                &document),
            true));
        RecordingDevice device;
        {
            // The painter's scope ends before the draws are examined.
            QPainter painter(&device);
            // Source and target differ by a factor of ten in both directions, so each tile is a
            // scaled piece.
            document.render(&painter, QRectF(10, 20, 600, 300), QRectF(0, 0, 60, 30), 0);
        }
        // Tiles are at most 256 pixels a side, counted from the target's corner and not from the
        // device's: 600 = 256 + 256 + 88 across and 300 = 256 + 44 down. They come left to right,
        // then top to bottom.
        const std::vector<QRect> expected { QRect(10, 20, 256, 256), QRect(266, 20, 256, 256),
            QRect(522, 20, 88, 256), QRect(10, 276, 256, 44), QRect(266, 276, 256, 44),
            QRect(522, 276, 88, 44) };
        ASSERT_EQ(device.engine.draws.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(device.engine.draws[i].target, expected[i]) << "tile " << i;
            EXPECT_EQ(device.engine.draws[i].image.size(), expected[i].size());
            // One colour must survive scaling unchanged, including at a tile's corner, where a
            // filter that read past the edge could darken it.
            EXPECT_EQ(device.engine.draws[i].image.pixel(0, 0), qRgb(5, 6, 7));
        }
    }

    TEST(VLDibDocumentTest, RenderScalesSmoothlyOnlyWithoutQuickFlags)
    {
        // Black and white side by side, drawn three pixels wide: the middle pixel covers half
        // of each, so the average is grey there and nearest neighbour takes one of them.
        QImage image(2, 1, QImage::Format_RGB888);
        image.setPixel(0, 0, qRgb(0, 0, 0));
        image.setPixel(1, 0, qRgb(255, 255, 255));
        VLDibDocument document;
        ASSERT_TRUE(document.addLayer(new VLDibLayer(image, "a", {}, 255, &document), true));
        for (int quick : { 0, 8 }) {
            SCOPED_TRACE(testing::Message() << "quick flags " << quick);
            RecordingDevice device;
            {
                QPainter painter(&device);
                document.render(&painter, QRectF(0, 0, 3, 1), QRectF(0, 0, 2, 1), quick);
            }
            ASSERT_EQ(device.engine.draws.size(), 1u);
            const QImage& tile = device.engine.draws[0].image;
            ASSERT_EQ(tile.size(), QSize(3, 1));
            // Each target pixel covers two thirds of a source pixel. The outer two lie wholly
            // inside one source pixel and keep its value in either mode.
            EXPECT_EQ(qRed(tile.pixel(0, 0)), 0);
            EXPECT_EQ(qRed(tile.pixel(2, 0)), 255);
            const int middle = qRed(tile.pixel(1, 0));
            if (quick)
                EXPECT_TRUE(middle == 0 || middle == 255) << middle;
            else
                EXPECT_NEAR(middle, 128, 2);
        }
    }

    TEST(VLDibDocumentTest, AResamplerFailureBecomesTheLastErrorAndStopsPainting)
    {
        VLDibDocument document;
        ASSERT_TRUE(document.addLayer(
            new VLDibLayer(solid(QSize(4, 4), QImage::Format_RGB888, 0), "a", {}, 255, &document),
            true));
        // The last error belongs to the application and outlives a test, so it is cleared first to
        // prove that this paint sets it, and again at the end for the tests that follow.
        appInstance()->setLastError(VLE_SUCCESS, nullptr);
        RecordingDevice device;
        {
            QPainter painter(&device);
            // The source rectangle lies wholly outside the 4 x 4 document, which the resampler
            // rejects. The target would need six tiles, so an empty record shows that none was
            // painted.
            document.render(&painter, QRectF(0, 0, 600, 300), QRectF(100, 100, 10, 10), 0);
        }
        EXPECT_TRUE(device.engine.draws.empty());
        EXPECT_EQ(appInstance()->Sys_GetLastError(), VLE_BAD_ARGUMENT);
        appInstance()->setLastError(VLE_SUCCESS, nullptr);
    }

    TEST(VLDibDocumentTest, AScaledCopyOfZeroHeightIsOnePixelHighWithTheMaskTakenNearest)
    {
        SysCompAutoPtr<PixelFormat> rgb(
            VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 8, false, false, false));
        std::unique_ptr<VLDibDocument> document(VLDibDocument::fromDib(Size(2, 1), rgb));
        ASSERT_TRUE(document);
        // The left pixel becomes 0 and the right one 200 in every channel, written straight into
        // the layer's bitmap.
        fillDib(*document->activeLayer()->getDib(), 3, [](int x, int, int) { return 200 * x; });
        DibPtr mask = makeDib(2, 1, VLE_DIB_MODE_GREY, 8, false);
        fillDib(*mask, 1, [](int x, int, int) { return 255 * x; });
        ASSERT_TRUE(document->setMask(mask));

        // The requested height of 0 is raised to 1, for the image and for the mask alike.
        std::unique_ptr<VLDibDocument> copy(document->scaledCopy(Size(100, 0), false));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->documentRect(), QRect(0, 0, 100, 1));
        const QImage* image = copy->activeLayer()->getImage();
        EXPECT_EQ(qRed(image->pixel(0, 0)), 0);
        EXPECT_EQ(qRed(image->pixel(99, 0)), 200);
        ASSERT_NE(copy->mask(), nullptr);
        ASSERT_EQ(copy->mask()->size(), Size(100, 1));
        // Each of the two mask pixels spreads over 50 columns. Taking the nearest one keeps a hard
        // step between columns 49 and 50; smoothing would leave values between 0 and 255 there.
        for (int x = 0; x < 100; ++x)
            EXPECT_EQ(copy->mask()->pixelAddress(0, x)[0], x < 50 ? 0 : 255) << "pixel " << x;
    }

    TEST(VLDibDocumentTest, ADocumentNeverPaintedCanBeCopied)
    {
        // Its composite is made on first use, by the copy as by a paint.
        QImage image(4, 2, QImage::Format_RGB888);
        image.fill(QColor(10, 150, 240));
        VLDibDocument document;
        ASSERT_TRUE(document.addLayer(
            new VLDibLayer(image, QStringLiteral("layer"), {}, 255, &document), true));
        // No paint comes first. The source is one colour, so averaging 4 x 2 down to 2 x 1 must
        // return exactly that colour.
        std::unique_ptr<VLDibDocument> copy(document.scaledCopy(Size(2, 1), false));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->documentRect(), QRect(0, 0, 2, 1));
        EXPECT_EQ(copy->activeLayer()->getImage()->pixelColor(1, 0), QColor(10, 150, 240));
    }

    TEST(VLDibDocumentTest, ADocumentWhoseLayerPutsItsDisplayOffIsShownFromTheBitmap)
    {
        // A 16-bit layer that puts its display image off is never given one while it is the
        // document's only layer: painting, scaled images and copies read the bitmap at its own
        // precision and convert only what they show, within a level of an eager document's
        // pictures (which are scaled from the 8-bit display copy). 16-bit channels run 0..32768.
        DibPtr dib = makeDib(300, 200, VLE_DIB_MODE_RGB, 16, false);
        // Pixel (299, 199) gives 29003 + 41989 + 10000 = 80992 in channel 2, which wraps to 15454.
        // The remainder keeps values within 0..32768 and puts sharp jumps in the picture.
        fillDib(*dib, 3, [](int x, int y, int c) { return (x * 97 + y * 211 + c * 5000) % 32769; });
        // Both documents read the same bitmap, so one change to it changes the source of both.
        VLDibDocument eager;
        VLDibDocument deferred;
        ASSERT_TRUE(eager.addLayer(
            new VLDibLayer(dib, QImage::Format_Invalid, QStringLiteral("L"), {}, 255, &eager),
            true));
        ASSERT_TRUE(
            deferred.addLayer(new VLDibLayer(dib, QImage::Format_Invalid, QStringLiteral("L"), {},
                                  255, &deferred, VLDibLayer::Display::OnFirstUse),
                true));
        EXPECT_EQ(deferred.documentRect(), eager.documentRect());
        EXPECT_EQ(deferred.nativeFormat(), eager.nativeFormat());
        EXPECT_EQ(deferred.describeImage(), eager.describeImage());

        const auto paint = [](VLDibDocument& document, const QRectF& target) {
            QImage picture(target.size().toSize(), QImage::Format_ARGB32);
            // Cleared to transparent because the document is also painted at half opacity, where
            // the ground shows in the result.
            picture.fill(0);
            QPainter painter(&picture);
            document.render(&painter, QRectF(QPointF(), target.size()), QRectF(0, 0, 300, 200), 0);
            return picture;
        };
        // Must run while the document has a single layer, since it ends by requiring that no
        // display image exists.
        const auto compare = [&](const char* what) {
            SCOPED_TRACE(what);
            // Over several tiles, and shrunk.
            for (const QRectF target : { QRectF(0, 0, 600, 400), QRectF(0, 0, 150, 100) }) {
                // One level of difference is allowed: one side scales 16-bit values and then
                // converts, the other scales values already rounded to 8 bits.
                EXPECT_LE(largestDifference(paint(deferred, target), paint(eager, target)), 1);
                const QRect area = target.toRect();
                const QImage scaled
                    = deferred.scaledImage(area, QRectF(0, 0, 300, 200), nullptr, nullptr);
                ASSERT_FALSE(scaled.isNull());
                EXPECT_EQ(scaled.format(), eager.nativeFormat());
                EXPECT_LE(largestDifference(scaled,
                              eager.scaledImage(area, QRectF(0, 0, 300, 200), nullptr, nullptr)),
                    1);
            }
            // With one layer, a copy of the active layer and a copy of the document should both
            // avoid making the display image.
            for (const bool activeOnly : { true, false }) {
                std::unique_ptr<VLDibDocument> eagerCopy(
                    eager.scaledCopy(Size(40, 27), activeOnly));
                std::unique_ptr<VLDibDocument> deferredCopy(
                    deferred.scaledCopy(Size(40, 27), activeOnly));
                ASSERT_TRUE(eagerCopy);
                ASSERT_TRUE(deferredCopy);
                const QImage* copied = deferredCopy->activeLayer()->getImage();
                ASSERT_NE(copied, nullptr) << "a copy is an 8-bit image for display";
                EXPECT_EQ(copied->format(), eagerCopy->activeLayer()->getImage()->format());
                EXPECT_LE(largestDifference(*copied, *eagerCopy->activeLayer()->getImage()), 1);
            }
            // Checked after painting, scaling and copying, so it covers each of these paths.
            EXPECT_EQ(deferred.activeLayer()->getImage(), nullptr) << "no display copy";
        };
        compare("as made");

        // Refreshed and faded like an eager layer.
        fillDib(*dib, 3, [](int x, int y, int c) { return (x * 200 + y * 7 + c * 9000) % 32769; });
        const quint64 generation = deferred.contentGeneration();
        // Writing into the bitmap tells the documents nothing. The eager one needs this call to
        // convert its display image again; the deferred one must still report new content, seen in
        // its higher generation.
        deferred.updateLayer(0, QRect(0, 0, 300, 200));
        eager.updateLayer(0, QRect(0, 0, 300, 200));
        EXPECT_GT(deferred.contentGeneration(), generation);
        // Opacity has to be applied on the direct path from the bitmap as well, where no composite
        // image of 8 bits is there to carry it.
        deferred.activeLayer()->setOpacity(128);
        eager.activeLayer()->setOpacity(128);
        compare("refreshed, at half opacity");

        // A second layer is composited from display images, which the first makes then.
        deferred.activeLayer()->setOpacity(255);
        eager.activeLayer()->setOpacity(255);
        for (VLDibDocument* document : { &eager, &deferred })
            ASSERT_TRUE(document->addLayer(
                new VLDibLayer(solid(QSize(50, 40), QImage::Format_ARGB32, qRgba(250, 0, 0, 255)),
                    QStringLiteral("top"), QPoint(10, 10), 255, document),
                false));
        const QImage layered = paint(deferred, QRectF(0, 0, 300, 200));
        ASSERT_NE(deferred.layers().first()->getImage(), nullptr);
        // Exact equality now, not within a level: both documents blend from 8-bit display images
        // converted from the same bitmap.
        EXPECT_EQ(layered, paint(eager, QRectF(0, 0, 300, 200)));
        // (30, 30) lies inside the opaque square, which spans (10, 10) to (59, 49).
        EXPECT_EQ(layered.pixelColor(30, 30), QColor(250, 0, 0));
    }

    /// Same format, size and pixel bytes (QImage's comparison reads an indexed image's colours,
    /// which an empty table does not have).
    bool sameBytes(const QImage& a, const QImage& b)
    {
        if (a.format() != b.format() || a.size() != b.size())
            return false;
        // Only the bytes that hold pixels are compared, since the padding at the end of a line has
        // no defined content. A 120-pixel RGB888 row is 120 * 24 / 8 = 360 bytes.
        const size_t row = size_t(a.width()) * size_t(a.depth()) / 8;
        for (int y = 0; y < a.height(); ++y)
            if (std::memcmp(a.constScanLine(y), b.constScanLine(y), row) != 0)
                return false;
        return true;
    }

    TEST(VLDibDocumentTest, AScaledImageNeedsNoPaintBeforeItAndLooksAsAfterOne)
    {
        // Only painting makes the scratch tile; a scaled image before the first paint is the
        // same as one after it, in the composite's format (an indexed one without a table).
        struct Case {
            const char* name;
            QImage::Format format;
        };
        const Case cases[] = {
            { "RGB", QImage::Format_RGB888 },
            { "straight alpha", QImage::Format_ARGB32 },
            { "grey, indexed", QImage::Format_Indexed8 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QImage image(300, 200, c.format);
            // Without a grey table the indexed image would not count as grey-scale and the layer
            // would be invalid.
            if (c.format == QImage::Format_Indexed8) {
                QList<QRgb> greys;
                for (int i = 0; i < 256; ++i)
                    greys.append(qRgb(i, i, i));
                image.setColorTable(greys);
            }
            // setPixel takes an index for an indexed image and a colour for the others, hence the
            // two kinds of value.
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x)
                    image.setPixel(x, y,
                        c.format == QImage::Format_Indexed8 ? uint((x + y) % 256)
                                                            : qRgba(x % 256, y, 90, 200));
            VLDibDocument document;
            ASSERT_TRUE(document.addLayer(
                new VLDibLayer(image, QStringLiteral("layer"), {}, 255, &document), true));
            const QRect target(0, 0, 120, 80);
            const QRectF whole(0, 0, 300, 200);
            const QImage before = document.scaledImage(target, whole, nullptr, nullptr);
            ASSERT_FALSE(before.isNull());
            EXPECT_EQ(before.format(), c.format);
            // The result carries no colour table even when it is indexed, so the comparisons below
            // go by bytes.
            EXPECT_TRUE(before.colorTable().isEmpty());

            RecordingDevice device;
            {
                QPainter painter(&device);
                document.render(&painter, QRectF(target), whole, 0);
            }
            ASSERT_FALSE(device.engine.draws.empty()) << "the tile arrives for painting";
            const RecordingEngine::Draw& first = device.engine.draws.front();
            EXPECT_EQ(first.image.format(), c.format);
            // The 120 x 80 target fits in one tile; cutting the scaled image to the drawn
            // rectangle compares like with like.
            EXPECT_TRUE(sameBytes(first.image, before.copy(first.target)));
            // Painting leaves a scratch tile behind in the document, which must not change what a
            // later scaled image looks like.
            EXPECT_TRUE(sameBytes(document.scaledImage(target, whole, nullptr, nullptr), before));
        }
    }

    TEST(VLDibDocumentTest, DescribesTheActiveLayer)
    {
        struct Case {
            const char* name;
            Size size;
            VLE_DIB_MODE mode;
            int depth;
            bool alpha;
            const char* expected;
        };
        // The size is in millions of pixels, rounded to one decimal with halves going up: 1200 x
        // 800 is 0.96 and shows as 1, and 1250 x 1000 is 1.25 and shows as 1.3. Smaller values are
        // raised to 0.1, as for 100 x 100, which is 0.01. A BGR bitmap is described as RGB, since
        // byte order is only storage.
        const Case cases[] = {
            { "8-bit RGB", Size(1200, 800), VLE_DIB_MODE_RGB, 8, false,
                "1200 x 800 x 8-bit/channel RGB image  (1 MP)" },
            { "16-bit grey, below a tenth", Size(100, 100), VLE_DIB_MODE_GREY, 16, false,
                "100 x 100 x 16-bit/channel Grey image  (0.1 MP)" },
            { "with alpha", Size(10, 10), VLE_DIB_MODE_BGR, 8, true,
                "10 x 10 x 8-bit/channel RGB image with alpha  (0.1 MP)" },
            { "half a tenth rounds up", Size(1250, 1000), VLE_DIB_MODE_RGB, 8, false,
                "1250 x 1000 x 8-bit/channel RGB image  (1.3 MP)" },
            { "Lab", Size(1000, 900), VLE_DIB_MODE_LAB, 8, false,
                "1000 x 900 x 8-bit/channel Lab image  (0.9 MP)" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SysCompAutoPtr<PixelFormat> format(
                VL_CreatePixelFormat(c.mode, static_cast<uint8_t>(c.depth), c.alpha, false, true));
            std::unique_ptr<VLDibDocument> document(VLDibDocument::fromDib(c.size, format));
            ASSERT_TRUE(document);
            EXPECT_EQ(document->describeImage().toStdString(), c.expected);
        }
    }

    TEST(VLDibDocumentTest, SaveFormatsAreOneFixedList)
    {
        const QStringList& first = VLDibDocument::saveFormats();
        EXPECT_EQ(first, QStringList({ "bmp", "jpg", "jpeg", "png" }));
        // The same address twice: the list is one shared object, not rebuilt for each call.
        EXPECT_EQ(&VLDibDocument::saveFormats(), &first);
    }

    TEST(VLDibDocumentTest, AnImageForPaintingLooksTheSameInTheFormatPaintingDraws)
    {
        // Straight alpha with every alpha step is premultiplied, other formats are kept: drawn
        // over a ground at full and half opacity, the image for painting paints the same
        // pixels. (RGB888 as RGB32 would blend otherwise at half opacity.)
        QImage straight(256, 64, QImage::Format_ARGB32);
        // Alpha equals the column, so the 256 columns run through every step from 0 to 255. Pixel
        // (100, 10) has red 700 & 255 = 188, green 370 & 255 = 114, blue 110 and alpha 100.
        for (int y = 0; y < straight.height(); ++y)
            for (int x = 0; x < straight.width(); ++x)
                straight.setPixel(x, y, qRgba((x * 7) & 255, (y * 37) & 255, (x + y) & 255, x));
        const QImage opaque = straight.convertToFormat(QImage::Format_RGB888);
        struct Case {
            const char* what;
            QImage image;
            QImage::Format painted;
        };
        const Case cases[] = {
            { "straight alpha", straight, QImage::Format_ARGB32_Premultiplied },
            { "RGB888", opaque, QImage::Format_RGB888 },
            { "already premultiplied",
                straight.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                QImage::Format_ARGB32_Premultiplied },
        };
        // Draws over an opaque ground, so differences in colour and in alpha handling both end up
        // in the visible pixels.
        const auto drawn = [](const QImage& image, qreal opacity) {
            QImage ground(image.size(), QImage::Format_ARGB32_Premultiplied);
            ground.fill(QColor(40, 90, 160));
            QPainter painter(&ground);
            painter.setOpacity(opacity);
            painter.drawImage(QPoint(0, 0), image);
            // Finishes painting before the ground is returned, while the painter still exists.
            painter.end();
            return ground;
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const QImage converted = VLDibDocument::forPainting(c.image);
            EXPECT_EQ(converted.format(), c.painted);
            // Half opacity is tested too because it sends even opaque images through blending,
            // where a changed format could round differently. The pixels have to match exactly,
            // with no tolerance.
            for (const qreal opacity : { 1.0, 0.5 })
                EXPECT_EQ(drawn(converted, opacity), drawn(c.image, opacity)) << opacity;
        }
    }

} // namespace

} // namespace VL
