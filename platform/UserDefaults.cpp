/*
 * Keeps the program's settings as one dictionary read lazily from a property list in the
 * configuration folder, with registered defaults answering for keys the user's file lacks. Every
 * read goes through objectForKey, which loads the file on first use; the typed getters also accept
 * strings. Each change marks the store dirty and, on the main thread with an application object,
 * queues one save for the next event-loop turn. synchronize writes only while dirty and not held.
 * A file that cannot be read, or is not a dictionary, is moved aside and replaced by an empty
 * dictionary, with the reason kept.
 */
#include "platform/UserDefaults.h"

#include "platform/AtomicFile.h"
#include "platform/MainThread.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults() = default;

QString UserDefaults::filePath() const { return StandardPaths::configFolder() + QStringLiteral("/defaults.plist"); }

// Drops unsaved changes and registered defaults too; a save already queued then finds nothing
// dirty and writes nothing.
void UserDefaults::reload() {
    m_loaded = false;
    m_values = Value();
    m_loadProblem.clear();
    m_registered = Value::dict();
    m_dirty = false;
    m_writesHeld = false;
    ensureLoaded();
}

void UserDefaults::ensureLoaded() const {
    if (m_loaded) return;
    // Set before reading, so a failed read is not retried on every lookup.
    m_loaded = true;
    const QString path = filePath();
    Plist::ReadResult r = Plist::readFile(path);
    if (r.ok() && r.value.isDict()) {
        m_values = r.value;
        return;
    }
    m_values = Value::dict();
    // A missing file is the ordinary first start: an empty dictionary, nothing set aside.
    if (r.fileMissing) return;
    // Damaged: keep the user's file, out of the way of our next save (a link to it stays,
    // and the save goes through it).
    const QString aside = path + QStringLiteral(".damaged");
    // An older damaged copy is removed first, so only the latest one is kept.
    QFile::remove(aside);
    AtomicFile::setAside(path, aside);
    m_loadProblem = QStringLiteral("The settings file %1 could not be read (%2); it was kept as %3.")
                        .arg(path, r.ok() ? QStringLiteral("not a dictionary") : r.error, aside);
    std::fprintf(stderr, "Marquetide: %s\n", qPrintable(m_loadProblem));
}

Value UserDefaults::objectForKey(const QString& key) const {
    ensureLoaded();
    Value v = m_values.value(key);
    // A user value wins; only a key absent from the user's dictionary falls back to the registered
    // one.
    return v.isNull() ? m_registered.value(key) : v;
}

QString UserDefaults::stringForKey(const QString& key) const { return objectForKey(key).toString(); }
long long UserDefaults::integerForKey(const QString& key) const {
    Value v = objectForKey(key);
    // A string such as "42" gives 42; a string that is not a number gives 0.
    return v.isString() ? v.toString().toLongLong() : v.toInt64();
}
bool UserDefaults::boolForKey(const QString& key) const {
    Value v = objectForKey(key);
    if (v.isString()) {
        const QString s = v.toString().toLower();
        // "YES", "true" or "2" read as true; "no", "0" and "" as false.
        return s == QStringLiteral("yes") || s == QStringLiteral("true") || s.toInt() != 0;
    }
    return v.toBool();
}
float UserDefaults::floatForKey(const QString& key) const { return static_cast<float>(doubleForKey(key)); }
double UserDefaults::doubleForKey(const QString& key) const {
    Value v = objectForKey(key);
    return v.isString() ? v.toString().toDouble() : v.toDouble();
}
QByteArray UserDefaults::dataForKey(const QString& key) const { return objectForKey(key).toData(); }
Value UserDefaults::arrayForKey(const QString& key) const {
    Value v = objectForKey(key);
    // Any other kind of value answers a null Value, not an empty array.
    return v.isArray() ? v : Value();
}
Value UserDefaults::dictionaryForKey(const QString& key) const {
    Value v = objectForKey(key);
    return v.isDict() ? v : Value();
}
QStringList UserDefaults::stringArrayForKey(const QString& key) const { return objectForKey(key).toStringList(); }

bool UserDefaults::hasUserValue(const QString& key) const {
    ensureLoaded();
    return m_values.contains(key);
}

void UserDefaults::setObject(const QString& key, const Value& v) {
    ensureLoaded();
    // Store a private copy so later edits of the caller's container do not leak in unsaved.
    // The defaults' own dictionary holds copies nobody else holds: no library changed.
    {
        Value::UncountedChanges own;
        m_values.set(key, v.deepCopy());
    }
    scheduleSave();
}

void UserDefaults::removeObjectForKey(const QString& key) {
    ensureLoaded();
    bool removed = false;
    {
        Value::UncountedChanges own;
        removed = m_values.remove(key);
    }
    // Removing an absent key neither dirties the store nor saves.
    if (removed) scheduleSave();
}

void UserDefaults::registerDefaults(const Value& dict) {
    if (!dict.isDict()) return;
    // Neither loads nor saves: registered values live only in memory, and a later registration of
    // the same key replaces the earlier one.
    for (const auto& [k, v] : *dict.dictStorage()) m_registered.set(k, v.deepCopy());
}

int UserDefaults::setMissingDefaults(const Value& dict) {
    ensureLoaded();
    if (!dict.isDict()) return 0;
    int written = 0;
    for (const auto& [k, v] : *dict.dictStorage()) {
        // Existing user values stay; with {a, b} and a already set, only b is written and 1
        // returned.
        if (m_values.contains(k)) continue;
        m_values.set(k, v.deepCopy());
        ++written;
    }
    if (written) scheduleSave();
    return written;
}

void UserDefaults::scheduleSave() {
    m_dirty = true;
    // Off the main thread or before an application exists, only the dirty flag is set; a later
    // scheduled save or synchronize writes it. At most one save is queued at a time, so many
    // changes make one write.
    if (m_saveScheduled || !QCoreApplication::instance() || !MainThread::isMainThread()) return;
    m_saveScheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        m_saveScheduled = false;
        if (m_dirty) synchronize();
    });
}

void UserDefaults::releaseWrites(bool write) {
    // With write false the changes stay dirty for the next save.
    m_writesHeld = false;
    if (write) synchronize();
}

bool UserDefaults::synchronize() {
    ensureLoaded();
    // True here means nothing needed writing, not that the file was written.
    if (!m_dirty || m_writesHeld) return true;
    // Creates the folder so the first save on a fresh system has somewhere to go.
    QDir().mkpath(StandardPaths::configFolder());
    QString error;
    // On failure the store stays dirty, so the next synchronize tries again; the reason stays in
    // m_lastError.
    if (!Plist::writeFile(filePath(), m_values, &error)) {
        m_lastError = error;
        std::fprintf(stderr, "Marquetide: cannot save settings: %s\n", qPrintable(error));
        return false;
    }
    m_dirty = false;
    m_lastError.clear();
    return true;
}
