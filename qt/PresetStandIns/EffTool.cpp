/*
 * Builds a framed panel with its title held at the top by a stretch, and ignores row selections.
 */
#include "EffTool.h"

#include <QLabel>
#include <QVBoxLayout>

namespace VL {

EffTool::EffTool(QWidget* parent, const VLPluginMainWndParams&)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("effTool"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Galleries"), this));
    layout->addStretch();
}

void EffTool::setCurrentRow(int) { }

} // namespace VL
