/*
 * Passes its arguments to the base header with the same five fixed flags and adds no behaviour of
 * its own.
 */
#include "ControlsHeaderOX.h"

namespace VL {

ControlsHeaderOX::ControlsHeaderOX(const QString& title, const QPixmap& icon,
    DynSettingsAccessor* accessor, bool darkBackground, QWidget* parent)
    : GroupWidgetHeader(
        title, icon, accessor, darkBackground, false, false, true, true, false, parent)
{
}

ControlsHeaderOX::~ControlsHeaderOX() = default;

} // namespace VL
