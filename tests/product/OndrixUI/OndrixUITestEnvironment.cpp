// The program's one QApplication, which fails a test on any Qt warning.

#include "QtTestEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const g_environment
    = ::testing::AddGlobalTestEnvironment(new VL::Test::QtTestEnvironment);

} // namespace
