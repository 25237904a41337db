#include "InfoWidget.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>

namespace VL {

namespace {

    constexpr int kPageWidth = 250;
    constexpr int kEmptyPageHeight = 300;

} // namespace

InfoWidget::InfoWidget(QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_document(new QTextDocument(this))
{
    setModal(false);
    setWindowOpacity(0.9);
}

InfoWidget::~InfoWidget() = default;

void InfoWidget::setText(const QString& html)
{
    m_document->setHtml(html);
    m_document->setTextWidth(sizeHint().width());
    updateGeometry();
}

QSize InfoWidget::sizeHint() const
{
    if (m_document->isEmpty())
        return { kPageWidth, kEmptyPageHeight };
    return { kPageWidth, static_cast<int>(m_document->documentLayout()->documentSize().height()) };
}

int InfoWidget::exec() { return QDialog::exec(); }

void InfoWidget::mousePressEvent(QMouseEvent* event)
{
    // A press on the trigger closes the page and is not replayed to the trigger, which
    // would open it again; other outside presses reach their widget.
    const bool onTrigger = m_trigger
        && QRect(m_trigger->mapToGlobal(QPoint(0, 0)), m_trigger->size())
               .contains(event->globalPosition().toPoint());
    setAttribute(Qt::WA_NoMouseReplay, onTrigger);
    QDialog::mousePressEvent(event);
}

void InfoWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A dark backing under the page keeps its light text legible whatever the sheet gives
    // the dialog.
    painter.fillRect(rect(), QColor(78, 78, 78, 225));
    QAbstractTextDocumentLayout::PaintContext context;
    context.cursorPosition = -1;
    context.clip = QRectF(0, 0, width(), height());
    context.palette = palette();
    context.palette.setBrush(QPalette::All, QPalette::Text, QColor(205, 205, 192));
    m_document->documentLayout()->draw(&painter, context);
}

} // namespace VL
