/*
 * Stacks the slider box over the tick row in a column, and puts that column in a horizontal row
 * where pictures can join at either end. The base class makes the first slider before this
 * constructor's body runs, and the box is given it from there. The range setters go to both the
 * inner slider and the tick row, since the row computes its automatic texts from its own copy of
 * the range.
 */
#include "XTickSlider.h"

#include "WidgetContainer.h"
#include "XTickDrawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace VL {

namespace {

    /// The tick row overlaps the slider box by this much.
    constexpr int kTickOverlap = -10;

} // namespace

struct XTickSlider::Private {
    WidgetContainer* sliderBox = nullptr;
    QVBoxLayout* column = nullptr;
    QHBoxLayout* row = nullptr;
    QSpacerItem* tickSpacer = nullptr;
    XTickDrawer* tickDrawer = nullptr;
    bool hasLeftPicture = false;
};

XTickSlider::XTickSlider(QWidget* parent)
    : XSlider(parent)
    , d(std::make_unique<Private>())
{
    d->tickDrawer = new XTickDrawer(this);

    d->column = new QVBoxLayout;
    d->column->setContentsMargins(0, 0, 0, 0);
    d->column->setSpacing(0);
    d->sliderBox = new WidgetContainer(this);
    d->sliderBox->setWidget(slider());
    // The negative height pulls the tick row up over the box instead of leaving a gap. The pointer
    // is kept because the overlap is switched off and on together with the row.
    d->tickSpacer = new QSpacerItem(0, kTickOverlap, QSizePolicy::Minimum, QSizePolicy::Minimum);
    d->column->addWidget(d->sliderBox, 0, Qt::AlignBottom);
    d->column->addSpacerItem(d->tickSpacer);
    d->column->addWidget(d->tickDrawer, 0);
    d->column->setSizeConstraint(QLayout::SetMinAndMaxSize);

    d->row = new QHBoxLayout(this);
    d->row->setContentsMargins(0, 0, 0, 0);
    d->row->setSpacing(0);
    d->row->addLayout(d->column, 0);
    d->row->setSizeConstraint(QLayout::SetMinAndMaxSize);
    // The texts overlap the slider box, which paints its own background: they go on top.
    d->tickDrawer->raise();
}

XTickSlider::~XTickSlider() = default;

XTickDrawer* XTickSlider::tickDrawer() const { return d->tickDrawer; }

WidgetContainer* XTickSlider::sliderBox() const { return d->sliderBox; }

QVBoxLayout* XTickSlider::column() const { return d->column; }

void XTickSlider::setSlider(QSlider* slider)
{
    // A tick slider keeps the slider it has rather than make a plain one.
    if (!slider)
        return;
    // The base deletes the old slider and connects the new one first; the box is then given the
    // slider that remains.
    XSlider::setSlider(slider);
    d->sliderBox->setWidget(this->slider());
}

void XTickSlider::setMinimum(int minimum)
{
    XSlider::setMinimum(minimum);
    d->tickDrawer->setMinimum(minimum);
}

void XTickSlider::setMaximum(int maximum)
{
    XSlider::setMaximum(maximum);
    d->tickDrawer->setMaximum(maximum);
}

void XTickSlider::setRange(int minimum, int maximum)
{
    XSlider::setRange(minimum, maximum);
    d->tickDrawer->setRange(minimum, maximum);
}

void XTickSlider::setTickTextOptions(bool showMarks, bool shortMarks)
{
    d->tickDrawer->setTextOptions(showMarks, shortMarks);
}

void XTickSlider::setTicks(const QStringList& texts, bool highlightFirst, bool highlightLast)
{
    if (texts.isEmpty()) {
        d->tickDrawer->hide();
        d->tickSpacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    } else {
        d->tickSpacer->changeSize(0, kTickOverlap, QSizePolicy::Minimum, QSizePolicy::Minimum);
        d->tickDrawer->show();
        d->tickDrawer->setTicks(texts, highlightFirst, highlightLast);
    }
    // A layout does not notice a spacer's changed size by itself: its cached sizes must be
    // dropped.
    d->column->invalidate();
}

void XTickSlider::setLeftPixmap(const QPixmap& pixmap)
{
    auto* label = new QLabel(this);
    label->setPixmap(pixmap);
    d->row->insertWidget(0, label, 0);
    d->hasLeftPicture = true;
}

void XTickSlider::setRightPixmap(const QPixmap& pixmap)
{
    auto* label = new QLabel(this);
    label->setPixmap(pixmap);
    // With a left picture the column is item 1, so 2 is the place just after it; -1 appends, which
    // is the same place when the column stands alone.
    d->row->insertWidget(d->hasLeftPicture ? 2 : -1, label, 0);
}

} // namespace VL
