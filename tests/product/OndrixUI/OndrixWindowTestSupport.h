#pragma once
// What the product window's tests share: the product's application over a small RGB picture
// (installed as the windows' application), an empty per-user store of the test's own, and the
// product window made, built and shown as the runner does.

#include "OndrixApp.h"
#include "OndrixMainWnd.h"
#include "ScriptedAsker.h"
#include "VLPluginMainWndParams.h"

#include <QImage>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace VL {
class VLDibView;
}

namespace VL::Test {

/// The product's application with a source picture and a destination of the same size.
/// With `alpha` the picture has an alpha channel and its left half is transparent.
class WindowTestApp : public OndrixApp {
public:
    WindowTestApp(int width, int height, bool alpha = false);
    /// The user-data folder below the test's temporary folder.
    wchar_t* appDataFolder() override;

    QString dataFolder;
};

/// The record the product's factory makes for a window of 1024 x 700 pixels at least.
VLPluginMainWndParams productParams();

/// An installed application with a 160 x 100 picture and an empty store; `open` makes,
/// builds and shows the window. Questions go through the scripted asker.
class OndrixWindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// The application remade over a picture of that size (see `WindowTestApp`), installed;
    /// no window may be open.
    void usePicture(int width, int height, bool alpha);
    /// Made by the product's factory, not yet built.
    OndrixMainWnd& make(const VLPluginMainWndParams& params = productParams());
    /// Made, built and shown; waits until it is exposed.
    OndrixMainWnd& open(const VLPluginMainWndParams& params = productParams());
    /// Stops the window's render, then deletes the window.
    void dropWindow();
    /// Succeeds once the preview's render has finished over the whole picture, nothing runs,
    /// its reports have reached the window and the status frame's OK is enabled; fails naming
    /// what it waited for. The limit only keeps a broken render from hanging the test: a
    /// ThreadSanitizer build on a loaded machine takes tens of seconds for the first preview.
    ::testing::AssertionResult waitForIdle(int timeoutMs = 180000);

    QTemporaryDir m_home;
    std::unique_ptr<ScriptedAsker> m_asker;
    std::unique_ptr<WindowTestApp> m_app;
    std::unique_ptr<OndrixMainWnd> m_window;
};

/// The checker along the middle row of `area` as a user would tell it: its two colours and
/// the width of its squares, e.g. "#ffc0c0 #ffffff 32". The squares cut by the area's ends are
/// not measured (one whole square is enough); anything other than two colours in squares of one
/// width is told as found.
QString checkerAlong(const QImage& shot, const QRect& area);

/// The checker `view` shows behind the left half of its first picture (the transparent half
/// of a `WindowTestApp` picture with alpha), told as `checkerAlong` tells it.
QString viewChecker(VLDibView& view);

/// `OndrixWindowFixture` whose galleries folder is emptied first, so that the window installs
/// the built-in galleries afresh: the folder is the run's first window's, which tests before
/// this one may have changed.
class OndrixFreshGalleriesFixture : public OndrixWindowFixture {
protected:
    void SetUp() override;
};

} // namespace VL::Test
