#pragma once
// Reading a whole file that a user or another program may have replaced with
// something hostile: a pipe (which would block the reader for ever), a device such as
// /dev/zero (which never ends), a socket, or simply a file far larger than anything
// of its kind. Every file the programs read whole goes through here.
//
// Only regular files are read (and the program's own resources, ":/...");
// symbolic links are followed to what they name; the
// file is opened without blocking and read only up to a limit fitting its kind. A
// refused file is reported like a damaged one: callers show the same alert or answer
// the same error, and never write over it.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace SafeFile {

// Upper bounds per kind of file, far above any real one.
constexpr qint64 kLibraryLimit = qint64(1) << 30;        // the library (29 MB holds 10,000 movies)
constexpr qint64 kPropertyListLimit = qint64(64) << 20;  // defaults, metadata lists, styles, string tables
constexpr qint64 kJobListLimit = qint64(256) << 20;      // conversion job lists (subtitles ride along)
constexpr qint64 kTextLimit = qint64(32) << 20;          // subtitle files, chapter lists
constexpr qint64 kDocumentLimit = qint64(256) << 20;     // book documents and their parts

struct ReadResult {
    QByteArray bytes;
    QString error;             // empty on success; names the file and the reason
    bool fileMissing = false;  // nothing at that path (as opposed to unreadable)
    bool ok() const { return error.isEmpty(); }
};

// The whole contents of the regular file at `path`, at most `limit` bytes long.
ReadResult read(const QString& path, qint64 limit);

// The regular file at `path` opened for reading, as `read` opens it (never a pipe or a
// device, and never waiting on one); null when refused, with the reason in `error`.
// For readers that stream a file instead of taking it whole (pictures); the file
// answers `path` as its name.
std::unique_ptr<QFile> openRegular(const QString& path, QString* error = nullptr);

// Whether `path` names a regular file (following symbolic links) that exists.
bool isRegularFile(const QString& path);

// The symbolic link at `path` or at a folder above it that leads nowhere (a drive not
// connected, a folder moved away), or empty when there is none: what stands at such a
// path is not missing but out of reach, and nothing is to be made in its place.
QString linkLeadingNowhere(const QString& path);

}  // namespace SafeFile
