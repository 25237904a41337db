#pragma once

#include "GroupWidget.h"

namespace VL {

/// The header of one of the product's parameter panels: title, optional icon, the
/// panel-presets menu (with an accessor), Reset and Info. A class of its own so that the
/// style sheets can address the product's panel headers. GUI thread only.
class ControlsHeaderOX : public GroupWidgetHeader {
    Q_OBJECT

public:
    /// `darkBackground` true picks the plain button images and the dark title emboss (the
    /// product always passes true). The accessor is not owned.
    ControlsHeaderOX(const QString& title, const QPixmap& icon, DynSettingsAccessor* accessor,
        bool darkBackground, QWidget* parent = nullptr);
    ~ControlsHeaderOX() override;
};

} // namespace VL
