#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

// Writes a whole file so that readers only ever see the old or the new contents:
// the bytes go to a temporary file in the same folder, are flushed to disk, and the
// temporary file is renamed over the target. On failure the target is untouched,
// the temporary file is removed and `error` (when given) says why.
namespace AtomicFile {
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The same for contents made piece by piece, so a large file never has to sit whole
// in memory: `produce` hands each piece to the sink it is given, which answers false
// once writing has failed (produce may stop then). The file replaces the target only
// when produce answers true and every piece was written.
using Sink = std::function<bool(const char* bytes, qsizetype size)>;
bool write(const QString& path, const std::function<bool(const Sink& sink)>& produce, QString* error = nullptr);

// The temporary files are ".<file name>.marquetide-temp-XXXXXX" (six letters or
// digits), held while the write runs. A write that was killed leaves its temporary
// file behind: this removes those beside `path` that no running write holds, and
// nothing else (earlier versions named them ".<file name>.XXXXXX", as a user may name a
// file of his own: those stay). Answers how many were removed.
int removeStaleTemporaries(const QString& path);
// The mkstemp template of a temporary file beside `path`, for others that write there
// for a moment: what a kill leaves of theirs goes with the same sweep.
QByteArray temporaryTemplate(const QString& path);
// The same for every file directly in `folder`: the temporary files of killed writes,
// whichever file they were for (that file may never have come to be).
int removeStaleTemporariesIn(const QString& folder);
}  // namespace AtomicFile
