#pragma once
// What the sliders' tests share: the program's QApplication (QtTestEnvironment), where
// screenshots go, and the dark sheet.

#include "TestScreenshots.h"
#include <QString>

namespace VL::Test {


/// Applies the framework's style and dark sheet for the lifetime of the object.
class DarkSheet {
public:
    DarkSheet();
    ~DarkSheet();
};

} // namespace VL::Test
