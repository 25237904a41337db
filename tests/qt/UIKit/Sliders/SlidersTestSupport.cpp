/*
 * Registers the Qt test environment with GoogleTest during static initialisation, before any test
 * runs.
 */
#include "SlidersTestSupport.h"

#include "QtTestEnvironment.h"

namespace VL::Test {

namespace {

    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

} // namespace

} // namespace VL::Test
