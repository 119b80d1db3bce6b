#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

// Writes a whole file so that readers only ever see the old or the new contents:
// the bytes go to a temporary file in the same folder, are flushed to disk, and the
// temporary file is renamed over the target. On failure the target is untouched,
// the temporary file is removed and `error` (when given) says why.
//
// A file the user has made a symbolic link (a library kept in a synced folder) is
// written through the link: the temporary file goes beside the file the link leads
// to, and the rename replaces that file, so the link stays a link. A link that leads
// nowhere (a drive not mounted, a folder moved) is not written: nothing is created
// in its place or at the place it names, and the write fails saying so.
namespace AtomicFile {
// The file a write to `path` replaces: `path` itself, or the file a link at `path`
// leads to (through any chain of links). Empty, with `error`, for a link that leads
// nowhere or round in a circle.
QString writeTarget(const QString& path, QString* error = nullptr);

bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The same for contents made piece by piece, so a large file never has to sit whole
// in memory: `produce` hands each piece to the sink it is given, which answers false
// once writing has failed (produce may stop then). The file replaces the target only
// when produce answers true and every piece was written.
using Sink = std::function<bool(const char* bytes, qsizetype size)>;
bool write(const QString& path, const std::function<bool(const Sink& sink)>& produce, QString* error = nullptr);

// Puts a file that could not be read out of the way as `aside`, so that the next write
// to `path` starts afresh while the user's bytes are kept: the file is renamed (never
// over anything at `aside`). A link to a file stays where it is, and the file it leads
// to is copied to `aside` instead: the next write goes through the link. Answers
// whether the bytes are now at `aside`.
bool setAside(const QString& path, const QString& aside, QString* error = nullptr);

// Keeps a copy of a file that could not be read as `copy`, which it replaces (a write as
// above: piece by piece, so a file too large to read is kept as well), and leaves the
// file where it is. A link is followed to the file it leads to, and the copy holds that
// file's bytes. Only a regular file is copied, and it is opened without waiting: a pipe,
// a device, a socket or a folder holds no bytes of the user's to keep, and is never
// opened (a pipe would hold the reader until something wrote to it). Answers whether
// the bytes are now at `copy`.
bool keepCopy(const QString& path, const QString& copy, QString* error = nullptr);

// The temporary files are ".<file name>.marquetide-temp-XXXXXX" (six letters or
// digits), held while the write runs. A write that was killed leaves its temporary
// file behind: this removes those beside `path` (and, when `path` is a link, those
// beside the file it leads to) that no running write holds, and nothing else
// (earlier versions named them ".<file name>.XXXXXX", as a user may name a file of
// his own: those stay). Answers how many were removed.
int removeStaleTemporaries(const QString& path);
// The mkstemp template of a temporary file beside `path`, for others that write there
// for a moment: what a kill leaves of theirs goes with the same sweep.
QByteArray temporaryTemplate(const QString& path);
// The same for every file directly in `folder`: the temporary files of killed writes,
// whichever file they were for (that file may never have come to be). For a link in
// `folder` to a file elsewhere, the temporary files of that file beside it go too
// (only those: the folder it is in is not swept).
int removeStaleTemporariesIn(const QString& folder);
}  // namespace AtomicFile
