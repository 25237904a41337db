#pragma once
// Image files in and out of host documents through Qt's image I/O (PNG, JPEG, TIFF and any other
// format Qt reads or writes). A file's pixels are taken as sRGB and converted into the document's
// mode with the host's own conversions (OXHostColor.h); 16-bit files are read and PNG and TIFF
// written at 16 bits per channel (file 0..65535 <-> document 0..32768). An alpha channel becomes
// the transparency plane (Qt writes 8-bit TIFF transparency premultiplied, so there the colour of
// a nearly transparent pixel keeps only the precision its alpha leaves; PNG keeps it whole).
// Files are read and written as OXHostFiles.h says: a failed write leaves no file behind and an
// existing file untouched, links are written through, devices and FIFOs straight into. Functions
// report failures through their `error` text, which names the file and the reason.

#include "OXHostDocument.h"

#include <QImage>
#include <QString>

#include <optional>

/// The document of an image: `depth` 8 or 16, or 0 for the image's own depth (16 for 16-bit
/// formats, else 8).
std::optional<OXHostDocument> oxhostDocumentFromImage(
    const QImage& image, OXHostMode mode, int depth, QString& error);
/// The image of a document: grey at 8 or 16 bits without transparency, RGB(A) otherwise.
QImage oxhostImageFromDocument(const OXHostDocument& document);

/// Why a width x height document of `mode` cannot be held here, or empty: its samples need more
/// than the machine's physical memory.
[[nodiscard]] QString oxhostDocumentSizeProblem(
    int width, int height, OXHostMode mode, bool transparency);
/// A document as the constructor makes it, or why not (its size first, then a failed
/// allocation).
std::optional<OXHostDocument> oxhostMakeDocument(
    OXHostMode mode, int depth, int width, int height, bool transparency, QString& error);

/// Reads images of any size the machine's memory holds (Qt's own limit is 128 MB of pixels).
std::optional<OXHostDocument> oxhostReadDocument(
    const QString& path, OXHostMode mode, int depth, QString& error);
/// An 8-bit selection mask of exactly width x height pixels (grey values; colour files are
/// taken as grey).
std::optional<std::vector<uint8_t>> oxhostReadMask(
    const QString& path, int width, int height, QString& error);
/// The image format an output at `path` is written in: its name's suffix, or PNG for a device or
/// FIFO named without one (/dev/null, /dev/stdout); empty when no format writes it.
QByteArray oxhostOutputFormat(const QString& path);
/// The format comes from oxhostOutputFormat.
bool oxhostWriteDocument(const OXHostDocument& document, const QString& path, QString& error);
