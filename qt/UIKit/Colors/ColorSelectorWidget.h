#pragma once

#include <QColor>
#include <QWidget>

namespace VL {

class HsvColorSelector;

/// A saturation–value field beside a vertical hue strip; either one's picks are shown on both
/// and reported as `hsvChanged`. Greys keep the hue the field had. GUI thread only.
class ColorSelectorWidget : public QWidget {
    Q_OBJECT
public:
    ColorSelectorWidget(const QColor& initial, bool compact, QWidget* parent = nullptr);

    HsvColorSelector* fieldSelector() const { return m_field; }
    HsvColorSelector* hueSelector() const { return m_hue; }

signals:
    void hsvChanged(int hue, int saturation, int value);

public slots:
    void setQColor(const QColor& color);
    /// Shows the colour on both selectors without a report; a hue of −1 (a grey) keeps the
    /// field's hue.
    void setHsv(int hue, int saturation, int value);

private:
    HsvColorSelector* m_field;
    HsvColorSelector* m_hue;
};

} // namespace VL
