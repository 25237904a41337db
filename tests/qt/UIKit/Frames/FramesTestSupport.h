#pragma once
// What the frames' tests share: the program's QApplication with the framework's style
// installed (which registers the ":/images/" and ":/qss/" resources), the dark sheet applied
// for one scope, and where screenshots go.

#include "TestScreenshots.h"
#include <QString>

namespace VL::Test {

/// Applies ":/qss/vantorel.qss" to the application while it lives; the sheet is removed again
/// at the end of the scope.
class DarkSheet {
public:
    DarkSheet();
    ~DarkSheet();
    DarkSheet(const DarkSheet&) = delete;
    DarkSheet& operator=(const DarkSheet&) = delete;
};


} // namespace VL::Test
