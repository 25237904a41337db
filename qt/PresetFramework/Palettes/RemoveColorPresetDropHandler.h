#pragma once
// What the palette's delete button does with an entry dropped on it: it asks, and a Yes turns
// the drop into a move, after which the dragging view removes the entry.

#include "AbstractDropHandler.h"

#include <QPointer>

class QWidget;

namespace VL {

class ColorPresetModel;

/// Owned by its drop-target button; the question's widget and the model are not owned and may
/// go away first. GUI thread only.
class RemoveColorPresetDropHandler : public AbstractDropHandler {
public:
    /// `widget` shows the question (the main window when null).
    explicit RemoveColorPresetDropHandler(QWidget* widget, ColorPresetModel* model = nullptr);

    /// Without a model or a current entry the event is left alone. Otherwise "Confirm
    /// deletion" asks the model's removal question: Yes accepts the drop as a move, any other
    /// answer ignores it.
    void handleDrop(QDropEvent* event) override;

    void setModel(ColorPresetModel* model) { m_model = model; }
    ColorPresetModel* model() const { return m_model; }

private:
    QPointer<QWidget> m_widget;
    QPointer<ColorPresetModel> m_model;
};

} // namespace VL
