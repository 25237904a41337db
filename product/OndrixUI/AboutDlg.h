#pragma once
// The product's About window: the framework's About dialog with the product's banner, its
// rights notice and version, and the short version drawn large onto the banner.

#include "GenericAboutDlg.h"

namespace VL {

/// GUI thread only.
class AboutDlg : public GenericAboutDlg {
    Q_OBJECT

public:
    explicit AboutDlg(QWidget* parent = nullptr);
    ~AboutDlg() override;

    /// The base's page, then the short version over the banner (none without a banner).
    void buildPage() override;
    /// ":/images/ox_about_banner.png".
    QPixmap bannerPixmap() override;
    /// The application's rights notice.
    QString noticeText() override;
    /// The application's full version text and " x64".
    QString versionText() override;
};

} // namespace VL
