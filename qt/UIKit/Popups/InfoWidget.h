#pragma once

#include <QDialog>
#include <QPointer>

class QTextDocument;

namespace VL {

/// The translucent What's-This pop-up: a rich-text help page, 250 pixels wide, shown beside
/// the control it explains (its trigger). A press on the trigger while the page is open only
/// closes the page. GUI thread only.
class InfoWidget : public QDialog {
    Q_OBJECT

public:
    explicit InfoWidget(QWidget* parent = nullptr);
    ~InfoWidget() override;

    /// Loads the page (HTML) and wraps it at the pop-up's width.
    void setText(const QString& html);
    QTextDocument* document() const { return m_document; }

    QWidget* triggerWidget() const { return m_trigger; }
    void setTriggerWidget(QWidget* trigger) { m_trigger = trigger; }

    /// 250 wide; as high as the laid-out page, or 300 without a page.
    QSize sizeHint() const override;

public slots:
    int exec() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTextDocument* m_document;
    QPointer<QWidget> m_trigger;
};

} // namespace VL
