#pragma once
// What the image view's tests share: the program's QApplication (QtTestEnvironment)
// and where screenshots go.

#include "TestScreenshots.h"
#include <QString>

namespace VL::Test {


} // namespace VL::Test
