#pragma once

#include <QColor>
#include <QWidget>

class QComboBox;
class QStackedWidget;
class QToolButton;

namespace VL {

class PalettePresetModel;

/// The palette panel's top row: the palette chooser over the palettes model, the add, import,
/// edit and delete buttons (full form), the show and hide details buttons in one stack, and
/// the close button (compact form). Owned by the panel, which connects the buttons. GUI
/// thread only.
class PaletteToolbar : public QWidget {
    Q_OBJECT
public:
    /// Makes the first palette current (with notification) when the model holds palettes but
    /// none is current, and shows the current one in the chooser.
    PaletteToolbar(PalettePresetModel* palettes, QWidget* parent, bool compact);

    QComboBox* combo() const { return m_combo; }
    /// Null in the compact form.
    QToolButton* addButton() const { return m_add; }
    QToolButton* importButton() const { return m_import; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* deleteButton() const { return m_delete; }
    QToolButton* showDetailsButton() const { return m_showDetails; }
    QToolButton* hideDetailsButton() const { return m_hideDetails; }
    /// Page 0 the show button, page 1 the hide button.
    QStackedWidget* detailsButtons() const { return m_detailsStack; }
    /// Null in the full form.
    QToolButton* closeButton() const { return m_close; }

protected:
    /// Fills the panel's background colour, also under a style sheet (which replaces the
    /// palette): the details lie under this bar while they are hidden.
    void paintEvent(QPaintEvent* event) override;

private:
    QComboBox* m_combo;
    QToolButton* m_add = nullptr;
    QToolButton* m_import = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_delete = nullptr;
    QToolButton* m_showDetails;
    QToolButton* m_hideDetails;
    QStackedWidget* m_detailsStack;
    QToolButton* m_close = nullptr;
};

/// The palette panel's bars' background colour, #4c4c4c.
QColor VL_PalettePanelBackground();
/// The panel's background: #4c4c4c in the active and inactive groups, filled.
void VL_SetPalettePanelBackground(QWidget* widget);

} // namespace VL
