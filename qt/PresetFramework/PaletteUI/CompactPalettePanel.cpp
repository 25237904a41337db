/*
 * Joins the compact palette options to a running state machine and passes their colour and close
 * signals on as the panel's own. The registration at the end makes the palettes model available
 * before it installs the factory whose panels look that model up.
 */
#include "CompactPalettePanel.h"

#include "ColorPresetModel.h"
#include "ColorPresetView.h"
#include "PaletteOptions.h"
#include "PalettePresetModel.h"
#include "VLPresetManager.h"

#include <QVBoxLayout>
#include <QtStateMachine/QStateMachine>

namespace VL {

namespace {

    PalettePresetModel* loadedPalettes()
    {
        VLPresetManager::loadPresets(PresetKindPalette);
        // The cast gives null for a model of another type; PaletteOptions checks its palettes
        // pointer before use.
        return qobject_cast<PalettePresetModel*>(
            VLPresetManager::presetModel(PresetKindPalette, true));
    }

} // namespace

CompactPalettePanel::CompactPalettePanel(QWidget* parent)
    : AbstractPalettePanel(parent)
    , m_machine(new QStateMachine(this))
    , m_options(new PaletteOptions(this, m_machine, loadedPalettes(), true))
{
    // The states must exist before the machine starts, since it enters its initial state then.
    m_options->setupStates();
    m_machine->start();
    connect(m_options, &PaletteOptions::colorSelected, this, &AbstractPalettePanel::colorSelected);
    connect(m_options, &PaletteOptions::closeButtonClicked, this,
        &AbstractPalettePanel::closeButtonClicked);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_options);
}

void CompactPalettePanel::showPaletteAfresh()
{
    m_options->activatePalette();
    // Asked for after activatePalette(), which may have put another colour model into the view;
    // null when no palette is shown.
    if (ColorPresetModel* colors = m_options->colorModel())
        colors->setCurrent(-1, true);
    if (ColorPresetView* view = m_options->view())
        view->restorePreviewMode();
}

void VL_RegisterPalettePanel()
{
    VL_RegisterPalettes();
    VL_SetPalettePanelFactory([](QWidget* parent) { return new CompactPalettePanel(parent); });
}

} // namespace VL
