#pragma once
// The "Transparency" preferences page: a colour scheme or two colours and the square size of
// the checker drawn behind transparent pixels, a live preview, and its own undo and redo
// (Ctrl+Z, Ctrl+Y) over changes that rested for half a second. `accept()` applies the values
// to the main window's record, the per-user store and the window's checker tile.

#include <QColor>
#include <QWidget>

#include <array>

class QComboBox;
class QPushButton;

namespace VL {

class ColorPickerCombo;
class SpinBoxCombo;
class TransparencyGridPreview;
struct VLPluginMainWndParams;

/// One named pair of checker colours.
struct TransparencyScheme {
    const char* name;
    QRgb color1;
    QRgb color2;
};

/// The six schemes, in the order the page lists them; the first is the default pair.
const std::array<TransparencyScheme, 6>& VL_TransparencySchemes();

/// The pages share one submit timer, mutex, grid record and history (the kit's statics); each
/// new page starts the history afresh from its opening values. GUI thread only.
class Preferences_TransparencyGrid : public QWidget {
    Q_OBJECT

public:
    /// Starts from the current window's record (or the stored preferences).
    explicit Preferences_TransparencyGrid(QWidget* parent = nullptr);
    /// Stops the submit timer: no submission outlives the page.
    ~Preferences_TransparencyGrid() override;

    /// Fills the record's checker size (limited to 4..32) and colours (opaque) from the store.
    static void loadPreferences(VLPluginMainWndParams& record);

    /// exact: select the first scheme with the pickers' colours, or none. Otherwise only drop
    /// a selected scheme whose colours the pickers no longer have.
    void selectMatchingScheme(bool exact);

    QComboBox* schemeBox() const { return m_scheme; }
    ColorPickerCombo* picker1() const { return m_picker1; }
    ColorPickerCombo* picker2() const { return m_picker2; }
    SpinBoxCombo* sizeBox() const { return m_size; }
    TransparencyGridPreview* preview() const { return m_preview; }
    QPushButton* resetButton() const { return m_reset; }

public slots:
    void accept();
    void onSchemeChanged(int index);
    void onColor1Changed();
    void onColor2Changed();
    /// Back to 16 pixels and "Light Grey"; nothing is applied before OK.
    void reset();
    void resetSubmitTimer();
    /// Records the page's values in the history when they differ from its current snapshot.
    void doSubmit();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRgb color1() const;
    QRgb color2() const;
    /// Shows the history's current record in the widgets, silently for the preview.
    void showGridRecord();

    QComboBox* m_scheme;
    ColorPickerCombo* m_picker1;
    ColorPickerCombo* m_picker2;
    SpinBoxCombo* m_size;
    TransparencyGridPreview* m_preview;
    QPushButton* m_reset;
};

} // namespace VL
