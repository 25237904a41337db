/*
 * Lays out a palette's author and description as two captioned rows in a grid and frames both
 * fields in a shade derived from the panel background. The author's full text is kept apart from
 * the label, which shows a version cut to its width; setting the author and resizing the label
 * both lead to the same eliding step. The description editor is filled from outside.
 */
#include "PaletteDetails.h"

#include "PaletteToolbar.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QTextEdit>

namespace VL {

namespace {

    /// The frame colour of the details' fields: the panel's background made lighter.
    QString frameColor()
    {
        // lighter(120) multiplies the brightness by 1.2, so a grey of 50 becomes rgb(60,60,60).
        const QColor frame = VL_PalettePanelBackground().lighter(120);
        return QStringLiteral("rgb(%1,%2,%3)")
            .arg(frame.red())
            .arg(frame.green())
            .arg(frame.blue());
    }

} // namespace

PaletteDetails::PaletteDetails(QWidget* parent)
    : QWidget(parent)
    , m_author(new QLabel(this))
    , m_description(new QTextEdit(this))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // The captions take just the width they need and the fields get all the rest.
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(3);

    grid->addWidget(new QLabel(tr("Author:"), this), 0, 0, Qt::AlignRight | Qt::AlignTop);
    m_author->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The layout sets the label's width later and changes it with the panel, so the text has to be
    // fitted again on each resize.
    m_author->installEventFilter(this);
    grid->addWidget(m_author, 0, 1);

    // A zero-high row that keeps the caption column as wide as the toolbar's.
    auto* spacerCaption = new QLabel(tr("Description:"), this);
    auto* spacerValue = new QLabel(this);
    spacerValue->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only the height is fixed, so the caption's width still counts for column 0.
    spacerCaption->setFixedHeight(0);
    spacerValue->setFixedHeight(0);
    grid->addWidget(spacerCaption, 1, 0, Qt::AlignRight);
    grid->addWidget(spacerValue, 1, 1);

    grid->addWidget(new QLabel(tr("Description:"), this), 2, 0, Qt::AlignRight | Qt::AlignTop);
    m_description->setReadOnly(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_description->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Of the 105 pixels PaletteOptions gives the details, this leaves 35 for the author row.
    m_description->setFixedHeight(70);
    grid->addWidget(m_description, 2, 1);

    const QString frame = frameColor();
    m_author->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid %1; border-radius: 2px; background-image: "
                       "url(:/images/simple_grid.png);padding: 2px; }")
            .arg(frame));
    m_description->setStyleSheet(
        QStringLiteral("QTextEdit { border: 1px solid %1; border-radius: 2px; background-image: "
                       "url(:/images/simple_grid.png);background-color: transparent; padding: "
                       "2px; }")
            .arg(frame));
}

void PaletteDetails::setAuthor(const QString& author)
{
    m_authorText = author;
    elideAuthor();
}

bool PaletteDetails::eventFilter(QObject* watched, QEvent* event)
{
    // The label already has its new size when this event arrives, so eliding can measure it; the
    // event is then passed on, not consumed.
    if (watched == m_author && event->type() == QEvent::Resize)
        elideAuthor();
    return QWidget::eventFilter(watched, event);
}

void PaletteDetails::elideAuthor()
{
    // Cuts from the stored text, not from the label's, so that a label made wider shows the lost
    // letters again.
    m_author->setText(m_author->fontMetrics().elidedText(
        m_authorText, Qt::ElideRight, m_author->contentsRect().width()));
}

} // namespace VL
