/*
 * Joins two curve panels with the balance and bending controls, and turns their state into the
 * generator's parameters and two small previews. A change in a curve or a slider leads to
 * updateGeneratorParams, which rebuilds the whole parameter set and emits it; the previews are
 * refreshed separately, each with one curve alone. The sliders are the source for balances and
 * bending, and the spin boxes beside them are a second view. At least one curve is kept enabled,
 * and a disabled one is left out by forcing the balances to one end. Building, connecting, binding
 * and loading follow in that order in the constructor.
 */
#include "Controls_OX_Generator.h"

#include "CollapsibleWidget.h"
#include "Controls_OX_Curve.h"
#include "GlyphInk.h"
#include "GroupWidget.h"
#include "GuiDataAdapters.h"
#include "GuiSyncUnit.h"
#include "OXControlRows.h"
#include "OXHelpPages_p.h"
#include "OXShownLimits_p.h"
#include "OndrixPreview.h"
#include "Parameter.h"
#include "Settings.h"
#include "SignalBlocker.h"
#include "StyledLocker.h"
#include "StyledTextWidget.h"
#include "XTickSlider.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>

#include <cmath>

namespace VL {

namespace {

    using P = OXParam;

    /// Loaded balances this close to each other keep the lock.
    constexpr double kBalanceTolerance = 1e-6;
    constexpr QSize kPreviewSize { 84, 84 };

    // Reads the stored value directly, so that the lock can be judged before the controls are
    // loaded. A parameter that is not found counts as 0, and two missing balances therefore count
    // as equal. The settings must not be null.
    double balanceOf(const Settings* settings, OXParam balance)
    {
        double value = 0;
        if (const Parameter* p = settings->getParameter(oxName(balance)))
            p->getValue(value);
        return value;
    }

    /// A tick slider from "curve #1" to "curve #2", starting at 0.
    XTickSlider* balanceSlider(const char* name, QWidget* parent)
    {
        auto* slider = new XTickSlider(parent);
        slider->setObjectName(QLatin1String(name));
        slider->setTickTextOptions(true, true);
        // Five ticks, the second and fourth without a text. The texts are translated through the
        // panel's class, since a free function has no translation context of its own.
        slider->setTicks({ Controls_OX_Generator::tr("curve #1"), QString(),
                             Controls_OX_Generator::tr("50 / 50"), QString(),
                             Controls_OX_Generator::tr("curve #2") },
            true, true);
        return slider;
    }

    /// The curve's number over the top right corner of its preview.
    QVBoxLayout* previewNumber(int curve, QWidget* parent)
    {
        // Its colour comes from the application's sheet, light on the dark one, dark on the
        // light one.
        auto* number = new StyledTextWidget(QStringLiteral("#%1").arg(curve), parent);
        number->setObjectName(QStringLiteral("previewNumber"));
        auto* layout = new QVBoxLayout;
        layout->setSpacing(4);
        layout->addWidget(number);
        // The stretch below keeps the number at the top of its column.
        layout->addStretch(1);
        return layout;
    }

} // namespace

// State of the panel. The widgets belong to their Qt parents; the pointers here are for access.
// previewParams is shared by both previews, so whoever updates one has to fill in the curve and
// the bending first.
struct Controls_OX_Generator::Private {
    Controls_OX_Curve* curve1 = nullptr;
    Controls_OX_Curve* curve2 = nullptr;
    GeneratorParams params;
    /// What the two previews render: one curve alone, flat balance, the coarsest quality.
    MasterParams previewParams;

    XTickSlider* balanceX = nullptr;
    XTickSlider* balanceY = nullptr;
    XTickSlider* bending = nullptr;
    QSpinBox* balanceXBox = nullptr;
    QSpinBox* balanceYBox = nullptr;
    QSpinBox* bendingBox = nullptr;
    QCheckBox* lockBox = nullptr;
    StyledLocker* locker = nullptr;
    QWidget* balanceSection = nullptr;
    OndrixPreview* preview1 = nullptr;
    OndrixPreview* preview2 = nullptr;
};

// The curves load their own settings while they are made, before their signals are connected here.
// What they reported then is caught up at the end by reading their check boxes and calling
// onCurveActivated1 and onCurveActivated2.
Controls_OX_Generator::Controls_OX_Generator(Settings* settings, QWidget* parent)
    : BaseControlsDlg(settings, parent)
    , d(std::make_unique<Private>())
{
    // The page of the "Generator settings" header the central widget puts over the panel.
    VL_RegisterPanelHelpPages();
    // Balance 0 on both axes means the first curve alone. Both previews therefore put their curve
    // into the first slot.
    d->previewParams.generator.balanceX = 0.0;
    d->previewParams.generator.balanceY = 0.0;
    d->previewParams.rendering.quality = 0;
    d->previewParams.rendering.scale = 0.9;

    QWidget* curves = buildCurvesRow(settings);
    // Both curves open and close their sections together.
    for (auto [from, to] :
        { std::pair { d->curve1, d->curve2 }, std::pair { d->curve2, d->curve1 } }) {
        connect(from->harmonicsSection(), &CollapsibleWidget::toggled, to->harmonicsSection(),
            &CollapsibleWidget::toggle);
        connect(from->surfaceSection(), &CollapsibleWidget::toggled, to->surfaceSection(),
            &CollapsibleWidget::toggle);
    }
    // updatePreview1 and updatePreview2 use the bending slider and the preview widgets, which are
    // made further down. Nothing may change a curve between here and the end of
    // buildBendingSection.
    connect(
        d->curve1, &Controls_OX_Curve::curveUpdated, this, &Controls_OX_Generator::updatePreview1);
    connect(
        d->curve2, &Controls_OX_Curve::curveUpdated, this, &Controls_OX_Generator::updatePreview2);
    for (Controls_OX_Curve* curve : { d->curve1, d->curve2 }) {
        // A change in either curve rebuilds the parameters for both. Being connected after the
        // preview slots, this runs once the curve's own preview has been refreshed.
        connect(curve, &Controls_OX_Curve::curveUpdated, this,
            &Controls_OX_Generator::updateGeneratorParams);
        connect(curve, &Controls_OX_Curve::controlsUpdated, this,
            &Controls_OX_Generator::controlsUpdated);
        // Settings changes are passed down from this panel to the curves, as the curves' groups
        // are children of the generator's settings; the connection above passes the curves'
        // control changes up.
        connect(this, &Controls_OX_Generator::settingsUpdated, curve,
            &Controls_OX_Curve::updateControls);
    }
    connect(d->curve1, &Controls_OX_Curve::checkStateChanged, this,
        &Controls_OX_Generator::onCurveActivated1);
    connect(d->curve2, &Controls_OX_Curve::checkStateChanged, this,
        &Controls_OX_Generator::onCurveActivated2);

    QWidget* balance = buildBalanceArea();
    QWidget* bending = buildBendingSection();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(5);
    // The curves take the free height, while the balance and bending rows below keep theirs.
    layout->addWidget(curves, 1);
    layout->addWidget(VL_HorizontalLine());
    layout->addSpacing(1);
    layout->addWidget(VL_HorizontalLine());
    layout->addSpacing(-2);
    layout->addWidget(balance);
    layout->addSpacing(-2);
    layout->addWidget(bending);
    layout->addSpacing(2);
    layout->addStretch(0);

    // The base class's load is called by name, not the override of this class. The override first
    // checks the headers of both curves, which would undo the enabled flags that the curves have
    // just read from their groups.
    addSyncUnits();
    // Without the panel's settings the controls keep their defaults.
    (void)BaseControlsDlg::settingsToControls(this->settings());
    for (Controls_OX_Curve* curve : { d->curve1, d->curve2 })
        curve->setContentsEnabled(curve->isCurveEnabled());
    // These set the enabled state of the balances and previews for the loaded flags. If both
    // groups are off, the first call switches curve 1 on, and the second then finds one curve
    // enabled.
    onCurveActivated1();
    onCurveActivated2();
}

// Defined here because the unique_ptr needs the complete Private to delete it.
Controls_OX_Generator::~Controls_OX_Generator() = default;

// Makes both curves over the first and second child group of the same name. Without settings each
// curve gets null and keeps its defaults.
QWidget* Controls_OX_Generator::buildCurvesRow(Settings* settings)
{
    // The scroll area and its row first, so that each curve is made in its parent: a widget
    // that moves applies the style sheets of all the widgets inside it again.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("transparentWidget"));
    scroll->setStyleSheet(QStringLiteral("QScrollArea {padding: 0; margin: 0; }"));
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("transparentWidget"));
    // setWidget takes ownership of the row, which was made without a parent.
    scroll->setWidget(row);
    const char* curve = oxGroup(OXParamGroup::Curve).name;
    d->curve1 = new Controls_OX_Curve(settings ? settings->getChild(curve, 0) : nullptr, 1, row);
    d->curve2 = new Controls_OX_Curve(settings ? settings->getChild(curve, 1) : nullptr, 2, row);
    d->curve1->setObjectName(QStringLiteral("curve1"));
    d->curve2->setObjectName(QStringLiteral("curve2"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* separator = new QFrame(row);
    separator->setFixedWidth(1);
    separator->setStyleSheet(QStringLiteral("QFrame { background-color: #656565; }"));
    layout->addWidget(d->curve1);
    layout->addWidget(separator);
    layout->addWidget(d->curve2);

    // Lets the row follow the size of the viewport, so that the two curves share the full width
    // instead of keeping the row's size hint.
    scroll->setWidgetResizable(true);
    // A window too low for the curves scrolls them; the curves keep their width beside the bar.
    VL_SideMarginsGiveWayToVerticalBar(scroll, { d->curve1->group(), d->curve2->group() });
    return scroll;
}

// Makes the two balance sliders with their boxes and the lock. As in the curve panel, the check
// box holds the lock's state and the locker mirrors it.
QWidget* Controls_OX_Generator::buildBalanceSection(QWidget* parent)
{
    // The section and its controls are made where they stay (a widget that moves is polished
    // again), in the order of the grid, which is their tab order.
    d->balanceSection = new QWidget(parent);
    d->balanceSection->setObjectName(QStringLiteral("balanceSection"));
    QWidget* section = d->balanceSection;
    auto* title = new QLabel(tr("Balance:"), section);
    d->lockBox = new QCheckBox(tr("Lock"), section);
    d->lockBox->setObjectName(QStringLiteral("lockBalances"));
    auto* labelX = new QLabel(tr("&X:    "), section);
    d->balanceX = balanceSlider("balanceX", section);
    d->balanceXBox = new QSpinBox(section);
    d->balanceXBox->setObjectName(QStringLiteral("balanceXValue"));
    d->locker = new StyledLocker(section);
    d->locker->setObjectName(QStringLiteral("balanceLocker"));
    auto* labelY = new QLabel(tr("&Y:    "), section);
    d->balanceY = balanceSlider("balanceY", section);
    d->balanceYBox = new QSpinBox(section);
    d->balanceYBox->setObjectName(QStringLiteral("balanceYValue"));
    const OXShownRange x = VL_ShownRange(P::BalanceX, kPercent);
    const OXShownRange y = VL_ShownRange(P::BalanceY, kPercent);
    QLayout* rowX
        = VL_SpinXSliderRow(this, d->balanceXBox, d->balanceX, x.minimum, x.maximum, 3, QString());
    QLayout* rowY
        = VL_SpinXSliderRow(this, d->balanceYBox, d->balanceY, y.minimum, y.maximum, 3, QString());
    // The sliders are followed, not the boxes: the sync units and updateGeneratorParams read the
    // sliders as well. Connected after the rows have set the ranges, so that this set-up is not
    // taken for a change.
    connect(d->balanceX, &XTickSlider::valueChanged, this,
        &Controls_OX_Generator::onBalanceXValueChanged);
    connect(d->balanceY, &XTickSlider::valueChanged, this,
        &Controls_OX_Generator::onBalanceYValueChanged);

    // The locker starts in the check box's state; from here on each mirrors the other.
    d->locker->setLocked(false);
    connect(d->locker, &StyledLocker::toggled, d->lockBox, &QCheckBox::setChecked);
    connect(d->lockBox, &QCheckBox::toggled, d->locker, &StyledLocker::setLocked);
    connect(d->lockBox, &QCheckBox::toggled, this, &Controls_OX_Generator::lockBalances);

    labelX->setBuddy(d->balanceXBox);
    labelY->setBuddy(d->balanceYBox);

    auto* grid = new QGridLayout(section);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    grid->setColumnStretch(2, 1);
    // The title spans columns 1 and 2 and so shares a cell with the lock's check box, which is
    // aligned to the right of it. A longer title would run into the check box.
    grid->addWidget(title, 0, 1, 1, 2);
    grid->addWidget(d->lockBox, 0, 2, Qt::AlignRight);
    grid->addWidget(labelX, 1, 1);
    grid->addLayout(rowX, 1, 2);
    // Spans the rows of X and Y, so that the locker stands between the two balances it ties
    // together.
    grid->addWidget(d->locker, 1, 3, 2, 1);
    grid->addWidget(labelY, 2, 1);
    grid->addLayout(rowY, 2, 2);
    return d->balanceSection;
}

// Puts the balance section between the two previews, whose curves stand above them in the same
// order.
QWidget* Controls_OX_Generator::buildBalanceArea()
{
    auto* area = new QWidget(this);
    d->preview1 = new OndrixPreview(area);
    d->preview1->setObjectName(QStringLiteral("preview1"));
    d->preview1->setFixedSize(kPreviewSize);
    QVBoxLayout* number1 = previewNumber(1, area);
    QWidget* section = buildBalanceSection(area);
    d->preview2 = new OndrixPreview(area);
    d->preview2->setObjectName(QStringLiteral("preview2"));
    d->preview2->setFixedSize(kPreviewSize);
    QVBoxLayout* number2 = previewNumber(2, area);

    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addSpacing(2);
    layout->addWidget(d->preview1);
    // Pulls the number 18 pixels back over the preview. It is drawn on top because it was made
    // after the preview, and a later sibling lies above an earlier one; making the number first
    // would hide it.
    layout->addSpacing(-18);
    layout->addLayout(number1);
    layout->addSpacing(12);
    layout->addWidget(section);
    layout->addSpacing(-8);
    layout->addWidget(d->preview2);
    layout->addSpacing(-18);
    layout->addLayout(number2);
    layout->addSpacing(8);
    return area;
}

QWidget* Controls_OX_Generator::buildBendingSection()
{
    // Made where it stays: a widget that moves is polished again with everything inside it.
    auto* group = new GroupWidget(this);
    group->setObjectName(QStringLiteral("bendingSection"));
    group->setStyleSheet(QStringLiteral("VL--GroupWidget > .QFrame { margin: 0 0px; }"));
    d->bending = new XTickSlider(group->contentFrame());
    d->bending->setObjectName(QStringLiteral("bending"));
    d->bending->setTickTextOptions(true, true);
    d->bending->setTicks(
        { tr("flat"), QString(), tr("50 / 50"), QString(), tr("plasma") }, true, true);
    // Each end picture, the slider's newest label, takes the ink of the panel's ground.
    const auto endPicture = [this](void (XTickSlider::*set)(const QPixmap&), const char* name) {
        const QString image = QStringLiteral(":/images/%1.png").arg(QLatin1String(name));
        (d->bending->*set)(QPixmap(image));
        // Direct children are listed in the order in which they were made, so the last label is
        // the one the setter has just added. The lookup has to follow the setter at once, before
        // another label is made in the slider.
        QLabel* picture
            = d->bending->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).constLast();
        // The callback outlives this lambda's call, so it captures the label pointer and the image
        // name by value.
        VL_FollowGlyphInk(picture, [picture, image](const QString& ink) {
            picture->setPixmap(QPixmap(VL_InkedImageName(image, ink)));
        });
    };
    endPicture(&XTickSlider::setLeftPixmap, "icon_bending_flat");
    endPicture(&XTickSlider::setRightPixmap, "icon_bending_plasma");
    d->bendingBox = new QSpinBox(group->contentFrame());
    d->bendingBox->setObjectName(QStringLiteral("bendingValue"));
    const OXShownRange bending = VL_ShownRange(P::Bending, kPercent);
    QLayout* row = VL_SpinXSliderRow(this, d->bendingBox, d->bending, bending.minimum,
        bending.maximum, 3, tr("&Bending:") + QStringLiteral("   "));
    // The cast relies on VL_SpinXSliderRow building a box layout; with another kind of layout it
    // would be undefined behaviour.
    static_cast<QBoxLayout*>(row)->addSpacing(8);
    static_cast<QBoxLayout*>(row)->addSpacing(8);
    {
        // The first position (the default) is no change to write back.
        const SignalBlocker blocker(d->bending);
        d->bendingBox->setValue(VL_ShownDefault(P::Bending, kPercent));
    }
    // Bending shapes both curves, so it refreshes both previews besides the parameters. The
    // balances do not, as a preview shows one curve alone.
    connect(d->bending, &XTickSlider::valueChanged, this,
        &Controls_OX_Generator::updateGeneratorParams);
    connect(d->bending, &XTickSlider::valueChanged, this, &Controls_OX_Generator::updatePreview1);
    connect(d->bending, &XTickSlider::valueChanged, this, &Controls_OX_Generator::updatePreview2);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(-8);
    column->addLayout(row);
    column->addSpacing(-5);
    group->addLayout(column);
    return group;
}

// Binds the sliders, not the boxes, to the stored values, as whole percent: 25 on the slider is
// stored as 0.25. The boxes are thus no part of a load, and settingsToControls sets them
// afterwards.
void Controls_OX_Generator::addSyncUnits()
{
    const auto percent = [this](XTickSlider* slider, OXParam parameter) {
        addSyncUnit(
            new GuiSyncUnit(slider, oxName(parameter), new GuiDataAdapter_Percentage, false));
    };
    percent(d->balanceX, P::BalanceX);
    percent(d->balanceY, P::BalanceY);
    percent(d->bending, P::Bending);
}

// Loads the balances and bending and brings the panel into the state "both curves on", from which
// a curve whose group is off switches itself off. Null settings change nothing and return false.
bool Controls_OX_Generator::settingsToControls(Settings* settings)
{
    if (!settings)
        return false;
    // Decided from the stored values before they are loaded. With the lock still on, a stored pair
    // of 0.2 and 0.5 would be pulled together, as setting one slider moves the other. Equal
    // balances keep the lock; the negated test makes a NaN release it.
    if (d->lockBox->isChecked()
        && !(std::abs(balanceOf(settings, P::BalanceX) - balanceOf(settings, P::BalanceY))
            < kBalanceTolerance))
        d->lockBox->setChecked(false);
    // Both curves start enabled; their own update then follows their groups' flags.
    d->curve1->group()->setChecked(true, true);
    d->curve2->group()->setChecked(true, true);
    const bool result = BaseControlsDlg::settingsToControls(settings);
    // The load went to the sliders, so the boxes take their values from there. This comes before
    // the parameters are rebuilt below.
    d->balanceXBox->setValue(d->balanceX->slider()->value());
    d->balanceYBox->setValue(d->balanceY->slider()->value());
    d->bendingBox->setValue(d->bending->slider()->value());
    // Undoes what an earlier preset may have disabled. Since the headers were checked above, a
    // curve that then loads a group which is off really changes its check box, and
    // onCurveActivated disables the matching parts again.
    d->curve1->setContentsEnabled(true);
    d->curve2->setContentsEnabled(true);
    d->balanceSection->setEnabled(true);
    d->preview1->setEnabled(true);
    d->preview2->setEnabled(true);
    // The parameters and previews are built once more at the end, when the sliders hold the loaded
    // values.
    updateGeneratorParams();
    updatePreview1();
    updatePreview2();
    return result;
}

Controls_OX_Curve* Controls_OX_Generator::curvePanel(bool first) const
{
    return first ? d->curve1 : d->curve2;
}

OndrixPreview* Controls_OX_Generator::preview(bool first) const
{
    return first ? d->preview1 : d->preview2;
}

// The reference stays valid as long as the panel, but its content changes with the next update; a
// caller that needs a fixed state has to copy it.
const GeneratorParams& Controls_OX_Generator::generatorParams() const { return d->params; }

QWidget* Controls_OX_Generator::balanceSection() const { return d->balanceSection; }

// Rebuilds the parameters from the controls and emits them, even when nothing differs. curveParams
// reports its curve as enabled whatever the check box says, so the balances are the one place
// where a disabled curve drops out.
void Controls_OX_Generator::updateGeneratorParams()
{
    d->params.curve1 = d->curve1->curveParams();
    d->params.curve2 = d->curve2->curveParams();
    const bool first = d->curve1->isCurveEnabled();
    // With both curves on, the sliders count: 25 becomes 0.25. With curve 1 alone both balances
    // become 0, with curve 2 alone both become 1. The sliders are not moved for this, so their
    // setting returns when the second curve is switched on again.
    if (first && d->curve2->isCurveEnabled()) {
        d->params.balanceX = d->balanceX->slider()->value() / 100.0;
        d->params.balanceY = d->balanceY->slider()->value() / 100.0;
    } else {
        // Only the enabled curve contributes.
        d->params.balanceX = first ? 0.0 : 1.0;
        d->params.balanceY = d->params.balanceX;
    }
    d->params.bending = d->bending->slider()->value() / 100.0;
    emit generatorParamsUpdated(d->params);
}

void Controls_OX_Generator::updatePreview1()
{
    // The curve and the bending are filled in on each call, because the second preview uses the
    // same parameters and has left its own curve there.
    d->previewParams.generator.curve1 = d->curve1->curveParams();
    d->previewParams.generator.bending = d->bending->slider()->value() / 100.0;
    d->preview1->updateControl(d->previewParams);
}

void Controls_OX_Generator::updatePreview2()
{
    // Curve 2 goes into the slot of curve 1 on purpose: the previews' balance of 0 shows that slot
    // alone.
    d->previewParams.generator.curve1 = d->curve2->curveParams();
    d->previewParams.generator.bending = d->bending->slider()->value() / 100.0;
    d->preview2->updateControl(d->previewParams);
}

// On locking, Y takes the value of X: with X at 30 and Y at 70, both end at 30. Unlocking leaves
// the sliders where they are.
void Controls_OX_Generator::lockBalances(bool locked)
{
    if (locked)
        d->balanceY->setValue(d->balanceX->slider()->value());
}

// Under the lock the other balance is set to the one that moved, and in both cases the parameters
// are rebuilt afterwards.
void Controls_OX_Generator::followBalance(bool xMoved)
{
    if (d->lockBox->isChecked()) {
        // The boxes are silenced, but not the sliders. The slider that follows still reports its
        // change and comes back here from the other side, where it copies an equal value, and so
        // the exchange ends.
        const SignalBlocker blockX(d->balanceXBox);
        const SignalBlocker blockY(d->balanceYBox);
        if (xMoved)
            d->balanceY->setValue(d->balanceX->slider()->value());
        else
            d->balanceX->setValue(d->balanceY->slider()->value());
    }
    updateGeneratorParams();
}

void Controls_OX_Generator::onBalanceXValueChanged() { followBalance(true); }

void Controls_OX_Generator::onBalanceYValueChanged() { followBalance(false); }

// Keeps at least one curve enabled and fits the balances and previews to the curves that are on.
// The flag tells which curve's check box changed, and matters when both are off.
void Controls_OX_Generator::onCurveActivated(bool first)
{
    Controls_OX_Curve* own = first ? d->curve1 : d->curve2;
    const bool enabled1 = d->curve1->isCurveEnabled();
    const bool enabled2 = d->curve2->isCurveEnabled();
    // If curve 2 is off and curve 1 gets unchecked, curve 1 is checked again. That emits
    // checkStateChanged, so this method runs once more inside the call, now with one curve on, and
    // sets the enabled states; hence the plain return.
    if (!enabled1 && !enabled2) {
        // One curve always stays: the curve just unchecked is checked again.
        own->setCurveEnabled(true);
        return;
    }
    if (enabled1 && enabled2) {
        d->balanceSection->setEnabled(true);
        d->preview1->setEnabled(true);
        d->preview2->setEnabled(true);
        return;
    }
    // With one curve the balances are fixed at 0 or 1 by updateGeneratorParams, so their controls
    // would have no effect and are disabled. Each preview follows its own curve.
    d->balanceSection->setEnabled(false);
    d->preview1->setEnabled(enabled1);
    d->preview2->setEnabled(enabled2);
}

void Controls_OX_Generator::onCurveActivated1() { onCurveActivated(true); }

void Controls_OX_Generator::onCurveActivated2() { onCurveActivated(false); }

} // namespace VL
