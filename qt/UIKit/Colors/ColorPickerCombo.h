#pragma once

#include "ColorValueHolder.h"
#include "IconComboBox.h"
#include "VLColorTypes.h"

#include <QPointer>

namespace VL {

class ColorHolder;
class PaletteWidget;

/// The kit's colour control: the icon shows the colour as a swatch over the small checker
/// and opens the colour dialog; the arrow drops down the palettes, whose picks are stored
/// opaque while the pop-up stays open. The colour lives in the picker's `ColorHolder`; the
/// binding reads and sets it there. GUI thread only.
class ColorPickerCombo : public IconComboBox, public ColorValueHolder {
    Q_OBJECT
    Q_INTERFACES(VL::ColorValueHolder)
public:
    explicit ColorPickerCombo(const TRgbQuad<double>& color, QWidget* parent = nullptr);
    ~ColorPickerCombo() override;

    ColorHolder* colorHolder() const { return m_holder; }
    /// The pop-up's palettes, made in the pop-up on first use (the first drop-down, at the
    /// latest), and again after the pop-up's content was deleted (when the last window
    /// closed): a window opens without them.
    PaletteWidget* paletteWidget();

    QColor heldColor() const override;
    /// Through the holder, reported.
    void setHeldColor(const QColor& color) override;

signals:
    void colorChanged();

public slots:
    /// Stores the palette's colour with alpha 255 and reports it.
    void paletteColorSelected(const QColor& color);
    /// With the palettes made first.
    void showDropDown() override;

protected:
    void drawIcon(QPixmap* pixmap) override;

private:
    ColorHolder* m_holder;
    QPointer<PaletteWidget> m_palette;
};

} // namespace VL
