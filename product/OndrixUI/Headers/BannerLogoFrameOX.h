#pragma once

#include "VLFrame.h"

class QLabel;

namespace VL {

/// The product logo under the rendering panel: a link to the application's home page, which
/// a click opens in the system's browser. GUI thread only.
class BannerLogoFrameOX : public VLFrame {
    Q_OBJECT

public:
    /// `companion` is kept, not read; `bottomSpacing` pixels stay free below the logo.
    BannerLogoFrameOX(QWidget* parent, void* companion, int bottomSpacing);
    ~BannerLogoFrameOX() override;

    /// 200 x 50.
    QSize sizeHint() const override;

    QLabel* logoLabel() const { return m_logo; }

private:
    QLabel* m_logo = nullptr;
};

} // namespace VL
