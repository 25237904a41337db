#pragma once
// What the main window's tests share: a plug-in application over two small grey images that
// renders with the execution tests' fake command (every pixel x + 10 y + 1000 "Offset"), a
// settings panel with one spin box on "Offset", and a window that lays out its view and that
// panel the way a product's window does.

#include "TestScreenshots.h"
#include "BaseControlsDlg.h"
#include "ExecutionTestSupport.h"
#include "VLPluginApp.h"
#include "VLPluginMainWnd.h"

#include <QSpinBox>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace VL::Test {

/// The plug-in application of the window tests; install it with `VL_SetWindowApplication`.
class TestPluginApp : public VLPluginApp {
public:
    explicit TestPluginApp(CommandScript& script, bool partial = true);

    const char* getOrganizationName() override { return "Vantorel Test"; }
    const char* getApplicationName() override { return "Test Filter"; }
    const char* getHomePage() override { return ""; }
    const char* getSupportPage() override { return ""; }
    const char* getLegalNotice() override { return ""; }
    SysComponentFactory* createCommandFactory() override;
    VLBaseCmdContext* createCmdContext() override;
    uint8_t runMainSession() override { return 0; }
    void showAbout() override { ++aboutRequests; }
    bool acceptsInputFormat(const PixelFormat&) override { return true; }
    const char* appPathValueName() override;
    wchar_t* appDataFolder() override;
    wchar_t* moduleFolder() override;

    /// A source with the test pattern and an empty destination; sizes may differ on purpose.
    void setImages(int width, int height, int destinationWidth = -1);

    int aboutRequests = 0;
    QString dataFolder = QStringLiteral("/data/user");
    QString moduleDir; ///< empty: no module folder
    std::string pathValueName; ///< empty: no value name

protected:
    bool readModuleVersion(uint16_t version[4]) override;

private:
    CommandScript& m_script;
    bool m_partial;
};

/// A panel with one spin box bound to "Offset"; it copies on its update timer like a product's.
class OffsetPanel : public BaseControlsDlg {
    Q_OBJECT

public:
    OffsetPanel(Settings* root, QWidget* parent);
    bool settingsToControls(Settings* tree) override;
    bool controlsToSettings(Settings* tree) override;
    QSpinBox* spin() const { return m_spin; }

private:
    QSpinBox* m_spin;
};

/// The framework window with a view, the tool bar, the progress bar, the panel and the grip.
class TestWindow : public VLPluginMainWnd {
    Q_OBJECT

public:
    using VLPluginMainWnd::VLPluginMainWnd;

    void initWindow() override;
    void prepareDocumentForSaving(bool* ready) override;

    OffsetPanel* panel() const { return m_panel; }
    QMutex& mutex() { return windowMutex(); }

    /// What `prepareDocumentForSaving` answers; false is the framework window's own answer.
    bool readyOnOk = false;
    int prepared = 0;

protected:
    QWidget* createControlsPanel() override;

private:
    OffsetPanel* m_panel = nullptr;
};

/// A record of a window of 400 x 300 pixels at least (the default frame margins added).
VLPluginMainWndParams testParams(const QString& title = QStringLiteral("Photo"));


/// An installed application with 120 x 90 images, an empty store of the test's own (test
/// programs run side by side), no installed preset answer or URL opener; `open` makes, builds
/// and shows the window.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Remakes the application (the images and the context's partial flag).
    void remakeApp(int width, int height, bool partial = true);
    TestWindow& open(const VLPluginMainWndParams& params = testParams());
    /// Stops the window's render, then deletes the window: the render's worker calls the
    /// window until it is stopped.
    void dropWindow();
    /// The window's settings keys in the store.
    QStringList storedKeys() const;

    QTemporaryDir m_storeDir;
    CommandScript m_script;
    std::unique_ptr<TestPluginApp> m_app;
    std::unique_ptr<TestWindow> m_window;
};

} // namespace VL::Test
