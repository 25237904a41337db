/*
 * Builds the working-area panel and keeps a small preview in step with it. The constructor makes
 * the group with its shape list and fuzziness box first, then the preview, and then binds both
 * controls to their settings. A change of either control takes two paths: it refreshes the preview
 * immediately, and it restarts the update timer for the delayed write-back. Generator changes
 * arrive through a slot and touch the preview alone. Both kinds of change meet in one record held
 * in the private data, which the preview is given whole on each update.
 */
#include "Controls_OX_Grid.h"

#include "ControlRows.h"
#include "DynSettingsAccessor.h"
#include "GroupWidget.h"
#include "GuiDataAdapters.h"
#include "GuiSyncUnit.h"
#include "OXHelpPages_p.h"
#include "OXShownLimits_p.h"
#include "OndrixPreview.h"
#include "SpinBoxCombo.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>

namespace VL {

namespace {

    using P = OXParam;

    constexpr int kHeaderHeight = 28;
    constexpr int kPreviewSize = 120;
    constexpr int kGroupMinimumWidth = 280;

    // The shape is set before the size policy because choosing HLine gives the frame a fixed
    // vertical policy, which is then read back and kept while the width is free to grow.
    QFrame* horizontalLine(QWidget* parent)
    {
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::HLine);
        line->setSizePolicy(QSizePolicy::Expanding, line->sizePolicy().verticalPolicy());
        return line;
    }

    /// A widget laid out by `layout` (margin 0), marked for the style sheet.
    QWidget* markedRow(QLayout* layout, int mode)
    {
        // Made without a parent: the row takes over the layout and the widgets in it, and the
        // caller must put the row into a layout to give it an owner.
        auto* row = new QWidget;
        layout->setContentsMargins(0, 0, 0, 0);
        row->setLayout(layout);
        highlightWidget(row, mode);
        return row;
    }

} // namespace

// The widget pointers do not own anything; the widgets belong to their Qt parents. They stay null
// until the build methods have run.
struct Controls_OX_Grid::Private {
    GroupWidget* group = nullptr;
    QListWidget* shapes = nullptr;
    SpinBoxCombo* fuzziness = nullptr;
    OndrixPreview* preview = nullptr;
    // Filled from three sides: the rendering part once in the constructor, the working area by
    // updatePreview, the generator by onGeneratorParamsUpdated.
    MasterParams previewParams;
};

Controls_OX_Grid::Controls_OX_Grid(Settings* settings, QWidget* parent)
    : BaseControlsDlg(settings, parent)
    , d(std::make_unique<Private>())
{
    // Quality 0 is the "Low (fastest)" entry of the rendering panel's list. No later update here
    // changes these two values, so the preview does not follow the user's own quality or scale.
    d->previewParams.rendering.quality = 0;
    d->previewParams.rendering.scale = 0.9;

    QWidget* group = buildGroup();
    QWidget* previewSection = buildPreviewSection();
    auto* separator = new QFrame(this);
    separator->setFixedWidth(1);
    separator->setStyleSheet(QStringLiteral("QFrame { background-color: #545454; }"));
    auto* columns = new QHBoxLayout;
    columns->addWidget(group);
    columns->addWidget(separator);
    columns->addWidget(previewSection);

    QFrame* lines[3] = { horizontalLine(this), horizontalLine(this), horizontalLine(this) };
    lines[0]->setStyleSheet(
        QStringLiteral("QFrame { border-color: transparent;  border-bottom-color: #707070; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(-1);
    layout->addWidget(lines[0]);
    layout->addSpacing(1);
    layout->addWidget(lines[1]);
    layout->addLayout(columns);
    layout->addWidget(lines[2]);
    layout->addSpacing(2);

    // The units take the list and the box themselves, so buildGroup must have run before this
    // point.
    addSyncUnit(new GuiSyncUnit(d->shapes, oxName(P::AreaShape), nullptr, true), QLatin1String());
    // The box holds percent, hence the percentage adapter; updatePreview divides by 100 for the
    // same reason.
    addSyncUnit(new GuiSyncUnit(
                    d->fuzziness, oxName(P::EdgeFuzziness), new GuiDataAdapter_Percentage, true),
        QLatin1String());
    // Without the panel's settings the controls keep their defaults.
    (void)settingsToControls(this->settings());
}

// Defined here, where Private is a complete type, as the unique_ptr needs it to delete the data.
Controls_OX_Grid::~Controls_OX_Grid() = default;

QWidget* Controls_OX_Grid::buildGroup()
{
    VL_RegisterPanelHelpPages();
    auto* accessor = new DynSettingsAccessor(this, oxGroup(OXParamGroup::WorkingArea).name);
    accessor->setWhatsThisPage(QStringLiteral("working area settings.html"));
    d->group = new GroupWidget(tr("Working area settings"),
        QPixmap(QStringLiteral(":/images/wa_icon.png")), accessor, false, false, true, true, false,
        this);
    if (GroupWidgetHeader* header = d->group->header()) {
        header->setObjectName(QStringLiteral("controlsHeaderOx"));
        // Qt matches a class of our namespace by its "VL--" form only.
        header->setStyleSheet(
            QStringLiteral("VL--GroupWidgetHeader { margin: 0; min-height: %1px; }")
                .arg(kHeaderHeight));
    }

    auto* shapeRow = new QHBoxLayout;
    shapeRow->addWidget(new QLabel(tr("Select shape:")), 0, Qt::AlignTop);
    shapeRow->addStretch(1);
    d->shapes = new QListWidget;
    // Two items of 16 px, the height set in the style sheet below, fill the 32 px exactly; a
    // taller item or a third one would no longer fit.
    d->shapes->setFixedSize(100, 32);
    // The order of the items matters: updatePreview takes row 0 as the square and row 1 as the
    // circle.
    d->shapes->addItem(
        new QListWidgetItem(QIcon(QStringLiteral(":/images/wa_square.png")), tr("Square")));
    d->shapes->addItem(
        new QListWidgetItem(QIcon(QStringLiteral(":/images/wa_circle.png")), tr("Circle")));
    d->shapes->setAlternatingRowColors(false);
    // Selected before the signals are connected: updatePreview uses the preview, which
    // buildPreviewSection makes only later.
    d->shapes->setCurrentRow(0);
    d->shapes->setStyleSheet(QStringLiteral(
        "QListWidget::item, QListWidget::item:hover, QListWidget::item:hover:selected, "
        "QListWidget::item:selected { height: 16px; border-radius: 1px; }"
        "QListWidget::item:selected { background-color: qlineargradient(x1: 0, y1: 0, x2: 0, "
        "y2: 1, stop: 0 #a0a2a2, stop: 1 #909292); border-radius: 1px;}"
        "QListWidget { border: none; margin: 0; padding: 0; border-radius: 1px; }"));
    shapeRow->addWidget(d->shapes);
    // Two connections on one signal: this one redraws the preview at once, the next restarts the
    // delay before the write-back.
    connect(
        d->shapes, &QListWidget::currentRowChanged, this, &Controls_OX_Grid::onListShapeChanged);
    connect(d->shapes, &QListWidget::currentRowChanged, this, &Controls_OX_Grid::resetTimer);

    auto* fuzzinessRow = new QHBoxLayout;
    const OXShownRange fuzziness = VL_ShownRange(P::EdgeFuzziness, kPercent);
    d->fuzziness = new SpinBoxCombo(nullptr, fuzziness.minimum, fuzziness.maximum);
    d->fuzziness->setValue(VL_ShownDefault(P::EdgeFuzziness, kPercent));
    auto* fuzzinessLabel = new QLabel(tr("Edge &fuzziness") + QStringLiteral(" (%):"));
    // The label's shortcut, Alt+F, moves the focus to the spin box inside the combined control.
    fuzzinessLabel->setBuddy(d->fuzziness->spinBox());
    fuzzinessRow->addWidget(fuzzinessLabel, 1);
    fuzzinessRow->addWidget(d->fuzziness);
    connect(d->fuzziness, qOverload<int>(&SpinBoxCombo::valueChanged), this,
        &Controls_OX_Grid::updatePreview);
    connect(d->fuzziness, qOverload<int>(&SpinBoxCombo::valueChanged), this,
        &Controls_OX_Grid::resetTimer);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    content->addWidget(markedRow(shapeRow, 1));
    content->addWidget(markedRow(fuzzinessRow, 0));
    content->addSpacing(40);
    d->group->addLayout(content);
    d->group->setContentsMargin(4);
    d->group->setMinimumWidth(kGroupMinimumWidth);
    return d->group;
}

QWidget* Controls_OX_Grid::buildPreviewSection()
{
    auto* section = new QWidget(this);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addSpacing(-8);

    // The label sits left of the preview, near its middle.
    auto* labelColumn = new QVBoxLayout;
    // The stretches share the spare height 2 to 3, so the label sits slightly above the middle: of
    // 50 spare pixels, 20 go above it and 30 below.
    labelColumn->addStretch(1);
    labelColumn->addStretch(1);
    auto* label = new QLabel(tr("Real-time preview:"));
    label->setWordWrap(true);
    labelColumn->addWidget(label);
    labelColumn->addStretch(3);

    d->preview = new OndrixPreview;
    d->preview->setFixedSize(kPreviewSize, kPreviewSize);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(labelColumn, 3);
    row->addWidget(d->preview);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(0);
    return section;
}

// The base fills the controls first, since updatePreview reads its values from them. The explicit
// call is needed because a control whose value stays the same, such as the list on an unchanged
// row, sends no signal. The preview and the timer are served whatever the base returns; a null
// tree leaves both alone.
bool Controls_OX_Grid::settingsToControls(Settings* tree)
{
    if (tree == nullptr)
        return false;
    const bool shown = BaseControlsDlg::settingsToControls(tree);
    updatePreview();
    // The controls are written back after the delay: what the panel shows is what renders.
    resetTimer();
    return shown;
}

// Reads the current state of the controls, so it can be called at any time once the preview
// exists. A list without a current row reports -1 and therefore counts as the circle. A box value
// of 25 becomes a fuzziness of 0.25. The generator and rendering parts of the record stay as they
// were.
void Controls_OX_Grid::updatePreview()
{
    d->previewParams.workingArea.areaShape = d->shapes->currentRow() != 0 ? 1 : 0;
    d->previewParams.workingArea.edgeFuzziness = d->fuzziness->value() / 100.0;
    d->preview->updateControl(d->previewParams);
}

// The row argument is not needed: the list already reports the new row when it sends this signal.
void Controls_OX_Grid::onListShapeChanged(int) { updatePreview(); }

// Does not restart the update timer, because no control of this panel has changed and there is
// nothing to write back.
void Controls_OX_Grid::onGeneratorParamsUpdated(VL::GeneratorParams params)
{
    d->previewParams.generator = params;
    updatePreview();
}

GroupWidget* Controls_OX_Grid::group() const { return d->group; }

QListWidget* Controls_OX_Grid::shapeList() const { return d->shapes; }

SpinBoxCombo* Controls_OX_Grid::fuzzinessBox() const { return d->fuzziness; }

OndrixPreview* Controls_OX_Grid::preview() const { return d->preview; }

// Refers to the live record inside the panel: it changes with later updates and is valid only as
// long as the panel exists.
const MasterParams& Controls_OX_Grid::previewParams() const { return d->previewParams; }

} // namespace VL
