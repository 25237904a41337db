#pragma once
// The colour dialog that `ColorHolder::runColorDialog` runs, made through a replaceable
// factory: the presets library installs the "Select color" dialog with its palettes
// (`VL_RegisterColorDialog`), tests install a double. The kit does not link the presets
// library; without a factory no dialog runs.

#include <QColor>
#include <QDialog>

#include <functional>

namespace VL {

/// A modal colour dialog as the colour holder runs it: `exec()` answers non-zero when the
/// user accepted, and `currentColorChanged` reports every colour the user explores.
class AbstractColorDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

signals:
    void currentColorChanged(const QColor& color);
};

/// Makes a dialog showing `initial`, parented to `parent` (may be null); the caller owns it.
using ColorDialogFactory
    = std::function<AbstractColorDialog*(const QColor& initial, QWidget* parent)>;

/// Installs the factory of the process's colour dialogs; an empty one removes it.
void VL_SetColorDialogFactory(ColorDialogFactory factory);
/// A new dialog from the installed factory; null without one.
AbstractColorDialog* VL_CreateColorDialog(const QColor& initial, QWidget* parent);

} // namespace VL
