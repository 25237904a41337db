// The palette drop-down: its layout, the panel the installed factory makes, and that it
// passes colours on only while shown.

#include "PaletteWidget.h"

#include "ColorsTestSupport.h"
#include "PalettePanelDouble.h"

#include <QLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace VL {
namespace palette_widget_test {

    using VL::Test::PalettePanelDouble;

    TEST(PaletteWidgetTest, MarginThreeAroundAPanelThreeHundredHigh)
    {
        const VL::Test::PalettePanelDoubleScope scope;
        PaletteWidget palette;
        ASSERT_NE(palette.layout(), nullptr);
        EXPECT_EQ(palette.layout()->contentsMargins(), QMargins(3, 3, 3, 3));
        EXPECT_EQ(palette.layout()->sizeConstraint(), QLayout::SetMinimumSize);
        ASSERT_NE(palette.paletteOptions(), nullptr);
        EXPECT_EQ(palette.paletteOptions()->parentWidget(), &palette);
        EXPECT_EQ(palette.paletteOptions()->minimumHeight(), 300);
        EXPECT_EQ(palette.paletteOptions()->maximumHeight(), 300);
        palette.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
        // The panel's fixed 300 plus the margin of 3 above and below gives 306.
        EXPECT_EQ(palette.height(), 306);
    }

    TEST(PaletteWidgetTest, WithoutAFactoryItHoldsNoPanel)
    {
        // Each scope puts an empty factory back when it ends, so no panel carries over from a test
        // that ran earlier.
        EXPECT_EQ(VL_CreatePalettePanel(nullptr), nullptr);
        PaletteWidget palette;
        EXPECT_EQ(palette.paletteOptions(), nullptr);
        QSignalSpy selected(&palette, &PaletteWidget::colorSelected);
        palette.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
        palette.onColorChanged(Qt::red);
        EXPECT_EQ(selected.size(), 1);
    }

    TEST(PaletteWidgetTest, EachShowingIsFreshAndPicksPassOnlyWhileShown)
    {
        const VL::Test::PalettePanelDoubleScope scope;
        PaletteWidget palette;
        // The cast holds because the scope's factory makes nothing but this type.
        auto* panel = static_cast<PalettePanelDouble*>(palette.paletteOptions());
        QSignalSpy selected(&palette, &PaletteWidget::colorSelected);
        QSignalSpy closed(&palette, &PaletteWidget::closeButtonClicked);
        palette.onColorChanged(Qt::red);
        panel->pick(Qt::green);
        EXPECT_EQ(selected.size(), 0);
        EXPECT_EQ(panel->freshShows, 0);

        palette.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
        EXPECT_EQ(panel->freshShows, 1);
        panel->pick(Qt::green);
        // One, not three: the two colours sent while hidden were dropped, not kept for the
        // showing.
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.at(0).at(0).value<QColor>(), QColor(Qt::green));
        emit panel->closeButtonClicked();
        EXPECT_EQ(closed.size(), 1);

        palette.hide();
        palette.onColorChanged(Qt::blue);
        EXPECT_EQ(selected.size(), 1);
        palette.show();
        EXPECT_EQ(panel->freshShows, 2);
    }

} // namespace
} // namespace VL
