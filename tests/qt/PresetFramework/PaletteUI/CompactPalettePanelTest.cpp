// The compact palette panel: what it lacks, its close signal, its preview modes, and the
// registration through which the kit's drop-down chooser holds it over the user's palettes.

#include "CompactPalettePanel.h"

#include "PaletteUITestSupport.h"

#include "ColorPickerCombo.h"
#include "CustomPopup.h"
#include "PaletteSwatchesToolbar.h"
#include "PaletteToolbar.h"
#include "PaletteWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

namespace VL {
namespace compact_palette_panel_test {

    using VL::Test::PanelHost;

    class CompactPalettePanelTest : public VL::Test::PaletteFixture {
    protected:
        // Runs after each test, even one that a failed ASSERT cut short, so a factory registered
        // by one test is gone before the next. TheKitsChooserHoldsThePanelOverTheUsersPalettes
        // depends on this: it starts by expecting that no factory is set.
        ~CompactPalettePanelTest() override { VL_SetPalettePanelFactory({}); }
    };

    TEST_F(CompactPalettePanelTest, NoPaletteOrColourButtonsAndAClosingButton)
    {
        // The 2 asks for two numbered reds; the palette also gets "Sky" and a group. Groups are
        // not counted, which gives the 3 in the count label at the end.
        PalettePreset* autumn = addPalette(QStringLiteral("Autumn"), 2);
        PanelHost host(&palettes, true);
        ASSERT_TRUE(host.start());
        PaletteToolbar* toolbar = host.panel->toolbar();
        EXPECT_TRUE(host.panel->isCompact());
        EXPECT_EQ(toolbar->addButton(), nullptr);
        EXPECT_EQ(toolbar->importButton(), nullptr);
        EXPECT_EQ(toolbar->editButton(), nullptr);
        EXPECT_EQ(toolbar->deleteButton(), nullptr);
        PaletteSwatchesToolbar* bar = host.panel->swatchesToolbar();
        EXPECT_EQ(bar->addGroupButton(), nullptr);
        EXPECT_EQ(bar->renameButton(), nullptr);
        EXPECT_EQ(bar->deleteButton(), nullptr);
        // The view neither renames nor offers a menu.
        EXPECT_FALSE(host.panel->view()->isEditable());
        EXPECT_TRUE(host.panel->view()->contextMenu()->actions().isEmpty());
        // A current colour leaves the swatch bar as it is; the toolbar has nothing to update.
        host.panel->updateToolbar();
        // The rename and delete buttons are null here, so an entry becoming current must not make
        // either update call touch them. No EXPECT follows: getting past these lines is the check.
        autumn->colorModel()->setCurrent(autumn->colorModel()->indexOfName("Sky"), true);
        bar->updateButtons();

        ASSERT_NE(toolbar->closeButton(), nullptr);
        EXPECT_EQ(toolbar->closeButton()->toolTip(), QStringLiteral("Close"));
        // The spy is attached before the click, because it records only what is emitted after its
        // construction.
        QSignalSpy closed(host.panel, &PaletteOptions::closeButtonClicked);
        toolbar->closeButton()->click();
        EXPECT_EQ(closed.count(), 1);

        // Mode 2 is the list and mode 1 the large icons. Choosing one must release the other
        // button, so the list button is read again after the second click.
        bar->listButton()->click();
        EXPECT_EQ(host.panel->view()->previewMode(), 2);
        EXPECT_TRUE(bar->listButton()->isChecked());
        bar->largeIconsButton()->click();
        EXPECT_EQ(host.panel->view()->previewMode(), 1);
        EXPECT_FALSE(bar->listButton()->isChecked());
        EXPECT_EQ(bar->countLabel()->text(), colorsLabel(3));
    }

    TEST_F(CompactPalettePanelTest, WithoutAPalettesModelItShowsNothing)
    {
        // A null palettes model with the compact form: the chooser has no rows and there is no
        // colour model behind the view.
        PanelHost host(nullptr, true);
        ASSERT_TRUE(host.start());
        EXPECT_EQ(host.panel->toolbar()->combo()->count(), 0);
        EXPECT_EQ(host.panel->colorModel(), nullptr);
        // Each entry point is called with nothing to act on; row 0 does not even exist in the
        // empty chooser. They must return without reaching for a model, and the count label must
        // stay empty rather than show a zero.
        host.panel->activatePalette();
        host.panel->onComboActivated(0);
        host.panel->updateColorSelection(Qt::red);
        EXPECT_TRUE(host.panel->swatchesToolbar()->countLabel()->text().isEmpty());
    }

    TEST_F(CompactPalettePanelTest, TheKitsChooserHoldsThePanelOverTheUsersPalettes)
    {
        // The manager's model also loads the palettes in the user's folder. Any file left there
        // would add a row and break the count of 2 expected below, so the folder is emptied before
        // the model is first asked for here.
        QDir folder(VLPresetManager::userFolder(PresetKindPalette, false));
        for (const QString& name : folder.entryList(QDir::Files))
            folder.remove(name);
        EXPECT_EQ(VL_CreatePalettePanel(nullptr), nullptr) << "no factory yet";
        // Registration has to come before the PaletteWidget is built, since the chooser gets its
        // panel from the factory.
        VL_RegisterPalettePanel();

        auto owner = std::make_unique<PaletteWidget>();
        PaletteWidget* chooser = owner.get();
        // Two methods share a name: the chooser's paletteOptions() gives the panel made by the
        // factory, and that panel's own paletteOptions() gives the PaletteOptions inside it. The
        // cast yields null if the factory made something else.
        auto* panel = qobject_cast<CompactPalettePanel*>(chooser->paletteOptions());
        ASSERT_NE(panel, nullptr);
        PaletteOptions* options = panel->paletteOptions();
        EXPECT_TRUE(options->isCompact());
        // The manager's model, loaded: the two built-in palettes, the first shown.
        EXPECT_EQ(options->palettes(), VLPresetManager::presetModel(PresetKindPalette, false));
        ASSERT_EQ(options->toolbar()->combo()->count(), 2);
        EXPECT_EQ(options->toolbar()->combo()->currentIndex(), 0);
        ASSERT_NE(options->colorModel(), nullptr);
        EXPECT_EQ(options->colorModel()->colorCount(), 140);
        EXPECT_EQ(panel->height(), 300);

        // Shown afresh: no colour selected, the shared preview mode restored.
        options->colorModel()->setCurrent(3, true);
        ColorPresetView::resetViewSettings();
        // The qualified call runs the base class's version, so this view alone goes to mode 2
        // while the shared mode stays where resetViewSettings put it. After show() the view is
        // back at 0.
        options->view()->GenericPresetView::setPreviewMode(2);
        chooser->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
        EXPECT_EQ(options->colorModel()->currentPreset(), nullptr);
        EXPECT_EQ(options->view()->previewMode(), 0);
        // A Qt state machine starts only once the event loop runs, so its state is polled rather
        // than read straight after show().
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->machine()->isRunning(); }));

        // A pick reaches the chooser while it is shown; the close button too.
        QSignalSpy picked(chooser, &PaletteWidget::colorSelected);
        QSignalSpy closed(chooser, &PaletteWidget::closeButtonClicked);
        ColorPresetModel* colors = options->colorModel();
        // A palette may begin with a group, which has no colour to report, so the search goes on
        // to the first real colour. The loop has no end test; it relies on the palette holding a
        // colour, as the 140 counted above show.
        int row = 0;
        while (static_cast<ColorPreset*>(colors->preset(row))->isGroup())
            ++row;
        options->view()->setCurrentIndex(colors->index(row, 0));
        // ASSERT rather than EXPECT, because the next line reads the first recorded signal.
        ASSERT_EQ(picked.count(), 1);
        EXPECT_EQ(picked.at(0).at(0).value<QColor>(),
            static_cast<ColorPreset*>(colors->preset(row))->color());
        options->toolbar()->closeButton()->click();
        EXPECT_EQ(closed.count(), 1);
        const QImage shot
            = VL::Test::saveScreenshot(chooser, QStringLiteral("palette-panel-compact.png"));
        // The swatches of the palette's many colours, under captions that show whole.
        EXPECT_TRUE(VL::Test::hasColours(
            shot.copy(VL::Test::placeOf(options->view()->viewport(), chooser)), 40));
        EXPECT_TRUE(VL::Test::textsFit(chooser));

        chooser->hide();
        // A different row from the first pick: setting the same index again would change nothing
        // and so would prove nothing about the silence. The spy still holds the one earlier pick.
        options->view()->setCurrentIndex(colors->index(row + 1, 0));
        EXPECT_EQ(picked.count(), 1) << "silent while hidden";
    }

    TEST_F(CompactPalettePanelTest, AColourPickersDropDownPicksFromTheUsersPalettes)
    {
        // Registered again, as the fixture of the previous test cleared the factory. It must be in
        // place before the picker builds its drop-down.
        VL_RegisterPalettePanel();
        // The last component starts at 0.5, so an alpha of 255 after the pick can only come from
        // the pick itself.
        ColorPickerCombo picker({ 0, 0, 0, 0.5 });
        picker.move(100, 100);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        picker.showDropDown();
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker.popup()->isVisible(); }));
        // Visible is not yet exposed: the capture below needs the window system to have put the
        // pop-up on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.popup()));
        auto* panel = qobject_cast<CompactPalettePanel*>(picker.paletteWidget()->paletteOptions());
        ASSERT_NE(panel, nullptr);
        const QImage shot = VL::Test::saveScreenshot(
            picker.popup(), QStringLiteral("palette-panel-in-color-picker.png"));
        EXPECT_TRUE(
            VL::Test::hasColours(shot.copy(VL::Test::placeOf(
                                     panel->paletteOptions()->view()->viewport(), picker.popup())),
                40));
        EXPECT_TRUE(VL::Test::textsFit(picker.popup()));

        // A colour picked in the panel is stored opaque; the close button closes the pop-up.
        ColorPresetModel* colors = panel->paletteOptions()->colorModel();
        ASSERT_NE(colors, nullptr);
        int row = 0;
        while (static_cast<ColorPreset*>(colors->preset(row))->isGroup())
            ++row;
        panel->paletteOptions()->view()->setCurrentIndex(colors->index(row, 0));
        // The expected value is the entry's own colour with its alpha forced to 255, whatever
        // alpha the palette stores.
        QColor expected = static_cast<ColorPreset*>(colors->preset(row))->color();
        expected.setAlpha(255);
        EXPECT_EQ(picker.heldColor(), expected);
        panel->paletteOptions()->toolbar()->closeButton()->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !picker.popup()->isVisible(); }));
    }

} // namespace
} // namespace VL
