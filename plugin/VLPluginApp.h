#pragma once
// The framework's application class for a filter plug-in: the module's single application
// object derives from it (the product adds its names, command and windows).
//
// Threads: the settings link and the image state are used on the host's (or the GUI)
// thread; `setResultReady` may be called from a command processor's worker.

#include "VLBaseApp.h"
#include "VLGeometry.h"
#include "VLPixelEnums.h"
#include "W_Mutex.h"

#include <atomic>
#include <cstdint>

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
/// context.
class VLPluginApp : public VLBaseApp {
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

    /// Registers the Qt-backed system factories once per application object; later calls do
    /// nothing. The settings factory replaces the framework's.
    void registerQtFactories();

    /// Gives back the bitmaps and the processor, destroys the command factory and context
    /// and returns the image fields to "no image".
    void resetImageState();
    /// Makes the persistent settings on first use (a clone of a fresh context's tree), then
    /// loads them from the per-user store: stored values replace the tree's, and what the store
    /// lacks keeps the tree's value (not the parameter's default).
    void loadAppSettings();
    /// Copies the persistent settings' values into `target`; nothing when either is missing.
    void linkAppSettings(Settings* target);
    /// The persistent settings, or null before the first `loadAppSettings`.
    Settings* appSettings() const { return m_appSettings; }

    const DIBitmap* sourceBitmap() const { return m_sourceBitmap; }
    const DIBitmap* maskBitmap() const { return m_maskBitmap; }
    DIBitmap* resultBitmap() const { return m_resultBitmap; }
    /// The background render's context; null outside a background render.
    VLBaseCmdContext* hostCmdContext() const { return m_cmdContext; }

protected:
    /// The module's fixed version (major, minor, build, revision). False when the module
    /// carries none; this build reads the text `VL_PLUGIN_VERSION` ("1.1.9.0") when the
    /// library is compiled with one.
    virtual bool readModuleVersion(uint16_t version[4]);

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
    SysComponentFactory* m_cmdFactory = nullptr;
    VLBaseCmdContext* m_cmdContext = nullptr;
    DIBCmdProcessor* m_cmdProcessor = nullptr;
    uint32_t m_progressTotal = 0;
    uint32_t m_progressCurrent = 0;
    /// Guards the two progress fields between the worker and the host thread.
    W_Mutex m_appMutex;
    Settings* m_appSettings = nullptr;
    std::atomic<bool> m_resultReady { false };

private:
    bool m_qtFactoriesRegistered = false;
    bool m_versionRead = false;
    char m_shortVersion[128] = {};
    char m_fullVersion[128] = {};
};

} // namespace VL
