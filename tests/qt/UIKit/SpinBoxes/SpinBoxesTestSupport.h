#pragma once
// What the spin-box combo tests share: the program's QApplication (QtTestEnvironment), where
// screenshots go, the dark sheet, and the check that skips the tests that need a display
// server.

#include "DarkSheetScope.h"
#include "TestScreenshots.h"

namespace VL::Test {

/// True under xcb (run the pointer tests by hand: xvfb-run with QT_QPA_PLATFORM=xcb).
bool onXcb();

} // namespace VL::Test
