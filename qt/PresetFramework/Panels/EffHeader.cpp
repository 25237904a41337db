/*
 * Lays out a row of image buttons under a gallery icon and title, and derives which of them can be
 * used from the state of an item view. Clicks leave as the header's own signals, so whoever
 * connects them does the work. The header keeps no copy of the view's state and does not listen to
 * the view: updateFrame has to be called again after the current row, the row count or the
 * read-only state changes.
 */
#include "EffHeader.h"

#include "DropToolButton.h"
#include "GenericPresetModel.h"
#include "ImageButtons.h"
#include "RemovePresetDropHandler.h"
#include "StyledTextWidget.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace VL {

EffHeader::EffHeader(QWidget* parent)
    : HeaderFrame(parent)
{
    setFrameType(Header);
    QHBoxLayout* row = createLayout();
    row->addSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/images/gallery.png")));
    row->addWidget(icon);
    row->addSpacing(8);
    row->addWidget(new StyledTextWidget(tr("Galleries"), this));
    row->addStretch(1);
    m_addButton = addImageButton(
        QStringLiteral("preset_add_icon.png"), tr("Add new gallery"), QKeySequence(), false, false);
    m_editButton = addImageButton(
        QStringLiteral("edit_icon.png"), tr("Edit gallery info"), QKeySequence(), false, false);
    row->addSpacing(0);
    // Built by hand, since addImageButton creates the button itself and this one has to be a
    // DropToolButton; the setup call takes the ready-made button with the same kind of arguments.
    m_deleteButton = new DropToolButton(QStringLiteral("vl-effect"), this);
    VL_SetupHeaderImageButton(this, m_deleteButton, QStringLiteral("preset_remove_icon.png"),
        tr("Delete selected gallery"), QKeySequence(), false, false);
    row->addSpacing(12);
    m_upButton = addImageButton(QStringLiteral("arrow_up.png"),
        tr("Move the selected gallery up one position"), QKeySequence(), false, false);
    m_downButton = addImageButton(QStringLiteral("arrow_down.png"),
        tr("Move the selected gallery down one position"), QKeySequence(), false, false);
    row->addSpacing(10);

    m_addButton->setObjectName(QStringLiteral("addGallery"));
    m_editButton->setObjectName(QStringLiteral("editGallery"));
    m_deleteButton->setObjectName(QStringLiteral("removeGallery"));
    m_upButton->setObjectName(QStringLiteral("moveGalleryUp"));
    m_downButton->setObjectName(QStringLiteral("moveGalleryDown"));

    connect(m_upButton, &QToolButton::clicked, this, &EffHeader::moveUpClicked);
    connect(m_downButton, &QToolButton::clicked, this, &EffHeader::moveDownClicked);
    connect(m_addButton, &QToolButton::clicked, this, &EffHeader::addEffectClicked);
    connect(m_editButton, &QToolButton::clicked, this, &EffHeader::editEffectClicked);
    connect(m_deleteButton, &QToolButton::clicked, this, &EffHeader::removeEffectClicked);
}

void EffHeader::updateFrame(QAbstractItemView* view)
{
    if (!view)
        return;
    // The galleries model never changes: the handler made on the first call stays.
    if (!m_deleteButton->dropHandler())
        m_deleteButton->setDropHandler(new RemovePresetDropHandler(
            m_deleteButton, qobject_cast<GenericPresetModel*>(view->model())));
    // With nothing current the index is invalid and its row is -1, which would pass both row tests
    // below; that is why they are combined with the validity test.
    const QModelIndex current = view->currentIndex();
    const int row = current.row();
    const int rows = view->model() ? view->model()->rowCount() : 0;
    const auto* galleries = qobject_cast<const GenericPresetModel*>(view->model());
    // A model of another type, or none, counts as editable.
    const bool editable = !galleries || !galleries->isReadOnly();
    const bool valid = current.isValid() && editable;
    m_editButton->setEnabled(valid);
    m_deleteButton->setEnabled(valid);
    m_upButton->setEnabled(valid && row != 0);
    // With three rows, row 2 fails 2 < 2 and cannot go down; a single row gets neither arrow.
    m_downButton->setEnabled(valid && row < rows - 1);
    m_addButton->setEnabled(editable);
}

} // namespace VL
