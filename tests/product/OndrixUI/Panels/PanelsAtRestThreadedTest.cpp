// A panel just built shows its node and has nothing to write back: no update is pending, so
// opening the window neither submits a render nor adds a history entry. (The working-area
// panel writes back after every showing on purpose.) The generator panel renders its previews
// on workers, hence the suite's name.

#include "Controls_OX_Curve.h"
#include "Controls_OX_Generator.h"
#include "Controls_OX_Rendering.h"
#include "OndrixPanelsTestSupport.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace VL {
namespace panels_at_rest_threaded_test {

    TEST(PanelsAtRestThreaded, ABuiltPanelHasNoPendingUpdate)
    {
        using Make = std::function<std::unique_ptr<BaseControlsDlg>(const VL::Test::ProductTree&)>;
        const struct {
            const char* name;
            Make make;
        } cases[] = {
            { "curve",
                [](const VL::Test::ProductTree& t) {
                    return std::make_unique<Controls_OX_Curve>(t.curve(0), 1);
                } },
            { "generator",
                [](const VL::Test::ProductTree& t) {
                    return std::make_unique<Controls_OX_Generator>(t.generator());
                } },
            { "rendering",
                [](const VL::Test::ProductTree& t) {
                    return std::make_unique<Controls_OX_Rendering>(t.rendering());
                } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            VL::Test::PanelTestWindow window;
            VL::Test::ProductTree tree;
            std::unique_ptr<BaseControlsDlg> panel = c.make(tree);
            QSignalSpy written(panel.get(), &BaseControlsDlg::controlsUpdated);
            // Reports that widgets defer to the next pass of the event loop arrive first.
            QCoreApplication::processEvents();
            EXPECT_FALSE(panel->flush()) << "an update was pending";
            EXPECT_EQ(written.count(), 0);
        }
    }

} // namespace
} // namespace VL
