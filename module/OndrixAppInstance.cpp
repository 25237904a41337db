// The plug-in module's application accessor. Only the module compiles this file: test
// programs link their own application.

#include "OndrixApp.h"
#include "OndrixUI_Qt.h"

#include "OXPluginModule_p.h"

#include <new>

namespace VL {

namespace {

    alignas(OndrixApp) unsigned char g_storage[sizeof(OndrixApp)];
    /// Set before the object is built: calls that its construction makes (the memory
    /// manager asks for its mutex) get the object under construction.
    OndrixApp* g_app = nullptr;

    struct AppDestroyer {
        ~AppDestroyer() { g_app->~OndrixApp(); }
    };

} // namespace

VLBaseApp* appInstance()
{
    // A program that uses the exported framework before any entry call gets a loaded module:
    // the first use runs the load sequence, whose own uses (on its thread) build the object.
    if (!OX_ModuleLoadingOnThisThread())
        OX_EnsureModuleLoaded();
    if (g_app == nullptr) {
        g_app = reinterpret_cast<OndrixApp*>(g_storage);
        new (g_storage) OndrixApp;
        // The product's windows: the product library below them cannot name them itself.
        g_app->setUserInterface(&OndrixUI_Qt::instance());
        // Registered once the object exists, so that statics made later (which may give
        // components back) are destroyed before it.
        static AppDestroyer destroyer;
    }
    return g_app;
}

} // namespace VL
