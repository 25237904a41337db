/*
 * Registers the Qt test environment while statics are initialised, before GoogleTest runs the
 * tests, and tells whether the platform is xcb.
 */
#include "SpinBoxesTestSupport.h"

#include "QtTestEnvironment.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace VL::Test {

namespace {

    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

} // namespace

bool onXcb() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

} // namespace VL::Test
