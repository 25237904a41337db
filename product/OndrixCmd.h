#pragma once
// The product's image command: renders the curve-surface artwork of an OndrixCmdContext into
// its output bitmap.

#include "VLBaseCommand.h"
#include "W_Mutex.h"

#include <cstdint>
#include <memory>

namespace VL {

class OndrixCmdContext;

/// Whether the calling thread renders a preview: a worker's run started below normal priority
/// (the window's previews). A final render, at normal priority or on a host's own thread, is
/// not.
bool rendersPreview();

/// Made by `TBaseFactory<OndrixCmd,21,1,0>` and run by a command processor on its worker.
/// Runs for a caching context keep their helper threads and scratch blocks until `cleanup`.
/// Accepts contexts of `OndrixCmdContext` over one RGB input and one output of the same
/// format (mode 2 or 3, 8 or 16 bits, alpha not premultiplied).
///
/// Codes of `run`: 0 rendered (or both curves off, the output untouched), VLE_CANCELLED through
/// the watch, VLE_NOT_READY not bound, VLE_ALLOC_ERROR no memory for the rendering buffer or the
/// grid (the output untouched). A `std::bad_alloc` leaves `run` for the processor. `setContext`:
/// VLE_NOT_READY while another `setContext` or a run holds the command, VLE_CONTEXT_REJECTED
/// refused.
class OndrixCmd : public VLBaseCommand {
public:
    OndrixCmd();
    ~OndrixCmd() override;

    /// Waits for a run, then unbinds the context and ends the kept helper threads; 0.
    VLE_ERROR_CODE cleanup() override;
    VLE_ERROR_CODE run(ProgressWatch* watch) override;
    uint32_t getCmdID() const override;
    /// Checks the context, then lets it update its render cache entry and refresh its
    /// record. A VLSysException is passed on with the command's mutex released.
    VLE_ERROR_CODE setContext(DIBCmdContext& context) override;
    DIBCmdContext* getContext() const override;
    bool supportedIODataSpec(const IODataSpec& spec) const override;
    void contextChanged() override;

private:
    // The base keeps its mutex and context to itself and binds per-pixel functions, which
    // this command has none of; it keeps its own.
    W_Mutex m_mutex;
    OndrixCmdContext* m_context = nullptr;
    /// The helper threads and scratch blocks of runs for a caching context (a window's
    /// previews, rendered again at every change), kept from one run to the next; guarded by
    /// the mutex.
    struct Kept;
    std::unique_ptr<Kept> m_kept;
};

} // namespace VL
