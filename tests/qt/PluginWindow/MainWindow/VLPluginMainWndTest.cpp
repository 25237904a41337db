// The main window without rendering: what construction binds, its title, its folders, the
// thumbnail size it asks for, and where help comes from.

#include "MainWindowTestSupport.h"

#include "AutoQSettings.h"
#include "CmdExecutionManager.h"
#include "DIBitmap.h"
#include "InfoWidget.h"
#include "PanelUpdateDelay.h"
#include "RealTimePreviewManager.h"
#include "ScriptedAsker.h"
#include "Settings.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <optional>

namespace VL {
namespace vl_plugin_main_wnd_test {

    using VL::Test::testParams;
    using VL::Test::WindowFixture;

    // The tests here that use this fixture mostly make their windows as locals without calling
    // initWindow, so they see what the constructor alone sets up. Each such window dies at the end
    // of its block, before TearDown uninstalls and deletes the application.
    class VLPluginMainWndTest : public WindowFixture { };

    // Each row installs a fresh application, gives it images or takes it away, constructs a window
    // and compares what got bound. After the window's block ends, the test also checks that the
    // global state the window had set is back to its resting values.
    TEST_F(VLPluginMainWndTest, ConstructionBindsTheApplicationsImages)
    {
        struct Case {
            const char* name;
            int width; ///< 0: no images
            // Passed to setImages as the result's width. The height is 90 for both images, so a
            // row can make them differ in width only.
            int destinationWidth;
            bool installApp;
            bool built;
            bool documents;
        };
        // Missing images and a missing application still count as built, just without documents.
        // Only the row with a 120 x 90 source and a 100 x 90 destination expects isBuilt to be
        // false, and it gets no documents either.
        const Case cases[] = {
            { "source and destination", 120, 120, true, true, true },
            { "no images: nothing to bind", 0, 0, true, true, false },
            { "destination of another size", 120, 100, true, false, false },
            { "no plug-in application", 0, 0, false, true, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // A width of 0 makes remakeApp skip setImages, so the row starts without images. It
            // also installs an application again after a row that removed it. The images are set
            // separately because remakeApp has no parameter for a destination width.
            remakeApp(0, 0);
            if (c.width > 0)
                m_app->setImages(c.width, 90, c.destinationWidth);
            // This takes away the installed pointer only; m_app still owns the application object,
            // and the next remakeApp replaces it.
            if (!c.installApp)
                VL_SetWindowApplication(nullptr);
            {
                // The inner block makes the window's destructor run before the two checks that
                // follow it.
                VL::Test::TestWindow window(testParams());
                EXPECT_EQ(VLPluginMainWndBase::instance(), &window);
                EXPECT_EQ(window.isBuilt(), c.built);
                EXPECT_EQ(window.getDocument(true) != nullptr, c.documents);
                EXPECT_EQ(window.getDocument(false) != nullptr, c.documents);
                // The record asks for 423 x 357, and the minimum is that size less the frame
                // margins: 423 - 8 - 15 = 400 and 357 - 25 - 32 = 300. It holds in every row, even
                // where the images could not be bound.
                EXPECT_EQ(window.minimumSize(), QSize(400, 300));
                // qt_metacast returns a void pointer, so it must already point at the
                // EventListener part of the window. The static_cast supplies that address for
                // comparison, which may differ from the window's own.
                EXPECT_EQ(
                    window.qt_metacast("VL::EventListener"), static_cast<EventListener*>(&window));
                // The managers and the settings depend on the application and not on its images:
                // the rows without images and with mismatched sizes expect all three as well.
                EXPECT_EQ(window.getExecutionManager() != nullptr, c.installApp);
                EXPECT_EQ(window.getPreviewManager() != nullptr, c.installApp);
                EXPECT_EQ(window.getSettings() != nullptr, c.installApp);
                EXPECT_EQ(window.getLoupe(), nullptr);
                EXPECT_FALSE(window.isCommandRunning());
                if (c.documents) {
                    for (bool original : { true, false }) {
                        const VLDibDocument* document = window.getDocument(original);
                        EXPECT_EQ(document->name(), QStringLiteral("Photo"));
                        // Asserted, not just expected, because the following lines dereference the
                        // active layer.
                        ASSERT_EQ(document->layers().size(), 1);
                        EXPECT_EQ(document->activeLayer()->name(), QStringLiteral("Background"));
                        // The layer shares the application's pixels.
                        const DIBitmap* bitmap
                            = original ? m_app->sourceBitmap() : m_app->resultBitmap();
                        // Comparing addresses tells sharing from copying; equal pixel values would
                        // also fit a copy.
                        EXPECT_EQ(document->activeLayer()->getDib()->pixelAddress(0, 0),
                            bitmap->pixelAddress(0, 0));
                    }
                }
                // The panels debounce with the window's delay while it exists.
                EXPECT_EQ(VL_PanelUpdateDelay(), 5000);
            }
            EXPECT_EQ(VLPluginMainWndBase::instance(), nullptr);
            // The delay is read without naming a window, so a value left at 5000 would carry over
            // to panels made after this window is gone.
            EXPECT_EQ(VL_PanelUpdateDelay(), kDefaultPanelUpdateDelay);
        }
    }

    TEST_F(VLPluginMainWndTest, TitleFoldersAndThumbnailSize)
    {
        struct TitleCase {
            const char* title;
            const char* expected;
        };
        // The application's name goes in front of the title, except where the title already is
        // that name, which would otherwise give "Test Filter Test Filter".
        for (const TitleCase& c : { TitleCase { "Photo", "Test Filter Photo" },
                 TitleCase { "Test Filter", "Test Filter" } }) {
            VL::Test::TestWindow window(testParams(QString::fromLatin1(c.title)));
            // The qualified call reads the title held by QWidget itself, even if a derived class
            // declares a windowTitle of its own.
            EXPECT_EQ(window.QWidget::windowTitle(), QString::fromLatin1(c.expected));
        }

        // A record larger than the screen gives a minimum that still fits it.
        VLPluginMainWndParams huge = testParams();
        huge.size = QSize(5000, 4000);
        VL::Test::TestWindow tooLarge(huge);
        // The minimum excludes the frame, so the margins come off the available area. With margins
        // of 8 + 15 and 25 + 32, a free area of 1920 x 1040 would give 1897 x 983.
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size().shrunkBy(
            huge.frameMargins);
        EXPECT_EQ(tooLarge.minimumSize(), screen);

        VL::Test::TestWindow window(testParams());
        QString folder;
        // The path joins the application's data folder, its name and the first two numbers of its
        // version: { 1, 1, 9, 0 } gives "1.1". It ends in a slash, so a file name can be appended
        // directly.
        window.presetsFolder(folder);
        EXPECT_EQ(folder, QStringLiteral("/data/user/Test Filter/1.1/Presets/"));

        // Thumbnails fit the record's 180 x 149 cell less its margins (7, 7, 7, 20): 166 x 122.
        struct SizeCase {
            QSize image;
            QSize thumbnail;
        };
        // The smaller of the two scale factors wins and fractions are cut off. For 120 x 90 the
        // factors are 166 / 120 = 1.38 and 122 / 90 = 1.356, so the width is 162.67, cut to 162. A
        // 300 x 100 image is bound by its width and gets height 55.3, cut to 55. Small images are
        // enlarged too.
        const SizeCase sizes[] = {
            { QSize(120, 90), QSize(162, 122) },
            { QSize(300, 100), QSize(166, 55) },
            { QSize(50, 200), QSize(30, 122) },
        };
        for (const SizeCase& c : sizes) {
            SCOPED_TRACE(c.image.width());
            remakeApp(c.image.width(), c.image.height());
            VL::Test::TestWindow sized(testParams());
            // QSize(-1, -1) is Qt's invalid size: construction leaves the thumbnail size unset
            // until initPresetPreviews works it out from the image.
            EXPECT_EQ(sized.getPreviewManager()->previewSize(), QSize(-1, -1));
            sized.initPresetPreviews();
            EXPECT_EQ(sized.getPreviewManager()->previewSize(), c.thumbnail);
        }
    }

    // Each row sets up the stored folder and the module's folder, replaces the browser with a
    // recorder, and then compares the page asked for and the message box shown.
    TEST_F(VLPluginMainWndTest, ShowHelpOpensTheHelpFileOrSaysWhyNot)
    {
        // An installation and a module's folder with their help pages, a folder without them
        // and one whose "index.htm" is a folder.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QDir dir(root.path());
        for (const char* page : { "installed/help/index.htm", "module/help/index.htm" }) {
            // Opening a file for writing does not create its folders, so the page's parent path is
            // made first. The pages stay empty.
            ASSERT_TRUE(dir.mkpath(QFileInfo(dir.filePath(QLatin1String(page))).path()));
            QFile file(dir.filePath(QLatin1String(page)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(dir.mkpath(QStringLiteral("bare")));
        // A check that the path merely exists would accept this one; the row that uses it expects
        // the help to count as missing.
        ASSERT_TRUE(dir.mkpath(QStringLiteral("folderpage/help/index.htm")));
        // An empty name has to stay an empty string, because the application then reports a null
        // module folder. Joining it to the root would name the root instead. The argument must not
        // be null.
        const auto inRoot = [&](const char* relative) {
            return *relative ? dir.filePath(QLatin1String(relative)) : QString();
        };
        struct Case {
            const char* name;
            const char* valueName; ///< "": the application names none
            const char* storedFolder; ///< below the root; null: nothing stored
            const char* moduleFolder; ///< below the root; "": none
            bool opens; ///< what the handler answers
            const char* opened; ///< the page asked for, below the root; null: none
        };
        // A stored folder comes before the module's. The "bare/" row shows that it is also final:
        // the module's folder there has help, yet no page is opened.
        const Case cases[] = {
            { "installation folder from the store", "Application Path(x64)", "installed/", "module",
                true, "installed/help/index.htm" },
            { "nothing stored: the module's folder", "Application Path(x64)", nullptr, "module",
                true, "module/help/index.htm" },
            { "no value name: the module's folder", "", nullptr, "module", true,
                "module/help/index.htm" },
            { "no browser opens the module's pages", "", nullptr, "module", false,
                "module/help/index.htm" },
            { "no browser opens the installed pages", "Application Path(x64)", "installed/",
                "module", false, "installed/help/index.htm" },
            { "no folder at all", "", nullptr, "", true, nullptr },
            { "a stored folder without help", "Application Path(x64)", "bare/", "module", true,
                nullptr },
            { "a module's folder without help", "", nullptr, "bare", true, nullptr },
            { "index.htm is a folder", "", nullptr, "folderpage", true, nullptr },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The rows share one store. Without this, the second row would find the folder the
            // first one stored under the same value name and would not reach the module's folder.
            AutoQSettings().clear();
            m_app->pathValueName = c.valueName;
            m_app->moduleDir = inRoot(c.moduleFolder);
            if (c.storedFolder != nullptr)
                AutoQSettings().setValue(QString::fromLatin1(c.valueName), inRoot(c.storedFolder));
            VL::Test::TestWindow window(testParams());
            QList<QUrl> asked;
            // The opener is shared by the class and captures this row's locals by reference, so it
            // is only good for this row. The next row replaces it and TearDown removes the last
            // one.
            VLPluginMainWnd::setUrlOpener([&](const QUrl& url) {
                asked.append(url);
                return c.opens;
            });
            // A warning is due when the opener refuses the page or when there is no page to ask
            // for. In the second case the opener's answer plays no part.
            const bool warned = !c.opens || c.opened == nullptr;
            VL::Test::ScriptedAsker asker;
            if (warned)
                asker.answer(QMessageBox::Ok);
            window.showHelp();

            // One request even when the opener refuses: a refusal of the installed page does not
            // lead to a second try with the module's page.
            ASSERT_EQ(asked.size(), c.opened ? 1 : 0);
            if (c.opened) {
                EXPECT_EQ(asked.front(), QUrl::fromLocalFile(inRoot(c.opened)));
                EXPECT_TRUE(asked.front().toString().startsWith(QLatin1String("file:///")));
            }
            ASSERT_EQ(asker.questions.size(), warned ? 1 : 0);
            if (warned) {
                const VL::Test::ScriptedAsker::Question& box = asker.questions.front();
                EXPECT_EQ(box.icon, QMessageBox::Warning);
                EXPECT_EQ(box.title, QStringLiteral("Error"));
                // Pages that are there but that nothing opened are named; missing ones are
                // said to be missing.
                if (c.opened != nullptr)
                    EXPECT_EQ(box.text,
                        QStringLiteral("The help could not be opened in a web browser.\n"
                                       "Its first page is %1.")
                            .arg(QDir::toNativeSeparators(inRoot(c.opened))));
                else
                    EXPECT_EQ(box.text,
                        QStringLiteral("Help files not found. Please reinstall the application "
                                       "to solve the problem."));
                EXPECT_EQ(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
                EXPECT_EQ(box.parent, &window);
            }
        }
    }

    TEST_F(VLPluginMainWndTest, AboutAndWhatsThisReachTheirDialogs)
    {
        VL::Test::TestWindow& window = open();
        window.showAboutDlg();
        EXPECT_EQ(m_app->aboutRequests, 1) << "the application shows its About dialog";

        // Without a trigger widget no page is made at all, not even one carrying the error text.
        window.showWhatsThisInfo(nullptr, QStringLiteral("missing.htm"));
        EXPECT_TRUE(window.findChildren<InfoWidget*>().isEmpty()) << "nothing without a trigger";

        auto* trigger = new QPushButton(QStringLiteral("?"), &window);
        window.show();
        window.showWhatsThisInfo(trigger, QStringLiteral("missing.htm"));
        const QList<InfoWidget*> pages = window.findChildren<InfoWidget*>();
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(pages.front()->isVisible());
        EXPECT_EQ(pages.front()->triggerWidget(), trigger);
        // A missing resource still gives a visible page, whose text names the file.
        EXPECT_EQ(pages.front()->document()->toPlainText(),
            QStringLiteral("Unable to load resource file: 'missing.htm'"));

        pages.front()->hide();
        // The hidden page is kept and shown again for the same trigger. With the count still 1 and
        // the old pointer visible, it must be the same object.
        window.showWhatsThisInfo(trigger, QStringLiteral("missing.htm"));
        EXPECT_EQ(window.findChildren<InfoWidget*>().size(), 1) << "one page per trigger";
        EXPECT_TRUE(pages.front()->isVisible());
        pages.front()->hide();
    }

    // Highlight colours that differ between the active and inactive groups count for every widget
    // here, but link colours count only where rich text is shown. Each widget is tried with three
    // palettes to tell these apart.
    TEST(VLPluginMainWndBaseTest, AnActivationChangesTheLookOfRichTextOrOfDifferingColours)
    {
        // Palettes whose groups differ in the links' colours alone, or also in the highlight.
        QPalette links;
        links.setColor(QPalette::Active, QPalette::Link, QColor(128, 144, 255));
        links.setColor(QPalette::Inactive, QPalette::Link, QColor(0, 238, 238));
        // Copied from the palette above, so the link colours still differ and the highlight is
        // added to them.
        QPalette highlight = links;
        highlight.setColor(QPalette::Active, QPalette::Highlight, QColor(103, 141, 178));
        highlight.setColor(QPalette::Inactive, QPalette::Highlight, QColor(200, 200, 200));
        QPalette same;
        same.setColor(QPalette::All, QPalette::Link, QColor(0, 238, 238));
        same.setColor(QPalette::All, QPalette::Highlight, QColor(103, 141, 178));

        QWidget parent;
        auto* container = new QWidget(&parent);
        auto* plainLabel = new QLabel(QStringLiteral("home"), &parent);
        auto* richLabel = new QLabel(QStringLiteral("<a href=\"#home\">home</a>"), &parent);
        // The declared format decides, not the content: this label has no markup but counts as
        // rich, while the one marked plain shows its tags as literal text and does not.
        auto* markedRich = new QLabel(QStringLiteral("home"), &parent);
        markedRich->setTextFormat(Qt::RichText);
        auto* plainMarkup = new QLabel(QStringLiteral("<b>home</b>"), &parent);
        plainMarkup->setTextFormat(Qt::PlainText);
        auto* browser = new QTextBrowser(&parent);
        auto* list = new QListWidget(&parent);
        struct Case {
            const char* name;
            const QWidget* widget;
            bool withLinks; ///< links' colours differ alone
            bool withHighlight; ///< the highlight differs too
        };
        const Case cases[] = {
            { "container", container, false, true },
            { "plain label", plainLabel, false, true },
            { "label with a link", richLabel, true, true },
            { "label marked rich", markedRich, true, true },
            { "label marked plain", plainMarkup, false, true },
            { "text browser", browser, true, true },
            { "text browser's viewport", browser->viewport(), true, true },
            { "list's viewport", list->viewport(), false, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The table holds pointers to const, but setPalette changes the widget. The cast is
            // allowed because none of these widgets was created const.
            auto* widget = const_cast<QWidget*>(c.widget);
            widget->setPalette(links);
            EXPECT_EQ(VL_ActivationChangesLook(widget), c.withLinks);
            widget->setPalette(highlight);
            EXPECT_EQ(VL_ActivationChangesLook(widget), c.withHighlight);
            // Coming after two palettes that differed, this also shows that the answer follows the
            // widget's current palette and is not remembered from an earlier call.
            widget->setPalette(same);
            EXPECT_FALSE(VL_ActivationChangesLook(widget));
        }
    }

} // namespace
} // namespace VL
