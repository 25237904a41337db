#include "VLPluginApp.h"

#include "DIBCmdProcessor.h"
#include "DIBitmap.h"
#include "EffectRowFilters.h"
#include "IOCmdData.h"
#include "ModuleServices.h"
#include "PSHostCallState.h"
#include "PSImageExchange.h"
#include "PSMemAllocator.h"
#include "PSTileWorkers.h"
#include "Parameter.h"
#include "PixelFormat.h"
#include "QtSystemFactories.h"
#include "Qt_VLSettings.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "SysComponentFactory.h"
#include "VLBaseCmdContext.h"
#include "VLCreate.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

namespace VL {

namespace {

    /// How long the host's thread waits for the worker before it polls the host again.
    constexpr std::chrono::milliseconds kHostPollInterval { 30 };

    /// Fails a step with a host code; false for the caller to return.
    bool fail(int16_t code)
    {
        setHostResult(code);
        return false;
    }

    /// Runs an image step; an exception fails it with its host code.
    template <typename F> bool guardedStep(F&& step)
    {
        try {
            return step();
        } catch (const VLSysException& e) {
            return fail(hostResultFor(e.code));
        } catch (const std::bad_alloc&) {
            return fail(OX_RESULT_MEMORY);
        }
    }

    /// Asks the host for the rectangles set so far; its non-zero answer fails the step.
    bool advanceHost(const FilterRecord& record)
    {
        if (record.advanceState == nullptr)
            return fail(OX_RESULT_BAD_PARAMETERS);
        const int16_t code = record.advanceState();
        return code == 0 || fail(code);
    }

    int32_t colorPlanesOfHostMode(int16_t mode)
    {
        switch (mode) {
        case OX_MODE_GREY:
        case OX_MODE_GREY16:
            return 1;
        case OX_MODE_CMYK:
        case OX_MODE_CMYK64:
            return 4;
        default:
            return 3;
        }
    }

    /// Asks the host for one tile as the input or output rectangle (`setRect`) and checks the
    /// buffer it served (`data`, rows `rowBytes` apart): present and wide enough for the tile.
    /// False when the step failed.
    bool serveTile(const FilterRecord& record, void (*setRect)(const PSHostRect&), const Rect& tile,
        void* FilterRecord::*data, int32_t FilterRecord::*rowBytes, const PixelFormat& format)
    {
        setRect(hostRectOf(tile));
        if (!advanceHost(record))
            return false;
        const int32_t stride = record.*rowBytes;
        if (record.*data == nullptr || stride <= 0
            || int64_t(stride) < int64_t(tile.width()) * (format.bitsPP() / 8))
            return fail(OX_RESULT_BAD_PARAMETERS);
        return true;
    }

    /// The tiles of `area` in the host's order.
    std::vector<Rect> hostTiles(const Rect& area)
    {
        std::vector<Rect> tiles;
        forEachHostTile(area, [&](const Rect& tile) {
            tiles.push_back(tile);
            return true;
        });
        return tiles;
    }

    /// Asks the host whether the user cancelled; a cancel becomes the host result. Polled once
    /// a tile while the document moves, so an abort is seen within one tile's conversion.
    bool hostCancelled(const FilterRecord& record)
    {
        if (record.abortProc == nullptr || !record.abortProc())
            return false;
        setHostResult(OX_RESULT_USER_CANCELLED);
        return true;
    }

    /// Whether the write-back keeps the host's own sample wherever the render changed nothing:
    /// another model or depth than the host's does not survive the round trip exactly.
    bool keepsUnchangedSamples(const PixelFormat& processing, const PixelFormat& tileFormat)
    {
        return processing.bitDepth() != tileFormat.bitDepth()
            || (processing.mode() != VLE_DIB_MODE_RGB && processing.mode() != VLE_DIB_MODE_BGR)
            || tileFormat.mode() != VLE_DIB_MODE_RGB;
    }

    /// Threads for the host's tiles: all the process may use where the tiles change colour model
    /// or depth; a copy in the host's own format runs at memory speed on one thread, and helpers
    /// would only wait on the memory.
    int32_t tileThreads(bool otherModel)
    {
        return otherModel ? PSTileWorkers::availableThreads() : 1;
    }

    template <typename T> void disposeAndClear(T*& component)
    {
        if (component != nullptr)
            VL_DisposeComponent(component);
        component = nullptr;
    }

    /// Calls `f` with a value of the type a parameter of type `type` holds; false for
    /// components and empty slots, which `f` does not see.
    template <typename F> bool withValueOfType(VLE_PARAMETER_TYPE type, F&& f)
    {
        switch (type) {
        case VLPT_INT:
            f(0);
            return true;
        case VLPT_INT64:
            f(0LL);
            return true;
        case VLPT_UINT:
            f(0U);
            return true;
        case VLPT_UINT64:
            f(0ULL);
            return true;
        case VLPT_FLOAT:
            f(0.0f);
            return true;
        case VLPT_DOUBLE:
            f(0.0);
            return true;
        case VLPT_BOOL:
            f(false);
            return true;
        case VLPT_STRING:
            f(static_cast<const char*>(nullptr));
            return true;
        case VLPT_SIZE:
            f(VLS_SIZE {});
            return true;
        case VLPT_POINT:
            f(VLS_POINT {});
            return true;
        case VLPT_RPOINT:
            f(VLS_RPOINT {});
            return true;
        case VLPT_RECT:
            f(VLS_RECT {});
            return true;
        case VLPT_COLOR:
            f(TRgbQuad<unsigned int> {});
            return true;
        case VLPT_RCOLOR:
            f(TRgbQuad<double> {});
            return true;
        default:
            return false;
        }
    }

    /// Makes every value and enabled flag of the subtree its own default.
    void valuesToDefaults(Settings& node)
    {
        node.setEnabled(node.isEnabled(false), true);
        for (Parameter* p = node.getNextParameter(nullptr); p; p = node.getNextParameter(p)) {
            withValueOfType(p->getType(), [p](auto value) {
                p->getValue(value, false);
                p->setValue(value, true);
            });
        }
        for (Settings* child = node.getNextChild(nullptr); child; child = node.getNextChild(child))
            valuesToDefaults(*child);
    }

    /// Takes the values and enabled flags of a tree of the same structure, leaving the
    /// defaults as they are.
    void copyValues(const Settings& from, Settings& to)
    {
        to.setEnabled(from.isEnabled(false), false);
        const Parameter* f = from.getNextParameter(nullptr);
        Parameter* t = to.getNextParameter(nullptr);
        for (; f && t; f = from.getNextParameter(f), t = to.getNextParameter(t)) {
            if (f->getType() != t->getType())
                continue;
            withValueOfType(f->getType(), [f, t](auto value) {
                f->getValue(value, false);
                t->setValue(value, false);
            });
        }
        const Settings* fc = from.getNextChild(nullptr);
        Settings* tc = to.getNextChild(nullptr);
        for (; fc && tc; fc = from.getNextChild(fc), tc = to.getNextChild(tc))
            copyValues(*fc, *tc);
    }

} // namespace

VLPluginApp::VLPluginApp()
    : VLBaseApp(&PSMemAllocator::instance())
{
    resetImageState();
}

VLPluginApp::~VLPluginApp()
{
    resetImageState();
    disposeAndClear(m_appSettings);
}

const char* VLPluginApp::getVersion(bool full)
{
    if (!m_versionRead) {
        m_versionRead = true;
        uint16_t v[4] = {};
        if (readModuleVersion(v)) {
            std::snprintf(m_shortVersion, sizeof m_shortVersion, "%d.%d", v[0], v[1]);
            std::snprintf(m_fullVersion, sizeof m_fullVersion, "%d.%d%d%d", v[0], v[1], v[2], v[3]);
        }
    }
    const char* text = full ? m_fullVersion : m_shortVersion;
    return text[0] != '\0' ? text : nullptr;
}

bool VLPluginApp::readModuleVersion(uint16_t version[4])
{
#ifdef VL_PLUGIN_VERSION
    unsigned parts[4] = {};
    if (std::sscanf(VL_PLUGIN_VERSION, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3])
        != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        version[i] = uint16_t(parts[i]);
    return true;
#else
    (void)version;
    return false;
#endif
}

void VLPluginApp::Sys_RegisterExternalFactories() { registerQtFactories(); }

void VLPluginApp::registerQtFactories()
{
    if (m_qtFactoriesRegistered)
        return;
    m_qtFactoriesRegistered = true;
    VL_RegisterQtFactories(*this);
}

void VLPluginApp::Sys_RegisterExternalRowFilters() { VL_RegisterEffectRowFilters(); }

wchar_t* VLPluginApp::appDataFolder() { return VL_AppDataFolder(); }

wchar_t* VLPluginApp::moduleFileName() { return VL_ModuleFileName(); }

wchar_t* VLPluginApp::moduleFolder() { return VL_ModuleFolder(); }

const char* VLPluginApp::appPathValueName() { return nullptr; }

VLE_DIB_MODE VLPluginApp::preferredColorModel() { return VLE_DIB_MODE_RGB; }

void VLPluginApp::setResultReady(bool ready) { m_resultReady.store(ready); }

bool VLPluginApp::isResultReady() { return m_resultReady.load(); }

void VLPluginApp::prepareHostContext() { }

void VLPluginApp::resetImageState()
{
    // The processor first: its worker may still run the factory's command on the context
    // and the bitmaps.
    disposeAndClear(m_cmdProcessor);
    // A render in place has one bitmap for both: it is disposed once.
    if (m_sourceBitmap == m_resultBitmap)
        m_sourceBitmap = nullptr;
    disposeAndClear(m_sourceBitmap);
    disposeAndClear(m_maskBitmap);
    disposeAndClear(m_resultBitmap);
    delete m_cmdFactory;
    m_cmdFactory = nullptr;
    delete m_cmdContext;
    m_cmdContext = nullptr;
    m_imageMode = VLE_DIB_MODE_NONE;
    m_bitDepth = 8;
    m_planeCount = 0;
    m_hasTransparency = false;
    m_hasMask = false;
    m_imageRect = Rect(0, 0, 0, 0);
    m_resultRect = Rect(0, 0, 0, 0);
    m_workingRect = Rect(0, 0, 0, 0);
    m_selectionEmpty = false;
    std::srand(unsigned(std::time(nullptr)));
}

// ---- host image exchange

void VLPluginApp::processHostImage(bool showDialog)
{
    // A result-ready flag left over from an earlier Start would skip this Start's render.
    setResultReady(false);
    m_keepSource = showDialog;
    if (!setupHostImage()) {
        if (hostResult() == 0)
            setHostResult(OX_RESULT_BAD_PARAMETERS);
        resetImageState();
        return;
    }
    if (m_selectionEmpty) {
        resetImageState();
        return;
    }
    if (showDialog) {
        runMainSession();
        if (hostResult() != 0) {
            resetImageState();
            return;
        }
    }
    if (!writeResult(!isResultReady()) && hostResult() == 0)
        setHostResult(OX_RESULT_BAD_PARAMETERS);
    // The bitmaps live in the host's buffers, which are the host's again once Start returns.
    resetImageState();
}

bool VLPluginApp::setupHostImage()
{
    resetImageState();
    return checkImageMode() && readImageGeometry() && choosePixelFormat() && readSelectionMask()
        && readSourceImage();
}

bool VLPluginApp::checkImageMode()
{
    const FilterRecord* record = hostFilterRecord();
    if (record == nullptr || record->planes == 0)
        return fail(OX_RESULT_BAD_PARAMETERS);
    switch (record->imageMode) {
    case OX_MODE_GREY:
    case OX_MODE_RGB:
    case OX_MODE_CMYK:
    case OX_MODE_LAB:
    case OX_MODE_GREY16:
    case OX_MODE_RGB48:
    case OX_MODE_LAB48:
    case OX_MODE_CMYK64:
        return true;
    default:
        return fail(OX_RESULT_BAD_MODE);
    }
}

bool VLPluginApp::readImageGeometry()
{
    FilterRecord* record = hostFilterRecord();
    if (record == nullptr)
        return fail(OX_RESULT_BAD_PARAMETERS);
    const Size size = getImageSize();
    if (size.cx() < 1 || size.cy() < 1)
        return fail(OX_RESULT_BAD_PARAMETERS);
    m_imageRect = m_resultRect = m_workingRect = Rect(0, 0, size.cx(), size.cy());

    // Exactly the mode's colour planes and, with a transparency plane, that plane right after
    // them: a host that cannot lay them out so cannot be served.
    const int32_t colorPlanes = colorPlanesOfHostMode(record->imageMode);
    m_hasTransparency = record->inTransparencyMask != 0;
    if (m_hasTransparency && record->inLayerPlanes != colorPlanes)
        return fail(OX_RESULT_BAD_PARAMETERS);
    const int32_t planes = colorPlanes + (m_hasTransparency ? 1 : 0);
    if (record->planes < planes)
        return fail(OX_RESULT_BAD_PARAMETERS);
    m_planeCount = uint8_t(planes);
    record->inLoPlane = record->outLoPlane = 0;
    record->inHiPlane = record->outHiPlane = int16_t(planes - 1);
    // The result is blended through the mask here; the host must not blend it again.
    record->autoMask = 0;
    return true;
}

bool VLPluginApp::choosePixelFormat()
{
    const FilterRecord* record = hostFilterRecord();
    if (record == nullptr)
        return fail(OX_RESULT_BAD_PARAMETERS);
    const VLE_DIB_MODE rgb = m_hasTransparency ? VLE_DIB_MODE_BGR : VLE_DIB_MODE_RGB;
    switch (record->imageMode) {
    case OX_MODE_GREY:
    case OX_MODE_GREY16:
        m_imageMode = VLE_DIB_MODE_GREY;
        break;
    case OX_MODE_RGB:
    case OX_MODE_RGB48:
        m_imageMode = rgb;
        break;
    case OX_MODE_CMYK:
    case OX_MODE_CMYK64:
        m_imageMode = VLE_DIB_MODE_CMYK;
        break;
    case OX_MODE_LAB:
    case OX_MODE_LAB48:
        m_imageMode = VLE_DIB_MODE_LAB;
        break;
    default:
        return fail(OX_RESULT_BAD_MODE);
    }
    const bool deep = record->imageMode == OX_MODE_GREY16 || record->imageMode == OX_MODE_RGB48
        || record->imageMode == OX_MODE_LAB48 || record->imageMode == OX_MODE_CMYK64;
    m_bitDepth = deep ? 16 : 8;
    return true;
}

PixelFormat* VLPluginApp::makeProcessingFormat() const
{
    VLE_DIB_MODE mode = m_imageMode;
    uint8_t depth = m_bitDepth;
    const VLE_DIB_MODE preferred = const_cast<VLPluginApp*>(this)->preferredColorModel();
    if (preferred >= VLE_DIB_MODE_GREY && preferred <= VLE_DIB_MODE_HSV) {
        if (preferred == VLE_DIB_MODE_RGB) {
            if (mode != VLE_DIB_MODE_RGB && mode != VLE_DIB_MODE_BGR) {
                mode = m_hasTransparency ? VLE_DIB_MODE_BGR : VLE_DIB_MODE_RGB;
                depth = std::max<uint8_t>(16, depth);
            }
        } else if (preferred != mode) {
            mode = preferred;
            depth = std::max<uint8_t>(16, depth);
        }
    }
    return VL_CreatePixelFormat(mode, depth, m_hasTransparency, false, true);
}

PixelFormat* VLPluginApp::makeTileFormat() const
{
    // The host's interleaved RGB is red first, whatever the processing order.
    const VLE_DIB_MODE mode = m_imageMode == VLE_DIB_MODE_BGR ? VLE_DIB_MODE_RGB : m_imageMode;
    return VL_CreatePixelFormat(mode, m_bitDepth, m_hasTransparency, false, true);
}

bool VLPluginApp::readSelectionMask()
{
    return guardedStep([this] {
        const FilterRecord* record = hostFilterRecord();
        if (record == nullptr)
            return fail(OX_RESULT_BAD_PARAMETERS);
        // Without a mask the host's filter rectangle is the selection.
        const auto selectFilterRect = [this] {
            const Rect filter = rectFromHost(getFilterRect()).intersected(m_imageRect);
            if (filter.width() <= 0 || filter.height() <= 0)
                m_selectionEmpty = true;
            else
                m_imageRect = m_resultRect = m_workingRect = filter;
            return true;
        };
        // A host that says it has no mask is not asked for one: it would make and serve a whole
        // image's worth of bytes only for the plug-in to pass over them.
        if (!record->haveMask)
            return selectFilterRect();
        setInRect(PSHostRect {});
        setOutRect(PSHostRect {});
        setMaskRect(hostRectOf(m_imageRect));
        if (!advanceHost(*record))
            return false;

        if (record->maskData == nullptr) {
            setMaskRect(PSHostRect {});
            return selectFilterRect();
        }

        // The mask is copied at once: the host may move its buffer at the next call.
        m_hasMask = true;
        const Size size = m_imageRect.size();
        if (record->maskRowBytes < size.cx())
            return fail(OX_RESULT_BAD_PARAMETERS);
        SysCompAutoPtr<PixelFormat> grey(
            VL_CreatePixelFormat(VLE_DIB_MODE_GREY, 8, false, false, true));
        if (grey.isNull() || (m_maskBitmap = newOwnBitmap(size, *grey)) == nullptr)
            return fail(OX_RESULT_MEMORY);
        const auto* rows = static_cast<const uint8_t*>(record->maskData);
        for (int32_t y = 0; y < size.cy(); ++y)
            std::memcpy(m_maskBitmap->pixelAddress(y, 0),
                rows + size_t(y) * size_t(record->maskRowBytes), size_t(size.cx()));
        setMaskRect(PSHostRect {});

        m_workingRect = m_imageRect;
        if (!record->isFloating) {
            Rect bounds = maskBounds(*m_maskBitmap);
            // An all-zero mask gives inverted bounds, which `isEmpty` does not catch.
            if (bounds.width() <= 0 || bounds.height() <= 0) {
                m_selectionEmpty = true;
                return true;
            }
            bounds.offset(m_imageRect.topLeft());
            m_workingRect = bounds;
        }
        Rect view = m_workingRect;
        view.offset(-m_imageRect.left(), -m_imageRect.top());
        m_imageRect = m_resultRect = m_workingRect;
        if (m_maskBitmap->setViewRect(&view) != VLE_SUCCESS)
            return fail(OX_RESULT_BAD_PARAMETERS);
        return true;
    });
}

bool VLPluginApp::readSourceImage()
{
    if (m_selectionEmpty)
        return true;
    if (m_imageMode == VLE_DIB_MODE_NONE || m_bitDepth == 0)
        return fail(OX_RESULT_BAD_PARAMETERS);
    return guardedStep([this] {
        const FilterRecord* record = hostFilterRecord();
        if (record == nullptr)
            return fail(OX_RESULT_BAD_PARAMETERS);
        SysCompAutoPtr<PixelFormat> processing(makeProcessingFormat());
        SysCompAutoPtr<PixelFormat> tileFormat(makeTileFormat());
        if (processing.isNull() || tileFormat.isNull())
            return fail(OX_RESULT_MEMORY);
        // Without a window that renders again, a mask to blend through or host samples to keep,
        // nothing reads the source after the render: the render then converts the one bitmap in
        // place, each pixel from its own samples, and the document is held once instead of twice.
        const bool otherModel = keepsUnchangedSamples(*processing, *tileFormat);
        const bool inPlace = !m_keepSource && m_maskBitmap == nullptr && !otherModel;
        m_resultBitmap = newOwnBitmap(m_resultRect.size(), *processing);
        m_sourceBitmap = inPlace ? m_resultBitmap : newOwnBitmap(m_imageRect.size(), *processing);
        if (m_sourceBitmap == nullptr || m_resultBitmap == nullptr)
            return fail(OX_RESULT_MEMORY);

        setInRect(PSHostRect {});
        setOutRect(PSHostRect {});
        // The conversions may make the framework's module-wide tables, which outlive this call.
        PSMemAllocator::HeapOnlyScope heapOnly;
        // 16-bit samples are also checked for values above full scale, and the fresh bitmaps'
        // pages are first touched here: helpers pay, even in the host's own model, and so they
        // do for a source kept beside its result, two bitmaps to touch before a window opens.
        PSTileWorkers workers(tileThreads(otherModel || tileFormat->bitDepth() == 16 || !inPlace));
        const std::vector<Rect> tiles = hostTiles(m_imageRect);
        // With helpers, each tile is copied out of the host's buffer, which the next request
        // replaces, so that the helpers convert it while the host serves the next ones.
        const bool staged = workers.threads() > 1;
        std::vector<uint8_t> copies[PSTileWorkers::kSlots];
        const uint8_t* rows[PSTileWorkers::kSlots] = {};
        int32_t rowBytes[PSTileWorkers::kSlots] = {};
        bool stopped = false;
        const auto prepare = [&](int32_t index, int32_t slot) {
            const Rect& tile = tiles[size_t(index)];
            if (hostCancelled(*record)
                || !serveTile(*record, &setInRect, tile, &FilterRecord::inData,
                    &FilterRecord::inRowBytes, *tileFormat)) {
                stopped = true;
                return -1;
            }
            rowBytes[slot] = record->inRowBytes;
            rows[slot] = static_cast<const uint8_t*>(record->inData);
            if (staged) {
                const size_t bytes = size_t(rowBytes[slot]) * size_t(tile.height() - 1)
                    + size_t(tile.width()) * (tileFormat->bitsPP() / 8);
                copies[slot].resize(bytes);
                std::memcpy(copies[slot].data(), rows[slot], bytes);
                rows[slot] = copies[slot].data();
            }
            return tile.height();
        };
        const auto convert = [&](int32_t index, int32_t slot, int32_t top, int32_t bottom) {
            const Rect& tile = tiles[size_t(index)];
            const Point at(tile.left() - m_imageRect.left(), tile.top() - m_imageRect.top());
            const Rect band(at.x(), at.y() + top, at.x() + tile.width(), at.y() + bottom);
            const VLE_ERROR_CODE converted
                = copyHostTileIn(rows[slot] + size_t(top) * size_t(rowBytes[slot]), rowBytes[slot],
                    band.size(), *tileFormat, *m_sourceBitmap, band.topLeft());
            // The result starts as a copy of the source, taken while the band is at hand.
            if (converted != VLE_SUCCESS || inPlace)
                return converted;
            return copyIntoArea(*m_resultBitmap, band, *m_sourceBitmap, &band);
        };
        const VLE_ERROR_CODE code = workers.runAhead(
            int32_t(tiles.size()), prepare, convert, [](int32_t, int32_t) { return true; });
        const bool read = code == VLE_SUCCESS || (!stopped && fail(hostResultFor(code)));
        setInRect(PSHostRect {});
        return read;
    });
}

void VLPluginApp::serveAgainAfterMemoryError()
{
    // Stopped before the first Start, it may have been stopped while the module loaded, with
    // the framework only partly set up: that stop stays.
    if (!m_startSeen) {
        m_startSeen = true;
        m_stoppedBeforeStart = isStopped();
    }
    if (m_stoppedBeforeStart)
        return;
    // A stop keeps the code that caused it: only an allocation failure's stop is lifted, not
    // the teardown's.
    const VLE_ERROR_CODE last = Sys_GetLastError();
    if (isStopped() && (last == VLE_ALLOC_ERROR || last == VLE_ALLOCATOR_FAILED))
        resumeAfterMemoryError();
}

// ---- background render

bool VLPluginApp::startRender()
{
    if (m_sourceBitmap == nullptr || m_resultBitmap == nullptr || !m_sourceBitmap->isValid()
        || !m_resultBitmap->isValid())
        return false;
    if (m_cmdProcessor == nullptr) {
        m_cmdProcessor = VL_TryCreate(VL_CreateCmdProcessor).component;
        if (m_cmdProcessor == nullptr)
            return fail(OX_RESULT_MEMORY);
    }
    if (m_cmdFactory == nullptr)
        m_cmdFactory = createCommandFactory();
    if (m_cmdContext == nullptr)
        m_cmdContext = createCmdContext();
    prepareHostContext();
    if (m_cmdContext == nullptr || m_cmdFactory == nullptr)
        return fail(OX_RESULT_MEMORY);

    const DIBitmap* inputs[1] = { m_sourceBitmap };
    DIBitmap* outputs[1] = { m_resultBitmap };
    SysCompAutoPtr<IOCmdData> data(VL_CreateIOCmdData(inputs, outputs, 1, 1));
    if (data.isNull())
        return fail(OX_RESULT_MEMORY);
    VLE_ERROR_CODE code = m_cmdContext->setIOCmdData(data);
    if (code == VLE_SUCCESS)
        code = m_cmdContext->setMask(m_maskBitmap);
    if (code != VLE_SUCCESS)
        return fail(hostResultFor(code));
    m_cmdContext->setListener(this);

    m_progressTotal.store(0);
    m_progressCurrent.store(0);
    m_renderCode.store(VLE_SUCCESS);
    m_renderCancelled.store(false);
    m_renderFinished.store(false);
    code = m_cmdProcessor->start(m_cmdFactory, m_cmdContext);
    return code == VLE_SUCCESS || fail(hostResultFor(code));
}

bool VLPluginApp::waitForRender()
{
    const FilterRecord* record = hostFilterRecord();
    int32_t reported = -1;
    bool aborted = false;
    // At least one pass: a render that ends before the first poll is still offered to abort.
    do {
        {
            std::unique_lock<std::mutex> lock(m_renderSignalMutex);
            m_renderSignal.wait_for(
                lock, kHostPollInterval, [this] { return m_renderFinished.load(); });
        }
        const int32_t total = m_progressTotal.load();
        const int32_t current = m_progressCurrent.load();
        if (total > 0 && current != reported && record != nullptr
            && record->progressProc != nullptr) {
            record->progressProc(current, total);
            reported = current;
        }
        if (!aborted && record != nullptr && record->abortProc != nullptr && record->abortProc()) {
            aborted = true;
            m_renderCancelled.store(true);
            setHostResult(OX_RESULT_USER_CANCELLED);
            // A run that already ended has nothing to cancel.
            m_cmdProcessor->cancel();
        }
    } while (!m_renderFinished.load() && m_cmdProcessor->isRunning());
    // Cannot fail: this is not the worker thread.
    m_cmdProcessor->wait();

    if (aborted)
        return false;
    const VLE_ERROR_CODE code = m_renderFinished.load() ? m_renderCode.load() : VLE_CANCELLED;
    if (code != VLE_SUCCESS)
        return fail(hostResultFor(code));
    const int32_t total = m_progressTotal.load();
    if (total > 0 && reported != total && record != nullptr && record->progressProc != nullptr)
        record->progressProc(total, total);
    return true;
}

bool VLPluginApp::writeResult(bool inBackground)
{
    if (m_selectionEmpty)
        return true;
    if (m_imageMode == VLE_DIB_MODE_NONE || m_bitDepth == 0 || m_resultBitmap == nullptr
        || !m_resultBitmap->isValid())
        return false;
    return guardedStep([&] {
        if (inBackground && (!startRender() || !waitForRender()))
            return false;
        return hostResult() == 0 && writeBack();
    });
}

bool VLPluginApp::writeBack()
{
    const FilterRecord* record = hostFilterRecord();
    if (record == nullptr || m_sourceBitmap == nullptr)
        return fail(OX_RESULT_BAD_PARAMETERS);
    SysCompAutoPtr<PixelFormat> tileFormat(makeTileFormat());
    if (tileFormat.isNull())
        return fail(OX_RESULT_MEMORY);
    // An RGB document blends in the processing bitmaps. Any other blends in its own colour
    // model while the tiles are written: a partly selected pixel then moves toward the render
    // from its own samples (its own separation, in CMYK) instead of being converted afresh.
    const bool rgbDocument = tileFormat->mode() == VLE_DIB_MODE_RGB;
    if (m_maskBitmap != nullptr && rgbDocument) {
        const VLE_ERROR_CODE blended
            = blendThroughMask(*m_resultBitmap, *m_sourceBitmap, *m_maskBitmap);
        if (blended != VLE_SUCCESS)
            return fail(hostResultFor(blended));
    }
    const bool keepUnchanged
        = keepsUnchangedSamples(*m_resultBitmap->getPixelFormat(), *tileFormat);

    const DIBitmap* tileMask = rgbDocument ? nullptr : m_maskBitmap;

    setInRect(PSHostRect {});
    PSMemAllocator::HeapOnlyScope heapOnly;
    PSTileWorkers workers(tileThreads(keepUnchanged));
    // A cancel between tiles leaves tiles written: the host puts the document back as it was
    // before Start when Start fails, so the cancel answers the user-cancel result like any other.
    const auto serveOut = [&](const Rect& tile) {
        return !hostCancelled(*record)
            && serveTile(*record, &setOutRect, tile, &FilterRecord::outData,
                &FilterRecord::outRowBytes, *tileFormat);
    };
    // Once the host holds a row of tiles, nothing reads those rows of the bitmaps again: their
    // memory goes back while the host's document takes the result, so that the document and
    // both bitmaps are not held whole at once.
    const auto releaseDone = [&](const Rect& tile) {
        if (tile.right() != m_imageRect.right())
            return;
        releaseBitmapRows(
            *m_resultBitmap, tile.top() - m_resultRect.top(), tile.bottom() - m_resultRect.top());
        if (m_sourceBitmap != m_resultBitmap)
            releaseBitmapRows(
                *m_sourceBitmap, tile.top() - m_imageRect.top(), tile.bottom() - m_imageRect.top());
    };
    if (!keepUnchanged) {
        // The host's own format: the result is converted straight into the host's buffer.
        return forEachHostTile(m_imageRect, [&](const Rect& tile) {
            if (!serveOut(tile))
                return false;
            auto* rows = static_cast<uint8_t*>(record->outData);
            const int32_t rowBytes = record->outRowBytes;
            Rect area = tile;
            area.offset(-m_resultRect.left(), -m_resultRect.top());
            const VLE_ERROR_CODE code
                = workers.run(area.height(), [&](int32_t top, int32_t bottom) {
                      const Rect band(
                          area.left(), area.top() + top, area.right(), area.top() + bottom);
                      return copyHostTileOut(*m_resultBitmap, *m_sourceBitmap, tileMask, band,
                          false, *tileFormat, rows + size_t(top) * size_t(rowBytes), rowBytes);
                  });
            if (code != VLE_SUCCESS)
                return fail(hostResultFor(code));
            releaseDone(tile);
            return true;
        });
    }

    // Another model or depth: the helpers convert tiles ahead into slots of the host's format
    // while this thread hands the converted ones to the host, keeping its unchanged samples.
    const std::vector<Rect> tiles = hostTiles(m_imageRect);
    SysCompAutoPtr<DIBitmap> converted[PSTileWorkers::kSlots];
    for (SysCompAutoPtr<DIBitmap>& slot : converted) {
        slot = newOwnBitmap(Size(kHostTileSide, kHostTileSide), *tileFormat);
        if (slot.isNull())
            return fail(OX_RESULT_MEMORY);
    }
    const auto areaOf = [&](int32_t index) {
        Rect area = tiles[size_t(index)];
        area.offset(-m_resultRect.left(), -m_resultRect.top());
        return area;
    };
    // Rows whose every pixel the render replaced are found ahead too: this thread then only
    // copies them into the host's buffer.
    bool wholeRows[PSTileWorkers::kSlots][kHostTileSide] = {};
    bool stopped = false;
    const auto convert = [&](int32_t index, int32_t slot, int32_t top, int32_t bottom) {
        const Rect area = areaOf(index);
        const Rect band(area.left(), area.top() + top, area.right(), area.top() + bottom);
        const VLE_ERROR_CODE code = copyIntoArea(
            *converted[slot], Rect(0, top, area.width(), bottom), *m_resultBitmap, &band);
        for (int32_t y = top; y < bottom && code == VLE_SUCCESS; ++y)
            wholeRows[slot][y]
                = rowReplacedWhole(*m_resultBitmap, *m_sourceBitmap, tileMask, area, y);
        return code;
    };
    const auto finish = [&](int32_t index, int32_t slot) {
        if (!serveOut(tiles[size_t(index)])) {
            stopped = true;
            return false;
        }
        const VLE_ERROR_CODE code = keepUnchangedInHostTile(*m_resultBitmap, *m_sourceBitmap,
            tileMask, areaOf(index), *converted[slot], *tileFormat, record->outData,
            record->outRowBytes, wholeRows[slot]);
        if (code != VLE_SUCCESS) {
            stopped = true;
            return fail(hostResultFor(code));
        }
        // The helpers convert only tiles after this one, below or right of it.
        releaseDone(tiles[size_t(index)]);
        return true;
    };
    const VLE_ERROR_CODE code = workers.runAhead(
        int32_t(tiles.size()), [&](int32_t index, int32_t) { return areaOf(index).height(); },
        convert, finish);
    return code == VLE_SUCCESS || (!stopped && fail(hostResultFor(code)));
}

// ---- listener of the background render (the processor's worker)

bool VLPluginApp::onStart(ProgressWatch*)
{
    m_progressTotal.store(0);
    m_progressCurrent.store(0);
    return !m_renderCancelled.load();
}

bool VLPluginApp::onRange(int32_t total)
{
    m_progressTotal.store(total);
    m_progressCurrent.store(0);
    return !m_renderCancelled.load();
}

bool VLPluginApp::onProgress(int32_t value)
{
    m_progressCurrent.store(value);
    return !m_renderCancelled.load() && hostResult() != OX_RESULT_USER_CANCELLED;
}

bool VLPluginApp::onArea(const Rect&) { return true; }

void VLPluginApp::onFinish(VLE_ERROR_CODE result, uint32_t)
{
    m_renderCode.store(result);
    if (result == VLE_SUCCESS && !m_renderCancelled.load())
        setResultReady(true);
    {
        std::lock_guard<std::mutex> lock(m_renderSignalMutex);
        m_renderFinished.store(true);
    }
    m_renderSignal.notify_all();
}

void VLPluginApp::loadAppSettings()
{
    if (m_appSettings == nullptr) {
        std::unique_ptr<VLBaseCmdContext> context(createCmdContext());
        const Settings* fresh = context ? context->getSettings() : nullptr;
        if (fresh != nullptr)
            m_appSettings = fresh->clone();
    }
    if (m_appSettings == nullptr)
        return;
    // What the store lacks keeps the tree's value (the built-in preset's on a first run),
    // while a stored value that is no value ("nan") takes the parameter's declared default.
    // A tree that is not the plug-in's own store reads into a copy whose defaults are its
    // current values instead. The values then come back without touching the defaults.
    SysCompAutoPtr<Settings> scratch(m_appSettings->clone());
    if (scratch.isNull())
        return;
    VLE_ERROR_CODE read = VLE_SUCCESS;
    if (auto* store = dynamic_cast<Qt_VLSettings*>(&*scratch)) {
        read = store->readOver(true);
    } else {
        valuesToDefaults(*scratch);
        read = scratch->read(true);
    }
    if (read != VLE_SUCCESS)
        return;
    if (m_appSettings->isSameStructure(*scratch))
        copyValues(*scratch, *m_appSettings);
    else // the store holds another number of repeated groups: take its structure too
        m_appSettings->copy(*scratch);
    normalizeAppSettings();
}

void VLPluginApp::normalizeAppSettings()
{
    if (m_appSettings != nullptr)
        normalizeSettings(*m_appSettings);
}

void VLPluginApp::normalizeSettings(Settings&) { }

void VLPluginApp::linkAppSettings(Settings* target)
{
    if (target != nullptr && m_appSettings != nullptr)
        target->copy(*m_appSettings);
}

} // namespace VL
