// The help pages beside the built library, as an installation holds them: F1 in the library's
// window opens their index (through the desktop's handler for local files, which the test
// takes over, so that no browser starts), the folder holds the pages of the sources, and every
// page and style sheet the pages link to is there.

#include "LoadedPluginTest_p.h"
#include "OXHost.h"
#include "TestPaths.h"
#include "WindowAnswerer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace module_help_test {

/// The folder beside the library that the window opens its help from.
QDir installedHelp()
{
    return QDir(
        QFileInfo(QString::fromUtf8(OX_PLUGIN_PATH)).absolutePath() + QStringLiteral("/help"));
}

/// The local links of a page (href and src values), without their fragments; addresses with a
/// scheme and links within the page are left out.
QStringList localLinks(const QString& html)
{
    static const QRegularExpression link(QStringLiteral(R"re((?:href|src)\s*=\s*"([^"]*)")re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    QStringList links;
    for (const QRegularExpressionMatch& m : link.globalMatch(html)) {
        const QString target = m.captured(1).section(QLatin1Char('#'), 0, 0);
        if (!target.isEmpty() && !scheme.match(target).hasMatch())
            links.append(target);
    }
    return links;
}

/// Takes over the desktop's handler of local files while it lives: an address handed to it
/// is shown by a text browser that is never shown itself.
class LocalFileHandler {
public:
    LocalFileHandler()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_browser, "setSource");
    }
    ~LocalFileHandler() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    LocalFileHandler(const LocalFileHandler&) = delete;
    LocalFileHandler& operator=(const LocalFileHandler&) = delete;

    QUrl opened() const { return m_browser.source(); }
    QString title() const { return m_browser.documentTitle(); }

private:
    QTextBrowser m_browser;
};

class ModuleHelpTest : public StoreClearedPluginTest { };

TEST_F(ModuleHelpTest, F1InTheWindowOpensTheIndexBesideTheLibrary)
{
    const QString index = installedHelp().filePath(QStringLiteral("index.htm"));
    ASSERT_TRUE(QFileInfo(index).isFile()) << index.toStdString();
    LocalFileHandler handler;
    VL::Test::WindowAnswerer answer("VL::VLPluginMainWnd", "reject", [&](QWidget& window) {
        // F1 is an application-wide shortcut: it works while a window of the program is
        // active.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_F1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !handler.opened().isEmpty(); }, 5000))
            << "F1 opens the help";
    });
    host().setDocument(greyCanvas(48, 32));
    host().runMenu();
    EXPECT_EQ(answer.answered(), 1);
    EXPECT_EQ(handler.opened(), QUrl::fromLocalFile(index));
    EXPECT_EQ(handler.title(), QStringLiteral("Ondrix help"));
}

TEST(ModuleHelpPagesTest, TheLibrarysFolderHoldsTheSourcesPages)
{
    const QDir sources(QString::fromUtf8(OX_HELP_SOURCE_DIR));
    const QDir installed = installedHelp();
    const QStringList names = sources.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(installed.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), names);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile source(sources.filePath(name));
        QFile copy(installed.filePath(name));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), source.readAll()) << "the copy is up to date";
    }
}

TEST(ModuleHelpPagesTest, EveryLinkFromTheIndexLeadsToAFileAndEveryPageIsReached)
{
    const QDir installed = installedHelp();
    QStringList toRead { installed.filePath(QStringLiteral("index.htm")) };
    QSet<QString> reached { toRead.front() };
    while (!toRead.isEmpty()) {
        const QString page = toRead.takeFirst();
        SCOPED_TRACE(page.toStdString());
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(html.contains(QLatin1String("<title>"))) << "every page has a title";
        for (const QString& link : localLinks(html)) {
            const QString target = QDir::cleanPath(QFileInfo(page).dir().filePath(link));
            EXPECT_TRUE(QFileInfo(target).isFile()) << "a broken link: " << link.toStdString();
            if (reached.contains(target) || !QFileInfo(target).isFile())
                continue;
            reached.insert(target);
            if (target.endsWith(QLatin1String(".htm")))
                toRead.append(target);
        }
    }
    for (const QString& name : installed.entryList({ QStringLiteral("*.htm") }, QDir::Files))
        EXPECT_TRUE(reached.contains(installed.filePath(name)))
            << name.toStdString() << " is linked from no page";
}

} // namespace module_help_test
