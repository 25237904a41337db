#include "CachedPixmap.h"

#include <QImage>
#include <QPixmapCache>

namespace VL {

QPixmap VL_LoadCachedPixmap(const QString& fileName)
{
    QPixmap pixmap;
    if (QPixmapCache::find(fileName, &pixmap))
        return pixmap;
    const QImage image(fileName);
    if (image.isNull())
        return QPixmap();
    pixmap = QPixmap::fromImage(image, Qt::OrderedDither | Qt::OrderedAlphaDither);
    QPixmapCache::insert(fileName, pixmap);
    return pixmap;
}

} // namespace VL
