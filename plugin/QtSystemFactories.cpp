/*
 * Allocates the four Qt-backed factories in turn and passes each to the application; one failed
 * allocation does not stop the later ones.
 */
#include "QtSystemFactories.h"

#include "VLBaseApp.h"

#include <new>

namespace VL {

namespace {

    template <class Factory> void registerNew(VLBaseApp& app)
    {
        // The nothrow form gives null when memory runs out, which the check below relies on.
        Factory* factory = new (std::nothrow) Factory;
        if (factory == nullptr) {
            app.setLastError(VLE_ALLOC_ERROR, nullptr);
            return;
        }
        app.registerFactory(factory);
    }

} // namespace

void VL_RegisterQtFactories(VLBaseApp& app)
{
    registerNew<Qt_VLMutexFactory>(app);
    registerNew<Qt_VLThreadFactory>(app);
    registerNew<Qt_VLTimeFactory>(app);
    registerNew<Qt_VLSettingsFactory>(app);
}

} // namespace VL
