#pragma once
// The framework's application class for a filter plug-in: the module's single application
// object derives from it (the product adds its names, command and windows).
//
// Threads: the settings link and the image state are used on the host's (or the GUI)
// thread; `setResultReady` may be called from a command processor's worker, and so are the
// `EventListener` operations of a background render.
//
// Image operations (`checkImageMode` to `writeResult`) answer false on failure. They set the
// host's result where the failure has a host code: -30100 host data missing or inconsistent,
// -30101 an image mode that is not supported, -108 a bitmap or the processor not made, -128 an
// abort or a cancelled render, or the non-zero answer of the host's `advanceState`.

#include "EventListener.h"
#include "VLBaseApp.h"
#include "VLGeometry.h"
#include "VLPixelEnums.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace VL {

class DIBCmdProcessor;
class DIBitmap;
class PixelFormat;
class Settings;
class SysComponentFactory;
class VLBaseCmdContext;

/// Base of the plug-in's application object. Owns the host image state of one Start (three
/// bitmaps, the command factory, context and processor of a background render) and the
/// persistent settings tree that mirrors the per-user store and seeds every new command
/// context. During the host's Start it reads the document from the host in tiles, renders it on
/// a command processor's worker while the host's thread reports progress and polls abort, and
/// writes the result back in tiles.
class VLPluginApp : public VLBaseApp, public EventListener {
public:
    VLPluginApp();
    /// Gives back the image state and the persistent settings, then tears the base down.
    ~VLPluginApp() override;

    /// The module's version texts: short "%d.%d" (major, minor) and full "%d.%d%d%d" (major,
    /// minor, build, revision), from `readModuleVersion`; null when the module carries none.
    const char* getVersion(bool full) override;
    /// Registers the Qt-backed mutex, thread, time and settings factories (`registerQtFactories`).
    void Sys_RegisterExternalFactories() override;
    void Sys_RegisterExternalRowFilters() override;

    /// Name of the per-user value holding the installation folder; null here.
    virtual const char* appPathValueName();
    /// A new command factory, owned by the caller.
    virtual SysComponentFactory* createCommandFactory() = 0;
    /// A new product command context, owned (and deleted) by the caller.
    virtual VLBaseCmdContext* createCmdContext() = 0;
    /// Shows the product's main window in the host's dialog; the host's result byte.
    virtual uint8_t runMainSession() = 0;
    virtual void showAbout() = 0;
    /// The user's application-data folder, this module's path and its folder: new arrays that
    /// the caller frees with delete[]; null when unknown (see ModuleServices.h).
    virtual wchar_t* appDataFolder();
    virtual wchar_t* moduleFileName();
    virtual wchar_t* moduleFolder();
    /// Whether the product renders into bitmaps of this format.
    virtual bool acceptsInputFormat(const PixelFormat& format) = 0;
    virtual VLE_DIB_MODE preferredColorModel();
    virtual void setResultReady(bool ready);
    virtual bool isResultReady();
    /// Adjusts the background render's context before it starts; nothing here.
    virtual void prepareHostContext();

    /// Serves again when an allocation error stopped the application during an earlier run
    /// (that run answered the memory error): a host's next run gets components again instead
    /// of memory errors until the library is unloaded. Called on the host's thread at Start,
    /// while no render runs.
    void serveAgainAfterMemoryError();

    /// The image work of the host's Start: clears the result-ready flag, sets the host image up,
    /// runs the main window when `showDialog`, then renders in the background unless the
    /// window already rendered everything, and writes the result back. An empty selection ends
    /// it with success and the document untouched. The host's result tells how it went; the
    /// image state is given back before it returns.
    void processHostImage(bool showDialog);
    /// `resetImageState`, then the image steps below in order, stopping at the first failure.
    [[nodiscard]] bool setupHostImage();
    /// The host's image mode is one of grey, RGB, CMYK or Lab at 8 or 16 bits.
    [[nodiscard]] virtual bool checkImageMode();
    /// Image size and the planes to exchange: exactly the mode's colour planes, plus the
    /// transparency plane when the layer has one.
    [[nodiscard]] virtual bool readImageGeometry();
    [[nodiscard]] virtual bool choosePixelFormat();
    /// Reads the selection mask into a bitmap of our own and narrows the image rectangle to
    /// the selection (the mask's bounds unless floating, or the host's filter rectangle).
    [[nodiscard]] virtual bool readSelectionMask();
    /// Reads the document in tiles into the source bitmap and copies it into the result; when
    /// nothing reads the source after the render, the two are one bitmap (see `sourceBitmap`).
    [[nodiscard]] virtual bool readSourceImage();
    /// Starts the product's command on the processor's worker.
    [[nodiscard]] virtual bool startRender();
    /// With `inBackground`, renders first (the host's thread forwards progress and polls
    /// abort meanwhile); then writes the result back in tiles, blending through the mask.
    [[nodiscard]] virtual bool writeResult(bool inBackground);

    bool onStart(ProgressWatch* watch) override;
    bool onRange(int32_t total) override;
    bool onProgress(int32_t value) override;
    bool onArea(const Rect& area) override;
    void onFinish(VLE_ERROR_CODE result, uint32_t elapsedMs) override;

    /// Registers the Qt-backed system factories once per application object; later calls do
    /// nothing. The settings factory replaces the framework's.
    void registerQtFactories();

    /// Gives back the bitmaps and the processor, destroys the command factory and context
    /// and returns the image fields to "no image".
    void resetImageState();
    /// Makes the persistent settings on first use (a clone of a fresh context's tree), then
    /// loads them from the per-user store: stored values replace the tree's, and what the store
    /// lacks keeps the tree's value (not the parameter's default), and a stored value that is
    /// no number or not finite takes the parameter's declared default. The values are then
    /// normalised (`normalizeAppSettings`).
    void loadAppSettings();
    /// Brings the persistent settings' values into their limits as a render's context does
    /// (`normalizeSettings`), so that what is recorded from them is what is rendered.
    void normalizeAppSettings();
    /// Copies the persistent settings' values into `target`; nothing when either is missing.
    void linkAppSettings(Settings* target);
    /// The persistent settings, or null before the first `loadAppSettings`.
    Settings* appSettings() const { return m_appSettings; }

    /// The image state lives from the host image's setup to the end of that Start: its
    /// bitmaps take their pixels from the host's buffers, which are the host's again after the
    /// call. Null outside.
    /// The source is the result itself when the render converts in place.
    const DIBitmap* sourceBitmap() const { return m_sourceBitmap; }
    const DIBitmap* maskBitmap() const { return m_maskBitmap; }
    DIBitmap* resultBitmap() const { return m_resultBitmap; }
    /// The document's pixel format as the host holds it (colour model, depth, transparency),
    /// which the bitmaps above need not share: they are in the format the product renders in.
    /// A new component the caller disposes of; null without an image.
    PixelFormat* newDocumentFormat() const
    {
        return m_imageMode == VLE_DIB_MODE_NONE ? nullptr : makeTileFormat();
    }

protected:
    /// Normalises a tree of the product's settings in place (clamps, rounding, a non-finite
    /// value to its default), as the product's command context does before a render; the
    /// structure stays. This base does nothing.
    virtual void normalizeSettings(Settings& settings);

    /// The module's fixed version (major, minor, build, revision). False when the module
    /// carries none. The build compiles the project's version into the library as the text
    /// `VL_PLUGIN_VERSION` ("1.1.9.0"), which stands in for a version resource.
    [[nodiscard]] virtual bool readModuleVersion(uint16_t version[4]);

    VLE_DIB_MODE m_imageMode = VLE_DIB_MODE_NONE;
    uint8_t m_bitDepth = 8;
    /// Host planes exchanged, the transparency plane included.
    uint8_t m_planeCount = 0;
    bool m_hasTransparency = false;
    bool m_hasMask = false;
    /// Right and bottom exclusive.
    Rect m_imageRect;
    /// Its top-left is the origin of the write-back.
    Rect m_resultRect;
    /// The mask's selected area; the image rectangle without a mask.
    Rect m_workingRect;
    DIBitmap* m_sourceBitmap = nullptr;
    DIBitmap* m_maskBitmap = nullptr;
    DIBitmap* m_resultBitmap = nullptr;
    bool m_startSeen = false; // for serveAgainAfterMemoryError
    bool m_stoppedBeforeStart = false;
    /// The host's Start shows the window, whose renders read the source again.
    bool m_keepSource = false;
    SysComponentFactory* m_cmdFactory = nullptr;
    VLBaseCmdContext* m_cmdContext = nullptr;
    DIBCmdProcessor* m_cmdProcessor = nullptr;
    // A background render's state, written by the worker and read by the host's thread. No lock
    // is held across the run: the host's thread waits on the condition with a timeout.
    std::atomic<int32_t> m_progressTotal { 0 };
    std::atomic<int32_t> m_progressCurrent { 0 };
    std::atomic<bool> m_renderFinished { false };
    std::atomic<bool> m_renderCancelled { false };
    std::atomic<VLE_ERROR_CODE> m_renderCode { VLE_SUCCESS };
    std::mutex m_renderSignalMutex;
    std::condition_variable m_renderSignal;
    Settings* m_appSettings = nullptr;
    std::atomic<bool> m_resultReady { false };

private:
    /// Waits for the worker, forwarding progress and polling the host's abort; false when the
    /// render did not finish with success (the host result says why).
    [[nodiscard]] bool waitForRender();
    /// The processing and the host-tile pixel formats of the document; null when not made.
    PixelFormat* makeProcessingFormat() const;
    PixelFormat* makeTileFormat() const;
    [[nodiscard]] bool writeBack();

    bool m_selectionEmpty = false;
    bool m_qtFactoriesRegistered = false;
    bool m_versionRead = false;
    char m_shortVersion[128] = {};
    char m_fullVersion[128] = {};
};

} // namespace VL
