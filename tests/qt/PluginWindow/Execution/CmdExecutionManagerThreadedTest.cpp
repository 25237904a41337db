// The execution manager with the processor's real worker and the fake command: the visible piece
// first, strips ring by ring, extend and replace, aborts, launch delays, the progress dialog's
// wiring, and the invariant that once the strips run dry the destination equals one whole-image
// run of the command.

#include "CmdExecutionManager.h"

#include "ExecutionTestSupport.h"

#include "CmdProgressDlg.h"
#include "DIBitmap.h"
#include "Settings.h"
#include "StdSystemComponents.h"
#include "TBaseFactory.h"
#include "TestComponents.h"
#include "VLApplication.h"
#include "VLBaseApp.h"
#include "VLBaseCmdProcessor.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace VL {
namespace cmd_execution_manager_threaded_test {

    using VL::Test::CommandScript;
    using VL::Test::FakeViewer;
    using VL::Test::Heard;
    using VL::Test::RecordingListener;
    using VL::Test::text;

    Rect frameworkRect(const QRect& r)
    {
        return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }

    bool inside(const Rect& area, const QRect& piece)
    {
        return area.left() >= piece.left() && area.top() >= piece.top()
            && area.right() <= piece.right() + 1 && area.bottom() <= piece.bottom() + 1;
    }

    /// A manager over the fake command and a pair of 16-bit grey images; the test programs'
    /// clock is the fake one while it lives.
    class Fixture {
    public:
        explicit Fixture(int width = 600, int height = 300, bool partial = true)
            : bounds(0, 0, width, height)
            , source(VL::Test::makeGreyImage(width, height, true))
            , destination(VL::Test::makeGreyImage(width, height, true))
        {
            VL::Test::setFakeNow(10 * 3600 * 1000);
            manager = std::make_unique<CmdExecutionManager>(
                new VL::Test::FakeCommandFactory, new VL::Test::FakeContext(script, partial));
            EXPECT_TRUE(manager->setImages(source, destination, nullptr));
        }
        ~Fixture()
        {
            manager.reset();
            EXPECT_FALSE(viewer.askedFromOtherThread()) << "the worker asked the view";
            VL::Test::useRealClock();
        }

        bool launch(const QRectF& view, bool forced = false)
        {
            viewer.show(view);
            return manager->launch(&listener, &viewer, forced);
        }
        void setDelays(int milliseconds)
        {
            manager->setLaunchDelay(milliseconds, true);
            manager->setLaunchDelay(milliseconds, false);
        }
        /// Waits with the event loop running until the whole destination is valid and no strip
        /// is left.
        bool waitUntilDry()
        {
            return QTest::qWaitFor(
                [this] { return !manager->isRunning() && manager->validArea() == bounds; }, 30000);
        }
        /// The destination against one whole-image run with the edited settings.
        std::string againstWholeRun() const
        {
            const int offset = VL::Test::offsetOf(*manager->getSettings());
            SysCompAutoPtr<DIBitmap> reference = VL::Test::wholeImageRun(*source, offset);
            return VL::Test::differences(*destination, *reference, bounds);
        }

        const QRect bounds;
        CommandScript script;
        SysCompAutoPtr<DIBitmap> source;
        SysCompAutoPtr<DIBitmap> destination;
        FakeViewer viewer;
        RecordingListener listener;
        std::unique_ptr<CmdExecutionManager> manager;
    };

    /// The callbacks split at each start: one group per run.
    std::vector<std::vector<Heard>> perRun(const std::vector<Heard>& heard)
    {
        std::vector<std::vector<Heard>> runs;
        for (const Heard& h : heard) {
            if (h.kind == Heard::Start)
                runs.emplace_back();
            if (!runs.empty())
                runs.back().push_back(h);
        }
        return runs;
    }

    TEST(CmdExecutionManagerThreadedTest, VisiblePieceFirstThenStripsRingByRing)
    {
        // 1/16 ms per pixel: the 100 x 100 visible piece takes 625 ms, so a strip of 500 ms has
        // 8000 pixels. Worked by hand, ring by ring: left, right, top, bottom.
        Fixture f;
        const std::vector<QRect> expected = {
            QRect(250, 100, 100, 100),
            // Sides 8000 / 100 = 80 wide; then 8000 / 260 = 30 high.
            QRect(170, 100, 80, 100),
            QRect(350, 100, 80, 100),
            QRect(170, 70, 260, 30),
            QRect(170, 200, 260, 30),
            // 8000 / 160 = 50; 8000 / 360 = 22.
            QRect(120, 70, 50, 160),
            QRect(430, 70, 50, 160),
            QRect(120, 48, 360, 22),
            QRect(120, 230, 360, 22),
            // 8000 / 204 = 39; 8000 / 438 = 18, raised to 20.
            QRect(81, 48, 39, 204),
            QRect(480, 48, 39, 204),
            QRect(81, 28, 438, 20),
            QRect(81, 252, 438, 20),
            // 8000 / 244 = 32; then 20, and the 8 rows left above and below join the strips.
            QRect(49, 28, 32, 244),
            QRect(519, 28, 32, 244),
            QRect(49, 0, 502, 28),
            QRect(49, 272, 502, 28),
            // 8000 / 300 = 26: two side rings, the last one taking what is left.
            QRect(23, 0, 26, 300),
            QRect(551, 0, 26, 300),
            QRect(0, 0, 23, 300),
            QRect(577, 0, 23, 300),
        };

        ASSERT_TRUE(f.launch(QRectF(250, 100, 100, 100)));
        ASSERT_TRUE(f.waitUntilDry());
        const std::vector<QRect> pieces = f.script.pieces();
        ASSERT_EQ(pieces.size(), expected.size());
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(text(pieces[i]), text(expected[i])) << "piece " << i;
        EXPECT_EQ(f.againstWholeRun(), "");

        // Progress is reported for the visible piece only; areas always, inside their piece.
        const std::vector<std::vector<Heard>> runs = perRun(f.listener.heard());
        ASSERT_EQ(runs.size(), pieces.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            SCOPED_TRACE("run " + std::to_string(i));
            int ranges = 0, progress = 0, areas = 0;
            for (const Heard& h : runs[i]) {
                ranges += h.kind == Heard::Range;
                progress += h.kind == Heard::Progress;
                if (h.kind == Heard::Area) {
                    ++areas;
                    EXPECT_TRUE(inside(h.area, pieces[i]))
                        << h.area.left() << "," << h.area.top() << " " << text(pieces[i]);
                }
                if (h.kind == Heard::Range) {
                    EXPECT_EQ(h.value, 100);
                }
            }
            EXPECT_EQ(ranges, i == 0 ? 1 : 0);
            EXPECT_EQ(progress > 0, i == 0);
            EXPECT_GT(areas, 0);
            EXPECT_EQ(runs[i].back().kind, Heard::Finish);
            EXPECT_EQ(runs[i].back().value, VLE_SUCCESS);
        }
        EXPECT_EQ(runs[0].back().elapsedMs, 625u);
    }

    TEST(CmdExecutionManagerThreadedTest, ViewChangesExtendSettingsChangesReplace)
    {
        // Without the event loop the strips never start: each launch renders one piece.
        Fixture f;
        f.setDelays(0);
        ASSERT_TRUE(f.launch(QRectF(100, 100, 100, 100)));
        ASSERT_TRUE(f.listener.waitForFinishes(1));
        EXPECT_EQ(f.manager->validArea(), QRect(100, 100, 100, 100));

        // Pan right by 50: only the new column.
        ASSERT_TRUE(f.launch(QRectF(150, 100, 100, 100)));
        ASSERT_TRUE(f.listener.waitForFinishes(2));
        EXPECT_EQ(text(f.script.pieces().back()), text(QRect(200, 100, 50, 100)));
        EXPECT_EQ(f.manager->validArea(), QRect(100, 100, 150, 100));

        // Zoom into the valid area: nothing to render.
        EXPECT_FALSE(f.launch(QRectF(120.5, 120.5, 99.2, 59)));
        EXPECT_EQ(f.script.runs(), 2);

        // The same view with other settings: the whole view, whole pixels, again.
        VL::Test::setOffset(*f.manager->getSettings(), 1);
        ASSERT_TRUE(f.launch(QRectF(120.5, 120.5, 99.2, 59)));
        ASSERT_TRUE(f.listener.waitForFinishes(3));
        EXPECT_EQ(text(f.script.pieces().back()), text(QRect(120, 120, 100, 60)));
        EXPECT_EQ(f.manager->validArea(), QRect(120, 120, 100, 60));

        // Forced: replaces with unchanged settings.
        ASSERT_TRUE(f.launch(QRectF(120, 120, 10, 10), true));
        ASSERT_TRUE(f.listener.waitForFinishes(4));
        EXPECT_EQ(text(f.script.pieces().back()), text(QRect(120, 120, 10, 10)));
        EXPECT_EQ(f.listener.finishes(), (std::vector<int> { 0, 0, 0, 0 }));
    }

    TEST(CmdExecutionManagerThreadedTest, DestinationEqualsOneWholeRunOnceTheStripsRunDry)
    {
        struct Case {
            const char* name;
            std::function<void(Fixture&)> drive;
        };
        const Case cases[] = {
            { "one request",
                [](Fixture& f) { ASSERT_TRUE(f.launch(QRectF(250, 100, 100, 100))); } },
            { "pan while the strips render",
                [](Fixture& f) {
                    ASSERT_TRUE(f.launch(QRectF(250, 100, 100, 100)));
                    ASSERT_TRUE(QTest::qWaitFor([&] { return f.script.runs() >= 3; }));
                    f.launch(QRectF(420, 150, 150, 100));
                } },
            { "settings change while the strips render",
                [](Fixture& f) {
                    ASSERT_TRUE(f.launch(QRectF(250, 100, 100, 100)));
                    ASSERT_TRUE(QTest::qWaitFor([&] { return f.script.runs() >= 3; }));
                    VL::Test::setOffset(*f.manager->getSettings(), 2);
                    ASSERT_TRUE(f.launch(QRectF(250, 100, 100, 100)));
                } },
            { "zoom out to the whole image after the first piece",
                [](Fixture& f) {
                    ASSERT_TRUE(f.launch(QRectF(250, 100, 100, 100)));
                    ASSERT_TRUE(QTest::qWaitFor([&] { return f.script.runs() >= 2; }));
                    f.launch(QRectF(0, 0, 600, 300));
                } },
            // The band under a full-width valid area spans its whole width, not the view's.
            { "narrow pan below a full-width valid area",
                [](Fixture& f) {
                    f.setDelays(0);
                    ASSERT_TRUE(f.launch(QRectF(0, 0, 600, 100)));
                    ASSERT_TRUE(f.listener.waitForFinishes(1));
                    ASSERT_TRUE(f.launch(QRectF(100, 50, 300, 100)));
                    ASSERT_TRUE(f.listener.waitForFinishes(2));
                    EXPECT_EQ(text(f.script.pieces()[1]), text(QRect(0, 100, 600, 50)));
                } },
            { "abort, then a request elsewhere",
                [](Fixture& f) {
                    ASSERT_TRUE(f.launch(QRectF(250, 100, 100, 100)));
                    ASSERT_TRUE(QTest::qWaitFor([&] { return f.script.runs() >= 2; }));
                    // Whether a render was running to abort does not matter here.
                    f.manager->abortCommand();
                    ASSERT_TRUE(f.launch(QRectF(0, 0, 100, 100)));
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Fixture f;
            c.drive(f);
            ASSERT_TRUE(f.waitUntilDry());
            EXPECT_EQ(f.againstWholeRun(), "");
        }
    }

    /// A manager whose processor could not be made: the processor kind refuses while it is
    /// built, and the framework's factory serves again afterwards.
    std::unique_ptr<CmdExecutionManager> managerWithoutProcessor(CommandScript& script)
    {
        using Refusing = VL::Test::TestComponent<VLC_DIB_CMD_PROCESSOR, 7>;
        Refusing::createResult = VLE_BAD_ARGUMENT;
        appInstance()->registerFactory(
            new VL::Test::RecordingFactory<Refusing>(VLC_DIB_CMD_PROCESSOR));
        auto manager = std::make_unique<CmdExecutionManager>(
            new VL::Test::FakeCommandFactory, new VL::Test::FakeContext(script));
        appInstance()->registerFactory(
            new TBaseFactory<VLBaseCmdProcessor, VLC_DIB_CMD_PROCESSOR, 10, 0>);
        return manager;
    }

    TEST(CmdExecutionManagerThreadedTest, EdgeCases)
    {
        const auto firstStrip = [](const QRect& bounds, const QRect& start, double timePerPixel) {
            QList<QRect> queue;
            if (!CmdExecutionManager::planOutwardStrips(bounds, start, timePerPixel, queue))
                return std::string("no strips");
            return text(queue.first());
        };
        /// Holds run `run` halfway (after its last row, past its last cancel poll, when
        /// `tooLate`), aborts, and tells what abortCommand and the listener say, and whether a
        /// strip followed.
        const auto abortWhileHolding = [](int run, bool tooLate = false) {
            Fixture f;
            f.script.holdRun = run;
            f.script.holdAfterRows = 50;
            f.script.cancelTooLate = tooLate;
            f.launch(QRectF(250, 100, 100, 100));
            if (!QTest::qWaitFor([&] { return f.script.holding(); }, 10000))
                return std::string("never held");
            const int runs = f.script.runs();
            const bool stopped = f.manager->abortCommand();
            const std::vector<int> finishes = f.listener.finishes();
            // A strip would start from the event loop after the finish.
            QCoreApplication::processEvents();
            return std::string("abort ") + (stopped ? "true" : "false") + ", finish "
                + std::to_string(finishes.empty() ? -1 : finishes.back()) + ", "
                + (f.script.runs() == runs && !f.manager->isRunning() ? "idle" : "went on");
        };
        struct Case {
            const char* name;
            std::function<std::string()> observe;
            std::string expected;
        };
        const QRect wide(0, 0, 3000, 100);
        const QRect visible(1000, 0, 100, 100);
        const Case cases[] = {
            // 500 / 0.001 / 100 = 5000, clamped.
            { "0.001 ms per pixel, 100 pixels high: strips of 300",
                [&] { return firstStrip(wide, visible, 0.001); }, text(QRect(700, 0, 300, 100)) },
            // 500 / 1.0 / 100 = 5, raised.
            { "1.0 ms per pixel: strips of 20", [&] { return firstStrip(wide, visible, 1.0); },
                text(QRect(980, 0, 20, 100)) },
            // 5e12 pixels: no int holds it.
            { "1e-12 ms per pixel: clamped before the conversion",
                [&] { return firstStrip(wide, visible, 1e-12); }, text(QRect(700, 0, 300, 100)) },
            // 500 / (1/16) / 80 = 100: the 30 pixels left over are under half a strip.
            { "a 130-pixel margin with strips of 100: one strip of 130",
                [&] { return firstStrip(QRect(0, 0, 1000, 80), QRect(130, 0, 100, 80), 1.0 / 16); },
                text(QRect(0, 0, 130, 80)) },
            { "abort while a strip renders", [&] { return abortWhileHolding(1); },
                "abort false, finish 1, idle" },
            { "abort while the visible area renders", [&] { return abortWhileHolding(0); },
                "abort true, finish 1, idle" },
            // The render writes its last row as the cancel arrives: nothing was stopped.
            { "abort as the visible area's render finishes",
                [&] { return abortWhileHolding(0, true); }, "abort false, finish 0, idle" },
            { "abort with nothing running",
                [] {
                    Fixture f;
                    f.launch(QRectF(250, 100, 100, 100));
                    if (!f.waitUntilDry())
                        return std::string("never dry");
                    return std::string("abort ") + (f.manager->abortCommand() ? "true" : "false");
                },
                "abort false" },
            { "abort without a processor",
                [] {
                    CommandScript script;
                    std::unique_ptr<CmdExecutionManager> manager = managerWithoutProcessor(script);
                    FakeViewer viewer(QRectF(0, 0, 10, 10));
                    return std::string("abort ") + (manager->abortCommand() ? "true" : "false")
                        + ", launch "
                        + (manager->launch(nullptr, &viewer, true) ? "true" : "false");
                },
                "abort false, launch false" },
            // The visible piece renders; its first strip then cannot start: the command is busy.
            { "busy start",
                [] {
                    Fixture f;
                    f.setDelays(0);
                    f.launch(QRectF(250, 100, 100, 100));
                    if (!f.listener.waitForFinishes(1))
                        return std::string("no first finish");
                    const QRect valid = f.manager->validArea();
                    f.script.bindResult.store(VLE_NOT_READY);
                    if (!QTest::qWaitFor([&] { return f.listener.finishes().size() == 2; }, 10000))
                        return std::string("no second finish");
                    QCoreApplication::processEvents();
                    const Heard last = f.listener.heard().back();
                    std::ostringstream out;
                    out << "finish " << last.value << " after " << last.elapsedMs << " ms, valid "
                        << (f.manager->validArea() == valid ? "unchanged" : "changed") << ", "
                        << (f.manager->isRunning() ? "running" : "idle") << ", runs "
                        << f.script.runs();
                    return out.str();
                },
                "finish 4 after 0 ms, valid unchanged, idle, runs 1" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.observe(), c.expected);
        }
    }

    TEST(CmdExecutionManagerThreadedTest, RunningPieceKeptUnlessItsRestIsOneAndAHalfRequests)
    {
        // The visible piece has 100 rows of 200: held after `percent` rows it has that much done.
        // The request inside it has 5000 pixels; the rest must reach 7500 to interrupt it.
        struct Case {
            int percent;
            bool interrupted;
        };
        for (const Case& c : { Case { 62, true }, Case { 63, false } }) {
            SCOPED_TRACE(std::to_string(c.percent) + " % done");
            Fixture f;
            f.setDelays(0);
            f.script.holdRun = 0;
            f.script.holdAfterRows = c.percent;
            ASSERT_TRUE(f.launch(QRectF(100, 100, 200, 100)));
            ASSERT_TRUE(f.script.waitUntilHolding());
            EXPECT_EQ(f.launch(QRectF(150, 120, 100, 50)), c.interrupted);
            if (c.interrupted) {
                ASSERT_TRUE(f.listener.waitForFinishes(2));
                EXPECT_EQ(f.listener.finishes(), (std::vector<int> { VLE_CANCELLED, VLE_SUCCESS }));
                EXPECT_EQ(text(f.script.pieces().back()), text(QRect(150, 120, 100, 50)));
            } else {
                EXPECT_TRUE(f.listener.finishes().empty());
                f.script.release();
                ASSERT_TRUE(f.listener.waitForFinishes(1));
                EXPECT_EQ(f.listener.finishes(), std::vector<int> { VLE_SUCCESS });
                EXPECT_EQ(f.manager->validArea(), QRect(100, 100, 200, 100));
            }
        }
    }

    TEST(CmdExecutionManagerThreadedTest, RestoreCopyReportedOnReplaceAndOnCancel)
    {
        const QRect first(100, 100, 100, 100);
        {
            SCOPED_TRACE("replace");
            Fixture f;
            f.setDelays(0);
            ASSERT_TRUE(f.launch(QRectF(first)));
            ASSERT_TRUE(f.listener.waitForFinishes(1));
            ASSERT_NE(VL::Test::differences(*f.destination, *f.source, first), "");
            VL::Test::setOffset(*f.manager->getSettings(), 1);
            ASSERT_TRUE(f.launch(QRectF(400, 100, 100, 100)));
            ASSERT_TRUE(f.listener.waitForFinishes(2));
            // Between the first finish and the second start: the stale area put back, reported
            // from the launch.
            const std::vector<std::vector<Heard>> runs = perRun(f.listener.heard());
            ASSERT_EQ(runs.size(), 2u);
            const Heard& restored = runs[0].back();
            ASSERT_EQ(restored.kind, Heard::Area);
            EXPECT_EQ(restored.area, frameworkRect(first));
            EXPECT_TRUE(restored.onGuiThread);
            EXPECT_EQ(VL::Test::differences(*f.destination, *f.source, first), "");
        }
        {
            SCOPED_TRACE("cancel");
            Fixture f;
            f.setDelays(0);
            f.script.holdRun = 0;
            f.script.holdAfterRows = 50;
            ASSERT_TRUE(f.launch(QRectF(first)));
            ASSERT_TRUE(f.script.waitUntilHolding());
            ASSERT_NE(VL::Test::differences(*f.destination, *f.source, first), "")
                << "half of the piece is rendered";
            EXPECT_TRUE(f.manager->abortCommand());
            const std::vector<Heard> heard = f.listener.heard();
            ASSERT_GE(heard.size(), 2u);
            EXPECT_EQ(heard.back().kind, Heard::Finish);
            EXPECT_EQ(heard.back().value, VLE_CANCELLED);
            const Heard& restored = heard[heard.size() - 2];
            ASSERT_EQ(restored.kind, Heard::Area);
            EXPECT_EQ(restored.area, frameworkRect(first));
            EXPECT_EQ(VL::Test::differences(*f.destination, *f.source, first), "");
            EXPECT_TRUE(f.manager->validArea().isNull());
            EXPECT_FALSE(f.manager->isRunning());
        }
    }

    TEST(CmdExecutionManagerThreadedTest, LargeDocumentRestoresTheSourceExactlyAcrossItsRows)
    {
        // More than a megabyte of 16-bit grey: the working copy is filled in row bands, and the
        // rendered area spans rows of more than one band, down to the last row.
        Fixture f(1203, 901);
        f.setDelays(0);
        const QRect first(101, 380, 300, 521);
        ASSERT_TRUE(f.launch(QRectF(first)));
        ASSERT_TRUE(f.listener.waitForFinishes(1));
        ASSERT_NE(VL::Test::differences(*f.destination, *f.source, first), "");
        VL::Test::setOffset(*f.manager->getSettings(), 1);
        ASSERT_TRUE(f.launch(QRectF(700, 100, 100, 100)));
        ASSERT_TRUE(f.listener.waitForFinishes(2));
        EXPECT_EQ(VL::Test::differences(*f.destination, *f.source, first), "");
    }

    /// A render of the whole image to its end; a copy of its result, null unless it equals one
    /// whole run.
    SysCompAutoPtr<DIBitmap> completeWholeRender(Fixture& f)
    {
        f.script.holdRun = -1;
        if (!f.launch(QRectF(f.bounds)) || !f.waitUntilDry() || f.againstWholeRun() != "")
            return nullptr;
        return VL_CloneDIB(*f.destination, true);
    }

    /// Starts run `run`, a render of the whole image with `offset`, that holds after `rows`
    /// rows; true once it holds.
    bool holdWholeRender(Fixture& f, int run, int rows, int offset, bool forced = false)
    {
        f.script.holdRun = run;
        f.script.holdAfterRows = rows;
        VL::Test::setOffset(*f.manager->getSettings(), offset);
        return f.launch(QRectF(f.bounds), forced) && f.script.waitUntilHolding();
    }

    TEST(CmdExecutionManagerThreadedTest, CancelledRenderAfterACompleteOneRestoresThatResultExactly)
    {
        // More than a megabyte of 16-bit grey, rendered whole: the working copy shares the
        // complete result with the destination until the next render, which copies it out in
        // row bands before it writes; the cancelled render half overwrote every band.
        Fixture f(1203, 901, false);
        f.setDelays(0);
        SysCompAutoPtr<DIBitmap> complete = completeWholeRender(f);
        ASSERT_FALSE(complete.isNull());
        ASSERT_TRUE(holdWholeRender(f, 1, 600, 3));
        ASSERT_NE(VL::Test::differences(*f.destination, *complete, QRect(0, 0, 1203, 600)), "")
            << "the second render wrote its first rows";
        EXPECT_TRUE(f.manager->abortCommand());
        EXPECT_EQ(VL::Test::differences(*f.destination, *complete, f.bounds), "");

        // Completed again, the next cancelled render gets the new result back.
        SysCompAutoPtr<DIBitmap> second = completeWholeRender(f);
        ASSERT_FALSE(second.isNull());
        ASSERT_TRUE(holdWholeRender(f, 3, 1, 4));
        EXPECT_TRUE(f.manager->abortCommand());
        EXPECT_EQ(VL::Test::differences(*f.destination, *second, f.bounds), "");
        EXPECT_NE(VL::Test::differences(*second, *complete, f.bounds), "");
    }

    TEST(CmdExecutionManagerThreadedTest, ACancelledFinalRenderLeavesWhatItWroteUntilTheNextRender)
    {
        // The final render (progress mode) makes no copy of the complete result before it
        // writes: cancelled, its rows stay and nothing is restored; the next preview renders
        // the whole image again, and is restored exactly when cancelled in turn.
        Fixture f(1203, 901, false);
        f.setDelays(0);
        SysCompAutoPtr<DIBitmap> complete = completeWholeRender(f);
        ASSERT_FALSE(complete.isNull());

        f.manager->setProgressMode(true, QStringLiteral("Processing..."));
        ASSERT_TRUE(holdWholeRender(f, 1, 600, 3, true));
        SysCompAutoPtr<DIBitmap> written(VL_CloneDIB(*f.destination, true));
        ASSERT_NE(VL::Test::differences(*written, *complete, QRect(0, 0, 1203, 600)), "");
        EXPECT_TRUE(f.manager->abortCommand());
        EXPECT_EQ(VL::Test::differences(*f.destination, *written, f.bounds), "")
            << "what the final render wrote stays";
        EXPECT_TRUE(f.manager->validArea().isNull());

        // A preview after it renders the whole image again, to one whole run of its settings.
        f.manager->setProgressMode(false, QString());
        SysCompAutoPtr<DIBitmap> second = completeWholeRender(f);
        ASSERT_FALSE(second.isNull());
        ASSERT_TRUE(holdWholeRender(f, 3, 1, 4));
        EXPECT_TRUE(f.manager->abortCommand());
        EXPECT_EQ(VL::Test::differences(*f.destination, *second, f.bounds), "");
    }

    TEST(CmdExecutionManagerThreadedTest, SpeedEstimateIsTheMeanOverEveryFinishedPiece)
    {
        // 250 ms per run on top of 1/16 ms per pixel: each finish moves the estimate.
        Fixture f;
        f.script.overheadMs = 250;
        ASSERT_TRUE(f.launch(QRectF(250, 100, 100, 100)));
        ASSERT_TRUE(f.waitUntilDry());
        double elapsed = 0.0;
        double pixels = 0.0;
        for (const QRect& piece : f.script.pieces()) {
            const double n = double(piece.width()) * piece.height();
            elapsed += 250.0 + std::floor(n / 16.0);
            pixels += n;
        }
        // The same view again with other settings: it alone is rendered, then the strips are
        // planned from the estimate over all pieces.
        const int before = f.script.runs();
        elapsed += 250.0 + 625.0;
        pixels += 10000.0;
        VL::Test::setOffset(*f.manager->getSettings(), 3);
        ASSERT_TRUE(f.launch(QRectF(250, 100, 100, 100)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.script.runs() >= before + 2; }));
        const std::vector<QRect> pieces = f.script.pieces();
        ASSERT_EQ(text(pieces[before]), text(QRect(250, 100, 100, 100)));
        const int expectedWidth = int(500.0 / (elapsed / pixels) / 100.0);
        // The first piece's estimate alone would give 500 / (875 / 10000) / 100 = 57.
        ASSERT_NE(expectedWidth, 57);
        EXPECT_EQ(
            text(pieces[before + 1]), text(QRect(250 - expectedWidth, 100, expectedWidth, 100)));
        ASSERT_TRUE(f.waitUntilDry());
        EXPECT_EQ(f.againstWholeRun(), "");
    }

    TEST(CmdExecutionManagerThreadedTest, ListenerReadsTheValidAreaInsideItsFinish)
    {
        Fixture f;
        f.setDelays(0);
        std::vector<QRect> seen;
        f.listener.finishHook = [&](VLE_ERROR_CODE) { seen.push_back(f.manager->validArea()); };
        ASSERT_TRUE(f.launch(QRectF(100, 100, 100, 100)));
        ASSERT_TRUE(f.listener.waitForFinishes(1)) << "the manager's lock would hang it";
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], QRect(100, 100, 100, 100));
        f.listener.finishHook = nullptr;
    }

    TEST(CmdExecutionManagerThreadedTest, LaunchDelays)
    {
        struct Case {
            const char* name;
            int settingsDelay;
            int viewDelay;
            bool forced;
            /// 0: the run starts inside `launch`.
            int expectedDelay;
        };
        // The first request after binding is a view change (nothing rendered yet); a forced
        // one is a settings change.
        const Case cases[] = {
            { "view change, delay 0", 5000, 0, false, 0 },
            { "settings change, delay 0", 0, 5000, true, 0 },
            { "view change, delay 200", 5000, 200, false, 200 },
            { "settings change, delay 200", 200, 5000, true, 200 },
            { "negative delay", -1, -1, false, 0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Fixture f;
            f.manager->setLaunchDelay(c.settingsDelay, true);
            f.manager->setLaunchDelay(c.viewDelay, false);
            const auto asked = std::chrono::steady_clock::now();
            ASSERT_TRUE(f.launch(QRectF(0, 0, 50, 50), c.forced));
            // Waiting for its delay, the render is told as pending.
            EXPECT_EQ(f.manager->isLaunchPending(), c.expectedDelay != 0);
            if (c.expectedDelay == 0) {
                // No event loop meanwhile: only a launch made at once can get there.
                ASSERT_TRUE(f.script.waitForRuns(1));
            } else {
                ASSERT_TRUE(QTest::qWaitFor([&] { return f.script.runs() >= 1; }, 10000));
                EXPECT_FALSE(f.manager->isLaunchPending()) << "launched";
                const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                    f.script.runStarts()[0] - asked);
                // Qt's coarse timers may fire up to 5 % early.
                EXPECT_GE(waited.count(), c.expectedDelay * 95 / 100);
            }
            ASSERT_TRUE(f.listener.waitForFinishes(1));
        }
    }

    TEST(CmdExecutionManagerThreadedTest, StripsStartFromTheEventLoopAfterEachFinish)
    {
        Fixture f;
        f.setDelays(0);
        ASSERT_TRUE(f.launch(QRectF(250, 100, 100, 100)));
        ASSERT_TRUE(f.listener.waitForFinishes(1));
        EXPECT_TRUE(f.manager->isRunning()) << "strips are queued";
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.script.runs() >= 3; }));
        // Every run was started on this thread: the finish reached `autoProc` queued.
        for (const std::thread::id& thread : f.script.bindThreads())
            EXPECT_EQ(thread, std::this_thread::get_id());
        ASSERT_TRUE(f.waitUntilDry());
    }

    TEST(CmdExecutionManagerThreadedTest, ProgressDialogNeverShowsByItself)
    {
        const auto armedTimers = [](const QObject& dialog) {
            int armed = 0;
            for (const QTimer* timer : dialog.findChildren<QTimer*>())
                armed += timer->isActive() ? 1 : 0;
            return armed;
        };
        {
            // Qt's progress dialog arms its show timer when it is made.
            CmdProgressDlg bare(QStringLiteral("Processing..."));
            EXPECT_GT(armedTimers(bare), 0);
        }
        Fixture f;
        CmdProgressDlg* dialog = f.manager->progressDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->labelText(), QStringLiteral("Processing..."));
        EXPECT_EQ(armedTimers(*dialog), 0);
        ASSERT_TRUE(f.launch(QRectF(250, 100, 100, 100)));
        ASSERT_TRUE(f.waitUntilDry());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(armedTimers(*dialog), 0);
    }

    /// Counts a signal where it is emitted (QSignalSpy is not for signals of other threads).
    template <class Signal>
    std::shared_ptr<std::atomic<int>> countEmissions(CmdExecutionManager& manager, Signal signal)
    {
        auto count = std::make_shared<std::atomic<int>>(0);
        QObject::connect(
            &manager, signal, &manager, [count] { ++*count; }, Qt::DirectConnection);
        return count;
    }

    TEST(CmdExecutionManagerThreadedTest, ProgressDialogModeDrivesTheDialogQueued)
    {
        // The view shows the whole image: no strips follow.
        Fixture f(200, 120);
        f.setDelays(0);
        f.manager->setProgressMode(true, QStringLiteral("Rendering"));
        CmdProgressDlg* dialog = f.manager->progressDialog();
        EXPECT_EQ(dialog->labelText(), QStringLiteral("Rendering"));
        const auto finished = countEmissions(*f.manager, &CmdExecutionManager::progressFinished);
        f.script.holdRun = 0;
        f.script.holdAfterRows = 30;
        // 120 rows: a range the dialog does not have by default.
        ASSERT_TRUE(f.launch(QRectF(0, 0, 200, 120)));
        ASSERT_TRUE(f.script.waitUntilHolding());
        // The worker has reported range and progress; the dialog hears them from the event loop.
        EXPECT_NE(dialog->maximum(), 120);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return dialog->maximum() == 120 && dialog->value() == 30; }));
        f.script.release();
        ASSERT_TRUE(f.listener.waitForFinishes(1));
        ASSERT_TRUE(QTest::qWaitFor([&] { return *finished == 1 && dialog->value() == -1; }))
            << "reset at the finish";
        EXPECT_FALSE(dialog->isVisible());
    }

    TEST(CmdExecutionManagerThreadedTest, RejectingTheProgressDialogAbortsTheCommand)
    {
        Fixture f;
        f.setDelays(0);
        f.manager->setProgressMode(true, QStringLiteral("Processing..."));
        f.script.holdRun = 0;
        f.script.holdAfterRows = 40;
        ASSERT_TRUE(f.launch(QRectF(100, 100, 200, 100)));
        ASSERT_TRUE(f.script.waitUntilHolding());
        // The dialog stays hidden here: a shown widget paints on Qt's pooled threads, which
        // ThreadSanitizer cannot follow. Its own tests show it and press Escape on it.
        CmdProgressDlg* dialog = f.manager->progressDialog();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->value() == 40; }));
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_EQ(f.listener.finishes(), std::vector<int> { VLE_CANCELLED });
        EXPECT_FALSE(f.script.holding());
        // The failed render resets the dialog.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->value() == -1; }));
    }

    TEST(CmdExecutionManagerThreadedTest, SetProgressModeWaitsForTheRunningRender)
    {
        Fixture f;
        f.setDelays(0);
        const auto finished = countEmissions(*f.manager, &CmdExecutionManager::progressFinished);
        f.script.holdRun = 0;
        f.script.holdAfterRows = 10;
        ASSERT_TRUE(f.launch(QRectF(100, 100, 200, 100)));
        ASSERT_TRUE(f.script.waitUntilHolding());

        // Released when the call returns, or after 200 ms when it waits as it should.
        std::mutex mutex;
        std::condition_variable returned;
        bool done = false;
        std::thread releaser([&] {
            std::unique_lock<std::mutex> lock(mutex);
            returned.wait_for(lock, std::chrono::milliseconds(200), [&] { return done; });
            f.script.release();
        });
        f.manager->setProgressMode(true, QStringLiteral("Processing..."));
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        returned.notify_all();
        releaser.join();
        // The render ended before the mode changed: its finish did not drive the dialog.
        EXPECT_EQ(f.listener.finishes(), std::vector<int> { VLE_SUCCESS });
        EXPECT_EQ(*finished, 0);
        // Whether a render was running to abort does not matter here.
        f.manager->abortCommand();
    }

    TEST(CmdExecutionManagerThreadedTest, PreviewsRunBelowNormalPriorityAndProgressModeAtNormal)
    {
        // The view shows the whole image: one run per launch.
        Fixture f(200, 120);
        f.setDelays(0);
        const std::vector<bool> modes { false, true, false };
        for (size_t i = 0; i < modes.size(); ++i) {
            f.manager->setProgressMode(modes[i], QString());
            ASSERT_TRUE(f.launch(QRectF(0, 0, 200, 120), true));
            ASSERT_TRUE(f.listener.waitForFinishes(i + 1));
        }
        EXPECT_EQ(f.script.priorities(),
            (std::vector<VLE_THREAD_PRIORITY> {
                VLT_PRIORITY_LOW, VLT_PRIORITY_NORMAL, VLT_PRIORITY_LOW }));
    }

    TEST(CmdExecutionManagerThreadedTest, IsAnEventListenerForQt)
    {
        CommandScript script;
        CmdExecutionManager manager(
            new VL::Test::FakeCommandFactory, new VL::Test::FakeContext(script));
        EXPECT_EQ(manager.qt_metacast("VL::EventListener"), static_cast<EventListener*>(&manager));
        EXPECT_EQ(VL::Test::offsetOf(*manager.getSettings()), 0)
            << "the edited settings are a clone";
    }

} // namespace
} // namespace VL
