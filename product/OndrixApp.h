#pragma once
// The product's application object: the plug-in application completed with the product's
// names and version, its command and command context, and the preparation of the context
// before a render in the host. The module's one instance is reached through `appInstance`,
// which only the plug-in module defines; test programs build their own where they need one.

#include "OndrixCmdContext.h"
#include "VLPluginApp.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace VL {

class RgbPattern_u32;
class UI_Qt;

/// Threads: `createCmdContext` and the settings link run on the host's or the GUI thread.
class OndrixApp : public VLPluginApp {
public:
    OndrixApp();
    /// Gives back the default-preset settings, then the plug-in application's state.
    ~OndrixApp() override;

    const char* getOrganizationName() override;
    const char* getApplicationName() override;
    /// The module's version texts; "1.190" (full) and "1.1" (short) when it carries none.
    const char* getVersion(bool full) override;
    const char* getHomePage() override;
    const char* getSupportPage() override;
    /// "Copyright (C) 2014-<this year> Ondrix. All rights reserved."
    const char* getLegalNotice() override;
    using VLBaseApp::Sys_GetResource;
    /// A copy of the colour pattern or gradient of the shared preset with this identifier
    /// (a pattern's copy shares its pixels); null for any other preset and for an unknown
    /// identifier. The copy is the calling thread's until its next call: the preset may
    /// change or go at any time on the GUI thread. Any thread.
    void* Sys_GetResource(const TUid<16>& id) override;

    /// "Application Path(x64)".
    const char* appPathValueName() override;
    /// A new `TBaseFactory<OndrixCmd,21,1,0>`.
    SysComponentFactory* createCommandFactory() override;
    /// A new context: declared defaults, then the built-in default preset's values (read on
    /// the first call), then this application's persistent settings, normalised.
    OndrixCmdContext* createCmdContext() override;
    /// The user interface the window sessions run; the module installs the product's, which
    /// this library does not link (its windows link this library). Null: no window.
    void setUserInterface(UI_Qt* ui);
    UI_Qt* userInterface() const { return m_ui; }
    /// The main window in the host's dialog (`runHostDialog`) of the installed user interface:
    /// 1 when the user accepted it; the host's result is then 0, else -128.
    uint8_t runMainSession() override;
    /// The About dialog over the open main window, or in the host's dialog without one;
    /// nothing without a user interface.
    void showAbout() override;
    /// RGB (mode 2 or 3) at 8 or 16 bits per channel.
    bool acceptsInputFormat(const PixelFormat& format) override;
    /// Renders in the host at viewing quality 3.
    void prepareHostContext() override;

    /// The rights notice for a given year.
    static std::string rightsNotice(int year);
    /// The settings read from the built-in default preset; null before the first context or
    /// when the preset could not be read.
    const Settings* defaultPresetSettings() const { return m_defaultPreset; }

protected:
    /// The parameter tree's normalisation (`OndrixParamTree::verifyParameters`).
    void normalizeSettings(Settings& settings) override;

private:
    void loadDefaultPreset();

    Settings* m_defaultPreset = nullptr;
    /// The colour source each thread was handed last.
    std::mutex m_handedOutMutex;
    std::map<std::thread::id, std::unique_ptr<RgbPattern_u32>> m_handedOut;
    UI_Qt* m_ui = nullptr;
    bool m_defaultPresetTried = false;
    std::string m_legalNotice;
};

} // namespace VL
