#include "OndrixParamTree.h"

#include "ParamLimits_p.h"
#include "Parameter.h"
#include "Settings.h"
#include "VLCreate.h"

#include <cmath>

namespace VL {

namespace {

    template <typename T> void writeValue(Settings* group, int id, const T& value)
    {
        if (group == nullptr)
            return;
        if (Parameter* p = group->getParameter(id))
            p->setValue(value);
    }

    /// Leaves `value` unchanged when the parameter is missing or holds another type.
    template <typename T> void readValue(const Settings* group, int id, T& value)
    {
        if (group == nullptr)
            return;
        if (const Parameter* p = group->getParameter(id))
            p->getValue(value);
    }

    void add(Settings& node, int id, const char* name, Parameter* p, double tolerance = 0.0)
    {
        if (p != nullptr && tolerance > 0.0)
            p->setTolerance(tolerance);
        node.addParameter(id, name, p);
    }

    /// Adds a clone of `scratch` to `parent` under id and key, then gives the scratch back.
    void adoptClone(Settings& parent, int id, const char* key, Settings* scratch)
    {
        if (Settings* copy = scratch->clone())
            if (parent.addChild(id, key, copy) != VLE_SUCCESS)
                VL_DisposeComponent(copy);
        VL_DisposeComponent(scratch);
    }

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
    Settings* generator = group(GeneratorGroup);
    return generator == nullptr ? nullptr : generator->getChild(CurveGroup, clampCurve(curve));
}

void OndrixParamTree::declareParameters()
{
    if (m_settings == nullptr)
        return;
    const Lissajous1dParams curveDefaults;
    const GeneratorParams generatorDefaults;
    const RenderingParams renderingDefaults;
    const WorkingAreaParams areaDefaults;

    if (Settings* curve = VL_CreateSettings()) {
        const Lissajous1dParams::Signal& s = curveDefaults.signal;
        add(*curve, FrequencyX, "Frequency x", VL_MakeParameter(s.frequencyX));
        add(*curve, FrequencyY, "Frequency y", VL_MakeParameter(s.frequencyY));
        add(*curve, PhaseX, "Phase x", VL_MakeParameter(s.phaseX), 1e-4);
        add(*curve, PhaseY, "Phase y", VL_MakeParameter(s.phaseY), 1e-4);
        add(*curve, Skew, "Skew", VL_MakeParameter(curveDefaults.skew));
        add(*curve, Spread, "Spread", VL_MakeParameter(curveDefaults.spread));
        curve->setEnabled(true, false);
        curve->setEnabled(true, true);

        if (Settings* generator = VL_CreateSettings()) {
            add(*generator, BalanceX, "Balance x", VL_MakeParameter(generatorDefaults.balanceX));
            add(*generator, BalanceY, "Balance y", VL_MakeParameter(generatorDefaults.balanceY));
            add(*generator, Bending, "Bending", VL_MakeParameter(generatorDefaults.bending));
            for (int i = 0; i < 2; ++i)
                if (Settings* copy = curve->clone())
                    if (generator->addChild(CurveGroup, "Curve", copy) != VLE_SUCCESS)
                        VL_DisposeComponent(copy);
            adoptClone(*m_settings, GeneratorGroup, "Generator", generator);
        }
        VL_DisposeComponent(curve);
    }

    if (Settings* rendering = VL_CreateSettings()) {
        const RenderingParams& r = renderingDefaults;
        add(*rendering, Scale, "Scale", VL_MakeParameter(r.scale));
        add(*rendering, Intensity, "Intensity", VL_MakeParameter(int(r.intensity)));
        add(*rendering, BackgroundColor, "Background color", VL_MakeParameter(r.backgroundColor));
        add(*rendering, CurveColor, "Curve color", VL_MakeParameter(r.curveColor));
        add(*rendering, ColorBoost, "Color boost", VL_MakeParameter(r.colorBoost));
        add(*rendering, ColorizeBackground, "Colorize background",
            VL_MakeParameter(r.colorizeBackground));
        add(*rendering, TransparentBackground, "Transparent background",
            VL_MakeParameter(r.transparentBackground));
        add(*rendering, Proportions, "Proportions", VL_MakeParameter(int(r.proportions)));
        adoptClone(*m_settings, RenderingGroup, "Rendering", rendering);
    }

    if (Settings* area = VL_CreateSettings()) {
        add(*area, AreaShape, "Area shape", VL_MakeParameter(int(areaDefaults.areaShape)));
        add(*area, EdgeFuzziness, "Edge fuzziness", VL_MakeParameter(areaDefaults.edgeFuzziness));
        area->setEnabled(true, false);
        area->setEnabled(true, true);
        adoptClone(*m_settings, WorkingAreaGroup, "Working area", area);
    }

    getMasterParams(m_master);
}

void OndrixParamTree::verifyParameters()
{
    MasterParams scratch;
    getMasterParams(scratch);
    setMasterParams(scratch);
}

void OndrixParamTree::setMasterParams(const MasterParams& params)
{
    MasterParams p = params;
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
    readWorkingAreaParams(m_master.workingArea);
    refreshSignals();
    readRenderingParams(m_master.rendering);
}

void OndrixParamTree::refreshSignals()
{
    readGeneratorParams(m_master.generator);
    const Lissajous1dParams* curves[2] = { &m_master.generator.curve1, &m_master.generator.curve2 };
    for (int i = 0; i < 2; ++i) {
        m_signals[i] = curveSurfaceSignal(*curves[i]);
        const Settings* g = curveGroup(i);
        m_signals[i].enabled = g != nullptr ? g->isEnabled(false) : curves[i]->enabled;
    }
}

void OndrixParamTree::setQuality(int32_t quality)
{
    m_master.rendering.quality = ParamLimits::clampInt(quality, 0, 4);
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
    writeValue(g, FrequencyX, c.signal.frequencyX);
    writeValue(g, FrequencyY, c.signal.frequencyY);
    writeValue(g, PhaseX, c.signal.phaseX);
    writeValue(g, PhaseY, c.signal.phaseY);
    writeValue(g, Skew, c.skew);
    writeValue(g, Spread, c.spread);
    g->setEnabled(c.enabled, false);
}

void OndrixParamTree::writeGeneratorParams(const GeneratorParams& params)
{
    GeneratorParams p = params;
    p.normalize();
    writeCurveParams(p.curve1, 0);
    writeCurveParams(p.curve2, 1);
    Settings* g = group(GeneratorGroup);
    writeValue(g, BalanceX, p.balanceX);
    writeValue(g, BalanceY, p.balanceY);
    writeValue(g, Bending, p.bending);
}

void OndrixParamTree::writeRenderingParams(const RenderingParams& params)
{
    RenderingParams r = params;
    r.normalize();
    m_master.rendering.quality = r.quality;
    Settings* g = group(RenderingGroup);
    writeValue(g, Scale, r.scale);
    writeValue(g, Intensity, int(std::lround(r.intensity)));
    writeValue(g, ColorBoost, r.colorBoost);
    writeValue(g, CurveColor, static_cast<const TRgbQuad<unsigned int>&>(r.curveColor));
    writeValue(g, BackgroundColor, static_cast<const TRgbQuad<unsigned int>&>(r.backgroundColor));
    writeValue(g, ColorizeBackground, r.colorizeBackground);
    writeValue(g, TransparentBackground, r.transparentBackground);
    writeValue(g, Proportions, int(r.proportions));
}

void OndrixParamTree::writeWorkingAreaParams(const WorkingAreaParams& params)
{
    WorkingAreaParams w = params;
    w.normalize();
    Settings* g = group(WorkingAreaGroup);
    writeValue(g, AreaShape, int(w.areaShape));
    writeValue(g, EdgeFuzziness, w.edgeFuzziness);
}

// ---- reading ----------------------------------------------------------------------------

void OndrixParamTree::readCurveParams(Lissajous1dParams& params, int curve) const
{
    if (const Settings* g = curveGroup(curve)) {
        readValue(g, FrequencyX, params.signal.frequencyX);
        readValue(g, FrequencyY, params.signal.frequencyY);
        readValue(g, PhaseX, params.signal.phaseX);
        readValue(g, PhaseY, params.signal.phaseY);
        readValue(g, Skew, params.skew);
        readValue(g, Spread, params.spread);
        params.enabled = g->isEnabled(false);
    }
    params.normalize();
}

void OndrixParamTree::readGeneratorParams(GeneratorParams& params) const
{
    readCurveParams(params.curve1, 0);
    readCurveParams(params.curve2, 1);
    const Settings* g = group(GeneratorGroup);
    readValue(g, BalanceX, params.balanceX);
    readValue(g, BalanceY, params.balanceY);
    readValue(g, Bending, params.bending);
    params.normalize();
}

void OndrixParamTree::readRenderingParams(RenderingParams& params) const
{
    const Settings* g = group(RenderingGroup);
    readValue(g, Scale, params.scale);
    int intensity = 7;
    readValue(g, Intensity, intensity);
    params.intensity = intensity;
    readValue(g, ColorBoost, params.colorBoost);
    readValue(g, CurveColor, static_cast<TRgbQuad<unsigned int>&>(params.curveColor));
    readValue(g, BackgroundColor, static_cast<TRgbQuad<unsigned int>&>(params.backgroundColor));
    readValue(g, ColorizeBackground, params.colorizeBackground);
    readValue(g, TransparentBackground, params.transparentBackground);
    int proportions = 0;
    readValue(g, Proportions, proportions);
    params.proportions = ParamLimits::clampInt(proportions, 0, 6);
    params.quality = m_master.rendering.quality;
    params.normalize();
}

void OndrixParamTree::readWorkingAreaParams(WorkingAreaParams& params) const
{
    const Settings* g = group(WorkingAreaGroup);
    int shape = 0;
    readValue(g, AreaShape, shape);
    params.areaShape = ParamLimits::clampInt(shape, 0, 2);
    readValue(g, EdgeFuzziness, params.edgeFuzziness);
    params.normalize();
}

} // namespace VL
