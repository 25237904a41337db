/*
 * Paints a sample of the checker from one repeated tile. The setters rebuild the tile from the new
 * value and the values it already holds, then ask for a repaint. The tile is the only state, so
 * size and colours stay in step.
 */
#include "TransparencyGridPreview.h"

#include "PreferencesRecord_p.h"
#include "VLPreferences.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace VL {

namespace {

    // With the limits 4 and 32, a size of 2 becomes 4 and 100 becomes 32.
    int limitedSize(int size) { return std::clamp(size, kMinCheckerSize, kMaxCheckerSize); }
    QColor opaque(QRgb rgb) { return QColor::fromRgb(rgb | 0xFF000000u); }

} // namespace

TransparencyGridPreview::TransparencyGridPreview(QWidget* parent)
    : QWidget(parent)
{
    const VLPluginMainWndParams record = VL_PreferenceRecord();
    m_tile.setTile(record.checkerSize, record.checkerColor1, record.checkerColor2);
}

TransparencyGridPreview::~TransparencyGridPreview() = default;

void TransparencyGridPreview::setGrid(int size, QRgb color1, QRgb color2)
{
    m_tile.setTile(limitedSize(size), opaque(color1), opaque(color2));
    update();
}

void TransparencyGridPreview::setCheckerSize(int size)
{
    m_tile.setTile(limitedSize(size), m_tile.firstColor(), m_tile.secondColor());
    update();
}

void TransparencyGridPreview::setColor1(QRgb rgb)
{
    m_tile.setTile(m_tile.edge(), opaque(rgb), m_tile.secondColor());
    update();
}

void TransparencyGridPreview::setColor2(QRgb rgb)
{
    m_tile.setTile(m_tile.edge(), m_tile.firstColor(), opaque(rgb));
    update();
}

void TransparencyGridPreview::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.setPen(Qt::NoPen);
    // A pixmap brush repeats from the widget's origin, not from the clip, so a partial repaint
    // lines up with what is already on screen.
    painter.setBrush(QBrush(m_tile.pixmap()));
    painter.drawRect(event->rect());
}

} // namespace VL
