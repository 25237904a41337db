/*
 * Builds a frameless modal dialog from an optional banner, version and notice texts, and two
 * buttons that open the application's home and support pages in the desktop's browser. The
 * constructor sets only modality and style; the widgets appear when buildPage is called, which
 * takes its content from bannerPixmap, versionText and noticeText. Resize and show events keep an
 * optional cover widget as large as the dialog.
 */
#include "GenericAboutDlg.h"

#include "PreferencesDlg.h"
#include "VLApplication.h"
#include "VLBaseApp.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace VL {

namespace {

    QString homePage() { return QString::fromLocal8Bit(appInstance()->getHomePage()); }
    QString supportPage() { return QString::fromLocal8Bit(appInstance()->getSupportPage()); }

} // namespace

QString VL_AboutButtonStyleSheet()
{
    // The colours come last because, between rules of equal specificity, the later one wins.
    return VL_DialogButtonStyleSheet()
        + QStringLiteral("QPushButton { color: #3f3f3f; }QPushButton:hover, "
                         "QPushButton:checked { color: #2f2f2f; }");
}

GenericAboutDlg::GenericAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint)
{
    setModal(true);
    // The framework's look of the dialog, by class name (which subclasses share).
    setStyleSheet(QStringLiteral(
        "VL--GenericAboutDlg { background: #c8c8b8; border: 1px solid transparent; margin: 0px; }"
        "VL--GenericAboutDlg > QLabel { color: #303030; font: bold 10px; }"));
}

GenericAboutDlg::~GenericAboutDlg() = default;

// These defaults give a page without a banner label; the version and notice labels are still
// added.
QPixmap GenericAboutDlg::bannerPixmap() { return {}; }
QString GenericAboutDlg::noticeText() { return {}; }
QString GenericAboutDlg::versionText() { return {}; }

// Call once per dialog: Qt refuses a second layout on a widget that already has one.
void GenericAboutDlg::buildPage()
{
    m_banner = bannerPixmap();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    if (!m_banner.isNull()) {
        m_bannerLabel = new QLabel;
        m_bannerLabel->setPixmap(m_banner);
        outer->addWidget(m_bannerLabel);
    }
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(8, 8, 8, 8);
    inner->addWidget(new QLabel(tr("Version ") + versionText()), 0, Qt::AlignLeft);
    inner->addWidget(new QLabel(noticeText()), 0, Qt::AlignLeft);

    QString style = VL_AboutButtonStyleSheet();
    // A 400-pixel banner leaves 384 inside the inner margins; the 370 set here is content width,
    // leaving 14 for padding and borders.
    if (!m_banner.isNull())
        style += QStringLiteral("QPushButton { width: %1px; }").arg(m_banner.width() - 30);
    auto* website = new QPushButton(tr("Our &website: %1").arg(homePage()));
    website->setObjectName(QStringLiteral("lightStyleWidget"));
    website->setStyleSheet(style);
    connect(website, &QPushButton::clicked, this, &GenericAboutDlg::gotoWebsite);
    auto* contact = new QPushButton(tr("&Contact us"));
    contact->setObjectName(QStringLiteral("lightStyleWidget"));
    contact->setStyleSheet(style);
    connect(contact, &QPushButton::clicked, this, &GenericAboutDlg::contactUs);

    inner->addSpacing(5);
    inner->addWidget(website);
    inner->addWidget(contact);
    // The inner labels and buttons have no parent until this call hands them to the dialog, which
    // then deletes them.
    outer->addLayout(inner);
}

int GenericAboutDlg::exec() { return QDialog::exec(); }

// An address the desktop cannot open is ignored.
void GenericAboutDlg::gotoWebsite() { QDesktopServices::openUrl(QUrl(homePage())); }
void GenericAboutDlg::contactUs() { QDesktopServices::openUrl(QUrl(supportPage())); }

void GenericAboutDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    coverAll();
}

void GenericAboutDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    coverAll();
}

void GenericAboutDlg::coverAll()
{
    // Without a cover this does nothing.
    if (m_cover)
        m_cover->setGeometry(0, 0, width(), height());
}

} // namespace VL
