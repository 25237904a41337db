/*
 * Drives a plug-in's entry point through whole runs and answers the callbacks it makes on the way.
 * A run starts by building a record on the heap; after that every selector goes through one
 * function that arms the record, enters the plug-in and turns the procedures back into traps.
 * Pixels travel from the document into a served buffer, and from the output buffer back into the
 * document, with the same serve and commit steps used inside advanceState and between Continue
 * calls. The C callbacks carry no context pointer, so they find the host through one global, which
 * the constructor sets and the destructor clears.
 */
#include "OXHost.h"

#include "OXHostFailLoudly.h"
#include "OXHostPoison_p.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Set while a host exists and null otherwise; active() relies on that to tell a late callback from
// a valid one.
OXHost* s_active = nullptr;

// The two fill values differ so that input and output padding can be told apart in a dump. Only
// the output value is compared again, in commitOutput.
constexpr uint8_t kInPadding = 0xA5;
constexpr uint8_t kOutPadding = 0x5A;

const char* selectorName(int selector)
{
    // The selector value is the index, so the names must stay in the order of the selector
    // numbers.
    static const char* const names[]
        = { "About", "Parameters", "Prepare", "Start", "Continue", "Finish" };
    return selector >= 0 && selector <= 5 ? names[selector] : "an unknown selector";
}

// Saturates instead of wrapping: an image 40000 pixels wide reads as 32767 in a 16-bit field,
// where a plain cast would give -25536.
int16_t clamp16(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

OXRect16 narrow(const OXRect32& r)
{
    return { clamp16(r.top), clamp16(r.left), clamp16(r.bottom), clamp16(r.right) };
}

OXRect32 widen(const OXRect16& r) { return { r.top, r.left, r.bottom, r.right }; }

std::string rectText(const OXRect32& r)
{
    return "(top " + std::to_string(r.top) + ", left " + std::to_string(r.left) + ", bottom "
        + std::to_string(r.bottom) + ", right " + std::to_string(r.right) + ")";
}

const char* kindName(OXHostServed::Kind kind)
{
    switch (kind) {
    case OXHostServed::Kind::In:
        return "inRect";
    case OXHostServed::Kind::Out:
        return "outRect";
    case OXHostServed::Kind::Mask:
        break;
    }
    return "maskRect";
}

} // namespace

// The filter record points at the two structures beside it, so the object must keep its address.
// It is therefore made on the heap and held by unique_ptr.
struct OXHost::RunRecord {
    FilterRecord record {};
    BigDocumentStruct bigDocument {};
    OXDescriptorParameters descriptorParameters {};
};

OXHost::OXHost()
    : m_memory(m_call, m_problems)
    , m_descriptors(m_call, m_problems, m_memory)
{
    // Thrown before the global is touched. A constructor that throws runs no destructor, so the
    // host that already exists stays the active one.
    if (s_active)
        throw std::logic_error("only one host may exist at a time");
    s_active = this;
    oxhostPoison<"sSPBasic->acquireSuite">(m_basicSuite.acquireSuite);
    oxhostPoison<"sSPBasic->releaseSuite">(m_basicSuite.releaseSuite);
}

OXHost::~OXHost()
{
    // The plug-in's exit code runs while the records and the traps still exist.
    m_plugin.unload();
    // Cleared only after the unload, so active() still finds this host while the plug-in's exit
    // code runs.
    s_active = nullptr;
}

bool OXHost::loadPlugin(const std::string& path, std::string& error)
{
    return m_plugin.load(path, error);
}

// Every static callback enters through here, which gives each of them the check for a living host
// and the check of the calling thread. The null test has to come first, because the thread check
// already uses the host.
OXHost& OXHost::active(const char* procedure)
{
    if (!s_active)
        oxhostFailLoudly(std::string(procedure) + " was called after the host had gone");
    s_active->m_call.requireHostThread(procedure);
    return *s_active;
}

const FilterRecord* OXHost::record() const
{
    return m_records.empty() ? nullptr : &m_records.back()->record;
}

void OXHost::registerSuite(const std::string& name, int32_t version, const void* suite)
{
    // Registering the same name and version again replaces the entry. Only the pointer is stored,
    // so the suite must outlive its use by the plug-in.
    m_suites[{ name, version }] = suite;
}

// ---- runs ----

int16_t OXHost::runMenu()
{
    beginRun(OX_PLAY_SHOW_DIALOG, nullptr);
    const int16_t result = call(OX_SELECTOR_PARAMETERS, &m_records.back()->record);
    // A non-zero result from Parameters skips Prepare and everything after it, but still goes
    // through endRun so that the run's buffers and descriptor are released.
    return result != 0 ? endRun(result) : runFromPrepare();
}

int16_t OXHost::runRepeat()
{
    // The new record gets the parameters handle the host kept from earlier calls, and the data
    // value is passed on as it was left, which is what makes this a repeat.
    beginRun(OX_PLAY_NO_DIALOG, nullptr);
    return runFromPrepare();
}

int16_t OXHost::runReplay(const OXHostDescriptor& descriptor, int32_t playInfo)
{
    beginRun(playInfo, &descriptor);
    return runFromPrepare();
}

int16_t OXHost::runAbout()
{
    if (!m_plugin.isLoaded())
        throw std::logic_error("no plug-in is loaded");
    // About gets its own record type. Each one is kept in a list, so a pointer the plug-in holds
    // on to stays valid until the host goes.
    auto about = std::make_unique<AboutRecord>();
    m_platform.hwnd = m_options.windowHandle;
    about->platformData = &m_platform;
    about->sSPBasic = &m_basicSuite;
    m_aboutRecords.push_back(std::move(about));
    return call(OX_SELECTOR_ABOUT, m_aboutRecords.back().get());
}

int16_t OXHost::callSelector(int16_t selector)
{
    // Calls exactly one selector, with none of the serving, committing or clean-up of a full run.
    // Output buffers and a given descriptor are left as they are.
    if (m_records.empty())
        beginRun(OX_PLAY_NO_DIALOG, nullptr);
    return call(selector, &m_records.back()->record);
}

void OXHost::beginRun(int32_t playInfo, const OXHostDescriptor* descriptor)
{
    // Both checks come before any member changes, so a throw leaves the state of the previous run
    // intact.
    if (!m_plugin.isLoaded())
        throw std::logic_error("no plug-in is loaded");
    if (m_document.width() == 0)
        throw std::logic_error("the host has no document");

    auto run = std::make_unique<RunRecord>();
    FilterRecord& rec = run->record;
    const OXHostDocument& doc = m_document;
    const OXRect32 bounds = doc.selectionBounds();

    rec.imageMode = doc.hostImageMode();
    rec.planes = int16_t(doc.planes());
    rec.inLayerPlanes = int16_t(doc.hasTransparency() ? doc.colorPlanes() : 0);
    rec.inTransparencyMask = doc.hasTransparency() ? 1 : 0;
    // The 16-bit size and rectangle are clamped; a document beyond 32767 pixels has its real size
    // only in the 32-bit structure filled below.
    rec.imageSize = { clamp16(doc.height()), clamp16(doc.width()) };
    rec.filterRect = narrow(bounds);
    rec.isFloating = doc.selection().floating ? 1 : 0;
    rec.haveMask = doc.selection().kind == OXHostSelection::Kind::Mask ? 1 : 0;
    rec.autoMask = 1;
    rec.maxSpace = m_options.maxSpace;
    rec.parameters = m_parameters;

    // Converted at a scale of 255 whatever the document's depth, because backColor holds one byte
    // per channel. The zero start covers channels the conversion does not write.
    uint16_t back[4] = {};
    oxhostRgbToSamples(doc.mode(), m_options.backgroundRgb[0], m_options.backgroundRgb[1],
        m_options.backgroundRgb[2], 255, back);
    for (int i = 0; i < 4; ++i)
        rec.backColor[i] = uint8_t(back[i]);

    m_platform.hwnd = m_options.windowHandle;
    rec.platformData = &m_platform;
    rec.sSPBasic = &m_basicSuite;
    // Without the option bigDocumentData stays null, and the rectangle readers then fall back to
    // the 16-bit fields.
    if (m_options.bigDocument) {
        run->bigDocument.imageSize32 = { doc.height(), doc.width() };
        run->bigDocument.filterRect32 = bounds;
        rec.bigDocumentData = &run->bigDocument;
    }

    OXDescriptorParameters& desc = run->descriptorParameters;
    desc.playInfo = playInfo;
    desc.recordInfo = 1;
    desc.readDescriptorProcs = m_descriptors.readProcs();
    desc.writeDescriptorProcs = m_descriptors.writeProcs();
    // The handle is remembered beside the record so that Finish can tell a descriptor the plug-in
    // wrote from the one it was given, and endRun can dispose of one left over.
    m_givenDescriptor = descriptor ? m_descriptors.makeHandle(*descriptor) : nullptr;
    desc.descriptor = m_givenDescriptor;
    rec.descriptorParameters = &desc;

    poisonRecord(rec);
    // Moving the unique_ptr does not move the record, so the pointers stored inside it remain
    // right.
    m_records.push_back(std::move(run));
    // These values describe one run and start afresh. The lists of calls, served rectangles,
    // commits and progress are not cleared here and grow across runs.
    m_recorded.reset();
    m_abortCalls = 0;
    m_keptUndoBytes = 0;
    m_advanceStateCalls = 0;
}

int16_t OXHost::runFromPrepare()
{
    FilterRecord& rec = m_records.back()->record;
    int16_t result = call(OX_SELECTOR_PREPARE, &rec);
    if (result != 0)
        return endRun(result);

    // Only the tiles the plug-in writes are kept for putting the document back.
    m_undo.begin(m_document);
    m_startTime = std::chrono::steady_clock::now();
    // The default time point means that abortProc has not yet answered true in this run.
    m_abortAnswered = {};
    result = call(OX_SELECTOR_START, &rec);
    m_startEnd = std::chrono::steady_clock::now();
    // Runs even when Start failed: what was written is committed like any other output, and the
    // restore below then takes it back.
    afterImageCall();
    int continues = 0;
    // The loop ends when all three rectangles are empty, so the plug-in has to empty them itself
    // once it is done.
    while (result == 0 && anyRectangleAsked()) {
        // With a limit of 2, two Continue calls are made and a third request ends the run with an
        // error.
        if (++continues > m_options.maxContinueCalls) {
            m_problems.add("the plug-in still asked for rectangles after "
                + std::to_string(m_options.maxContinueCalls) + " Continue calls");
            result = OX_RESULT_BAD_PARAMETERS;
            break;
        }
        // A refused rectangle ends the run without another Continue, so the plug-in never sees
        // buffers for it.
        result = serveAsked();
        if (result != 0)
            break;
        result = call(OX_SELECTOR_CONTINUE, &rec);
        afterImageCall();
    }
    if (result != 0)
        m_undo.restore(m_document);
    // Read before clear(), which gives the tiles up. From here on the document cannot be put back,
    // so a non-zero result from Finish is returned but leaves the output in place.
    m_keptUndoBytes = m_undo.keptBytes();
    m_undo.clear();
    if (result != 0)
        return endRun(result);

    result = call(OX_SELECTOR_FINISH, &rec);
    const OXHandle written = rec.descriptorParameters->descriptor;
    // Taken as a recording only if the plug-in put a different, still living handle here. The
    // given handle is left to endRun.
    if (written && written != m_givenDescriptor && m_memory.isLive(written)) {
        m_recorded = m_descriptors.fromHandle(written);
        if (!m_recorded)
            m_problems.add("the descriptor written at Finish cannot be read back");
        // The descriptor has been read into m_recorded by now, so the handle is released and the
        // field cleared, leaving no dead handle in the kept record.
        m_memory.disposeHandle(written);
        rec.descriptorParameters->descriptor = nullptr;
    }
    return endRun(result);
}

int16_t OXHost::endRun(int16_t result)
{
    m_in = {};
    m_out = {};
    m_mask = {};
    // The plug-in disposes a replayed descriptor once it has read it; one it left is the host's.
    if (m_givenDescriptor && m_memory.isLive(m_givenDescriptor))
        m_memory.disposeHandle(m_givenDescriptor);
    m_givenDescriptor = nullptr;
    return result;
}

// The order matters: procedures are armed before the plug-in is entered and turned into traps as
// soon as it returns, before the results are looked at. The result starts at 0, so a plug-in that
// never writes it counts as successful.
int16_t OXHost::call(int16_t selector, void* record)
{
    const bool about = selector == OX_SELECTOR_ABOUT;
    // The About record has another layout, so it must not be armed, poisoned or read as a filter
    // record.
    FilterRecord* rec = about ? nullptr : static_cast<FilterRecord*>(record);
    m_memory.arm();
    m_descriptors.arm();
    m_basicSuite = { &procAcquireSuite, &procReleaseSuite };
    if (rec)
        armRecord(*rec);

    int16_t result = 0;
    m_call.begin(selector);
    m_plugin.entry()(selector, record, &m_data, &result);
    m_call.end();

    m_memory.poison();
    m_descriptors.poison();
    oxhostPoison<"sSPBasic->acquireSuite">(m_basicSuite.acquireSuite);
    oxhostPoison<"sSPBasic->releaseSuite">(m_basicSuite.releaseSuite);
    if (rec) {
        poisonRecord(*rec);
        // The plug-in may have allocated or replaced its parameters during the call. Reading the
        // handle back here carries it into the next run's record.
        m_parameters = rec->parameters;
    }

    m_calls.push_back({ selector, result });
    const std::string name = selectorName(selector);
    m_memory.checkLocksAfterCall(name);
    m_descriptors.checkTokensAfterCall(name);
    return result;
}

void OXHost::armRecord(FilterRecord& rec)
{
    rec.advanceState = &procAdvanceState;
    rec.progressProc = &procProgress;
    rec.abortProc = &procAbort;
    rec.colorServices = &procColorServices;
    rec.handleProcs = m_memory.handleProcs();
    rec.bufferProcs = m_memory.bufferProcs();
}

void OXHost::poisonRecord(FilterRecord& rec)
{
    oxhostPoison<"advanceState">(rec.advanceState);
    oxhostPoison<"progressProc">(rec.progressProc);
    oxhostPoison<"abortProc">(rec.abortProc);
    oxhostPoison<"colorServices">(rec.colorServices);
    // The tables stay where they are; their entries are traps until the next call.
    rec.handleProcs = m_memory.handleProcs();
    rec.bufferProcs = m_memory.bufferProcs();
}

void OXHost::afterImageCall()
{
    commitOutput();
    m_in = {};
}

void OXHost::checkLeaks()
{
    // Both handles outlive a run by design, so they are excluded from the leak report. The data
    // value is an integer that is treated as a handle for this comparison.
    std::set<OXHandle> hostOwned { m_parameters, reinterpret_cast<OXHandle>(m_data) };
    m_memory.reportLeaks(hostOwned, "by the plug-in");
    for (const auto& [suite, count] : m_acquired)
        if (count > 0)
            m_problems.add("the suite \"" + suite.first + "\" version "
                + std::to_string(suite.second) + " was acquired and never released");
}

// ---- image data ----

bool OXHost::anyRectangleAsked() const
{
    const FilterRecord& rec = m_records.back()->record;
    // The 32-bit rectangles count only once the plug-in has set its flag; offering the structure
    // is not enough. The pointer is dereferenced only when this is true.
    const bool wide = rec.bigDocumentData && rec.bigDocumentData->PluginUsing32BitCoordinates;
    const BigDocumentStruct* big = rec.bigDocumentData;
    return !oxhostIsEmpty(wide ? big->inRect32 : widen(rec.inRect))
        || !oxhostIsEmpty(wide ? big->outRect32 : widen(rec.outRect))
        || !oxhostIsEmpty(wide ? big->maskRect32 : widen(rec.maskRect));
}

int16_t OXHost::advanceState()
{
    const int selector = m_call.selector();
    if (selector != OX_SELECTOR_START && selector != OX_SELECTOR_CONTINUE) {
        m_problems.add(std::string("advanceState was called during ") + selectorName(selector)
            + "; only Start and Continue may ask for image data");
        return OX_RESULT_BAD_PARAMETERS;
    }
    // Must precede serving, which replaces m_out and would lose whatever the plug-in wrote there.
    commitOutput();
    m_in = {};
    // Holds the number of earlier calls. With advanceStateErrorAfter at 2, calls 0 and 1 are
    // served and the third one fails.
    const int calls = m_advanceStateCalls++;
    if (m_options.advanceStateError != 0 && calls >= m_options.advanceStateErrorAfter) {
        FilterRecord& rec = m_records.back()->record;
        // Dropping the output buffer keeps the later commit from writing it into the document, and
        // the null pointers below match the freed memory.
        m_out = {};
        m_mask = {};
        rec.inData = rec.outData = rec.maskData = nullptr;
        rec.inRowBytes = rec.outRowBytes = rec.maskRowBytes = 0;
        return m_options.advanceStateError;
    }
    const int16_t result = serveAsked();
    if (result == OX_RESULT_OK && m_options.serveNullData) {
        FilterRecord& rec = m_records.back()->record;
        // The buffers were served and logged as usual. Only the pointers are withheld, and with
        // m_out empty the next commit does nothing.
        rec.inData = rec.outData = nullptr;
        m_out = {};
    }
    return result;
}

int16_t OXHost::serveAsked()
{
    FilterRecord& rec = m_records.back()->record;
    const bool wide = rec.bigDocumentData && rec.bigDocumentData->PluginUsing32BitCoordinates;
    const BigDocumentStruct* big = rec.bigDocumentData;
    const OXRect32 inRect = wide ? big->inRect32 : widen(rec.inRect);
    const OXRect32 outRect = wide ? big->outRect32 : widen(rec.outRect);
    const OXRect32 maskRect = wide ? big->maskRect32 : widen(rec.maskRect);

    // Cleared first so that a refused request leaves no input or output pointer from an earlier
    // serve in the record.
    rec.inData = rec.outData = nullptr;
    rec.inRowBytes = rec.outRowBytes = 0;
    if (!serve(OXHostServed::Kind::In, inRect, rec.inLoPlane, rec.inHiPlane, m_in)
        || !serve(OXHostServed::Kind::Out, outRect, rec.outLoPlane, rec.outHiPlane, m_out))
        return OX_RESULT_BAD_PARAMETERS;
    if (!oxhostIsEmpty(maskRect) && !serve(OXHostServed::Kind::Mask, maskRect, 0, 0, m_mask))
        return OX_RESULT_BAD_PARAMETERS;
    if (oxhostIsEmpty(maskRect))
        m_mask = {};
    rec.inData = m_in.bytes.get();
    rec.inRowBytes = m_in.rowBytes;
    rec.outData = m_out.bytes.get();
    rec.outRowBytes = m_out.rowBytes;
    // A mask rectangle may be asked for and served without a mask selection, but the record then
    // still says null and 0.
    const bool haveMask = m_document.selection().kind == OXHostSelection::Kind::Mask;
    rec.maskData = haveMask ? m_mask.bytes.get() : nullptr;
    rec.maskRowBytes = haveMask && m_mask.bytes ? m_mask.rowBytes : 0;
    return OX_RESULT_OK;
}

// On failure `out` keeps its previous buffer; an empty rectangle succeeds and releases it. For a
// mask the plane numbers are only recorded, not checked.
bool OXHost::serve(OXHostServed::Kind kind, const OXRect32& rect, int lo, int hi, Served& out)
{
    const bool isMask = kind == OXHostServed::Kind::Mask;
    if (oxhostIsEmpty(rect)) {
        out = {};
        return true;
    }
    const OXHostDocument& doc = m_document;
    // Bottom and right are exclusive, so they may equal the document's height and width.
    if (rect.top < 0 || rect.left < 0 || rect.bottom > doc.height() || rect.right > doc.width()) {
        m_problems.add(
            std::string(kindName(kind)) + " " + rectText(rect) + " lies outside the image");
        return false;
    }
    // Planes count from 0 and hi is inclusive: a document with 4 planes accepts 0..3 and refuses
    // 0..4.
    if (!isMask && (lo < 0 || lo > hi || hi >= doc.planes())) {
        m_problems.add(std::string(kindName(kind)) + " asked for planes " + std::to_string(lo)
            + ".." + std::to_string(hi) + " of a document with " + std::to_string(doc.planes()));
        return false;
    }
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int planes = isMask ? 1 : hi - lo + 1;
    const int bytesPerSample = isMask || doc.depth() == 8 ? 1 : 2;
    const int pixelBytes = width * planes * bytesPerSample;
    // Padding is counted in samples, not pixels. For 100 pixels of 3 planes at 16 bits with 3
    // padding samples, pixelBytes is 600 and rowBytes is 606.
    const int32_t rowBytes = pixelBytes + m_options.rowPaddingSamples * bytesPerSample;
    Served fresh;
    // The memory is not initialised; each row below has to fill both its pixels and its padding.
    fresh.bytes.reset(new uint8_t[size_t(rowBytes) * size_t(height)]);
    fresh.rect = rect;
    fresh.loPlane = lo;
    fresh.hiPlane = hi;
    // The range check above means that a full count of planes can only start at plane 0, so no
    // plane offset is needed in the copy.
    fresh.rowBytes = rowBytes;
    // Every plane of a pixel at the document's own depth: the rows are the document's bytes.
    const bool wholePixels = !isMask && planes == doc.planes();
    const size_t docRowBytes = size_t(doc.width()) * size_t(doc.planes()) * size_t(bytesPerSample);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = fresh.bytes.get() + size_t(y) * size_t(rowBytes);
        if (isMask) {
            doc.maskRow(rect.left, rect.top + y, width, row);
            std::memset(row + pixelBytes, kInPadding, size_t(rowBytes - pixelBytes));
            continue;
        }
        if (wholePixels) {
            std::memcpy(row,
                doc.storage().data() + size_t(rect.top + y) * docRowBytes
                    + size_t(rect.left) * size_t(planes) * size_t(bytesPerSample),
                size_t(pixelBytes));
            std::memset(row + pixelBytes,
                kind == OXHostServed::Kind::Out ? kOutPadding : kInPadding,
                size_t(rowBytes - pixelBytes));
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const int dx = rect.left + x;
            const int dy = rect.top + y;
            for (int p = 0; p < planes; ++p) {
                const uint16_t v = doc.sample(dx, dy, lo + p);
                // Interleaved position of the sample. At x 2, with 2 planes, p 1 and 2 bytes per
                // sample, it is (2 * 2 + 1) * 2 = 10.
                const size_t at = (size_t(x) * size_t(planes) + size_t(p)) * size_t(bytesPerSample);
                if (bytesPerSample == 1)
                    row[at] = uint8_t(v);
                else
                    std::memcpy(row + at, &v, sizeof v);
            }
        }
        std::memset(row + pixelBytes, kind == OXHostServed::Kind::Out ? kOutPadding : kInPadding,
            size_t(rowBytes - pixelBytes));
    }
    out = std::move(fresh);
    // Served between calls: for the Continue that follows.
    m_served.push_back({ kind, rect, lo, hi, rowBytes,
        m_call.inCall() ? m_call.selector() : int(OX_SELECTOR_CONTINUE), m_commits.size(),
        std::chrono::steady_clock::now() });
    // The reference points into m_served, and a later serve may move its elements, so a callback
    // that needs the entry for longer must copy it.
    if (m_options.onServe)
        m_options.onServe(m_served.back());
    return true;
}

void OXHost::commitOutput()
{
    // With no output buffer there is nothing to write, so repeated commits without a new serve
    // have no effect.
    if (!m_out.bytes)
        return;
    const FilterRecord& rec = m_records.back()->record;
    OXHostDocument& doc = m_document;
    const OXRect32 rect = m_out.rect;
    const OXRect32 bounds = doc.selectionBounds();
    // If the plug-in clears autoMask, pixels are written unblended, still limited to the
    // selection's bounds.
    const bool blend = rec.autoMask && doc.selection().kind == OXHostSelection::Kind::Mask;
    const int planes = m_out.hiPlane - m_out.loPlane + 1;
    const int bytesPerSample = doc.depth() == 8 ? 1 : 2;
    const int pixelBytes = (rect.right - rect.left) * planes * bytesPerSample;
    bool overScale = false;
    bool paddingChanged = false;
    // Has to come before the first write, while the document still holds the old pixels. The
    // intersection is enough because nothing outside the bounds is written.
    m_undo.keep(doc, oxhostIntersect(rect, bounds));

    for (int y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* row = m_out.bytes.get() + size_t(y - rect.top) * size_t(m_out.rowBytes);
        // Checked before the bounds test, so that padding is examined in rows that are never
        // written to the document too.
        for (int i = pixelBytes; i < m_out.rowBytes; ++i)
            paddingChanged = paddingChanged || row[i] != kOutPadding;
        if (y < bounds.top || y >= bounds.bottom)
            continue;
        const int left = std::max(rect.left, bounds.left);
        const int right = std::min(rect.right, bounds.right);
        if (!blend && bytesPerSample == 1 && planes == doc.planes() && right > left) {
            // 8-bit samples never exceed full scale: the row's pixels are the document's bytes.
            std::memcpy(doc.storage().data()
                    + (size_t(y) * size_t(doc.width()) + size_t(left)) * size_t(planes),
                row + size_t(left - rect.left) * size_t(planes),
                size_t(right - left) * size_t(planes));
            continue;
        }
        if (!blend && bytesPerSample == 2 && planes == doc.planes() && right > left) {
            // The row's pixels are the document's samples, those above full scale clipped.
            const uint16_t full = uint16_t(doc.fullScale());
            // Offsets count from each buffer's own left edge. With left 10, rect.left 4 and 3
            // planes, reading starts 6 * 3 * 2 = 36 bytes into the row.
            const size_t count = size_t(right - left) * size_t(planes);
            const uint8_t* from = row + size_t(left - rect.left) * size_t(planes) * 2;
            uint8_t* to = doc.storage().data()
                + (size_t(y) * size_t(doc.width()) + size_t(left)) * size_t(planes) * 2;
            // Without a branch per sample, so that the row is copied at memory speed: the
            // largest sample and the clipped ones are vector operations.
            uint16_t largest = 0;
            for (size_t i = 0; i < count; ++i) {
                uint16_t v;
                std::memcpy(&v, from + 2 * i, sizeof v);
                // Taken before the clipping, since afterwards an excess could no longer be seen:
                // 40000 is stored as full scale, but still sets overScale.
                largest = std::max(largest, v);
                v = std::min(v, full);
                std::memcpy(to + 2 * i, &v, sizeof v);
            }
            overScale = overScale || largest > full;
            continue;
        }
        // The general path, for blending or for only some of the planes. It runs zero times when
        // the rectangle and the bounds share no column.
        for (int x = left; x < right; ++x)
            for (int p = 0; p < planes; ++p) {
                const size_t at
                    = (size_t(x - rect.left) * size_t(planes) + size_t(p)) * size_t(bytesPerSample);
                uint16_t v = row[at];
                if (bytesPerSample == 2)
                    std::memcpy(&v, row + at, sizeof v);
                if (v > doc.fullScale()) {
                    overScale = true;
                    v = uint16_t(doc.fullScale());
                }
                if (blend) {
                    const uint32_t m = doc.maskValue(x, y);
                    const uint32_t old = doc.sample(x, y, m_out.loPlane + p);
                    // Weighted mean, rounded to nearest by the 127. Old 100, new 200 and mask 128
                    // give (12700 + 25600 + 127) / 255 = 150; mask 0 keeps the old value and 255
                    // takes the new one.
                    v = uint16_t((old * (255 - m) + uint32_t(v) * m + 127) / 255);
                }
                doc.setSample(x, y, m_out.loPlane + p, v);
            }
    }
    // The flags gather the whole rectangle, so a faulty buffer gives one problem of each kind
    // instead of one per sample.
    if (paddingChanged)
        m_problems.add("the plug-in wrote past the pixels of a row of outData " + rectText(rect));
    if (overScale)
        m_problems.add("outData " + rectText(rect) + " held 16-bit samples above 32768");
    // Logs the full rectangle that was served, even where the bounds cut it down or left nothing
    // to write.
    m_commits.push_back(rect);
    m_out = {};
}

// ---- callbacks ----

int16_t OXHost::procAdvanceState() { return active("advanceState").advanceState(); }

void OXHost::procProgress(int32_t done, int32_t total)
{
    OXHost& self = active("progressProc");
    self.m_progress.emplace_back(done, total);
    if (self.m_options.onProgress)
        self.m_options.onProgress(done, total);
}

OXBool OXHost::procAbort()
{
    OXHost& self = active("abortProc");
    // Counts the earlier calls: with abortAfterCalls at 2 the answers are false, false, then true,
    // and 0 aborts at the first call. Either limit is enough by itself, and a negative one is off.
    const int calls = self.m_abortCalls++;
    const OXHostOptions& o = self.m_options;
    const auto now = std::chrono::steady_clock::now();
    const bool abort = (o.abortAfterCalls >= 0 && calls >= o.abortAfterCalls)
        || (o.abortAfterMs >= 0
            && now - self.m_startTime >= std::chrono::milliseconds(o.abortAfterMs));
    // Only the first true answer is timed, so later polls do not move the moment from which a
    // reaction is measured.
    if (abort && self.m_abortAnswered == std::chrono::steady_clock::time_point {})
        self.m_abortAnswered = now;
    return abort;
}

int16_t OXHost::procColorServices(OXColorServicesInfo* info)
{
    return active("colorServices").colorServices(info);
}

int16_t OXHost::colorServices(OXColorServicesInfo* info)
{
    if (!info)
        return OX_RESULT_BAD_PARAMETERS;
    // A refused conversion leaves garbage in the components, so that a plug-in that uses them
    // anyway shows it.
    const auto refuse = [info] {
        for (int16_t& component : info->colorComponents)
            component = -1;
        return int16_t(OX_RESULT_BAD_PARAMETERS);
    };
    // The caller must state the exact size of the structure, and conversion is the one operation
    // answered.
    if (info->infoSize != int32_t(sizeof(OXColorServicesInfo))
        || info->selector != OX_COLOR_SERVICES_CONVERT)
        return refuse();
    const auto modeOf = [](int16_t space, OXHostMode& mode) {
        switch (space) {
        case OX_SPACE_RGB:
            mode = OXHostMode::Rgb;
            return true;
        case OX_SPACE_GREY:
            mode = OXHostMode::Grey;
            return true;
        case OX_SPACE_CMYK:
            mode = OXHostMode::Cmyk;
            return true;
        case OX_SPACE_LAB:
            mode = OXHostMode::Lab;
            return true;
        default:
            return false;
        }
    };
    OXHostMode from, to;
    if (!modeOf(info->sourceSpace, from) || !modeOf(info->resultSpace, to))
        return refuse();
    uint16_t samples[4];
    // Components are signed 16-bit values, so they are brought into 0..255 before the unsigned
    // cast: -5 becomes 0 and 300 becomes 255.
    for (int i = 0; i < 4; ++i)
        samples[i] = uint16_t(std::clamp<int>(info->colorComponents[i], 0, 255));
    // Every conversion passes through RGB, so each mode needs only a way in and a way out.
    double r, g, b;
    oxhostSamplesToRgb(from, samples, 255, r, g, b);
    uint16_t result[4] = {};
    oxhostRgbToSamples(to, r, g, b, 255, result);
    // Components beyond the colour planes of the result mode are set to 0, so no source values
    // remain in them.
    for (int i = 0; i < 4; ++i)
        info->colorComponents[i] = int16_t(i < oxhostColorPlanes(to) ? result[i] : 0);
    return OX_RESULT_OK;
}

int32_t OXHost::procAcquireSuite(const char* name, int32_t version, const void** suite)
{
    OXHost& self = active("sSPBasic->acquireSuite");
    if (!suite)
        return OX_RESULT_BAD_PARAMETERS;
    *suite = nullptr;
    if (!name)
        return OX_RESULT_BAD_PARAMETERS;
    // Name and version must both match exactly; a newer or older version is not offered in its
    // place.
    const auto it = self.m_suites.find({ name, version });
    if (it == self.m_suites.end())
        return OX_RESULT_BAD_PARAMETERS;
    *suite = it->second;
    // Counted only on success, so that a refused request needs no release.
    ++self.m_acquired[{ name, version }];
    return OX_RESULT_OK;
}

int32_t OXHost::procReleaseSuite(const char* name, int32_t version)
{
    OXHost& self = active("sSPBasic->releaseSuite");
    if (!name)
        return OX_RESULT_BAD_PARAMETERS;
    // A suite that was never acquired gets a new entry of 0 here, and so meets the same test as
    // one released too often. The count cannot go below 0.
    int& count = self.m_acquired[{ name, version }];
    if (count == 0) {
        self.m_problems.add(std::string("the suite \"") + name + "\" version "
            + std::to_string(version) + " was released without being acquired");
        return OX_RESULT_BAD_PARAMETERS;
    }
    --count;
    return OX_RESULT_OK;
}
