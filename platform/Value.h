#pragma once
// A property-list value. Scalars are held by value; arrays and dictionaries are
// shared, like mutable Cocoa containers: copying a Value that holds a dictionary
// gives a second handle on the same dictionary, so a record fetched out of the
// library and edited is edited in the library. deepCopy() makes an independent tree.
//
// Typed accessors never throw: asking for the wrong type answers that type's empty
// value (0, false, "", an empty date, an empty array), the way the Cocoa accessors
// answer nil/0 when a plist holds something unexpected.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

class ValueDict;

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Date, Data, Array, Dict };
    using ArrayStorage = std::vector<Value>;
    using DictStorage = ValueDict;

    Value() = default;
    Value(bool b);
    Value(int i);
    Value(unsigned int i);
    Value(long i);
    Value(long long i);
    Value(unsigned long i);
    Value(unsigned long long i);
    Value(double d);
    Value(float f);
    Value(const QString& s);
    Value(const char* s);
    Value(const QDateTime& d);
    Value(const QByteArray& bytes);
    Value(const QStringList& list);  // array of strings

    // Fresh, empty containers (each call makes a new shared container).
    static Value array();
    static Value array(std::initializer_list<Value> items);
    static Value dict();
    static Value dict(std::initializer_list<std::pair<QString, Value>> items);
    static Value date(const QDateTime& d) { return Value(d); }
    static Value data(const QByteArray& b) { return Value(b); }
    static Value real(double d) { return Value(d); }
    static Value integer(long long i) { return Value(i); }

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isBool() const { return m_type == Type::Bool; }
    bool isInteger() const { return m_type == Type::Integer; }
    bool isReal() const { return m_type == Type::Real; }
    bool isNumber() const { return m_type == Type::Integer || m_type == Type::Real || m_type == Type::Bool; }
    bool isString() const { return m_type == Type::String; }
    bool isDate() const { return m_type == Type::Date; }
    bool isData() const { return m_type == Type::Data; }
    bool isArray() const { return m_type == Type::Array; }
    bool isDict() const { return m_type == Type::Dict; }

    // Typed reads. Numbers convert among themselves (bool, integer, real) like
    // NSNumber does; every other mismatch answers the empty value.
    bool toBool() const;
    int toInt() const;
    long long toInt64() const;
    double toDouble() const;
    float toFloat() const { return static_cast<float>(toDouble()); }
    QString toString() const;      // "" unless a string
    QDateTime toDate() const;      // invalid unless a date
    QByteArray toData() const;     // empty unless data
    QStringList toStringList() const;  // the string elements of an array

    // Dictionary access. On a non-dictionary, reads answer null and writes do nothing.
    Value value(const QString& key) const;
    Value operator[](const QString& key) const { return value(key); }
    Value operator[](const char* key) const { return value(QString::fromUtf8(key)); }
    bool contains(const QString& key) const;
    void set(const QString& key, const Value& v);  // a null value removes the key
    bool remove(const QString& key);
    QStringList keys() const;  // sorted
    // The live storage, for iteration; nullptr for non-dictionaries.
    DictStorage* dictStorage() const;

    // Array access. Out-of-range reads answer null; out-of-range writes do nothing.
    Value at(size_t i) const;
    void append(const Value& v);
    void insert(size_t i, const Value& v);
    void replace(size_t i, const Value& v);
    void removeAt(size_t i);
    bool removeValue(const Value& v);  // first equal element
    long indexOf(const Value& v) const;  // -1 when absent
    bool containsValue(const Value& v) const { return indexOf(v) >= 0; }
    ArrayStorage* arrayStorage() const;  // nullptr for non-arrays

    // Elements of an array or entries of a dictionary; 0 otherwise.
    size_t size() const;
    size_t count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    void clear();

    // Independent copy of the whole tree.
    Value deepCopy() const;
    // Same container (identity), as opposed to equal contents.
    bool sameObject(const Value& other) const;

    // Deep equality, as isEqual: compares plist values (integer 1 == real 1.0).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    // A short description for logs and test failures.
    QString debugString() const;

    // Counts the changes made to any array or dictionary, anywhere in the program. A
    // store that remembers the count when it last read or wrote its file knows the
    // file still holds what memory holds while the count stays the same; a change to
    // something else only costs it a write it did not need. Whoever edits a container
    // through dictStorage()/arrayStorage() calls noteMutation().
    static unsigned long long mutationCount();
    static void noteMutation();
    // While one lives, changes made on its thread are not counted: only for a store
    // that changes containers of its own nobody else holds (the user defaults).
    class UncountedChanges {
    public:
        UncountedChanges();
        ~UncountedChanges();
        UncountedChanges(const UncountedChanges&) = delete;
        UncountedChanges& operator=(const UncountedChanges&) = delete;
    };

private:
    // One field per kind of value, overlapping: a library holds millions of values, and
    // each costs only its largest payload (a string or byte array) beside the type.
    // Dates are held as milliseconds since 1970, UTC.
    union Payload {
        Payload() : i(0) {}
        ~Payload() {}
        bool b;
        long long i;
        double d;
        QString str;
        QByteArray data;
        std::shared_ptr<ArrayStorage> array;
        std::shared_ptr<DictStorage> dict;
    };

    void copyFrom(const Value& other);
    void moveFrom(Value&& other) noexcept;
    void release() noexcept;

    Type m_type = Type::Null;
    Payload m_u;

public:
    Value(const Value& other) { copyFrom(other); }
    Value(Value&& other) noexcept { moveFrom(std::move(other)); }
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value() { release(); }
    // A date from milliseconds since 1970 (UTC), without building a QDateTime first.
    static Value dateFromMSecsSinceEpoch(long long msecs);
};

// A dictionary's entries: a vector of (key, value) kept sorted by key, with the
// lookups of a sorted map. A library holds a record of some 45 entries per movie; a
// tree node per entry cost twice the memory of the entries themselves, and an
// allocation each to read. Adding or removing a key moves the entries after it, which
// for a record is a few hundred bytes. Entries move when others are added: hold no
// reference to one across a change.
class ValueDict {
public:
    using value_type = std::pair<QString, Value>;
    using Entries = std::vector<value_type>;
    using iterator = Entries::iterator;
    using const_iterator = Entries::const_iterator;

    iterator begin() noexcept { return m_entries.begin(); }
    iterator end() noexcept { return m_entries.end(); }
    const_iterator begin() const noexcept { return m_entries.begin(); }
    const_iterator end() const noexcept { return m_entries.end(); }
    size_t size() const noexcept { return m_entries.size(); }
    bool empty() const noexcept { return m_entries.empty(); }
    void clear() noexcept { m_entries.clear(); }
    void reserve(size_t n) { m_entries.reserve(n); }

    // The first entry whose key is not less than `key`.
    iterator lower_bound(const QString& key) {
        return std::lower_bound(m_entries.begin(), m_entries.end(), key, keyLess);
    }
    const_iterator lower_bound(const QString& key) const {
        return std::lower_bound(m_entries.begin(), m_entries.end(), key, keyLess);
    }
    iterator find(const QString& key) {
        const auto it = lower_bound(key);
        return it != end() && it->first == key ? it : end();
    }
    const_iterator find(const QString& key) const {
        const auto it = lower_bound(key);
        return it != end() && it->first == key ? it : end();
    }
    size_t count(const QString& key) const { return find(key) == end() ? 0 : 1; }

    size_t erase(const QString& key) {
        const auto it = find(key);
        if (it == end()) return 0;
        m_entries.erase(it);
        return 1;
    }
    iterator erase(const_iterator it) { return m_entries.erase(it); }

    // Puts `v` under `key`, replacing what was there; true when the key is new. A key
    // that sorts after every one held (as keys come in a file written here) is
    // appended without a search.
    std::pair<iterator, bool> insert_or_assign(const QString& key, Value v);
    // Inserts at `hint`, which must be where `key` sorts (lower_bound's answer).
    iterator emplace_hint(const_iterator hint, const QString& key, const Value& v) {
        return m_entries.emplace(hint, key, v);
    }
    Value& operator[](const QString& key);

    // Takes over entries sorted by key with no key twice, holding exactly as many as
    // given (a dictionary read from a file rarely grows afterwards).
    void assignSorted(Entries& entries);

    bool operator==(const ValueDict& other) const { return m_entries == other.m_entries; }
    bool operator!=(const ValueDict& other) const { return !(*this == other); }

private:
    static bool keyLess(const value_type& entry, const QString& key) { return entry.first < key; }
    Entries m_entries;
};

inline std::pair<ValueDict::iterator, bool> ValueDict::insert_or_assign(const QString& key, Value v) {
    if (m_entries.empty() || m_entries.back().first < key) {
        m_entries.emplace_back(key, std::move(v));
        return {m_entries.end() - 1, true};
    }
    auto it = lower_bound(key);
    if (it != end() && it->first == key) {
        it->second = std::move(v);
        return {it, false};
    }
    return {m_entries.emplace(it, key, std::move(v)), true};
}

inline Value& ValueDict::operator[](const QString& key) {
    auto it = lower_bound(key);
    if (it == end() || it->first != key) it = m_entries.emplace(it, key, Value());
    return it->second;
}

inline void ValueDict::assignSorted(Entries& entries) {
    Entries exact;
    exact.reserve(entries.size());
    std::move(entries.begin(), entries.end(), std::back_inserter(exact));
    m_entries.swap(exact);
    entries.clear();
}

// Pretty-printer for GoogleTest failure messages.
#include <ostream>
inline std::ostream& operator<<(std::ostream& os, const Value& v) { return os << v.debugString().toStdString(); }
