/*
 * Converts pixels from one format to another by splitting the conversion into steps and chaining
 * one planned action per step. `classifyConversion` turns a pair of formats into a bit mask of
 * steps, `planActions` asks the registered assistants for the routines of each set bit, and
 * `runScript` runs them over a pixel or a row. Intermediate pixels pass through two buffers held
 * by the script, so one script must not run on two threads at once. A build has to succeed before
 * `convertPixel` or `convertRow` can do any work. The registry of assistants is shared by the
 * whole module and filled once.
 */
#include "VLBasePixFormatConverter.h"

#include "AtomicAssistants_p.h"
#include "CCParams.h"
#include "MutexLocker.h"
#include "Palette.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "VLCreate.h"
#include "VLErrors.h"
#include "W_Mutex.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <utility>

namespace VL {

namespace {

    using Script = VLBasePixFormatConverter::__ConversionScript;
    using Assistant = VLBasePixFormatConverter::__AtomicAssistant;

    /// The order in which the steps of a script run.
    constexpr uint32_t kExecutionOrder[] = { VLE_CS_INDEXED_TO_INDEXED, VLE_CS_INDEXED_TO_DIRECT,
        VLE_CS_UNPREMULTIPLY, VLE_CS_DEPTH_UP, VLE_CS_COPY, VLE_CS_MODE_TO_RGB, VLE_CS_CHANGE_MODE,
        VLE_CS_DEPTH_DOWN, VLE_CS_ADD_ALPHA, VLE_CS_PREMULTIPLY, VLE_CS_DIRECT_TO_INDEXED };

    /// The module's planners. Entries are written before the count is published, so
    /// readers that see a count see its entries without taking the lock.
    struct AssistantRegistry {
        const Assistant* entries[Script::_maxAtomicAssistants] = {};
        std::atomic<std::size_t> count { 0 };
    };

    // A function-local static is constructed on the first call, so the registry exists whenever
    // another static object's constructor needs it.
    AssistantRegistry& assistantRegistry()
    {
        static AssistantRegistry registry;
        return registry;
    }

    // Fills the registry once, with a double-checked lock: the first load spares later callers the
    // mutex, and the second one, under the lock, stops a thread that waited from filling it again.
    void registerAtomicAssistants()
    {
        AssistantRegistry& registry = assistantRegistry();
        if (registry.count.load(std::memory_order_acquire) != 0)
            return;
        static W_Mutex registryMutex;
        MutexLocker lock(registryMutex);
        // Relaxed is enough here because the mutex already orders this load after the store of the
        // thread that held it before.
        if (registry.count.load(std::memory_order_relaxed) != 0)
            return;
        // The order matters: `planActions` takes the first entry that handles a step, so an
        // earlier assistant wins where two handle the same one.
        registry.entries[0] = &ConversionSteps::alphaAssistant();
        registry.entries[1] = &ConversionSteps::indexedAssistant();
        registry.entries[2] = &ConversionSteps::modesAssistant();
        registry.entries[3] = &ConversionSteps::copyAssistant();
        // The count must be stored last and with release order; published earlier, it would let a
        // reader follow an entry that is still null.
        registry.count.store(4, std::memory_order_release);
    }

    uint32_t handledByRegistry()
    {
        const AssistantRegistry& registry = assistantRegistry();
        const std::size_t count = registry.count.load(std::memory_order_acquire);
        uint32_t mask = 0;
        for (std::size_t i = 0; i < count; ++i)
            mask |= registry.entries[i]->handledSteps();
        return mask;
    }

    // A pair is convertible when no step it needs is left over after removing the handled ones.
    // Equal valid formats need no steps and therefore pass.
    bool formatsConvertible(const PixelFormat& source, const PixelFormat& target)
    {
        if (!source.isValid() || !target.isValid())
            return false;
        const uint32_t steps = VLBasePixFormatConverter::classifyConversion(source, target);
        return (steps & ~handledByRegistry()) == 0;
    }

    bool isRgbMode(VLE_DIB_MODE mode) { return ConversionSteps::isRgb(mode); }

    /// Builds never throw: they answer the code of the first component they could not make.
    PixelFormat* cloneFormat(const PixelFormat& format, VLE_ERROR_CODE& failure)
    {
        // On a null result the caller returns `failure`, so the two must be looked at together.
        return VL_TryCreate(failure, VL_ClonePixelFormat, format);
    }

    /// Disposes a component it holds; the working formats of a build.
    struct FormatHolder {
        // Owned by the holder and disposed on every way out of `planActions`, including its early
        // error returns. Copying is deleted because two holders would dispose the same format
        // twice.
        PixelFormat* format = nullptr;
        FormatHolder(const FormatHolder&) = delete;
        FormatHolder& operator=(const FormatHolder&) = delete;
        explicit FormatHolder(PixelFormat* f)
            : format(f)
        {
        }
        ~FormatHolder()
        {
            if (format)
                VL_DisposeComponent(format);
        }
    };

    // Takes the pointer by reference so that it is null afterwards; a second call on the same
    // member then does nothing.
    void disposeAndClear(PixelFormat*& format)
    {
        if (format)
            VL_DisposeComponent(format);
        format = nullptr;
    }
    void disposeAndClear(Pixel*& pixel)
    {
        if (pixel)
            VL_DisposeComponent(pixel);
        pixel = nullptr;
    }

    bool usablePalette(const Pixel& cursor)
    {
        const Palette* palette = cursor.getPalette();
        return palette && palette->getEntries() && palette->getEntriesNum() > 0;
    }

    /// The cursor must stand on a pixel of the script's format; an indexed one needs the
    /// palette its colours come from or go to.
    VLE_ERROR_CODE checkCursor(const Pixel& cursor, const PixelFormat& expected)
    {
        // A cursor without a format or data is answered with `VLE_NOT_READY`, while one that is
        // set up for another format, or lacks its palette, gets `VLE_BAD_ARGUMENT`.
        const PixelFormat* format = cursor.getPixelFormat();
        if (!format || !cursor.getData())
            return VLE_NOT_READY;
        if (!expected.equals(*format, false))
            return VLE_BAD_ARGUMENT;
        if (expected.mode() == VLE_DIB_MODE_INDEXED && !usablePalette(cursor))
            return VLE_BAD_ARGUMENT;
        return VLE_SUCCESS;
    }

} // namespace

// ---- __ScriptAction ------------------------------------------------------------------

VLBasePixFormatConverter::__ScriptAction::__ScriptAction(__ScriptAction&& other) noexcept
    : pixelFn(other.pixelFn)
    , rowFn(other.rowFn)
    , formatIn(std::exchange(other.formatIn, nullptr))
    , formatOut(std::exchange(other.formatOut, nullptr))
    , pixelIn(std::exchange(other.pixelIn, nullptr))
    , pixelOut(std::exchange(other.pixelOut, nullptr))
{
}

VLBasePixFormatConverter::__ScriptAction& VLBasePixFormatConverter::__ScriptAction::operator=(
    __ScriptAction&& other) noexcept
{
    if (this != &other) {
        // The components already held are disposed before their pointers are overwritten, or they
        // would leak. The self-assignment test above keeps this from disposing what is about to be
        // moved.
        release();
        pixelFn = other.pixelFn;
        rowFn = other.rowFn;
        formatIn = std::exchange(other.formatIn, nullptr);
        formatOut = std::exchange(other.formatOut, nullptr);
        pixelIn = std::exchange(other.pixelIn, nullptr);
        pixelOut = std::exchange(other.pixelOut, nullptr);
    }
    return *this;
}

VLBasePixFormatConverter::__ScriptAction::~__ScriptAction() { release(); }

// Disposes in the reverse order of creation, so a cursor goes before the format it was made from.
// The pointers end up null, which makes a repeated release harmless.
void VLBasePixFormatConverter::__ScriptAction::release()
{
    disposeAndClear(pixelOut);
    disposeAndClear(pixelIn);
    disposeAndClear(formatOut);
    disposeAndClear(formatIn);
}

// ---- __ConversionScript --------------------------------------------------------------

VLBasePixFormatConverter::__ConversionScript::__ConversionScript() { registerAtomicAssistants(); }

VLBasePixFormatConverter::__ConversionScript::__ConversionScript(const __ConversionScript& other)
    : __ConversionScript()
{
    *this = other;
}

// Copies by building again from the other script's formats. The actions themselves cannot be
// shared: they own their components, and their cursors point into the buffers of the script that
// made them.
VLBasePixFormatConverter::__ConversionScript&
VLBasePixFormatConverter::__ConversionScript::operator=(const __ConversionScript& other)
{
    if (this == &other)
        return *this;
    clearScript();
    if (other.m_ready && other.m_formatIn && other.m_formatOut)
        VL_IgnoreError(buildScript(*other.m_formatIn, *other.m_formatOut),
            "a script that cannot be built again stays not ready and says so when run");
    return *this;
}

VLBasePixFormatConverter::__ConversionScript::~__ConversionScript() { clearScript(); }

void VLBasePixFormatConverter::__ConversionScript::clearScript()
{
    // The actions go first, since destroying them disposes the cursors attached to the two
    // buffers.
    m_actions.clear();
    disposeAndClear(m_formatIn);
    disposeAndClear(m_formatOut);
    std::memset(m_bufferA, 0, sizeof(m_bufferA));
    std::memset(m_bufferB, 0, sizeof(m_bufferB));
    m_ready = false;
}

// On any failure `m_ready` stays false, so a half-planned list of actions is never run; it is kept
// only until the next `clearScript`.
VLE_ERROR_CODE VLBasePixFormatConverter::__ConversionScript::buildScript(
    const PixelFormat& source, const PixelFormat& target)
{
    if (!formatsConvertible(source, target)) {
        // No stale script may run after a refused pair.
        clearScript();
        return VLE_NO_CONVERSION_PATH;
    }
    // Building again for the pair already in place keeps the existing actions, so repeated builds
    // for the same formats cost only the comparisons.
    if (m_ready && m_formatIn && m_formatOut && m_formatIn->equals(source, false)
        && m_formatOut->equals(target, false))
        return VLE_SUCCESS;

    clearScript();
    VLE_ERROR_CODE failure = VLE_SUCCESS;
    m_formatIn = cloneFormat(source, failure);
    m_formatOut = cloneFormat(target, failure);
    if (!m_formatIn || !m_formatOut)
        return failure;
    m_steps = classifyConversion(*m_formatIn, *m_formatOut);
    // No steps means equal formats: the script is ready with an empty action list, and `runScript`
    // copies the bytes.
    if (m_steps == 0) {
        m_ready = true;
        return VLE_SUCCESS;
    }
    const VLE_ERROR_CODE result = planActions(*m_formatIn);
    m_ready = result == VLE_SUCCESS;
    return result;
}

// Makes one action for each set bit of `m_steps`, carrying the format along: `current` is what the
// step reads, `next` what it writes. For 8-bit grey without alpha to 16-bit BGR with alpha, the
// actions give 16-bit grey, 16-bit BGR, then 16-bit BGR with alpha.
VLE_ERROR_CODE VLBasePixFormatConverter::__ConversionScript::planActions(const PixelFormat& source)
{
    const AssistantRegistry& registry = assistantRegistry();
    const std::size_t assistants = registry.count.load(std::memory_order_acquire);
    uint32_t handled[_maxAtomicAssistants] = {};
    for (std::size_t i = 0; i < assistants; ++i)
        handled[i] = registry.entries[i]->handledSteps();

    VLE_ERROR_CODE failure = VLE_SUCCESS;
    // Both start as clones of the source; the content of `next` is replaced by
    // `nextIntermediateFormat` before it is used.
    FormatHolder current(cloneFormat(source, failure));
    FormatHolder next(cloneFormat(source, failure));
    if (!current.format || !next.format)
        return failure;

    // Each set bit becomes exactly one action, so the bit count tells in advance which action is
    // the last. With three bits, index 2 is last and gets no output cursor.
    const int actionsNum = std::popcount(m_steps);
    m_actions.reserve(std::size_t(actionsNum));
    bool beforeAddedAlpha = (m_steps & VLE_CS_ADD_ALPHA) != 0;
    for (const uint32_t step : kExecutionOrder) {
        // Cleared before the step is planned, so the output format of the alpha step itself keeps
        // its alpha.
        if (step == VLE_CS_ADD_ALPHA)
            beforeAddedAlpha = false;
        if ((m_steps & step) == 0)
            continue;
        const Assistant* assistant = nullptr;
        for (std::size_t i = 0; i < assistants && !assistant; ++i)
            if (handled[i] & step)
                assistant = registry.entries[i];
        if (!assistant)
            return VLE_NO_CONVERSION_PATH;

        if (const VLE_ERROR_CODE made = nextIntermediateFormat(step, *current.format, *next.format);
            made != VLE_SUCCESS)
            return made;
        // Every step before the added alpha works on formats without alpha.
        if (beforeAddedAlpha) {
            // `nextIntermediateFormat` gives the target's alpha to its formats, so `next` is
            // created again with the same mode and depth but no alpha.
            if (const VLE_ERROR_CODE made = next.format->create(CCParams_PixelFormat(
                    next.format->mode(), next.format->bitDepth(), false, false, true));
                made != VLE_SUCCESS)
                return made;
        }

        const int index = int(m_actions.size());
        const bool first = index == 0;
        const bool last = index + 1 == actionsNum;
        __ScriptAction action;
        assistant->planStep(*current.format, *next.format, action.pixelFn, action.rowFn);
        // An alpha added for a later step (not for the caller's row) starts opaque.
        if (step == VLE_CS_ADD_ALPHA && !last && action.pixelFn && action.rowFn)
            ConversionSteps::planOpaqueAlpha(*next.format, action.pixelFn, action.rowFn);
        // Both routines are required, because the script uses `pixelFn` for a single pixel and
        // `rowFn` for longer runs.
        if (!action.pixelFn || !action.rowFn)
            return VLE_NO_CONVERSION_PATH;

        // The action needs clones of its own: `current` and `next` are overwritten by later steps
        // and disposed when planning ends.
        action.formatIn = cloneFormat(*current.format, failure);
        action.formatOut = cloneFormat(*next.format, failure);
        if (!action.formatIn || !action.formatOut)
            return failure;
        // Only the buffers between two actions get cursors: the first action reads the
        // caller's source and the last writes the caller's target (which may be indexed,
        // and an indexed cursor cannot be made without the caller's palette).
        if (!first) {
            action.pixelIn = VL_TryCreate(failure, VL_CreatePixel, action.formatIn, nullptr);
            if (!action.pixelIn)
                return failure;
        }
        if (!last) {
            action.pixelOut = VL_TryCreate(failure, VL_CreatePixel, action.formatOut, nullptr);
            if (!action.pixelOut)
                return failure;
        }
        m_actions.push_back(std::move(action));
        if (const VLE_ERROR_CODE result = attachBuffers(m_actions.size() - 1); result)
            return result;
        // The output format of this step becomes the input format of the next one.
        if (const VLE_ERROR_CODE copied = current.format->copy(*next.format); copied)
            return copied;
    }
    return VLE_SUCCESS;
}

// Chooses the buffer by the parity of the index: action 0 writes A, action 1 reads A and writes B,
// action 2 reads B and writes A. An action thus never reads and writes the same buffer. The
// missing cursors at the two ends of the chain are skipped.
VLE_ERROR_CODE VLBasePixFormatConverter::__ConversionScript::attachBuffers(std::size_t index)
{
    // Consecutive actions share a buffer: action k writes where action k + 1 reads.
    const __ScriptAction& action = m_actions[index];
    VLE_ERROR_CODE result = VLE_SUCCESS;
    if (action.pixelIn)
        result = action.pixelIn->attach(index % 2 == 0 ? m_bufferB : m_bufferA);
    if (action.pixelOut && result == VLE_SUCCESS)
        result = action.pixelOut->attach(index % 2 == 0 ? m_bufferA : m_bufferB);
    return result;
}

// Works out what one step produces by changing only what that step is responsible for, so that the
// format after the last step matches the target.
VLE_ERROR_CODE VLBasePixFormatConverter::__ConversionScript::nextIntermediateFormat(
    uint32_t step, const PixelFormat& current, PixelFormat& next) const
{
    const PixelFormat& source = *m_formatIn;
    const PixelFormat& target = *m_formatOut;
    CCParams_PixelFormat params;
    // The target alpha rule: the target's alpha, kept premultiplied as it is while the
    // source's alpha travels.
    params.hasAlpha = target.hasAlpha();
    params.trailingAlpha = target.trailingAlpha();
    // A source alpha keeps its current scaling until a premultiply or unpremultiply step changes
    // it; without one there is nothing to preserve and the target's setting applies.
    params.premultipliedAlpha = source.hasAlpha() ? current.premulAlpha() : target.premulAlpha();
    // Between two RGB modes the depth and copy steps go straight to the target's mode. Otherwise
    // they keep the current mode and leave the change to a mode step.
    const bool bothRgb = isRgbMode(current.mode()) && isRgbMode(target.mode());

    switch (step) {
    case VLE_CS_ADD_ALPHA:
        params.mode = current.mode();
        params.bitDepth = target.bitDepth();
        params.premultipliedAlpha = target.premulAlpha();
        break;
    case VLE_CS_PREMULTIPLY:
    case VLE_CS_UNPREMULTIPLY:
        params.mode = current.mode();
        params.bitDepth = current.bitDepth();
        params.hasAlpha = true;
        params.premultipliedAlpha = step == VLE_CS_PREMULTIPLY;
        break;
    case VLE_CS_DEPTH_UP:
    case VLE_CS_DEPTH_DOWN:
        params.mode = bothRgb ? target.mode() : current.mode();
        params.bitDepth = target.bitDepth();
        break;
    case VLE_CS_COPY:
        params.mode = bothRgb ? target.mode() : current.mode();
        params.bitDepth = current.bitDepth();
        break;
    case VLE_CS_CHANGE_MODE:
        // An indexed target is reached from direct RGB pixels, so the mode change stops at BGR and
        // `VLE_CS_DIRECT_TO_INDEXED` does the rest.
        params.mode = target.mode() == VLE_DIB_MODE_INDEXED ? VLE_DIB_MODE_BGR : target.mode();
        params.bitDepth = current.bitDepth();
        break;
    case VLE_CS_MODE_TO_RGB:
        // BGR is the bridge between two modes that are neither grey nor RGB; the mode change that
        // follows goes from here to the target.
        params.mode = VLE_DIB_MODE_BGR;
        params.bitDepth = current.bitDepth();
        break;
    case VLE_CS_INDEXED_TO_INDEXED:
        params.mode = VLE_DIB_MODE_INDEXED;
        params.bitDepth = target.bitDepth();
        break;
    case VLE_CS_INDEXED_TO_DIRECT:
        params.mode = isRgbMode(target.mode()) ? target.mode() : VLE_DIB_MODE_BGR;
        // The expanded colours have 8 bits per channel whatever the target's depth. For a 16-bit
        // target, `VLE_CS_DEPTH_UP` runs afterwards and widens them.
        params.bitDepth = 8;
        break;
    case VLE_CS_DIRECT_TO_INDEXED:
        params.mode = VLE_DIB_MODE_INDEXED;
        params.bitDepth = target.bitDepth();
        params.premultipliedAlpha = current.premulAlpha();
        break;
    default:
        break;
    }
    return next.create(params);
}

VLE_ERROR_CODE VLBasePixFormatConverter::__ConversionScript::runScript(
    const Pixel& source, Pixel& target, uint32_t count)
{
    if (!m_ready)
        return VLE_NOT_READY;
    // An empty run succeeds before the cursors are checked, so they may be unset in that case.
    if (count == 0)
        return VLE_SUCCESS;
    if (const VLE_ERROR_CODE result = checkCursor(source, *m_formatIn); result)
        return result;
    if (const VLE_ERROR_CODE result = checkCursor(target, *m_formatOut); result)
        return result;

    const std::size_t n = m_actions.size();
    // The byte count is pixels times whole bytes per pixel: 10 pixels of 24 bits move 30 bytes. A
    // `memmove` allows the two rows to overlap.
    if (n == 0) {
        // Equal formats: one block, the cursors stay where they are.
        std::memmove(
            target.getData(), source.getData(), std::size_t(count) * (m_formatIn->bitsPP() / 8));
        return VLE_SUCCESS;
    }
    // A single action goes directly from the caller's source to the caller's target. It uses no
    // intermediate buffer, so the row need not be cut into slices.
    if (n == 1) {
        const __ScriptAction& action = m_actions.front();
        return count == 1 ? action.pixelFn(source, target) : action.rowFn(source, target, count);
    }
    return runChain(source, target, count);
}

VLE_ERROR_CODE VLBasePixFormatConverter::__ConversionScript::runChain(
    const Pixel& source, Pixel& target, uint32_t count)
{
    // Each action converts a slice of the row into its buffer before the next action reads
    // it, so every action runs its row routine instead of one call chain per pixel. A single
    // pixel runs the pixel routines and moves no cursor.
    const std::size_t n = m_actions.size();
    for (uint32_t done = 0; done < count;) {
        // A slice never exceeds `kSlicePixels`, the limit for what goes through the buffers at
        // once. A row of two full slices and ten more pixels takes three passes, the last with
        // ten.
        const uint32_t slice = std::min(kSlicePixels, count - done);
        for (std::size_t i = 0; i < n; ++i) {
            const __ScriptAction& action = m_actions[i];
            // The inner cursors are put back to the start of their buffers for every slice. The
            // caller's cursors are not, so the chain relies on the row routines to advance them to
            // the next slice.
            if (const VLE_ERROR_CODE attached = attachBuffers(i); attached)
                return attached;
            const Pixel& in = i == 0 ? source : *action.pixelIn;
            Pixel& out = i + 1 == n ? target : *action.pixelOut;
            // The choice depends on `count`, not on `slice`: a last slice of one pixel in a longer
            // row still runs the row routine.
            const VLE_ERROR_CODE result
                = count == 1 ? action.pixelFn(in, out) : action.rowFn(in, out, slice);
            // Stopping here leaves the target pixels of earlier slices already written.
            if (result != VLE_SUCCESS)
                return result;
        }
        done += slice;
    }
    return VLE_SUCCESS;
}

// ---- VLBasePixFormatConverter --------------------------------------------------------

VLE_ERROR_CODE VLBasePixFormatConverter::create(const ComponentCreationParams& params)
{
    if (params.id() != VLC_PIXEL_FORMAT_CONVERTER)
        return VLE_BAD_ARGUMENT;
    // The id check above is what makes this downcast valid.
    const auto& record = static_cast<const CCParams_PixelFormatConverter&>(params);
    // Without both formats, creation succeeds and builds nothing; `build` can supply the pair
    // later.
    if (!record.input || !record.output)
        return VLE_SUCCESS;
    return build(*record.input, *record.output);
}

VLE_ERROR_CODE VLBasePixFormatConverter::cleanup()
{
    m_script.clearScript();
    return VLE_SUCCESS;
}

bool VLBasePixFormatConverter::canConvert(
    const PixelFormat& source, const PixelFormat& target) const
{
    return formatsConvertible(source, target);
}

bool VLBasePixFormatConverter::preservesDepth(
    const PixelFormat& source, const PixelFormat& target) const
{
    // Compares bit depths only: 8 to 16 and 8 to 8 count as preserved, 16 to 8 does not, whatever
    // happens to mode or alpha.
    return source.bitDepth() <= target.bitDepth();
}

VLE_ERROR_CODE VLBasePixFormatConverter::build(const PixelFormat& source, const PixelFormat& target)
{
    return m_script.buildScript(source, target);
}

VLE_ERROR_CODE VLBasePixFormatConverter::convertPixel(const Pixel& source, Pixel& target)
{
    return m_script.runScript(source, target, 1);
}

VLE_ERROR_CODE VLBasePixFormatConverter::convertRow(
    const Pixel& source, Pixel& target, uint32_t count)
{
    return m_script.runScript(source, target, count);
}

// Only collects which steps are needed; `kExecutionOrder` decides when they run. A source alpha
// that the target lacks sets no bit of its own, since the intermediate formats already follow the
// target's alpha.
uint32_t VLBasePixFormatConverter::classifyConversion(
    const PixelFormat& source, const PixelFormat& target)
{
    if (source.equals(target, false))
        return 0;
    uint32_t steps = 0;
    if (!source.hasAlpha() && target.hasAlpha())
        steps |= VLE_CS_ADD_ALPHA;
    else if (source.hasAlpha() && target.hasAlpha()) {
        if (!source.premulAlpha() && target.premulAlpha())
            steps |= VLE_CS_PREMULTIPLY;
        else if (source.premulAlpha() && !target.premulAlpha())
            steps |= VLE_CS_UNPREMULTIPLY;
    }

    const VLE_DIB_MODE sourceMode = source.mode();
    const VLE_DIB_MODE targetMode = target.mode();
    if (sourceMode == VLE_DIB_MODE_INDEXED) {
        // Palette colours expand to 8 bits, so only a deeper target needs this. An indexed source
        // to 16-bit grey collects three steps and runs as 8-bit BGR, 16-bit BGR, 16-bit grey.
        if (target.bitDepth() > 8)
            steps |= VLE_CS_DEPTH_UP;
        if (targetMode != VLE_DIB_MODE_INDEXED) {
            steps |= VLE_CS_INDEXED_TO_DIRECT;
            if (!isRgbMode(targetMode))
                steps |= VLE_CS_CHANGE_MODE;
        } else if ((steps & VLE_CS_ADD_ALPHA)
            || (source.hasAlpha() && target.hasAlpha()
                && source.premulAlpha() != target.premulAlpha())) {
            // Alpha is added or rescaled on direct pixels, so the colours go through RGB.
            steps |= VLE_CS_INDEXED_TO_DIRECT | VLE_CS_DIRECT_TO_INDEXED;
        } else {
            steps |= VLE_CS_INDEXED_TO_INDEXED;
        }
        return steps;
    }
    // A direct source has to arrive as RGB of at most 8 bits before colours become indices. For
    // 16-bit grey that means BGR first, then the depth reduction, then the indexing.
    if (targetMode == VLE_DIB_MODE_INDEXED) {
        if (!isRgbMode(sourceMode))
            steps |= VLE_CS_CHANGE_MODE;
        if (source.bitDepth() > 8)
            steps |= VLE_CS_DEPTH_DOWN;
        return steps | VLE_CS_DIRECT_TO_INDEXED;
    }

    if (source.bitDepth() < target.bitDepth())
        steps |= VLE_CS_DEPTH_UP;
    else if (source.bitDepth() > target.bitDepth())
        steps |= VLE_CS_DEPTH_DOWN;
    if (ConversionSteps::sameModeGroup(sourceMode, targetMode)) {
        // The formats differ, yet no depth or alpha step was needed, for example when only the
        // channel order changes or alpha is dropped. A plain copy step then does the rearranging.
        if (steps == 0)
            steps = VLE_CS_COPY;
        return steps;
    }
    const auto greyOrRgb
        = [](VLE_DIB_MODE mode) { return mode == VLE_DIB_MODE_GREY || isRgbMode(mode); };
    // One mode step is enough when either side is grey or RGB; any other pair takes two, through
    // BGR.
    if (greyOrRgb(sourceMode) || greyOrRgb(targetMode))
        steps |= VLE_CS_CHANGE_MODE;
    else
        steps |= VLE_CS_MODE_TO_RGB | VLE_CS_CHANGE_MODE;
    return steps;
}

// Registers first, so it also works before a script has been constructed. An index past the end
// gives null.
const VLBasePixFormatConverter::__AtomicAssistant* VLBasePixFormatConverter::getAtomicAssistant(
    std::size_t index)
{
    registerAtomicAssistants();
    const AssistantRegistry& registry = assistantRegistry();
    return index < registry.count.load(std::memory_order_acquire) ? registry.entries[index]
                                                                  : nullptr;
}

std::size_t VLBasePixFormatConverter::getAtomicAssistantsNum()
{
    registerAtomicAssistants();
    return assistantRegistry().count.load(std::memory_order_acquire);
}

} // namespace VL
