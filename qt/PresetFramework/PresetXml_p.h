#pragma once
// Reading and writing whole preset documents. The DOM's own writer is not used: it neither
// writes the document type nor keeps the order of attributes from one run to the next, and
// preset files must come out byte for byte the same every time.

#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

namespace VL::PresetXml {

/// An empty document whose document type is named "VANTOREL_PRESET".
QDomDocument newDocument();

/// Writes `document` as UTF-8: the declaration, the document type when it has a name, then
/// its elements, one per line, indented by 4 spaces per level; an element holding only
/// text on one line. Attributes are written "enabled" or "version" first, the others in
/// name order. Characters that XML 1.0 cannot carry are left out, so the file always reads
/// back. False when the device takes fewer bytes.
bool write(const QDomDocument& document, QIODevice* device);

/// Documents nested deeper than this many elements are refused: the DOM's build takes time
/// quadratic in the depth, and the preset readers recurse once per level.
constexpr int kMaxDepth = 64;

/// Parses the whole device (opened read-only, and closed again, when it is not open) without
/// namespace processing. False, with `document` untouched and `failure` (when given) saying
/// why, translated, when it is no well-formed XML or is nested deeper than `kMaxDepth`
/// elements; the depth is checked by a streaming pass before the DOM is built.
bool parse(QIODevice* device, QDomDocument& document, QString* failure = nullptr);

/// One file read and parsed ahead of its preset: `parse`'s answer, document and failure.
struct ParsedFile {
    bool parsed = false;
    QDomDocument document;
    QString failure;
};

/// Reads and parses the files at `paths` on the helper threads, in any order; the result holds
/// them in the order given. A file that cannot be opened answers as `parse` does.
std::vector<ParsedFile> parseFiles(const QStringList& paths);

} // namespace VL::PresetXml
