#pragma once
// A temporary home for a test program: the home and XDG folders point into it, and Qt's test
// paths are on, so that nothing a test writes reaches the real home.

class QTemporaryDir;

namespace VL::Test {

/// Makes the folder and points the environment at it; call before anything asks for a path
/// (from a static initialiser of the program's test support). Aborts when no folder can be
/// made. The caller owns the folder, which is removed with it.
QTemporaryDir* isolateHome();

} // namespace VL::Test
