#include "PaletteSwatches.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace VL {

PaletteSwatches::PaletteSwatches(QWidget* parent)
    : QWidget(parent)
    , m_box(new QGroupBox(this))
{
    m_box->setFlat(true);
    m_box->setMinimumHeight(100);
    m_box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The group box's title space would leave a gap under the toolbar.
    column->addSpacing(-18);
    column->addWidget(m_box);
}

} // namespace VL
