#include "ModuleServices.h"

#include "OXHostInterface.h"
#include "PSSuiteHolder.h"
#include "VLErrors.h"

#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace VL {

namespace {

    std::atomic<void*> g_moduleHandle { nullptr };

    /// The text in a new array of `capacity` characters; null when empty or too long.
    wchar_t* newArray(const std::wstring& text, size_t capacity)
    {
        if (text.empty() || text.size() >= capacity)
            return nullptr;
        wchar_t* array = new wchar_t[capacity];
        text.copy(array, text.size());
        array[text.size()] = L'\0';
        return array;
    }

    /// Where the code of this module was loaded from, with the loader's view of it.
    bool moduleInfo(Dl_info& info)
    {
        return dladdr(reinterpret_cast<const void*>(&moduleInfo), &info) != 0;
    }

    std::wstring modulePath()
    {
        Dl_info info {};
        if (!moduleInfo(info))
            return {};
        // The loader names a library as it was asked for (perhaps relatively) and the program
        // by its invocation name; the canonical path is absolute in both cases.
        const char* name = info.dli_fname != nullptr && *info.dli_fname != '\0' ? info.dli_fname
                                                                                : "/proc/self/exe";
        char resolved[PATH_MAX];
        if (realpath(name, resolved) == nullptr)
            return {};
        return QFile::decodeName(resolved).toStdWString();
    }

} // namespace

wchar_t* VL_ModuleFileName() { return newArray(modulePath(), kModuleFileNameCapacity); }

wchar_t* VL_ModuleFolder()
{
    std::wstring path = modulePath();
    if (path.size() >= kModuleFileNameCapacity)
        return nullptr;
    size_t cut = path.rfind(L'\\');
    if (cut == std::wstring::npos)
        cut = path.rfind(L'/');
    if (cut == std::wstring::npos)
        return nullptr;
    path.resize(cut);
    if (path.empty()) // a module in the root folder
        path = L"/";
    return newArray(path, kModuleFileNameCapacity);
}

wchar_t* VL_AppDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return newArray(folder.toStdWString(), kAppDataFolderCapacity);
}

void VL_StoreModuleHandle()
{
    Dl_info info {};
    if (moduleInfo(info))
        g_moduleHandle.store(info.dli_fbase, std::memory_order_release);
}

void* VL_ModuleHandle() { return g_moduleHandle.load(std::memory_order_acquire); }

void* VL_ModuleHandle(const void* pluginRef)
{
    if (pluginRef == nullptr)
        return VL_ModuleHandle();
    constexpr const char* source = "plugin/ModuleServices";
    const auto* access = static_cast<const OXAccessSuite*>(accessSuiteHolder().acquire());
    if (access->getPluginAccess == nullptr || access->getAccessInfo == nullptr)
        VL_Throw(VLE_NOT_READY, "The host's access suite is incomplete.", source, __LINE__);
    const void* pluginAccess = nullptr;
    if (const int32_t code = access->getPluginAccess(pluginRef, &pluginAccess); code != 0)
        VL_Throw(VLE_ERROR_CODE(code), "The host gave no access to the plug-in.", source, __LINE__);
    OXPlatformAccessInfo info {};
    if (const int32_t code = access->getAccessInfo(pluginAccess, &info); code != 0)
        VL_Throw(VLE_ERROR_CODE(code), "The host gave no access information.", source, __LINE__);
    void* handle = info.resourceAccess != nullptr ? info.resourceAccess : info.defaultAccess;
    // An empty answer keeps the handle that loading stored.
    if (handle == nullptr)
        VL_Throw(VLE_NO_RESOURCE, "The host named no module.", source, __LINE__);
    g_moduleHandle.store(handle, std::memory_order_release);
    return handle;
}

} // namespace VL
