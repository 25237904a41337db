#include "PSHostDialog.h"

#include "OXHostInterface.h"
#include "PSHostCallState.h"
#include "PSMemAllocator.h"
#include "UI_Qt.h"
#include "VLApplication.h"

namespace VL {

namespace {

    UI_Qt* g_ui = nullptr;
    uint8_t g_accepted = 0;

    /// The host's window from the first member of a record's platform data; null without.
    void* hostWindow(const OXPlatformData* platform)
    {
        return platform != nullptr ? reinterpret_cast<void*>(platform->hwnd) : nullptr;
    }

} // namespace

uint8_t runHostDialog(UI_Qt* ui)
{
    g_ui = ui;
    g_accepted = 0;
    if (g_ui != nullptr) {
        // The window's objects and the pools and caches they grow live by the event loop's
        // rules, not the host call's: none of them may hold a host buffer.
        const PSMemAllocator::HeapOnlyScope heapOnly;
        const FilterRecord* record = hostFilterRecord();
        Application* app = VL_GetApplication();
        g_ui->runPluginSession(nullptr, hostWindow(record ? record->platformData : nullptr),
            app != nullptr ? app->getApplicationName() : "", &g_accepted);
    }
    setHostResult(0);
    if (g_accepted == 0)
        setHostResult(OX_RESULT_USER_CANCELLED);
    return g_accepted;
}

int runHostAboutDialog(UI_Qt* ui)
{
    g_ui = ui;
    if (g_ui == nullptr)
        return 1;
    const PSMemAllocator::HeapOnlyScope heapOnly;
    const PSHostCallState& state = hostCallState();
    const auto* about = state.selector == OX_SELECTOR_ABOUT
        ? static_cast<const AboutRecord*>(state.record)
        : nullptr;
    return g_ui->runAboutSession(nullptr, hostWindow(about ? about->platformData : nullptr));
}

} // namespace VL
