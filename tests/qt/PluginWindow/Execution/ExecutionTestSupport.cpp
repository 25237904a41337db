/*
 * Scripts a fake rendering command so that tests can steer it from one thread while it runs on
 * another. FakeCommand finds its CommandScript through the bound FakeContext, logs each run there,
 * fills the output row by row and reports to the watch after every row. The script's mutex and
 * condition variable carry the handshake: a test waits until a run begins or holds, then releases
 * or cancels it. RecordingListener logs callbacks the same way, so a test can block until finishes
 * arrive. Time is simulated, and wholeImageRun supplies a reference image that differences can
 * compare with a result.
 */
#include "ExecutionTestSupport.h"

#include "CCParams.h"
#include "DIBitmap.h"
#include "IOCmdData.h"
#include "Parameter.h"
#include "PixelAccessGate.h"
#include "PixelFormat.h"
#include "ProgressWatch.h"
#include "QtTestEnvironment.h"
#include "Settings.h"
#include "StdSystemComponents.h"
#include "VLCreate.h"

#include <QMutexLocker>

#include <cmath>
#include <cstring>
#include <sstream>

namespace VL::Test {

namespace {

    // GoogleTest takes ownership of the environment. Registering it from a static initializer puts
    // it in place before the tests are run.
    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

    // Upper bound of every blocking wait here, so a run that never arrives fails a test instead of
    // hanging it.
    constexpr auto kPatience = std::chrono::seconds(10);

    /// Moves the test programs' clock on; only the worker does while a test runs.
    void advanceClock(int32_t ms)
    {
        if (ms > 0)
            setFakeNow(clockNow() + ms);
    }

} // namespace

std::string text(const QRect& rect)
{
    // Only a rectangle with zero width and zero height is null to Qt; other empty ones are still
    // printed by their corners.
    if (rect.isNull())
        return "null";
    std::ostringstream out;
    out << "(" << rect.left() << "," << rect.top() << ")-(" << rect.right() << "," << rect.bottom()
        << ")";
    return out.str();
}

// ---- CommandScript

std::vector<QRect> CommandScript::pieces() const
{
    // The getters return copies taken under the lock, so a test can walk them while the worker
    // appends.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pieces;
}

int CommandScript::runs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_pieces.size());
}

std::vector<std::thread::id> CommandScript::bindThreads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bindThreads;
}

std::vector<std::chrono::steady_clock::time_point> CommandScript::runStarts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_runStarts;
}

std::vector<VLE_THREAD_PRIORITY> CommandScript::priorities() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_priorities;
}

bool CommandScript::waitForRuns(int runs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, [&] { return int(m_pieces.size()) >= runs; });
}

bool CommandScript::waitUntilHolding()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, [&] { return m_holding.load(); });
}

void CommandScript::release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Nothing resets this flag: a release given before the hold lets it pass at once, and one
        // release serves every later hold of the same script.
        m_released = true;
    }
    m_changed.notify_all();
}

// Logs the run's piece, start time and priority under one lock, so the three lists stay
// index-aligned. Must be called on the thread that renders, since the priority is read there. The
// returned zero-based index is what holdRun is compared with.
int CommandScript::beginRun(const QRect& piece)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pieces.push_back(piece);
        m_runStarts.push_back(std::chrono::steady_clock::now());
        m_priorities.push_back(startedPriority());
    }
    m_changed.notify_all();
    // runs() takes the same non-recursive mutex, so it may only be called once the block above has
    // let go of it. The index is right as long as runs of one script begin one at a time.
    return runs() - 1;
}

void CommandScript::noteBind()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bindThreads.push_back(std::this_thread::get_id());
}

bool CommandScript::hold(const std::function<bool()>& cancelled)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_holding = true;
    m_changed.notify_all();
    bool released = false;
    for (;;) {
        // Checked before the cancel poll, so a release that is already in wins over a simultaneous
        // cancel.
        if (m_released) {
            released = true;
            break;
        }
        // The callback goes into the progress watch, so it is called without the mutex; otherwise
        // a test calling release() or a getter would be blocked for as long as it takes.
        lock.unlock();
        const bool stop = cancelled();
        lock.lock();
        if (stop)
            break;
        // A release wakes this wait, but a cancel doesn't signal the condition variable, hence the
        // one-millisecond polling.
        m_changed.wait_for(lock, std::chrono::milliseconds(1));
    }
    m_holding = false;
    return released;
}

// ---- FakeContext and FakeCommand

FakeContext::FakeContext(CommandScript& script, bool partial)
    : m_script(script)
    , m_partial(partial)
{
    VL_CannotFail(getSettings()->addParameter(1, "Offset", VL_MakeParameter(0)),
        "a new tree takes its first parameter");
}

void setOffset(Settings& settings, int offset)
{
    settings.getParameter("Offset")->setValue(offset);
}

int offsetOf(const Settings& settings)
{
    int offset = -1;
    settings.getParameter("Offset")->getValue(offset);
    return offset;
}

VLE_ERROR_CODE FakeCommand::create(const ComponentCreationParams& params)
{
    auto* context
        = dynamic_cast<FakeContext*>(static_cast<const CCParams_DIBCommand&>(params).context);
    if (context == nullptr)
        return VLE_CONTEXT_REJECTED;
    // Noted before the scripted answer is read, so refused binds are recorded too.
    context->script().noteBind();
    const VLE_ERROR_CODE bound = context->script().bindResult.load();
    // A refused bind leaves the context unset, and a later run then answers VLE_NOT_READY.
    if (bound == VLE_SUCCESS)
        m_context = context;
    return bound;
}

VLE_ERROR_CODE FakeCommand::cleanup()
{
    m_context = nullptr;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE FakeCommand::setContext(DIBCmdContext& context)
{
    m_context = dynamic_cast<FakeContext*>(&context);
    return m_context != nullptr ? VLE_SUCCESS : VLE_CONTEXT_REJECTED;
}

VLE_ERROR_CODE FakeCommand::run(ProgressWatch* watch)
{
    if (m_context == nullptr)
        return VLE_NOT_READY;
    CommandScript& script = m_context->script();
    DIBitmap* output = m_context->getOutput(0);
    const int offset = offsetOf(*m_context->getSettings());
    const Rect view = output->getDibRect();
    const int run = script.beginRun(QRect(view.left(), view.top(), view.width(), view.height()));
    const int rows = output->height();
    const int columns = output->width();
    const double msPerRow = script.msPerPixel.load() * columns;
    const bool holds = run == script.holdRun.load();
    // With cancelTooLate the hold moves behind the last row, whatever holdAfterRows says.
    const int holdAfter = script.cancelTooLate.load() ? rows : script.holdAfterRows.load();

    advanceClock(script.overheadMs.load());
    if (watch != nullptr && watch->start(rows) != VLE_SUCCESS)
        return VLE_CANCELLED;
    // Carries the fraction of a millisecond from row to row, as the clock takes whole ones. At
    // 1/16 ms per pixel, 40 columns owe 2.5 ms a row: the clock moves by 2, then 3, then 2 again,
    // and no time is lost.
    double owed = 0.0;
    for (int row = 0; row < rows; ++row) {
        {
            // As a render does: a view may be painting from the rows written before.
            PixelAccessGate::WriteLocker writing;
            // Rows and columns are local to the output, while the value uses destination
            // coordinates. With the view at (20,5) and offset 2, column 3 of row 0 gets 23 + 50 +
            // 2000 = 2073.
            auto* pixels = reinterpret_cast<uint16_t*>(output->pixelAddress(row, 0));
            for (int column = 0; column < columns; ++column)
                pixels[column] = fakeValue(view.left() + column, view.top() + row, offset);
        }
        owed += msPerRow;
        const double whole = std::floor(owed);
        advanceClock(int32_t(whole));
        owed -= whole;
        // Without a watch there is neither reporting nor holding, so such a run can't block.
        if (watch == nullptr)
            continue;
        if (watch->progressRelative(1) != VLE_SUCCESS
            || watch->updateRegion(Rect(0, row, columns, row + 1), false) != VLE_SUCCESS)
            return VLE_CANCELLED;
        // Compared after a row is done, so a holdAfterRows of 0, or one beyond the row count,
        // never holds.
        if (holds && row + 1 == holdAfter) {
            // Past the watch's interval, so that this row's progress is reported before holding.
            advanceClock(50);
            if (watch->progressRelative(0) != VLE_SUCCESS)
                return VLE_CANCELLED;
            // hold() answers false when cancelled. That ends the run, except with cancelTooLate,
            // where all rows are written and the run goes on to succeed.
            if (!script.hold([watch] { return watch->progressRelative(0) != VLE_SUCCESS; })
                && !script.cancelTooLate.load())
                return VLE_CANCELLED;
        }
    }
    if (watch != nullptr && rows > 0)
        VL_IgnoreError(watch->updateRegion(Rect(0, rows - 1, columns, rows), true),
            "the rows are done: the last report's answer changes nothing");
    return VLE_SUCCESS;
}

// ---- FakeViewer

FakeViewer::FakeViewer(const QRectF& area)
    : m_area(area)
    , m_owner(std::this_thread::get_id())
{
}

QRectF FakeViewer::viewedArea() const
{
    // The owner is set once in the constructor, so it is compared without the lock; the flag is
    // atomic and stays set.
    if (std::this_thread::get_id() != m_owner)
        m_askedFromOtherThread = true;
    QMutexLocker lock(&m_mutex);
    return m_area;
}

void FakeViewer::show(const QRectF& area)
{
    QMutexLocker lock(&m_mutex);
    m_area = area;
}

// ---- RecordingListener

RecordingListener::RecordingListener()
    : m_guiThread(std::this_thread::get_id())
{
}

void RecordingListener::add(Heard heard)
{
    // The GUI thread is taken to be the one that constructed the listener, so construct it there.
    // Whatever the caller put in this field is overwritten.
    heard.onGuiThread = std::this_thread::get_id() == m_guiThread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_heard.push_back(heard);
    }
    m_changed.notify_all();
}

bool RecordingListener::onStart(ProgressWatch*)
{
    add({ Heard::Start, 0, Rect() });
    return true;
}

bool RecordingListener::onRange(int32_t total)
{
    add({ Heard::Range, total, Rect() });
    return true;
}

bool RecordingListener::onProgress(int32_t value)
{
    add({ Heard::Progress, value, Rect() });
    return true;
}

bool RecordingListener::onArea(const Rect& area)
{
    add({ Heard::Area, 0, area });
    return true;
}

void RecordingListener::onFinish(VLE_ERROR_CODE result, uint32_t elapsedMs)
{
    // The hook first: whoever waits for the finish also sees what the hook did.
    if (finishHook)
        finishHook(result);
    add({ Heard::Finish, int(result), Rect(), elapsedMs });
}

std::vector<Heard> RecordingListener::heard() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_heard;
}

std::vector<int> RecordingListener::finishes() const
{
    std::vector<int> codes;
    // Loops over a copy, so the lock isn't held here.
    for (const Heard& h : heard())
        if (h.kind == Heard::Finish)
            codes.push_back(h.value);
    return codes;
}

bool RecordingListener::waitForFinishes(size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counts from the listener's creation, so a second wait must ask for the cumulative number. It
    // reads m_heard directly because heard() would lock the mutex already held.
    return m_changed.wait_for(lock, kPatience, [&] {
        size_t seen = 0;
        for (const Heard& h : m_heard)
            seen += h.kind == Heard::Finish ? 1 : 0;
        return seen >= count;
    });
}

// ---- Images

SysCompAutoPtr<DIBitmap> makeGreyImage(int width, int height, bool sourcePattern)
{
    SysCompAutoPtr<PixelFormat> format(
        VL_CreatePixelFormat(VLE_DIB_MODE_GREY, 16, false, false, true));
    SysCompAutoPtr<DIBitmap> dib(
        VL_CreateDIB(Size(width, height), format, nullptr, nullptr, 0, true));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(dib->pixelAddress(y, 0));
        // For example, the pixel at (70,45) gets 40000 + 115 % 100 = 40015.
        for (int x = 0; x < width; ++x)
            row[x] = sourcePattern ? uint16_t(40000 + (x + y) % 100) : 0;
    }
    return dib;
}

uint16_t pixelAt(const DIBitmap& dib, int x, int y)
{
    return reinterpret_cast<const uint16_t*>(dib.pixelAddress(y, 0))[x];
}

void setPixel(DIBitmap& dib, int x, int y, uint16_t value)
{
    reinterpret_cast<uint16_t*>(dib.pixelAddress(y, 0))[x] = value;
}

// Names the first four differing pixels and then gives the total, as in "(3,2): 40005 vs 23; 1
// pixels differ". Both corners of the rectangle are included, so it must lie inside both bitmaps;
// a null one compares nothing and yields "".
std::string differences(const DIBitmap& a, const DIBitmap& b, const QRect& rect)
{
    std::ostringstream out;
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (pixelAt(a, x, y) != pixelAt(b, x, y)) {
                if (count < 4)
                    out << "(" << x << "," << y << "): " << pixelAt(a, x, y) << " vs "
                        << pixelAt(b, x, y) << "; ";
                ++count;
            }
    if (count > 0)
        out << count << " pixels differ";
    return out.str();
}

SysCompAutoPtr<DIBitmap> wholeImageRun(const DIBitmap& source, int offset)
{
    CommandScript script;
    // The clock is shared by the whole test program, so this reference run must not move it; at
    // the default rate a 16 x 16 image would add 16 ms.
    script.msPerPixel = 0.0;
    FakeContext context(script);
    setOffset(*context.getSettings(), offset);
    SysCompAutoPtr<DIBitmap> input(VL_CloneDIB(source, true));
    SysCompAutoPtr<DIBitmap> output(VL_CloneDIB(source, true));
    const DIBitmap* inputs[] = { input };
    DIBitmap* outputs[] = { output };
    SysCompAutoPtr<IOCmdData> data(VL_CreateIOCmdData(inputs, outputs, 1, 1));
    EXPECT_EQ(context.setIOCmdData(data), VLE_SUCCESS);
    FakeCommand command;
    EXPECT_EQ(command.create(CCParams_DIBCommand(context)), VLE_SUCCESS);
    // Runs on the calling thread and is finished when it returns. A failed expectation is
    // recorded, but the function carries on.
    EXPECT_EQ(command.run(nullptr), VLE_SUCCESS);
    VL_CannotFail(command.cleanup(), "only unbinds the context");
    return output;
}

} // namespace VL::Test
