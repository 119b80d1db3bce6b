/*
 * Keeps one process-wide table of texts, loaded lazily from the default path on the first lookup
 * or setText. A load fills a fresh table and takes over its texts only on success. Keys looked up
 * without a text are collected under a mutex for missingKeys().
 */
#include "platform/StringTable.h"

#include "platform/Plist.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

namespace {
struct Table {
    QHash<QString, QString> texts;
    // Looked up from worker threads too (messages built off the main thread).
    QMutex missingMutex;
    QSet<QString> missing;
    bool loaded = false;
    // Every property list in this folder is part of the table (one file per area).
    QString defaultPath = QStringLiteral(":/strings");
};
Table& table() {
    static Table t;
    return t;
}
// For a folder, every *.plist directly in it is read in name order, and a later file replaces a
// key of an earlier one; true when at least one file was read. Entries that are not strings are
// skipped.
bool loadInto(Table& t, const QString& path) {
    if (QFileInfo(path).isDir()) {
        bool any = false;
        const QStringList files = QDir(path).entryList({QStringLiteral("*.plist")}, QDir::Files, QDir::Name);
        for (const QString& f : files) any = loadInto(t, path + QLatin1Char('/') + f) || any;
        return any;
    }
    Plist::ReadResult r = Plist::readFile(path);
    if (!r.ok() || !r.value.isDict()) return false;
    for (const auto& [k, v] : *r.value.dictStorage())
        if (v.isString()) t.texts.insert(k, v.toString());
    return true;
}
}

bool StringTable::load(const QString& path) {
    Table& t = table();
    Table fresh;
    if (!loadInto(fresh, path)) return false;
    t.texts = std::move(fresh.texts);
    t.loaded = true;
    return true;
}

void StringTable::setText(const QString& key, const QString& text) {
    Table& t = table();
    // Loading first keeps the default table from replacing this text later; loaded is set even
    // when loading fails, so it is not retried.
    if (!t.loaded) {
        loadInto(t, t.defaultPath);
        t.loaded = true;
    }
    t.texts.insert(key, text);
}

QString StringTable::lookup(const QString& key) {
    Table& t = table();
    if (!t.loaded) {
        loadInto(t, t.defaultPath);
        t.loaded = true;
    }
    auto it = t.texts.constFind(key);
    if (it != t.texts.constEnd()) return it.value();
    // Only the missing set is locked; texts and loaded are not.
    QMutexLocker lock(&t.missingMutex);
    t.missing.insert(key);
    return key;
}

QStringList StringTable::missingKeys() {
    Table& t = table();
    QMutexLocker lock(&t.missingMutex);
    QStringList keys(t.missing.cbegin(), t.missing.cend());
    keys.sort();
    return keys;
}

void StringTable::clearMissingKeys() {
    Table& t = table();
    QMutexLocker lock(&t.missingMutex);
    t.missing.clear();
}

void StringTable::reset() {
    Table& t = table();
    // The missing keys are kept.
    t.texts.clear();
    t.loaded = false;
}

void StringTable::setDefaultPath(const QString& path) {
    table().defaultPath = path;
    reset();
}
