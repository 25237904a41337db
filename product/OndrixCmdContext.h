#pragma once
// The product's command context: the generator's settings tree with its flat record and
// curve signals, and the context's hold on the shared render cache.
//
// Threads: built and edited on the host's or the GUI thread; `update` and
// `refreshFromParameters` run inside the command's `setContext`, and the running command
// reads the record and the signals on the processor's worker. The caller does not edit the
// context while a command that is bound to it runs.

#include "OndrixParamTree.h"
#include "VLBaseCmdContext.h"

#include <cstdint>
#include <memory>

namespace VL {

struct RenderCacheEntry;

/// Command context of `OndrixCmd`; works on whole images only. Owned by whoever made it
/// (the application's `createCmdContext` hands it to the caller).
class OndrixCmdContext : public VLBaseCmdContext {
public:
    /// djb2 of "Ondrix", shared with the command.
    static const uint32_t kCmdID;

    /// Declares the tree at its defaults, then copies `initial`'s values in (not owned; may
    /// be null). With `linkAppSettings` the plug-in application's persistent settings are
    /// copied in next and the tree is normalised. The second flag has no effect.
    explicit OndrixCmdContext(
        bool linkAppSettings = false, bool unused = false, const Settings* initial = nullptr);
    /// Drops the hold on the render cache entry.
    ~OndrixCmdContext() override;

    uint32_t getCmdID() const override;
    void declareParameters() override;
    /// `verifyParameters`.
    void normalizeParameters() override;
    /// Keeps the render cache entry in step with the caching flag and the size of input 0;
    /// always 0.
    VLE_ERROR_CODE update() override;
    bool supportPartialProc() const override;

    /// Normalises the tree: reads it into a scratch record and writes that back.
    void verifyParameters();
    /// Copies and normalises `params` and writes it into the tree; the quality goes into the
    /// context's record only.
    void setMasterParams(const MasterParams& params);
    void getMasterParams(MasterParams& params) const;
    /// The record as last refreshed from the tree (and the viewing quality).
    const MasterParams& masterParams() const { return m_tree.masterParams(); }
    /// The command's hook after a context change: the record and the signals from the tree.
    void refreshFromParameters();
    void refreshSignals();
    /// Curve 0 or 1, in degrees, with the curve's enabled flag.
    const CurveSignal& curveSignal(int curve) const { return m_tree.curveSignal(curve); }
    /// The viewing quality, limited to 0..4.
    void setQuality(int32_t quality);
    /// The tree's transfer operations, for the panels.
    OndrixParamTree& paramTree() { return m_tree; }

    /// Whether previews of this context keep their rendering buffer in the render cache;
    /// false after construction. Takes effect at the next `update`.
    void setCaching(bool caching) { m_caching = caching; }
    bool isCaching() const { return m_caching; }
    /// The entry this context holds; null when none.
    RenderCacheEntry* renderCacheEntry() const { return m_cacheEntry.get(); }

private:
    OndrixParamTree m_tree;
    std::shared_ptr<RenderCacheEntry> m_cacheEntry;
    bool m_caching = false;
};

} // namespace VL
