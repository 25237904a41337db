#pragma once
// The application interface and its accessors. Framework code reaches the module's single
// application object only through `appInstance()`, which the final link supplies: the
// product in the plug-in, a small test application in the test programs. Code below the
// application base (the core and the component families) uses `VL_GetApplication()`, which
// needs only this interface.

#include "SysComponent.h"
#include "TUid.h"

namespace VL {

class SysComponentFactory;
class VLMemoryManager;

/// Operations of the application object; `VLBaseApp` implements the component registry.
class Application {
public:
    virtual const char* getOrganizationName() = 0;
    virtual const char* getApplicationName() = 0;
    /// Long form when `full`; null when there is no version text.
    virtual const char* getVersion(bool full) = 0;
    virtual const char* getHomePage() = 0;
    virtual const char* getSupportPage() = 0;
    virtual const char* getLegalNotice() = 0;
    /// Null when stopped or when the kind has no factory; throws VLSysException otherwise.
    virtual SysComponent* instantiate(const ComponentCreationParams* params) = 0;
    /// VLE_DISPOSED on success, VLE_NOT_READY when stopped, VLE_BAD_ARGUMENT for null or a kind
    /// without factory.
    virtual VLE_ERROR_CODE dispose(SysComponent* component) = 0;
    /// Takes ownership of the factory.
    virtual void registerFactory(SysComponentFactory* factory) = 0;
    virtual void Sys_ReservedHook() = 0;
    virtual void Sys_RegisterExternalFactories() = 0;
    virtual void Sys_RegisterExternalRowFilters() = 0;
    virtual void Sys_LoadResources() = 0;
    /// A resource by identifier, or null; it may be valid only until the calling thread's next
    /// lookup, so callers copy what they keep.
    virtual void* Sys_GetResource(const TUid<16>& id) = 0;
    /// Data by name, or null; it lives as long as the application.
    virtual void* Sys_GetResource(const char* name) = 0;
    /// May be null.
    virtual VLMemoryManager* getMemoryManager() = 0;
    virtual void Sys_VarArgsHook(int first, ...) = 0;
    virtual void setLastError(VLE_ERROR_CODE code, const SysComponent* source) = 0;
    virtual VLE_ERROR_CODE Sys_GetLastError() const = 0;

protected:
    Application() = default;
    ~Application() = default;
};

class VLBaseApp;

/// The module's application object; built on first call, never null.
VLBaseApp* appInstance();

/// `appInstance()` seen through its interface; supplied with the application base.
Application* VL_GetApplication();

} // namespace VL
