#include "VLStartup.h"

#include "CS_Scale.h"
#include "TBaseFactory.h"
#include "VLBaseApp.h"
#include "VLBaseCmdProcessor.h"
#include "VLBaseColor.h"
#include "VLBaseDIB.h"
#include "VLBaseDIBFileCodec.h"
#include "VLBaseIOCmdData.h"
#include "VLBaseIODataSpec.h"
#include "VLBasePalette.h"
#include "VLBaseParameter.h"
#include "VLBasePixFormatConverter.h"
#include "VLBasePixelFactory.h"
#include "VLBasePixelFormat.h"
#include "VLBasePixelInterpolatorFactory.h"
#include "VLBaseProgressWatch.h"
#include "VLBaseSettings.h"
#include "VLBaseSharedData.h"

#include <atomic>
#include <new>

namespace VL {

namespace {

    /// A factory from the ordinary free store; when it cannot be made the application
    /// records VLE_ALLOC_ERROR and the step is skipped.
    template <class Factory> void registerNew(VLBaseApp& app)
    {
        Factory* factory = nullptr;
        try {
            factory = new Factory;
        } catch (const std::bad_alloc&) {
            app.setLastError(VLE_ALLOC_ERROR, nullptr);
            return;
        }
        app.registerFactory(factory);
    }

    // The load order matters: a later factory of a kind replaces an earlier one. The full
    // order is: shared data, pixel format, colour, palette, pixel, pixel interpolator,
    // pixel-format converter, file codec, bitmap, parameter, settings, progress watch,
    // command processor, IODataSpec, IOCmdData. Each component adds its
    // line in its place.
    void registerFrameworkFactories(VLBaseApp& app)
    {
        registerNew<TBaseFactory<VLBaseSharedData, VLC_SHARED_DATA, 10, 1>>(app);
        registerNew<TBaseFactory<VLBasePixelFormat, VLC_PIXEL_FORMAT, 50, 0>>(app);
        registerNew<TBaseFactory<VLBaseColor, VLC_COLOR, 10, 0>>(app);
        registerNew<TBaseFactory<VLBasePalette, VLC_PALETTE, 10, 0>>(app);
        registerNew<VLBasePixelFactory>(app);
        registerNew<VLBasePixelInterpolatorFactory>(app);
        registerNew<TBaseFactory<VLBasePixFormatConverter, VLC_PIXEL_FORMAT_CONVERTER, 10, 0>>(app);
        registerNew<TBaseFactory<VLBaseDIBFileCodec, VLC_DIB_FILE_CODEC, 10, 0>>(app);
        registerNew<TBaseFactory<VLBaseDIB, VLC_DIBITMAP, 10, 0>>(app);
        registerNew<TBaseFactory<VLBaseParameter, VLC_PARAMETER, 100, 0>>(app);
        registerNew<TBaseFactory<VLBaseSettings, VLC_SETTINGS, 30, 0>>(app);
        registerNew<TBaseFactory<VLBaseProgressWatch, VLC_PROGRESS_WATCH, 10, 0>>(app);
        registerNew<TBaseFactory<VLBaseCmdProcessor, VLC_DIB_CMD_PROCESSOR, 10, 0>>(app);
        registerNew<TBaseFactory<VLBaseIODataSpec, VLC_IO_DATA_SPEC, 10, 1>>(app);
        registerNew<TBaseFactory<VLBaseIOCmdData, VLC_IO_CMD_DATA, 10, 1>>(app);
    }

    std::atomic<VL_RowFilterRegistration> g_rowFilterRegistration { nullptr };

    // After the factories and before the application's hooks, whose effect filters are
    // built from the built-in ones.
    void registerBuiltInRowFilters(VLBaseApp&)
    {
        if (const VL_RowFilterRegistration registration = g_rowFilterRegistration.load())
            registration();
    }

} // namespace

void VL_SetBuiltInRowFilterRegistration(VL_RowFilterRegistration registration)
{
    g_rowFilterRegistration.store(registration);
}

void VL_StartupApplication(VLBaseApp& app)
{
    // Conversion tables are complete before any component can run a conversion.
    VL_InitColorSpaceTables();
    registerFrameworkFactories(app);
    registerBuiltInRowFilters(app);
    app.Sys_RegisterExternalFactories();
    app.Sys_RegisterExternalRowFilters();
    app.Sys_LoadResources();
}

void VL_FrameworkStartup(VLBaseApp& app)
{
    static std::atomic<bool> started { false };
    if (started.exchange(true))
        return;
    VL_StartupApplication(app);
}

} // namespace VL
