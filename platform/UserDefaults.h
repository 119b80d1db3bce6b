#pragma once
// The user-defaults store: one property-list dictionary kept in
// $XDG_CONFIG_HOME/Marquetide/defaults.plist, plus registered fall-back values that
// are never written. Changes are saved soon after they are made (on the event loop)
// and at once by synchronize().
//
// A defaults file that cannot be parsed is never overwritten: it is moved aside to
// "defaults.plist.damaged" first, so the user's old settings can still be recovered.

#include "platform/Value.h"

#include <QString>

class UserDefaults {
public:
    static UserDefaults& standard();

    // Forget everything in memory and read the file again (tests change HOME).
    void reload();
    QString filePath() const;

    Value objectForKey(const QString& key) const;  // user value, else registered value, else null
    QString stringForKey(const QString& key) const;
    long long integerForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    float floatForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;
    Value arrayForKey(const QString& key) const;       // null unless an array
    Value dictionaryForKey(const QString& key) const;  // null unless a dictionary
    QStringList stringArrayForKey(const QString& key) const;
    bool hasUserValue(const QString& key) const;

    void setObject(const QString& key, const Value& v);  // null removes
    void setString(const QString& key, const QString& s) { setObject(key, Value(s)); }
    void setInteger(const QString& key, long long i) { setObject(key, Value(i)); }
    void setBool(const QString& key, bool b) { setObject(key, Value(b)); }
    void setFloat(const QString& key, float f) { setObject(key, Value(f)); }
    void setDouble(const QString& key, double d) { setObject(key, Value(d)); }
    void setData(const QString& key, const QByteArray& d) { setObject(key, Value(d)); }
    void removeObjectForKey(const QString& key);

    // Fall-back values that are consulted but never saved.
    void registerDefaults(const Value& dict);
    // Writes each key of `dict` that the user's store lacks into the user's store;
    // keys the user already has are left alone. Returns the number of keys written.
    int setMissingDefaults(const Value& dict);

    // Writes the store now. False (see lastError) when the file could not be written.
    // While writes are held it writes nothing and answers true.
    bool synchronize();

    // While held, changes stay in memory: neither the save soon after a change nor
    // synchronize() writes the file. For a start that may yet be refused, which must
    // leave the user's settings file as it was.
    void holdWrites() { m_writesHeld = true; }
    // Ends the hold: writes what changed meanwhile now (`write`), or leaves the file as
    // it is, the changes kept in memory for the next write.
    void releaseWrites(bool write);
    bool writesHeld() const { return m_writesHeld; }
    QString lastError() const { return m_lastError; }
    // What happened at load time: empty, or a description of a damaged file set aside.
    QString loadProblem() const { return m_loadProblem; }

private:
    UserDefaults();
    void ensureLoaded() const;
    void scheduleSave();
    mutable bool m_loaded = false;
    mutable Value m_values;
    mutable QString m_loadProblem;
    Value m_registered = Value::dict();
    bool m_dirty = false;
    bool m_saveScheduled = false;
    bool m_writesHeld = false;
    QString m_lastError;
};
