#pragma once
// The host's files read and written with the reason of a failure in words a user can act on: a
// missing file is told from one that cannot be read (permissions, an input/output error), a
// folder from a file, a full disk from other write errors. Reasons are bare ("no such file"); the
// callers put "cannot read PATH: " or "cannot write PATH: " before them.
//
// An output that is a regular file, or nothing yet, is replaced by a new file made in the same
// folder and renamed over it once all of it is written: a failed write leaves neither a
// half-written file nor a stray one, and an old file untouched. A symbolic link is written
// through: the file at its end is replaced and the link stays a link; a dangling link gets the
// file it names when that file's folder exists. A character device (/dev/null, a terminal) or a
// FIFO is written straight through, never replaced; a block device or a socket is refused. A
// name of one of this process's open descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is
// written through that descriptor, whatever it is open on (a file the shell redirected it to, a
// pipe): the file is neither replaced nor reopened, so that it keeps the shell's position and
// appending.

#include <QByteArray>
#include <QString>

#include <optional>

/// A failed call's errno in words.
QString oxhostErrnoReason(int error);

/// Why `path` is no file `oxhost` reads (links followed): a FIFO, whose open waits for a writer,
/// a device, which may be read without end, a socket or a folder. Empty for a regular file, and
/// for a path that cannot be looked at, whose reader then says why.
[[nodiscard]] QString oxhostInputKindProblem(const QString& path);
/// Why `path` cannot be read, or empty when all of it reads. A FIFO is opened without waiting for
/// a writer and not read.
[[nodiscard]] QString oxhostReadProblem(const QString& path);
/// The largest file `oxhostReadFile` reads: a recorded descriptor holds a few kilobytes.
constexpr qint64 kOXHostMaxReadBytes = qint64(64) * 1024 * 1024;
/// The whole of a small regular file, or nothing with `reason` set: what is no regular file
/// (`oxhostInputKindProblem`) or holds more than `kOXHostMaxReadBytes` is refused unread.
std::optional<QByteArray> oxhostReadFile(const QString& path, QString& reason);

/// How an output is written.
struct OXHostWriteTarget {
    bool direct = false; ///< straight through a device or FIFO; else by replacing `path`
    QString path; ///< the file replaced, links resolved; the path as given for a direct write
    int descriptor = -1; ///< a direct write through this open descriptor of the process
};
/// How an output at `path` is written, or nothing with `reason` set. Opens nothing: a FIFO would
/// wait for its reader.
std::optional<OXHostWriteTarget> oxhostWriteTarget(const QString& path, QString& reason);

/// Writes `contents` to the file at `path`. False with `error` set to "cannot write PATH: reason"
/// when anything fails.
bool oxhostWriteFile(const QString& path, const QByteArray& contents, QString& error);
