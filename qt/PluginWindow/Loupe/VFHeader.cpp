/*
 * Builds a header row whose switch and two labels stand for one state, loupe mode. A user's flip
 * runs from the switch through toggleViewfinder to viewFinderToggled; a mode set elsewhere comes
 * back through updateSwitcher.
 */
#include "VFHeader.h"

#include "StyledTextWidget.h"
#include "Switcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace VL {

VFHeader::VFHeader(QWidget* parent)
    : HeaderFrame(parent)
{
    QHBoxLayout* row = createLayout();
    row->addSpacing(10);
    auto* eye = new QLabel(this);
    eye->setObjectName(QStringLiteral("eye"));
    eye->setPixmap(QPixmap(QStringLiteral(":/images/eye.png")));
    row->addWidget(eye);
    row->addSpacing(12);
    m_viewfinderLabel = new StyledTextWidget(tr("Viewfinder"), this);
    row->addWidget(m_viewfinderLabel);
    row->addSpacing(5);
    m_switcher = new Switcher(this);
    m_switcher->setToolTip(tr("Click to switch between the Viewfinder and Loupe"));
    row->addWidget(m_switcher);
    row->addSpacing(5);
    m_loupeLabel = new StyledTextWidget(tr("Loupe"), this);
    row->addWidget(m_loupeLabel);
    row->addStretch();

    connect(m_switcher, &Switcher::toggled, this, &VFHeader::toggleViewfinder);
    // The signal also feeds the switch, so a direct call to toggleViewfinder moves it too.
    connect(this, &VFHeader::viewFinderToggled, m_switcher, &Switcher::setChecked);
}

VFHeader::~VFHeader() = default;

// With loupe true the Loupe label is enabled and the Viewfinder label disabled; false swaps them.
void VFHeader::updateSwitcher(bool loupe)
{
    m_switcher->setChecked(loupe);
    m_viewfinderLabel->setEnabled(!loupe);
    m_loupeLabel->setEnabled(loupe);
}

void VFHeader::toggleViewfinder(bool loupe) { emit viewFinderToggled(loupe); }

} // namespace VL
