/*
 * Joins the settings tree to the shared render cache for one image command. Parameter calls pass
 * straight to the tree object, which works on the settings owned by the base class. Only the hold
 * on a cache entry is managed here, and it changes in `update`, not when the caching flag is set.
 */
#include "OndrixCmdContext.h"

#include "OndrixRenderCache.h"
#include "VLPluginApp.h"

#include "DIBitmap.h"
#include "Settings.h"
#include "VLHash.h"

namespace VL {

const uint32_t OndrixCmdContext::kCmdID = djb2("Ondrix");

OndrixCmdContext::OndrixCmdContext(bool linkAppSettings, bool, const Settings* initial)
    : m_tree(getSettings())
{
    declareParameters();
    Settings* tree = getSettings();
    // Without `linkAppSettings` the copied values stay as they came, and the record keeps its
    // defaults until `refreshFromParameters` runs.
    if (initial != nullptr && tree != nullptr)
        tree->copy(*initial);
    if (linkAppSettings) {
        // Only a plug-in application keeps persistent settings; a test program's does not.
        if (auto* app = dynamic_cast<VLPluginApp*>(appInstance()))
            app->linkAppSettings(tree);
        verifyParameters();
    }
}

OndrixCmdContext::~OndrixCmdContext() = default;

uint32_t OndrixCmdContext::getCmdID() const { return kCmdID; }

void OndrixCmdContext::declareParameters() { m_tree.declareParameters(); }

void OndrixCmdContext::normalizeParameters() { verifyParameters(); }

VLE_ERROR_CODE OndrixCmdContext::update()
{
    const DIBitmap* input = getInput(0);
    const Size size = input != nullptr ? input->size() : Size();
    // Dropping comes before acquiring, so a change from 800x600 to 640x480 swaps the entry in one
    // call. A failed acquisition leaves null, and the next update tries again.
    if (m_cacheEntry != nullptr && (!m_caching || !(m_cacheEntry->size == size)))
        m_cacheEntry.reset();
    if (m_caching && m_cacheEntry == nullptr && input != nullptr)
        m_cacheEntry = acquireRenderCache(size);
    return VLE_SUCCESS;
}

bool OndrixCmdContext::supportPartialProc() const { return false; }

void OndrixCmdContext::verifyParameters() { m_tree.verifyParameters(); }

void OndrixCmdContext::setMasterParams(const MasterParams& params)
{
    m_tree.setMasterParams(params);
}

void OndrixCmdContext::getMasterParams(MasterParams& params) const
{
    m_tree.getMasterParams(params);
}

void OndrixCmdContext::refreshFromParameters() { m_tree.refreshFromParameters(); }

void OndrixCmdContext::refreshSignals() { m_tree.refreshSignals(); }

void OndrixCmdContext::setQuality(int32_t quality) { m_tree.setQuality(quality); }

} // namespace VL
