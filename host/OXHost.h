#pragma once
// The stand-in host image editor: it loads a filter plug-in, keeps a document, fills the filter
// record and calls the selectors in the orders a host uses:
// - menu run: Parameters, Prepare, Start, Continue while any rectangle is asked for, Finish;
// - repeat: the same from Prepare on, with the data handle of the previous run;
// - replay: a repeat that hands over a recorded descriptor with `playInfo` 0 or 1;
// - About.
// A non-zero result ends a run at once: Finish follows only a successful Start and Continue, and
// a failed Start or Continue leaves the document as it was before Start (the host keeps each tile
// of the document the first time an output reaches it, and puts those back).
//
// Image data: `advanceState` first commits the previous output buffer into the document, then
// serves the rectangles asked for in fresh buffers (interleaved planes lo..hi, each row padded
// beyond its pixels); the mask too is served afresh on every call that asks for it, so a plug-in
// that keeps any served pointer beyond the next call reads freed memory. After Start and after
// each Continue the last output is committed, then the rectangles still asked for are served
// before the next Continue. Outputs are written only inside `filterRect`; with `autoMask` set and
// a mask selection they are blended with the document through the mask.
//
// Between selector calls the record's procedures and tables are traps: a plug-in that uses a
// record after its call returned ends the process with a message. Faults that do not corrupt
// anything (leaks, unbalanced locks, writes into row padding, bad rectangles) are collected as
// problems. Only one host may exist at a time: the C procedures reach it through a global.

#include "OXHostCallState.h"
#include "OXHostDescriptor.h"
#include "OXHostDescriptorEngine.h"
#include "OXHostDocument.h"
#include "OXHostInterface.h"
#include "OXHostMemory.h"
#include "OXHostPlugin.h"
#include "OXHostProblems.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct OXHostServed;

/// What the host offers and how it behaves; set before a run.
struct OXHostOptions {
    bool bigDocument = true; ///< offer the 32-bit coordinates
    int32_t maxSpace = 256 << 20; ///< bytes offered at Prepare
    int rowPaddingSamples = 3; ///< samples after the pixels of every served row
    int abortAfterCalls = -1; ///< abortProc answers false this many times, then true; <0 never
    int abortAfterMs = -1; ///< abortProc answers true once this long has passed since Start
    double backgroundRgb[3] = { 1.0, 1.0, 1.0 }; ///< `backColor`, in the document's mode
    intptr_t windowHandle = 0; ///< the first member of `platformData`
    int maxContinueCalls = 100000; ///< a plug-in that asks for more is stopped
    /// When non-zero, `advanceState` answers this code, serving nothing, from the call after
    /// `advanceStateErrorAfter` calls of the run on (a host that runs out of memory or data).
    int16_t advanceStateError = 0;
    int advanceStateErrorAfter = 0;
    bool serveNullData = false; ///< advanceState answers 0 but hands over no inData or outData
    /// Called with every progress report (done, total), on the host's thread.
    std::function<void(int32_t, int32_t)> onProgress;
    /// Called with every rectangle served, on the host's thread, once its buffer is handed over.
    std::function<void(const OXHostServed&)> onServe;
};

/// One selector call and its result.
struct OXHostCall {
    int16_t selector;
    int16_t result;
};

/// One rectangle served to the plug-in.
struct OXHostServed {
    enum class Kind { In, Out, Mask };
    Kind kind;
    OXRect32 rect;
    int loPlane;
    int hiPlane;
    int32_t rowBytes;
    int selector; ///< the selector in progress when it was served
    size_t committedBefore; ///< output rectangles committed before this one was served
    std::chrono::steady_clock::time_point at; ///< when it was served
};

/// The stand-in host. Lives on one thread; see the header comment for the rules.
class OXHost {
public:
    OXHost();
    ~OXHost();
    OXHost(const OXHost&) = delete;
    OXHost& operator=(const OXHost&) = delete;

    [[nodiscard]] bool loadPlugin(const std::string& path, std::string& error);
    OXHostPlugin& plugin() { return m_plugin; }
    OXHostOptions& options() { return m_options; }
    void setDocument(OXHostDocument document) { m_document = std::move(document); }
    OXHostDocument& document() { return m_document; }

    int16_t runMenu();
    int16_t runRepeat();
    int16_t runReplay(const OXHostDescriptor& descriptor, int32_t playInfo);
    int16_t runAbout();
    /// One selector with the record of the last run (a new one when there is none).
    int16_t callSelector(int16_t selector);

    /// Makes `name` / `version` available through the basic suite.
    void registerSuite(const std::string& name, int32_t version, const void* suite);

    const std::vector<OXHostCall>& calls() const { return m_calls; }
    const std::vector<OXHostServed>& served() const { return m_served; }
    /// The output rectangles in the order they were committed.
    const std::vector<OXRect32>& commits() const { return m_commits; }
    const std::vector<std::pair<int32_t, int32_t>>& progress() const { return m_progress; }
    int abortCalls() const { return m_abortCalls; }
    /// Bytes of the document the last run kept for putting it back (the tiles it wrote to); they
    /// are given back when the run ends.
    size_t keptUndoBytes() const { return m_keptUndoBytes; }
    /// Calls of `advanceState` in the last run.
    int advanceStateCalls() const { return m_advanceStateCalls; }
    /// When the last run's Start began and ended, and when abortProc first answered true
    /// (the epoch when it never did).
    std::chrono::steady_clock::time_point startBegan() const { return m_startTime; }
    std::chrono::steady_clock::time_point startEnded() const { return m_startEnd; }
    std::chrono::steady_clock::time_point abortAnswered() const { return m_abortAnswered; }
    /// The descriptor the plug-in handed over at the last Finish, if any.
    const std::optional<OXHostDescriptor>& recordedDescriptor() const { return m_recorded; }
    /// The record of the last run (its procedures are traps between calls).
    const FilterRecord* record() const;
    intptr_t data() const { return m_data; }
    OXHandle parametersHandle() const { return m_parameters; }
    std::vector<uint8_t> handleBytes(OXHandle handle) const { return m_memory.handleBytes(handle); }
    OXHostMemory& memory() { return m_memory; }
    OXHostDescriptorEngine& descriptors() { return m_descriptors; }

    std::vector<std::string> problems() const { return m_problems.list(); }
    /// Adds a problem for every handle, buffer and suite the plug-in still holds; the parameters
    /// and data handles belong to the host.
    void checkLeaks();

private:
    struct RunRecord; // a filter record with the structures it points to
    struct Served {
        std::unique_ptr<uint8_t[]> bytes;
        OXRect32 rect {};
        int loPlane = 0;
        int hiPlane = 0;
        int32_t rowBytes = 0;
    };

    static OXHost& active(const char* procedure);
    static int16_t procAdvanceState();
    static void procProgress(int32_t done, int32_t total);
    static OXBool procAbort();
    static int16_t procColorServices(OXColorServicesInfo* info);
    static int32_t procAcquireSuite(const char* name, int32_t version, const void** suite);
    static int32_t procReleaseSuite(const char* name, int32_t version);

    void beginRun(int32_t playInfo, const OXHostDescriptor* descriptor);
    int16_t runFromPrepare();
    int16_t endRun(int16_t result);
    int16_t call(int16_t selector, void* record);
    void armRecord(FilterRecord& record);
    void poisonRecord(FilterRecord& record);
    void afterImageCall();

    int16_t advanceState();
    bool anyRectangleAsked() const;
    int16_t serveAsked();
    [[nodiscard]] bool serve(
        OXHostServed::Kind kind, const OXRect32& rect, int lo, int hi, Served& out);
    void commitOutput();
    int16_t colorServices(OXColorServicesInfo* info);

    OXHostCallState m_call;
    OXHostProblems m_problems;
    OXHostMemory m_memory;
    OXHostDescriptorEngine m_descriptors;
    OXHostPlugin m_plugin;
    OXHostOptions m_options;
    OXHostDocument m_document;

    std::vector<std::unique_ptr<RunRecord>> m_records; // kept, poisoned, until the host goes
    std::vector<std::unique_ptr<AboutRecord>> m_aboutRecords;
    OXPlatformData m_platform {};
    OXBasicSuite m_basicSuite {};
    std::map<std::pair<std::string, int32_t>, const void*> m_suites;
    std::map<std::pair<std::string, int32_t>, int> m_acquired;

    intptr_t m_data = 0;
    OXHandle m_parameters = nullptr;
    OXHandle m_givenDescriptor = nullptr;
    std::optional<OXHostDescriptor> m_recorded;
    OXHostTileUndo m_undo;
    size_t m_keptUndoBytes = 0;

    Served m_in;
    Served m_out;
    Served m_mask;
    std::chrono::steady_clock::time_point m_startTime;
    std::chrono::steady_clock::time_point m_startEnd;
    std::chrono::steady_clock::time_point m_abortAnswered;
    int m_abortCalls = 0;
    int m_advanceStateCalls = 0;

    std::vector<OXHostCall> m_calls;
    std::vector<OXHostServed> m_served;
    std::vector<OXRect32> m_commits;
    std::vector<std::pair<int32_t, int32_t>> m_progress;
};
