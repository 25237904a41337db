#include "VFTool.h"

#include "ImageLoupe.h"
#include "VFHeader.h"
#include "ViewFinder.h"

namespace VL {

VFTool::VFTool(QWidget* parent, VLDibView* view, ImageLoupe* loupe, VLPluginMainWndParams* params)
    : ToolFrame(parent)
{
    m_viewFinder = new ViewFinder(this, view, loupe, params);
    m_header = new VFHeader(this);
    setToolWidget(m_viewFinder);
    setHeaderWidget(m_header);
    connect(m_header, &VFHeader::viewFinderToggled, m_viewFinder, &ViewFinder::switchMode);
    connect(m_viewFinder, &ViewFinder::vfModeChanged, m_header, &VFHeader::updateSwitcher);
    layoutFrame(0, 0);
    // The window may have restored the loupe's mode before the tool was made.
    m_header->updateSwitcher(loupe->loupeMode() == ImageLoupe::Loupe);
}

VFTool::~VFTool() = default;

} // namespace VL
