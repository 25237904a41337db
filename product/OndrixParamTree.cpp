/*
 * Moves parameter values between a settings tree and a flat record, normalising them in both
 * directions. Declaration builds the groups from the parameter table. After that, writers push a
 * normalised copy into the tree, and `refreshFromParameters` pulls the tree into the record and
 * derives the curve signals from it. A write changes the tree but, apart from the viewing quality,
 * not the record, so a refresh must follow before the record and signals show the new values.
 */
#include "OndrixParamTree.h"

#include "Parameter.h"
#include "Settings.h"
#include "VLCreate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VL {

namespace {

    using P = OXParam;

    template <typename T> void writeValue(Settings* group, P param, const T& value)
    {
        if (group == nullptr)
            return;
        // The type of `value` selects the `setValue` overload, which is why callers convert to the
        // parameter's own type first.
        if (Parameter* p = group->getParameter(oxId(param)))
            p->setValue(value);
    }

    /// Leaves `value` unchanged when the parameter is missing or holds another type.
    template <typename T> void readValue(const Settings* group, P param, T& value)
    {
        if (group == nullptr)
            return;
        if (const Parameter* p = group->getParameter(oxId(param)))
            p->getValue(value);
    }

    /// A new parameter holding the row's default; null for a group's flag.
    Parameter* makeParameter(const OXParamSpec& row)
    {
        switch (row.type) {
        case OXParamType::Double: {
            Parameter* p = VL_MakeParameter(oxDefault<double>(row.param));
            if (p != nullptr)
                p->setTolerance(row.tolerance);
            return p;
        }
        case OXParamType::Int:
            return VL_MakeParameter(oxDefault<int32_t>(row.param));
        case OXParamType::Bool:
            return VL_MakeParameter(oxDefault<bool>(row.param));
        case OXParamType::Color:
            return VL_MakeParameter(oxDefault<TRgba<unsigned int>>(row.param));
        case OXParamType::Group:
            break;
        }
        return nullptr;
    }

    /// Adds the parameters of `group` to `node` at their defaults, by ascending id.
    void declareGroup(Settings& node, OXParamGroup group)
    {
        std::vector<const OXParamSpec*> rows;
        // Rows without a name are left out, so no parameter is made for them. Sorting pointers
        // leaves the constant table in its own order.
        for (const OXParamSpec& row : kOXParams)
            if (row.group == group && row.name != nullptr)
                rows.push_back(&row);
        std::sort(rows.begin(), rows.end(),
            [](const OXParamSpec* a, const OXParamSpec* b) { return a->id < b->id; });
        for (const OXParamSpec* row : rows)
            VL_CannotFail(node.addParameter(row->id, row->name, makeParameter(*row)),
                "the ids are distinct and every row makes its parameter");
    }

    /// Adds a clone of `scratch` to `parent` under the group's id and name, then gives the
    /// scratch back.
    void adoptClone(Settings& parent, OXParamGroup group, Settings* scratch)
    {
        const OXGroupSpec& g = oxGroup(group);
        // A clone that the parent does not take still belongs to this function and is disposed of
        // here. The scratch node goes in every case, even when cloning fails, so the caller must
        // not use it afterwards.
        if (Settings* copy = scratch->clone())
            if (parent.addChild(g.id, g.name, copy) != VLE_SUCCESS)
                VL_DisposeComponent(copy);
        VL_DisposeComponent(scratch);
    }

    // Out-of-range indexes go to the nearest curve: -1 gives 0 and 5 gives 1.
    int clampCurve(int curve) { return curve < 0 ? 0 : (curve > 1 ? 1 : curve); }

} // namespace

OndrixParamTree::OndrixParamTree(Settings* settings)
    : m_settings(settings)
{
}

Settings* OndrixParamTree::group(int id) const
{
    return m_settings == nullptr ? nullptr : m_settings->getChild(id, 0);
}

Settings* OndrixParamTree::curveGroup(int curve) const
{
    // Both curve groups have the same id and differ only by occurrence, so curve 1 is the second
    // one added to the generator group.
    Settings* generator = group(GeneratorGroup);
    return generator == nullptr ? nullptr : generator->getChild(CurveGroup, clampCurve(curve));
}

void OndrixParamTree::declareParameters()
{
    if (m_settings == nullptr)
        return;

    // One curve node serves as the pattern for both curve groups. Its flags are set before it is
    // cloned, so they need no setting on the copies.
    if (Settings* curve = VL_CreateSettings()) {
        declareGroup(*curve, OXParamGroup::Curve);
        const bool enabled = oxDefault<bool>(P::CurveEnabled);
        curve->setEnabled(enabled, false);
        curve->setEnabled(enabled, true);

        // The curves are attached before the generator node is itself cloned into the tree, so the
        // whole branch arrives in one step. If this node cannot be made, the curve pattern is
        // still disposed of below.
        if (Settings* generator = VL_CreateSettings()) {
            declareGroup(*generator, OXParamGroup::Generator);
            const OXGroupSpec& curves = oxGroup(OXParamGroup::Curve);
            for (int i = 0; i < 2; ++i)
                if (Settings* copy = curve->clone())
                    if (generator->addChild(curves.id, curves.name, copy) != VLE_SUCCESS)
                        VL_DisposeComponent(copy);
            adoptClone(*m_settings, OXParamGroup::Generator, generator);
        }
        VL_DisposeComponent(curve);
    }

    if (Settings* rendering = VL_CreateSettings()) {
        declareGroup(*rendering, OXParamGroup::Rendering);
        adoptClone(*m_settings, OXParamGroup::Rendering, rendering);
    }

    if (Settings* area = VL_CreateSettings()) {
        declareGroup(*area, OXParamGroup::WorkingArea);
        area->setEnabled(true, false);
        area->setEnabled(true, true);
        adoptClone(*m_settings, OXParamGroup::WorkingArea, area);
    }

    // This fills the record only; the curve signals are not derived until `refreshSignals` runs.
    getMasterParams(m_master);
}

void OndrixParamTree::verifyParameters()
{
    MasterParams scratch;
    // Reading also copies the record's quality into the scratch record. Without that, writing back
    // would replace the current viewing quality with the scratch record's default.
    getMasterParams(scratch);
    setMasterParams(scratch);
}

void OndrixParamTree::setMasterParams(const MasterParams& params)
{
    MasterParams p = params;
    // The whole record is normalised before the first group is written. The copy leaves the
    // caller's record untouched and allows `params` to be this object's own record.
    p.normalize();
    writeGeneratorParams(p.generator);
    writeRenderingParams(p.rendering);
    writeWorkingAreaParams(p.workingArea);
}

void OndrixParamTree::getMasterParams(MasterParams& params) const
{
    readGeneratorParams(params.generator);
    readRenderingParams(params.rendering);
    readWorkingAreaParams(params.workingArea);
}

void OndrixParamTree::refreshFromParameters()
{
    // The parts are read in place, so a field whose parameter is missing generally keeps its value
    // from the previous refresh.
    readWorkingAreaParams(m_master.workingArea);
    refreshSignals();
    readRenderingParams(m_master.rendering);
}

void OndrixParamTree::refreshSignals()
{
    // The generator part must be read first, because the signals are computed from its curves.
    readGeneratorParams(m_master.generator);
    const Lissajous1dParams* curves[2] = { &m_master.generator.curve1, &m_master.generator.curve2 };
    for (int i = 0; i < 2; ++i) {
        m_signals[i] = curveSurfaceSignal(*curves[i]);
        const Settings* g = curveGroup(i);
        // The group's flag replaces whatever the conversion put into the signal. The record's flag
        // stands in only when the curve group is missing.
        m_signals[i].enabled = g != nullptr ? g->isEnabled(false) : curves[i]->enabled;
    }
}

void OndrixParamTree::setQuality(int32_t quality)
{
    // The value survives later refreshes, since reading the rendering group takes the quality from
    // this same field.
    m_master.rendering.quality = oxClamp(P::Quality, quality);
}

// ---- writing ----------------------------------------------------------------------------
// Each writer normalises its own copy, so that no value outside its limits reaches the tree
// even when a writer is called directly.

void OndrixParamTree::writeCurveParams(const Lissajous1dParams& params, int curve)
{
    Lissajous1dParams c = params;
    c.normalize();
    Settings* g = curveGroup(curve);
    if (g == nullptr)
        return;
    writeValue(g, P::FrequencyX, c.signal.frequencyX);
    writeValue(g, P::FrequencyY, c.signal.frequencyY);
    writeValue(g, P::PhaseX, c.signal.phaseX);
    writeValue(g, P::PhaseY, c.signal.phaseY);
    writeValue(g, P::Skew, c.skew);
    writeValue(g, P::Spread, c.spread);
    // Enabled is a flag of the group itself and not a parameter. Only the flag selected by `false`
    // is written; the other keeps its declared state.
    g->setEnabled(c.enabled, false);
}

void OndrixParamTree::writeGeneratorParams(const GeneratorParams& params)
{
    GeneratorParams p = params;
    // Each curve is normalised again in `writeCurveParams`, which can also be called alone.
    p.normalize();
    writeCurveParams(p.curve1, 0);
    writeCurveParams(p.curve2, 1);
    Settings* g = group(GeneratorGroup);
    writeValue(g, P::BalanceX, p.balanceX);
    writeValue(g, P::BalanceY, p.balanceY);
    writeValue(g, P::Bending, p.bending);
}

void OndrixParamTree::writeRenderingParams(const RenderingParams& params)
{
    RenderingParams r = params;
    r.normalize();
    // Quality is stored before the group is looked up, so it takes effect even when the rendering
    // group is missing.
    m_master.rendering.quality = r.quality;
    Settings* g = group(RenderingGroup);
    writeValue(g, P::Scale, r.scale);
    // The tree holds intensity as a whole number, so a fraction is lost on the way through: 49.6
    // is written as 50 and read back as 50.
    writeValue(g, P::Intensity, int(std::lround(r.intensity)));
    writeValue(g, P::ColorBoost, r.colorBoost);
    // The cast makes the template work on the colour's quad base, the same type that
    // `readRenderingParams` asks for.
    writeValue(g, P::CurveColor, static_cast<const TRgbQuad<unsigned int>&>(r.curveColor));
    writeValue(
        g, P::BackgroundColor, static_cast<const TRgbQuad<unsigned int>&>(r.backgroundColor));
    writeValue(g, P::ColorizeBackground, r.colorizeBackground);
    writeValue(g, P::TransparentBackground, r.transparentBackground);
    writeValue(g, P::Proportions, int(r.proportions));
}

void OndrixParamTree::writeWorkingAreaParams(const WorkingAreaParams& params)
{
    WorkingAreaParams w = params;
    w.normalize();
    Settings* g = group(WorkingAreaGroup);
    writeValue(g, P::AreaShape, int(w.areaShape));
    writeValue(g, P::EdgeFuzziness, w.edgeFuzziness);
}

// ---- reading ----------------------------------------------------------------------------

void OndrixParamTree::readCurveParams(Lissajous1dParams& params, int curve) const
{
    if (const Settings* g = curveGroup(curve)) {
        readValue(g, P::FrequencyX, params.signal.frequencyX);
        readValue(g, P::FrequencyY, params.signal.frequencyY);
        readValue(g, P::PhaseX, params.signal.phaseX);
        readValue(g, P::PhaseY, params.signal.phaseY);
        readValue(g, P::Skew, params.skew);
        readValue(g, P::Spread, params.spread);
        // With no curve group, the flag and the values stay as the caller passed them, and are
        // still normalised below.
        params.enabled = g->isEnabled(false);
    }
    params.normalize();
}

void OndrixParamTree::readGeneratorParams(GeneratorParams& params) const
{
    // The curves are read and normalised on their own first; the final `normalize` then covers the
    // generator as a whole.
    readCurveParams(params.curve1, 0);
    readCurveParams(params.curve2, 1);
    const Settings* g = group(GeneratorGroup);
    readValue(g, P::BalanceX, params.balanceX);
    readValue(g, P::BalanceY, params.balanceY);
    readValue(g, P::Bending, params.bending);
    params.normalize();
}

void OndrixParamTree::readRenderingParams(RenderingParams& params) const
{
    const Settings* g = group(RenderingGroup);
    readValue(g, P::Scale, params.scale);
    // The record's intensity has another type than the parameter, so it is read through a local.
    // Starting that local at the default means a missing parameter resets the field instead of
    // keeping its old value.
    int32_t intensity = oxDefault<int32_t>(P::Intensity);
    readValue(g, P::Intensity, intensity);
    params.intensity = intensity;
    readValue(g, P::ColorBoost, params.colorBoost);
    // The cast yields a reference into the colour, so the value read lands directly in the record.
    readValue(g, P::CurveColor, static_cast<TRgbQuad<unsigned int>&>(params.curveColor));
    readValue(g, P::BackgroundColor, static_cast<TRgbQuad<unsigned int>&>(params.backgroundColor));
    readValue(g, P::ColorizeBackground, params.colorizeBackground);
    readValue(g, P::TransparentBackground, params.transparentBackground);
    int32_t proportions = oxDefault<int32_t>(P::Proportions);
    readValue(g, P::Proportions, proportions);
    // The number is brought within its limits before it is stored, so `normalize` already receives
    // a permitted value.
    params.proportions = oxClamp(P::Proportions, proportions);
    // This overwrites any quality the caller had in `params`. When `params` is the record's own
    // rendering part, the assignment changes nothing.
    params.quality = m_master.rendering.quality;
    params.normalize();
}

void OndrixParamTree::readWorkingAreaParams(WorkingAreaParams& params) const
{
    const Settings* g = group(WorkingAreaGroup);
    // normalize turns a shape outside its limits into the default.
    params.areaShape = oxDefault<int32_t>(P::AreaShape);
    // The default set above remains when the parameter is missing, whereas edge fuzziness keeps
    // the value passed in.
    readValue(g, P::AreaShape, params.areaShape);
    readValue(g, P::EdgeFuzziness, params.edgeFuzziness);
    params.normalize();
}

} // namespace VL
