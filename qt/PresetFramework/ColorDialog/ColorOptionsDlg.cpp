/*
 * Runs a modal colour dialog once, over a working copy of the palettes. The first exec builds the
 * contents; after that the selector, the editor, a colour dropped on the preview and the palette
 * panel feed the update slots, which set the preview and emit currentColorChanged. The add buttons
 * put the preview's colour into the colour model the panel shows. Both accept and reject end in
 * finishRun, which commits the copy if asked, passes the current palette on and closes the run for
 * good.
 */
#include "ColorOptionsDlg.h"

#include "ColorEditorGroup.h"
#include "ColorGroupModel.h"
#include "ColorPreset.h"
#include "ColorPresetModel.h"
#include "ColorPreviewWidget.h"
#include "ColorSelectorWidget.h"
#include "ModalAsker.h"
#include "PaletteOptions.h"
#include "PalettePresetModel.h"
#include "PaletteWorkingCopy.h"
#include "VLPresetManager.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtStateMachine/QStateMachine>

#include <algorithm>
#include <optional>

namespace VL {

// The raw pointers name objects that end up owned through Qt parents. The machine and the working
// copy are held by value, so they go with this struct, before the base destructor deletes the
// dialog's remaining children; the copy therefore never outlives the model it works on.
struct ColorOptionsDlg::Private {
    ColorSelectorWidget* selector = nullptr;
    ColorEditorGroup* editor = nullptr;
    ColorPreviewWidget* preview = nullptr;
    QLineEdit* name = nullptr;
    QPushButton* addToPalette = nullptr;
    QPushButton* addToGroup = nullptr;
    QComboBox* groupChooser = nullptr;
    QColor initial;
    QVBoxLayout* paletteLayout = nullptr;
    QGridLayout* controlsLayout = nullptr;
    QDialogButtonBox* buttons = nullptr;
    // The panel's states live in this machine, which goes before the panel does.
    QStateMachine machine;
    PalettePresetModel* working = nullptr;
    PaletteOptions* panel = nullptr;
    // Empty until buildContents has run; accept, reject and finishRun test it because they can be
    // called on a dialog that was never executed.
    std::optional<PaletteWorkingCopy> copy;
    // Set by finishRun and never cleared, which makes a later exec or finishRun do nothing.
    bool runOver = false;
};

ColorOptionsDlg::ColorOptionsDlg(const QColor& initial, QWidget* parent)
    : AbstractColorDialog(parent)
    , d(std::make_unique<Private>())
{
    d->initial = initial;
    setModal(true);
    setWindowTitle(tr("Select color"));
    VLPresetManager::loadPresets(PresetKindPalette);
}

ColorOptionsDlg::~ColorOptionsDlg()
{
    // The panel goes before the working model it shows, whose clearing it would follow
    // otherwise, and before the machine that holds its states.
    delete d->panel;
}

ColorSelectorWidget* ColorOptionsDlg::selector() const { return d->selector; }
ColorEditorGroup* ColorOptionsDlg::editor() const { return d->editor; }
ColorPreviewWidget* ColorOptionsDlg::preview() const { return d->preview; }
QLineEdit* ColorOptionsDlg::nameEdit() const { return d->name; }
QPushButton* ColorOptionsDlg::addToPaletteButton() const { return d->addToPalette; }
QPushButton* ColorOptionsDlg::addToGroupButton() const { return d->addToGroup; }
QComboBox* ColorOptionsDlg::groupChooser() const { return d->groupChooser; }
PaletteOptions* ColorOptionsDlg::paletteOptions() const { return d->panel; }
PalettePresetModel* ColorOptionsDlg::workingModel() const { return d->working; }

int ColorOptionsDlg::exec()
{
    // The working copy serves one run: a second one could not tell its edits apart.
    if (d->runOver)
        return QDialog::Rejected;
    if (!d->panel)
        buildContents();
    return QDialog::exec();
}

// The order counts: the copy is bound to the model before the panel is built on it, the panel's
// states are set up before the machine starts, and the signals are connected before
// activatePalette so that its first report reaches finished controls. It must run only once, since
// it installs the dialog's layout.
void ColorOptionsDlg::buildContents()
{
    d->working = new PalettePresetModel(this);
    d->copy.emplace(d->working, VLPresetManager::presetModel(PresetKindPalette, true));

    d->panel = new PaletteOptions(this, &d->machine, d->working, false);
    d->panel->setObjectName(QStringLiteral("paletteOptions"));
    d->panel->setupStates();
    d->machine.start();
    d->paletteLayout = new QVBoxLayout;
    d->paletteLayout->setContentsMargins(0, 0, 0, 0);
    d->paletteLayout->addWidget(d->panel);
    d->paletteLayout->addSpacing(-5);
    // The panel also hears of colours it picked itself, because updateWithPresetColor emits this
    // signal too. Its slot must not answer with colorSelected, or the two would call each other
    // without end.
    connect(this, &ColorOptionsDlg::currentColorChanged, d->panel,
        &PaletteOptions::updateColorSelection);
    connect(d->panel, &PaletteOptions::modelsUpdated, this, &ColorOptionsDlg::updateControls);

    buildControls();

    if (!d->buttons) {
        d->buttons = new QDialogButtonBox(
            QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
        connect(d->buttons, &QDialogButtonBox::accepted, this, &ColorOptionsDlg::accept);
        connect(d->buttons, &QDialogButtonBox::rejected, this, &ColorOptionsDlg::reject);
    }
    connect(
        d->panel, &PaletteOptions::colorSelected, this, &ColorOptionsDlg::updateWithPresetColor);

    // Created without a parent: the grid below belongs to the dialog and hands the line over to it
    // when it is added.
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setSizePolicy(QSizePolicy::Expanding, line->sizePolicy().verticalPolicy());

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(3);
    // The row span of -1 runs the palette column down to the bottom edge, beside the controls, the
    // line and the buttons.
    grid->addLayout(d->paletteLayout, 0, 0, -1, 1);
    grid->addLayout(d->controlsLayout, 0, 1);
    grid->addWidget(line, 1, 1);
    grid->addWidget(d->buttons, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    grid->setRowMinimumHeight(2, 30);

    d->panel->activatePalette();
    // Without a palette the panel reports nothing: the buttons still need their state.
    updateControls();
}

void ColorOptionsDlg::buildControls()
{
    d->selector = new ColorSelectorWidget(Qt::white, true, this);
    d->editor = new ColorEditorGroup(this);
    // Selector and editor drive each other, so neither setter may report a value it already holds
    // as a new change, or the pair would loop.
    connect(d->selector, &ColorSelectorWidget::hsvChanged, d->editor, &ColorEditorGroup::setHsv);
    connect(d->editor, &ColorEditorGroup::hsvChanged, d->selector, &ColorSelectorWidget::setHsv);
    connect(d->selector, &ColorSelectorWidget::hsvChanged, this,
        &ColorOptionsDlg::updatePreviewColorHsv);
    connect(
        d->editor, &ColorEditorGroup::rgbChanged, this, &ColorOptionsDlg::updatePreviewColorRgb);

    d->preview = new ColorPreviewWidget(this);
    d->preview->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    d->preview->setMinimumHeight(85);
    // A colour dropped on the preview is the dialog's colour, as a picked swatch is.
    connect(d->preview, &ColorPreviewWidget::colorDropped, this,
        [this](QRgb rgb) { updateWithPresetColor(QColor(rgb)); });

    // Each part is given the starting colour directly, so their agreement does not depend on which
    // setters emit signals.
    d->selector->setQColor(d->initial);
    d->editor->setQColor(d->initial);
    d->preview->setQColor(d->initial);

    d->name = new QLineEdit(this);
    d->name->setObjectName(QStringLiteral("colorName"));
    auto* nameCaption = new QLabel(tr("Color &name:"), this);
    nameCaption->setBuddy(d->name);
    auto* previewCaption = new QLabel(tr("Preview:"), this);

    auto addButton = [this](const QString& text, const char* name, const QString& sheet) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setStyleSheet(sheet);
        // The application's sheet sets a minimum height when the button is polished: polish
        // first, so that the fixed height holds.
        button->ensurePolished();
        button->setFixedHeight(20);
        return button;
    };
    d->addToPalette = addButton(tr("Add color to &palette"), "addToPalette",
        QStringLiteral("QPushButton { image: url(:/images/move_left_hover.png);image-position: "
                       "left; padding-left: 10px; }QPushButton:disabled { image: "
                       "url(:/images/move_left_disabled.png); }"));
    d->addToGroup = addButton(tr("Add color to gr&oup"), "addToGroup",
        QStringLiteral("QPushButton { image: url(:/images/down_arrow.png);image-position: left; "
                       "padding-left: 13px; }QPushButton:disabled { image: "
                       "url(:/images/down_arrow_disabled.png); }"));

    // Never shown itself: its pop-up is the add-to-group button's drop-down.
    d->groupChooser = new QComboBox(d->addToGroup);
    d->groupChooser->setObjectName(QStringLiteral("groupChooser"));
    d->groupChooser->hide();
    // The blank entry only fills the chooser until updateControls swaps in a palette's group
    // model.
    d->groupChooser->addItem(QString());
    d->groupChooser->setFixedHeight(20);

    connect(d->addToPalette, &QPushButton::clicked, this, &ColorOptionsDlg::addColorToPalette);
    // The list opens on the press, before the button is released; nothing is added until a group
    // is chosen.
    connect(d->addToGroup, &QPushButton::pressed, this, &ColorOptionsDlg::showDropDown);
    // The activated signal comes only from a user's choice, even of the row that is already
    // current. The same group can thus be chosen twice running, and swapping the model adds no
    // colour.
    connect(d->groupChooser, &QComboBox::activated, this, &ColorOptionsDlg::addColorToGroup);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(d->selector, 0, 0, 1, 3);
    grid->addWidget(d->editor, 0, 3);
    grid->addWidget(nameCaption, 1, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(d->name, 1, 1, Qt::AlignTop);
    grid->addWidget(previewCaption, 1, 2, 1, 2);
    grid->addWidget(d->preview, 2, 2, -1, 2);
    grid->addWidget(d->addToPalette, 2, 0, 1, 2, Qt::AlignBottom);
    grid->addWidget(d->addToGroup, 3, 0, 1, 2, Qt::AlignTop);
    // Spare height goes to the row where the preview starts. The upper button sits at that row's
    // bottom and the lower one at the top of the next, so the two stay together.
    grid->setRowStretch(2, 1);
    grid->setRowMinimumHeight(2, 35);
    grid->setRowMinimumHeight(3, 25);
    grid->setColumnMinimumWidth(2, 30);
    d->controlsLayout = grid;
}

// The preview is set before the signal goes out, so a listener that then adds a colour takes the
// new one from it.
void ColorOptionsDlg::updatePreviewColorRgb(int red, int green, int blue)
{
    const QColor color(red, green, blue, 255);
    d->preview->setQColor(color);
    emit currentColorChanged(color);
}

void ColorOptionsDlg::updatePreviewColorHsv(int hue, int saturation, int value)
{
    d->preview->setHsv(hue, saturation, value);
    // QColor takes a hue of -1 for a colour without hue, otherwise 0 to 359, and returns an
    // invalid colour beyond that. A hue of 360 is therefore sent as 359 and a saturation of 300 as
    // 255, while the preview gets the numbers unchanged.
    emit currentColorChanged(QColor::fromHsv(
        std::clamp(hue, -1, 359), std::clamp(saturation, 0, 255), std::clamp(value, 0, 255), 255));
}

// A dropped colour comes here without a name, which leaves the text in the name field as the user
// typed it.
void ColorOptionsDlg::updateWithPresetColor(const QColor& color, const QString& name)
{
    d->selector->setQColor(color);
    d->editor->setQColor(color);
    d->preview->setQColor(color);
    if (!name.isEmpty())
        d->name->setText(name);
    emit currentColorChanged(color);
}

// Asked for anew at each use rather than stored, because the panel can move to another palette.
// Callers must expect null.
ColorPresetModel* ColorOptionsDlg::colorModel() const
{
    return d->panel ? d->panel->colorModel() : nullptr;
}

// The null group is what sets this apart from addColorToGroup. Without a colour model the call
// does nothing.
void ColorOptionsDlg::addColorToPalette()
{
    if (ColorPresetModel* colors = colorModel())
        colors->addColor(d->preview->color(), d->name->text(), nullptr);
}

void ColorOptionsDlg::showDropDown()
{
    // The hidden chooser is in no layout that would follow the button, so its width is matched at
    // each opening.
    d->groupChooser->setFixedWidth(d->addToGroup->width());
    d->groupChooser->showPopup();
}

void ColorOptionsDlg::addColorToGroup()
{
    // The chooser's row can index the group model directly because updateControls makes that model
    // the chooser's own. It is -1 when nothing is chosen.
    const int row = d->groupChooser->currentIndex();
    ColorPresetModel* colors = colorModel();
    if (row < 0 || !colors)
        return;
    auto* group = qobject_cast<ColorPreset*>(colors->groupModel()->preset(row));
    if (!group)
        return;
    colors->addColor(d->preview->color(), d->name->text(), group);
}

void ColorOptionsDlg::updateControls()
{
    // The panel's modelsUpdated signal is connected before the buttons exist, so a report during
    // construction ends here.
    if (!d->addToPalette)
        return;
    d->addToPalette->setEnabled(d->working->rowCount() > 0);
    ColorPresetModel* colors = colorModel();
    // A palette without groups disables the button, and with it the only way to open the list.
    d->addToGroup->setEnabled(colors && colors->groupCount() >= 1);
    // Without a colour model the chooser keeps its previous groups, which the disabled button puts
    // out of the user's reach.
    if (colors && d->groupChooser->model() != colors->groupModel())
        d->groupChooser->setModel(colors->groupModel());
}

void ColorOptionsDlg::accept()
{
    // Accepting counts as consent, so no question is asked. The commit happens before the dialog
    // closes, and the caller of exec finds the palettes already saved.
    finishRun(d->copy && d->copy->hasChanges());
    QDialog::accept();
}

// Esc and the window's close button arrive here too, since QDialog turns both into a rejection.
// Without changes, or after the run is over, no question is asked and nothing is saved.
void ColorOptionsDlg::reject()
{
    bool save = false;
    if (d->copy && !d->runOver && d->copy->hasChanges()) {
        const QMessageBox::StandardButton answer
            = ModalAsker::current().ask(QMessageBox::Warning, this, tr("Save palettes"),
                tr("Some palettes have been modified.\nDo you want to save your changes?"),
                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        // Leaving before finishRun keeps the run open with its edits still in the copy, so the
        // user can go on and choose again.
        if (answer == QMessageBox::Cancel)
            return;
        save = answer == QMessageBox::Save;
    }
    finishRun(save);
    QDialog::reject();
}

void ColorOptionsDlg::finishRun(bool save)
{
    if (!d->copy || d->runOver)
        return;
    // The commit comes first, so that a palette existing only in the copy can reach the manager
    // before the current one is passed on. Passing on happens even when the edits are discarded.
    if (save)
        d->copy->commit();
    d->copy->passCurrentOn();
    d->runOver = true;
}

void VL_RegisterColorDialog()
{
    // Each call makes a new dialog, which suits the rule of one run per dialog. Its palettes are
    // loaded at once, its contents only when it is executed.
    VL_SetColorDialogFactory([](const QColor& initial, QWidget* parent) -> AbstractColorDialog* {
        return new ColorOptionsDlg(initial, parent);
    });
}

} // namespace VL
