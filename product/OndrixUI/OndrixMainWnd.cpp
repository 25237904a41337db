#include "OndrixMainWnd.h"

#include "BaseControlsDlg.h"
#include "ControlRows.h"
#include "GuiSyncUnit.h"
#include "VLPluginApp.h"
#include "VLDibView.h"
#include "VantorelStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace VL {

namespace {

    constexpr int kPanelWidth = 280;
    const QLatin1String kRendering("Rendering");

    QDoubleSpinBox* realBox(QWidget* parent, double minimum, double maximum, double step)
    {
        auto* box = new QDoubleSpinBox(parent);
        box->setRange(minimum, maximum);
        box->setDecimals(2);
        box->setSingleStep(step);
        return box;
    }

} // namespace

OndrixMainWnd::OndrixMainWnd(const Params& params, QWidget* parent)
    : VLPluginMainWnd(params, parent)
{
    setObjectName(QStringLiteral("ondrixMainWindow"));
}

OndrixMainWnd::~OndrixMainWnd() = default;

void OndrixMainWnd::initWindow()
{
    createViews();
    createToolBar();
    createProgressBar();
    loadSettings();

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(getParams().spacing, getParams().spacing, getParams().spacing,
        getParams().spacing);
    if (VLDibView* view = getView())
        layout->addWidget(view, 1);

    auto* column = new QVBoxLayout;
    if (QWidget* panel = createControls()) {
        panel->setFixedWidth(kPanelWidth);
        column->addWidget(panel);
    }
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(tr("OK"), central);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), central);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(ok, &QPushButton::clicked, this, &OndrixMainWnd::accept);
    connect(cancel, &QPushButton::clicked, this, &OndrixMainWnd::reject);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    layout->addLayout(column);
    setCentralWidget(central);

    createSizeGrip();

    // The application owns the style from here on; the sheet comes with its resources.
    auto* style = new VantorelStyle;
    QApplication::setStyle(style);
    QFile sheet(QStringLiteral(":/qss/vantorel.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    connect(this, &OndrixMainWnd::styleChanged, style, &VantorelStyle::updateColorRoles);
    loadSettings();
}

void OndrixMainWnd::prepareDocumentForSaving(bool* ready)
{
    // The preview renders at viewing quality. With "High quality output" the result is not
    // ready: the host's Start renders it at the host's quality in the background.
    if (getParams().highQualityOutput) {
        // Set first: a render finishing meanwhile on the worker then clears it again.
        m_resultLeftToHost.store(true);
        if (VLPluginApp* app = VL_WindowApplication())
            app->setResultReady(false);
    }
    if (ready != nullptr)
        *ready = true;
}

void OndrixMainWnd::onFinish(VLE_ERROR_CODE result, uint32_t elapsedMs)
{
    VLPluginMainWnd::onFinish(result, elapsedMs);
    if (m_resultLeftToHost.load())
        if (VLPluginApp* app = VL_WindowApplication())
            app->setResultReady(false);
}

QWidget* OndrixMainWnd::createControlsPanel()
{
    auto* panel = new BaseControlsDlg(getSettings(), this);
    panel->setObjectName(QStringLiteral("renderingPanel"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(tr("Rendering"), panel);
    auto* rows = new QVBoxLayout(group);

    auto* scale = realBox(group, 0.01, 3.0, 0.01);
    scale->setObjectName(QStringLiteral("scaleBox"));
    auto* intensity = new QSpinBox(group);
    intensity->setObjectName(QStringLiteral("intensityBox"));
    auto* intensitySlider = new QSlider(Qt::Horizontal, group);
    auto* boost = realBox(group, -1.0, 1.0, 0.05);
    boost->setObjectName(QStringLiteral("colorBoostBox"));
    auto* colorize = new QCheckBox(tr("Colorize background"), group);
    colorize->setObjectName(QStringLiteral("colorizeBackgroundBox"));
    auto* transparent = new QCheckBox(tr("Transparent background"), group);
    transparent->setObjectName(QStringLiteral("transparentBackgroundBox"));

    auto* form = new QFormLayout;
    form->addRow(tr("Scale"), scale);
    form->addRow(tr("Color boost"), boost);
    rows->addLayout(form);
    rows->addLayout(createSpinSliderRow(
        panel, intensity, intensitySlider, 0, 150, 0, tr("Intensity"), QString(), QString()));
    rows->addWidget(colorize);
    rows->addWidget(transparent);
    panelLayout->addWidget(group);

    const struct {
        QObject* widget;
        const char* parameter;
    } units[] = { { scale, "Scale" }, { intensity, "Intensity" },
        { intensitySlider, "Intensity" }, { boost, "Color boost" },
        { colorize, "Colorize background" }, { transparent, "Transparent background" } };
    for (const auto& unit : units)
        panel->addSyncUnit(new GuiSyncUnit(unit.widget, unit.parameter), kRendering);

    // Every change restarts the panel's update timer; the slider's row does so itself.
    for (QDoubleSpinBox* box : { scale, boost })
        connect(box, &QDoubleSpinBox::valueChanged, panel, &BaseControlsDlg::resetTimer);
    for (QCheckBox* box : { colorize, transparent })
        connect(box, &QCheckBox::toggled, panel, &BaseControlsDlg::resetTimer);
    panel->updateControls();
    return panel;
}

} // namespace VL
