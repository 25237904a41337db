#pragma once
// The palette panel: a palette chooser over a palettes model, the palette's author and
// description in a details area that slides down under the chooser, and the palette's
// colours and colour groups in a swatch view. The full form (in the colour dialog) also adds,
// imports, edits and deletes palettes and adds, renames and deletes groups and colours; the
// compact form (the colour pickers' drop-down) only browses and has a close button.
//
// The details slide between two states of the creator's state machine: state 1 hides them
// under the toolbar, state 2 shows them above the swatches. The creator calls `setupStates()`
// and then starts the machine.

#include "AnimatedWidget.h"

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>

#include <array>

class QPropertyAnimation;
class QSignalTransition;
class QStateMachine;

namespace VL {

class ColorPresetModel;
class ColorPresetView;
class PaletteDetails;
class PalettePresetModel;
class PaletteSwatches;
class PaletteSwatchesToolbar;
class PaletteToolbar;

/// Shows the palettes model's current palette and makes the chosen palette current. The
/// model is not owned and may go first. GUI thread only.
class PaletteOptions : public AnimatedWidget {
    Q_OBJECT
public:
    /// Where the details and the swatches stand in one state.
    struct Geometry {
        QRect details;
        QRect swatches;
    };

    static constexpr int kMinimumWidth = 332;
    static constexpr int kSlideDuration = 300;

    /// Builds nothing yet: `setupStates()` makes the parts.
    PaletteOptions(
        QWidget* parent, QStateMachine* machine, PalettePresetModel* palettes, bool compact);
    /// Deletes the slides' animations; a slide in progress is ended first.
    ~PaletteOptions() override;

    /// The shown palette's colours (the swatch view's model), or null.
    ColorPresetModel* colorModel() const;

    /// The places of the details and the swatches at the panel's current size, with the
    /// details hidden (state 1) or shown (state 2).
    Geometry stateGeometry(bool detailsShown) const;
    /// The file chooser's filter of `importPalette`, naming the application's palette files:
    /// entries separated by ";;", each with its space-separated patterns in parentheses.
    static QString importFilter();

    bool isCompact() const { return m_compact; }
    PalettePresetModel* palettes() const;
    PaletteToolbar* toolbar() const { return m_toolbar; }
    PaletteDetails* details() const { return m_details; }
    PaletteSwatches* swatches() const { return m_swatches; }
    PaletteSwatchesToolbar* swatchesToolbar() const { return m_swatchesToolbar; }
    ColorPresetView* view() const { return m_view; }

signals:
    /// A colour entry became current.
    void colorSelected(const QColor& color, const QString& name = QString());
    /// The palette shown, the palettes model or the shown colour model changed.
    void modelsUpdated();
    void closeButtonClicked();

public slots:
    /// Drops the swatch selection when the selected colour differs from `color` in red,
    /// green or blue.
    void updateColorSelection(const QColor& color);
    /// Shows the palettes model's current palette; nothing without one.
    void activatePalette();
    void onComboActivated(int row);
    void updateCombo(const QModelIndex& index);
    void addPalette();
    void importPalette();
    void editPalette();
    /// Asks, removes the current palette and shows the one the model makes current then.
    void removePalette();
    /// Full form: edit and delete are enabled exactly while a palette is current.
    void updateToolbar();
    void updateColorPreview(const QModelIndex& index);

protected:
    void createContent() override;
    void createTransitions() override;
    void assignStateProperties() override;
    void layoutContent() override;
    void stateEntered(int state) override;

private:
    using Slide = std::array<QPropertyAnimation*, 2>; ///< details, swatches
    Slide makeSlide(QSignalTransition* transition);
    /// Leaves the panel showing no palette: no texts, no colours.
    void showNoPalette();
    /// The chooser and the shown palette follow the model's current row.
    void followCurrentPalette();

    PaletteToolbar* m_toolbar = nullptr;
    PaletteDetails* m_details = nullptr;
    PaletteSwatches* m_swatches = nullptr;
    PaletteSwatchesToolbar* m_swatchesToolbar = nullptr;
    // The transitions belong to the states, which may go first.
    QPointer<QSignalTransition> m_showTransition;
    QPointer<QSignalTransition> m_hideTransition;
    Slide m_showSlide {};
    Slide m_hideSlide {};
    QPointer<PalettePresetModel> m_palettes;
    ColorPresetView* m_view = nullptr;
    bool m_compact;
};

} // namespace VL
