#pragma once
// Project folders that no record names, as an import killed between making a movie's
// project folder (<Data>/<node ID>/<movie ID>.mqprj, with its thumbnail) and the
// library's next write leaves them: nothing would ever use or remove them again.
//
// Only what the import itself makes is taken, and only where it makes it: a folder
// inside a node folder of the library's Data folder (one a node names, or named in the
// program's own form), named after an identifier of the
// program's own form plus ".mqprj", holding nothing but its thumbnail (<ID>.jpg) or
// nothing at all, that no record, node or node list of the library names. A node folder
// of the same form that no node names goes too, but only when the sweep emptied it:
// an empty one may belong to a node being made. Anything else (a user's file inside,
// another name, a link) stays, however much it looks like a leftover.
//
// The caller makes sure no import runs while the sweep does: an import makes folders
// that its records name only later.
#include "platform/Value.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace ProjectFolderSweep {

// Every identifier the library names: node IDs, record IDs and the keys they are
// filed under, the nodes' KeyList entries, the records' PIDs, and the folder names in
// their ProjectPath and ThumbPath. Reads the library: main thread.
QSet<QString> namedIn(const Value& library);

// True for an identifier of the form the program makes (ZTUUID: upper-case hex, 8-4-4-4-12).
bool isOwnIdentifier(const QString& name);

// Removes from `dataFolder` the leftovers described above that `named` does not name.
// `stop` is asked between folders; a true answer ends the sweep where it is. Answers the
// folders removed. Any thread.
QStringList sweep(const QString& dataFolder, const QSet<QString>& named, const std::function<bool()>& stop);

}  // namespace ProjectFolderSweep
