// A host that unloads the library right after each run: the render's worker thread must have
// ended completely when the last selector returns, or the unloaded code runs under it.

#include "LiveThreads.h"
#include "OXHost.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace module_unload_test {

using VL::Test::liveThreads;

TEST(ModuleUnloadTest, LoadRunUnloadCyclesLeaveNoThreadBehind)
{
    constexpr int kCycles = 50;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const int before = liveThreads();
        {
            OXHost host;
            std::string error;
            ASSERT_TRUE(host.loadPlugin(OX_PLUGIN_PATH, error)) << error;
            host.setDocument(OXHostDocument(OXHostMode::Rgb, 8, 24, 16, false));
            ASSERT_EQ(host.runReplay(OXHostDescriptor {}, OX_PLAY_NO_DIALOG), 0);
            // Fewer is no fault: an idle thread of Qt's pool (this program has a QApplication
            // for the window's tests) may end meanwhile.
            ASSERT_LE(liveThreads(), before) << "the render's thread outlived Finish";
            for (const std::string& p : host.problems())
                ADD_FAILURE() << "host problem: " << p;
        } // the host unloads the library here
    }
}

} // namespace
