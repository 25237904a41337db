#pragma once
// The widget tests' QApplication: made before a program's first test and deleted after its
// last, with a message handler that fails the running test on any Qt warning meanwhile.

#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>

class QApplication;

namespace VL::Test {

/// Register one per program: `::testing::AddGlobalTestEnvironment(new QtTestEnvironment)`.
class QtTestEnvironment : public ::testing::Environment {
public:
    QtTestEnvironment();
    ~QtTestEnvironment() override;

    void SetUp() override;
    void TearDown() override;

protected:
    /// Runs once the application exists (a program's style, say).
    virtual void started() { }

private:
    std::unique_ptr<QApplication> m_application;
    QtMessageHandler m_previous = nullptr;
};

} // namespace VL::Test
