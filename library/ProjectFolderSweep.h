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
// Nor is anything taken from the folders of another library: a library started in a
// library folder that already held folders in Data (the file of the library that made
// them moved away, or on a drive not connected) lists them in its file as another's, and
// its sweep never looks into them. So that library's file, put back, finds them as it left
// them.
//
// The caller makes sure no import runs while the sweep does: an import makes folders
// that its records name only later.
#include "platform/Value.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace ProjectFolderSweep {

// The key of the library file under which a library lists the folders that were in its
// Data folder when it was started: an array of folder names.
inline const QString kFoldersOfOtherLibraries = QStringLiteral("FoldersOfOtherLibraries");

// The first contents of a library started in the library folder whose Data folder is
// `dataFolder`: the empty library, listing every folder already there as another's.
Value newLibrary(const QString& dataFolder);

// The folders a library lists as another library's.
QSet<QString> othersIn(const Value& library);

// Every identifier the library names: node IDs, record IDs and the keys they are
// filed under, the nodes' KeyList entries, the records' PIDs, and the folder names in
// their ProjectPath and ThumbPath. Reads the library: main thread.
QSet<QString> namedIn(const Value& library);

// True for an identifier of the form the program makes (ZTUUID: upper-case hex, 8-4-4-4-12).
bool isOwnIdentifier(const QString& name);

// Removes from `dataFolder` the leftovers described above that `named` does not name,
// never looking into the folders `others` names. `stop` is asked between folders; a true
// answer ends the sweep where it is. Answers the folders removed. Any thread.
QStringList sweep(const QString& dataFolder, const QSet<QString>& named, const std::function<bool()>& stop,
                  const QSet<QString>& others = {});

}  // namespace ProjectFolderSweep
