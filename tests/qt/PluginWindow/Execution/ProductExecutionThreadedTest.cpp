// The manager over the product's own command and context, made as the product makes them. The
// context works on whole images only: every request is one whole piece, reported whole at its
// finish, and the result is the command's own.

#include "CmdExecutionManager.h"

#include "ExecutionTestSupport.h"

#include "DIBitmap.h"
#include "IOCmdData.h"
#include "OndrixApp.h"
#include "OndrixCmd.h"
#include "OndrixCmdContext.h"
#include "Parameter.h"
#include "PixelFormat.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "SysComponentFactory.h"
#include "VLCreate.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace VL {
namespace product_execution_threaded_test {

    using VL::Test::FakeViewer;
    using VL::Test::Heard;
    using VL::Test::RecordingListener;

    // Each byte comes from its place, (i * 7 + y * 13) % 256: row 0 starts 0, 7, 14 and row 1
    // starts 13, 20, 27. A shifted row or an exchanged channel therefore shows when the bytes are
    // compared.
    SysCompAutoPtr<DIBitmap> makeRgb8(int width, int height)
    {
        SysCompAutoPtr<PixelFormat> format(
            VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 8, false, false, true));
        SysCompAutoPtr<DIBitmap> dib(
            VL_CreateDIB(Size(width, height), format, nullptr, nullptr, 0, true));
        for (int y = 0; y < height; ++y) {
            // The address is asked for row by row, so nothing here depends on the distance between
            // rows in memory.
            uint8_t* row = dib->pixelAddress(y, 0);
            for (int i = 0; i < width * 3; ++i)
                row[i] = uint8_t((i * 7 + y * 13) % 256);
        }
        return dib;
    }

    // Takes width * 3 bytes of each row, which fits 8-bit RGB only; bytes beyond them in a row
    // stay out of the comparison. An 80 x 60 image gives 14400 bytes.
    std::vector<uint8_t> bytesOf(const DIBitmap& dib)
    {
        std::vector<uint8_t> out;
        for (int y = 0; y < dib.height(); ++y) {
            const uint8_t* row = dib.pixelAddress(y, 0);
            out.insert(out.end(), row, row + dib.width() * 3);
        }
        return out;
    }

    /// The product's command run directly, on this thread, over a copy of `source` with these
    /// settings.
    std::vector<uint8_t> directRun(OndrixApp& app, const DIBitmap& source, const Settings& settings)
    {
        std::unique_ptr<OndrixCmdContext> context(app.createCmdContext());
        // The settings go in before normalizeParameters(), so that it works on the copied values
        // and not on those the context was created with.
        context->getSettings()->copy(settings);
        context->normalizeParameters();
        SysCompAutoPtr<DIBitmap> input(VL_CloneDIB(source, true));
        // The output starts as a copy of the source, as the test's destination does, so pixels the
        // command might leave alone still compare equal.
        SysCompAutoPtr<DIBitmap> output(VL_CloneDIB(source, true));
        const DIBitmap* inputs[] = { input };
        DIBitmap* outputs[] = { output };
        SysCompAutoPtr<IOCmdData> data(VL_CreateIOCmdData(inputs, outputs, 1, 1));
        // EXPECT and not ASSERT: GoogleTest's fatal assertions need a function that returns void.
        EXPECT_EQ(context->setIOCmdData(data), VLE_SUCCESS);
        OndrixCmd command;
        EXPECT_EQ(command.setContext(*context), VLE_SUCCESS);
        EXPECT_EQ(command.run(nullptr), VLE_SUCCESS);
        EXPECT_EQ(VLE_SUCCESS, command.cleanup());
        return bytesOf(*output);
    }

    TEST(ProductExecutionThreadedTest, WholePiecesReportedWholeAndEqualToTheCommand)
    {
        OndrixApp app;
        const QRect bounds(0, 0, 80, 60);
        SysCompAutoPtr<DIBitmap> source = makeRgb8(80, 60);
        SysCompAutoPtr<DIBitmap> destination(VL_CloneDIB(*source, true));
        CmdExecutionManager manager(app.createCommandFactory(), app.createCmdContext());
        ASSERT_FALSE(manager.getContext()->supportPartialProc());
        ASSERT_TRUE(manager.setImages(source, destination, nullptr));
        RecordingListener listener;
        // The viewer shows just a 30 x 20 part of the image, yet the whole 80 x 60 is expected
        // below: the visible part must not narrow the piece.
        FakeViewer viewer(QRectF(20, 10, 30, 20));

        const auto renderAndCheck = [&](size_t finishes) {
            // Waiting this way keeps events running. The manager must be idle as well as finished,
            // since the destination is read next. The listener is not cleared between renders, so
            // `finishes` counts from the start of the test.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return listener.finishes().size() == finishes && !manager.isRunning(); },
                60000));
            const std::vector<Heard> heard = listener.heard();
            // The last area before the finish is the whole destination.
            ASSERT_GE(heard.size(), 2u);
            EXPECT_EQ(heard.back().kind, Heard::Finish);
            EXPECT_EQ(heard.back().value, VLE_SUCCESS);
            EXPECT_EQ(heard[heard.size() - 2].kind, Heard::Area);
            EXPECT_EQ(heard[heard.size() - 2].area, Rect(0, 0, 80, 60));
            EXPECT_EQ(manager.validArea(), bounds);
            // The expected bytes are computed anew from the manager's current settings, so the
            // second call checks against the changed Scale.
            EXPECT_EQ(bytesOf(*destination), directRun(app, *source, *manager.getSettings()));
            int starts = 0;
            for (const Heard& h : heard)
                starts += h.kind == Heard::Start;
            EXPECT_EQ(size_t(starts), finishes) << "one whole piece per request";
        };

        ASSERT_TRUE(manager.launch(&listener, &viewer, false));
        renderAndCheck(1);
        const std::vector<uint8_t> first = bytesOf(*destination);
        EXPECT_NE(first, bytesOf(*source));

        // A view change after a complete render starts nothing.
        viewer.show(QRectF(50, 30, 30, 30));
        EXPECT_FALSE(manager.launch(&listener, &viewer, false));
        // Gives anything still queued a chance to run, so that a late start would show in the
        // checks that follow.
        QCoreApplication::processEvents();
        EXPECT_FALSE(manager.isRunning());
        EXPECT_EQ(listener.finishes().size(), 1u);

        // A settings change: the whole image again, with the new settings.
        manager.getSettings()->getChild("Rendering", 0)->getParameter("Scale")->setValue(0.6);
        ASSERT_TRUE(manager.launch(&listener, &viewer, false));
        renderAndCheck(2);
        // Shows that Scale matters to the result; the comparison with the direct run would also
        // hold if both ignored it.
        EXPECT_NE(bytesOf(*destination), first);
    }

} // namespace
} // namespace VL
