/*
 * Installs the framework's style on the application when the shared Qt environment has started;
 * registering that environment during static initialisation spares each test the setup.
 */
#include "FramesTestSupport.h"

#include "QtTestEnvironment.h"
#include "VantorelStyle.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace VL::Test {

namespace {

    class FramesEnvironment : public QtTestEnvironment {
    protected:
        void started() override { QApplication::setStyle(new VantorelStyle); }
    };

    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new FramesEnvironment);

} // namespace

} // namespace VL::Test
