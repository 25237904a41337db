#pragma once
// What the lock and anchor tests share: the program's QApplication (QtTestEnvironment), where
// screenshots go, and the dark sheet's scope.

#include "DarkSheetScope.h"
#include "TestScreenshots.h"

class QImage;

namespace VL::Test {

/// True when the pixel is not fully transparent.
bool isLit(const QImage& image, int x, int y);

} // namespace VL::Test
