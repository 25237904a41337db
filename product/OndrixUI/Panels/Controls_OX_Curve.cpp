/*
 * Builds the controls of one curve and keeps its widgets, the held frequencies with their ratio,
 * and the stored settings in step. The constructor builds the widgets, binds them to the settings
 * through sync units and then loads once, in that order. A frequency change goes from the spin box
 * to the held value, the read-out and, under the lock, the other frequency; then updatePreview
 * reports it, so listeners see a settled pair. Phase changes go straight to updatePreview, while
 * spread and skew emit curveUpdated alone. The generator panel then fetches the result through
 * curveParams.
 */
#include "Controls_OX_Curve.h"

#include "ButtonGroup_Anchors.h"
#include "CollapsibleWidget.h"
#include "ControlRows.h"
#include "DynSettingsAccessor.h"
#include "GroupWidget.h"
#include "GuiDataAdapters.h"
#include "GuiSyncUnit.h"
#include "OXControlRows.h"
#include "OXHelpPages_p.h"
#include "OXShownLimits_p.h"
#include "Oscilloscope.h"
#include "PaddingWidget.h"
#include "Parameter.h"
#include "Settings.h"
#include "SignalBlocker.h"
#include "SpinBoxCombo.h"
#include "StyledLocker.h"
#include "SubscriptLabel.h"
#include "XImageSlider.h"
#include "XSurfaceSpreadDrawer.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace VL {

namespace {

    using P = OXParam;

    /// A loaded ratio this close to the locked one keeps the lock.
    constexpr double kRatioTolerance = 1e-6;
    /// The skew as shown: -1..1 as -90..90 degrees.
    constexpr int kSkewDegrees = 90;
    /// The phases as shown: one turn each way, in degrees (the stored radians allow more).
    constexpr int kPhaseDegrees = 360;

    /// A labelled value: "f" with the subscript "x", say, before its spin-combo; the label is
    /// made in the value's parent.
    QHBoxLayout* subscriptRow(const QString& text, const QString& subscript, QWidget* value)
    {
        QHBoxLayout* layout = VL_PanelRow(2);
        // The value must already sit in its final parent when this is called, since the label is
        // made in the same one.
        layout->addWidget(new SubscriptLabel(text, subscript, QString(), value->parentWidget()));
        layout->addWidget(value);
        return layout;
    }

    /// `a` weighted by `weight` and `b` by the rest.
    QColor blend(const QColor& a, const QColor& b, double weight)
    {
        // With weight 0.65, a channel of 240 over one of 40 gives 240 * 0.65 + 40 * 0.35 = 170. A
        // weight from 0 to 1 keeps the result between the two channels, so it stays a valid
        // channel. Alpha is not mixed: the blended colour is opaque.
        const auto mix = [weight](int x, int y) { return qRound(x * weight + y * (1.0 - weight)); };
        return { mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()) };
    }

    // Each arg() fills the lowest marker still left, so the calls must keep the order red, green,
    // blue, alpha, first for the normal and then for the disabled colour. The QWidget selector
    // also reaches the labels inside the styled widget, so one sheet on the read-out colours its
    // whole text.
    QString ratioStyle(const QColor& normal, const QColor& disabled)
    {
        return QStringLiteral("QWidget { color: rgba(%1, %2, %3, %4); } "
                              "QWidget:disabled { color: rgba(%5, %6, %7, %8); }")
            .arg(normal.red())
            .arg(normal.green())
            .arg(normal.blue())
            .arg(normal.alpha())
            .arg(disabled.red())
            .arg(disabled.green())
            .arg(disabled.blue())
            .arg(disabled.alpha());
    }

} // namespace

// State of one panel. The widgets belong to their Qt parents, not to this struct, and their
// pointers are null until buildGroup has run, which is why the event handlers test them. The
// frequencies are held beside the spin boxes because a locked ratio can need digits that a box
// rounds away.
struct Controls_OX_Curve::Private {
    int curveNumber = 1;
    double frequencyX = oxDefault<double>(P::FrequencyX);
    double frequencyY = oxDefault<double>(P::FrequencyY);
    // Members are initialised in the order of their declaration, so this one must stay below the
    // two frequencies it is made from.
    double frequencyRatio = frequencyX / frequencyY;

    GroupWidget* group = nullptr;
    CollapsibleWidget* harmonics = nullptr;
    CollapsibleWidget* surface = nullptr;
    SpinBoxCombo* frequencyXBox = nullptr;
    SpinBoxCombo* frequencyYBox = nullptr;
    SpinBoxCombo* phaseXBox = nullptr;
    SpinBoxCombo* phaseYBox = nullptr;
    SpinBoxCombo* skewBox = nullptr;
    SpinBoxCombo* spreadBox = nullptr;
    XTickSlider* skewSlider = nullptr;
    XImageSlider* spreadSlider = nullptr;
    QCheckBox* lockBox = nullptr;
    StyledLocker* locker = nullptr;
    QWidget* ratioReadout = nullptr;
    QLabel* ratioValue = nullptr;
    Oscilloscope* oscilloscope = nullptr;
};

// Signals emitted during construction have no outside listener yet, so the generator panel reads
// the curve's state itself once it has connected. The settingsToControls called at the end is this
// class's own version, as a virtual call in a constructor does not reach a derived class.
Controls_OX_Curve::Controls_OX_Curve(Settings* settings, int curveNumber, QWidget* parent)
    : BaseControlsDlg(settings, parent)
    , d(std::make_unique<Private>())
{
    // Set before buildGroup, which puts the number into the group's title.
    d->curveNumber = curveNumber;
    VL_RegisterPanelHelpPages();
    // The sheet before the widgets it styles, which are then polished once, as they are made.
    setStyleSheet(QStringLiteral(
        "VL--GroupWidget QFrame[frameShape=\"4\"], [frameShape=\"5\"] {    border: 1px solid "
        "transparent;}VL--GroupWidget QFrame[frameShape=\"4\"] {    max-height: 0px;    "
        "border-bottom-color: #806010;}"));
    buildGroup();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->group);
    // Takes the free height below the group, so that the group stays at the top.
    layout->addWidget(new PaddingWidget(this), 1);

    // The units are bound to the controls made in buildGroup, and the load below goes on to the
    // base class, so they are added between the two.
    addSyncUnits();
    // Without the panel's settings the controls keep their defaults.
    (void)settingsToControls(this->settings());
}

// Defined here because Private is incomplete in the header, and the unique_ptr needs the complete
// type to delete it.
Controls_OX_Curve::~Controls_OX_Curve() = default;

// Sets the widget pointers of Private, partly through the build functions it calls. Slots such as
// updatePreview use those pointers without a test, so no control may report a change before this
// has finished.
void Controls_OX_Curve::buildGroup()
{
    auto* accessor = new DynSettingsAccessor(this, "");
    accessor->setWhatsThisPage(QStringLiteral("curve settings.html"));
    d->group = new GroupWidget(tr("Curve #%1").arg(d->curveNumber), QPixmap(), accessor, true,
        false, true, true, false, this);
    d->group->setStyleSheet(QStringLiteral("VL--GroupWidget > .QFrame { margin: 0 0px; }"));
    d->group->header()->setStyleSheet(
        QStringLiteral("VL--GroupWidgetHeader { margin: 0 0px; border-left-color: transparent; "
                       "border-right-color: transparent; }"));
    // The order of these two connections matters. When the last enabled curve is unchecked, the
    // relay runs first and the generator panel checks the curve again; updatePreview then reports
    // a state with one curve on. The other way round, the generator's parameters would briefly be
    // computed with both curves off, which its balance rule turns into curve 2 alone.
    connect(d->group, &GroupWidget::checkStateChanged, this, &Controls_OX_Curve::checkStateChanged);
    connect(d->group, &GroupWidget::checkStateChanged, this, &Controls_OX_Curve::updatePreview);
    d->group->setContentsMargin(4);

    // Each section, its content and every control in it are made in their final parents: a
    // widget that moves to another parent is polished again with every widget inside it (with
    // a sheet of its own even when it was not polished yet). Controls are made in the order of
    // their rows, which is their tab order.
    // Harmonics: frequencies with their lock, phases, and the curve's output signal.
    d->harmonics = new CollapsibleWidget(
        tr("Harmonics").toUpper(), true, VL_HorizontalLine(), d->group->contentFrame());
    d->harmonics->setObjectName(QStringLiteral("harmonicsSection"));
    d->group->addWidget(d->harmonics);
    d->group->addSpacing(-8);
    auto* harmonics = new QWidget(d->harmonics);
    QVBoxLayout* harmonicsColumn = VL_PanelColumn(5);
    harmonics->setLayout(harmonicsColumn);
    QWidget* frequencies = buildFrequencyBlock(harmonics);
    QWidget* phases = buildPhaseBlock(harmonics);
    highlightWidget(frequencies, 1);
    highlightWidget(phases, 1);
    harmonicsColumn->addWidget(frequencies);
    harmonicsColumn->addWidget(phases);
    harmonicsColumn->addSpacing(-2);
    harmonicsColumn->addWidget(buildOutputRow(harmonics));
    d->harmonics->setWidget(harmonics, true, 8);
    // The key holds no curve number, so both curve panels use the same one. That agrees with the
    // generator panel, which opens and closes the sections of both curves together.
    d->harmonics->setStateKey(QStringLiteral("Curve harmonics"), false);

    // Surface options: spread and skew.
    d->surface = new CollapsibleWidget(
        tr("Surface options").toUpper(), true, VL_HorizontalLine(), d->group->contentFrame());
    d->surface->setObjectName(QStringLiteral("surfaceSection"));
    d->group->addWidget(d->surface);
    auto* surface = new QWidget(d->surface);
    QVBoxLayout* surfaceColumn = VL_PanelColumn(0);
    surface->setLayout(surfaceColumn);
    QWidget* spread = buildSpreadBlock(surface);
    highlightWidget(spread, 1);
    QWidget* skew = buildSkewBlock(surface);
    highlightWidget(skew, 0);
    surfaceColumn->addWidget(spread);
    surfaceColumn->addWidget(skew);
    surfaceColumn->addSpacing(-2);
    d->surface->setWidget(surface, true, 8);
    d->surface->setStateKey(QStringLiteral("Curve surface options"), false);
}

// Makes the two frequency rows, the lock in its two forms and the ratio read-out. The held
// frequencies must have their values before this runs, as the boxes start from them.
QWidget* Controls_OX_Curve::buildFrequencyBlock(QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* inputsLabel = new QLabel(tr("Input frequencies:"), block);
    auto makeFrequency = [this, block](const char* name, OXParam frequency, double value) {
        const OXParamSpec& row = oxParam(frequency);
        auto* box = new SpinBoxCombo(block, row.minimum, row.maximum, 2, 0.01, false);
        box->setObjectName(QLatin1String(name));
        box->setSliderLength(250);
        box->setSpinMinimumWidth(65);
        {
            // A first value is no change to report.
            const SignalBlocker blocker(box->doubleSpinBox());
            box->setValue(value);
        }
        // Restarts the timer of the delayed write-back. Connected after the first value has been
        // set, so that building the box does not start it.
        connect(box, qOverload<double>(&SpinBoxCombo::valueChanged), this,
            &Controls_OX_Curve::resetTimer);
        return box;
    };
    d->frequencyXBox = makeFrequency("frequencyX", P::FrequencyX, d->frequencyX);
    QHBoxLayout* rowX = subscriptRow(QStringLiteral("f"), QStringLiteral("x"), d->frequencyXBox);
    d->frequencyYBox = makeFrequency("frequencyY", P::FrequencyY, d->frequencyY);
    QHBoxLayout* rowY = subscriptRow(QStringLiteral("f"), QStringLiteral("y"), d->frequencyYBox);
    // Both handlers use the lock's check box and the ratio label, which are made further down.
    // Until then no value may be set on the boxes with signals flowing.
    connect(d->frequencyXBox, qOverload<double>(&SpinBoxCombo::valueChanged), this,
        &Controls_OX_Curve::onFreqXValueChanged);
    connect(d->frequencyYBox, qOverload<double>(&SpinBoxCombo::valueChanged), this,
        &Controls_OX_Curve::onFreqYValueChanged);

    // The check box is the lock's state as the other methods read it; the locker is a second
    // handle on it. Code that changes the lock should go through the check box, as
    // settingsToControls does.
    d->locker = new StyledLocker(block);
    d->locker->setObjectName(QStringLiteral("ratioLocker"));
    d->lockBox = new QCheckBox(tr("Lock aspect ratio"), block);
    d->lockBox->setObjectName(QStringLiteral("lockRatio"));
    d->locker->setLockToolTip(tr("Click to unlock frequency ratio"));
    d->locker->setUnlockToolTip(tr("Click to lock frequency ratio"));
    // The locker starts in the check box's state; from here on each mirrors the other.
    d->locker->setLocked(false);
    // The two connections form a loop, which ends because a check box emits toggled on a real
    // change alone: setting the state it already has is silent.
    connect(d->locker, &StyledLocker::toggled, d->lockBox, &QCheckBox::setChecked);
    connect(d->lockBox, &QCheckBox::toggled, d->locker, &StyledLocker::setLocked);
    // Locking computes nothing: the ratio kept is the one last stored while unlocked, in full
    // precision and not as the four digits shown.
    connect(d->lockBox, &QCheckBox::toggled, this, &Controls_OX_Curve::lockRatio);

    // "(fx / fy = 1.833)". Its width follows the value; the read-out takes what the row
    // leaves beside the check box, so that no ratio widens the curve panel past its half of
    // the generator box.
    d->ratioReadout = new QWidget(block);
    d->ratioReadout->setObjectName(QStringLiteral("ratioReadout"));
    d->ratioReadout->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QHBoxLayout* readout = VL_PanelRow(0);
    d->ratioReadout->setLayout(readout);
    readout->addWidget(new SubscriptLabel(
        QStringLiteral("(f"), QStringLiteral("x"), QStringLiteral(" / "), d->ratioReadout));
    readout->addWidget(
        new SubscriptLabel(QStringLiteral("f"), QStringLiteral("y"), QString(), d->ratioReadout));
    d->ratioValue = new QLabel(d->ratioReadout);
    d->ratioValue->setObjectName(QStringLiteral("ratioValue"));
    readout->addWidget(d->ratioValue);
    readout->addStretch(1);

    QVBoxLayout* layout = VL_PanelColumn(0);
    block->setLayout(layout);

    QHBoxLayout* inputs = VL_PanelRow(5);
    inputs->addWidget(inputsLabel);
    inputs->addStretch(1);
    QVBoxLayout* values = VL_PanelColumn(2);
    values->addLayout(rowX);
    values->addLayout(rowY);
    inputs->addLayout(values);
    QVBoxLayout* lockColumn = VL_PanelColumn(0);
    // The gaps of -10 above and below take 20 pixels off the column's height, so that the locker
    // adds less to the height of the two rows beside it.
    lockColumn->addSpacing(-10);
    lockColumn->addWidget(d->locker, 0, Qt::AlignRight);
    lockColumn->addSpacing(-10);
    inputs->addLayout(lockColumn);
    layout->addLayout(inputs);

    // The read-out opens with its own bracket: no gap, so that the row fits half the panel.
    QHBoxLayout* lockRow = VL_PanelRow(0);
    lockRow->addWidget(d->lockBox);
    lockRow->addWidget(d->ratioReadout, 1);
    layout->addLayout(lockRow);

    // Gives the read-out its first colours. They come from the palette known at this point and are
    // mixed again when the panel is polished.
    lockRatio(d->lockBox->isChecked());
    return block;
}

// Makes the two phase rows and the button that zeroes them. The boxes work in whole degrees, so
// they are followed through the int signal and read with value(), unlike the frequencies, which
// use the double one.
QWidget* Controls_OX_Curve::buildPhaseBlock(QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* label = new QLabel(tr("Phase shifts:"), block);
    auto makePhase = [this, block](const char* name) {
        auto* box = new SpinBoxCombo(block, -kPhaseDegrees, kPhaseDegrees);
        box->setObjectName(QLatin1String(name));
        box->setSliderLength(200);
        box->setSpinMinimumWidth(65);
        box->setSuffix(QStringLiteral(" \u00B0"));
        // A phase alters the signal, so the oscilloscope has to be redrawn as well; updatePreview
        // does that and emits curveUpdated, while the timer below serves the write-back.
        connect(box, qOverload<int>(&SpinBoxCombo::valueChanged), this,
            &Controls_OX_Curve::updatePreview);
        connect(
            box, qOverload<int>(&SpinBoxCombo::valueChanged), this, &Controls_OX_Curve::resetTimer);
        return box;
    };
    d->phaseXBox = makePhase("phaseX");
    QHBoxLayout* rowX = subscriptRow(QStringLiteral("p"), QStringLiteral("x"), d->phaseXBox);
    d->phaseYBox = makePhase("phaseY");
    QHBoxLayout* rowY = subscriptRow(QStringLiteral("p"), QStringLiteral("y"), d->phaseYBox);
    auto* anchors = new ButtonGroup_Anchors(block, true, tr("Zero phase shifts"));
    anchors->setObjectName(QStringLiteral("zeroPhases"));
    connect(anchors, &ButtonGroup_Anchors::buttonClicked_Center, this,
        &Controls_OX_Curve::onPhaseCenterButtonClicked);

    QHBoxLayout* layout = VL_PanelRow(5);
    block->setLayout(layout);
    layout->addWidget(label);
    layout->addStretch(1);
    QVBoxLayout* values = VL_PanelColumn(2);
    values->addLayout(rowX);
    values->addLayout(rowY);
    layout->addLayout(values);
    layout->addSpacing(4);
    layout->addWidget(anchors);
    layout->addSpacing(2);
    return block;
}

QWidget* Controls_OX_Curve::buildOutputRow(QWidget* parent)
{
    auto* output = new QWidget(parent);
    QHBoxLayout* layout = VL_PanelRow(5);
    output->setLayout(layout);
    layout->addWidget(new QLabel(QStringLiteral("Output signal:"), output));
    layout->addStretch(1);
    // updatePreview hands the signal to this widget without a null test, so it must exist before
    // the first load.
    d->oscilloscope = new Oscilloscope(output);
    d->oscilloscope->setObjectName(QStringLiteral("oscilloscope"));
    d->oscilloscope->setFixedSize(119, 87);
    layout->addWidget(d->oscilloscope);
    highlightWidget(output, 0);
    return output;
}

QWidget* Controls_OX_Curve::buildSpreadBlock(QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* label = new QLabel(tr("&Spread:"), block);
    // The stored limits scaled to percent. The same range goes to the box and to its slider, so
    // that both ends of the slider match the ends of the box.
    const OXShownRange spread = VL_ShownRange(P::Spread, kPercent);
    d->spreadBox = new SpinBoxCombo(block, spread.minimum, spread.maximum, 1, 1.0, false);
    d->spreadSlider = new XImageSlider(new XSurfaceSpreadDrawer, block);
    d->spreadSlider->setObjectName(QStringLiteral("spreadSlider"));
    d->spreadSlider->setRange(spread.minimum, spread.maximum);
    d->spreadSlider->setTickTextOptions(false, true);
    d->spreadSlider->setTicks({ tr("heighten"), tr("widen") }, true, true);

    d->spreadBox->setObjectName(QStringLiteral("spread"));
    d->spreadBox->setBuddySlider(d->spreadSlider->slider());
    d->spreadBox->setFineTuning(20.0);
    // Goes to curveUpdated and not to updatePreview: the oscilloscope shows the signal alone,
    // which spread is no part of.
    connect(d->spreadBox, qOverload<double>(&SpinBoxCombo::valueChanged), this,
        &Controls_OX_Curve::curveUpdated);
    connect(d->spreadBox, qOverload<double>(&SpinBoxCombo::valueChanged), this,
        &Controls_OX_Curve::resetTimer);

    // The buddy gives Alt+S the spin box to focus. Skew takes W for its own label, since S is in
    // use here.
    label->setBuddy(d->spreadBox->doubleSpinBox());
    block->setLayout(layoutControlRow(label, d->spreadBox, d->spreadSlider, 1, -2));
    return block;
}

QWidget* Controls_OX_Curve::buildSkewBlock(QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* label = new QLabel(tr("Ske&w:"), block);
    const OXShownRange skew = VL_ShownRange(P::Skew, kSkewDegrees);
    d->skewBox = new SpinBoxCombo(block, skew.minimum, skew.maximum, 1, 1.0, false);
    d->skewSlider = new XTickSlider(block);
    d->skewSlider->setObjectName(QStringLiteral("skewSlider"));
    d->skewSlider->setRange(skew.minimum, skew.maximum);
    d->skewSlider->setTickTextOptions(true, true);
    // Five ticks, the second and fourth without a text. The texts are fixed, so they fit the
    // slider only while the stored limits are -1 and 1; another limit in the parameter table would
    // need other texts.
    d->skewSlider->setTicks({ QStringLiteral("-90\u00B0"), QString(), QStringLiteral("0\u00B0"),
                                QString(), QStringLiteral("90\u00B0") },
        false, false);
    // The slider reports its moves itself, besides the box below. A repeated curveUpdated does no
    // harm to the result, as the generator panel recomputes from the controls' current values.
    connect(d->skewSlider, &XTickSlider::valueChanged, this, &Controls_OX_Curve::curveUpdated);

    d->skewBox->setObjectName(QStringLiteral("skew"));
    d->skewBox->setSuffix(QStringLiteral(" \u00B0"));
    d->skewBox->setBuddySlider(d->skewSlider->slider());
    d->skewBox->setFineTuning(20.0);
    connect(d->skewBox, qOverload<double>(&SpinBoxCombo::valueChanged), this,
        &Controls_OX_Curve::curveUpdated);
    connect(d->skewBox, qOverload<double>(&SpinBoxCombo::valueChanged), this,
        &Controls_OX_Curve::resetTimer);

    label->setBuddy(d->skewBox->doubleSpinBox());
    block->setLayout(layoutControlRow(label, d->skewBox, d->skewSlider, 1, 0));
    return block;
}

void Controls_OX_Curve::addSyncUnits()
{
    // Binds each box to its stored parameter. A null adapter means that the value is stored as
    // shown. The others convert: 180 degrees of phase is stored as about 3.1416, a skew of 45
    // degrees as 0.5 and a spread of 50 percent as 0.5. Each converted box gets an adapter object
    // of its own.
    const struct {
        QObject* widget;
        OXParam parameter;
        AbstractGuiDataAdapter* adapter;
    } units[] = {
        { d->frequencyXBox, P::FrequencyX, nullptr },
        { d->frequencyYBox, P::FrequencyY, nullptr },
        { d->phaseXBox, P::PhaseX, new GuiDataAdapter_DegreeToRadians },
        { d->phaseYBox, P::PhaseY, new GuiDataAdapter_DegreeToRadians },
        { d->skewBox, P::Skew, new GuiDataAdapter_ScaleD<kSkewDegrees> },
        { d->spreadBox, P::Spread, new GuiDataAdapter_PercentageD },
    };
    for (const auto& unit : units)
        addSyncUnit(new GuiSyncUnit(unit.widget, oxName(unit.parameter), unit.adapter, true));
}

// Loads in a fixed order: first the held frequencies and the lock's decision, then the base class
// with the sync units, then the corrections to the boxes, and last the enabled flag and the
// preview. Null settings leave the controls untouched and return false; otherwise the result is
// that of the base class.
bool Controls_OX_Curve::settingsToControls(Settings* settings)
{
    if (!settings)
        return false;
    // A frequency is held within its limits, so that the ratio stays finite and positive.
    if (const Parameter* p = settings->getParameter(oxName(P::FrequencyX))) {
        // A parameter that is not found leaves the held frequency as it was. Starting from 0 means
        // that a value which is not filled in ends up clamped like a stored 0.
        double value = 0;
        p->getValue(value);
        d->frequencyX = oxClamp(P::FrequencyX, value);
    }
    if (const Parameter* p = settings->getParameter(oxName(P::FrequencyY))) {
        double value = 0;
        p->getValue(value);
        d->frequencyY = oxClamp(P::FrequencyY, value);
    }
    const double ratio = d->frequencyX / d->frequencyY;
    // Compared before the new ratio is stored below. With a locked ratio of 1.5, loading 3 and 2
    // keeps the lock, while 3 and 2.5 give 1.2 and release it. Writing the test as a negated "less
    // than" makes a NaN release the lock too.
    if (d->lockBox->isChecked() && !(std::abs(d->frequencyRatio - ratio) < kRatioTolerance))
        d->lockBox->setChecked(false);
    // Stored even when the lock holds, so that the ratio kept from here on is exactly that of the
    // loaded frequencies.
    d->frequencyRatio = ratio;

    const bool result = BaseControlsDlg::settingsToControls(settings);
    {
        // The spin boxes show the frequencies as held, not what the tree had beyond them.
        const SignalBlocker blockX(d->frequencyXBox->doubleSpinBox());
        // Both boxes are silenced before either is set. With signals flowing, the first setValue
        // would run its handler, and under the lock that would move the other frequency away from
        // its loaded value.
        const SignalBlocker blockY(d->frequencyYBox->doubleSpinBox());
        d->frequencyXBox->setValue(d->frequencyX);
        d->frequencyYBox->setValue(d->frequencyY);
    }
    // The spin boxes were set silently: their sliders follow here.
    d->spreadBox->updateComboSlider();
    d->skewBox->updateComboSlider();
    refreshRatioReadout();
    // The header shows the group's flag with its signals flowing, so that a curve switched
    // off by a preset is also disabled and reported.
    setCurveEnabled(settings->isEnabled());
    // Comes last, because curveUpdated makes the generator panel read the curve back, and by now
    // the controls hold their loaded values.
    updatePreview();
    return result;
}

bool Controls_OX_Curve::isCurveEnabled() const { return d->group->isChecked(); }

// The signals must flow here: the generator panel relies on the resulting checkStateChanged to
// enable or disable the balances and previews.
void Controls_OX_Curve::setCurveEnabled(bool on) { d->group->setChecked(on, false); }

void Controls_OX_Curve::setContentsEnabled(bool on)
{
    // The group is null until buildGroup has made it.
    if (!d->group)
        return;
    // The frame and the header's buttons follow the flag, but the header's check box is left
    // alone. Otherwise a curve that is switched off could not be switched on again.
    d->group->contentFrame()->setEnabled(on);
    if (GroupWidgetHeader* header = d->group->header())
        header->setButtonsEnabled(on, on);
}

void Controls_OX_Curve::enableSettings(QLatin1String name, bool on)
{
    setContentsEnabled(on);
    BaseControlsDlg::enableSettings(name, on);
}

// Takes the held frequencies and not those of the boxes: under the lock a held value can have more
// digits than its box shows, and the drawn signal should keep the exact ratio. The phases come
// from their boxes in degrees.
Lissajous1dParams Controls_OX_Curve::signalParams() const
{
    Lissajous1dParams params;
    params.setSignal(
        d->frequencyX, d->frequencyY, d->phaseXBox->value(), d->phaseYBox->value(), false);
    return params;
}

Lissajous1dParams Controls_OX_Curve::curveParams() const
{
    Lissajous1dParams params;
    const QDoubleSpinBox* spread = d->spreadBox->doubleSpinBox();
    const QDoubleSpinBox* skew = d->skewBox->doubleSpinBox();
    // Dividing by the maximum turns the shown value back into the stored one: a skew of 45 with a
    // maximum of 90 gives 0.5, and -90 gives -1. This holds while the upper stored limit is 1. The
    // curve is marked enabled regardless of the header's check box; the generator panel leaves out
    // a disabled curve through the balances.
    params.set(signalParams().signal, spread->value() / spread->maximum(),
        skew->value() / skew->maximum(), true);
    return params;
}

double Controls_OX_Curve::frequencyRatio() const { return d->frequencyRatio; }

int Controls_OX_Curve::curveNumber() const { return d->curveNumber; }

GroupWidget* Controls_OX_Curve::group() const { return d->group; }

CollapsibleWidget* Controls_OX_Curve::harmonicsSection() const { return d->harmonics; }

CollapsibleWidget* Controls_OX_Curve::surfaceSection() const { return d->surface; }

void Controls_OX_Curve::updatePreview()
{
    d->oscilloscope->updateControl(signalParams());
    emit curveUpdated();
}

void Controls_OX_Curve::lockRatio(bool locked)
{
    // Gold while locked, a dimmed text colour while not; both stay legible on the dark and
    // the light sheet's ground.
    const QColor ground = palette().color(QPalette::Window);
    const QColor text = palette().color(QPalette::WindowText);
    // Lightness runs from 0 to 255, so 128 splits it in half. The decision uses the window colour
    // in effect, not the name of a theme.
    const bool darkGround = ground.lightness() < 128;
    const QColor gold(221, 167, 0);
    const QColor dimmed = blend(text, ground, 0.65);
    // darker(n) divides the colour's value by n / 100, so the gold's 221 becomes about 200 on a
    // dark ground and 130 on a light one. The sheet is set on the read-out and not on the panel,
    // because the panel's own palette change calls this method.
    d->ratioReadout->setStyleSheet(locked
            ? ratioStyle(darkGround ? gold.darker(110) : gold.darker(170),
                darkGround ? gold.darker(150) : blend(gold.darker(170), ground, 0.5))
            : ratioStyle(dimmed, dimmed));
}

bool Controls_OX_Curve::event(QEvent* event)
{
    // The base class handles the event first, so that the palette read below is the one the polish
    // has set.
    const bool handled = BaseControlsDlg::event(event);
    // The first polish gives the panel the sheet's palette, which the read-out's colours
    // are mixed from.
    if (event->type() == QEvent::Polish && d->lockBox != nullptr && d->ratioReadout != nullptr)
        lockRatio(d->lockBox->isChecked());
    return handled;
}

void Controls_OX_Curve::changeEvent(QEvent* event)
{
    // Again the base class comes first. The null tests below are needed because the constructor
    // sets the panel's sheet before buildGroup, so a palette change can arrive while the widgets
    // do not exist yet.
    BaseControlsDlg::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && d->lockBox != nullptr
        && d->ratioReadout != nullptr)
        lockRatio(d->lockBox->isChecked());
}

void Controls_OX_Curve::refreshRatioReadout()
{
    // Under the lock the stored ratio is left alone. Computing it from the boxes would let their
    // rounding in, and the ratio would drift with each move. Unlocked, the lower limit of the y
    // box must be above 0 for this division.
    if (!d->lockBox->isChecked())
        d->frequencyRatio = d->frequencyXBox->doubleValue() / d->frequencyYBox->doubleValue();
    // Four significant digits: 11 / 6 is shown as "= 1.833)". The bracket closes the one opened by
    // the first label of the read-out.
    d->ratioValue->setText(QStringLiteral("= %1)").arg(d->frequencyRatio, 0, 'g', 4));
}

// Runs when the x box changes. The held value is taken over first, since both the ratio and
// keepRatio work from it, and the preview is updated last, when the two frequencies fit together
// again.
void Controls_OX_Curve::onFreqXValueChanged()
{
    d->frequencyX = d->frequencyXBox->doubleValue();
    refreshRatioReadout();
    if (d->lockBox->isChecked())
        keepRatio(true);
    updatePreview();
}

// The mirror of onFreqXValueChanged: here y leads and x follows.
void Controls_OX_Curve::onFreqYValueChanged()
{
    d->frequencyY = d->frequencyYBox->doubleValue();
    refreshRatioReadout();
    if (d->lockBox->isChecked())
        keepRatio(false);
    updatePreview();
}

// Moves the frequency that was not touched, and at a limit the touched one as well. Both boxes are
// silenced, since otherwise setting one would run its handler and start this method again from the
// other side. The caller reports the change afterwards.
void Controls_OX_Curve::keepRatio(bool xMoved)
{
    const SignalBlocker blockX(d->frequencyXBox->doubleSpinBox());
    const SignalBlocker blockY(d->frequencyYBox->doubleSpinBox());
    // The limits of the x box serve for both frequencies, so the parameter table has to give x and
    // y the same ones.
    const double minimum = d->frequencyXBox->doubleSpinBox()->minimum();
    const double maximum = d->frequencyXBox->doubleSpinBox()->maximum();
    const double ratio = d->frequencyRatio;
    if (xMoved) {
        const double y = d->frequencyX / ratio;
        // With limits of 1 and 10, say, and a ratio of 2, moving x to 6 gives y = 3, which fits.
        // Moving x to 1.5 would give y = 0.75, so y stops at 1 and x is set back to 2.
        if (y >= minimum && y <= maximum) {
            d->frequencyY = y;
        } else {
            // At a bound both move, so that the ratio stays exact.
            d->frequencyY = y < minimum ? minimum : maximum;
            // This x is within the limits too: the ratio was made from two frequencies inside the
            // same positive limits, so it lies between minimum / maximum and maximum / minimum.
            d->frequencyX = ratio * d->frequencyY;
            d->frequencyXBox->setValue(d->frequencyX);
        }
        d->frequencyYBox->setValue(d->frequencyY);
    } else {
        const double x = ratio * d->frequencyY;
        // The same from the other side: with limits of 1 and 10 and a ratio of 2, moving y to 8
        // would give x = 16, so x stops at 10 and y is set back to 5.
        if (x >= minimum && x <= maximum) {
            d->frequencyX = x;
        } else {
            d->frequencyX = x < minimum ? minimum : maximum;
            d->frequencyY = d->frequencyX / ratio;
            d->frequencyYBox->setValue(d->frequencyY);
        }
        d->frequencyXBox->setValue(d->frequencyX);
    }
}

void Controls_OX_Curve::onPhaseCenterButtonClicked()
{
    // The boxes report for themselves, one after the other. If both phases were set, the first
    // report still carries the old y phase, and the second one the final state.
    d->phaseXBox->setValue(0);
    d->phaseYBox->setValue(0);
}

} // namespace VL
