#pragma once
// The pattern preset file (".ptn"): a 52-byte header of unsigned 32-bit big-endian words
// (".PTN", header size 52, the three text lengths, version 1, width, height, 16 bits per
// channel, the 16-byte id in QUuid memory order), the name, author and description as UTF-8
// without terminators, then the pattern's 16-bit image: rows of width x 8 bytes, each pixel
// red, green, blue, alpha as little-endian values 0..32768, not premultiplied.
//
// Readers refuse before they allocate anything the file cannot hold: the texts and pixels
// the header announces must fit in the bytes left on the device. A refusal leaves the
// reason, translated, in `why` when it is given. Channels above the 16-bit full scale read
// as 32768. No function here throws or takes a lock.

#include <QString>

class QIODevice;

namespace VL {

class VLColorPattern;

/// The reader's words for its refusals; texts in the context "PatternPreset".
QString VL_PatternText(const char* text);

/// Bytes that can still be read from the device: what is left of a random-access device,
/// what is buffered of a sequential one.
qint64 VL_BytesLeft(QIODevice* device);

/// Reads `n` bytes as UTF-8 (a leading byte-order mark skipped); a null text when fewer than
/// `n` bytes came. Never allocates more than the device holds.
QString readUtf8Text(QIODevice* device, qint64 n);

/// A new pattern read from a ".ptn" device (the caller owns it), or null. `version` receives
/// the header's version word once the header was read. The pixels are read into memory of
/// the pattern's own, so that the file may change or shrink afterwards.
VLColorPattern* readPatternFile(QIODevice* device, int* version = nullptr, QString* why = nullptr);

/// Writes the pattern's 16-bit image with its texts and id (a fresh id in the file when the
/// pattern has none). False for a pattern without a valid 16-bit image of a pattern size, or
/// when the device took fewer bytes.
[[nodiscard]] bool writePatternFile(const VLColorPattern& pattern, QIODevice* device);

} // namespace VL
