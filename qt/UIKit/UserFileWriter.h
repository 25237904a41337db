#pragma once
// Writing the files of a user's folders (presets, galleries, panel presets, palettes, patterns,
// gradients, the built-ins' copies and their pending list) so that the file's name holds either
// the old file or every byte of the new one. The bytes go to a new file beside it, unbuffered
// (a write that fails shows at that write, not at a later flush whose error is lost); it is then
// flushed to the disk (fsync) and closed, each checked, and only then renamed over the old one.
// Any failure on the way (a full disk, a quota, an input/output error) removes the new file and
// leaves the old one as it was. Reasons are translated sentences for the user. Any thread; one
// writer per file.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <sys/types.h>

namespace VL {

/// The calls a writer makes on its new file's descriptor. The system's by default; a test puts
/// one in place that fails where a full disk would (`install`).
class UserFileCalls {
public:
    virtual ~UserFileCalls() = default;
    /// As ::write: the bytes taken, or -1 with errno set.
    virtual ssize_t write(int fd, const char* data, size_t size);
    /// As ::fsync: 0, or -1 with errno set.
    virtual int sync(int fd);
    /// As ::close: 0, or -1 with errno set.
    virtual int close(int fd);

    /// Makes `calls` (null: the system's) the calls of every writer opened from now on, until
    /// another is installed; returns the one it replaces. For tests; `calls` must outlive its
    /// writers.
    static UserFileCalls* install(UserFileCalls* calls);
};

/// A device over the new file of `path`: `open` makes it beside the file (links followed: the
/// file at their end is replaced and a link stays a link), what is written goes to it at once,
/// and `commit` puts it in the file's place. One neither committed nor cancelled is cancelled
/// when destroyed. A write that fails keeps failing; its reason is given by `commit`.
class UserFileWriter : public QIODevice {
public:
    explicit UserFileWriter(const QString& path);
    ~UserFileWriter() override;
    UserFileWriter(const UserFileWriter&) = delete;
    UserFileWriter& operator=(const UserFileWriter&) = delete;

    /// Makes the new file. Empty, or why not ("«file»: reason" is left to the caller). A pipe,
    /// a socket or a device at `path` is refused: a save never replaces one nor writes into it.
    [[nodiscard]] QString open();
    /// Flushes the new file to the disk, closes it and renames it over the file. Empty, or why
    /// the file was left as it was (the first failure of a write, the flush, the close or the
    /// rename); the new file is gone either way.
    [[nodiscard]] QString commit();
    /// Removes the new file; the file stays as it was.
    void cancel();

    /// Whether a write failed; `commit` then says why.
    bool writeFailed() const { return m_error != 0; }
    /// The file written, as given.
    QString fileName() const { return m_path; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    QString fail(int error);

    QString m_path;
    QByteArray m_target; ///< where the new file goes: `m_path` with its links followed
    QByteArray m_temporary; ///< the new file while it is written
    UserFileCalls* m_calls = nullptr;
    int m_fd = -1;
    int m_error = 0; ///< the errno of the first failed write
};

/// Writes `bytes` as the file at `path` through a `UserFileWriter`. Empty, or why the file was
/// left as it was, translated.
[[nodiscard]] QString writeUserFile(const QString& path, const QByteArray& bytes);

} // namespace VL
