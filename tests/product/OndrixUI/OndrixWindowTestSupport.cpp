#include "OndrixWindowTestSupport.h"

#include "AutoQSettings.h"
#include "CentralWidget.h"
#include "CmdExecutionManager.h"
#include "DIBitmap.h"
#include "OndrixUI_Qt.h"
#include "PixelFormat.h"
#include "StatusFrameOX.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLDibView.h"
#include "VLPluginMainWnd.h"
#include "VLPresetManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace VL::Test {

namespace {

    /// An RGB picture whose samples follow the position, so that a preview of it is not flat;
    /// with `alpha`, its left half transparent and its right half opaque.
    DIBitmap* makePicture(int width, int height, bool alpha)
    {
        SysCompAutoPtr<PixelFormat> format(
            VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 8, alpha, false, true));
        DIBitmap* dib = VL_CreateDIB(Size(width, height), format, nullptr, nullptr, 0, true);
        const int channels = alpha ? 4 : 3;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = dib->pixelAddress(y, 0);
            // Samples wrap at 256: sample 200 of row 50 is 300 % 256 = 44.
            for (int x = 0; x < width * channels; ++x)
                row[x] = uint8_t((x + 2 * y) % 256);
            // Runs after the fill because it overwrites every fourth sample. For an odd width the
            // right half is the larger: of 5 pixels, 0 and 1 are transparent, 2 to 4 opaque.
            if (alpha)
                for (int x = 0; x < width; ++x)
                    row[x * 4 + 3] = x < width / 2 ? 0 : 255;
        }
        return dib;
    }

} // namespace

WindowTestApp::WindowTestApp(int width, int height, bool alpha)
{
    m_imageMode = VLE_DIB_MODE_RGB;
    m_planeCount = alpha ? 4 : 3;
    m_hasTransparency = alpha;
    m_imageRect = m_resultRect = m_workingRect = Rect(0, 0, width, height);
    m_sourceBitmap = makePicture(width, height, alpha);
    m_resultBitmap = makePicture(width, height, alpha);
}

// Returns a fresh new[] array on each call and keeps no pointer to it, so releasing it falls to
// the receiver. The extra element holds the terminator; an empty folder gives an empty string, not
// null.
wchar_t* WindowTestApp::appDataFolder()
{
    const std::wstring text = dataFolder.toStdWString();
    auto* copy = new wchar_t[text.size() + 1];
    std::wmemcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

VLPluginMainWndParams productParams()
{
    VLPluginMainWndParams params(QSize(1024, 700), QStringLiteral("Ondrix"));
    OndrixUI_Qt::instance().adjustMainWndParams(params);
    return params;
}

void OndrixWindowFixture::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    // setPath affects only settings objects created after it, so it must come before the first
    // AutoQSettings here.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.filePath("store"));
    AutoQSettings().clear();
    m_asker = std::make_unique<ScriptedAsker>();
    m_app = std::make_unique<WindowTestApp>(160, 100);
    m_app->dataFolder = m_home.filePath(QStringLiteral("data"));
    VL_SetWindowApplication(m_app.get());
}

void OndrixWindowFixture::TearDown()
{
    // The window goes while its application still exists, and the global pointer is cleared before
    // the object behind it is freed.
    dropWindow();
    VL_SetWindowApplication(nullptr);
    m_app.reset();
    m_asker.reset();
}

// Swaps the application for one with another picture size, keeping the data folder. It leaves an
// existing window as it is, so call it before make or open.
void OndrixWindowFixture::usePicture(int width, int height, bool alpha)
{
    VL_SetWindowApplication(nullptr);
    const QString data = m_app->dataFolder;
    m_app = std::make_unique<WindowTestApp>(width, height, alpha);
    m_app->dataFolder = data;
    VL_SetWindowApplication(m_app.get());
}

OndrixMainWnd& OndrixWindowFixture::make(const VLPluginMainWndParams& params)
{
    // reset deletes a previous window only after the new one has been created; call dropWindow
    // first when a test needs a second window.
    m_window.reset(
        static_cast<OndrixMainWnd*>(OndrixUI_Qt::instance().createMainWindow(params, nullptr)));
    // A fatal ASSERT needs a void function, and this one returns a reference.
    EXPECT_TRUE(m_window->isBuilt());
    return *m_window;
}

OndrixMainWnd& OndrixWindowFixture::open(const VLPluginMainWndParams& params)
{
    make(params);
    m_window->initWindow();
    m_window->initPresetPreviews();
    m_window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    return *m_window;
}

void OndrixFreshGalleriesFixture::SetUp()
{
    OndrixWindowFixture::SetUp();
    const QString galleries = VLPresetManager::userFolder(PresetKindGallery, false);
    // QDir takes an empty path as the working directory, which would then be deleted recursively.
    if (!galleries.isEmpty()) {
        ASSERT_TRUE(QDir(galleries).removeRecursively());
    }
}

void OndrixWindowFixture::dropWindow()
{
    // A test may already have dropped its window when TearDown calls this again.
    if (m_window == nullptr)
        return;
    if (CmdExecutionManager* manager = m_window->getExecutionManager())
        // A render that is not running has nothing to abort.
        manager->abortCommand();
    m_window.reset();
}

::testing::AssertionResult OndrixWindowFixture::waitForIdle(int timeoutMs)
{
    const Rect all = m_app->resultBitmap()->getDibRect();
    const QRect whole(all.left(), all.top(), all.width(), all.height());
    // Finished: nothing runs and the whole destination holds the current settings' result. A
    // settings change empties the valid area at once, before its delayed render starts.
    CmdExecutionManager* manager = nullptr;
    const bool finished = QTest::qWaitFor(
        [&] {
            // Fetched anew on each poll, so a manager that appears during the wait is picked up.
            manager = m_window->getExecutionManager();
            return manager != nullptr && !manager->isRunning() && manager->validArea() == whole;
        },
        timeoutMs);
    if (!finished) {
        if (manager == nullptr)
            return ::testing::AssertionFailure() << "waited for a render: the window has none";
        const QRect valid = manager->validArea();
        return ::testing::AssertionFailure()
            << "waited for the render to finish: " << (manager->isRunning() ? "it runs, " : "")
            << "valid " << valid.width() << "x" << valid.height() << " at " << valid.x() << ","
            << valid.y() << " of " << whole.width() << "x" << whole.height();
    }
    // Delivered: the worker posts the finished render's reports to the window while it holds
    // the manager's lock, which `autoProc` takes (with no strip left it starts nothing): once
    // it returns, every report is posted, and the posted events deliver them.
    manager->autoProc();
    QCoreApplication::sendPostedEvents();
    // The last report enables the status frame's OK.
    QPushButton* ok = m_window->centralPanel()->statusFrame()->okButton();
    // This wait has its own full timeout: with 5000 ms the whole call can take about 10 seconds.
    if (!QTest::qWaitFor([&] { return ok->isEnabled(); }, timeoutMs))
        return ::testing::AssertionFailure() << "the render finished but OK stays disabled";
    return ::testing::AssertionSuccess();
}

// Splits the middle row of `area` into runs of equal colour and lists the distinct colours in
// ascending order, then the distinct run widths. Runs of 5 dark, 8 light, 8 dark and 3 light
// pixels give the two colours and "8". `area` must lie within `shot`.
QString checkerAlong(const QImage& shot, const QRect& area)
{
    std::vector<std::pair<QRgb, int>> runs;
    const int y = area.center().y();
    for (int x = area.left(); x <= area.right(); ++x) {
        const QRgb c = shot.pixel(x, y) & 0xFFFFFFu;
        if (!runs.empty() && runs.back().first == c)
            ++runs.back().second;
        else
            runs.emplace_back(c, 1);
    }
    if (runs.size() < 3)
        return QStringLiteral("no squares");
    std::set<QRgb> colours;
    std::set<int> widths;
    for (size_t i = 0; i < runs.size(); ++i) {
        colours.insert(runs[i].first);
        // The first and last runs may be cut by the area's edge, so their widths don't count.
        if (i > 0 && i + 1 < runs.size())
            widths.insert(runs[i].second);
    }
    QStringList told;
    for (QRgb c : colours)
        told << QColor(c).name();
    for (int w : widths)
        told << QString::number(w);
    return told.join(QLatin1Char(' '));
}

QString viewChecker(VLDibView& view)
{
    const QRect picture = view.pictureRect(1).toRect();
    // Stays inside the left half, which usePicture makes transparent when given alpha. A picture
    // 160 wide starting at x = 10 is read from 12 to 85, short of the half's last column, 89.
    const QRect transparent(
        picture.left() + 2, picture.top() + 2, picture.width() / 2 - 6, picture.height() - 4);
    return checkerAlong(view.grab().toImage(), transparent);
}

} // namespace VL::Test
