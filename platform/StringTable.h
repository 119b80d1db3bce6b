#pragma once
// The application's string table: an XML property list mapping keys to the texts
// the user sees. Missing keys answer the key itself.
#include <QString>

namespace StringTable {
// Loads the table from a property-list file, or from every *.plist of a folder,
// replacing what was loaded before.
// Returns false when the file cannot be read (the previous table stays).
bool load(const QString& path);
// Adds or replaces single entries (translations in tests, or program-provided texts).
void setText(const QString& key, const QString& text);
QString lookup(const QString& key);
// Drops everything loaded, so that the next lookup loads the default table again.
void reset();
// Where the default table is read from when nothing was loaded explicitly.
void setDefaultPath(const QString& path);
}
