/*
 * Lays out the presets header and sets its buttons from the view it is given and that view's
 * preset model. Clicks leave as signals, while updateFrame and onPopupToggled bring state back in.
 * Apart from the buttons themselves no state is kept, so updateFrame must follow each change of
 * model, current row, match state or width. The pop-up toggle is the one button whose checked
 * state must also be kept in step with something outside the header.
 */
#include "PresetsHeader.h"

#include "DropToolButton.h"
#include "GenericPresetModel.h"
#include "GenericPresetView.h"
#include "ImageButtons.h"
#include "RemovePresetDropHandler.h"
#include "StyledTextWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMoveEvent>
#include <QPixmap>

namespace VL {

// Reports the button's new position, in its parent's coordinates, once the base class has handled
// the move.
void __MoveNotifyButton::moveEvent(QMoveEvent* event)
{
    QToolButton::moveEvent(event);
    emit positionChanged(event->pos());
}

PresetsHeader::PresetsHeader(QWidget* parent)
    : HeaderFrame(parent)
{
    setFrameType(Header);
    QHBoxLayout* row = createLayout();
    row->addSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/images/presets_icon.png")));
    row->addWidget(icon);
    row->addSpacing(8);
    row->addWidget(new StyledTextWidget(tr("Presets"), this));
    row->addSpacing(5);
    m_popupToggle = addImageButton(QStringLiteral("down_arrow.png"),
        tr("Show presets as a popup view (Ctrl+Arrow down)"), QKeySequence(Qt::CTRL | Qt::Key_Down),
        true, true);
    row->addSpacing(220);
    hidePanelButton = new __MoveNotifyButton(this);
    VL_SetupHeaderImageButton(this, hidePanelButton, QStringLiteral("move_up.png"),
        tr("Hide the effects panel"), QKeySequence(), false, false);
    row->addStretch(1);
    m_addButton = addImageButton(
        QStringLiteral("preset_add_icon.png"), tr("Add new preset"), QKeySequence(), false, false);
    row->addSpacing(2);
    m_editButton = addImageButton(
        QStringLiteral("edit_icon.png"), tr("Edit preset info"), QKeySequence(), false, false);
    row->addSpacing(2);
    // Created directly because it must accept drops, then given its image and tooltip by the
    // shared setup function.
    m_deleteButton = new DropToolButton(QStringLiteral("vl-preset"), this);
    VL_SetupHeaderImageButton(this, m_deleteButton, QStringLiteral("preset_remove_icon.png"),
        tr("Delete selected preset"), QKeySequence(), false, false);
    row->addSpacing(30);
    m_restoreButton = addImageButton(QStringLiteral("restore_preset.png"),
        tr("Reset to last saved state"), QKeySequence(), false, false);
    m_saveButton = addImageButton(QStringLiteral("save_preset.png"),
        tr("Save current settings to selected preset"), QKeySequence(), false, false);
    row->addSpacing(40);

    m_popupToggle->setObjectName(QStringLiteral("popupToggle"));
    hidePanelButton->setObjectName(QStringLiteral("hidePanelButton"));
    m_addButton->setObjectName(QStringLiteral("addPreset"));
    m_editButton->setObjectName(QStringLiteral("editPreset"));
    m_deleteButton->setObjectName(QStringLiteral("removePreset"));
    m_restoreButton->setObjectName(QStringLiteral("restorePreset"));
    m_saveButton->setObjectName(QStringLiteral("savePreset"));

    connect(m_popupToggle, &QToolButton::clicked, this, &PresetsHeader::showPopupClicked);
    connect(m_addButton, &QToolButton::clicked, this, &PresetsHeader::addPresetClicked);
    connect(m_editButton, &QToolButton::clicked, this, &PresetsHeader::editPresetClicked);
    connect(m_deleteButton, &QToolButton::clicked, this, &PresetsHeader::removePresetClicked);
    connect(m_restoreButton, &QToolButton::clicked, this, &PresetsHeader::restorePresetClicked);
    connect(m_saveButton, &QToolButton::clicked, this, &PresetsHeader::savePresetClicked);
}

void PresetsHeader::updateFrame(QAbstractItemView* view)
{
    if (!view)
        return;
    // Null for no model or one of another type. Such a view counts as editable and matching, which
    // leaves restore and save disabled.
    auto* presets = qobject_cast<GenericPresetModel*>(view->model());
    const bool editable = !presets || !presets->isReadOnly();
    m_addButton->setEnabled(view->model() != nullptr && editable);
    // Asked of the button each time: the button owns the handler.
    auto* handler = dynamic_cast<RemovePresetDropHandler*>(m_deleteButton->dropHandler());
    // Made on the first call, or when the button holds a handler of another type; later calls
    // reuse it.
    if (!handler) {
        handler = new RemovePresetDropHandler(m_deleteButton);
        m_deleteButton->setDropHandler(handler);
    }
    // Set on each call because the view may show another gallery's model by now; a handler left on
    // the old one would act on the wrong presets.
    handler->setModel(presets);

    const bool current = view->currentIndex().isValid();
    const bool matches = presets ? presets->currentMatches() : true;
    m_editButton->setEnabled(current && editable);
    m_deleteButton->setEnabled(current && editable);
    // Restoring changes no stored preset, so it ignores the read-only state. With a current preset
    // that differs from the settings in a read-only model, restore is enabled and save is not.
    m_restoreButton->setEnabled(current && !matches);
    m_saveButton->setEnabled(current && !matches && editable);

    const auto* strip = qobject_cast<GenericPresetView*>(view);
    const bool hasRows = view->model() && view->model()->rowCount(view->rootIndex()) > 0;
    // The pop-up is offered only when the strip cannot show its whole content. This depends on the
    // view's width as well as its rows, so a resize can change the answer without any change in
    // the model.
    m_popupToggle->setEnabled(hasRows && strip && strip->isContentWiderThanView());
}

void PresetsHeader::onPopupToggled(bool shown)
{
    // Only closing matters here, as the toggle may still be checked when the list goes away by
    // itself.
    if (shown)
        return;
    // The press that closed the pop-up on the toggle goes on to toggle it itself.
    const bool pressedOnToggle = (QGuiApplication::mouseButtons() & Qt::LeftButton)
        && m_popupToggle->rect().contains(m_popupToggle->mapFromGlobal(QCursor::pos()));
    // Unchecking during such a press would let the rest of the click check the toggle again and
    // ask for the list that was just closed. When the list closes in another way, for example by a
    // choice or a key, no click follows on the toggle, so it is unchecked here.
    if (!pressedOnToggle)
        m_popupToggle->setChecked(false);
}

} // namespace VL
