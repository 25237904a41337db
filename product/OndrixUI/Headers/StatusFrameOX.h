#pragma once

#include "StatusFrame.h"

class QToolButton;

namespace VL {

struct VLPluginMainWndParams;
class VLDibView;

/// The product's status frame: Preferences and help, the background-light switch, the
/// guide-arrows button (G), the image and zoom read-outs, OK and CANCEL. The guide-arrows
/// button follows the current main window's `noviceModeUpdated(bool)` when the window has that
/// signal; pressing it stores the "Show guiding arrows" preference and switches the window's
/// novice mode. The image description is that of the host's document, read from the
/// application. A frame narrower than its read-outs shortens the description rather than
/// cutting it off; the label's tool tip then gives it whole. GUI thread only.
class StatusFrameOX : public StatusFrame {
    Q_OBJECT

public:
    /// `record` becomes the companion (the window's parameter record); `view` may be null.
    StatusFrameOX(QWidget* parent, VLDibView* view, VLPluginMainWndParams* record);
    ~StatusFrameOX() override;

    QToolButton* guideArrowsButton() const { return m_guideArrows; }
    /// The image description as the information label shows it: whole where the label is
    /// wide enough, else shortened in the middle, so that the size and the megapixels stay.
    QString shownInfoText() const;

public slots:
    /// Stores the preference in the record and the per-user store, then switches the main
    /// window's novice mode.
    void showGuidePointers(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// The source bitmap of the application the windows read (`VL_WindowApplication`).
    const DIBitmap* applicationSourceBitmap() const override;
    /// That application's document format as the host holds it: the status line names the
    /// user's colour model and depth, not the RGB the product renders a CMYK document in.
    PixelFormat* applicationDocumentFormat() const override;

private:
    QToolButton* m_guideArrows = nullptr;
};

} // namespace VL
