#include "OndrixApp.h"

#include "OndrixCmd.h"
#include "OndrixCmdContext.h"
#include "OndrixParamTree.h"

#include "EG_Preset.h"
#include "GenericPreset.h"
#include "GradientPreset.h"
#include "OXParams.h"
#include "PSHostDialog.h"
#include "PatternPreset.h"
#include "PixelFormat.h"
#include "Settings.h"
#include "TBaseFactory.h"
#include "UI_Qt.h"
#include "VLColorGradient.h"
#include "VLColorPattern.h"
#include "VLCreate.h"
#include "VLPluginMainWndBase.h"
#include "VLPresetManager.h"

#include <QDialog>
#include <QFile>
#include <QPointer>

#include <ctime>
#include <memory>
#include <utility>

namespace VL {

namespace {

    /// The preset kind of galleries, whose resource folder holds the built-in default.
    constexpr int kGalleryKind = 1;

    int currentYear()
    {
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        return local.tm_year + 1900;
    }

} // namespace

OndrixApp::OndrixApp() = default;

OndrixApp::~OndrixApp()
{
    // The copies' bitmaps go back while the application still takes components.
    m_handedOut.clear();
    if (m_defaultPreset != nullptr)
        VL_DisposeComponent(m_defaultPreset);
}

const char* OndrixApp::getOrganizationName() { return "Ondrix"; }

const char* OndrixApp::getApplicationName() { return "Ondrix"; }

const char* OndrixApp::getVersion(bool full)
{
    if (const char* version = VLPluginApp::getVersion(full))
        return version;
    return full ? "1.190" : "1.1";
}

const char* OndrixApp::getHomePage() { return "https://ondrix.example/"; }

const char* OndrixApp::getSupportPage() { return "https://ondrix.example/support/"; }

std::string OndrixApp::rightsNotice(int year)
{
    return "Copyright (C) 2014-" + std::to_string(year) + " Ondrix. All rights reserved.";
}

const char* OndrixApp::getLegalNotice()
{
    if (m_legalNotice.empty())
        m_legalNotice = rightsNotice(currentYear());
    return m_legalNotice.c_str();
}

void* OndrixApp::Sys_GetResource(const TUid<16>& id)
{
    // Colour resources are handed out as colour sources: the caller casts the answer to
    // RgbPattern_u32 and tells patterns from gradients by their class ids. The copy is made
    // while the registry holds the preset, which cannot go or drop its source meanwhile.
    std::unique_ptr<RgbPattern_u32> copy;
    SharedResource::withFound(
        SharedResource::uuidFromMemoryImage(id.bytes), [&copy](GenericPreset* preset) {
            if (auto* pattern = qobject_cast<PatternPreset*>(preset)) {
                if (const VLColorPattern* source = pattern->pattern())
                    copy = std::make_unique<VLColorPattern>(*source);
            } else if (auto* gradient = qobject_cast<GradientPreset*>(preset)) {
                if (const VLColorGradient* source = gradient->gradient())
                    copy = std::make_unique<VLColorGradient>(*source);
            }
        });
    RgbPattern_u32* answer = copy.get();
    std::unique_ptr<RgbPattern_u32> previous;
    {
        const std::lock_guard lock(m_handedOutMutex);
        previous = std::exchange(m_handedOut[std::this_thread::get_id()], std::move(copy));
    }
    return answer;
}

const char* OndrixApp::appPathValueName() { return "Application Path(x64)"; }

SysComponentFactory* OndrixApp::createCommandFactory()
{
    return new TBaseFactory<OndrixCmd, VLC_DIB_COMMAND, 1, 0>();
}

OndrixCmdContext* OndrixApp::createCmdContext()
{
    if (!m_defaultPresetTried) {
        m_defaultPresetTried = true;
        loadDefaultPreset();
    }
    // Linked through this object, which is the module's application in the plug-in and a
    // private one in tests.
    auto* context = new OndrixCmdContext(false, false, m_defaultPreset);
    linkAppSettings(context->getSettings());
    context->verifyParameters();
    return context;
}

void OndrixApp::normalizeSettings(Settings& settings)
{
    OndrixParamTree(&settings).verifyParameters();
}

void OndrixApp::loadDefaultPreset()
{
    QFile file(VLPresetManager::resourceFolder(kGalleryKind) + QStringLiteral("default"));
    if (!file.exists())
        return;
    OndrixCmdContext scratch;
    linkAppSettings(scratch.getSettings());
    scratch.verifyParameters();
    EG_Preset preset(scratch.getSettings(), nullptr);
    if (!preset.load(&file) || !preset.isValid() || preset.settings() == nullptr)
        return;
    if (Settings* copy = preset.settings()->clone()) {
        if (m_defaultPreset != nullptr)
            VL_DisposeComponent(m_defaultPreset);
        m_defaultPreset = copy;
    }
}

void OndrixApp::setUserInterface(UI_Qt* ui) { m_ui = ui; }

uint8_t OndrixApp::runMainSession() { return runHostDialog(m_ui); }

void OndrixApp::showAbout()
{
    VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    if (window == nullptr) {
        runHostAboutDialog(m_ui);
        return;
    }
    if (m_ui == nullptr)
        return;
    // The window may go while the dialog runs, and takes its children with it.
    const QPointer<QDialog> about(m_ui->createAboutDialog(window));
    if (about == nullptr)
        return;
    about->exec();
    delete about.data();
}

bool OndrixApp::acceptsInputFormat(const PixelFormat& format)
{
    const VLE_DIB_MODE mode = format.mode();
    const uint8_t depth = format.bitDepth();
    return (mode == VLE_DIB_MODE_RGB || mode == VLE_DIB_MODE_BGR) && (depth == 8 || depth == 16);
}

void OndrixApp::prepareHostContext()
{
    // A host run renders at the highest viewing quality: the host interface has no channel for
    // another one.
    if (auto* context = dynamic_cast<OndrixCmdContext*>(m_cmdContext))
        context->setQuality(kOXHighestViewingQuality);
}

} // namespace VL
