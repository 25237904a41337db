/*
 * Points the per-user settings at a temporary folder for each test and hosts a widget in a window
 * that must become active.
 */
#include "GroupPanelsTestSupport.h"

#include <QSettings>
#include <QTest>
#include <QVBoxLayout>

namespace VL::Test {

void TemporaryConfigTest::SetUp()
{
    ASSERT_TRUE(m_configDir.isValid());
    m_previousConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_configDir.path().toLocal8Bit());
    // QSettings reads the variable once per program: the path is set explicitly as well.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_configDir.path());
}

void TemporaryConfigTest::TearDown() { qputenv("XDG_CONFIG_HOME", m_previousConfig); }

std::unique_ptr<QWidget> activeWindowAround(QWidget* widget)
{
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(widget);
    window->resize(320, 200);
    window->show();
    window->activateWindow();
    // On a timeout the window is destroyed on return, and `widget` with it, as the layout has made
    // it a child of the window.
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

} // namespace VL::Test
