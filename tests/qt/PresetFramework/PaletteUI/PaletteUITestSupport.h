#pragma once
// What the palette panel tests share: a palettes model filled by hand under the test window
// (which gives the presets folder), and a panel built the way its creators build it: a state
// machine, the panel, `setupStates`, the machine started once the host window is shown.

#include "PresetTestSupport.h"

#include "AutoQSettings.h"
#include "ColorPreset.h"
#include "ColorPresetModel.h"
#include "ColorPresetView.h"
#include "DarkSheetScope.h"
#include "PaletteOptions.h"
#include "PalettePreset.h"
#include "PalettePresetModel.h"
#include "PresetInfoAnswers.h"
#include "ScriptedAsker.h"
#include "TestScreenshots.h"
#include "UIKitStatics.h"
#include "VLPresetManager.h"
#include "VantorelStyle.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QPropertyAnimation>
#include <QTest>
#include <QtStateMachine/QSignalTransition>
#include <QtStateMachine/QStateMachine>

#include <gtest/gtest.h>

#include <memory>

namespace VL::Test {

/// A panel in a host window of its own, with the machine the host owns.
struct PanelHost {
    PanelHost(PalettePresetModel* palettes, bool compact, QSize size = QSize(360, 420))
        : window(new QWidget)
        , machine(new QStateMachine(window.get()))
        , panel(new PaletteOptions(window.get(), machine, palettes, compact))
    {
        panel->setupStates();
        window->resize(size);
        panel->setGeometry(QRect(QPoint(0, 0), size));
        window->show();
    }

    /// The window is shown, the machine runs and state 1 is entered.
    bool start()
    {
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        machine->start();
        return QTest::qWaitFor([this] { return panel->currentState() == panel->state1(); });
    }

    bool sliding() const
    {
        for (QState* state : { panel->state1(), panel->state2() })
            for (QAbstractTransition* transition : state->transitions())
                for (QAbstractAnimation* animation : transition->animations())
                    if (animation->state() != QAbstractAnimation::Stopped)
                        return true;
        return false;
    }

    std::unique_ptr<QWidget> window;
    QStateMachine* machine;
    PaletteOptions* panel;
};

/// The kit's statics, the test window and an empty palettes model that a tester watches.
class PaletteFixture : public ::testing::Test {
protected:
    PaletteFixture()
    {
        ColorPresetView::resetViewSettings();
        AutoQSettings().remove(QStringLiteral("Color preview mode"));
    }

    /// Appends a palette with a group "Warm" holding `colours` reds, then a colour "Sky".
    PalettePreset* addPalette(const QString& name, int colours = 2,
        const QString& author = QStringLiteral("Ann"),
        const QString& description = QStringLiteral("Warm and cool"))
    {
        auto* palette = new PalettePreset(&palettes);
        palette->setName(name);
        palette->setAuthor(author);
        palette->setDescription(description);
        ColorPresetModel* colors = palette->colorModel();
        colors->addGroup(QStringLiteral("Warm"));
        auto* warm = static_cast<ColorPreset*>(colors->currentPreset());
        for (int i = 0; i < colours; ++i)
            colors->addColor(QColor(200 + i, 10 * i, 0), QStringLiteral("Red %1").arg(i), warm);
        colors->addColor(QColor(90, 160, 230), QStringLiteral("Sky"), nullptr);
        colors->setCurrent(-1, false);
        EXPECT_TRUE(palettes.addPreset(palette, false));
        return palette;
    }

    static QString colorsLabel(int count)
    {
        return QStringLiteral("Number of colors in palette: %1").arg(count);
    }

    UIKitStatics statics;
    TestMainWnd window;
    DarkSheetScope dark { new VantorelStyle };
    PalettePresetModel palettes { nullptr };
    QAbstractItemModelTester tester { &palettes,
        QAbstractItemModelTester::FailureReportingMode::Warning };
};

} // namespace VL::Test
