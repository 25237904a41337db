// The fades' tests run in one QApplication (QtTestEnvironment).

#include "QtTestEnvironment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const g_environment
    = ::testing::AddGlobalTestEnvironment(new VL::Test::QtTestEnvironment);

} // namespace
