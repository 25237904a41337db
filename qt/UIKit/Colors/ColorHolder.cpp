/*
 * Stores the colour, tells its owner to repaint and runs the modal dialog that changes it live.
 * Every change goes through store(), which emits colorUpdated for the display; colorChanged is
 * emitted separately by the callers, so that a silent change still repaints.
 */
#include "ColorHolder.h"

#include "ColorDialogFactory.h"
#include "ColorPickerCombo.h"
#include "GuiColorValue.h"
#include "VLPluginMainWndBase.h"

#include <QWidget>

#include <memory>

namespace VL {

ColorHolder::ColorHolder(const TRgbQuad<double>& color, QWidget* owner)
    : m_color(color)
    , m_owner(owner)
{
    if (auto* picker = qobject_cast<ColorPickerCombo*>(owner))
        connect(this, &ColorHolder::colorChanged, picker, &ColorPickerCombo::colorChanged);
    store(color);
}

QColor ColorHolder::color() const { return QColor::fromRgba(VL_ColorToGuiValue(m_color)); }

void ColorHolder::setColor(const QColor& color, bool silent)
{
    store({ color.redF(), color.greenF(), color.blueF(), color.alphaF() });
    if (!silent)
        emit colorChanged();
}

void ColorHolder::store(const TRgbQuad<double>& color)
{
    m_color = color;
    if (m_owner) {
        emit colorUpdated();
        m_owner->update();
    }
}

void ColorHolder::runColorDialog()
{
    const QColor initial = color();
    // The real components are kept for a rejection, because the 8-bit form loses precision: 0.5
    // reads as 127, which would come back as about 0.498.
    const TRgbQuad<double> kept = m_color;
    // Without a current window the dialog has no parent and no history is suspended.
    const QPointer<VLPluginMainWndBase> window = VLPluginMainWndBase::instance();
    const QPointer<AbstractColorDialog> dialog = VL_CreateColorDialog(initial, window);
    if (!dialog)
        return;
    connect(dialog, &AbstractColorDialog::currentColorChanged, this,
        &ColorHolder::onCurrentColorChanged);

    emit colorDialogAboutToBeShown();
    if (window)
        window->suspendSettingsHistory();
    const QPointer<ColorHolder> self(this);
    const int result = dialog->exec();
    // The window (the dialog's parent) or this holder may have gone during the modal run.
    delete dialog.data();
    if (self) {
        if (result != 0) {
            // Nothing is read from the dialog here: the last colour it reported is already stored.
            emit colorDialogAccepted();
        } else {
            store(kept);
            emit colorDialogRejected();
        }
    }
    if (window)
        window->resumeSettingsHistory();
    // Emitted after the history has resumed, unlike the live changes during the run. The holder is
    // checked again because a slot of the signals above may have deleted it.
    if (self)
        emit colorChanged();
}

void ColorHolder::onCurrentColorChanged(const QColor& color)
{
    if (!color.isValid())
        return;
    // The dialog's alpha is dropped in favour of the held one.
    store({ color.redF(), color.greenF(), color.blueF(), m_color.a });
    emit colorChanged();
}

} // namespace VL
