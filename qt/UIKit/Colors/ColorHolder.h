#pragma once

#include "VLColorTypes.h"

#include <QColor>
#include <QObject>
#include <QPointer>

class QWidget;

namespace VL {

/// A colour kept as real RGBA (0..1 each), read as 8-bit channels of trunc(x × 255.9999). It
/// repaints its owner widget on every change and runs the colour dialog. GUI thread only.
class ColorHolder : public QObject {
    Q_OBJECT
public:
    /// With a `ColorPickerCombo` owner, the holder's `colorChanged()` is the picker's too.
    ColorHolder(const TRgbQuad<double>& color, QWidget* owner);

    /// The 8-bit colour, alpha included.
    QColor color() const;
    TRgbQuad<double> realColor() const { return m_color; }
    /// Stores the colour's real components; emits `colorUpdated()` when there is an owner and,
    /// unless `silent`, `colorChanged()`.
    void setColor(const QColor& color, bool silent = false);

signals:
    void colorChanged();
    void colorUpdated();
    void colorDialogAboutToBeShown();
    void colorDialogRejected();
    void colorDialogAccepted();

public slots:
    /// Runs the colour dialog modally over the current main window, whose settings history
    /// records nothing meanwhile. The colour follows the dialog live; a rejected dialog puts
    /// the colour back. Emits `colorChanged()` at the end either way. Without an installed
    /// colour dialog nothing happens.
    void runColorDialog();
    /// A colour explored in the dialog, taken with the holder's alpha; an invalid one is
    /// ignored.
    void onCurrentColorChanged(const QColor& color);

private:
    void store(const TRgbQuad<double>& color);

    TRgbQuad<double> m_color;
    QPointer<QWidget> m_owner;
};

} // namespace VL
