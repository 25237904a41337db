#pragma once
// The panel of the "Working area" group: the shape of the source surface and the fuzziness of
// its edge, beside a real-time preview of the whole generator with the working area applied.

#include "BaseControlsDlg.h"
#include "MasterParams.h"

#include <memory>

class QListWidget;

namespace VL {

class GroupWidget;
class OndrixPreview;
class SpinBoxCombo;

/// Binds "Area shape" to a two-row list (square, circle) and "Edge fuzziness" to a percent
/// box. Its preview follows the generator panel (`onGeneratorParamsUpdated`) and its own
/// controls at once, without waiting for the update timer. Every refresh of the controls from
/// the settings (undo, redo, presets) restarts the update timer, so the controls are written
/// back once more: an "Area shape" without a list row is stored as the list's row. The tree
/// belongs to the caller. GUI thread only.
class Controls_OX_Grid : public BaseControlsDlg {
    Q_OBJECT

public:
    /// `settings`: the "Working area" group of the window's tree.
    explicit Controls_OX_Grid(Settings* settings, QWidget* parent = nullptr);
    ~Controls_OX_Grid() override;

    /// False for a null tree; otherwise the base's result, after the preview has been updated
    /// and the update timer restarted.
    [[nodiscard]] bool settingsToControls(Settings* tree) override;

    GroupWidget* group() const;
    QListWidget* shapeList() const;
    SpinBoxCombo* fuzzinessBox() const;
    OndrixPreview* preview() const;
    /// The record the preview renders: rendering quality 0, scale 0.9.
    const MasterParams& previewParams() const;

public slots:
    /// The preview's record from the controls (any row but 0 is the circle), then the preview.
    void updatePreview();
    void onListShapeChanged(int row);
    void onGeneratorParamsUpdated(VL::GeneratorParams params);

private:
    QWidget* buildGroup();
    QWidget* buildPreviewSection();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
