#pragma once
// A palette panel for the kit's tests, installed as the drop-down chooser's panel while a
// scope lives: the presets library's panel is not linked here.

#include "PalettePanelFactory.h"

#include <QPainter>
#include <QToolButton>

namespace VL::Test {

/// `pick` reports a colour as a click on a swatch would; the button named
/// "paletteCloseButton" reports closing; every fresh showing is counted.
class PalettePanelDouble : public AbstractPalettePanel {
public:
    explicit PalettePanelDouble(QWidget* parent)
        : AbstractPalettePanel(parent)
    {
        auto* close = new QToolButton(this);
        close->setObjectName(QStringLiteral("paletteCloseButton"));
        close->setText(QStringLiteral("x"));
        connect(close, &QToolButton::clicked, this, &AbstractPalettePanel::closeButtonClicked);
        setMinimumWidth(120);
    }

    void showPaletteAfresh() override { ++freshShows; }
    void pick(const QColor& color) { emit colorSelected(color); }

    int freshShows = 0;

protected:
    /// A row of swatches, so that a picture shows where the panel is.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor swatches[] = { Qt::red, Qt::green, Qt::blue, Qt::yellow };
        int x = 4;
        for (const QColor& colour : swatches) {
            painter.fillRect(QRect(x, 30, 24, 16), colour);
            x += 28;
        }
    }
};

/// Installs the double as the kit's palette panel while it lives.
struct PalettePanelDoubleScope {
    PalettePanelDoubleScope()
    {
        VL_SetPalettePanelFactory([](QWidget* parent) { return new PalettePanelDouble(parent); });
    }
    ~PalettePanelDoubleScope() { VL_SetPalettePanelFactory({}); }
    PalettePanelDoubleScope(const PalettePanelDoubleScope&) = delete;
    PalettePanelDoubleScope& operator=(const PalettePanelDoubleScope&) = delete;
};

} // namespace VL::Test
