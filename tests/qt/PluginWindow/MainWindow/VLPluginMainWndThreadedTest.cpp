// The shown main window rendering with the fake command on the execution manager's worker:
// what its listener callbacks emit and set, how OK, Cancel, Escape and the close button treat
// a running render and the settings, the undo keys and the window mutex, and a screenshot.

#include "MainWindowTestSupport.h"

#include "AutoQSettings.h"
#include "CmdExecutionManager.h"
#include "DIBitmap.h"
#include "GenericPresetModel.h"
#include "ImageLoupe.h"
#include "ModalAsker.h"
#include "OndrixApp.h"
#include "PixelFormat.h"
#include "ScriptedAsker.h"
#include "Settings.h"
#include "SharedImage.h"
#include "SpecialFiles.h"
#include "SysCompAutoPtr.h"
#include "ToolBar_Tools.h"
#include "VLCreate.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "VLDibView.h"
#include "VLGeometry.h"
#include "VLPresetManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSizeGrip>
#include <QStringEncoder>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace VL {
namespace vl_plugin_main_wnd_threaded_test {

    using VL::Test::fakeValue;
    using VL::Test::offsetOf;
    using VL::Test::setOffset;
    using VL::Test::testParams;

    /// The window's signals as the GUI thread receives them.
    struct Heard {
        // Signals the window emits while starting a render. Like the other counters it grows until
        // a test assigns an empty `Heard`, so a test that counts one render clears the record
        // first.
        int started = 0;
        int resets = 0;
        // The argument of each `commandFinished`, in the order heard: true for a render that
        // reached its end, false for one that was stopped. The size doubles as the counter
        // `waitFinished` waits on.
        std::vector<bool> finished;
        int settingsUpdated = 0;
        int submitted = 0;
        std::vector<QRect> areas;

        // Connects through `context`, so a signal emitted on the worker is queued to the thread
        // `context` lives in and the fields need no lock. The price is that nothing is counted
        // until that thread runs its event loop. Calling this twice for one window would count its
        // signals twice.
        void listen(VLPluginMainWnd& window, QObject& context)
        {
            QObject::connect(
                &window, &VLPluginMainWnd::commandStarted, &context, [this] { ++started; });
            QObject::connect(
                &window, &VLPluginMainWnd::progressReset, &context, [this] { ++resets; });
            QObject::connect(&window, &VLPluginMainWnd::commandFinished, &context,
                [this](bool whole) { finished.push_back(whole); });
            QObject::connect(&window, &VLPluginMainWnd::commandSettingsUpdated, &context,
                [this] { ++settingsUpdated; });
            QObject::connect(&window, &VLPluginMainWnd::commandSettingsSubmitted, &context,
                [this] { ++submitted; });
            // The signal's second argument is dropped: the tests look at the areas alone.
            QObject::connect(&window, &VLPluginMainWnd::dibAreaUpdated, &context,
                [this](const QRect& area, bool) { areas.push_back(area); });
        }
    };

    // Adds a signal recorder to the window fixture. The window itself belongs to the base class,
    // whose members are destroyed after these, so `m_context` cuts the connections before
    // `m_heard` could be written to by a window that is still there.
    class VLPluginMainWndThreadedTest : public VL::Test::WindowFixture {
    protected:
        /// Opens the window and waits until its first render (started when the view was shown)
        /// was heard to its end.
        VL::Test::TestWindow& openRendered(const VLPluginMainWndParams& params = testParams())
        {
            VL::Test::TestWindow& window = open(params);
            // The counts of the first render stay in `m_heard` on return. A test that wants the
            // numbers of its own render alone has to clear them.
            m_heard.listen(window, m_context);
            // Heard to its end: the finish and the reset after it (signals arrive queued).
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !m_heard.finished.empty() && m_heard.resets >= 2 && idle(); }));
            // A wait that timed out is recorded as a failure but does not end the test: the ASSERT
            // macros return without a value, which a function returning a reference cannot do.
            return window;
        }
        // False without a window too, so a wait on this cannot succeed after `dropWindow`.
        bool idle() const { return m_window != nullptr && !m_window->isCommandRunning(); }
        /// Waits until the window heard `count` finishes.
        bool waitFinished(size_t count)
        {
            // `qWaitFor` runs the event loop while it polls, which is what delivers the queued
            // signals. `count` includes finishes heard earlier, unless `m_heard` was cleared.
            return QTest::qWaitFor([&] { return m_heard.finished.size() >= count; });
        }
        // Reads the processed document's bitmap directly (`getDocument(true)` would be the
        // original). The render writes on another thread, so call this once the render has ended.
        int processedValue(int x, int y) const
        {
            return VL::Test::pixelAt(*m_window->getDocument(false)->activeLayer()->getDib(), x, y);
        }

        QObject m_context;
        Heard m_heard;
    };

    TEST_F(VLPluginMainWndThreadedTest, AWholeRenderShowsAndMakesTheResultReady)
    {
        VL::Test::TestWindow& window = openRendered();
        // Assigning a fresh `Heard` leaves the connections intact: the lambdas captured the
        // address of `m_heard`, which does not change.
        m_heard = {};
        // The first render already made the result ready. Taking that back means the check below
        // can only pass through the render started here.
        m_app->setResultReady(false);
        setOffset(*window.getSettings(), 15);
        window.executeForced();
        ASSERT_TRUE(waitFinished(1));
        // The finish and the reset after it are separate signals, so having heard the finish does
        // not mean that the second reset has arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_heard.resets >= 2; }));
        EXPECT_EQ(m_heard.finished, std::vector<bool> { true });
        EXPECT_EQ(m_heard.started, 1);
        EXPECT_TRUE(m_app->isResultReady());
        // The fake command's output depends on position and offset, so a match at (5, 7) with
        // offset 15 shows that the new settings were used and not those of the first render.
        EXPECT_EQ(processedValue(5, 7), fakeValue(5, 7, 15));
        ASSERT_FALSE(m_heard.areas.empty());
        // Areas reach the view inclusive: the whole 120 x 90 image is (0,0)-(119,89).
        QRect covered;
        // Uniting with the null rectangle yields the other one, so the first area starts the
        // union. The result is the bounding box of the areas, whatever their number and order.
        for (const QRect& area : m_heard.areas)
            covered |= area;
        EXPECT_EQ(covered, QRect(0, 0, 120, 90));

        // The view shows the processed picture, not the original.
        QTest::qWait(0);
        // The events processed just before let the view repaint with the finished render before it
        // is captured.
        VL::Test::saveScreenshot(&window, QStringLiteral("main-window.png"));
        const QImage view = window.getView()->grab().toImage();
        // Neither document keeps a display copy of an image that needs converting: both are
        // shown from their bitmaps.
        VLDibLayer* processedLayer = window.getDocument(false)->activeLayer();
        VLDibLayer* originalLayer = window.getDocument(true)->activeLayer();
        EXPECT_EQ(processedLayer->getImage(), nullptr);
        EXPECT_EQ(originalLayer->getImage(), nullptr);
        // The function hands over a new image, which the `unique_ptr` frees. The layers hold no
        // display image to compare with, hence the conversion here.
        const std::unique_ptr<QImage> processed(
            VL_CreateImageFromDib(processedLayer->getDib(), QImage::Format_Invalid));
        const std::unique_ptr<QImage> original(
            VL_CreateImageFromDib(originalLayer->getDib(), QImage::Format_Invalid));
        ASSERT_TRUE(processed);
        ASSERT_TRUE(original);
        // The middle of the view is compared with (60, 45), the middle of the 120 x 90 image, so
        // the view has to show the picture centred.
        const QColor shown = view.pixelColor(view.width() / 2, view.height() / 2);
        const QColor made = processed->pixelColor(60, 45);
        EXPECT_LE(std::abs(shown.red() - made.red()), 3) << shown.name().toStdString();
        // Within 3 of the processed colour and more than 20 from the original: both can hold only
        // if the two pictures differ by more than 17 at this point, so the test cannot pass with
        // look-alike pictures.
        EXPECT_GT(std::abs(shown.red() - original->pixelColor(60, 45).red()), 20);

        // Shown side by side, the left half of the view shows the original, still without a
        // display copy.
        window.getView()->setSplitMode(VLDibView::SplitSeparatedSideBySide);
        const QImage split = window.getView()->grab().toImage();
        EXPECT_EQ(originalLayer->getImage(), nullptr);
        EXPECT_EQ(processedLayer->getImage(), nullptr);
        // A quarter of the width is the middle of the left half: in a view 400 wide, x = 100 of 0
        // to 199. The picture's centre is expected there again, this time the original's.
        const QColor left = split.pixelColor(split.width() / 4, split.height() / 2);
        EXPECT_LE(std::abs(left.red() - original->pixelColor(60, 45).red()), 20)
            << left.name().toStdString();
        // With the limit of 20 above, this puts the sample closer to the original than to the
        // processed picture, although scaling may shift its exact value.
        EXPECT_GT(std::abs(left.red() - made.red()), 20) << left.name().toStdString();
    }

    /// The product's application over an 8-bit RGB gradient.
    class ProductApp : public OndrixApp {
    public:
        // Fills the source and clones the result bitmap from it, so both have the same size and
        // format before a window opens on them.
        ProductApp(int width, int height)
        {
            SysCompAutoPtr<PixelFormat> format(
                VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 8, false, false, true));
            m_sourceBitmap = VL_CreateDIB(Size(width, height), format, nullptr, nullptr, 0, true);
            for (int y = 0; y < height; ++y) {
                uint8_t* row = m_sourceBitmap->pixelAddress(y, 0);
                for (int x = 0; x < width; ++x) {
                    // Three interleaved bytes per pixel. The products are computed as int and stay
                    // below 255 because x < width: at width 240 the last column gives 255 * 239 /
                    // 240 = 253, so the narrowing loses nothing.
                    row[3 * x] = uint8_t(255 * x / width);
                    row[3 * x + 1] = uint8_t(255 * y / height);
                    row[3 * x + 2] = 128;
                }
            }
            m_resultBitmap = VL_CloneDIB(*m_sourceBitmap, true);
        }
    };

    TEST_F(VLPluginMainWndThreadedTest, TheProductsPictureShowsInTheWindow)
    {
        // This object lives on the test's stack while the window works on it, which is why the
        // test drops the window and puts the fixture's application back before it ends.
        ProductApp product(240, 180);
        VL_SetWindowApplication(&product);
        VL::Test::TestWindow& window = open();
        m_heard.listen(window, m_context);
        // Waits by hand instead of through `openRendered`, whose waits end after the default five
        // seconds; this render may take up to a minute.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !m_heard.finished.empty() && !window.isCommandRunning(); }, 60000));
        EXPECT_EQ(m_heard.finished, std::vector<bool> { true });
        EXPECT_TRUE(product.isResultReady());
        QTest::qWait(0);
        VL::Test::saveScreenshot(&window, QStringLiteral("main-window-product.png"));

        // Around its centre the view shows the rendered picture, not the original: mean
        // colours of 21 x 21 pixels, which a line of the picture moved by a pixel barely changes.
        const QImage view = window.getView()->grab().toImage();
        // Unlike in the test above, the processed layer has a display image here. It is copied so
        // that the comparison does not depend on what the layer does with its own later.
        const QImage processed = window.getDocument(false)->activeLayer()->getImage()->copy();
        const std::unique_ptr<QImage> shownOriginal(VL_CreateImageFromDib(
            window.getDocument(true)->activeLayer()->getDib(), QImage::Format_Invalid));
        ASSERT_TRUE(shownOriginal);
        const QImage original = *shownOriginal;
        // Averages the 21 x 21 = 441 pixels around `centre`, which must lie at least 10 pixels
        // inside the image. A channel sums to at most 441 * 255 = 112455, well within int.
        const auto mean = [](const QImage& image, QPoint centre) {
            int r = 0, g = 0, b = 0;
            for (int y = -10; y <= 10; ++y) {
                for (int x = -10; x <= 10; ++x) {
                    const QColor c = image.pixelColor(centre + QPoint(x, y));
                    r += c.red();
                    g += c.green();
                    b += c.blue();
                }
            }
            return QColor(r / 441, g / 441, b / 441);
        };
        // The sum of the three channel differences, from 0 for equal colours to 765 between black
        // and white.
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                + std::abs(a.blue() - b.blue());
        };
        const QColor shown = mean(view, view.rect().center());
        const QColor made = mean(processed, QPoint(120, 90));
        const QColor before = mean(original, QPoint(120, 90));
        EXPECT_LE(distance(shown, made), 45)
            << shown.name().toStdString() << " " << made.name().toStdString();
        // The limits work together: shown is at most 45 from the processed colour and more than 90
        // from the original, so those two must themselves be more than 45 apart.
        EXPECT_GT(distance(shown, before), 90) << before.name().toStdString();
        // The order matters: the window goes while `product` still exists, and the fixture's
        // application is registered again before `product` is destroyed at the end of the test.
        dropWindow();
        VL_SetWindowApplication(m_app.get());
    }

    TEST_F(VLPluginMainWndThreadedTest, AFinishThatLeavesPartOfTheImageEmitsOnlyAProgressReset)
    {
        // 800 x 600 at 100 % in a 400 x 300 window: the visible part renders first, strips follow.
        remakeApp(800, 600);
        VL::Test::TestWindow& window = open();
        m_heard.listen(window, m_context);
        // A finish is heard for the last run alone, so the first entry in `finished` already means
        // that the strips are done as well.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_heard.finished.empty() && idle(); }));
        const int runs = m_script.runs();
        // With a single run the checks below would hold without the image ever having been
        // rendered in parts.
        ASSERT_GE(runs, 2);
        EXPECT_EQ(m_heard.finished, std::vector<bool> { true }) << "only the last finish";
        // With three runs, for example, six resets and one finish are expected: the runs before
        // the last show up as resets alone.
        EXPECT_EQ(m_heard.resets, 2 * runs) << "a start and a finish per run";
        EXPECT_TRUE(m_app->isResultReady());
    }

    // Checks tool bar, progress bar and size grip against positions calculated from the view and
    // the window size. The progress signals are emitted by hand, so no render has to be caught
    // halfway.
    TEST_F(VLPluginMainWndThreadedTest, TheWindowsPiecesSitWhereTheyShould)
    {
        VL::Test::TestWindow& window = openRendered();
        ToolBar_Tools* tools = window.getToolBar();
        ASSERT_NE(tools, nullptr);
        EXPECT_EQ(tools->orientation(), Qt::Vertical);
        EXPECT_EQ(window.toolBarArea(tools), Qt::LeftToolBarArea);

        QProgressBar* bar = window.getProgressBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->isVisible());
        EXPECT_GE(bar->height(), 10);
        // The view keeps this strip free below a fitted picture, so the bar can appear without
        // covering it.
        EXPECT_EQ(window.getView()->fitMarginBottom(), bar->height() + 5);
        emit window.progressRangeUpdated(0, 100);
        emit window.progressUpdated(40);
        ASSERT_TRUE(bar->isVisible());
        // The bar's geometry is compared in window coordinates, so the view's corner is mapped
        // there first.
        const QPoint corner = window.getView()->mapTo(&window, QPoint(0, 0));
        // The bar keeps 4 pixels from the view's left and right edges. With a height of 10 the
        // margin is 15, so the bar starts 11 pixels above the view's bottom edge and ends 1 pixel
        // above it.
        EXPECT_EQ(bar->geometry(),
            QRect(corner.x() + 4,
                corner.y() + window.getView()->height() - window.getView()->fitMarginBottom() + 4,
                window.getView()->width() - 8, bar->height()));
        const QImage shot
            = VL::Test::saveScreenshot(&window, QStringLiteral("main-window-progress.png"));
        // The bar shows its 40 % over the view.
        EXPECT_TRUE(VL::Test::marksIn(shot, VL::Test::placeOf(bar, &window), bar->height() * 10));
        emit window.progressReset();
        EXPECT_FALSE(bar->isVisible());

        window.resize(520, 380);
        // The window system may apply a new size later, and the grip is placed from the size the
        // window really has.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() == 520; }));
        QSizeGrip* grip = window.getSizeGrip();
        ASSERT_NE(grip, nullptr);
        EXPECT_TRUE(grip->isVisible());
        // The 10 x 10 grip sits in the lower right corner: 520 - 10 = 510 and 380 - 10 = 370.
        EXPECT_EQ(grip->geometry(), QRect(510, 370, 10, 10));
    }

    TEST_F(VLPluginMainWndThreadedTest, OkAndReturnKeepTheFrameworkWindowOpen)
    {
        // `readyOnOk` is left at its default, with which the window refuses the OK. Both ways in
        // must raise `prepared` to 1, which shows that Return takes the same path as `accept()`.
        for (bool byKey : { false, true }) {
            SCOPED_TRACE(byKey ? "Return" : "OK");
            VL::Test::TestWindow& window = openRendered();
            if (byKey)
                QTest::keyClick(&window, Qt::Key_Return);
            else
                window.accept();
            EXPECT_EQ(window.prepared, 1);
            EXPECT_TRUE(window.isVisible());
            EXPECT_FALSE(window.isAccepted()) << "a refused OK is no OK";
            EXPECT_TRUE(storedKeys().isEmpty());
            // The keypad's Enter is not OK.
            QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_EQ(window.prepared, 1);
            // The next round needs a new window, whose `prepared` starts from zero again.
            dropWindow();
        }
    }

    TEST_F(VLPluginMainWndThreadedTest, AnAcceptedCloseSavesTheWindowAndTheEditedSettings)
    {
        // Without this there may be no application settings to receive the accepted values, and
        // the comparison below would have nothing to read.
        m_app->loadAppSettings();
        ASSERT_NE(m_app->appSettings(), nullptr);
        VL::Test::TestWindow& window = openRendered();
        window.readyOnOk = true;
        window.panel()->spin()->setValue(12); // waits on the panel's timer
        window.accept();
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(window.isAccepted());
        // The spin box change was still waiting for the panel's timer when OK came. `accept()` has
        // to fetch it itself, or the window would close with the old offset.
        EXPECT_EQ(offsetOf(*window.getSettings()), 12) << "OK copies the pending change";
        EXPECT_EQ(offsetOf(*m_app->appSettings()), 12);
        // The result was rendered before the offset became 12, so it must not pass for the result
        // of the accepted settings.
        EXPECT_FALSE(m_app->isResultReady()) << "rendered with other settings";
        // List equality covers order and length, so a key added to the store has to be added here
        // at its place.
        EXPECT_EQ(storedKeys(),
            (QStringList { "Geometry", "Highlight background", "Loupe zoom", "Maximized",
                "Split mode", "Viewfinder mode", "Zoom quality" }));
    }

    TEST_F(VLPluginMainWndThreadedTest, AnAcceptedCloseSaysWhenTheSettingsCannotBeSaved)
    {
        // A file where the settings file's folder belongs: the folder cannot be made.
        const QString file = AutoQSettings().fileName();
        const QString folder = QFileInfo(file).path();
        // The folder has to go first, since a file cannot be created under the name of an existing
        // folder.
        QDir(folder).removeRecursively();
        {
            // The inner scope closes the file at once; what stays behind is an empty file that
            // occupies the folder's name.
            QFile blocker(folder);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        // Runs on an early return from a failed ASSERT as well, so the blocking file does not
        // spoil later tests that store settings.
        const auto removeBlocker = qScopeGuard([&] { QFile::remove(folder); });
        VL::Test::TestWindow& window = openRendered();
        window.readyOnOk = true;
        // Answers the warning in the user's place, so `accept()` can return, and keeps the
        // question for the checks below.
        VL::Test::ScriptedAsker asker;
        asker.answer(QMessageBox::Ok);
        window.accept();
        EXPECT_FALSE(window.isVisible()) << "the warning does not keep the window open";
        EXPECT_TRUE(window.isAccepted());
        ASSERT_EQ(asker.questions.size(), 1);
        EXPECT_EQ(asker.questions[0].icon, QMessageBox::Warning);
        EXPECT_EQ(asker.questions[0].title, QStringLiteral("Settings"));
        EXPECT_TRUE(asker.questions[0].text.contains(QDir::toNativeSeparators(file)))
            << asker.questions[0].text.toStdString();
    }

    TEST_F(VLPluginMainWndThreadedTest, ASettingsFileThatIsNoRegularFileIsToldOnceAndLeftAlone)
    {
        // QSettings would block in a pipe's open for good, and replace a link's device by a
        // file on OK: the window opens from the defaults and says which file and why, once.
        const QString file = AutoQSettings().fileName();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        // Each round puts another kind of special file in the place of the settings file and goes
        // through opening, editing and OK with it.
        for (const VL::Test::SpecialCase& c : VL::Test::specialCases()) {
            SCOPED_TRACE(c.name);
            QFile::remove(file);
            ASSERT_TRUE(VL::Test::makeSpecial(file, c.kind));
            // The special file may be a directory, which `QFile::remove` does not delete; the
            // second call then does. The `.target` file beside it is removed too, whether or not
            // this kind made one.
            const auto removeFile = qScopeGuard([&] {
                QFile::remove(file) || QDir(file).removeRecursively();
                QFile::remove(file + QStringLiteral(".target"));
            });
            // Taken before the window opens and compared after OK, so it covers both moments at
            // which the settings file could be touched.
            const VL::Test::Fingerprint before = VL::Test::fingerprint(file);
            // Has to exist before the window, because the question is asked as a result of opening
            // it.
            VL::Test::ScriptedAsker asker;
            asker.answer(QMessageBox::Ok);
            VL::Test::TestWindow& window = openRendered();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !asker.questions.isEmpty(); }));
            window.readyOnOk = true;
            window.panel()->spin()->setValue(12);
            window.accept();
            EXPECT_TRUE(window.isAccepted());
            ASSERT_EQ(asker.questions.size(), 1) << "told when the window opened, not again on OK";
            EXPECT_EQ(asker.questions[0].icon, QMessageBox::Warning);
            EXPECT_TRUE(asker.questions[0].text.contains(QDir::toNativeSeparators(file)))
                << asker.questions[0].text.toStdString();
            EXPECT_TRUE(asker.questions[0].text.contains(QString::fromUtf8(c.reason)))
                << asker.questions[0].text.toStdString();
            EXPECT_EQ(VL::Test::fingerprint(file), before);
            // The window goes before the end of the round destroys the asker and removes the
            // special file.
            dropWindow();
        }
    }

    TEST_F(VLPluginMainWndThreadedTest, ASettingsFileThatDoesNotReadIsKeptBesideAndToldOnce)
    {
        // QSettings would write what it made of the file over it on OK: the window opens from
        // the defaults, the file is kept under another name, and the user hears of it once.
        const QString file = AutoQSettings().fileName();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        const QString aside = file + QStringLiteral(".unreadable");
        // Covers both names, since the file may still be at the first or already at the second
        // when the test ends early.
        const auto removeFiles = qScopeGuard([&] {
            QFile::remove(file);
            QFile::remove(aside);
        });
        // Produces text in a two-byte encoding: the 14 characters become 28 bytes plus 2 for the
        // byte order mark, 30 in all, which do not read as a settings file.
        QStringEncoder utf16(QStringEncoder::Utf16, QStringEncoder::Flag::WriteBom);
        const QByteArray wide = utf16(QStringLiteral("[General]\nx=1\n"));
        {
            // The scope closes `f`, and so flushes it, before the window opens and reads the
            // settings.
            QFile::remove(file);
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(wide), wide.size());
        }
        AutoQSettings::takeNotes();
        VL::Test::ScriptedAsker asker;
        asker.answer(QMessageBox::Ok);
        VL::Test::TestWindow& window = openRendered();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !asker.questions.isEmpty(); }));
        window.readyOnOk = true;
        window.panel()->spin()->setValue(12);
        window.accept();
        EXPECT_TRUE(window.isAccepted());
        ASSERT_EQ(asker.questions.size(), 1) << "told when the window opened, not again on OK";
        EXPECT_EQ(asker.questions[0].icon, QMessageBox::Warning);
        EXPECT_EQ(asker.questions[0].title, QStringLiteral("Settings"));
        // The message must name the new file, not merely say that something went wrong; the
        // escapes are the quotation marks around the path.
        EXPECT_TRUE(asker.questions[0].text.contains(
            QStringLiteral("it is kept as \u00ab%1\u00bb").arg(QDir::toNativeSeparators(aside))))
            << asker.questions[0].text.toStdString();
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Compared byte for byte: the file was set aside as it was and not rewritten from what
        // could be read of it.
        EXPECT_EQ(kept.readAll(), wide);
        // OK wrote a store that reads.
        EXPECT_EQ(QSettings(file, QSettings::IniFormat).status(), QSettings::NoError);
        dropWindow();
    }

    TEST_F(VLPluginMainWndThreadedTest, TheLoupeFollowsTheViewAndKeepsItsModeAndZoomInTheStore)
    {
        // One stored state and what the loupe should make of it. `mode` decides for both values:
        // if it is invalid, neither is stored.
        struct Case {
            const char* name;
            QVariant mode; ///< invalid: nothing stored
            QVariant zoom;
            ImageLoupe::LoupeMode shownMode;
            ImageLoupe::LoupeZoom shownZoom;
        };
        // The store holds the enumerators' numbers: mode 0 is the loupe and 1 the viewfinder, zoom
        // 2 is 4x and 3 is 8x. 5 and 7 match no enumerator, so the loupe falls back to the same
        // state as with an empty store.
        const Case cases[] = {
            { "nothing stored: the record's", QVariant(), QVariant(), ImageLoupe::ViewFinder,
                ImageLoupe::Zoom_1x },
            { "loupe at 4x", 0, 2, ImageLoupe::Loupe, ImageLoupe::Zoom_4x },
            { "unknown values", 5, 7, ImageLoupe::ViewFinder, ImageLoupe::Zoom_1x },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Dropping at the start of a round, not at its end, leaves the last round's window
            // open for the steps after the loop.
            dropWindow();
            AutoQSettings().clear();
            if (c.mode.isValid()) {
                AutoQSettings().setValue(QStringLiteral("Viewfinder mode"), c.mode);
                AutoQSettings().setValue(QStringLiteral("Loupe zoom"), c.zoom);
            }
            VL::Test::TestWindow& window = openRendered();
            ImageLoupe* loupe = window.getLoupe();
            ASSERT_NE(loupe, nullptr);
            EXPECT_TRUE(loupe->isHidden()) << "no panel laid it out";
            EXPECT_EQ(loupe->getDocument(false), window.getDocument(false));
            EXPECT_EQ(loupe->loupeMode(), c.shownMode);
            EXPECT_EQ(loupe->loupeZoom(), c.shownZoom);
        }

        VL::Test::TestWindow& window = *m_window;
        ImageLoupe* loupe = window.getLoupe();
        VLDibView* view = window.getView();
        // At zoom 4 the 120 x 90 image measures 480 x 360 and no longer fits the window, so the
        // view has room to be moved to another centre.
        view->applyZoom(4.0, false);
        loupe->setLoupeMode(ImageLoupe::Loupe);
        loupe->setLoupeZoom(ImageLoupe::Zoom_2x);
        // No panel gives the loupe a size or shows it, so the test does both; its picture area
        // stays empty until then.
        loupe->resize(80, 60);
        loupe->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !loupe->pictureRect(1).isEmpty(); }));

        // The pointer over the view moves the loupe.
        const QPoint pointer(150, 100);
        const QPointF target = view->mapToDocument(pointer);
        // A negative x would mean that the pointer is left of the picture, and the loupe could not
        // be expected to centre on it.
        ASSERT_GE(target.x(), 0);
        emit view->mouseMoved(view, pointer);
        // At the loupe's 2x, half an image pixel is one pixel on the screen, the precision to
        // which the loupe can be placed.
        EXPECT_NEAR(loupe->viewedArea().center().x(), target.x(), 0.5);
        EXPECT_NEAR(loupe->viewedArea().center().y(), target.y(), 0.5);

        // The viewfinder moves the view.
        emit loupe->dibAreaChanged(QPointF(70, 50));
        // The view is at zoom 4, so 0.25 of an image pixel is again one pixel on the screen.
        EXPECT_NEAR(view->viewedArea().center().x(), 70, 0.25);
        EXPECT_NEAR(view->viewedArea().center().y(), 50, 0.25);

        // An accepted close keeps the loupe's state.
        loupe->setLoupeMode(ImageLoupe::ViewFinder);
        loupe->setLoupeZoom(ImageLoupe::Zoom_8x);
        window.readyOnOk = true;
        window.accept();
        // 1 is the viewfinder and 3 is 8x, the state set just before the close and not the one the
        // window opened with.
        EXPECT_EQ(AutoQSettings().value(QStringLiteral("Viewfinder mode")).toInt(), 1);
        EXPECT_EQ(AutoQSettings().value(QStringLiteral("Loupe zoom")).toInt(), 3);
    }

    TEST_F(VLPluginMainWndThreadedTest, OkKeepsAReadyResultRenderedFromTheSameSettings)
    {
        VL::Test::TestWindow& window = openRendered();
        ASSERT_TRUE(m_app->isResultReady());
        // This OK is refused because `readyOnOk` is not set, so the window stays and can be
        // accepted again after a change. The refused OK still compares the settings, as the second
        // one shows.
        window.accept();
        EXPECT_TRUE(m_app->isResultReady());
        window.panel()->spin()->setValue(3);
        window.accept();
        EXPECT_FALSE(m_app->isResultReady());
    }

    // Stops a half-done render in four ways. The first attempt may only end the render; the second
    // meets an idle window and closes it, except for Escape in a window that does not quit by
    // Escape.
    TEST_F(VLPluginMainWndThreadedTest, ClosingWhileTheViewRendersOnlyStopsTheRender)
    {
        struct Case {
            const char* name;
            bool quitByEsc;
            std::function<void(VL::Test::TestWindow&)> close;
            bool secondCloses;
        };
        const Case cases[] = {
            { "close button", true, [](VL::Test::TestWindow& w) { w.close(); }, true },
            { "Cancel", true, [](VL::Test::TestWindow& w) { w.reject(); }, true },
            { "Escape", true, [](VL::Test::TestWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); },
                true },
            { "Escape without quit-by-Esc", false,
                [](VL::Test::TestWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            VLPluginMainWndParams params = testParams();
            params.quitByEsc = c.quitByEsc;
            VL::Test::TestWindow& window = openRendered(params);
            m_heard = {};
            // Runs are counted from zero, so the number of runs so far is the index of the next
            // one: after a single run, run 1 is held.
            m_script.holdRun = m_script.runs();
            // Two rows are written when the run stops to wait, so the render is certain to be
            // incomplete when the close arrives.
            m_script.holdAfterRows = 2;
            setOffset(*window.getSettings(), 4);
            window.executeForced();
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_script.holding(); }));
            c.close(window);
            EXPECT_TRUE(window.isVisible());
            // The render is already over when the close returns, while its `commandFinished` is
            // still queued; hence the wait that follows.
            EXPECT_FALSE(window.isCommandRunning());
            ASSERT_TRUE(waitFinished(1));
            EXPECT_EQ(m_heard.finished, std::vector<bool> { false });
            c.close(window);
            EXPECT_EQ(window.isVisible(), !c.secondCloses);
            EXPECT_TRUE(storedKeys().isEmpty()) << "a cancelled window saves nothing";
            // Turns holding off, so that the first render of the next round's window runs through.
            m_script.holdRun = -1;
            dropWindow();
        }
    }

    // The counterpart of the test above: the render can no longer be cut short, so there is
    // nothing left to stop and the same single action has to close the window.
    TEST_F(VLPluginMainWndThreadedTest, AClosingThatLandsAsTheRenderFinishesClosesTheWindow)
    {
        struct Case {
            const char* name;
            std::function<void(VL::Test::TestWindow&)> close;
        };
        const Case cases[] = {
            { "close button", [](VL::Test::TestWindow& w) { w.close(); } },
            { "Cancel", [](VL::Test::TestWindow& w) { w.reject(); } },
            { "Escape", [](VL::Test::TestWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            VL::Test::TestWindow& window = openRendered(testParams());
            m_heard = {};
            // The render has written its last row when the close stops it: it finishes.
            m_script.holdRun = m_script.runs();
            // Makes the held run complete although it is told to stop, which is how a close that
            // comes a moment too late looks.
            m_script.cancelTooLate = true;
            setOffset(*window.getSettings(), 4);
            window.executeForced();
            ASSERT_TRUE(QTest::qWaitFor([&] { return m_script.holding(); }));
            c.close(window);
            EXPECT_FALSE(window.isVisible()) << "the first close was swallowed";
            EXPECT_FALSE(window.isAccepted());
            ASSERT_TRUE(waitFinished(1));
            // True although the close came first: the rows were all written, so the finish counts
            // as whole.
            EXPECT_EQ(m_heard.finished, std::vector<bool> { true });
            EXPECT_TRUE(storedKeys().isEmpty()) << "a cancelled window saves nothing";
            m_script.holdRun = -1;
            m_script.cancelTooLate = false;
            dropWindow();
        }
    }

    // Follows one change through its stages: waiting in the panel, waiting for launch, running,
    // ended. `renderPending` must stay true without a gap until the end, or someone polling it
    // would read an old picture as the new one.
    TEST_F(VLPluginMainWndThreadedTest, AChangeIsAPendingRenderFromThePanelsTimerToTheRendersEnd)
    {
        VL::Test::TestWindow& window = openRendered();
        // Read by name, as a test of a loaded module's window reads it.
        const auto pending = [&] { return window.property("renderPending").toBool(); };
        EXPECT_FALSE(pending()) << "the first render has ended";
        // Set before the change is made, so that the render it causes is sure to stop where the
        // test can look at it.
        m_script.holdRun = m_script.runs();
        m_script.holdAfterRows = 2;
        window.panel()->spin()->setValue(6);
        EXPECT_TRUE(pending()) << "the change waits for the panel's timer";
        // Hands the change over now instead of waiting for the timer; true means that there was a
        // change to hand over.
        ASSERT_TRUE(window.panel()->flush());
        EXPECT_FALSE(window.isCommandRunning());
        EXPECT_TRUE(pending()) << "the render waits for its launch delay";
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_script.holding(); }));
        EXPECT_TRUE(pending()) << "the render runs";
        m_script.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pending(); }));
        EXPECT_TRUE(idle());
        EXPECT_EQ(processedValue(3, 3), fakeValue(3, 3, 6)) << "the change rendered";
        m_script.holdRun = -1;
    }

    /// Answers the closing question about modified galleries, noting whether the window
    /// was rendering when it was asked.
    class CloseAsker : public ModalAsker {
    public:
        // Installs itself as the one asker; a later one takes its place. The window is held by
        // reference, so it has to exist whenever a question can still come.
        explicit CloseAsker(const VLPluginMainWndBase& window)
            : m_window(window)
        {
            ModalAsker::install(this);
        }
        // Leaves no asker installed instead of bringing back an earlier one.
        ~CloseAsker() override { ModalAsker::install(nullptr); }
        QMessageBox::StandardButton ask(QMessageBox::Icon, QWidget*, const QString& title,
            const QString&, QMessageBox::StandardButtons, QMessageBox::StandardButton) override
        {
            EXPECT_EQ(title, QStringLiteral("Save presets"));
            // Noted before the answer is given, because the answer decides whether the close goes
            // on to stop the render.
            runningWhenAsked.push_back(m_window.isCommandRunning());
            // Neither answer is Save, so the test never writes galleries to disk.
            return keepOpen ? QMessageBox::Cancel : QMessageBox::Discard;
        }
        bool keepOpen = true;
        std::vector<bool> runningWhenAsked;

    private:
        const VLPluginMainWndBase& m_window;
    };

    /// Gives the window's galleries a change, so that closing asks about it.
    void modifyGalleries()
    {
        GenericPresetModel* galleries = VLPresetManager::presetModel(PresetKindGallery, true);
        ASSERT_TRUE(galleries);
        // Setting the flag is enough to provoke the question; the galleries' content is not
        // changed.
        galleries->setModified(true);
    }

    TEST_F(VLPluginMainWndThreadedTest, CloseAsksAboutPresetsBeforeItStopsAnything)
    {
        VL::Test::TestWindow& window = openRendered();
        window.readyOnOk = true;
        modifyGalleries();
        CloseAsker asker(window);
        m_script.holdRun = m_script.runs();
        m_script.holdAfterRows = 2;
        setOffset(*window.getSettings(), 9);
        window.executeForced();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_script.holding(); }));

        window.accept();
        // Asked once, with the render still running: had the close stopped it first, the entry
        // would be false.
        EXPECT_EQ(asker.runningWhenAsked, std::vector<bool> { true });
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.isCommandRunning()) << "the user kept the window: nothing stopped";
        EXPECT_FALSE(window.isAccepted());
        EXPECT_TRUE(storedKeys().isEmpty());

        // The held render is still waiting, so the second OK has to stop it and close the window
        // in one go.
        asker.keepOpen = false;
        window.accept();
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.isCommandRunning());
        EXPECT_FALSE(storedKeys().isEmpty());

        // Without OK: asked once the close is no longer only a stop.
        m_script.holdRun = -1;
        dropWindow();
        // The accepted close stored its keys. They are cleared so that the final check tells
        // whether the second window, closed without OK, stored any.
        AutoQSettings().clear();
        VL::Test::TestWindow& other = openRendered();
        modifyGalleries();
        CloseAsker otherAsker(other);
        other.close();
        EXPECT_TRUE(other.isVisible());
        otherAsker.keepOpen = false;
        other.close();
        EXPECT_FALSE(other.isVisible());
        // Asked at both attempts, each time with no render running.
        EXPECT_EQ(otherAsker.runningWhenAsked, (std::vector<bool> { false, false }));
        EXPECT_TRUE(storedKeys().isEmpty());
    }

    TEST_F(VLPluginMainWndThreadedTest, UndoAndRedoKeysWalkTheHistoryAndRender)
    {
        VL::Test::TestWindow& window = openRendered();
        QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(m_heard.settingsUpdated, 0) << "nothing to undo or redo";

        // Remembers how many finishes belong to the past, so that the wait below does not accept
        // the first render's.
        const size_t finishesBefore = m_heard.finished.size();
        // Together with the initial offset 0 this gives a history of 0, 1, 2, standing at 2.
        for (int offset : { 1, 2 }) {
            setOffset(*window.getSettings(), offset);
            window.submitAndExecute();
        }
        EXPECT_EQ(m_heard.submitted, 2);
        // The offsets were written to the settings past the panel, so the panel has to be told to
        // read them.
        window.panel()->updateControls();
        // Pixels are read once a whole render's finish arrived after `finishes`, so never while
        // a render writes.
        const auto renderedWith = [&](size_t finishes, int offset) {
            // Renders stopped by a newer one add false and are passed over. With `finishes` 1 and
            // a record of true, false, true, the search starts at the second entry and succeeds at
            // the third.
            return QTest::qWaitFor([&] {
                return idle()
                    && std::find(m_heard.finished.begin() + qsizetype(finishes),
                           m_heard.finished.end(), true)
                    != m_heard.finished.end();
            }) && processedValue(3, 3) == fakeValue(3, 3, offset);
        };
        ASSERT_TRUE(renderedWith(finishesBefore, 2));

        struct Step {
            const char* name;
            int key;
            Qt::KeyboardModifiers modifiers;
            int offset; ///< afterwards
            int updates; ///< `commandSettingsUpdated` so far
        };
        // The steps build on each other: the offset goes 2, 2, 1, 0, 0, 1, 1, and a key that does
        // nothing must leave the update count as it was. Inserting a step shifts the expectations
        // of those after it.
        const Step steps[] = {
            { "Ctrl+Shift+Z is no undo", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 2, 0 },
            { "Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, 1, 1 },
            { "Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, 0, 2 },
            { "Ctrl+Z at the oldest", Qt::Key_Z, Qt::ControlModifier, 0, 2 },
            { "Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, 1, 3 },
            { "Alt+Y is no redo", Qt::Key_Y, Qt::AltModifier, 1, 3 },
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            const int updatesBefore = m_heard.settingsUpdated;
            // Taken before the key is sent, since its render may finish while the checks are still
            // running.
            const size_t finishes = m_heard.finished.size();
            QTest::keyClick(&window, Qt::Key(s.key), s.modifiers);
            EXPECT_EQ(offsetOf(*window.getSettings()), s.offset);
            EXPECT_EQ(m_heard.settingsUpdated, s.updates);
            EXPECT_EQ(window.panel()->spin()->value(), s.offset) << "the panel reloads";
            // An undo or redo renders what it restored.
            if (s.updates > updatesBefore) {
                EXPECT_TRUE(renderedWith(finishes, s.offset));
            }
        }
    }

    TEST_F(VLPluginMainWndThreadedTest, ASubmissionWhileTheWindowMutexIsHeldIsDropped)
    {
        VL::Test::TestWindow& window = openRendered();
        const int runs = m_script.runs();
        setOffset(*window.getSettings(), 5);
        // The test's own thread holds the mutex, so a submission that waited for it would never
        // return. It has to give up, and the same goes for the call that suspends the history.
        window.mutex().lock();
        window.submitAndExecute();
        window.suspendSettingsHistory();
        window.mutex().unlock();
        // Delivers whatever may be queued, so that a submission that did get through would be
        // counted before the checks.
        QTest::qWait(0);
        EXPECT_EQ(m_heard.submitted, 0);
        EXPECT_FALSE(window.getSettingsHistory().canUndo());
        EXPECT_FALSE(window.getSettingsHistory().isSuspended());
        EXPECT_EQ(m_script.runs(), runs);
        EXPECT_FALSE(window.isCommandRunning());

        // The same call with the mutex free. The offset 5 is still in the settings, so the dropped
        // submission cost nothing but the attempt.
        window.submitAndExecute();
        EXPECT_EQ(m_heard.submitted, 1);
        EXPECT_TRUE(window.getSettingsHistory().canUndo());
        // Waits for the render to end as well, so the window is not taken down in the middle of
        // it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_script.runs() > runs && idle(); }));
    }

} // namespace
} // namespace VL
