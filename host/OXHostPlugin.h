#pragma once
// A plug-in shared object loaded with dlopen: its `PluginMainDll` entry and the optional
// `InitModule` / `UninitModule` exports, which the host calls after loading and before
// unloading.

#include "OXHostInterface.h"

#include <string>

/// One loaded plug-in module. Owned by `OXHost`; unloads on destruction.
class OXHostPlugin {
public:
    OXHostPlugin() = default;
    ~OXHostPlugin();
    OXHostPlugin(const OXHostPlugin&) = delete;
    OXHostPlugin& operator=(const OXHostPlugin&) = delete;

    /// Loads the module and finds its entry; false with `error` set when either fails.
    [[nodiscard]] bool load(const std::string& path, std::string& error);
    void unload();
    bool isLoaded() const { return m_module != nullptr; }

    OXPluginMainProc entry() const { return m_entry; }
    /// Any other export of the module, or null.
    void* symbol(const char* name) const;

private:
    void* m_module = nullptr;
    OXPluginMainProc m_entry = nullptr;
};
