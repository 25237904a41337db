#pragma once
// The panel of the "Generator" group: the two curve panels side by side, the balance between
// the curves along x and y (with a lock that keeps both equal) and the bending of the surface.
// Every change of a curve, a balance or the bending is sent at once as the generator's record,
// ahead of the panel's delayed write-back, so that the working-area preview follows; two
// small previews show each curve's surface alone.

#include "BaseControlsDlg.h"
#include "OXMetaTypes.h"

#include <memory>

namespace VL {

class Controls_OX_Curve;
class OndrixPreview;

/// Made over the "Generator" group (not owned; it must outlive the panel) with its two
/// "Curve" groups. At least one curve stays enabled; the balances can be moved only while
/// both are. GUI thread only.
class Controls_OX_Generator : public BaseControlsDlg {
    Q_OBJECT

public:
    explicit Controls_OX_Generator(Settings* settings, QWidget* parent = nullptr);
    ~Controls_OX_Generator() override;

    /// Also releases the balance lock for balances that differ by 1e-6 or more, puts both
    /// curves into the enabled state (their own update follows their groups' flags) and
    /// sends the record.
    [[nodiscard]] bool settingsToControls(Settings* settings) override;

    /// The first (true) or the second curve panel.
    Controls_OX_Curve* curvePanel(bool first) const;
    OndrixPreview* preview(bool first) const;
    /// The record last sent.
    const GeneratorParams& generatorParams() const;
    QWidget* balanceSection() const;

signals:
    void generatorParamsUpdated(const VL::GeneratorParams& params);

public slots:
    /// Assembles the record from the controls and sends it.
    void updateGeneratorParams();
    /// The first curve's surface alone, bent like the image, into the first preview.
    void updatePreview1();
    void updatePreview2();
    /// Locking copies balance x into balance y.
    void lockBalances(bool locked);
    void onBalanceXValueChanged();
    void onBalanceYValueChanged();
    void onCurveActivated1();
    void onCurveActivated2();

private:
    struct Private;
    std::unique_ptr<Private> d;

    QWidget* buildCurvesRow(Settings* settings);
    QWidget* buildBalanceArea();
    QWidget* buildBalanceSection(QWidget* parent);
    QWidget* buildBendingSection();
    void addSyncUnits();
    /// The other balance takes the moved one's value while locked.
    void followBalance(bool xMoved);
    /// The previews and the balance section for a curve's new state; `first` names the
    /// curve whose check box changed.
    void onCurveActivated(bool first);
};

} // namespace VL
