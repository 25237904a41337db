#pragma once
// Reading and writing whole preset documents. The DOM's own writer is not used: it neither
// writes the document type nor keeps the order of attributes from one run to the next, and
// preset files must come out byte for byte the same every time.

#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class QIODevice;

namespace VL::PresetXml {

/// An empty document whose document type is named "VANTOREL_PRESET".
QDomDocument newDocument();

/// Writes `document` as UTF-8: the declaration, the document type when it has a name, then
/// its elements, one per line, indented by 4 spaces per level; an element holding only
/// text on one line. Attributes are written "enabled" or "version" first, the others in
/// name order. Characters that XML 1.0 cannot carry are left out, so the file always reads
/// back. False, writing nothing, for a document nested deeper than `kMaxDepth` elements, which
/// would not read back; false when the device takes fewer bytes.
[[nodiscard]] bool write(const QDomDocument& document, QIODevice* device);

/// Documents nested deeper than this many elements are refused: the DOM's build takes time
/// quadratic in the depth, and the preset readers recurse once per level.
constexpr int kMaxDepth = 64;
/// Elements with more attributes than this are refused: the XML reader compares each
/// attribute of an element with every other one. Preset files hold two at most.
constexpr int kMaxAttributes = 64;

/// Parses the whole device (opened read-only, and closed again, when it is not open; a file
/// through `openUserFile`) without namespace processing. False, with `document` untouched and
/// `failure` (when given) saying why, translated, when the file is no regular file or holds
/// more than `kMaxUserDocumentBytes` (refused unread), or the device holds more than that (read
/// no further), or it is no well-formed XML, is nested deeper than `kMaxDepth` elements, has an
/// element with more than `kMaxAttributes` attributes, declares entities of its own (preset
/// files never do; their expansion is unbounded) or has a document type with any other
/// declaration (attribute lists add their defaults to every element, unbounded as well). A
/// document type without internal subset loads. Before the DOM is built, a linear scan of the
/// markup checks the attributes and declarations, then a streaming pass that reads as
/// the DOM's build reads checks the depth; an error there refuses the document.
[[nodiscard]] bool parse(QIODevice* device, QDomDocument& document, QString* failure = nullptr);
/// `parse` of bytes read already.
[[nodiscard]] bool parseBytes(
    const QByteArray& bytes, QDomDocument& document, QString* failure = nullptr);

/// One file read and parsed ahead of its preset: `parse`'s answer, document and failure.
struct ParsedFile {
    bool parsed = false;
    QDomDocument document;
    QString failure;
};

/// Reads and parses the files at `paths` on the helper threads, in any order; the result holds
/// them in the order given. A file that cannot be opened answers as `parse` does.
std::vector<ParsedFile> parseFiles(const QStringList& paths);

/// Files read and parsed on a thread of its own while the caller builds what comes before
/// their use (a window reads its galleries while it makes its panels). `take` hands them over
/// once; `discard` gives their documents back, to be torn down on that thread, since a DOM's
/// teardown takes as long as a good part of its parse. The destructor waits for the thread.
class ParseAhead {
public:
    explicit ParseAhead(const QStringList& paths);
    ~ParseAhead();
    ParseAhead(const ParseAhead&) = delete;
    ParseAhead& operator=(const ParseAhead&) = delete;

    /// Returns once every file is read and parsed (or the read ahead was stopped).
    void waitParsed();
    /// What `parseFiles(paths)` answers now: waits for the thread, then takes each file read
    /// ahead whose bytes are still those on disk (by their digest) as it was parsed there; any
    /// other file (not read ahead, changed or unreadable since, or every file after the first
    /// `take`) is read and parsed here.
    std::vector<ParsedFile> take(const QStringList& paths);
    /// Documents no longer needed, destroyed on the thread; destroyed here when it has ended.
    void discard(std::vector<ParsedFile> files);

private:
    struct File {
        QString path;
        /// The SHA-256 of the bytes parsed into `parsed`, so that a file of any size is told
        /// unchanged without keeping its bytes; empty for a file not read.
        QByteArray digest;
        ParsedFile parsed;
    };
    void run();

    std::vector<File> m_files;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_parsed = false;
    bool m_taken = false;
    bool m_ending = false;
    std::vector<ParsedFile> m_discarded;
    std::thread m_thread;
};

} // namespace VL::PresetXml
