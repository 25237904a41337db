#pragma once

#include <QPixmap>
#include <QString>

namespace VL {

/// The pixmap of an image file (usually ":/images/..."), read once, dithered, and kept in
/// QPixmapCache under a copy of the file name (the cache is Qt's and may outlive the module
/// that named the file). A file that cannot be read gives a null pixmap and caches nothing.
/// GUI thread only.
QPixmap VL_LoadCachedPixmap(const QString& fileName);

} // namespace VL
