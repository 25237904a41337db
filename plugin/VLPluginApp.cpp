#include "VLPluginApp.h"

#include "DIBCmdProcessor.h"
#include "DIBitmap.h"
#include "EffectRowFilters.h"
#include "ModuleServices.h"
#include "PSMemAllocator.h"
#include "Parameter.h"
#include "QtSystemFactories.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "SysComponentFactory.h"
#include "VLBaseCmdContext.h"
#include "VLCreate.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace VL {

namespace {

    template <typename T> void disposeAndClear(T*& component)
    {
        if (component != nullptr)
            VL_DisposeComponent(component);
        component = nullptr;
    }

    /// Calls `f` with a value of the type a parameter of type `type` holds; false for
    /// components and empty slots, which `f` does not see.
    template <typename F> bool withValueOfType(VLE_PARAMETER_TYPE type, F&& f)
    {
        switch (type) {
        case VLPT_INT:
            f(0);
            return true;
        case VLPT_INT64:
            f(0LL);
            return true;
        case VLPT_UINT:
            f(0U);
            return true;
        case VLPT_UINT64:
            f(0ULL);
            return true;
        case VLPT_FLOAT:
            f(0.0f);
            return true;
        case VLPT_DOUBLE:
            f(0.0);
            return true;
        case VLPT_BOOL:
            f(false);
            return true;
        case VLPT_STRING:
            f(static_cast<const char*>(nullptr));
            return true;
        case VLPT_SIZE:
            f(VLS_SIZE {});
            return true;
        case VLPT_POINT:
            f(VLS_POINT {});
            return true;
        case VLPT_RPOINT:
            f(VLS_RPOINT {});
            return true;
        case VLPT_RECT:
            f(VLS_RECT {});
            return true;
        case VLPT_COLOR:
            f(TRgbQuad<unsigned int> {});
            return true;
        case VLPT_RCOLOR:
            f(TRgbQuad<double> {});
            return true;
        default:
            return false;
        }
    }

    /// Makes every value and enabled flag of the subtree its own default.
    void valuesToDefaults(Settings& node)
    {
        node.setEnabled(node.isEnabled(false), true);
        for (Parameter* p = node.getNextParameter(nullptr); p; p = node.getNextParameter(p)) {
            withValueOfType(p->getType(), [p](auto value) {
                p->getValue(value, false);
                p->setValue(value, true);
            });
        }
        for (Settings* child = node.getNextChild(nullptr); child; child = node.getNextChild(child))
            valuesToDefaults(*child);
    }

    /// Takes the values and enabled flags of a tree of the same structure, leaving the
    /// defaults as they are.
    void copyValues(const Settings& from, Settings& to)
    {
        to.setEnabled(from.isEnabled(false), false);
        const Parameter* f = from.getNextParameter(nullptr);
        Parameter* t = to.getNextParameter(nullptr);
        for (; f && t; f = from.getNextParameter(f), t = to.getNextParameter(t)) {
            if (f->getType() != t->getType())
                continue;
            withValueOfType(f->getType(), [f, t](auto value) {
                f->getValue(value, false);
                t->setValue(value, false);
            });
        }
        const Settings* fc = from.getNextChild(nullptr);
        Settings* tc = to.getNextChild(nullptr);
        for (; fc && tc; fc = from.getNextChild(fc), tc = to.getNextChild(tc))
            copyValues(*fc, *tc);
    }

} // namespace

VLPluginApp::VLPluginApp()
    : VLBaseApp(&PSMemAllocator::instance())
{
    resetImageState();
}

VLPluginApp::~VLPluginApp()
{
    resetImageState();
    disposeAndClear(m_appSettings);
}

const char* VLPluginApp::getVersion(bool full)
{
    if (!m_versionRead) {
        m_versionRead = true;
        uint16_t v[4] = {};
        if (readModuleVersion(v)) {
            std::snprintf(m_shortVersion, sizeof m_shortVersion, "%d.%d", v[0], v[1]);
            std::snprintf(m_fullVersion, sizeof m_fullVersion, "%d.%d%d%d", v[0], v[1], v[2], v[3]);
        }
    }
    const char* text = full ? m_fullVersion : m_shortVersion;
    return text[0] != '\0' ? text : nullptr;
}

bool VLPluginApp::readModuleVersion(uint16_t version[4])
{
#ifdef VL_PLUGIN_VERSION
    unsigned parts[4] = {};
    if (std::sscanf(VL_PLUGIN_VERSION, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3])
        != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        version[i] = uint16_t(parts[i]);
    return true;
#else
    (void)version;
    return false;
#endif
}

void VLPluginApp::Sys_RegisterExternalFactories() { registerQtFactories(); }

void VLPluginApp::registerQtFactories()
{
    if (m_qtFactoriesRegistered)
        return;
    m_qtFactoriesRegistered = true;
    VL_RegisterQtFactories(*this);
}

void VLPluginApp::Sys_RegisterExternalRowFilters() { VL_RegisterEffectRowFilters(); }

wchar_t* VLPluginApp::appDataFolder() { return VL_AppDataFolder(); }

wchar_t* VLPluginApp::moduleFileName() { return VL_ModuleFileName(); }

wchar_t* VLPluginApp::moduleFolder() { return VL_ModuleFolder(); }

const char* VLPluginApp::appPathValueName() { return nullptr; }

VLE_DIB_MODE VLPluginApp::preferredColorModel() { return VLE_DIB_MODE_RGB; }

void VLPluginApp::setResultReady(bool ready) { m_resultReady.store(ready); }

bool VLPluginApp::isResultReady() { return m_resultReady.load(); }

void VLPluginApp::prepareHostContext() { }

void VLPluginApp::resetImageState()
{
    // The processor first: its worker may still run the factory's command on the context
    // and the bitmaps.
    disposeAndClear(m_cmdProcessor);
    disposeAndClear(m_sourceBitmap);
    disposeAndClear(m_maskBitmap);
    disposeAndClear(m_resultBitmap);
    delete m_cmdFactory;
    m_cmdFactory = nullptr;
    delete m_cmdContext;
    m_cmdContext = nullptr;
    m_imageMode = VLE_DIB_MODE_NONE;
    m_bitDepth = 8;
    m_planeCount = 0;
    m_hasTransparency = false;
    m_hasMask = false;
    m_imageRect = Rect(0, 0, 0, 0);
    m_resultRect = Rect(0, 0, 0, 0);
    std::srand(unsigned(std::time(nullptr)));
}

void VLPluginApp::loadAppSettings()
{
    if (m_appSettings == nullptr) {
        std::unique_ptr<VLBaseCmdContext> context(createCmdContext());
        const Settings* fresh = context ? context->getSettings() : nullptr;
        if (fresh != nullptr)
            m_appSettings = fresh->clone();
    }
    if (m_appSettings == nullptr)
        return;
    // The store's read gives a parameter its default where the store holds no value. Reading
    // into a copy whose defaults are its current values keeps those instead (the built-in
    // preset's on a first run); the values then come back without touching the defaults.
    SysCompAutoPtr<Settings> scratch(m_appSettings->clone());
    if (scratch.isNull())
        return;
    valuesToDefaults(*scratch);
    if (scratch->read(true) != VLE_SUCCESS)
        return;
    if (m_appSettings->isSameStructure(*scratch))
        copyValues(*scratch, *m_appSettings);
    else // the store holds another number of repeated groups: take its structure too
        m_appSettings->copy(*scratch);
}

void VLPluginApp::linkAppSettings(Settings* target)
{
    if (target != nullptr && m_appSettings != nullptr)
        target->copy(*m_appSettings);
}

} // namespace VL
