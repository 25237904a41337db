// The rendered preview: what it renders (the product's command at the lowest quality, at its
// picture's size), when it renders (once per record, again after a resize, never before its
// first paint), the grey veil when disabled, and its worker's life against the widget's.
// Threaded: the renders run on the preview's own worker.

#include "OndrixPreview.h"

#include "CmdExecutionManager.h"
#include "CurvePreviewColors.h"
#include "DefaultPresetValues.h"
#include "ImageViewPainting.h"
#include "OndrixCmd.h"
#include "OndrixCmdContext.h"
#include "TestScreenshots.h"

#include "DIBitmap.h"
#include "IOCmdData.h"
#include "SharedImage.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

#include <QMetaObject>
#include <QMetaType>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace VL {

namespace ondrix_preview_threaded_test {

    // Upper bound in milliseconds for renders that must come. `qWaitFor` returns as soon as its
    // condition holds, so the full time is spent only in a failing run.
    constexpr int kRenderTimeout = 20000;
    /// How long a render that should not come is waited for.
    constexpr int kQuietTime = 300;

    /// The artwork for `params` as the product's command renders it at `quality` over the
    /// preview's ground, straight on this thread.
    QImage referenceRender(const MasterParams& params, QSize size, int quality)
    {
        QImage background(size, QImage::Format_ARGB32);
        background.fill(QColor(180, 180, 160, 255));
        // `copy()` gives `output` pixels of its own, so the command reads an untouched ground
        // while it writes. Its result lands in `output` through the DIB laid over it.
        QImage output = background.copy();
        SysCompAutoPtr<DIBitmap> input(VL_CreateDibOverImage(&background));
        SysCompAutoPtr<DIBitmap> result(VL_CreateDibOverImage(&output));
        // EXPECT rather than ASSERT throughout: gtest's fatal assertions compile only in functions
        // returning void. A failed step is reported and the function goes on.
        EXPECT_FALSE(input.isNull() || result.isNull());
        OndrixCmdContext context(false, true);
        EXPECT_EQ(VLE_SUCCESS, context.setPreviewMode(true));
        context.setMasterParams(params);
        context.setQuality(quality);
        const DIBitmap* inputs[] = { input };
        DIBitmap* outputs[] = { result };
        SysCompAutoPtr<IOCmdData> data(VL_CreateIOCmdData(inputs, outputs, 1, 1));
        EXPECT_EQ(context.setIOCmdData(data), VLE_SUCCESS);
        OndrixCmd command;
        EXPECT_EQ(command.setContext(context), VLE_SUCCESS);
        EXPECT_EQ(command.run(nullptr), VLE_SUCCESS);
        EXPECT_EQ(VLE_SUCCESS, command.cleanup());
        return output;
    }

    // Changes a single field of the preset, so two records made here differ in that frequency
    // alone and a difference between their pictures comes from it.
    MasterParams withFrequency(double frequencyX)
    {
        MasterParams p = VL::Test::underwater();
        p.generator.curve1.signal.frequencyX = frequencyX;
        return p;
    }

    /// A preview with a count of its finished renders, taken on the GUI thread after the
    /// preview has taken the picture.
    struct Preview {
        explicit Preview(QSize size)
        {
            widget.resize(size);
            // With the widget as context the lambda runs on the widget's thread, so `finished`
            // needs no lock, and the connection ends with the widget.
            QObject::connect(widget.executionManager(), &CmdExecutionManager::commandFinished,
                &widget, [this] { ++finished; });
        }
        // The ASSERT leaves only this helper when it fails; the calling test carries on after
        // recording the failure.
        void show()
        {
            widget.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        }
        // `count` is the total since construction, not the number of further renders, so a render
        // that finished before the call counts too. Waiting also runs the event loop, which
        // delivers the worker's queued signals.
        bool waitForRenders(int count)
        {
            return QTest::qWaitFor([&] { return finished >= count; }, kRenderTimeout);
        }
        /// True when another render finishes within the quiet time.
        bool anotherRender()
        {
            // Remembers the count at the call, so earlier renders don't satisfy the wait. A false
            // answer costs the whole quiet time.
            const int seen = finished;
            return QTest::qWaitFor([&] { return finished > seen; }, kQuietTime);
        }
        // `previewRect` is relative to the contents, the grab to the widget, hence the
        // translation. The conversion matters because `QImage` comparison also requires equal
        // formats.
        QImage grabbedPicture()
        {
            return widget.grab()
                .toImage()
                .convertToFormat(QImage::Format_ARGB32)
                .copy(widget.previewRect().translated(widget.contentsRect().topLeft()));
        }

        OndrixPreview widget;
        int finished = 0;
    };

    TEST(OndrixPreviewThreaded, RendersTheStoredRecordAtTheLowestQualityAtItsFirstPaint)
    {
        Preview p(QSize(120, 120));
        const MasterParams params = VL::Test::underwater();
        p.widget.updateControl(params);
        // Storing a record before the first paint must neither lay out the picture nor render it;
        // the record only waits there for `show`.
        EXPECT_FALSE(p.widget.previewRect().isValid()) << "never painted";
        EXPECT_TRUE(p.widget.shownImage().isNull());
        EXPECT_EQ(p.widget.storedParams(), params);

        p.show();
        // A margin of 6 pixels on each side: 120 - 2 * 6 = 108.
        EXPECT_EQ(p.widget.previewRect(), QRect(6, 6, 108, 108));
        ASSERT_TRUE(p.waitForRenders(1));
        const QImage shown = p.widget.shownImage();
        const QImage expected = referenceRender(params, QSize(108, 108), 0);
        EXPECT_EQ(shown, expected);
        // Shows that the equality above tells the qualities apart; if both rendered alike, it
        // would hold at the wrong one as well.
        EXPECT_NE(shown, referenceRender(params, QSize(108, 108), 1)) << "not the lowest quality";
        EXPECT_EQ(p.grabbedPicture(), expected) << "painted at the preview rectangle";
        VL::Test::saveScreenshot(&p.widget, QStringLiteral("ondrix_preview.png"));
    }

    TEST(OndrixPreviewThreaded, AnEqualRecordRendersNothingAnotherRendersOnce)
    {
        // No record is given before `show`, so the first render is that of the record the widget
        // starts with.
        Preview p(QSize(120, 120));
        p.show();
        ASSERT_TRUE(p.waitForRenders(1));
        const MasterParams first = p.widget.storedParams();

        // Differs by less than the preview's comparison of records notices, so it must count as
        // the same record and launch nothing.
        MasterParams nearlyEqual = first;
        nearlyEqual.generator.curve1.signal.frequencyX += 1e-8;
        p.widget.updateControl(first);
        p.widget.updateControl(nearlyEqual);
        EXPECT_FALSE(p.anotherRender());
        EXPECT_EQ(p.finished, 1);

        const MasterParams second = withFrequency(3.5);
        p.widget.updateControl(second);
        ASSERT_TRUE(p.waitForRenders(2));
        // The quiet wait catches a second render of the same record, which the wait for a count of
        // 2 alone would miss.
        EXPECT_FALSE(p.anotherRender());
        EXPECT_EQ(p.finished, 2);
        EXPECT_EQ(p.widget.shownImage(), referenceRender(second, QSize(108, 108), 0));
    }

    TEST(OndrixPreviewThreaded, ABurstOfRecordsEndsWithThePictureOfTheLast)
    {
        Preview p(QSize(160, 160));
        p.show();
        ASSERT_TRUE(p.waitForRenders(1));
        // Each launch cancels the running render; a cancelled one never reaches the picture.
        for (int i = 0; i < 6; ++i)
            p.widget.updateControl(withFrequency(1.0 + 0.7 * i));
        // The last turn, i = 5, gives 1.0 + 0.7 * 5 = 4.5, and the picture's side is 160 - 2 * 6 =
        // 148.
        const QImage expected = referenceRender(withFrequency(4.5), QSize(148, 148), 0);
        // Waits for the picture and not for a count, since how many of the six launches run to
        // their end depends on timing.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return p.widget.shownImage() == expected; }, kRenderTimeout));
        EXPECT_FALSE(p.anotherRender());
        // Checked again after the quiet time: no picture of an earlier record may replace the last
        // one.
        EXPECT_EQ(p.widget.shownImage(), expected);
    }

    TEST(OndrixPreviewThreaded, ADisabledPreviewShowsItsPictureUnderAGreyVeil)
    {
        Preview p(QSize(120, 120));
        p.show();
        ASSERT_TRUE(p.waitForRenders(1));
        const QImage shown = p.widget.shownImage();

        p.widget.setEnabled(false);
        // The grab paints the widget at once in its disabled state, without waiting for the event
        // loop.
        const QImage veiled = p.grabbedPicture();
        VL::Test::saveScreenshot(&p.widget, QStringLiteral("ondrix_preview_disabled.png"));
        EXPECT_FALSE(p.anotherRender()) << "the picture is kept, not rendered again";
        EXPECT_EQ(p.widget.shownImage(), shown);
        // Fatal, because the loop below reads both images at the same coordinates.
        ASSERT_EQ(veiled.size(), shown.size());
        // (128, 128, 128) at half opacity over every pixel of the opaque picture.
        int worst = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb s = shown.pixel(x, y);
                const QRgb v = veiled.pixel(x, y);
                // Half opacity is alpha 128 of 255, which leaves 127 parts of the picture: a
                // channel of 180 becomes (180 * 127 + 128 * 128) / 255 = 153.9.
                auto veil = [](int c) { return (c * 127 + 128 * 128) / 255.0; };
                // The casts drop the fraction, so the limit of 1 below admits differences of less
                // than 2 levels.
                worst = std::max({ worst, int(std::abs(qRed(v) - veil(qRed(s)))),
                    int(std::abs(qGreen(v) - veil(qGreen(s)))),
                    int(std::abs(qBlue(v) - veil(qBlue(s)))) });
            }
        EXPECT_LE(worst, 1);
    }

    TEST(OndrixPreviewThreaded, AResizeRendersAgainAtTheNewSize)
    {
        Preview p(QSize(120, 120));
        p.show();
        ASSERT_TRUE(p.waitForRenders(1));

        p.widget.resize(160, 140);
        ASSERT_TRUE(p.waitForRenders(2));
        // The margins stay at 6 pixels: 160 - 12 = 148 and 140 - 12 = 128.
        EXPECT_EQ(p.widget.previewRect(), QRect(6, 6, 148, 128));
        const QImage expected = referenceRender(p.widget.storedParams(), QSize(148, 128), 0);
        EXPECT_EQ(p.widget.shownImage(), expected);
        EXPECT_EQ(p.grabbedPicture(), expected);
        const QImage frame
            = VL::Test::saveScreenshot(&p.widget, QStringLiteral("ondrix_preview_resized.png"));
        // The shadow follows the new size, right of and below the picture.
        EXPECT_NE(frame.pixel(155, 70), frame.pixel(158, 70));
        // The picture ends at column 153 and row 133, so each pair samples 2 and 5 pixels outside
        // it. Plain ground would give equal pixels; the shadow's falloff makes them differ.
        EXPECT_NE(frame.pixel(80, 135), frame.pixel(80, 138));
    }

    /// The widget as painting it from the straight-alpha frame and picture showed it: the
    /// ground, the drop shadow and the picture area drawn into a transparent ARGB32 image,
    /// then the shown picture, each drawn as they are.
    QImage straightAlphaPaint(const OndrixPreview& widget)
    {
        const QSize size = widget.contentsRect().size();
        QImage frame(size, QImage::Format_ARGB32);
        frame.fill(Qt::transparent);
        {
            // The inner block ends this painter before `frame` is itself drawn into another image.
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::Antialiasing, true);
            // A `QRect` made from two points includes both: for contents of 150 x 130 the box
            // spans columns 7 to 140 and rows 7 to 120.
            VL_DrawImageShadow(&painter,
                QRect(QPoint(7, 7), QPoint(size.width() - 10, size.height() - 10)),
                QRect(QPoint(0, 0), size));
            painter.fillRect(widget.previewRect(), VL_CurvePreviewColors(&widget, true).fill);
        }
        // A grab contains the widget's background, so the expected image starts from it, in the
        // premultiplied format the test converts its grabs to.
        QImage expected(widget.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(widget.palette().color(widget.backgroundRole()));
        QPainter painter(&expected);
        const QPoint origin = widget.contentsRect().topLeft();
        painter.drawImage(origin, frame);
        painter.drawImage(widget.previewRect().translated(origin), widget.shownImage());
        return expected;
    }

    TEST(OndrixPreviewThreaded, ThePictureIsConvertedForPaintingOncePerNewPictureAndLooksTheSame)
    {
        Preview p(QSize(150, 130));
        p.show();
        ASSERT_TRUE(p.waitForRenders(1));
        // Taken as a baseline, since the number of conversions up to the first picture is not
        // fixed beyond being at least one.
        const int afterFirst = p.widget.paintedConversions();
        EXPECT_GE(afterFirst, 1);
        // `repaint` paints immediately, where `update` calls could merge into one paint, so three
        // paints really happen before the count is compared.
        for (int i = 0; i < 3; ++i)
            p.widget.repaint();
        EXPECT_EQ(p.widget.paintedConversions(), afterFirst) << "a repaint converts nothing";
        const auto grabbed = [&] {
            return p.widget.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        EXPECT_EQ(grabbed(), straightAlphaPaint(p.widget));

        p.widget.updateControl(withFrequency(5.5));
        ASSERT_TRUE(p.waitForRenders(2));
        // The grab above painted as well, so this also shows that grabbing adds no conversion.
        EXPECT_EQ(p.widget.paintedConversions(), afterFirst + 1) << "a new picture, once";
        EXPECT_EQ(grabbed(), straightAlphaPaint(p.widget));

        p.widget.resize(170, 120);
        ASSERT_TRUE(p.waitForRenders(3));
        p.widget.repaint();
        EXPECT_EQ(grabbed(), straightAlphaPaint(p.widget)) << "the frame follows the new size";
    }

    TEST(OndrixPreviewThreaded, ContentsSmallerThan13PixelsOnlyKeepTheRecord)
    {
        struct Case {
            QSize size;
            bool renders;
        };
        // The margins take 12 pixels, so 13 is the smallest side that leaves a picture, here of 1
        // x 1. One short side is enough to prevent it.
        const Case cases[]
            = { { QSize(12, 40), false }, { QSize(40, 12), false }, { QSize(13, 13), true } };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
            Preview p(c.size);
            const MasterParams params = withFrequency(2.0);
            p.widget.updateControl(params);
            p.show();
            EXPECT_EQ(p.widget.storedParams(), params);
            EXPECT_EQ(p.widget.previewRect().isValid(), c.renders);
            if (c.renders) {
                ASSERT_TRUE(p.waitForRenders(1));
                EXPECT_EQ(p.widget.shownImage(), referenceRender(params, QSize(1, 1), 0));
            } else {
                // Without a picture area `show` must launch nothing, yet the record checked above
                // is kept.
                EXPECT_FALSE(p.anotherRender());
                EXPECT_TRUE(p.widget.shownImage().isNull());
            }
        }
    }

    TEST(OndrixPreviewThreaded, DeletingAPreviewWhileItRendersWaitsForItsWorker)
    {
        auto* widget = new OndrixPreview;
        // A `QPointer` turns null when its object is destroyed, so it can be asked about the
        // manager after the widget is gone.
        QPointer<CmdExecutionManager> manager = widget->executionManager();
        widget->resize(500, 500);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        ASSERT_TRUE(widget->previewRect().isValid()) << "painted: the first render started";
        // Launches another render straight after the first, so the deletion meets a worker that
        // has probably not finished its 500 x 500 picture.
        widget->updateControl(withFrequency(7.0));
        delete widget;
        // No event loop runs between the deletion and this check, so the manager must be destroyed
        // within the widget's destructor; a deferred deletion would leave the pointer set.
        EXPECT_TRUE(manager.isNull());
    }

    TEST(OndrixPreviewThreaded, RecordsTravelQueuedAndByName)
    {
        OndrixPreview widget;
        // A lookup by name finds only types registered at run time, and the names must carry the
        // namespace.
        for (const char* name :
            { "VL::MasterParams", "VL::GeneratorParams", "VL::Lissajous1dParams" })
            EXPECT_TRUE(QMetaType::fromName(name).isValid()) << name;
        const MasterParams params = withFrequency(6.0);
        // The queued call copies the record and returns; the slot runs once the wait below
        // processes events. The widget is never shown, so only the stored record can be checked.
        ASSERT_TRUE(QMetaObject::invokeMethod(
            &widget, "updateControl", Qt::QueuedConnection, Q_ARG(VL::MasterParams, params)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return widget.storedParams() == params; }, 5000));
    }

} // namespace

} // namespace VL
