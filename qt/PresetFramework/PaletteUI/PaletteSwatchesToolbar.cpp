/*
 * Builds and drives the bar under the swatch view. It keeps no palette data: the palette actions
 * look up the colour model through the followed view each time, and do nothing when there is none.
 * Button clicks and the view's own menu signals end in the same mode slots, which write the mode
 * to the view; update() then reads it back into the buttons. The constructor calls setView() last,
 * because that leads through attachModel() into update(), which needs the label and the buttons to
 * exist.
 */
#include "PaletteSwatchesToolbar.h"

#include "ColorPreset.h"
#include "ColorPresetModel.h"
#include "ColorPresetView.h"
#include "DropToolButton.h"
#include "ImageButtons.h"
#include "PaletteToolbar.h"
#include "RemoveColorPresetDropHandler.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace VL {

// The compact form leaves m_addGroup, m_rename and m_delete null, so code that uses them has to
// test the form or the pointer first.
PaletteSwatchesToolbar::PaletteSwatchesToolbar(ColorPresetView* view, QWidget* parent, bool compact)
    : QWidget(parent)
    , m_count(new QLabel(this))
    , m_compact(compact)
{
    // Created without a parent; it gets one when the layout holding it is added to the layout
    // installed on this widget.
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setSizePolicy(QSizePolicy::Expanding, line->sizePolicy().verticalPolicy());

    // Sets up a button that already exists instead of creating one, so that the drop-aware delete
    // button goes through the same steps as the plain ones. The result is ignored for that button
    // because m_delete must keep its own type.
    const auto button
        = [this](QToolButton* target, const char* image, const QString& toolTip, bool checkable) {
              return VL_SetupImageToolButton(
                  target, QString::fromLatin1(image), toolTip, QKeySequence(), checkable, false);
          };
    if (!compact) {
        m_addGroup = button(new QToolButton(this), "add_group.png", tr("Add color group"), false);
        m_rename = button(
            new QToolButton(this), "edit_icon.png", tr("Rename selected color/group"), false);
        m_delete = new DropToolButton(QStringLiteral("vl-color"), this);
        button(m_delete, "preset_remove_icon.png", tr("Delete selected color/group"), false);
    }
    // The numbers given to previewModeText() are the values the mode slots send: 2 for the list, 0
    // for small icons and 1 for large icons. The buttons stand in a different order from the
    // numbers.
    m_list = button(
        new QToolButton(this), "preview_list.png", GenericPresetView::previewModeText(2), true);
    m_smallIcons = button(new QToolButton(this), "preview_icons_small.png",
        GenericPresetView::previewModeText(0), true);
    m_largeIcons = button(new QToolButton(this), "preview_icons_large.png",
        GenericPresetView::previewModeText(1), true);

    auto* modes = new QHBoxLayout;
    modes->setContentsMargins(0, 0, 0, 0);
    modes->setSpacing(1);
    for (QToolButton* mode : { m_list, m_smallIcons, m_largeIcons })
        modes->addWidget(mode);
    // The buttons sit in a flat group box whose top line continues the line over the count.
    // Qt's box layouts clamp negative spacings, so the box is not pulled up over that line
    // (which would squeeze the buttons): it stands in the row with its buttons right under
    // its title space.
    auto* modesBox = new QGroupBox(this);
    modesBox->setFlat(true);
    auto* modesColumn = new QVBoxLayout(modesBox);
    modesColumn->setContentsMargins(0, 0, 0, 0);
    modesColumn->setSpacing(0);
    modesColumn->addLayout(modes);

    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(0);
    countRow->addWidget(m_count);
    countRow->addStretch(1);
    if (!compact) {
        countRow->addWidget(m_addGroup);
        countRow->addSpacing(0);
        countRow->addWidget(m_rename);
        countRow->addSpacing(-4);
        countRow->addWidget(m_delete);
    }
    // The outer row has no spacing of its own, so this keeps the count row 8 pixels away from the
    // mode buttons.
    countRow->addSpacing(8);
    auto* countColumn = new QVBoxLayout;
    countColumn->setContentsMargins(0, 0, 0, 0);
    countColumn->setSpacing(0);
    countColumn->addSpacing(-1);
    countColumn->addWidget(line);
    countColumn->addLayout(countRow);
    countColumn->setSizeConstraint(QLayout::SetMinimumSize);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout(countColumn);
    row->addWidget(modesBox);

    if (!compact) {
        connect(m_addGroup, &QToolButton::clicked, this, &PaletteSwatchesToolbar::addGroup);
        connect(m_rename, &QToolButton::clicked, this, &PaletteSwatchesToolbar::editColor);
        connect(m_delete, &QToolButton::clicked, this, &PaletteSwatchesToolbar::removeColor);
    }
    connect(m_list, &QToolButton::clicked, this, &PaletteSwatchesToolbar::setPreviewMode_List);
    connect(m_smallIcons, &QToolButton::clicked, this,
        &PaletteSwatchesToolbar::setPreviewMode_SmallIcons);
    connect(m_largeIcons, &QToolButton::clicked, this,
        &PaletteSwatchesToolbar::setPreviewMode_LargeIcons);

    VL_SetPalettePanelBackground(this);
    setView(view);
}

ColorPresetView* PaletteSwatchesToolbar::view() const { return m_view; }

ColorPresetModel* PaletteSwatchesToolbar::colorModel() const
{
    // Null when no view is set, when the view has been destroyed (the QPointer clears itself), or
    // when its model is absent or of another type.
    return m_view ? qobject_cast<ColorPresetModel*>(m_view->model()) : nullptr;
}

void PaletteSwatchesToolbar::setView(ColorPresetView* view)
{
    // Cuts the old view's signals to this bar. Setting the same view again keeps its connections,
    // and Qt::UniqueConnection below stops them from doubling.
    if (m_view && m_view != view)
        m_view->disconnect(this);
    m_view = view;
    if (view) {
        connect(view, &GenericPresetView::previewModeChanged, this, &PaletteSwatchesToolbar::update,
            Qt::UniqueConnection);
        // The view's menu uses the same slots as the buttons, so both routes leave the bar in the
        // same state.
        connect(view, &GenericPresetView::menuActivated_ViewList, this,
            &PaletteSwatchesToolbar::setPreviewMode_List, Qt::UniqueConnection);
        connect(view, &GenericPresetView::menuActivated_ViewSmallIcons, this,
            &PaletteSwatchesToolbar::setPreviewMode_SmallIcons, Qt::UniqueConnection);
        connect(view, &GenericPresetView::menuActivated_ViewLargeIcons, this,
            &PaletteSwatchesToolbar::setPreviewMode_LargeIcons, Qt::UniqueConnection);
    }
    attachModel();
}

// Connects to the model object the view has at this moment. Nothing in this class watches the view
// for a change of model, so the call has to be repeated after one.
void PaletteSwatchesToolbar::attachModel()
{
    ColorPresetModel* colors = colorModel();
    if (!colors)
        return;
    connect(colors, &GenericPresetModel::modelUpdated, this, &PaletteSwatchesToolbar::update,
        Qt::UniqueConnection);
    if (m_delete) {
        // The handler is made once, for the first model, and afterwards only pointed at the new
        // one. The static_cast relies on the delete button never holding another kind of handler.
        if (auto* handler = static_cast<RemoveColorPresetDropHandler*>(m_delete->dropHandler()))
            handler->setModel(colors);
        else
            m_delete->setDropHandler(new RemoveColorPresetDropHandler(m_delete, colors));
    }
    update();
}

// Hides QWidget::update(): a call on this class refreshes the label and the buttons and is not a
// plain repaint request.
void PaletteSwatchesToolbar::update()
{
    ColorPresetModel* colors = colorModel();
    if (!colors)
        return;
    m_count->setText(tr("Number of colors in palette: %1").arg(colors->colorCount()));
    updateButtons();
    const int mode = m_view->previewMode();
    m_smallIcons->setChecked(mode == 0);
    m_largeIcons->setChecked(mode == 1);
    // Any mode other than 0 and 1 counts as the list, so exactly one of the three buttons ends up
    // checked.
    m_list->setChecked(mode != 0 && mode != 1);
}

void PaletteSwatchesToolbar::updateButtons()
{
    ColorPresetModel* colors = colorModel();
    // The compact test must come before the buttons are touched, since they are null in that form.
    if (m_compact || !colors)
        return;
    const bool current = colors->currentPreset() != nullptr;
    m_rename->setEnabled(current);
    m_delete->setEnabled(current);
}

void PaletteSwatchesToolbar::setPreviewMode(int mode)
{
    if (m_view)
        m_view->setPreviewMode(mode);
    // Needed even when the mode stays the same: a click has already toggled the checkable button.
    // Clicking the list button while mode 2 is active unchecks it, and update() checks it again.
    update();
}

void PaletteSwatchesToolbar::setPreviewMode_List() { setPreviewMode(2); }

void PaletteSwatchesToolbar::setPreviewMode_SmallIcons() { setPreviewMode(0); }

void PaletteSwatchesToolbar::setPreviewMode_LargeIcons() { setPreviewMode(1); }

void PaletteSwatchesToolbar::addGroup()
{
    if (ColorPresetModel* colors = colorModel())
        colors->addGroupWithDialog(this);
}

void PaletteSwatchesToolbar::editColor()
{
    ColorPresetModel* colors = colorModel();
    // The entry is looked up before the dialog opens because the title depends on whether it is a
    // group; with no current entry nothing opens.
    auto* entry = colors ? qobject_cast<ColorPreset*>(colors->currentPreset()) : nullptr;
    if (!entry)
        return;
    colors->editCurrentWithDialog(
        entry->isGroup() ? tr("Rename group") : tr("Rename color"), false, this);
}

void PaletteSwatchesToolbar::removeColor()
{
    if (ColorPresetModel* colors = colorModel())
        colors->removeCurrentConfirmed(tr("Confirm deletion"), this);
}

void PaletteSwatchesToolbar::paintEvent(QPaintEvent*)
{
    // The temporary painter ends with this statement, so none is still active on the widget when
    // the event handler returns.
    QPainter(this).fillRect(rect(), VL_PalettePanelBackground());
}

} // namespace VL
