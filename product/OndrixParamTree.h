#pragma once
// The product's parameter tree and its flat record. The settings tree is the master copy
// (presets, the per-user store, host scripting and the panels read and write it); the record,
// MasterParams, is what the renderer reads. Writes normalise the record first; reads take what
// the tree holds, fall back where a parameter is missing, and normalise.
//
// Tree layout (group id and key, then parameter ids and names):
//   0 "Generator": 0 "Balance x", 1 "Balance y", 2 "Bending" (doubles), and two children
//     0 "Curve" (curve 1, then curve 2): 0 "Frequency x", 1 "Frequency y", 2 "Phase x",
//     3 "Phase y" (radians, tolerance 1e-4), 4 "Skew", 5 "Spread" (doubles); a curve group's
//     enabled flag is the curve's enabled flag.
//   1 "Rendering": 2 "Scale" (double), 3 "Intensity" (int), 4 "Background color",
//     5 "Curve color" (colours), 6 "Color boost" (double), 7 "Colorize background",
//     8 "Transparent background" (bools), 9 "Proportions" (int).
//   2 "Working area": 0 "Area shape" (int), 1 "Edge fuzziness" (double).
// The viewing quality is not in the tree: it lives in the record only.
//
// Groups are found by id (the curve groups by id 0 and occurrence), parameters by id. A
// parameter that cannot be found is skipped: a write leaves the tree as it was, a read leaves
// the record's field as it was, except intensity (7), proportions (0) and area shape (0).
// Not locked beyond the settings tree's own lock; the owning context serialises callers.

#include "CurveSignal.h"
#include "MasterParams.h"

namespace VL {

class Settings;

/// The parameter part of the product's command context: its settings tree (not owned), the
/// record refreshed from it and the two curve signals derived from the record.
class OndrixParamTree {
public:
    enum GroupId { GeneratorGroup = 0, RenderingGroup = 1, WorkingAreaGroup = 2, CurveGroup = 0 };
    enum GeneratorKey { BalanceX = 0, BalanceY = 1, Bending = 2 };
    enum CurveKey { FrequencyX = 0, FrequencyY = 1, PhaseX = 2, PhaseY = 3, Skew = 4, Spread = 5 };
    enum RenderingKey {
        Scale = 2,
        Intensity = 3,
        BackgroundColor = 4,
        CurveColor = 5,
        ColorBoost = 6,
        ColorizeBackground = 7,
        TransparentBackground = 8,
        Proportions = 9
    };
    enum WorkingAreaKey { AreaShape = 0, EdgeFuzziness = 1 };

    /// Works on `settings`, which must outlive this object; the record starts at its
    /// defaults.
    explicit OndrixParamTree(Settings* settings);

    Settings* settings() const { return m_settings; }

    /// Adds the three groups with their parameters at their defaults (each group built in a
    /// scratch node and cloned into the tree), sets both flags of the curve groups and of
    /// "Working area" to true, then reads the tree into the record.
    void declareParameters();
    /// Normalises the tree: reads it into a scratch record and writes that back.
    void verifyParameters();

    /// Copies and normalises `params`, then writes it into the tree; the quality goes into
    /// the record only.
    void setMasterParams(const MasterParams& params);
    /// Reads the tree into `params`; the quality comes from the record.
    void getMasterParams(MasterParams& params) const;
    /// Refreshes the record and the curve signals from the tree.
    void refreshFromParameters();
    /// Refreshes the generator part of the record and the two curve signals, whose enabled
    /// flags come from the curve groups.
    void refreshSignals();

    const MasterParams& masterParams() const { return m_master; }
    /// The viewing quality, limited to 0..4; it has no tree parameter.
    void setQuality(int32_t quality);
    /// Curve 0 or 1.
    const CurveSignal& curveSignal(int curve) const { return m_signals[curve == 0 ? 0 : 1]; }

    /// `curve` is clamped to 0..1.
    void writeCurveParams(const Lissajous1dParams& params, int curve);
    void writeGeneratorParams(const GeneratorParams& params);
    void writeRenderingParams(const RenderingParams& params);
    void writeWorkingAreaParams(const WorkingAreaParams& params);
    void readCurveParams(Lissajous1dParams& params, int curve) const;
    void readGeneratorParams(GeneratorParams& params) const;
    void readRenderingParams(RenderingParams& params) const;
    void readWorkingAreaParams(WorkingAreaParams& params) const;

private:
    Settings* group(int id) const;
    Settings* curveGroup(int curve) const;

    Settings* m_settings;
    MasterParams m_master;
    CurveSignal m_signals[2];
};

} // namespace VL
