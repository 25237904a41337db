#pragma once
// The framework's About dialog: frameless and modal, an optional banner picture, a version
// line, a notice line and two buttons that open the application's home and support pages.
// The picture and the texts come from virtual operations a product's dialog overrides; the
// page is built by `buildPage`, which the creator calls once after construction.

#include <QDialog>
#include <QPixmap>

class QLabel;

namespace VL {

/// The style of the dialog's two buttons.
QString VL_AboutButtonStyleSheet();

/// GUI thread only.
class GenericAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit GenericAboutDlg(QWidget* parent = nullptr);
    ~GenericAboutDlg() override;

    /// Builds the page from the banner and the two texts.
    virtual void buildPage();
    /// The banner; the base has none.
    virtual QPixmap bannerPixmap();
    /// The notice line; the base's is null.
    virtual QString noticeText();
    /// What follows "Version "; the base's is null.
    virtual QString versionText();

    /// The label showing the banner; null when there is no banner.
    QLabel* bannerLabel() const { return m_bannerLabel; }
    /// A widget kept over the whole dialog; null unless a subclass sets one.
    void setCoverWidget(QWidget* cover) { m_cover = cover; }

public slots:
    int exec() override;
    /// Opens the application's home page.
    void gotoWebsite();
    /// Opens the application's support page.
    void contactUs();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void coverAll();

    QWidget* m_cover = nullptr;
    QPixmap m_banner;
    QLabel* m_bannerLabel = nullptr;
};

} // namespace VL
