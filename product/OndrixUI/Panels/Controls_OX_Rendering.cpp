#include "Controls_OX_Rendering.h"

#include "AutoQSettings.h"
#include "CmdExecutionManager.h"
#include "ColorInfoLabel.h"
#include "ColorPickerCombo.h"
#include "ControlRows.h"
#include "GroupWidget.h"
#include "GuiDataAdapters.h"
#include "GuiSyncUnit.h"
#include "MasterParams.h"
#include "OXControlRows.h"
#include "OXHelpPages_p.h"
#include "OXShownLimits_p.h"
#include "OndrixCmdContext.h"
#include "PaddingWidget.h"
#include "SharedImage.h"
#include "SpinBoxCombo.h"
#include "VLDibDocument.h"
#include "VLDibView.h"
#include "VLPluginMainWndBase.h"
#include "XColorBoostDrawer.h"
#include "XImageSlider.h"
#include "ZoomWidget.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

namespace VL {

namespace {

    using P = OXParam;

    const QString kQualityKey = QStringLiteral("Viewing quality");
    /// The pickers' first colour, before the parameters are shown.
    constexpr TRgbQuad<double> kPickerGrey { 0.7, 0.7, 0.7, 1.0 };

    /// `widget` laid out by `layout` and marked as a panel row (mode 0) or block (mode 1).
    QWidget* marked(QWidget* widget, QLayout* layout, int mode)
    {
        widget->setLayout(layout);
        highlightWidget(widget, mode);
        return widget;
    }

    /// Title (a label or a check box) above a colour read-out, the picker beside it.
    QGridLayout* colorGrid(QWidget* title, ColorInfoLabel* info, ColorPickerCombo* picker)
    {
        auto* grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setColumnStretch(0, 1);
        grid->setVerticalSpacing(10);
        grid->addWidget(title, 0, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(info, 1, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(picker, 1, 1, Qt::AlignRight | Qt::AlignTop);
        return grid;
    }

    VLDibView* windowView()
    {
        VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
        return window ? window->getView() : nullptr;
    }

} // namespace

struct Controls_OX_Rendering::Private {
    QComboBox* quality = nullptr;
    QComboBox* proportions = nullptr;
    ZoomWidget* zoom = nullptr;
    SpinBoxCombo* intensity = nullptr;
    XImageSlider* colorBoost = nullptr;
    XColorBoostDrawer* colorBoostDrawer = nullptr;
    ColorPickerCombo* curveColor = nullptr;
    ColorPickerCombo* backgroundColor = nullptr;
    ColorInfoLabel* backgroundInfo = nullptr;
    QCheckBox* colorizeBackground = nullptr;
    QCheckBox* transparentBackground = nullptr;
};

Controls_OX_Rendering::Controls_OX_Rendering(Settings* settings, QWidget* parent)
    : BaseControlsDlg(settings, parent)
    , d(std::make_unique<Private>())
{
    // The page of the "Rendering settings" header the central widget puts over the panel.
    VL_RegisterPanelHelpPages();
    const int quality = loadViewingQuality();

    auto* group = new GroupWidget(this);
    group->setStyleSheet(QStringLiteral("VL--GroupWidget > .QFrame { margin: 0 0px; }"));
    group->setContentsMargin(4);
    group->addSpacing(4);
    // Each block is made in the group, where it stays: a widget that moves to another parent
    // is polished again with every widget inside it.
    QWidget* blocks = group->contentFrame();
    group->addWidget(buildQualityRow(blocks));
    group->addSpacing(4);
    group->addWidget(buildScaleBlock(blocks));
    group->addSpacing(10);
    group->addWidget(buildColorsBlock(blocks));
    group->addSpacing(10);
    group->addWidget(buildBackgroundBlock(blocks));
    group->addSpacing(14);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(group);
    layout->addWidget(new PaddingWidget(this), 1);

    onBrushColorChanged();
    onBkgndColorChanged();
    onBgndColorChecked(d->colorizeBackground->checkState());
    addSyncUnits();

    {
        // The stored quality is shown, not chosen: it asks for no render.
        const QSignalBlocker blocker(d->quality);
        d->quality->setCurrentIndex(quality);
    }
    connect(d->quality, &QComboBox::currentIndexChanged, this,
        &Controls_OX_Rendering::onQualityChanged);

    if (VLDibView* view = windowView())
        connect(
            view, &VLDibView::documentsUpdated, this, &Controls_OX_Rendering::onImageFormatUpdated);

    // Without the panel's settings the controls keep their defaults.
    (void)settingsToControls(this->settings());
    applyViewingQuality();
    // Showing the node is no change: the pickers hold opaque colours, and writing them back
    // at once would submit a render and a history entry for a panel nobody touched. The
    // intensity box reports the node's value on the next pass of the event loop: it reports
    // now, so that the cancel covers that report too.
    d->intensity->doUpdate();
    cancelUpdate();
    // A transparent background over a source without alpha is a change: unchecking it is
    // written after the delay.
    onImageFormatUpdated();
}

Controls_OX_Rendering::~Controls_OX_Rendering() { saveViewingQuality(d->quality->currentIndex()); }

QWidget* Controls_OX_Rendering::buildQualityRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* label = new QLabel(tr("Viewing quality:"), row);
    d->quality = new QComboBox(row);
    d->quality->setObjectName(QStringLiteral("qualityList"));
    d->quality->addItems(
        { tr("Low (fastest)"), tr("Medium"), tr("High (slow)"), tr("Highest (very slow)") });
    // The pop-up list is made now, in the window, so that the window's frame refresh reaches
    // it (made at the first drop-down, it would keep the frame it measured alone).
    d->quality->view();
    label->setBuddy(d->quality);
    QHBoxLayout* layout = VL_PanelRow();
    layout->setSpacing(0);
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(d->quality);
    return marked(row, layout, 0);
}

QWidget* Controls_OX_Rendering::buildScaleBlock(QWidget* parent)
{
    QVBoxLayout* layout = VL_PanelColumn(6);
    QWidget* block = marked(new QWidget(parent), layout, 1);
    auto* label = new QLabel(tr("&Scale && Proportions").toUpper(), block);
    const OXParamSpec& scale = oxParam(P::Scale);
    d->zoom = new ZoomWidget(QString(), 3, scale.minimum, scale.maximum, block, true, false);
    d->zoom->setObjectName(QStringLiteral("scale"));
    connect(d->zoom, &ZoomWidget::zoomChanged, this, &Controls_OX_Rendering::resetTimer);
    label->setBuddy(d->zoom->percentField());

    d->proportions = new QComboBox(block);
    d->proportions->setObjectName(QStringLiteral("proportions"));
    d->proportions->addItems({ tr("Image aspect ratio"), tr("1:1"), tr("4:3 (portrait)"),
        tr("4:3 (landscape)"), tr("Golden ratio (portrait)"), tr("Golden ratio (landscape)") });
    d->proportions->view();
    connect(
        d->proportions, &QComboBox::currentIndexChanged, this, &Controls_OX_Rendering::resetTimer);
    QHBoxLayout* proportions = VL_PanelRow();
    proportions->setSpacing(0);
    proportions->addWidget(d->proportions);

    // The block's own margin, set after the mark.
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(label);
    layout->addWidget(d->zoom);
    layout->addLayout(proportions);
    layout->addSpacing(4);
    return block;
}

QWidget* Controls_OX_Rendering::buildColorsBlock(QWidget* parent)
{
    // Each row and its controls are made where they stay (a widget that moves is polished
    // again), in the order of the rows, which is their tab order.
    QVBoxLayout* layout = VL_PanelColumn(6);
    QWidget* block = marked(new QWidget(parent), layout, 1);
    auto* colorRow = new QWidget(block);
    auto* title = new QLabel(tr("Curve color").toUpper(), colorRow);
    d->curveColor = new ColorPickerCombo(kPickerGrey, colorRow);
    d->curveColor->setObjectName(QStringLiteral("curveColor"));
    d->curveColor->setFixedHeight(32);
    auto* curveInfo = new ColorInfoLabel(d->curveColor->heldColor(), QColor::Rgb, colorRow);
    curveInfo->setColorPicker(d->curveColor);
    connect(d->curveColor, &ColorPickerCombo::colorChanged, this,
        &Controls_OX_Rendering::onBrushColorChanged);
    connect(
        d->curveColor, &ColorPickerCombo::colorChanged, this, &Controls_OX_Rendering::resetTimer);

    auto* intensityRow = new QWidget(block);
    auto* intensityLabel = new QLabel(tr("Color &intensity:"), intensityRow);
    const OXShownRange intensityRange = VL_ShownRange(P::Intensity);
    d->intensity = new SpinBoxCombo(intensityRow, intensityRange.minimum, intensityRange.maximum);
    d->intensity->setObjectName(QStringLiteral("intensity"));
    d->intensity->setSuffix(QStringLiteral(" %"));
    d->intensity->setSpinMinimumWidth(64);
    d->intensity->setValue(VL_ShownDefault(P::Intensity));
    connect(d->intensity, qOverload<int>(&SpinBoxCombo::valueChanged), this,
        &Controls_OX_Rendering::resetTimer);
    intensityLabel->setBuddy(d->intensity->spinBox());
    QHBoxLayout* intensity = VL_PanelRow();
    intensity->addWidget(intensityLabel, 1);
    intensity->addWidget(d->intensity);

    auto* boostRow = new QWidget(block);
    auto* boostSpin = new QSpinBox(boostRow);
    boostSpin->setObjectName(QStringLiteral("colorBoostValue"));
    boostSpin->setMinimumWidth(64);
    d->colorBoostDrawer = new XColorBoostDrawer;
    d->colorBoost = new XImageSlider(d->colorBoostDrawer, boostRow);
    d->colorBoost->setObjectName(QStringLiteral("colorBoost"));
    d->colorBoost->setTickTextOptions(true, true);
    d->colorBoost->setTicks(
        { tr("darken"), QString(), QStringLiteral("0"), QString(), tr("lighten") }, true, true);
    layout->addWidget(marked(colorRow, colorGrid(title, curveInfo, d->curveColor), 0));
    layout->addWidget(VL_HorizontalLine());
    layout->addWidget(marked(intensityRow, intensity, 0));
    layout->addWidget(VL_HorizontalLine());
    const OXShownRange boost = VL_ShownRange(P::ColorBoost, kPercent);
    layout->addWidget(marked(boostRow,
        VL_SpinXSliderRow(this, boostSpin, d->colorBoost, boost.minimum, boost.maximum, 1,
            tr("C&lipped areas color boost:")),
        0));
    return block;
}

QWidget* Controls_OX_Rendering::buildBackgroundBlock(QWidget* parent)
{
    // Made where they stay, in tab order (see buildColorsBlock).
    QVBoxLayout* layout = VL_PanelColumn(6);
    QWidget* block = marked(new QWidget(parent), layout, 1);
    auto* colorRow = new QWidget(block);
    d->colorizeBackground = new QCheckBox(tr("&Background color").toUpper(), colorRow);
    d->colorizeBackground->setObjectName(QStringLiteral("colorizeBackground"));
    d->backgroundColor = new ColorPickerCombo(kPickerGrey, colorRow);
    d->backgroundColor->setObjectName(QStringLiteral("backgroundColor"));
    d->backgroundColor->setFixedHeight(32);
    d->backgroundInfo = new ColorInfoLabel(d->backgroundColor->heldColor(), QColor::Rgb, colorRow);
    d->backgroundInfo->setObjectName(QStringLiteral("backgroundInfo"));
    d->backgroundInfo->setColorPicker(d->backgroundColor);
    connect(d->colorizeBackground, &QCheckBox::stateChanged, this,
        &Controls_OX_Rendering::onBgndColorChecked);
    connect(
        d->colorizeBackground, &QCheckBox::stateChanged, this, &Controls_OX_Rendering::resetTimer);
    connect(d->backgroundColor, &ColorPickerCombo::colorChanged, this,
        &Controls_OX_Rendering::onBkgndColorChanged);
    connect(d->backgroundColor, &ColorPickerCombo::colorChanged, this,
        &Controls_OX_Rendering::resetTimer);

    auto* transparentRow = new QWidget(block);
    d->transparentBackground = new QCheckBox(tr("&Transparent background"), transparentRow);
    d->transparentBackground->setObjectName(QStringLiteral("transparentBackground"));
    connect(d->transparentBackground, &QCheckBox::stateChanged, this,
        &Controls_OX_Rendering::resetTimer);
    QHBoxLayout* transparent = VL_PanelRow();
    transparent->addWidget(d->transparentBackground);

    layout->addWidget(marked(
        colorRow, colorGrid(d->colorizeBackground, d->backgroundInfo, d->backgroundColor), 0));
    layout->addWidget(VL_HorizontalLine());
    layout->addWidget(marked(transparentRow, transparent, 0));
    return block;
}

void Controls_OX_Rendering::addSyncUnits()
{
    const struct {
        QObject* widget;
        OXParam parameter;
        AbstractGuiDataAdapter* adapter;
    } units[] = {
        { d->zoom->percentField(), P::Scale, new GuiDataAdapter_Percentage },
        { d->proportions, P::Proportions, nullptr },
        { d->intensity, P::Intensity, nullptr },
        { d->colorBoost, P::ColorBoost, new GuiDataAdapter_Percentage },
        { d->curveColor, P::CurveColor, nullptr },
        { d->backgroundColor, P::BackgroundColor, nullptr },
        { d->colorizeBackground, P::ColorizeBackground, nullptr },
        { d->transparentBackground, P::TransparentBackground, nullptr },
    };
    for (const auto& unit : units)
        addSyncUnit(new GuiSyncUnit(unit.widget, oxName(unit.parameter), unit.adapter, false));
}

int Controls_OX_Rendering::loadViewingQuality()
{
    AutoQSettings store;
    return std::clamp(store.value(kQualityKey, oxDefault<int32_t>(P::Quality)).toInt(), 0,
        int(kOXHighestViewingQuality));
}

void Controls_OX_Rendering::saveViewingQuality(int quality)
{
    AutoQSettings store;
    store.setValue(kQualityKey, quality);
}

void Controls_OX_Rendering::applyViewingQuality()
{
    VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    CmdExecutionManager* manager = window ? window->getExecutionManager() : nullptr;
    auto* context = manager ? dynamic_cast<OndrixCmdContext*>(manager->getContext()) : nullptr;
    if (!context)
        return;
    // The worker reads the context while it renders: stop it before the context changes.
    // The new quality renders anew anyway.
    // A render that is not running has nothing to abort.
    manager->abortCommand();
    MasterParams params;
    context->getMasterParams(params);
    params.rendering.quality = d->quality->currentIndex();
    context->setMasterParams(params);
}

void Controls_OX_Rendering::onQualityChanged()
{
    applyViewingQuality();
    VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    if (!window)
        return;
    const QPointer<VLPluginMainWndBase> target(window);
    QTimer::singleShot(window->getParams().updateDelay, this, [target] {
        if (target)
            target->executeForced();
    });
}

void Controls_OX_Rendering::onBrushColorChanged()
{
    if (!d->colorBoostDrawer)
        return;
    d->colorBoostDrawer->setColor(d->curveColor->heldColor());
    d->colorBoost->repaint();
}

void Controls_OX_Rendering::onBkgndColorChanged()
{
    VLDibView* view = windowView();
    if (VLDibDocument* processed = view ? view->getDocument(false) : nullptr)
        processed->setBackgroundColor(d->backgroundColor->heldColor());
}

void Controls_OX_Rendering::onBgndColorChecked(int state)
{
    const bool on = state == Qt::Checked;
    d->backgroundColor->setEnabled(on);
    d->backgroundInfo->setEnabled(on);
}

void Controls_OX_Rendering::onImageFormatUpdated()
{
    VLDibView* view = windowView();
    VLDibDocument* original = view ? view->getDocument(true) : nullptr;
    if (!original)
        return;
    const bool withAlpha = VL_IsAlphaImageFormat(original->nativeFormat());
    if (!withAlpha)
        d->transparentBackground->setChecked(false);
    d->transparentBackground->setEnabled(withAlpha);
    onBkgndColorChanged();
}

QComboBox* Controls_OX_Rendering::qualityList() const { return d->quality; }

QCheckBox* Controls_OX_Rendering::transparentBox() const { return d->transparentBackground; }

XColorBoostDrawer* Controls_OX_Rendering::colorBoostDrawer() const { return d->colorBoostDrawer; }

} // namespace VL
