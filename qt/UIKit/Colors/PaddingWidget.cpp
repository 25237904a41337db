#include "PaddingWidget.h"

#include "GlyphInk.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>

namespace VL {

PaddingWidget::PaddingWidget(QWidget* parent)
    : QWidget(parent)
{
}

void PaddingWidget::paintEvent(QPaintEvent* event)
{
    // The dark copy on a light ground.
    const bool dark = !VL_GlyphInk(this).isEmpty();
    // Not a literal: the process's cache keeps the key's text, which must not live in the
    // plug-in module's code, which may be unloaded before the cache.
    static const QString lightKey = QString::fromLatin1("Padding widget pixmap");
    static const QString darkKey = QString::fromLatin1("Padding widget pixmap, dark");
    const QString& key = dark ? darkKey : lightKey;
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture.load(dark ? QStringLiteral(":/images/padding_pat_dark.png")
                          : QStringLiteral(":/images/padding_pat.png"));
        // The cache may outlive this module: the key must not share the literal's data.
        if (!picture.isNull())
            QPixmapCache::insert(QString(key.constData(), key.size()), picture);
    }
    if (picture.isNull() || picture.height() + 10 >= height())
        return;
    QPainter painter(this);
    painter.setClipRect(event->rect());
    QRect target(QPoint(0, 0), picture.deviceIndependentSize().toSize());
    target.moveCenter(QPoint((width() - 1) / 2, (height() - 1) / 2));
    painter.drawPixmap(target.topLeft(), picture);
}

} // namespace VL
