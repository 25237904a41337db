#include "PSSelectorHandlers.h"

#include "PSHostCallState.h"
#include "PSScriptingBridge.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLErrors.h"
#include "VLPluginApp.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace VL {

namespace {

    // Parameter block: int16 at 0, int16 index of the current colour at 2, uint8 at 4.
    constexpr size_t kParamFirst = 0;
    constexpr size_t kParamColorIndex = 2;
    constexpr size_t kParamFlag = 4;

    // Data block: the current colour, a table of four colours, the show-dialog flag at
    // kShowDialogOffset, then fields kept for the host with the handle.
    constexpr size_t kDataCurrentColor = 0;
    constexpr size_t kDataColorTable = 4;
    constexpr int kColorTableSize = 4;
    constexpr size_t kDataScaleOffset = 56;
    // Zeroed ranges: [24, 56) and [64, 92).
    constexpr size_t kDataZeroFrom1 = 24, kDataZeroTo1 = 56;
    constexpr size_t kDataZeroFrom2 = 64, kDataZeroTo2 = 92;

    constexpr uint8_t kTableColors[3][4] = { { 0, 0, 255, 0 }, { 255, 0, 0, 0 }, { 0, 255, 0, 0 } };

    template <typename T> void put(uint8_t* block, size_t offset, T value)
    {
        std::memcpy(block + offset, &value, sizeof value);
    }

    template <typename T> T get(const uint8_t* block, size_t offset)
    {
        T value;
        std::memcpy(&value, block + offset, sizeof value);
        return value;
    }

    /// The handles this call locked; only these are unlocked when it ends.
    struct HandleLocks {
        OXHandle parameters = nullptr;
        OXHandle data = nullptr;
    };

    VLPluginApp* pluginApp() { return dynamic_cast<VLPluginApp*>(appInstance()); }

    OXHandle dataHandle()
    {
        const intptr_t* data = hostCallState().data;
        return data != nullptr ? reinterpret_cast<OXHandle>(*data) : nullptr;
    }

    const OXHandleProcs* handleProcs(const FilterRecord& record) { return record.handleProcs; }

    OXHandle newHandle(const FilterRecord& record, int32_t size)
    {
        const OXHandleProcs* procs = handleProcs(record);
        return procs != nullptr && procs->newProc != nullptr ? procs->newProc(size) : nullptr;
    }

    // A handle smaller than its block would be written past its end: it counts as missing.
    bool holds(const FilterRecord& record, OXHandle handle, int32_t size)
    {
        const OXHandleProcs* procs = handleProcs(record);
        if (handle == nullptr)
            return false;
        return procs == nullptr || procs->getSizeProc == nullptr
            || procs->getSizeProc(handle) >= size;
    }

    uint8_t* lockHandle(const FilterRecord& record, OXHandle handle)
    {
        const OXHandleProcs* procs = handleProcs(record);
        if (procs == nullptr || procs->lockProc == nullptr)
            return nullptr;
        return static_cast<uint8_t*>(procs->lockProc(handle, 1));
    }

    void newParameters(FilterRecord& record)
    {
        record.parameters = newHandle(record, kParameterBlockSize);
        if (record.parameters == nullptr)
            setHostResult(OX_RESULT_MEMORY);
    }

    void newData(const FilterRecord& record)
    {
        intptr_t* data = hostCallState().data;
        OXHandle handle = data != nullptr ? newHandle(record, kDataBlockSize) : nullptr;
        if (handle == nullptr) {
            setHostResult(OX_RESULT_MEMORY);
            return;
        }
        *data = reinterpret_cast<intptr_t>(handle);
    }

    bool lockHandles(const FilterRecord& record, HandleLocks& locks)
    {
        PSHostCallState& state = hostCallState();
        const OXHandle data = dataHandle();
        if (!holds(record, record.parameters, kParameterBlockSize)
            || !holds(record, data, kDataBlockSize)) {
            setHostResult(OX_RESULT_BAD_PARAMETERS);
            return false;
        }
        if ((state.parameterBlock = lockHandle(record, record.parameters)) != nullptr)
            locks.parameters = record.parameters;
        if ((state.dataBlock = lockHandle(record, data)) != nullptr)
            locks.data = data;
        if (state.parameterBlock == nullptr || state.dataBlock == nullptr) {
            setHostResult(OX_RESULT_MEMORY);
            return false;
        }
        return true;
    }

    void unlockHandles(const FilterRecord& record, HandleLocks& locks)
    {
        PSHostCallState& state = hostCallState();
        const OXHandleProcs* procs = handleProcs(record);
        const bool canUnlock = procs != nullptr && procs->unlockProc != nullptr;
        if (locks.data != nullptr && canUnlock)
            procs->unlockProc(locks.data);
        if (locks.parameters != nullptr && canUnlock)
            procs->unlockProc(locks.parameters);
        // The blocks move once unlocked.
        state.dataBlock = nullptr;
        state.parameterBlock = nullptr;
        locks = {};
    }

    void parameterDefaults(uint8_t* block)
    {
        put<int16_t>(block, kParamFirst, 50);
        put<int16_t>(block, kParamColorIndex, 1);
        put<uint8_t>(block, kParamFlag, 0);
    }

    void dataDefaults(const FilterRecord& record, uint8_t* block, const uint8_t* parameters)
    {
        std::memcpy(block + kDataColorTable, record.backColor, 4);
        for (int i = 1; i < kColorTableSize; ++i)
            std::memcpy(block + kDataColorTable + 4 * size_t(i), kTableColors[i - 1], 4);
        for (int i = 1; i < kColorTableSize; ++i)
            convertColor(record.imageMode, block + kDataColorTable + 4 * size_t(i));
        const int16_t index = get<int16_t>(parameters, kParamColorIndex);
        if (index >= 0 && index < kColorTableSize)
            std::memcpy(block + kDataCurrentColor, block + kDataColorTable + 4 * size_t(index), 4);
        block[kShowDialogOffset] = 1;
        std::memset(block + kDataZeroFrom1, 0, kDataZeroTo1 - kDataZeroFrom1);
        put<float>(block, kDataScaleOffset, 1.0f);
        std::memset(block + kDataZeroFrom2, 0, kDataZeroTo2 - kDataZeroFrom2);
    }

    void lockAndReset(const FilterRecord& record, HandleLocks& locks)
    {
        if (!lockHandles(record, locks))
            return;
        const PSHostCallState& state = hostCallState();
        parameterDefaults(state.parameterBlock);
        dataDefaults(record, state.dataBlock, state.parameterBlock);
    }

    // Makes the handles the host lacks, then locks both and resets both blocks.
    void doParameters(FilterRecord& record, HandleLocks& locks)
    {
        if (record.parameters == nullptr)
            newParameters(record);
        if (dataHandle() == nullptr)
            newData(record);
        if (hostResult() == 0)
            lockAndReset(record, locks);
    }

    void doPrepare(FilterRecord& record, HandleLocks& locks)
    {
        if (record.parameters != nullptr && dataHandle() != nullptr)
            lockHandles(record, locks);
        else // a missing handle: both blocks are reset, as Parameters resets them
            doParameters(record, locks);
        record.bufferSpace = 0;

        // Tiles of at most 256 x 256 pixels, two bytes per sample, the mask as one more plane.
        const PSHostRect filter = getFilterRect();
        const int64_t width = std::clamp<int64_t>(int64_t(filter.right) - filter.left, 0, 256);
        const int64_t height = std::clamp<int64_t>(int64_t(filter.bottom) - filter.top, 0, 256);
        const int64_t planes = int64_t(record.planes) + (record.maskData != nullptr ? 1 : 0);
        const int64_t needed = std::max<int64_t>(width * height * planes * 2, 0);
        if (record.maxSpace > needed)
            record.maxSpace = int32_t(needed);
    }

    // The persistent values as the store gave them before the descriptor was read, put back
    // once Finish has recorded the values of the run (at once when Start fails, or at the next
    // Start when the host never called Finish). Reading the store keeps a value the store
    // lacks, so without this a replay's values would outlive their render, and be rendered and
    // recorded again by later runs, on a machine whose store does not hold every value.
    Settings* s_storedValues = nullptr;

    void keepStoredValues(const VLPluginApp& app)
    {
        if (s_storedValues != nullptr || app.appSettings() == nullptr)
            return;
        s_storedValues = app.appSettings()->clone();
    }

    // The bindings point into the persistent settings: they go first.
    void restoreStoredValues(VLPluginApp& app)
    {
        if (s_storedValues == nullptr)
            return;
        clearScriptingBindings();
        const SysCompAutoPtr<Settings> stored(s_storedValues);
        s_storedValues = nullptr;
        if (Settings* persistent = app.appSettings())
            persistent->copy(*stored);
    }

    // Reports an exception caught at the entry, keeping a code the handler had already set.
    void reportException(VLE_ERROR_CODE code)
    {
        if (hostResult() == 0)
            setHostResult(hostResultFor(code));
    }

    // Runs a handler step; an exception becomes the host result.
    template <typename F> void guarded(F&& step)
    {
        try {
            step();
        } catch (const VLSysException& e) {
            reportException(e.code);
        } catch (const std::bad_alloc&) {
            reportException(VLE_ALLOC_ERROR);
        } catch (...) {
            reportException(VLE_BAD_ARGUMENT);
        }
    }

    void doStart(FilterRecord& record, HandleLocks& locks, PSScriptingKeyRegistrar registerKeys)
    {
        VLPluginApp* app = pluginApp();
        if (app == nullptr) {
            setHostResult(OX_RESULT_BAD_PARAMETERS);
            return;
        }
        app->serveAgainAfterMemoryError();
        if (!app->checkImageMode() || !lockHandles(record, locks))
            return;
        PSHostCallState& state = hostCallState();
        uint8_t* params = state.parameterBlock;
        const int16_t savedFirst = get<int16_t>(params, kParamFirst);
        const int16_t savedIndex = get<int16_t>(params, kParamColorIndex);
        const uint8_t savedFlag = get<uint8_t>(params, kParamFlag);

        bool showDialog = false;
        guarded([&] {
            // A run that the host ended before Finish left a replay's values in place.
            restoreStoredValues(*app);
            app->loadAppSettings();
            if (registerKeys != nullptr && app->appSettings() != nullptr)
                registerKeys(*app->appSettings());
            keepStoredValues(*app);
            // Its code stays inside: a descriptor that cannot be read leaves the stored values.
            readScriptingDescriptor(&showDialog);
            // Replayed values in the limits the render puts them in: Finish records them.
            app->normalizeAppSettings();
            // The mask and the document read, the window when wanted, the render and the
            // write-back; the host result tells how it went.
            app->processHostImage(showDialog);
        });
        state.dataBlock[kShowDialogOffset] = 0;

        if (hostResult() == 0) {
            // The window saves what it rendered into the store, so Finish records the values of
            // the store after a window run; after a run without the window, what was rendered is
            // already in the persistent settings (replayed values included). The window's save
            // and the reload may rebuild groups of the tree (a stored tree with another number
            // of curves): the bindings are made again on the tree as it now is.
            if (showDialog)
                guarded([&] {
                    app->loadAppSettings();
                    if (registerKeys != nullptr && app->appSettings() != nullptr)
                        registerKeys(*app->appSettings());
                });
            return;
        }
        put<int16_t>(params, kParamFirst, savedFirst);
        put<int16_t>(params, kParamColorIndex, savedIndex);
        put<uint8_t>(params, kParamFlag, savedFlag);
        clearScriptingBindings();
        guarded([&] { restoreStoredValues(*app); });
    }

    void doContinue()
    {
        // Empty rectangles tell the host that no more data is needed.
        setInRect(PSHostRect {});
        setOutRect(PSHostRect {});
        setMaskRect(PSHostRect {});
    }

    void doFinish(const FilterRecord& record, HandleLocks& locks)
    {
        lockHandles(record, locks);
        // Its code stays inside: Finish leaves the host result as it was.
        writeScriptingDescriptor();
        clearScriptingBindings();
        // A replay's values were recorded: the persistent settings mirror the store again.
        if (VLPluginApp* app = pluginApp())
            restoreStoredValues(*app);
    }

    void doAbout()
    {
        if (VLPluginApp* app = pluginApp())
            app->showAbout();
    }

} // namespace

int16_t colorSpaceOfMode(int16_t imageMode)
{
    constexpr int16_t kSpaces[18] = { -1, 4, -1, 0, 2, 5, 1, -1, 4, 3, 4, 0, 3, 2, -1, 4, 0, 4 };
    return imageMode >= 0 && imageMode < 18 ? kSpaces[imageMode] : int16_t(OX_SPACE_CHOSEN_BY_USER);
}

void convertColor(int16_t imageMode, uint8_t color[4])
{
    if (imageMode == OX_MODE_RGB)
        return;
    const FilterRecord* record = hostFilterRecord();
    if (record == nullptr || record->colorServices == nullptr)
        return;
    OXColorServicesInfo info {};
    info.infoSize = int32_t(sizeof info);
    info.selector = OX_COLOR_SERVICES_CONVERT;
    info.sourceSpace = OX_SPACE_RGB;
    info.resultSpace = colorSpaceOfMode(imageMode);
    for (int i = 0; i < 4; ++i)
        info.colorComponents[i] = color[i];
    if (record->colorServices(&info) != 0)
        return;
    for (int i = 0; i < 4; ++i)
        color[i] = uint8_t(info.colorComponents[i] & 0xFF);
}

void PS_PluginMain(int16_t selector, void* record, intptr_t* data, int16_t* result,
    PSScriptingKeyRegistrar registerKeys)
{
    beginHostCall(selector, record, data, result);
    if (selector == OX_SELECTOR_ABOUT) {
        guarded([] { doAbout(); });
        endHostCall();
        return;
    }
    FilterRecord* filter = static_cast<FilterRecord*>(record);
    if (filter == nullptr) {
        setHostResult(OX_RESULT_BAD_PARAMETERS);
        endHostCall();
        return;
    }
    if (filter->bigDocumentData != nullptr)
        filter->bigDocumentData->PluginUsing32BitCoordinates = 1;

    HandleLocks locks;
    switch (selector) {
    case OX_SELECTOR_PARAMETERS:
        guarded([&] { doParameters(*filter, locks); });
        break;
    case OX_SELECTOR_PREPARE:
        guarded([&] { doPrepare(*filter, locks); });
        break;
    case OX_SELECTOR_START:
        guarded([&] { doStart(*filter, locks, registerKeys); });
        break;
    case OX_SELECTOR_CONTINUE:
        doContinue();
        break;
    case OX_SELECTOR_FINISH:
        guarded([&] { doFinish(*filter, locks); });
        break;
    default:
        break;
    }
    unlockHandles(*filter, locks);
    endHostCall();
}

} // namespace VL
