/*
 * Keeps what a command needs for one run (settings, input and output bitmaps, listener, mask) and
 * undoes the command's work where the mask is 0. `setMask` scans the mask once to learn whether it
 * has a zero at all. `beforeRun` then settles where the unprocessed pixels will come from, either
 * input 0 or copies of the outputs, and `afterRun` writes them back through `restoreUnmasked`. The
 * calls have to come in that order around the command, because `afterRun` relies on the choice and
 * the copies left by `beforeRun`.
 */
#include "VLBaseCmdContext.h"

#include "DIBitmap.h"
#include "IOCmdData.h"
#include "IODataSpec.h"
#include "MutexLocker.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLHash.h"

#include <utility>

namespace VL {

const uint32_t VLBaseCmdContext::kBaseCmdID = djb2("BaSeCOMmanD");

namespace {

    // The caller owns the cursor and has to expect null, both for a bitmap without a pixel format
    // and for a cursor that could not be created.
    Pixel* makePixel(const DIBitmap& bitmap)
    {
        if (bitmap.getPixelFormat() == nullptr)
            return nullptr;
        return VL_TryCreate(VL_CreatePixel, bitmap.getPixelFormat(), bitmap.getPalette()).component;
    }

    /// A cursor on the mask's grey channel; null when it cannot be made.
    Pixel* makeMaskPixel(const DIBitmap& mask)
    {
        Pixel* pixel = makePixel(mask);
        if (pixel != nullptr && pixel->setChannel(VLE_CH_GREY) != VLE_SUCCESS) {
            // The caller sees only null from here on, so the cursor has to be given back now.
            VL_DisposeComponent(pixel);
            return nullptr;
        }
        return pixel;
    }

    /// Whether the mask value under the cursor is 0; false when it cannot be read. Real
    /// masks (64 bits) are read as reals, the others as integers.
    bool maskValueIsZero(const Pixel& mask, bool real)
    {
        // A value that cannot be read counts as selected, so the command's result stays at that
        // pixel.
        if (real) {
            double value = 1.0;
            return mask.getValue(value) == VLE_SUCCESS && value == 0.0;
        }
        unsigned int value = 1;
        return mask.getValue(value) == VLE_SUCCESS && value == 0;
    }

    // Needs a mask with a pixel format; `setMask` refuses one without.
    bool isRealMask(const DIBitmap& mask) { return mask.getPixelFormat()->bitDepth() == 64; }

    /// At least as large as the mask's view on both axes.
    bool coversMask(const DIBitmap& bitmap, const DIBitmap& mask)
    {
        return bitmap.width() >= mask.width() && bitmap.height() >= mask.height();
    }

} // namespace

VLBaseCmdContext::VLBaseCmdContext()
    : m_cmdID(kBaseCmdID)
{
    // Either component may stay null. Without data the counts are 0 and the run methods answer
    // VLE_NOT_READY until `setIOCmdData` makes it; without settings `loadStoredSettings` does
    // nothing.
    m_data = VL_TryCreate(VL_CreateIOCmdData, nullptr, nullptr, 0, 0).component;
    m_settings = VL_TryCreate(VL_CreateSettings).component;
}

VLBaseCmdContext::~VLBaseCmdContext()
{
    // After an earlier explicit `cleanup` the members are already null and the list is empty, so
    // this second call disposes nothing twice.
    VL_IgnoreError(
        cleanup(), "a destructor reports nothing; cleanup only gives back what the context holds");
}

VLE_ERROR_CODE VLBaseCmdContext::cleanup()
{
    // Taken under the lock, given back after it: disposing takes the pools' locks, which are
    // never held together with this one.
    Settings* settings = nullptr;
    IOCmdData* data = nullptr;
    std::vector<DIBitmap*> saved;
    {
        MutexLocker lock(m_mutex);
        std::swap(settings, m_settings);
        std::swap(data, m_data);
        saved.swap(m_savedOutputs);
        m_listener = nullptr;
        // Listener and mask belong to others and are only forgotten here, not disposed.
        m_mask = nullptr;
        m_maskFull = true;
    }
    if (settings != nullptr)
        VL_DisposeComponent(settings);
    if (data != nullptr)
        VL_DisposeComponent(data);
    for (DIBitmap* bitmap : saved)
        if (bitmap != nullptr)
            VL_DisposeComponent(bitmap);
    return VLE_SUCCESS;
}

void VLBaseCmdContext::disposeSavedOutputs()
{
    for (DIBitmap* saved : m_savedOutputs)
        if (saved != nullptr)
            VL_DisposeComponent(saved);
    // The list has to be emptied with the disposal: its pointers are dead now, and `afterRun`
    // takes its length as the number of copies at hand.
    m_savedOutputs.clear();
}

uint32_t VLBaseCmdContext::getCmdID() const { return m_cmdID; }

void VLBaseCmdContext::declareParameters() { }

void VLBaseCmdContext::customHook() { }

void VLBaseCmdContext::normalizeParameters() { }

Settings* VLBaseCmdContext::getSettings() const { return m_settings; }

void VLBaseCmdContext::loadStoredSettings()
{
    if (Settings* settings = getSettings())
        VL_IgnoreError(settings->read(true), "stored user values are optional: the defaults stay");
}

VLE_ERROR_CODE VLBaseCmdContext::update() { return VLE_SUCCESS; }

VLE_ERROR_CODE VLBaseCmdContext::prepare() { return VLE_SUCCESS; }

void VLBaseCmdContext::setListener(EventListener* listener) { m_listener = listener; }

EventListener* VLBaseCmdContext::getListener() const { return m_listener; }

IOCmdData* VLBaseCmdContext::getIOCmdData() const { return m_data; }

IODataSpec* VLBaseCmdContext::makeIODataSpec() const
{
    // The lock keeps `setIOCmdData` from replacing the data while the spec is being built from it.
    MutexLocker lock(m_mutex);
    return m_data != nullptr ? m_data->makeDataSpec() : nullptr;
}

int32_t VLBaseCmdContext::getInputsNum() const
{
    // The flag of `getCount` picks the side: true counts inputs, false counts outputs.
    return m_data != nullptr ? m_data->getCount(true) : 0;
}

int32_t VLBaseCmdContext::getOutputsNum() const
{
    return m_data != nullptr ? m_data->getCount(false) : 0;
}

const DIBitmap* VLBaseCmdContext::getInput(uint32_t index) const
{
    return m_data != nullptr ? m_data->getInput(index) : nullptr;
}

DIBitmap* VLBaseCmdContext::getOutput(uint32_t index)
{
    return m_data != nullptr ? m_data->getOutput(index) : nullptr;
}

DIBitmap* VLBaseCmdContext::getOutput(uint32_t index) const
{
    return m_data != nullptr ? m_data->getOutput(index) : nullptr;
}

bool VLBaseCmdContext::supportPartialProc() const { return true; }

VLE_ERROR_CODE VLBaseCmdContext::setIOCmdData(const IOCmdData* data)
{
    if (data == nullptr)
        return VLE_BAD_ARGUMENT;
    MutexLocker lock(m_mutex);
    if (m_data == nullptr) {
        m_data = VL_CreateIOCmdData(nullptr, nullptr, 0, 0);
        if (m_data == nullptr)
            return VLE_INSTANTIATION_ERROR;
    }
    // The context fills its own data object and does not keep the caller's pointer.
    return m_data->assign(*data);
}

int32_t VLBaseCmdContext::getReqInputsNum() const { return 1; }

int32_t VLBaseCmdContext::getReqOutputsNum() const { return 1; }

VLE_ERROR_CODE VLBaseCmdContext::setMask(const DIBitmap* mask)
{
    if (m_data == nullptr)
        return VLE_NOT_READY;
    MutexLocker lock(m_mutex);
    if (mask != nullptr
        && (!mask->isValid() || mask->getPixelFormat() == nullptr
            || mask->getPixelFormat()->mode() != VLE_DIB_MODE_GREY))
        return VLE_BAD_ARGUMENT;
    // Only the pointer is kept, so the mask has to outlive its use here, until another is set or
    // `cleanup` runs. A mask refused above leaves the previous one in place.
    m_mask = mask;
    m_maskFull = true;
    if (mask == nullptr)
        return VLE_SUCCESS;

    SysCompAutoPtr<Pixel> cursor(makeMaskPixel(*mask));
    if (cursor.isNull())
        return VLE_INSTANTIATION_ERROR;
    const bool real = isRealMask(*mask);
    // One zero settles the answer, so the scan stops there: with a first row of 255, 255, 0 it
    // ends at column 2 and `m_maskFull` becomes false. A mask of nothing but ones counts as full,
    // since only 0 means unselected. The result is not refreshed when the mask's pixels change
    // later; that takes another `setMask`.
    for (int32_t row = 0; row < mask->height() && m_maskFull; ++row) {
        const VLE_ERROR_CODE attached
            = cursor->attach(const_cast<uint8_t*>(mask->pixelAddress(row, 0)));
        if (attached != VLE_SUCCESS)
            return attached;
        for (int32_t column = 0; column < mask->width(); ++column) {
            if (maskValueIsZero(*cursor, real)) {
                m_maskFull = false;
                break;
            }
            cursor->next();
        }
    }
    return VLE_SUCCESS;
}

const DIBitmap* VLBaseCmdContext::getMask() const { return m_mask; }

bool VLBaseCmdContext::isMaskFull() const { return m_maskFull; }

VLE_ERROR_CODE VLBaseCmdContext::beforeRun(bool checkInput)
{
    if (m_data == nullptr)
        return VLE_NOT_READY;
    MutexLocker lock(m_mutex);
    // Copies can be left from an earlier run, because `afterRun` keeps them when it refuses or
    // fails.
    disposeSavedOutputs();
    if (m_mask == nullptr || m_maskFull)
        return VLE_SUCCESS;

    m_referenceFromInput = false;
    const int32_t outputs = m_data->getCount(false);
    // With a single input that matches the single output and the mask, the input itself serves as
    // the reference and no copy of the output is made.
    if (checkInput && m_data->getCount(true) == 1 && outputs == 1) {
        const DIBitmap* input = m_data->getInput(0);
        const DIBitmap* output = m_data->getOutput(0);
        if (input != nullptr && output != nullptr && input->sameFormatAndSize(*output)
            && input->size() == m_mask->size()) {
            m_referenceFromInput = true;
            return VLE_SUCCESS;
        }
    }

    for (int32_t h = 0; h < outputs; ++h) {
        const DIBitmap* output = m_data->getOutput(static_cast<uint32_t>(h));
        if (output == nullptr)
            return VLE_NOT_READY;
        // The command may still run, but no copies are made. `afterRun` then finds 0 copies for,
        // say, 2 outputs and answers VLE_NOT_READY, so nothing is restored.
        if (!(output->size() == m_mask->size()))
            return VLE_SUCCESS;
    }
    // Copying starts only after the loop above has found every output present and of the mask's
    // size, which is why the pointers are used unchecked here.
    for (int32_t h = 0; h < outputs; ++h) {
        DIBitmap* saved = VL_CloneDIB(*m_data->getOutput(static_cast<uint32_t>(h)), true);
        if (saved == nullptr) {
            // Without every copy nothing can be given back; afterRun then refuses.
            disposeSavedOutputs();
            return VLE_INSTANTIATION_ERROR;
        }
        // Copies are stored in output order; `afterRun` pairs copy h with output h.
        m_savedOutputs.push_back(saved);
    }
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseCmdContext::afterRun()
{
    if (m_data == nullptr)
        return VLE_NOT_READY;
    MutexLocker lock(m_mutex);
    if (m_mask == nullptr || m_maskFull)
        return VLE_SUCCESS;
    // The mask is not owned and may have lost its bitmap since `setMask` accepted it.
    if (!m_mask->isValid())
        return VLE_NOT_READY;

    if (m_referenceFromInput) {
        const DIBitmap* input = m_data->getInput(0);
        DIBitmap* output = m_data->getOutput(0);
        // The data may have changed since beforeRun: restore only where the pixels exist.
        if (input == nullptr || output == nullptr || !input->sameFormatAndSize(*output)
            || !coversMask(*input, *m_mask))
            return VLE_NOT_READY;
        return restoreUnmasked(*input, *output);
    }

    const int32_t outputs = m_data->getCount(false);
    // An empty list from a `beforeRun` that skipped or gave up the copies is caught here too.
    if (static_cast<int32_t>(m_savedOutputs.size()) != outputs)
        return VLE_NOT_READY;
    // Every pair is checked before any pixel is written, so a refusal leaves all outputs
    // as the command wrote them.
    for (int32_t h = 0; h < outputs; ++h) {
        const DIBitmap* output = m_data->getOutput(static_cast<uint32_t>(h));
        const DIBitmap* saved = m_savedOutputs[static_cast<size_t>(h)];
        if (output == nullptr || saved == nullptr || !(output->size() == m_mask->size())
            || !saved->sameFormatAndSize(*output))
            return VLE_NOT_READY;
    }
    for (int32_t h = 0; h < outputs; ++h) {
        const VLE_ERROR_CODE restored = restoreUnmasked(
            *m_savedOutputs[static_cast<size_t>(h)], *m_data->getOutput(static_cast<uint32_t>(h)));
        // Outputs before this one are already restored, and the copies stay until the next
        // `beforeRun` or `cleanup`.
        if (restored != VLE_SUCCESS)
            return restored;
    }
    disposeSavedOutputs();
    return VLE_SUCCESS;
}

// Walks the mask's rows and columns only, so callers first make sure that both bitmaps are at
// least that large and share one format. With a 60 x 40 mask on 100 x 80 bitmaps, just the top
// left 60 x 40 pixels are visited and the rest keeps the command's result.
VLE_ERROR_CODE VLBaseCmdContext::restoreUnmasked(const DIBitmap& reference, DIBitmap& output)
{
    SysCompAutoPtr<Pixel> source(makePixel(reference));
    SysCompAutoPtr<Pixel> target(makePixel(output));
    SysCompAutoPtr<Pixel> mask(makeMaskPixel(*m_mask));
    if (source.isNull() || target.isNull() || mask.isNull())
        return VLE_INSTANTIATION_ERROR;
    const bool real = isRealMask(*m_mask);
    const int32_t rows = m_mask->height();
    const int32_t columns = m_mask->width();
    for (int32_t row = 0; row < rows; ++row) {
        // Each row is attached afresh by its own address, so the three bitmaps need not have the
        // same row layout.
        VLE_ERROR_CODE result
            = source->attach(const_cast<uint8_t*>(reference.pixelAddress(row, 0)));
        if (result == VLE_SUCCESS)
            result = target->attach(output.pixelAddress(row, 0));
        if (result == VLE_SUCCESS)
            result = mask->attach(const_cast<uint8_t*>(m_mask->pixelAddress(row, 0)));
        if (result != VLE_SUCCESS)
            return result;
        for (int32_t column = 0; column < columns; ++column) {
            // There is no blending: for mask values 0, 128, 255 the first pixel comes from the
            // reference, and the other two keep the command's result in full.
            if (maskValueIsZero(*mask, real)) {
                result = target->copy(*source);
                if (result != VLE_SUCCESS)
                    return result;
            }
            // All three cursors move on at every column, copied or not; otherwise mask, reference
            // and output would no longer point at the same pixel.
            source->next();
            target->next();
            mask->next();
        }
    }
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseCmdContext::setPreviewMode(bool preview)
{
    m_previewMode = preview;
    return VLE_SUCCESS;
}

bool VLBaseCmdContext::getPreviewMode() const { return m_previewMode; }

bool VLBaseCmdContext::previewModeHint(const Size&) const { return false; }

// The factor is stored as given; zero and negative values are not refused.
void VLBaseCmdContext::setScaleFactor(double factor) { m_scaleFactor = factor; }

double VLBaseCmdContext::getScaleFactor() const { return m_scaleFactor; }

} // namespace VL
