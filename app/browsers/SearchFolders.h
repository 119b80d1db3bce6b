#pragma once
// The search folders of the media browser as the defaults keep them: MOVIESEARCHAREA,
// an array of dictionaries { Name, Path } with the path abbreviated with a tilde.
// The rules the browser and its preference page share live here, without widgets.
#include "platform/Value.h"
#include "utilities/SettingsKeys.h"

#include <QString>
#include <QVector>

namespace SearchFolders {

struct Folder {
    QString name;
    QString path;  // as stored (tilde form)
};

extern const QString kDefaultsKey;  // SettingsKey::MOVIESEARCHAREA

// The usable entries of the stored list in order: dictionaries with a non-empty string
// Path. Anything else (a hand-edited or damaged entry) is left out; a missing name
// becomes the folder's last path component.
QVector<Folder> fromValue(const Value& stored);
Value toValue(const QVector<Folder>& folders);
QVector<Folder> read();                      // from the standard defaults
void write(const QVector<Folder>& folders);  // to the standard defaults, saved at once

// The folder a path names, for comparing: tilde expanded, made absolute, links and
// "."/".." resolved when the folder exists, a trailing separator dropped.
QString canonicalFolder(const QString& path);
// The index of the entry naming the same folder as `path`, or -1. Called on the main
// thread: the folders' drives are asked first (the event loop runs meanwhile), and a
// folder whose drive does not answer is compared as it is spelled.
int indexOfFolder(const QVector<Folder>& folders, const QString& path);
// A new entry for a chosen folder: its last path component and its tilde form.
Folder folderForPath(const QString& path);

// What a committed name edit does.
enum class NameEdit { Rename, Unchanged, Refused };
// Unchanged text keeps the name without a word; empty or blank text is refused.
NameEdit checkRename(const QString& current, const QString& edited);

}  // namespace SearchFolders
