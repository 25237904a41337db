// The palette drop-down: its layout, and that it passes colours on only while shown.

#include "PaletteWidget.h"

#include "ColorsTestSupport.h"
#include "StandInPaletteOptions.h"

#include <QLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace VL {
namespace {

    TEST(PaletteWidgetTest, MarginThreeAroundAPanelThreeHundredHigh)
    {
        PaletteWidget palette;
        ASSERT_NE(palette.layout(), nullptr);
        EXPECT_EQ(palette.layout()->contentsMargins(), QMargins(3, 3, 3, 3));
        EXPECT_EQ(palette.layout()->sizeConstraint(), QLayout::SetMinimumSize);
        EXPECT_EQ(palette.paletteOptions()->minimumHeight(), 300);
        EXPECT_EQ(palette.paletteOptions()->maximumHeight(), 300);
        palette.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
        EXPECT_EQ(palette.height(), 306);
    }

    TEST(PaletteWidgetTest, SilentWhileHidden)
    {
        PaletteWidget palette;
        QSignalSpy selected(&palette, &PaletteWidget::colorSelected);
        QSignalSpy closed(&palette, &PaletteWidget::closeButtonClicked);
        palette.onColorChanged(Qt::red);
        emit palette.paletteOptions()->colorSelected(Qt::green);
        EXPECT_EQ(selected.size(), 0);

        palette.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
        emit palette.paletteOptions()->colorSelected(Qt::green);
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.at(0).at(0).value<QColor>(), QColor(Qt::green));
        emit palette.paletteOptions()->closeButtonClicked();
        EXPECT_EQ(closed.size(), 1);

        palette.hide();
        palette.onColorChanged(Qt::blue);
        EXPECT_EQ(selected.size(), 1);
    }

} // namespace
} // namespace VL
