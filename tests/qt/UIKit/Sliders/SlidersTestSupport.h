#pragma once
// What the sliders' tests share: the program's QApplication (QtTestEnvironment) and where
// screenshots go; the dark sheet is the shared `DarkSheetScope`.

#include "TestScreenshots.h"
