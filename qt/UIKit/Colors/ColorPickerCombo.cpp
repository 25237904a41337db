/*
 * Joins an icon button, a colour holder and a palette pop-up into one control. The icon starts the
 * holder's dialog, and palette picks and outside calls of setHeldColor go to the holder as well.
 * The holder's colorUpdated then redraws the icon, so the swatch follows each source in the same
 * way.
 */
#include "ColorPickerCombo.h"

#include "ColorHolder.h"
#include "ColorSwatch.h"
#include "CustomPopup.h"
#include "ImageViewPainting.h"
#include "PaletteWidget.h"
#include "SegmentedButton.h"

#include <QPainter>
#include <QPixmap>

namespace VL {

ColorPickerCombo::ColorPickerCombo(const TRgbQuad<double>& color, QWidget* parent)
    : IconComboBox(parent, false)
    , m_holder(new ColorHolder(color, this))
{
    // The holder takes its owner only as the widget to repaint; this makes the picker delete it.
    m_holder->setParent(this);
    connect(m_holder, &ColorHolder::colorUpdated, this, &ColorPickerCombo::updateIcon);
    connect(this, &IconComboBox::iconActivated, m_holder, &ColorHolder::runColorDialog);
    iconButton()->setToolTip(tr("Click to open the Select color dialog"));
    arrowButton()->setToolTip(tr("Click to select a color from palettes"));
}

ColorPickerCombo::~ColorPickerCombo() = default;

PaletteWidget* ColorPickerCombo::paletteWidget()
{
    // The pointer clears itself when the palettes are deleted, so the next call builds and
    // connects them anew.
    if (m_palette)
        return m_palette;
    // Made in the pop-up that shows it, so that it is polished once, in its final place.
    m_palette = new PaletteWidget(popup());
    m_palette->setAttribute(Qt::WA_DeleteOnClose);
    setPopupContent(m_palette);
    connect(
        m_palette, &PaletteWidget::colorSelected, this, &ColorPickerCombo::paletteColorSelected);
    connect(m_palette, &PaletteWidget::closeButtonClicked, this, &ColorPickerCombo::hidePopup);
    return m_palette;
}

void ColorPickerCombo::showDropDown()
{
    paletteWidget();
    IconComboBox::showDropDown();
}

QColor ColorPickerCombo::heldColor() const { return m_holder->color(); }

void ColorPickerCombo::setHeldColor(const QColor& color) { m_holder->setColor(color); }

void ColorPickerCombo::paletteColorSelected(const QColor& color)
{
    QColor opaque = color;
    opaque.setAlpha(255);
    m_holder->setColor(opaque);
}

void ColorPickerCombo::drawIcon(QPixmap* pixmap)
{
    QPainter painter(pixmap);
    // Painting uses device-independent units: a 40-pixel pixmap with a ratio of 2 is 20 units
    // wide.
    const QRect all(QPoint(0, 0), pixmap->deviceIndependentSize().toSize());
    // The checker goes first so that it shows through a translucent colour.
    VL_FillSmallCheckerRect(&painter, all);
    VL_DrawColorSwatch(&painter, m_holder->color(), QRectF(all));
}

} // namespace VL
