#pragma once
// The panel of the "Rendering" group: scale and proportions, curve colour, colour intensity,
// colour boost of clipped areas, background colour and transparent background. It also
// carries the preview's viewing quality, a per-user preference ("Viewing quality", 0..3)
// rather than a parameter: a new quality goes to the main window's command context and the
// preview renders again after the update delay, with no entry in the settings history.

#include "BaseControlsDlg.h"

#include <memory>

class QCheckBox;
class QComboBox;

namespace VL {

class XColorBoostDrawer;

/// Made over the "Rendering" group (not owned; it must outlive the panel) inside a main
/// window; without a window, its view or its command context the slots that need them do
/// nothing. GUI thread only.
class Controls_OX_Rendering : public BaseControlsDlg {
    Q_OBJECT

public:
    explicit Controls_OX_Rendering(Settings* settings, QWidget* parent = nullptr);
    /// Stores the chosen viewing quality.
    ~Controls_OX_Rendering() override;

    /// The stored quality, held within the quality list's 0..3 (default: the record's).
    static int loadViewingQuality();
    static void saveViewingQuality(int quality);

    /// The quality list's entry into the main window's command context.
    void applyViewingQuality();

    QComboBox* qualityList() const;
    QCheckBox* transparentBox() const;
    XColorBoostDrawer* colorBoostDrawer() const;

public slots:
    /// Applies the quality and asks the window for a forced render after the update delay.
    void onQualityChanged();
    void onBrushColorChanged();
    /// The processed document's background colour becomes the background picker's.
    void onBkgndColorChanged();
    void onBgndColorChecked(int state);
    /// Transparency is offered only for a source picture with alpha.
    void onImageFormatUpdated();

private:
    struct Private;
    std::unique_ptr<Private> d;

    QWidget* buildQualityRow(QWidget* parent);
    QWidget* buildScaleBlock(QWidget* parent);
    QWidget* buildColorsBlock(QWidget* parent);
    QWidget* buildBackgroundBlock(QWidget* parent);
    void addSyncUnits();
};

} // namespace VL
