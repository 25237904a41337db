#pragma once
// What the execution manager's tests share: the program's QApplication (QtTestEnvironment), a
// fake command that can work on part of an image, its context, a viewer and a listener that
// records what it hears, and small grey images.
//
// The fake command writes x + 10 y + 1000 x "Offset" (the context's one parameter) into every
// pixel it renders, with x and y in the whole destination's coordinates, so every pixel names
// its own position and the settings it was rendered with. Its run takes a known time: it moves
// the test programs' clock on by `msPerPixel` per pixel as it goes, so the finish reports that
// many milliseconds and the progress watch reports every 50 of them.

#include "AbstractDibViewer.h"
#include "DIBCommand.h"
#include "EventListener.h"
#include "SysCompAutoPtr.h"
#include "TBaseFactory.h"
#include "Thread.h"
#include "VLBaseCmdContext.h"
#include "VLGeometry.h"

#include <QMutex>
#include <QRect>
#include <QRectF>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VL {
class DIBitmap;
}

namespace VL::Test {

/// "(left,top)-(right,bottom)", inclusive corners; "null" for the null rectangle.
std::string text(const QRect& rect);

/// The value the fake command writes at (x, y) with that offset.
inline uint16_t fakeValue(int x, int y, int offset) { return uint16_t(x + 10 * y + 1000 * offset); }

/// What the fake command does and what it saw; shared by the test and the worker.
class CommandScript {
public:
    /// What `create` (binding, on the thread that starts the processor) answers.
    std::atomic<VLE_ERROR_CODE> bindResult { VLE_SUCCESS };
    /// Clock time per pixel and per run, in milliseconds.
    std::atomic<double> msPerPixel { 1.0 / 16.0 };
    std::atomic<int> overheadMs { 0 };
    /// The run (0 = the first) that holds after `holdAfterRows` rows until released or
    /// cancelled; -1 none. Before it holds it reports its progress.
    std::atomic<int> holdRun { -1 };
    std::atomic<int> holdAfterRows { 0 };
    /// The holding run holds after its last row instead, past its last cancel poll: a cancel
    /// ends its hold and it finishes as if released (a render that ends as the cancel
    /// arrives).
    std::atomic<bool> cancelTooLate { false };

    /// The pieces rendered (the output's rectangle in the destination), in order.
    std::vector<QRect> pieces() const;
    int runs() const;
    /// Threads that bound the command (started the processor).
    std::vector<std::thread::id> bindThreads() const;
    /// Steady-clock times at which runs began.
    std::vector<std::chrono::steady_clock::time_point> runStarts() const;
    /// The priorities the runs' threads were started with, in order.
    std::vector<VLE_THREAD_PRIORITY> priorities() const;

    /// Blocks (without the event loop) until `runs` have begun; false after 10 s.
    bool waitForRuns(int runs);
    /// Blocks until the holding run holds; false after 10 s.
    bool waitUntilHolding();
    bool holding() const { return m_holding.load(); }
    void release();

    // Called by the fake command.
    int beginRun(const QRect& piece);
    void noteBind();
    /// Holds until released (true) or until `cancelled` answers true (false).
    bool hold(const std::function<bool()>& cancelled);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<QRect> m_pieces;
    std::vector<std::thread::id> m_bindThreads;
    std::vector<std::chrono::steady_clock::time_point> m_runStarts;
    std::vector<VLE_THREAD_PRIORITY> m_priorities;
    std::atomic<bool> m_holding { false };
    bool m_released = false;
};

/// A context with one int parameter, "Offset"; partial processing as asked.
class FakeContext : public VLBaseCmdContext {
public:
    explicit FakeContext(CommandScript& script, bool partial = true);
    bool supportPartialProc() const override { return m_partial; }
    CommandScript& script() const { return m_script; }

private:
    CommandScript& m_script;
    bool m_partial;
};

/// The command of a FakeContext (see the top of this header).
class FakeCommand : public DIBCommand {
public:
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    VLE_ERROR_CODE cleanup() override;
    VLE_ERROR_CODE run(ProgressWatch* watch) override;
    uint32_t getCmdID() const override { return VLBaseCmdContext::kBaseCmdID; }
    VLE_ERROR_CODE verifyContext(const DIBCmdContext&) override { return VLE_SUCCESS; }
    VLE_ERROR_CODE setContext(DIBCmdContext& context) override;
    DIBCmdContext* getContext() const override { return m_context; }
    bool supportedIODataSpec(const IODataSpec&) const override { return true; }
    bool reservedQuery() const override { return true; }
    virtual ~FakeCommand() = default;

private:
    FakeContext* m_context = nullptr;
};

using FakeCommandFactory = TBaseFactory<FakeCommand, VLC_DIB_COMMAND, 1, 0>;

/// Sets a context's (or a manager's edited) "Offset".
void setOffset(Settings& settings, int offset);
int offsetOf(const Settings& settings);

/// A viewer whose visible area the test sets. A view is a widget: it notes when it is asked
/// from another thread than the one that made it.
class FakeViewer : public AbstractDibViewer {
public:
    explicit FakeViewer(const QRectF& area = QRectF());
    QRectF viewedArea() const override;
    void show(const QRectF& area);
    bool askedFromOtherThread() const { return m_askedFromOtherThread.load(); }

private:
    mutable QMutex m_mutex;
    QRectF m_area;
    std::thread::id m_owner;
    mutable std::atomic<bool> m_askedFromOtherThread { false };
};

/// One callback as the listener heard it.
struct Heard {
    enum Kind { Start, Range, Progress, Area, Finish } kind;
    int value = 0; ///< range, progress or the finish code
    Rect area;
    uint32_t elapsedMs = 0;
    bool onGuiThread = false;
};

/// Records every callback in order; any thread may report and read.
class RecordingListener : public EventListener {
public:
    RecordingListener();
    bool onStart(ProgressWatch*) override;
    bool onRange(int32_t total) override;
    bool onProgress(int32_t value) override;
    bool onArea(const Rect& area) override;
    void onFinish(VLE_ERROR_CODE result, uint32_t elapsedMs) override;

    std::vector<Heard> heard() const;
    /// The finish codes so far.
    std::vector<int> finishes() const;
    /// Blocks (without the event loop) until `count` finishes were heard; false after 10 s.
    bool waitForFinishes(size_t count);

    /// Runs inside `onFinish`, before it is recorded.
    std::function<void(VLE_ERROR_CODE)> finishHook;

private:
    void add(Heard heard);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Heard> m_heard;
    std::thread::id m_guiThread;
};

/// A 16-bit grey bitmap; with `sourcePattern` every pixel holds 40000 + (x + y) % 100, which
/// the fake command never writes.
SysCompAutoPtr<DIBitmap> makeGreyImage(int width, int height, bool sourcePattern);
uint16_t pixelAt(const DIBitmap& dib, int x, int y);
void setPixel(DIBitmap& dib, int x, int y, uint16_t value);
/// The pixels of `rect` where `a` and `b` differ, as text ("" when none; at most a few named).
std::string differences(const DIBitmap& a, const DIBitmap& b, const QRect& rect);
/// The fake command run over the whole of a copy of `source` with this offset.
SysCompAutoPtr<DIBitmap> wholeImageRun(const DIBitmap& source, int offset);

} // namespace VL::Test
