#pragma once
// The pooled factories of the plug-in's Qt-backed system components.

#include "Qt_VLMutex.h"
#include "Qt_VLSettings.h"
#include "Qt_VLThread.h"
#include "Qt_VLTime.h"
#include "TBaseFactory.h"

namespace VL {

class VLBaseApp;

using Qt_VLMutexFactory = TBaseFactory<Qt_VLMutex, VLC_MUTEX, 100, 0>;
using Qt_VLThreadFactory = TBaseFactory<Qt_VLThread, VLC_THREAD, 10, 0>;
using Qt_VLTimeFactory = TBaseFactory<Qt_VLTime, VLC_TIME, 10, 0>;
using Qt_VLSettingsFactory = TBaseFactory<Qt_VLSettings, VLC_SETTINGS, 30, 0>;

/// Registers a new factory of each with `app`, in the order mutex, thread, time, settings; the
/// settings factory takes the slot of the framework's. A factory that cannot be allocated
/// records VLE_ALLOC_ERROR with the application and is skipped. Not guarded: the plug-in
/// application calls it once per load.
void VL_RegisterQtFactories(VLBaseApp& app);

} // namespace VL
