#pragma once

#include "XTickSlider.h"

namespace VL {

class XAbstractImageDrawer;
class XImageHolder;

/// A tick slider with a picture strip above the groove, overlapping the slider by 7 pixels
/// and inset by the kit's spacing on both sides. GUI thread only.
class XImageSlider : public XTickSlider {
    Q_OBJECT

public:
    /// Takes ownership of the drawer (may be null: an empty strip of height 0).
    explicit XImageSlider(XAbstractImageDrawer* drawer, QWidget* parent = nullptr);
    ~XImageSlider() override;

    XImageHolder* imageHolder() const { return m_imageHolder; }

private:
    XImageHolder* m_imageHolder;
};

} // namespace VL
