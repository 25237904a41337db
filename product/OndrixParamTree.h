#pragma once
// The product's parameter tree and its flat record. The settings tree is the master copy
// (presets, the per-user store, host scripting and the panels read and write it); the record,
// MasterParams, is what the renderer reads. Writes normalise the record first; reads take what
// the tree holds, fall back where a parameter is missing, and normalise.
//
// The groups, their parameters, ids, names, types and defaults are those of `kOXParams`
// (OXParams.h); the viewing quality is not in the tree: it lives in the record only.
//
// Groups are found by id (the curve groups by id 0 and occurrence), parameters by id. A
// parameter that cannot be found is skipped: a write leaves the tree as it was, a read leaves
// the record's field as it was, except intensity, proportions and area shape, which take their
// defaults.
// Not locked beyond the settings tree's own lock; the owning context serialises callers.

#include "CurveSignal.h"
#include "MasterParams.h"
#include "OXParams.h"

namespace VL {

class Settings;

/// The parameter part of the product's command context: its settings tree (not owned), the
/// record refreshed from it and the two curve signals derived from the record.
class OndrixParamTree {
public:
    enum GroupId {
        GeneratorGroup = oxGroup(OXParamGroup::Generator).id,
        RenderingGroup = oxGroup(OXParamGroup::Rendering).id,
        WorkingAreaGroup = oxGroup(OXParamGroup::WorkingArea).id,
        CurveGroup = oxGroup(OXParamGroup::Curve).id
    };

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
    /// The viewing quality, held within its limits; it has no tree parameter.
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
