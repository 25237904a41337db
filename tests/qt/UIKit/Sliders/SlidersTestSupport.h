#pragma once
// What the sliders' tests share: the program's QApplication (QtTestEnvironment), where
// screenshots go, and the dark sheet.

#include <QString>

namespace VL::Test {

/// The path of a screenshot in the test's build folder.
QString screenshotPath(const QString& fileName);

/// Applies the framework's style and dark sheet for the lifetime of the object.
class DarkSheet {
public:
    DarkSheet();
    ~DarkSheet();
};

} // namespace VL::Test
