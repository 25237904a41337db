#pragma once

#include <QColor>
#include <QWidget>

class QLineEdit;

namespace VL {

class SpinBox255;

/// The colour as R, G, B and H, S, V numbers and the hex text "# RR GG BB", each editable and
/// kept in step with the others. A user's edit reports `rgbChanged` and `hsvChanged`; the
/// setters report nothing. Starts white. GUI thread only.
class ColorEditorGroup : public QWidget {
    Q_OBJECT
public:
    explicit ColorEditorGroup(QWidget* parent = nullptr);

    SpinBox255* hueSpin() const { return m_hue; }
    SpinBox255* saturationSpin() const { return m_saturation; }
    SpinBox255* valueSpin() const { return m_value; }
    SpinBox255* redSpin() const { return m_red; }
    SpinBox255* greenSpin() const { return m_green; }
    SpinBox255* blueSpin() const { return m_blue; }
    QLineEdit* hexEdit() const { return m_hex; }

signals:
    void rgbChanged(int red, int green, int blue);
    void hsvChanged(int hue, int saturation, int value);

public slots:
    void setQColor(const QColor& color);
    void setHsv(int hue, int saturation, int value);
    void fromRgb();
    void fromHsv();
    /// Reads the pairs of the hex text (an unreadable pair is 0); the text stays as typed.
    void fromHex();

private:
    void showRgb(const QColor& color);
    void showHsv(const QColor& color);
    void showHex(const QColor& color);

    SpinBox255* m_hue;
    SpinBox255* m_saturation;
    SpinBox255* m_value;
    SpinBox255* m_red;
    SpinBox255* m_green;
    SpinBox255* m_blue;
    QLineEdit* m_hex;
};

} // namespace VL
