/*
 * Holds one factory for the whole process in a function's static, built on first use, so it can be
 * installed even during static initialisation.
 */
#include "PalettePanelFactory.h"

namespace VL {

namespace {

    PalettePanelFactory& installed()
    {
        static PalettePanelFactory factory;
        return factory;
    }

} // namespace

void VL_SetPalettePanelFactory(PalettePanelFactory factory) { installed() = std::move(factory); }

AbstractPalettePanel* VL_CreatePalettePanel(QWidget* parent)
{
    if (const PalettePanelFactory& factory = installed())
        return factory(parent);
    return nullptr;
}

} // namespace VL
