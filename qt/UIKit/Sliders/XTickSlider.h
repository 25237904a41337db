#pragma once

#include "XSlider.h"

#include <QStringList>

class QPixmap;
class QSpacerItem;
class QVBoxLayout;

namespace VL {

class WidgetContainer;
class XTickDrawer;

/// An `XSlider` with a row of tick marks and texts under the slider, overlapping it by 10
/// pixels, and optional pictures at its two ends. The range set here also spans the automatic
/// tick texts. GUI thread only.
class XTickSlider : public XSlider {
    Q_OBJECT

public:
    explicit XTickSlider(QWidget* parent = nullptr);
    ~XTickSlider() override;

    /// A null slider is ignored; a new one goes into the slider box.
    void setSlider(QSlider* slider) override;
    void setMinimum(int minimum) override;
    void setMaximum(int maximum) override;
    void setRange(int minimum, int maximum) override;

    void setTickTextOptions(bool showMarks, bool shortMarks);
    /// An empty list hides the tick row and its overlap; a non-empty one shows both again.
    void setTicks(
        const QStringList& texts, bool highlightFirst = false, bool highlightLast = false);
    void setLeftPixmap(const QPixmap& pixmap);
    void setRightPixmap(const QPixmap& pixmap);

    XTickDrawer* tickDrawer() const;
    WidgetContainer* sliderBox() const;

protected:
    /// Slider box, tick overlap and tick row, top to bottom.
    QVBoxLayout* column() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
