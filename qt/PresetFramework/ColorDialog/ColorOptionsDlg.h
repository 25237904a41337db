#pragma once
// The "Select color" dialog that the kit's colour holder runs: the palette panel over a
// private copy of the palettes on the left, the colour controls on the right.

#include "ColorDialogFactory.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace VL {

class ColorEditorGroup;
class ColorPresetModel;
class ColorPreviewWidget;
class ColorSelectorWidget;
class PalettePresetModel;
class PaletteOptions;

/// Every colour the user explores is reported at once as `currentColorChanged` (opaque).
/// Palette edits stay in the working copy until the dialog is accepted, or saved when asked
/// on cancel; either way the palette current at the end becomes the preset manager's current
/// one. The contents are built by `exec()`. GUI thread only.
class ColorOptionsDlg : public AbstractColorDialog {
    Q_OBJECT
public:
    /// Loads the preset manager's palettes when they are not loaded yet.
    explicit ColorOptionsDlg(const QColor& initial, QWidget* parent = nullptr);
    ~ColorOptionsDlg() override;

    // The parts, null before `exec()` built them.
    ColorSelectorWidget* selector() const;
    ColorEditorGroup* editor() const;
    ColorPreviewWidget* preview() const;
    QLineEdit* nameEdit() const;
    QPushButton* addToPaletteButton() const;
    QPushButton* addToGroupButton() const;
    /// The hidden combo box whose pop-up lists the current palette's groups.
    QComboBox* groupChooser() const;
    PaletteOptions* paletteOptions() const;
    PalettePresetModel* workingModel() const;

public slots:
    /// Builds the contents, then runs the dialog modally; non-zero when accepted. A dialog
    /// runs once: after its first run it answers `QDialog::Rejected` without showing.
    int exec() override;
    void updatePreviewColorRgb(int red, int green, int blue);
    void updatePreviewColorHsv(int hue, int saturation, int value);
    /// Adds the preview's colour under the name field's text to the current palette.
    void addColorToPalette();
    /// Adds the preview's colour under the name field's text to the group chosen in the
    /// group chooser.
    void addColorToGroup();
    /// A swatch was picked: every colour part shows it, and a non-empty name is taken.
    void updateWithPresetColor(const QColor& color, const QString& name = QString());
    /// Enables the add buttons and gives the group chooser the current palette's groups.
    void updateControls();
    /// Opens the group list under the add-to-group button, as wide as the button.
    void showDropDown();
    /// Copies this run's palette changes to the preset manager, then closes.
    void accept() override;
    /// Asks whether to keep this run's palette changes ("Save palettes"); Cancel keeps the
    /// dialog open.
    void reject() override;

private:
    void buildContents();
    void buildControls();
    /// The colour model the panel's swatch view shows, or null.
    ColorPresetModel* colorModel() const;
    /// Commits when `save`, passes the current palette on; the run is over.
    void finishRun(bool save);

    struct Private;
    std::unique_ptr<Private> d;
};

/// Makes `ColorOptionsDlg` the process's colour dialog (`VL_SetColorDialogFactory`). Call it
/// once at start-up, with the palettes registered (`VL_RegisterPalettes`): a static library
/// drops unused static initialisers, so this cannot register itself.
void VL_RegisterColorDialog();

} // namespace VL
