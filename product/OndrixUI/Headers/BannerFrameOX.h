#pragma once

#include "VLFrame.h"

namespace VL {

struct VLPluginMainWndParams;
class UndoRedoCtrl;
class VLDibView;

/// The banner strip across the top of the product window, with the undo and redo buttons
/// over the current main window's settings history; an undo or redo makes the window announce
/// `commandSettingsUpdated()`, so that every panel reads its group back. As high as the
/// record's header height. GUI thread only.
class BannerFrameOX : public VLFrame {
    Q_OBJECT

public:
    /// `record` becomes the companion and gives the height (without one, the current window's
    /// record does); it must outlive the banner.
    BannerFrameOX(QWidget* parent, VLPluginMainWndParams* record);
    ~BannerFrameOX() override;

    UndoRedoCtrl* undoRedo() const { return m_undoRedo; }

public slots:
    /// The view's state changes leave the banner as it is.
    void updateFrame(VL::VLDibView* view, bool running);

private:
    UndoRedoCtrl* m_undoRedo = nullptr;
};

} // namespace VL
