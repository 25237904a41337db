#pragma once

#include "VLDibView.h"

namespace VL {

/// The main preview of the plug-in window: a `VLDibView` under its own class name, which the
/// style sheets and the window's code tell apart from the loupe.
class VLImageNavigator : public VLDibView {
    Q_OBJECT

public:
    using VLDibView::VLDibView;
};

} // namespace VL
