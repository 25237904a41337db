#pragma once
// What the style's tests share: the program's QApplication with a VantorelStyle installed
// (made before the first test), and a message handler that fails the running test on any Qt
// warning.

namespace VL {
class VantorelStyle;
}

namespace VL::Test {

/// The style installed on the program's application.
VantorelStyle& style();

} // namespace VL::Test
