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
    // The cache keeps its own copy of the name: a literal's text lives in the plug-in
    // module, which may be unloaded while the process's cache lives on.
    QPixmapCache::insert(QString(fileName.constData(), fileName.size()), pixmap);
    return pixmap;
}

} // namespace VL
