#include "MainWindowTestSupport.h"

#include "DIBitmap.h"
#include "Settings.h"
#include "VLCreate.h"
#include "VLDibView.h"

#include "AutoQSettings.h"
#include "CmdExecutionManager.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTest>

#include <cstring>

#if defined(__SANITIZE_THREAD__)
// One definition for the whole test program, which every source's threads share.
// Qt is not built for ThreadSanitizer: a queued signal's event is allocated on the sending
// thread and freed on the receiving one, and a shown window's Qt threads share memory with
// the GUI thread, under Qt's own, unseen locking. Memory calls made inside Qt are left out;
// the code under test stays checked.
// The processed document shows an 8-bit RGB destination over the very pixels the render
// writes (the window's images share their bytes with the bitmaps): a paint during a render
// may read a row being written, and the area's report repaints it once written. That known
// overlap is left out too.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so\ncalled_from_lib:libQt6Gui.so\n"
           "called_from_lib:libQt6Widgets.so\nrace:VL::VLDibDocument::render\n";
}
#endif

namespace VL::Test {

namespace {

    wchar_t* newWideText(const QString& text)
    {
        if (text.isEmpty())
            return nullptr;
        auto* out = new wchar_t[size_t(text.size()) + 1];
        const int n = text.toWCharArray(out);
        out[n] = 0;
        return out;
    }

} // namespace

TestPluginApp::TestPluginApp(CommandScript& script, bool partial)
    : m_script(script)
    , m_partial(partial)
{
}

SysComponentFactory* TestPluginApp::createCommandFactory() { return new FakeCommandFactory; }

VLBaseCmdContext* TestPluginApp::createCmdContext() { return new FakeContext(m_script, m_partial); }

const char* TestPluginApp::appPathValueName()
{
    return pathValueName.empty() ? nullptr : pathValueName.c_str();
}

wchar_t* TestPluginApp::appDataFolder() { return newWideText(dataFolder); }

wchar_t* TestPluginApp::moduleFolder() { return newWideText(moduleDir); }

void TestPluginApp::setImages(int width, int height, int destinationWidth)
{
    resetImageState();
    m_sourceBitmap = VL_CloneDIB(*makeGreyImage(width, height, true), true);
    m_resultBitmap = VL_CloneDIB(
        *makeGreyImage(destinationWidth < 0 ? width : destinationWidth, height, false), true);
}

bool TestPluginApp::readModuleVersion(uint16_t version[4])
{
    const uint16_t fixed[4] = { 1, 1, 9, 0 };
    std::memcpy(version, fixed, sizeof(fixed));
    return true;
}

OffsetPanel::OffsetPanel(Settings* root, QWidget* parent)
    : BaseControlsDlg(root, parent)
    , m_spin(new QSpinBox(this))
{
    m_spin->setObjectName(QStringLiteral("offset"));
    m_spin->setRange(0, 60);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_spin);
    connect(m_spin, &QSpinBox::valueChanged, this, &OffsetPanel::resetTimer);
}

bool OffsetPanel::settingsToControls(Settings* tree)
{
    if (tree == nullptr)
        return false;
    const QSignalBlocker blocker(m_spin);
    m_spin->setValue(offsetOf(*tree));
    return true;
}

bool OffsetPanel::controlsToSettings(Settings* tree)
{
    if (tree == nullptr)
        return false;
    setOffset(*tree, m_spin->value());
    return true;
}

void TestWindow::initWindow()
{
    createViews();
    createToolBar();
    createProgressBar();
    loadSettings();
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    if (getView() != nullptr)
        layout->addWidget(getView(), 1);
    layout->addWidget(createControls());
    setCentralWidget(central);
    createSizeGrip();
}

void TestWindow::prepareDocumentForSaving(bool* ready)
{
    ++prepared;
    if (readyOnOk)
        *ready = true;
}

QWidget* TestWindow::createControlsPanel()
{
    m_panel = new OffsetPanel(getSettings(), this);
    connect(this, &TestWindow::commandSettingsUpdated, m_panel, &OffsetPanel::updateControls);
    return m_panel;
}

VLPluginMainWndParams testParams(const QString& title)
{
    VLPluginMainWndParams params(QSize(400 + 8 + 15, 300 + 25 + 32), title);
    params.splitMode = 1; // the processed picture only
    params.updateDelay = 5000; // panels copy when a test says so (OK, or a flush)
    return params;
}

void WindowFixture::SetUp()
{
    ASSERT_TRUE(m_storeDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_storeDir.path());
    AutoQSettings().clear();
    VLPluginMainWnd::setUrlOpener({});
    remakeApp(120, 90);
}

void WindowFixture::TearDown()
{
    m_script.release();
    dropWindow();
    VL_SetWindowApplication(nullptr);
    m_app.reset();
    VLPluginMainWnd::setUrlOpener({});
}

void WindowFixture::remakeApp(int width, int height, bool partial)
{
    dropWindow();
    VL_SetWindowApplication(nullptr);
    m_app = std::make_unique<TestPluginApp>(m_script, partial);
    if (width > 0)
        m_app->setImages(width, height);
    VL_SetWindowApplication(m_app.get());
}

TestWindow& WindowFixture::open(const VLPluginMainWndParams& params)
{
    m_window = std::make_unique<TestWindow>(params);
    m_window->initWindow();
    m_window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    return *m_window;
}

void WindowFixture::dropWindow()
{
    if (m_window != nullptr && m_window->getExecutionManager() != nullptr)
        m_window->getExecutionManager()->abortCommand();
    m_window.reset();
}

QStringList WindowFixture::storedKeys() const
{
    QStringList keys = AutoQSettings().allKeys();
    keys.sort();
    return keys;
}

} // namespace VL::Test
