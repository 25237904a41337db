/*
 * Makes an effects panel with its galleries and presets tools and follows choices through them.
 * The galleries are written to disk first, and the first of them fills the presets strip. A preset
 * picked there sends its settings to the window's slot, and picking another gallery changes what
 * the strip lists. The window class declares its slot in this source file, so the moc include at
 * the end has to stay.
 */
#include "PanelTestSupport.h"

#include "EG_Effect.h"
#include "EG_Preset.h"
#include "EffFrame.h"
#include "EffHeader.h"
#include "EffTool.h"
#include "EffectsPanel.h"
#include "PresetModel.h"
#include "PresetPanels.h"
#include "PresetView.h"
#include "PresetsFrame.h"
#include "PresetsHeader.h"
#include "PresetsTool.h"

#include <QSignalSpy>
#include <QTest>

namespace VL::Test {

/// The panel window with the product window's settings slot.
class SettingsPanelWindow : public PanelWindow {
    Q_OBJECT

public:
    using PanelWindow::PanelWindow;
    QList<Settings*> received;

public slots:
    void updateSettings(VL::Settings* settings) { received << settings; }
};

} // namespace VL::Test

namespace VL {
namespace preset_panels_test {

    using VL::Test::GallerySpec;

    using PresetPanelsTest = VL::Test::PanelTest;

    TEST_F(PresetPanelsTest, TheEffectsPanelMakesAndWiresTheRegisteredTools)
    {
        writeGalleries({ { "Animals", { "cat", "dog" } }, { "Items", { "cup" } } });
        // The fixture's own m_window has no updateSettings slot, so this window stands in for it
        // over the same tree.
        VL::Test::SettingsPanelWindow window(m_tree.get());
        VL_RegisterPresetPanels();
        auto* panel = new EffectsPanel(&window, nullptr);
        panel->setupStates();
        // The call is static, so it is not tied to this panel. The tools fetched below must exist
        // although the factory is now empty.
        EffectsPanel::registerToolsFactory({});
        panel->setGeometry(0, 0, 1000, EffectsPanel::panelHeight);

        auto* galleries = qobject_cast<EffTool*>(panel->galleriesTool());
        auto* presets = qobject_cast<PresetsTool*>(panel->presetsTool());
        ASSERT_NE(galleries, nullptr);
        ASSERT_NE(presets, nullptr);
        EXPECT_EQ(panel->presetsHeaderButton(), presets->header()->hidePanelButton);
        auto* animals = qobject_cast<EG_Effect*>(galleries->frame()->model()->preset(0));
        ASSERT_NE(animals, nullptr);
        EXPECT_EQ(presets->frame()->model(), animals->childModel()) << "told of the first gallery";

        // A chosen preset's settings reach the window.
        PresetView* strip = presets->frame()->strip();
        strip->setCurrentIndex(strip->model()->index(1, 0));
        auto* dog = qobject_cast<EG_Preset*>(presets->frame()->model()->preset(1));
        ASSERT_NE(dog, nullptr);
        // The list records from the window's construction on, so a size of 1 also says that
        // showing the first gallery sent no settings.
        ASSERT_EQ(window.received.size(), 1);
        // Compares pointers: the window gets the preset's own settings object, not a copy.
        EXPECT_EQ(window.received.at(0), dog->settings());

        QSignalSpy controls(presets, &PresetsTool::controlsUpdated);
        panel->onControlsUpdated();
        EXPECT_EQ(controls.count(), 1);

        galleries->selectEffect(1);
        // The strip stays the same object while its model changes with the gallery, so the model
        // is asked for anew.
        EXPECT_EQ(namesOf(*strip->model()), QStringLiteral("cup"));

        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage shot = VL::Test::saveScreenshot(
            panel, QStringLiteral("effects-panel-with-preset-tools.png"));
        // Both tools' header buttons, the disabled ones too, and their captions.
        EXPECT_TRUE(VL::Test::buttonsMarked(shot, galleries->header(), panel));
        EXPECT_TRUE(VL::Test::buttonsMarked(shot, presets->header(), panel));
        EXPECT_TRUE(VL::Test::textsFit(panel));
    }

} // namespace
} // namespace VL

#include "PresetPanelsTest.moc"
