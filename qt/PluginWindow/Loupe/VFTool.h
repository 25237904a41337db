#pragma once

#include "ToolFrame.h"

namespace VL {

class ImageLoupe;
class VFHeader;
class VLDibView;
class ViewFinder;
struct VLPluginMainWndParams;

/// The loupe panel under its header, as the side panel shows it. The view, the loupe and the
/// record belong to the main window and must outlive the tool. GUI thread only.
class VFTool : public ToolFrame {
    Q_OBJECT

public:
    VFTool(QWidget* parent, VLDibView* view, ImageLoupe* loupe, VLPluginMainWndParams* params);
    ~VFTool() override;

    VFHeader* header() const { return m_header; }
    ViewFinder* viewFinder() const { return m_viewFinder; }

private:
    VFHeader* m_header = nullptr;
    ViewFinder* m_viewFinder = nullptr;
};

} // namespace VL
