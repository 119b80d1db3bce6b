#pragma once
// XML property lists in and out of Value trees. Reading accepts XML and binary
// property lists; writing produces the XML form with Apple's header, tab
// indentation and sorted dictionary keys, and replaces files atomically.
//
// A file that cannot be read or parsed is reported as an error; callers must not
// write over such a file (they would lose what the user had).

#include "platform/SafeFile.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QString>

namespace Plist {

struct ReadResult {
    Value value;          // null on failure
    QString error;        // empty on success
    bool fileMissing = false;  // the file does not exist (as opposed to damaged)
    bool altered = false;      // read, but something in it was left out (written again, it differs)
    bool ok() const { return error.isEmpty(); }
};

ReadResult parse(const QByteArray& bytes);
// Reads through SafeFile: anything but a regular file, or a file over `limit`
// bytes, is an error like a damaged file (not `fileMissing`).
ReadResult readFile(const QString& path, qint64 limit = SafeFile::kPropertyListLimit);

// The XML text of a value. An unserialisable tree (null at the top) gives an empty array.
QByteArray toXml(const Value& value);
// Serialises and writes atomically; false (with `error`) when nothing was written.
bool writeFile(const QString& path, const Value& value, QString* error = nullptr);

}  // namespace Plist
