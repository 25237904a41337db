#pragma once
// What the group panels' tests share: a per-user store in a folder of the test's own (also
// named by XDG_CONFIG_HOME), and a shown, active window for focus and key tests.

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace VL::Test {

class TemporaryConfigTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir m_configDir;
    QByteArray m_previousConfig;
};

/// `widget` in a shown top-level window that has become active; null when it did not.
std::unique_ptr<QWidget> activeWindowAround(QWidget* widget);

} // namespace VL::Test
