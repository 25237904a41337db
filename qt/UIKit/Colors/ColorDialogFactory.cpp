/*
 * Keeps one process-wide factory and calls it for each new dialog.
 */
#include "ColorDialogFactory.h"

namespace VL {

namespace {

    ColorDialogFactory& installed()
    {
        // Constructed on first use, so a factory can be installed even during static
        // initialisation.
        static ColorDialogFactory factory;
        return factory;
    }

} // namespace

void VL_SetColorDialogFactory(ColorDialogFactory factory) { installed() = std::move(factory); }

AbstractColorDialog* VL_CreateColorDialog(const QColor& initial, QWidget* parent)
{
    if (const ColorDialogFactory& factory = installed())
        return factory(initial, parent);
    return nullptr;
}

} // namespace VL
