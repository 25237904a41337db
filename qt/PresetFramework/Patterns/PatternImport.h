#pragma once
// Foreign files as colour patterns: GIMP pattern files (".pat", version 1) and images.
// Each reader gives a new pattern (the caller owns it) with a fresh id and the file's name,
// or null with the reason, translated, in `why` when it is given. Header sizes are checked
// against the bytes left on the device before anything is allocated. No function here
// throws or takes a lock; images are decoded on the calling thread.

#include <QList>
#include <QString>

class QFile;
class QIODevice;

namespace VL {

class VLColorPattern;

/// The patterns of a ".pat" file: empty for a file shorter than 4 bytes or one holding
/// Photoshop patterns ("8BPT"), else the GIMP pattern when it reads.
QList<VLColorPattern*> importPatFile(QIODevice* device, QString* why = nullptr);

/// Photoshop pattern files are recognised but not read: always empty.
QList<VLColorPattern*> readPhotoshopPatterns(QIODevice* device, QString* why = nullptr);

/// A GIMP pattern file, version 1: grey, grey and alpha, RGB or RGBA at 8 bits.
VLColorPattern* readGimpPattern(QIODevice* device, QString* why = nullptr);

/// An image file, its format told by its contents, named after the file's base name. Grey
/// and 16-bit images are read (16-bit ones through 8 bits); colour-indexed images are not.
VLColorPattern* readImagePattern(QFile* file, QString* why = nullptr);

} // namespace VL
