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
    // The cache outlives the module, and a name built from a string literal shares the
    // module's read-only data: the key gets characters of its own.
    QPixmapCache::insert(QString(fileName.constData(), fileName.size()), pixmap);
    return pixmap;
}

} // namespace VL
