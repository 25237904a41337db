/*
 * Registers a gtest environment that makes one VantorelStyle, installs it on the application and
 * lends it to the tests through style(); the reference is good only between started() and
 * TearDown().
 */
#include "StyleTestSupport.h"

#include "QtTestEnvironment.h"
#include "VantorelStyle.h"

#include <QApplication>

namespace VL::Test {

namespace {

    VantorelStyle* g_style = nullptr;

    class StyleEnvironment : public QtTestEnvironment {
    public:
        void TearDown() override
        {
            QtTestEnvironment::TearDown();
            // QApplication took ownership in setStyle, so the pointer is dropped here, not
            // deleted.
            g_style = nullptr;
        }

    protected:
        void started() override
        {
            g_style = new VantorelStyle;
            QApplication::setStyle(g_style);
        }
    };

    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new StyleEnvironment);

} // namespace

VantorelStyle& style() { return *g_style; }

} // namespace VL::Test
