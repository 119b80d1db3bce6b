#pragma once
// libplist on its own, with none of our value model: the yardstick our property
// list code is measured against.
#include <QString>

#include <plist/plist.h>

namespace BarePlist {

// Reads the file and parses it (XML or binary); nullptr when that fails. The caller
// frees the tree with plist_free.
plist_t parseFile(const QString& path);

// libplist's XML text of the tree, written to the file the plain way: no temporary
// file, and no flush to disk unless `flush` asks for the data to be flushed (as our
// own saves do). False when the file could not be written.
bool writeFile(plist_t root, const QString& path, bool flush = false);

}  // namespace BarePlist
