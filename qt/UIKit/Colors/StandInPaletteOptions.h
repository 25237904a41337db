#pragma once
// STAND-IN until the presets library provides the palette panel (`PaletteOptions`, the
// animated panel over the user's palettes and their colour model and view). It shows the CSS
// colour keywords as a grid of swatches and a close button, and nothing else.

#include "WebColorTable.h"

#include <QWidget>

namespace VL {

/// A click on a swatch emits `colorSelected` with its colour; the close button emits
/// `closeButtonClicked()`. GUI thread only.
class StandInPaletteOptions : public QWidget {
    Q_OBJECT
public:
    explicit StandInPaletteOptions(QWidget* parent = nullptr);

    /// The swatch under a point, or an invalid colour.
    QColor colorAt(const QPoint& point) const;
    /// The rectangle of swatch `index` of the table.
    QRect swatchRect(int index) const;
    const WebColorTable& colors() const { return m_colors; }
    QSize sizeHint() const override;

signals:
    void colorSelected(const QColor& color);
    void closeButtonClicked();

public slots:
    /// Shows the palette afresh: no swatch is marked.
    void activatePalette();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    WebColorTable m_colors;
    int m_marked = -1;
};

} // namespace VL
