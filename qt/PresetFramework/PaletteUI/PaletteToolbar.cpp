/*
 * Builds the top row of the palette panel and supplies the background helpers that the panel's
 * bars share. The constructor does nearly all the work: it creates the widgets, places them in a
 * grid whose column for the details buttons is the same in both forms, and finally brings the
 * palettes model and the chooser to the same current row. Clicks are not handled here.
 */
#include "PaletteToolbar.h"

#include "ImageButtons.h"
#include "PalettePresetModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>

namespace VL {

QColor VL_PalettePanelBackground() { return QColor(0x4c, 0x4c, 0x4c); }

void VL_SetPalettePanelBackground(QWidget* widget)
{
    // Starts from the widget's own palette so that the other roles keep their colours; the
    // disabled group is not changed.
    QPalette palette = widget->palette();
    const QColor background = VL_PalettePanelBackground();
    palette.setColor(QPalette::Active, QPalette::Window, background);
    palette.setColor(QPalette::Inactive, QPalette::Window, background);
    widget->setPalette(palette);
    // Qt fills a child widget with its Window colour only when this is on.
    widget->setAutoFillBackground(true);
}

PaletteToolbar::PaletteToolbar(PalettePresetModel* palettes, QWidget* parent, bool compact)
    : QWidget(parent)
    , m_combo(new QComboBox(this))
{
    if (palettes)
        m_combo->setModel(palettes);
    m_combo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Focus given to the bar goes to the chooser, as does Alt+L through the caption's buddy.
    setFocusProxy(m_combo);
    auto* caption = new QLabel(tr("Pa&lettes:"), this);
    caption->setBuddy(m_combo);

    // Empty rows that only align the columns: the details part shows author and description.
    QLabel* detailCaptions[]
        = { new QLabel(tr("Author:"), this), new QLabel(tr("Description:"), this) };
    QLabel* detailValues[] = { new QLabel(this), new QLabel(this) };
    // Only the height is zero: the label widths still count in the grid, so column 0 is at least
    // as wide as the longest caption.
    for (QLabel* label : detailCaptions)
        label->setFixedHeight(0);
    for (QLabel* label : detailValues) {
        label->setFixedHeight(0);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    const auto button = [this](const char* image, const QString& toolTip) {
        return VL_CreateImageToolButton(
            this, QString::fromLatin1(image), toolTip, QKeySequence(), false, false);
    };
    if (!compact) {
        m_add = button("preset_add_icon.png", tr("Add new palette"));
        m_import = button("preset_import_icon.png", tr("Import palette"));
        m_edit = button("edit_icon.png", tr("Edit palette info"));
        m_delete = button("preset_remove_icon.png", tr("Delete palette"));
    }
    m_showDetails = button("move_down.png", tr("Show details"));
    m_hideDetails = button("move_up.png", tr("Hide details"));
    // Both buttons share one grid cell, so switching between them does not shift the row.
    m_detailsStack = new QStackedWidget(this);
    m_detailsStack->addWidget(m_showDetails);
    m_detailsStack->addWidget(m_hideDetails);
    m_detailsStack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_detailsStack->setCurrentIndex(0);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(1);
    grid->setHorizontalSpacing(0);
    grid->setColumnStretch(1, 1);
    grid->addWidget(caption, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    if (compact) {
        // The stretch after the chooser takes the spare width, so the chooser keeps its preferred
        // size here instead of filling column 1.
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_combo);
        row->addStretch(1);
        grid->addLayout(row, 0, 1);
    } else {
        grid->addWidget(m_combo, 0, 1);
        // The four buttons take columns 2 to 5, which leaves column 6 for the details stack. In
        // the compact form those columns stay empty and, with no horizontal spacing, take no
        // width.
        int column = 2;
        for (QToolButton* paletteButton : { m_add, m_import, m_edit, m_delete })
            grid->addWidget(paletteButton, 0, column++);
    }
    grid->addWidget(m_detailsStack, 0, 6);
    if (compact) {
        m_close = button("close2.png", tr("Close"));
        grid->addWidget(m_close, 0, 7);
    }
    for (int row : { 1, 2 }) {
        grid->addWidget(detailCaptions[row - 1], row, 0, Qt::AlignRight);
        grid->addWidget(detailValues[row - 1], row, 1);
    }

    VL_SetPalettePanelBackground(this);

    if (!palettes)
        return;
    // The model must have its current palette before the chooser is set from it. With an empty
    // model the index stays invalid, its row is -1, and the chooser shows no selection.
    if (!palettes->currentIndex().isValid() && palettes->rowCount() > 0)
        palettes->setCurrent(palettes->index(0, 0), true);
    m_combo->setCurrentIndex(palettes->currentIndex().row());
    // The popup list has a current index of its own, which is set to the same row.
    m_combo->view()->setCurrentIndex(palettes->currentIndex());
}

void PaletteToolbar::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), VL_PalettePanelBackground());
}

} // namespace VL
