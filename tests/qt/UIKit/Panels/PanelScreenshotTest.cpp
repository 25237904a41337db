// A laid-out panel under the framework's style and dark sheet, saved into the build folder:
// the four row arrangements, in a plain group and in the two highlighted ones.

#include "BaseControlsDlg.h"
#include "ControlRows.h"
#include "DarkSheetScope.h"
#include "PanelsTestSupport.h"
#include "VantorelStyle.h"

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace VL {

namespace panel_screenshot_test {

    /// A group of the panel with one spin-and-slider row per arrangement.
    QWidget* rowGroup(BaseControlsDlg& panel, const QString& title)
    {
        auto* group = new QWidget(&panel);
        auto* layout = new QVBoxLayout(group);
        layout->setSpacing(8);
        layout->addWidget(new QLabel(title));
        const char* names[] = { "&Frequency", "&Phase", "S&kew", "Sp&read" };
        for (int arrangement = 0; arrangement < 4; ++arrangement) {
            auto* spin = new QSpinBox;
            auto* slider = new QSlider(Qt::Horizontal);
            layout->addLayout(createSpinSliderRow(&panel, spin, slider, 0, 100, arrangement,
                QString::fromLatin1(names[arrangement]), QString(),
                arrangement == 3 ? QStringLiteral("%") : QString()));
            spin->setValue(20 + 20 * arrangement);
        }
        return group;
    }

    /// Lightness of the mean colour of a column of pixels.
    int meanLightness(const QImage& image, int x, int top, int bottom)
    {
        long long sum = 0;
        for (int y = top; y <= bottom; ++y)
            sum += QColor(image.pixel(x, y)).lightness();
        return int(sum / (bottom - top + 1));
    }

    TEST(PanelScreenshotTest, RowsInPlainAndHighlightedGroups)
    {
        const VL::Test::DarkSheetScope dark(new VantorelStyle);
        BaseControlsDlg panel(nullptr);
        panel.setWindowTitle(QStringLiteral("Settings panel"));
        auto* layout = new QHBoxLayout(&panel);
        QWidget* plain = rowGroup(panel, QStringLiteral("Plain"));
        QWidget* grid = rowGroup(panel, QStringLiteral("Highlighted (1)"));
        QWidget* light = rowGroup(panel, QStringLiteral("Highlighted (2)"));
        highlightWidget(grid, 1);
        highlightWidget(light, 2);
        layout->addWidget(plain);
        layout->addWidget(grid);
        layout->addWidget(light);
        panel.resize(900, panel.sizeHint().height());
        const QImage shot
            = VL::Test::showAndSaveScreenshot(&panel, QStringLiteral("panel-rows.png"));
        EXPECT_TRUE(VL::Test::textsFit(&panel));

        // In the 2 px margin left of each group's rows, the highlighted groups show
        // their own background over the panel's.
        const auto marginLightness = [&](QWidget* group) {
            const QRect r = group->geometry();
            return meanLightness(shot, r.left() + 1, r.top() + 4, r.bottom() - 4);
        };
        const int plainLightness = marginLightness(plain);
        EXPECT_NE(marginLightness(grid), plainLightness);
        EXPECT_GT(marginLightness(light), plainLightness);
    }

} // namespace

} // namespace VL
