/*
 * Binds a command to a context and applies one per-pixel operation to each selected pixel of input
 * 0, writing output 0. `create` hands its context to `setContext`, which verifies and prepares it,
 * then probes which `runPixel_...` operations the command implements and stores a direct or a
 * converting function. `run` later walks the rows with cursors and calls that function through
 * `executePixel`; the converting one goes through the assistant's converters and single work
 * buffer. A context must be bound before `run`, and `run`, `setContext` and `cleanup` share one
 * mutex, so the binding cannot change under a running loop.
 */
#include "VLBaseCommand.h"

#include "CCParams.h"
#include "DIBCmdContext.h"
#include "DIBitmap.h"
#include "IODataSpec.h"
#include "MutexLocker.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "PixelFormatConverter.h"
#include "ProgressWatch.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLGeometry.h"

#include <cstring>

namespace VL {

namespace {

    /// Rows finished between two area reports to the watch.
    constexpr int32_t kAreaRows = 20;

    /// A cursor for the format, or null with the code kept in `failure` as `VL_TryCreate`
    /// keeps it; without a format none is made.
    Pixel* makePixel(const PixelFormat* format, const Palette* palette, VLE_ERROR_CODE& failure)
    {
        // `failure` is shared by several calls in a row, so the null-format branch writes its own
        // code only when no earlier call has left one; the first cause is the one reported.
        if (format != nullptr)
            return VL_TryCreate(failure, VL_CreatePixel, format, palette);
        if (failure == VLE_SUCCESS)
            failure = VLE_INSTANTIATION_ERROR;
        return nullptr;
    }

    // Takes over the three alpha properties of `alphaFrom`, so a working format differs from the
    // input only in mode and depth. The creation code is dropped: null just makes
    // `bindPixelFunction` try its next candidate.
    PixelFormat* makeFormat(VLE_DIB_MODE mode, uint8_t depth, const PixelFormat& alphaFrom)
    {
        return VL_TryCreate(VL_CreatePixelFormat, mode, depth, alphaFrom.hasAlpha(),
            alphaFrom.premulAlpha(), alphaFrom.trailingAlpha())
            .component;
    }

    /// Index of a depth the pixel operations exist for, -1 otherwise.
    int depthIndex(uint8_t depth)
    {
        // The index doubles as the column of `Binder::find`'s table and the row of `kDepthOrder`,
        // so the three must change together. A depth such as 32 gives -1 and ends in an unbound
        // command.
        switch (depth) {
        case 8:
            return 0;
        case 16:
            return 1;
        case 64:
            return 2;
        default:
            return -1;
        }
    }

    /// Reads a mask value through a cursor set to the grey channel; false when it cannot be
    /// read. Real masks (64 bits) are read as reals, the others as integers.
    bool readMaskSelected(const Pixel& mask, bool real, bool& selected)
    {
        // The mask is a yes/no choice, not a weight: in an 8-bit mask the value 1 selects a pixel
        // just as fully as 255.
        if (real) {
            double value = 0.0;
            if (mask.getValue(value) != VLE_SUCCESS)
                return false;
            selected = value != 0.0;
            return true;
        }
        unsigned int value = 0;
        if (mask.getValue(value) != VLE_SUCCESS)
            return false;
        selected = value != 0;
        return true;
    }

} // namespace

// ---- binding

/// The per-pixel functions the command binds: one direct and one converting function per
/// pixel operation, and the tables that choose them by mode and depth.
struct VLBaseCommand::Binder {
    template <PixelOperation Operation>
    static VLE_ERROR_CODE direct(const Pixel& in, Pixel& out, VLBaseCommand* command)
    {
        // The operation points to a virtual member, so the call reaches the derived command's
        // override even though the table names the base class.
        return (command->*Operation)(in, out);
    }

    // Has the same signature as `direct`, so `executePixel` need not know which kind is bound. It
    // may be bound only after the assistant's `setup` succeeded; otherwise each call answers
    // VLE_NOT_READY.
    template <PixelOperation Operation>
    static VLE_ERROR_CODE converting(const Pixel& in, Pixel& out, VLBaseCommand* command)
    {
        return command->m_assistant.execute(in, out, *command, Operation);
    }

    // One operation in three forms: the bare member pointer for probing, and the two plain
    // functions of which one becomes `m_pixelFunction`.
    struct Entry {
        PixelOperation operation;
        PixelFunction direct;
        PixelFunction converting;
    };

    template <PixelOperation Operation> static constexpr Entry entry()
    {
        return Entry { Operation, &direct<Operation>, &converting<Operation> };
    }

    /// By mode (1 grey, 2 and 3 RGB, 4 Lab, 5 CMYK, 6 YCbCr, 7 HSV) and depth (8, 16, 64).
    static const Entry* find(VLE_DIB_MODE mode, uint8_t depth)
    {
        // Static storage keeps the returned entry pointers valid after the call. Modes 2 and 3
        // share the same operations, hence two identical rows.
        static constexpr Entry kTable[7][3] = {
            { entry<&VLBaseCommand::runPixel_Grey08>(), entry<&VLBaseCommand::runPixel_Grey16>(),
                entry<&VLBaseCommand::runPixel_Grey64>() },
            { entry<&VLBaseCommand::runPixel_RGB08>(), entry<&VLBaseCommand::runPixel_RGB16>(),
                entry<&VLBaseCommand::runPixel_RGB64>() },
            { entry<&VLBaseCommand::runPixel_RGB08>(), entry<&VLBaseCommand::runPixel_RGB16>(),
                entry<&VLBaseCommand::runPixel_RGB64>() },
            { entry<&VLBaseCommand::runPixel_Lab08>(), entry<&VLBaseCommand::runPixel_Lab16>(),
                entry<&VLBaseCommand::runPixel_Lab64>() },
            { entry<&VLBaseCommand::runPixel_CMYK08>(), entry<&VLBaseCommand::runPixel_CMYK16>(),
                entry<&VLBaseCommand::runPixel_CMYK64>() },
            { entry<&VLBaseCommand::runPixel_YCbCr08>(), entry<&VLBaseCommand::runPixel_YCbCr16>(),
                entry<&VLBaseCommand::runPixel_YCbCr64>() },
            { entry<&VLBaseCommand::runPixel_HSV08>(), entry<&VLBaseCommand::runPixel_HSV16>(),
                entry<&VLBaseCommand::runPixel_HSV64>() },
        };
        const int d = depthIndex(depth);
        // The range check has to come before the subtraction is used as an index. Mode 5 with
        // depth 16 gives `kTable[4][1]`, the 16-bit CMYK operation; mode 0 or depth 32 gives null.
        if (mode < VLE_DIB_MODE_GREY || mode > VLE_DIB_MODE_HSV || d < 0)
            return nullptr;
        return &kTable[mode - VLE_DIB_MODE_GREY][d];
    }

    /// Calls the operation once on zeroed pixels of the two formats: whether the command
    /// implements it for them.
    static bool probe(VLBaseCommand& command, PixelOperation operation, const PixelFormat& input,
        const PixelFormat& output)
    {
        // A cursor that cannot be made is not an error here: the operation is not supported.
        VLE_ERROR_CODE failure = VLE_SUCCESS;
        SysCompAutoPtr<Pixel> in(makePixel(&input, nullptr, failure));
        SysCompAutoPtr<Pixel> out(makePixel(&output, nullptr, failure));
        if (in.isNull() || out.isNull())
            return false;
        // The operation really runs here, on scratch memory and outside `run`. An override must
        // therefore cope with all-zero pixels, and must not rely on anything that `contextChanged`
        // sets up, since that is called only after binding.
        alignas(8) unsigned char inBuffer[kWorkBufferSize] = {};
        alignas(8) unsigned char outBuffer[kWorkBufferSize] = {};
        if (in->attach(inBuffer) != VLE_SUCCESS || out->attach(outBuffer) != VLE_SUCCESS)
            return false;
        // Any code other than VLE_SUCCESS counts as unsupported, so an override that fails on
        // zeroed pixels is passed over just like one that is not implemented.
        const bool supported = (command.*operation)(*in, *out) == VLE_SUCCESS;
        // The buffers are declared after the cursors and so end first; detaching keeps the cursors
        // from pointing at dead memory while they are destroyed.
        in->detach();
        out->detach();
        return supported;
    }
};

// Called by `setContext` with the mutex held. The old binding is dropped first, so every false
// return leaves the command unbound. Input and output must have equal formats, which is why the
// input's mode and depth alone choose the table entry.
bool VLBaseCommand::bindPixelFunction(const PixelFormat& input, const PixelFormat& output)
{
    m_pixelFunction = nullptr;
    m_assistant.reset();
    if (!input.equals(output, false))
        return false;
    const Binder::Entry* own = Binder::find(input.mode(), input.bitDepth());
    if (own == nullptr)
        return false;
    // The direct operation is preferred because it needs no conversion on the way in or out.
    if (Binder::probe(*this, own->operation, input, output)) {
        m_pixelFunction = own->direct;
        return true;
    }

    // Working formats: the nearest depths first, then the modes that convert best.
    static constexpr uint8_t kDepthOrder[3][3] = { { 8, 16, 64 }, { 16, 64, 8 }, { 64, 16, 8 } };
    static constexpr VLE_DIB_MODE kModeOrder[] = { VLE_DIB_MODE_RGB, VLE_DIB_MODE_LAB,
        VLE_DIB_MODE_YCBCR, VLE_DIB_MODE_CMYK, VLE_DIB_MODE_HSV, VLE_DIB_MODE_GREY };
    // The index cannot be -1 here, because `find` has already accepted this depth. Depth is the
    // outer loop, so it outweighs mode: for 16-bit CMYK input, 16-bit RGB is tried first, and even
    // 16-bit grey comes before 64-bit RGB.
    for (const uint8_t depth : kDepthOrder[depthIndex(input.bitDepth())]) {
        for (const VLE_DIB_MODE mode : kModeOrder) {
            SysCompAutoPtr<PixelFormat> work(makeFormat(mode, depth, input));
            if (work.isNull())
                continue;
            // Needs no null check as long as both order tables hold only depths and modes that
            // `find` covers; a new value there needs a table entry too.
            const Binder::Entry* candidate = Binder::find(mode, depth);
            if (!Binder::probe(*this, candidate->operation, *work, *work))
                continue;
            // The first candidate the command implements decides, whether or not the
            // converters for it can be made.
            if (m_assistant.setup(input, output, *work) != VLE_SUCCESS)
                return false;
            // Bound only after `setup` succeeded, so a converting function never meets an
            // assistant that is not ready.
            m_pixelFunction = candidate->converting;
            return true;
        }
    }
    return false;
}

// ---- the assistant

VLBaseCommand::__PixelExecutionAssistant::__PixelExecutionAssistant() = default;

// The source is a non-const reference because it is emptied; a const object or a temporary cannot
// be copied from. The default member initializers have already nulled the pointers that `takeFrom`
// first disposes.
VLBaseCommand::__PixelExecutionAssistant::__PixelExecutionAssistant(
    __PixelExecutionAssistant& other)
{
    takeFrom(other);
}

VLBaseCommand::__PixelExecutionAssistant& VLBaseCommand::__PixelExecutionAssistant::operator=(
    __PixelExecutionAssistant& other)
{
    // Without this check a self-assignment would dispose the very components it is about to take.
    if (this != &other)
        takeFrom(other);
    return *this;
}

VLBaseCommand::__PixelExecutionAssistant::~__PixelExecutionAssistant() { reset(); }

void VLBaseCommand::__PixelExecutionAssistant::takeFrom(__PixelExecutionAssistant& other)
{
    // Disposes this object's own components before their pointers are overwritten, which would
    // otherwise leak them.
    reset();
    m_inputConverter = other.m_inputConverter;
    m_outputConverter = other.m_outputConverter;
    m_workInput = other.m_workInput;
    m_workOutput = other.m_workOutput;
    // Clearing the source's pointers keeps ownership single; otherwise both destructors would
    // dispose the same components.
    other.m_inputConverter = nullptr;
    other.m_outputConverter = nullptr;
    other.m_workInput = nullptr;
    other.m_workOutput = nullptr;
    m_ready = other.m_ready;
    // The source has nothing left to run with.
    other.m_ready = false;
    std::memcpy(m_workBuffer, other.m_workBuffer, sizeof m_workBuffer);
    // The cursors moved with the components but still point into the source's buffer.
    attachWorkCursors();
}

// Points both cursors at the same buffer, which is what makes the operation work in place. The
// null checks cover a source that was never set up or was already emptied.
void VLBaseCommand::__PixelExecutionAssistant::attachWorkCursors()
{
    if (m_workInput != nullptr)
        VL_CannotFail(m_workInput->attach(m_workBuffer), "the buffer is a member");
    if (m_workOutput != nullptr)
        VL_CannotFail(m_workOutput->attach(m_workBuffer), "the buffer is a member");
}

void VLBaseCommand::__PixelExecutionAssistant::reset()
{
    // Nulling the pointers after disposal makes a repeated call harmless, which matters because
    // `setup`, `takeFrom`, failed setups and the destructor all come through here.
    m_ready = false;
    VL_DisposeComponent(m_inputConverter);
    VL_DisposeComponent(m_outputConverter);
    VL_DisposeComponent(m_workInput);
    VL_DisposeComponent(m_workOutput);
    m_inputConverter = nullptr;
    m_outputConverter = nullptr;
    m_workInput = nullptr;
    m_workOutput = nullptr;
    std::memset(m_workBuffer, 0, sizeof m_workBuffer);
}

VLE_ERROR_CODE VLBaseCommand::__PixelExecutionAssistant::setup(
    const PixelFormat& input, const PixelFormat& output, const PixelFormat& work)
{
    reset();
    // With both sides already in the working format there is nothing to convert, and the direct
    // function is the one to bind. If only one side matches, both converters are still built.
    if (input.equals(work, false) && output.equals(work, false))
        return VLE_BAD_ARGUMENT;
    VLE_ERROR_CODE result = VLE_SUCCESS;
    // Each step runs only while `result` is still success, so the first error is kept and no null
    // component is used.
    try {
        m_inputConverter = VL_CreatePixFormatConverter(nullptr, nullptr);
        m_outputConverter = VL_CreatePixFormatConverter(nullptr, nullptr);
        if (m_inputConverter == nullptr || m_outputConverter == nullptr)
            result = VLE_INSTANTIATION_ERROR;
        if (result == VLE_SUCCESS)
            result = m_inputConverter->build(input, work);
        if (result == VLE_SUCCESS)
            result = m_outputConverter->build(work, output);
        if (result == VLE_SUCCESS) {
            m_workInput = VL_CreatePixel(&work, nullptr);
            m_workOutput = VL_CreatePixel(&work, nullptr);
            if (m_workInput == nullptr || m_workOutput == nullptr)
                result = VLE_INSTANTIATION_ERROR;
        }
        if (result == VLE_SUCCESS && m_workInput->attach(m_workBuffer) != VLE_SUCCESS)
            result = VLE_INSTANTIATION_ERROR;
        if (result == VLE_SUCCESS && m_workOutput->attach(m_workBuffer) != VLE_SUCCESS)
            result = VLE_INSTANTIATION_ERROR;
    } catch (const VLSysException& e) {
        // An exception that carries the success code is turned into an error, so that a half-built
        // assistant is not marked ready.
        result = e.code != VLE_SUCCESS ? e.code : VLE_INSTANTIATION_ERROR;
    }
    if (result != VLE_SUCCESS) {
        // Disposes whatever was made before the failing step, so a failed setup leaves nothing
        // owned.
        reset();
        return result;
    }
    m_ready = true;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseCommand::__PixelExecutionAssistant::execute(
    const Pixel& in, Pixel& out, VLBaseCommand& command, PixelOperation operation)
{
    if (!m_ready)
        return VLE_NOT_READY;
    // Both work cursors refer to the same bytes, so an operation must read the input channels it
    // needs before it overwrites them. `out` is handed only to the last step, so a failed
    // conversion or operation leaves it untouched. The one buffer also means one pixel at a time
    // per command.
    VLE_ERROR_CODE result = m_inputConverter->convertPixel(in, *m_workInput);
    if (result == VLE_SUCCESS)
        result = (command.*operation)(*m_workInput, *m_workOutput);
    if (result == VLE_SUCCESS)
        result = m_outputConverter->convertPixel(*m_workOutput, out);
    return result;
}

// ---- the command

VLBaseCommand::VLBaseCommand() = default;

// Takes no lock and does not wait, so no `run` may be active at this point.
VLBaseCommand::~VLBaseCommand() = default;

VLE_ERROR_CODE VLBaseCommand::create(const ComponentCreationParams& params)
{
    // The cast gives null for a record of another type, and a record without a context is refused
    // with the same code. Errors from `setContext` are passed on unchanged.
    const auto* record = dynamic_cast<const CCParams_DIBCommand*>(&params);
    if (record == nullptr || record->context == nullptr)
        return VLE_BAD_ARGUMENT;
    return setContext(*record->context);
}

VLE_ERROR_CODE VLBaseCommand::cleanup()
{
    MutexLocker lock(m_mutex);
    // Only the pointer is dropped; the context itself is not disposed. Afterwards `run` answers
    // VLE_NOT_READY until a new context is bound.
    m_context = nullptr;
    m_pixelFunction = nullptr;
    m_assistant.reset();
    return VLE_SUCCESS;
}

// Reads the context without changing the command, and answers each refusal with the same code. The
// order matters: counts come before the bitmaps, and the null and validity checks before their
// sizes and formats are used.
VLE_ERROR_CODE VLBaseCommand::verifyContext(const DIBCmdContext& context)
{
    if (context.getCmdID() != getCmdID())
        return VLE_CONTEXT_REJECTED;
    if (context.getInputsNum() != 1 || context.getOutputsNum() != 1)
        return VLE_CONTEXT_REJECTED;
    const DIBitmap* input = context.getInput(0);
    const DIBitmap* output = context.getOutput(0);
    if (input == nullptr || output == nullptr)
        return VLE_CONTEXT_REJECTED;
    if (!input->isValid() || !output->isValid())
        return VLE_CONTEXT_REJECTED;
    SysCompAutoPtr<IODataSpec> spec(context.makeIODataSpec());
    if (spec.isNull())
        return VLE_CONTEXT_REJECTED;
    bool supported = false;
    // A derived `supportedIODataSpec` may throw; a VLSysException counts as a plain "not
    // supported" instead of leaving this method.
    try {
        supported = supportedIODataSpec(*spec);
    } catch (const VLSysException&) {
        supported = false;
    }
    if (!supported)
        return VLE_CONTEXT_REJECTED;
    if (!(input->size() == output->size()))
        return VLE_CONTEXT_REJECTED;
    const PixelFormat* inputFormat = input->getPixelFormat();
    const PixelFormat* outputFormat = output->getPixelFormat();
    if (inputFormat == nullptr || outputFormat == nullptr
        || !inputFormat->equals(*outputFormat, false))
        return VLE_CONTEXT_REJECTED;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseCommand::setContext(DIBCmdContext& context)
{
    // Tries the lock instead of waiting, so a caller is not blocked for the length of a run.
    const MutexTryLocker lock(m_mutex);
    if (!lock.locked())
        return VLE_NOT_READY;

    // A refusal here comes before any member is touched, so an earlier binding stays usable.
    // Refusals and errors further down leave the new context set but without a pixel function, and
    // `run` then answers VLE_NOT_READY.
    if (verifyContext(context) != VLE_SUCCESS)
        return VLE_CONTEXT_REJECTED;
    // The previous binding belongs to the previous context's formats.
    m_context = &context;
    m_pixelFunction = nullptr;
    m_assistant.reset();
    const VLE_ERROR_CODE prepared = context.prepare();
    if (prepared != VLE_SUCCESS)
        return prepared;
    // Fetched and checked again after `prepare`, so the binding follows the bitmaps as they are
    // now and not as `verifyContext` saw them.
    const DIBitmap* input = context.getInput(0);
    const DIBitmap* output = context.getOutput(0);
    if (input == nullptr || output == nullptr || input->getPixelFormat() == nullptr
        || output->getPixelFormat() == nullptr
        || !bindPixelFunction(*input->getPixelFormat(), *output->getPixelFormat()))
        return VLE_CONTEXT_REJECTED;
    // Called last, with the function already bound and the mutex still held.
    contextChanged();
    return VLE_SUCCESS;
}

// Takes no lock, and a non-null result does not prove that the command is bound: the pointer also
// stays after a failed `prepare` or binding.
DIBCmdContext* VLBaseCommand::getContext() const { return m_context; }

// Accepts every specification by default; an override narrows what `verifyContext` lets through.
bool VLBaseCommand::supportedIODataSpec(const IODataSpec&) const { return true; }

bool VLBaseCommand::reservedQuery() const { return true; }

VLE_ERROR_CODE VLBaseCommand::executePixel(const Pixel& in, Pixel& out)
{
    // `run` makes the same check before its loop, so a command that overrides this method still
    // needs a bound pixel function to be run.
    if (m_pixelFunction == nullptr)
        return VLE_NOT_READY;
    return m_pixelFunction(in, out, this);
}

void VLBaseCommand::contextChanged() { }

VLE_ERROR_CODE VLBaseCommand::run(ProgressWatch* watch)
{
    MutexLocker lock(m_mutex);
    if (m_context == nullptr || m_pixelFunction == nullptr)
        return VLE_NOT_READY;
    const DIBitmap* input = m_context->getInput(0);
    DIBitmap* output = m_context->getOutput(0);
    const DIBitmap* mask = m_context->getMask();
    if (input == nullptr || output == nullptr)
        return VLE_INSTANTIATION_ERROR;
    // The input's size drives the loop. Binding demanded equal sizes, but here a larger output or
    // mask is accepted and its extra rows and columns are not visited.
    const int32_t rows = input->height();
    const int32_t columns = input->width();
    // The data may have changed since binding: never walk past a smaller output or mask.
    if (!input->isValid() || !output->isValid() || output->width() < columns
        || output->height() < rows)
        return VLE_CONTEXT_REJECTED;
    if (mask != nullptr && (!mask->isValid() || mask->width() < columns || mask->height() < rows))
        return VLE_CONTEXT_REJECTED;

    VLE_ERROR_CODE failure = VLE_SUCCESS;
    SysCompAutoPtr<Pixel> in(makePixel(input->getPixelFormat(), input->getPalette(), failure));
    SysCompAutoPtr<Pixel> out(makePixel(output->getPixelFormat(), output->getPalette(), failure));
    // Without a mask the cursor stays null and every pixel is processed, so each later use of
    // `selection` depends on `mask` being set.
    SysCompAutoPtr<Pixel> selection(
        mask != nullptr ? makePixel(mask->getPixelFormat(), mask->getPalette(), failure) : nullptr);
    if (in.isNull() || out.isNull() || (mask != nullptr && selection.isNull()))
        return failure;
    // The mask's format can be used without a null check, because `makePixel` returns no cursor
    // for a null format and that case has already returned.
    const bool realMask = mask != nullptr && mask->getPixelFormat()->bitDepth() == 64;
    if (mask != nullptr && selection->setChannel(VLE_CH_GREY) != VLE_SUCCESS)
        return VLE_CONTEXT_REJECTED;

    VLE_ERROR_CODE result = VLE_SUCCESS;
    if (watch != nullptr) {
        // A refusal by the watch at this point ends the run before any pixel is written.
        result = watch->start(rows);
        if (result == VLE_SUCCESS)
            result = watch->progress(0);
        if (result != VLE_SUCCESS)
            return result;
    }

    // Holds the finished rows not yet reported, from top up to but not including bottom. With 45
    // rows, 0 to 20 and 20 to 40 are reported in the loop and 40 to 45 after it.
    Rect pending(0, 0, columns, 0);
    for (int32_t row = 0; row < rows; ++row) {
        // The cursors are attached anew for each row, so stepping with `next` never has to cross
        // from one row to the next. The cast only satisfies `attach`; the operation receives the
        // input as a const pixel.
        result = in->attach(const_cast<uint8_t*>(input->pixelAddress(row, 0)));
        if (result == VLE_SUCCESS)
            result = out->attach(output->pixelAddress(row, 0));
        if (result == VLE_SUCCESS && mask != nullptr)
            result = selection->attach(const_cast<uint8_t*>(mask->pixelAddress(row, 0)));
        if (result != VLE_SUCCESS)
            return result;

        if (mask == nullptr) {
            for (int32_t column = 0; column < columns && result == VLE_SUCCESS; ++column) {
                result = executePixel(*in, *out);
                in->next();
                out->next();
            }
        } else {
            for (int32_t column = 0; column < columns && result == VLE_SUCCESS; ++column) {
                bool selected = false;
                // An unselected pixel, or one whose mask value cannot be read, is skipped without
                // an error and its output keeps its old content. All three cursors still advance,
                // or they would fall out of step.
                if (readMaskSelected(*selection, realMask, selected) && selected)
                    result = executePixel(*in, *out);
                in->next();
                out->next();
                selection->next();
            }
        }
        // Leaves the loop instead of returning, so the rows completed before the failure are still
        // reported. If row 27 fails, the last report covers 20 to 27, without the failed row.
        if (result != VLE_SUCCESS)
            break;

        if (watch != nullptr) {
            result = watch->progressRelative(1);
            if (result != VLE_SUCCESS) {
                // Once the watch has refused, the waiting rows are dropped, and the closing report
                // is made with a cleared area.
                pending.clear();
                break;
            }
            pending.setBottom(pending.bottom() + 1);
            if (pending.height() % kAreaRows == 0) {
                result = watch->updateRegion(pending, false);
                if (result != VLE_SUCCESS) {
                    pending.clear();
                    break;
                }
                // The next area starts where the reported one ended, so no row is reported twice.
                pending.setTop(pending.bottom());
            }
        }
    }
    if (watch != nullptr)
        VL_IgnoreError(watch->updateRegion(pending, true),
            "the rows are done: the last report's answer changes nothing");
    // Still the loop's own result: the closing report cannot turn a finished run into a failure or
    // hide an earlier error.
    return result;
}

// These defaults must return something other than VLE_SUCCESS, since `probe` tells by the code
// alone what a command implements. Overriding one of them can be enough for other formats: with
// only the 8-bit RGB operation, an 8-bit Lab bitmap is processed through an RGB working format if
// the converters can be built.
VLE_ERROR_CODE VLBaseCommand::runPixel_Grey08(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_Grey16(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_Grey64(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_RGB08(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_RGB16(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_RGB64(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_Lab08(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_Lab16(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_Lab64(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_CMYK08(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_CMYK16(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_CMYK64(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_YCbCr08(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_YCbCr16(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_YCbCr64(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_HSV08(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_HSV16(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }
VLE_ERROR_CODE VLBaseCommand::runPixel_HSV64(const Pixel&, Pixel&) { return VLE_NOT_IMPLEMENTED; }

} // namespace VL
