#pragma once
// Files and folders of the library: the node folders under the library's Data folder
// and the project folders inside them.
//
// The paths come out of the library property list, which the user (or a damaged
// file) may have filled with anything. Folders are therefore only ever removed when
// they lie inside the current library's Data folder: a record whose project path
// names the home folder must not cost the user their home folder.
#include <QString>

namespace LibraryFiles {

// True when `id` can name one folder inside Data: a non-empty string that is a single
// path component (no "/", not "." or "..", no NUL).
bool isUsableID(const QString& id);

// <Data>/<node ID>; empty when the ID cannot name a folder.
QString nodeFolder(const QString& nodeID);

// True when `path` lies strictly inside the library's Data folder, after resolving
// "..", and the symbolic links of the folders that exist.
bool liesInDataFolder(const QString& path);

// The same test against any folder: `path` lies strictly inside `folder`, both resolved
// the same way. False when either is empty.
bool liesInFolder(const QString& path, const QString& folder);

// Creates the folder with its intermediate folders when nothing exists at the path.
bool createDirectory(const QString& path);

// Removes the file or folder (with everything in it) when it exists and lies inside
// the Data folder. A symbolic link is removed itself, never what it points at.
// True when nothing is left at the path afterwards.
bool removeDirectory(const QString& path);

}  // namespace LibraryFiles
