#pragma once
// What the image view's tests share: the program's QApplication (QtTestEnvironment)
// and where screenshots go.

#include <QString>

namespace VL::Test {

/// The path of a screenshot in the test's build folder.
QString screenshotPath(const QString& fileName);

} // namespace VL::Test
