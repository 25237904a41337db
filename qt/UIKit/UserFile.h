#pragma once
// Opening the files a user's folders and settings hold (presets, galleries, palettes, patterns,
// the settings store) for reading. Whatever stands at such a path costs no hang and no unbounded
// read: only a regular file, links followed, is opened, never with an open that can block (a
// pipe's open waits for a writer, a device's may do anything), and a file over the caller's
// size limit is refused unread. Reasons are translated sentences for the user.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <limits>

class QIODevice;

namespace VL {

/// Preset, gallery, panel preset, gradient and palette files and the settings store hold a few
/// tens of kilobytes; a file over this many bytes is no such file and is refused unread.
constexpr qint64 kMaxUserDocumentBytes = qint64(64) * 1024 * 1024;
/// For files whose own header bounds what is read (native patterns legitimately reach
/// gigabytes): only the kind of file is checked.
constexpr qint64 kUnlimitedUserFileBytes = std::numeric_limits<qint64>::max();

/// A file opened through `openUserFile`: opened from a descriptor, it keeps answering its name
/// (a plain QFile opened from a descriptor forgets it). Any thread; one object per thread.
class UserFile : public QFile {
public:
    explicit UserFile(const QString& path);
    QString fileName() const override;

private:
    QString m_path;
};

/// Why the file at `path` may not be read, translated; empty when it is a regular file (links
/// followed) of at most `maxBytes` bytes. Checks the path, then opens it without blocking and
/// checks the opened descriptor, then closes it: for files that another reader opens by
/// name itself (QSettings). A missing file is refused too ("does not exist").
[[nodiscard]] QString userFileRefusal(const QString& path, qint64 maxBytes = kMaxUserDocumentBytes);

/// The one way a user's file is opened for reading: opens `file` (not open yet, by its name)
/// read-only when it is a regular file of at most `maxBytes` bytes. Empty, or why not,
/// translated, with `file` left closed. A `UserFile` is opened from the checked descriptor, so
/// that nothing can be put in its place between the check and the open; a plain QFile (which
/// would forget its name) is opened by name after the check and refused when what it opened is
/// not what was checked, so that only a pipe put in its place in that instant could still make
/// it wait: the folder loads, the read ahead and the imports all pass a `UserFile`. Qt resource
/// paths (":/...") are opened as they are, with the size checked.
[[nodiscard]] QString openUserFile(QFile& file, qint64 maxBytes = kMaxUserDocumentBytes);

/// Reads what is left of an open device, at most `maxBytes` bytes: a device holding more (a
/// file grown since it was opened) is refused with the size reason and `bytes` left empty.
/// Empty, or why not, translated.
[[nodiscard]] QString readUserBytes(
    QIODevice& device, QByteArray& bytes, qint64 maxBytes = kMaxUserDocumentBytes);

/// `openUserFile` and `readUserBytes` of the file at `path`, closed again.
[[nodiscard]] QString readUserFile(
    const QString& path, QByteArray& bytes, qint64 maxBytes = kMaxUserDocumentBytes);

/// Why the file at `path` may not be replaced or written, translated: something that is there
/// (links followed) and is a pipe, a socket or a device, which a save would replace by a file
/// or write into. Empty when nothing is there, a regular file or a folder (which the writers
/// refuse themselves).
[[nodiscard]] QString userFileReplaceRefusal(const QString& path);

/// The reason given for a file over `maxBytes` bytes, translated.
QString userFileTooLargeReason(qint64 maxBytes);

} // namespace VL
