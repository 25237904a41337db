/*
 * Joins a galleries header and a galleries frame into one tool: clicks go from header to frame,
 * the frame's updates come back to set the header's buttons, and its selection leaves as
 * effectSelected.
 */
#include "EffTool.h"

#include "EffFrame.h"
#include "EffHeader.h"

namespace VL {

EffTool::EffTool(QWidget* parent)
    : ToolFrame(parent)
{
    auto* frame = new EffFrame(this);
    auto* header = new EffHeader(this);
    setToolWidget(frame);
    setHeaderWidget(header);

    connect(header, &EffHeader::moveUpClicked, frame, &EffFrame::moveUp);
    connect(header, &EffHeader::moveDownClicked, frame, &EffFrame::moveDown);
    connect(header, &EffHeader::addEffectClicked, frame, &EffFrame::addEffect);
    connect(header, &EffHeader::editEffectClicked, frame, &EffFrame::editEffect);
    connect(header, &EffHeader::removeEffectClicked, frame, &EffFrame::removeEffect);
    connect(frame, &EffFrame::frameUpdated, header, &EffHeader::updateFrame);
    connect(frame, &EffFrame::selectionChanged, this, &EffTool::effectSelected);

    // Comes after the connections, so that the header and effectSelected hear of this first
    // selection.
    selectEffect(0);
    layoutFrame(0, 0);
}

EffHeader* EffTool::header() const { return static_cast<EffHeader*>(headerWidget()); }

EffFrame* EffTool::frame() const { return static_cast<EffFrame*>(toolWidget()); }

void EffTool::selectEffect(int row)
{
    // Does nothing when the tool widget is not an EffFrame.
    if (auto* frame = qobject_cast<EffFrame*>(toolWidget()))
        frame->selectEffect(row);
}

} // namespace VL
