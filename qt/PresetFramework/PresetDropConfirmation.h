#pragma once
// The question a delete button asks before a preset dropped on it is removed.

class QDropEvent;
class QWidget;

namespace VL {

class GenericPresetModel;

/// Asks "Confirm deletion" with the model's removal question for its current preset, through
/// the modal asker, over `parent` (the main window when null), No as the default. Yes accepts
/// the drop as a move, after which the dragging view removes the preset; any other answer
/// ignores it, and so does a read-only model without a question. Without an event, a model or
/// a current preset nothing happens. GUI thread only.
void VL_ConfirmPresetRemovalDrop(QDropEvent* event, GenericPresetModel* model, QWidget* parent);

} // namespace VL
