#include "XImageSlider.h"

#include "SliderSpacing_p.h"
#include "XAbstractImageDrawer.h"
#include "XImageHolder.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace VL {

namespace {

    /// The picture strip overlaps the slider box by this much.
    constexpr int kImageOverlap = 7;

} // namespace

XImageSlider::XImageSlider(XAbstractImageDrawer* drawer, QWidget* parent)
    : XTickSlider(parent)
    , m_imageHolder(new XImageHolder(this))
{
    m_imageHolder->setFixedHeight(0);
    const int margin = sliderSpacing();
    auto* imageRow = new QHBoxLayout;
    imageRow->setContentsMargins(0, 0, 0, 0);
    // No spacing of its own: the strip lines up with the tick row's margins.
    imageRow->setSpacing(0);
    imageRow->addSpacing(margin);
    imageRow->addWidget(m_imageHolder);
    imageRow->addSpacing(margin);

    column()->insertSpacing(0, kImageOverlap);
    column()->insertLayout(1, imageRow);
    column()->insertSpacing(2, -kImageOverlap);

    if (drawer) {
        m_imageHolder->setDrawer(drawer);
        m_imageHolder->setFixedHeight(drawer->sizeHint().height());
        m_imageHolder->update();
    }
}

XImageSlider::~XImageSlider() = default;

} // namespace VL
