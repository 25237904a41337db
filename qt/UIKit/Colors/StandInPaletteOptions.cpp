/*
 * Shows a colour table as a grid of 14 columns below a strip for the close button. Painting and
 * hit tests both take their cells from `swatchRect`, so a change of layout there reaches both.
 * `m_marked` is the index of the outlined swatch, or −1 for none: a press sets it and
 * `activatePalette` clears it.
 */
#include "StandInPaletteOptions.h"

#include "ImageButtons.h"

#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace VL {

namespace {

    constexpr int kColumns = 14;
    constexpr int kCell = 16;
    constexpr int kTop = 24; // room for the close button

} // namespace

StandInPaletteOptions::StandInPaletteOptions(QWidget* parent)
    : QWidget(parent)
    , m_colors(VL_MakeWebColorTable())
{
    QToolButton* close = VL_CreateImageToolButton(
        this, QStringLiteral("close.png"), tr("Close"), QKeySequence(), false, false);
    close->setObjectName(QStringLiteral("paletteCloseButton"));
    // Right-aligned to the grid, which is 14 * 16 = 224 pixels wide, not to the widget, which may
    // be wider.
    close->move(kColumns * kCell - close->sizeHint().width(), 2);
    connect(close, &QToolButton::clicked, this, &StandInPaletteOptions::closeButtonClicked);
}

QSize StandInPaletteOptions::sizeHint() const
{
    // Rounds up, so a partly filled last row counts: 29 colours give (29 + 13) / 14 = 3 rows.
    const int rows = (int(m_colors.size()) + kColumns - 1) / kColumns;
    return { kColumns * kCell, kTop + rows * kCell };
}

QRect StandInPaletteOptions::swatchRect(int index) const
{
    // Index 15 is column 1 of row 1, at x = 16 and y = 24 + 16 = 40.
    return { (index % kColumns) * kCell, kTop + (index / kColumns) * kCell, kCell, kCell };
}

QColor StandInPaletteOptions::colorAt(const QPoint& point) const
{
    for (int i = 0; i < int(m_colors.size()); ++i)
        if (swatchRect(i).contains(point))
            return m_colors[i].color;
    return {};
}

void StandInPaletteOptions::activatePalette()
{
    m_marked = -1;
    update();
}

void StandInPaletteOptions::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The inset of one pixel leaves room for the marked swatch's outline.
    for (int i = 0; i < int(m_colors.size()); ++i)
        painter.fillRect(swatchRect(i).adjusted(1, 1, -1, -1), m_colors[i].color);
    if (m_marked >= 0) {
        painter.setPen(Qt::white);
        painter.drawRect(swatchRect(m_marked).adjusted(0, 0, -1, -1));
    }
}

void StandInPaletteOptions::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    for (int i = 0; i < int(m_colors.size()); ++i) {
        if (swatchRect(i).contains(at)) {
            // Marked before the signal, so a slot that calls `activatePalette` leaves no swatch
            // marked.
            m_marked = i;
            update();
            emit colorSelected(m_colors[i].color);
            return;
        }
    }
    // The base class ignores the press, so it goes on to the parent.
    QWidget::mousePressEvent(event);
}

} // namespace VL
