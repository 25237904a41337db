// The program's one QApplication.

#include "QtTestEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const g_environment
    = ::testing::AddGlobalTestEnvironment(new VL::Test::QtTestEnvironment);

} // namespace
