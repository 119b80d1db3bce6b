#pragma once
#include <QByteArray>
#include <QString>

// Writes a whole file so that readers only ever see the old or the new contents:
// the bytes go to a temporary file in the same folder, are flushed to disk, and the
// temporary file is renamed over the target. On failure the target is untouched,
// the temporary file is removed and `error` (when given) says why.
namespace AtomicFile {
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);
}
