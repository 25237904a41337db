/*
 * Shows the logo as a rich-text link to the application's home page, with empty space kept below
 * it.
 */
#include "BannerLogoFrameOX.h"

#include "VLApplication.h"

#include <QLabel>
#include <QVBoxLayout>

namespace VL {

namespace {

    // An absent application or page gives an empty string, so the logo still appears, with an
    // empty link target.
    QString homePage()
    {
        Application* app = VL_GetApplication();
        const char* page = app ? app->getHomePage() : nullptr;
        return page ? QString::fromUtf8(page) : QString();
    }

} // namespace

BannerLogoFrameOX::BannerLogoFrameOX(QWidget* parent, void* companion, int bottomSpacing)
    : VLFrame(parent)
{
    setFrameType(Banner);
    setCompanion(companion);

    const QString address = homePage();
    m_logo = new QLabel(this);
    // Both values go into one arg() call, so a "%20" in the address is not taken for a
    // placeholder, as it could be with chained calls.
    m_logo->setObjectName(QStringLiteral("logoLabel"));
    // The address is quoted: unquoted, the slash that ends it would close the tag.
    m_logo->setText(QStringLiteral("<a href=\"%1\"><img src=\"%2\"></a>")
                        .arg(address.toHtmlEscaped(), QStringLiteral(":/images/ox_logo.png")));
    m_logo->setOpenExternalLinks(true);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setToolTip(tr("Visit our web-site: %1").arg(address));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_logo, 1);
    layout->addStretch(0);
    layout->addSpacing(bottomSpacing);

    setStyleSheet(QStringLiteral("VL--BannerLogoFrameOX { padding: -2px; }"
                                 "VL--BannerLogoFrameOX QLabel { background: #383838; }"));
}

BannerLogoFrameOX::~BannerLogoFrameOX() = default;

// CentralWidget adds the header height to this 50 and passes the same height as bottomSpacing: at
// 36 the frame is 86 high and the logo keeps 50.
QSize BannerLogoFrameOX::sizeHint() const { return { 200, 50 }; }

} // namespace VL
