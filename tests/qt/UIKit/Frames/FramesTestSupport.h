#pragma once
// What the frames' tests share: the program's QApplication with the framework's style
// installed (which registers the ":/images/" and ":/qss/" resources), the dark sheet for one
// scope (`DarkSheetScope` without a style of its own), and where screenshots go.

#include "DarkSheetScope.h"
#include "TestScreenshots.h"
