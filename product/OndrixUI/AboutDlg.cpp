#include "AboutDlg.h"

#include "VLApplication.h"
#include "VLBaseApp.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace VL {

namespace {

    QString appText(const char* text) { return text ? QString::fromLocal8Bit(text) : QString(); }

} // namespace

AboutDlg::AboutDlg(QWidget* parent)
    : GenericAboutDlg(parent)
{
}

AboutDlg::~AboutDlg() = default;

void AboutDlg::buildPage()
{
    GenericAboutDlg::buildPage();
    QLabel* banner = bannerLabel();
    if (!banner)
        return;
    // The buttons are as wide as the banner says, and a style sheet's paddings and borders add
    // to that width: the page would grow wider than its banner, which then ends short of the
    // dialog's right edge. They take the width the banner leaves them instead.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        QSizePolicy policy = button->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        button->setSizePolicy(policy);
    }
    // The banner's place is known once the page is laid out.
    layout()->activate();
    auto* version = new QLabel(appText(appInstance()->getVersion(false)), this);
    version->setStyleSheet(QStringLiteral("QLabel { color: #b0b0c8; font: bold 30px \"Arial\";} "));
    version->adjustSize();
    version->move(banner->pos() + QPoint(295, 110));
}

QPixmap AboutDlg::bannerPixmap() { return QPixmap(QStringLiteral(":/images/ox_about_banner.png")); }

QString AboutDlg::noticeText() { return appText(appInstance()->getLegalNotice()); }

QString AboutDlg::versionText()
{
    return appText(appInstance()->getVersion(true)) + QStringLiteral(" x64");
}

} // namespace VL
