/*
 * Lets a test drive a modal preferences dialog from inside its own event loop and keeps its
 * settings in a temporary folder. A test first makes a ModalAnswer, then calls showPreferencies(),
 * which blocks; the answer's timer fires in that loop, hands the dialog to the test's action and
 * makes sure that it closes. The window records guide-arrow calls for checks afterwards. The
 * fixture redirects the store before the test body runs, so windows and pages must be made there
 * and not earlier.
 */
#include "PreferencesTestSupport.h"

#include "AutoQSettings.h"
#include "Preferences_General.h"
#include "Preferences_TransparencyGrid.h"
#include "QtTestEnvironment.h"
#include "UIKitStatics.h"
#include "VantorelStyle.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QSettings>

namespace VL::Test {

namespace {

    /// The program's one application, for every test file of the folder.
    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

} // namespace

PreferencesWindow::PreferencesWindow()
    : VLPluginMainWndBase(VLPluginMainWndParams(QSize(640, 480), QStringLiteral("Test")))
    , makePages(frameworkPages)
{
}

PreferencePageList PreferencesWindow::preferencePages() { return makePages(); }

void PreferencesWindow::enableNoviceMode(bool enabled)
{
    const QWidget* modal = QApplication::activeModalWidget();
    noviceCalls.push_back({ enabled, modal && modal->isVisible() });
}

PreferencePageList frameworkPages()
{
    const QString cog = QStringLiteral(":/images/preferences_cog.png");
    const QString grid = QStringLiteral(":/images/transparency_grid.png");
    PreferencePageList pages;
    // Each call makes new page widgets, so windows that follow one another never share a page.
    pages.append({ new Preferences_General, QStringLiteral("General"), QPixmap(cog), cog });
    pages.append({ new Preferences_TransparencyGrid, QStringLiteral("Transparency"),
        QPixmap(grid), grid });
    return pages;
}

const std::vector<DialogCloser>& closers()
{
    static const std::vector<DialogCloser> all {
        { "Cancel",
            [](PreferencesDlg& d) {
                QTest::mouseClick(d.buttonBox()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            } },
        { "close button", [](PreferencesDlg& d) { QTest::mouseClick(d.closeButton(), Qt::LeftButton); } },
        { "Escape", [](PreferencesDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); } },
    };
    return all;
}

ModalAnswer::ModalAnswer(std::function<void(PreferencesDlg&)> action)
    : m_action(std::move(action))
{
    // The lambda holds `this`, but the connection ends with m_timer, which is a member, so it
    // cannot outlive the object.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start(10);
}

ModalAnswer::~ModalAnswer() { m_timer.stop(); }

void ModalAnswer::poll()
{
    auto* dialog = qobject_cast<PreferencesDlg*>(QApplication::activeModalWidget());
    // An action may wait and so run a nested event loop in which this timer fires again; m_running
    // keeps it from being started twice.
    if (!dialog || m_answered || m_running)
        return;
    m_running = true;
    m_action(*dialog);
    m_running = false;
    // Set even if an ASSERT made the action return early: it means that the action ran, not that
    // its checks passed.
    m_answered = true;
    m_timer.stop();
    // The pointer is used again here, so an action may close the dialog but must not delete it.
    if (dialog->isVisible()) {
        ADD_FAILURE() << "the answer left the preferences dialog open";
        dialog->reject();
    }
}

void PreferencesStoreTest::SetUpTestSuite()
{
    VL_KitStartup();
    if (!qobject_cast<VantorelStyle*>(QApplication::style()))
        QApplication::setStyle(new VantorelStyle);
}

void PreferencesStoreTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // GoogleTest makes a new fixture for each test, so each starts with an empty folder. The path
    // counts only for settings objects made after this call.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
}

QVariant PreferencesStoreTest::stored(const QString& key)
{
    AutoQSettings settings;
    return settings.value(QStringLiteral("Preferences/") + key);
}

void PreferencesStoreTest::store(const QString& key, const QVariant& value)
{
    AutoQSettings settings;
    settings.setValue(QStringLiteral("Preferences/") + key, value);
}

} // namespace VL::Test
