#pragma once
// What the kit's tests share: the program's QApplication (made before the first test and
// deleted after the last) and a fixture whose per-user store lies in a folder of its own.

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace VL::Test {

/// Deletes the program's QApplication; the next test needs `createApplication` first.
void deleteApplication();
/// Makes the program's QApplication when there is none.
void createApplication();

/// Every test writes the per-user store into a temporary folder of its own: ctest runs
/// cases in parallel over one configuration folder.
class TemporaryStoreTest : public ::testing::Test {
protected:
    void SetUp() override;

    QTemporaryDir m_storeDir;
};

} // namespace VL::Test
