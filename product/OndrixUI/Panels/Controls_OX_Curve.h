#pragma once
// The panel of one harmonic curve: its two frequencies (with an optional lock on their ratio),
// two phase shifts in whole degrees, skew and spread, bound to a "Curve" group of the
// generator's settings. Every change of the curve is reported at once (`curveUpdated`), ahead
// of the panel's delayed write-back, so that the generator's previews follow the controls.

#include "BaseControlsDlg.h"
#include "MasterParams.h"

#include <memory>

namespace VL {

class CollapsibleWidget;
class GroupWidget;

/// Made by the generator panel over one "Curve" group (not owned; it must outlive the panel).
/// The frequencies it holds stay within their limits, so the ratio it locks is finite and
/// positive whatever a preset holds. GUI thread only.
class Controls_OX_Curve : public BaseControlsDlg {
    Q_OBJECT

public:
    /// `curveNumber` (1 or 2) is shown in the title "Curve #n".
    Controls_OX_Curve(Settings* settings, int curveNumber, QWidget* parent = nullptr);
    ~Controls_OX_Curve() override;

    /// Also reads the frequencies and the group's enabled flag, releases the lock when the
    /// ratio changed by 1e-6 or more, and refreshes the read-out and the preview.
    [[nodiscard]] bool settingsToControls(Settings* settings) override;

    /// The header's check box; true without one.
    bool isCurveEnabled() const;
    /// Checks or unchecks the header's check box, with its signals flowing.
    void setCurveEnabled(bool on);
    /// The group's content and the header's presets and reset buttons follow `on`.
    void setContentsEnabled(bool on);

    /// The controls' curve (spread and skew as stored, within their limits), always enabled.
    Lissajous1dParams curveParams() const;
    /// Only the signal: the held frequencies and the phases in radians.
    Lissajous1dParams signalParams() const;

    /// The frequency x / frequency y that the lock keeps.
    double frequencyRatio() const;
    int curveNumber() const;
    GroupWidget* group() const;
    CollapsibleWidget* harmonicsSection() const;
    CollapsibleWidget* surfaceSection() const;

signals:
    /// Frequency, phase, skew, spread or the enabled state changed.
    void curveUpdated();
    /// The header's check box changed.
    void checkStateChanged(bool checked);

public slots:
    /// Hands the signal to the oscilloscope, then emits `curveUpdated`.
    void updatePreview();
    /// Restyles the ratio read-out for the lock's state and the window's ground.
    void lockRatio(bool locked);
    void onFreqXValueChanged();
    void onFreqYValueChanged();
    /// Both phases to 0; an actual change updates the preview and restarts the timer.
    void onPhaseCenterButtonClicked();
    /// Sets the content's enabled state, then the node's flag.
    void enableSettings(QLatin1String name, bool on) override;

protected:
    /// A new style sheet brings a new palette: the ratio read-out takes its colours again.
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildGroup();
    QWidget* buildFrequencyBlock(QWidget* parent);
    QWidget* buildPhaseBlock(QWidget* parent);
    QWidget* buildOutputRow(QWidget* parent);
    QWidget* buildSpreadBlock(QWidget* parent);
    QWidget* buildSkewBlock(QWidget* parent);
    void addSyncUnits();
    /// Recomputes the ratio from the spin boxes while unlocked, then shows it.
    void refreshRatioReadout();
    /// Follows a moved frequency with the other one so that the ratio stays.
    void keepRatio(bool xMoved);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
