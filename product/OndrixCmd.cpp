#include "OndrixCmd.h"

#include "AxisJobs.h"
#include "CurveSurfaceSampler.h"
#include "HelperThreads.h"
#include "OXBitmapView.h"
#include "OXScratchBlocks.h"
#include "OXWatchProgress.h"
#include "OndrixCmdContext.h"
#include "OndrixRenderCache.h"
#include "Qt_VLThread.h"

#include "DIBitmap.h"
#include "IODataSpec.h"
#include "MutexLocker.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"

#include <cmath>
#include <memory>
#include <optional>

namespace VL {

namespace {

    /// The buffer one run renders into: the shared entry of the output's size when the
    /// context caches (its mutex held for the run), else a buffer of the run's own.
    class RenderJob {
    public:
        RenderJob(const DIBitmap& output, bool caching)
        {
            const Size size = output.size();
            if (caching) {
                m_entry = acquireRenderCache(size);
                if (m_entry != nullptr)
                    m_entry->mutex.lock();
            } else {
                // Always rasterised with a clear, each band clearing its own rows.
                m_own = std::make_unique<DG_RenderingBuffer>(
                    size.cx(), size.cy(), DG_RenderingBuffer::Counts::Unset);
            }
        }
        RenderJob(const RenderJob&) = delete;
        RenderJob& operator=(const RenderJob&) = delete;
        /// Unlocks the entry; the hold goes after.
        ~RenderJob()
        {
            if (m_entry != nullptr)
                m_entry->mutex.unlock();
        }

        /// Null when no buffer could be had.
        DG_RenderingBuffer* buffer() const
        {
            if (m_entry != nullptr)
                return &m_entry->buffer;
            return m_own != nullptr && m_own->isValid() ? m_own.get() : nullptr;
        }
        RenderCacheState* cacheState() const
        {
            return m_entry != nullptr ? &m_entry->state : nullptr;
        }

    private:
        RenderCacheHold m_entry;
        std::unique_ptr<DG_RenderingBuffer> m_own;
    };

    bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

    // The flat functions 2s - 1 and 2t - 1: the grid's 0..1 onto -1..1.
    constexpr PlaneVector kPlaneX { 2.0f, 0.0f, -1.0f };
    constexpr PlaneVector kPlaneY { 0.0f, 2.0f, -1.0f };

    /// Chooses the sampler from the enabled curves, the balances and the bending and runs
    /// it; at least one curve is enabled.
    bool sample(const CurveSignal& curve1, const CurveSignal& curve2, const MasterParams& params,
        SamplerTarget& target, OXProgress* progress)
    {
        const GeneratorParams& g = params.generator;
        double bx = g.balanceX;
        double by = g.balanceY;
        if (!curve2.enabled)
            bx = by = 0.0;
        else if (!curve1.enabled)
            bx = by = 1.0;
        const bool flat = near(g.bending, 1.0);
        const float bend = float(g.bending);
        const float plane = float(1.0 - g.bending);

        if (near(bx, by) && (near(bx, 0.0) || near(bx, 1.0))) {
            const CurveSignal& s = near(bx, 0.0) ? curve1 : curve2;
            const AxisVector x = axisVectorX(s);
            const AxisVector y = axisVectorY(s);
            if (flat)
                return sampleCurveSurface(x, y, params, target, progress);
            return sampleCurveSurfaceBent(
                { x, kPlaneX, bend, plane }, { y, kPlaneY, bend, plane }, params, target, progress);
        }
        const MixedAxisJob mx { axisVectorX(curve1), axisVectorX(curve2), float(1.0 - bx),
            float(bx) };
        const MixedAxisJob my { axisVectorY(curve1), axisVectorY(curve2), float(1.0 - by),
            float(by) };
        if (flat)
            return sampleCurveSurfaceMixed(mx, my, params, target, progress);
        return sampleCurveSurfaceMixedBent(
            { mx, kPlaneX, bend, plane }, { my, kPlaneY, bend, plane }, params, target, progress);
    }

    bool supportedFormat(const PixelFormat* format)
    {
        if (format == nullptr)
            return false;
        const VLE_DIB_MODE mode = format->mode();
        const uint8_t depth = format->bitDepth();
        return (mode == VLE_DIB_MODE_RGB || mode == VLE_DIB_MODE_BGR) && (depth == 8 || depth == 16)
            && !(format->hasAlpha() && format->premulAlpha());
    }

} // namespace

bool rendersPreview() { return Qt_VLThread::runPriority() < VLT_PRIORITY_NORMAL; }

struct OndrixCmd::Kept {
    OXKeptHelpers helpers;
    OXScratchBlocks scratch;
};

OndrixCmd::OndrixCmd() = default;

OndrixCmd::~OndrixCmd() = default;

VLE_ERROR_CODE OndrixCmd::cleanup()
{
    {
        MutexLocker lock(m_mutex);
        m_context = nullptr;
        // Nothing of a run may outlive its owner's use of the command: the module may be
        // unloaded once the host's run is over.
        m_kept.reset();
    }
    return VLBaseCommand::cleanup();
}

uint32_t OndrixCmd::getCmdID() const { return OndrixCmdContext::kCmdID; }

DIBCmdContext* OndrixCmd::getContext() const { return m_context; }

bool OndrixCmd::supportedIODataSpec(const IODataSpec& spec) const
{
    if (spec.getCount(true) != 1 || spec.getCount(false) != 1)
        return false;
    SysCompAutoPtr<PixelFormat> input(spec.getFormat(true, 0));
    SysCompAutoPtr<PixelFormat> output(spec.getFormat(false, 0));
    return supportedFormat(input) && supportedFormat(output) && input->equals(*output, false);
}

VLE_ERROR_CODE OndrixCmd::setContext(DIBCmdContext& context)
{
    const MutexTryLocker lock(m_mutex);
    if (!lock.locked())
        return VLE_NOT_READY;

    auto* ours = dynamic_cast<OndrixCmdContext*>(&context);
    if (ours == nullptr || verifyContext(context) != VLE_SUCCESS) {
        m_context = nullptr;
        return VLE_CONTEXT_REJECTED;
    }
    m_context = ours;
    VL_CannotFail(m_context->update(), "it only refreshes the render cache entry");
    contextChanged();
    return VLE_SUCCESS;
}

void OndrixCmd::contextChanged()
{
    if (m_context != nullptr)
        m_context->refreshFromParameters();
}

VLE_ERROR_CODE OndrixCmd::run(ProgressWatch* watch)
{
    MutexLocker lock(m_mutex);
    if (m_context == nullptr)
        return VLE_NOT_READY;
    const CurveSignal& curve1 = m_context->curveSignal(0);
    const CurveSignal& curve2 = m_context->curveSignal(1);
    if (!curve1.enabled && !curve2.enabled)
        return VLE_SUCCESS;
    const DIBitmap* input = m_context->getInput(0);
    DIBitmap* output = m_context->getOutput(0);
    if (input == nullptr || output == nullptr)
        return VLE_NOT_READY;

    // A caching context renders again at every change: its helpers and blocks are kept.
    std::optional<OXKeptHelpers::Use> keptHelpers;
    std::optional<OXScratchBlocks::Use> keptScratch;
    if (m_context->isCaching()) {
        if (m_kept == nullptr)
            m_kept = std::make_unique<Kept>();
        keptHelpers.emplace(m_kept->helpers);
        keptScratch.emplace(m_kept->scratch);
    }
    RenderJob job(*output, m_context->isCaching());
    if (job.buffer() == nullptr)
        return VLE_ALLOC_ERROR;
    SamplerTarget target = samplerTarget(job.buffer(), *input, *output, job.cacheState());
    target.preview = rendersPreview();
    // Remembers a cancel: the conversion after a cache hit stops on one without telling its
    // caller.
    OXWatchProgress progress(watch);
    const bool done
        = sample(curve1, curve2, m_context->masterParams(), target, progress.progress());
    if (progress.cancelled())
        return VLE_CANCELLED;
    // Short of a cancel, the sampler stops only for memory it could not have (its grid).
    return done ? VLE_SUCCESS : VLE_ALLOC_ERROR;
}

} // namespace VL
