#pragma once
// What a preset list's delete button does with a preset dropped on it: it asks, and a Yes
// turns the drop into a move, after which the dragging view removes the preset.

#include "AbstractDropHandler.h"

#include <QPointer>

class QObject;
class QWidget;

namespace VL {

class GenericPresetModel;

/// Owned by its drop-target button; the button and the model are not owned and may go away
/// first. GUI thread only.
class RemovePresetDropHandler : public AbstractDropHandler {
public:
    /// `button` shows the question (the main window when null).
    explicit RemovePresetDropHandler(QWidget* button, GenericPresetModel* model = nullptr);

    /// A drop that does not come from a preset view of this process is ignored without a
    /// question (its payload is an address valid only here). Without a model or a current
    /// preset the event is left as it is. Otherwise "Confirm deletion" asks the model's
    /// removal question: Yes accepts the drop as a move, any other answer ignores it.
    void handleDrop(QDropEvent* event) override;

    void setModel(GenericPresetModel* model);
    GenericPresetModel* model() const;

protected:
    /// The object the drag comes from; null for another process.
    virtual QObject* dropSource(const QDropEvent* event) const;

private:
    QPointer<QWidget> m_button;
    QPointer<GenericPresetModel> m_model;
};

} // namespace VL
