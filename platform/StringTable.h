#pragma once
// The application's string table: an XML property list mapping keys to the texts
// the user sees. Missing keys answer the key itself, and are remembered: a key without
// text is a fault of the program (the user would read the raw key), so the tests that
// open every window ask for the keys that were missing.
#include <QString>
#include <QStringList>

namespace StringTable {
// Loads the table from a property-list file, or from every *.plist of a folder,
// replacing what was loaded before.
// Returns false when the file cannot be read (the previous table stays).
bool load(const QString& path);
// Adds or replaces single entries (translations in tests, or program-provided texts).
void setText(const QString& key, const QString& text);
QString lookup(const QString& key);
// Every key looked up without a text since the last clearMissingKeys(), sorted.
QStringList missingKeys();
void clearMissingKeys();
// Drops everything loaded, so that the next lookup loads the default table again.
void reset();
// Where the default table is read from when nothing was loaded explicitly.
void setDefaultPath(const QString& path);
}
