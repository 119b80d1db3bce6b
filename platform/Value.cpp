/*
 * Implements the tagged-union Value. Constructors place a scalar, or a string, byte array or
 * shared container, into the payload with placement new. copyFrom, moveFrom and release pick the
 * live member by m_type and are the only code that builds or destroys it. Containers sit behind
 * shared_ptr, so copies share them and deepCopy builds new ones. Each container mutator bumps one
 * program-wide counter unless an UncountedChanges guard lives on the thread. set and replace skip
 * values identical to what is stored, so storing the same data again leaves the count where it
 * was.
 */
#include "platform/Value.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Relaxed increments keep the count exact across threads without ordering any other memory.
std::atomic<unsigned long long> g_mutations{0};
// Nesting depth of UncountedChanges guards on this thread: nested guards stack, and counting
// resumes only when the outermost one ends.
thread_local int t_uncounted = 0;

// The same value as far as a written file can tell, and the same container: storing
// it again changes nothing. Stricter than ==, which takes integer 1 for real 1.0.
bool identical(const Value& a, const Value& b) {
    // Types must match before anything else, so integer 1 and real 1.0 count as different here,
    // though == calls them equal.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case Value::Type::Null: return true;
    case Value::Type::Bool: return a.toBool() == b.toBool();
    case Value::Type::Integer: return a.toInt64() == b.toInt64();
    // The sign check tells 0.0 from -0.0, which == takes as equal. NaN never equals itself, so
    // storing NaN always counts as a change.
    case Value::Type::Real: return a.toDouble() == b.toDouble() && std::signbit(a.toDouble()) == std::signbit(b.toDouble());
    case Value::Type::String: return a.toString() == b.toString();
    case Value::Type::Date: return a == b;  // the same instant
    case Value::Type::Data: return a.toData() == b.toData();
    case Value::Type::Array:
    // Containers match only when they share storage: an equal-looking but separate container is a
    // change, because later edits to either would no longer reach the other.
    case Value::Type::Dict: return a.sameObject(b);
    }
    return false;
}

}  // namespace

unsigned long long Value::mutationCount() { return g_mutations.load(std::memory_order_relaxed); }
void Value::noteMutation() {
    if (t_uncounted == 0) g_mutations.fetch_add(1, std::memory_order_relaxed);
}
Value::UncountedChanges::UncountedChanges() { ++t_uncounted; }
Value::UncountedChanges::~UncountedChanges() { --t_uncounted; }

// Expects no live payload in this Value (freshly constructed, or just released): placing a new
// member over a live one would never destroy the old one.
void Value::copyFrom(const Value& o) {
    switch (o.m_type) {
    case Type::String: new (&m_u.str) QString(o.m_u.str); break;
    case Type::Data: new (&m_u.data) QByteArray(o.m_u.data); break;
    case Type::Array: new (&m_u.array) std::shared_ptr<ArrayStorage>(o.m_u.array); break;
    case Type::Dict: new (&m_u.dict) std::shared_ptr<DictStorage>(o.m_u.dict); break;
    default: m_u.i = o.m_u.i; break;  // every scalar fits in the integer's bytes
    }
    m_type = o.m_type;
}

// The source keeps its type tag and a moved-from payload, which its own destructor still releases.
void Value::moveFrom(Value&& o) noexcept {
    switch (o.m_type) {
    case Type::String: new (&m_u.str) QString(std::move(o.m_u.str)); break;
    case Type::Data: new (&m_u.data) QByteArray(std::move(o.m_u.data)); break;
    case Type::Array: new (&m_u.array) std::shared_ptr<ArrayStorage>(std::move(o.m_u.array)); break;
    case Type::Dict: new (&m_u.dict) std::shared_ptr<DictStorage>(std::move(o.m_u.dict)); break;
    default: m_u.i = o.m_u.i; break;
    }
    m_type = o.m_type;
}

// Leaves a Null with a zeroed payload, so a second release or a following copyFrom/moveFrom starts
// from a known state.
void Value::release() noexcept {
    switch (m_type) {
    case Type::String: m_u.str.~QString(); break;
    case Type::Data: m_u.data.~QByteArray(); break;
    case Type::Array: m_u.array.~shared_ptr(); break;
    case Type::Dict: m_u.dict.~shared_ptr(); break;
    default: break;
    }
    m_type = Type::Null;
    m_u.i = 0;
}

Value& Value::operator=(const Value& o) {
    if (this == &o) return *this;
    // The new value may live inside the container this one holds: take it first.
    Value taken(o);
    release();
    // release has emptied this Value, so the taken payload can be built in place.
    moveFrom(std::move(taken));
    return *this;
}

Value& Value::operator=(Value&& o) noexcept {
    if (this == &o) return *this;
    // The source may be reachable only through the container this Value holds, so it is moved out
    // before release can drop that container's last owner.
    Value taken(std::move(o));
    release();
    moveFrom(std::move(taken));
    return *this;
}

Value::Value(bool b) : m_type(Type::Bool) { m_u.b = b; }
Value::Value(int i) : m_type(Type::Integer) { m_u.i = i; }
Value::Value(unsigned int i) : m_type(Type::Integer) { m_u.i = i; }
Value::Value(long i) : m_type(Type::Integer) { m_u.i = i; }
Value::Value(long long i) : m_type(Type::Integer) { m_u.i = i; }
Value::Value(unsigned long i) : m_type(Type::Integer) { m_u.i = static_cast<long long>(i); }
// Values above INT64_MAX wrap through the cast: 18446744073709551615 is stored as -1.
Value::Value(unsigned long long i) : m_type(Type::Integer) { m_u.i = static_cast<long long>(i); }
Value::Value(double d) : m_type(Type::Real) { m_u.d = d; }
// The float is widened to double, so 0.1f is kept as 0.100000001490116..., not 0.1.
Value::Value(float f) : m_type(Type::Real) { m_u.d = f; }
Value::Value(const QString& s) : m_type(Type::String) { new (&m_u.str) QString(s); }
// A null pointer gives Null rather than an empty string.
Value::Value(const char* s) : m_type(s ? Type::String : Type::Null) {
    if (s) new (&m_u.str) QString(QString::fromUtf8(s));
}
// An invalid QDateTime gives Null rather than a date.
Value::Value(const QDateTime& d) : m_type(d.isValid() ? Type::Date : Type::Null) {
    if (d.isValid()) m_u.i = d.toMSecsSinceEpoch();
}
Value::Value(const QByteArray& bytes) : m_type(Type::Data) { new (&m_u.data) QByteArray(bytes); }
// An empty list still gives an empty array, not Null.
Value::Value(const QStringList& list) : m_type(Type::Array) {
    new (&m_u.array) std::shared_ptr<ArrayStorage>(std::make_shared<ArrayStorage>());
    m_u.array->reserve(list.size());
    for (const QString& s : list) m_u.array->emplace_back(s);
}

// Skips the validity check that the QDateTime constructor makes.
Value Value::dateFromMSecsSinceEpoch(long long msecs) {
    Value v;
    v.m_type = Type::Date;
    v.m_u.i = msecs;
    return v;
}

Value Value::array() {
    Value v;
    new (&v.m_u.array) std::shared_ptr<ArrayStorage>(std::make_shared<ArrayStorage>());
    v.m_type = Type::Array;
    return v;
}

// Items are copied shallowly: container items share storage with the initializer's values.
Value Value::array(std::initializer_list<Value> items) {
    Value v = array();
    v.m_u.array->assign(items.begin(), items.end());
    return v;
}

Value Value::dict() {
    Value v;
    new (&v.m_u.dict) std::shared_ptr<DictStorage>(std::make_shared<DictStorage>());
    v.m_type = Type::Dict;
    return v;
}

// Goes through set, so null values are dropped, a repeated key keeps its last value
// ({"a",1},{"a",2} gives a = 2), and each entry counts as a mutation.
Value Value::dict(std::initializer_list<std::pair<QString, Value>> items) {
    Value v = dict();
    for (const auto& [k, val] : items) v.set(k, val);
    return v;
}

// Strings never convert, so "1" reads as false. NaN is not equal to 0.0, so a NaN real reads as
// true.
bool Value::toBool() const {
    switch (m_type) {
    case Type::Bool: return m_u.b;
    case Type::Integer: return m_u.i != 0;
    case Type::Real: return m_u.d != 0.0;
    default: return false;
    }
}

long long Value::toInt64() const {
    switch (m_type) {
    case Type::Bool: return m_u.b ? 1 : 0;
    case Type::Integer: return m_u.i;
    case Type::Real:
        // Casting a double outside long long's range is undefined, so non-finite values give 0 and
        // huge ones saturate: 1e19 gives INT64_MAX, while 3.7 truncates to 3 and -3.7 to -3.
        if (!std::isfinite(m_u.d)) return 0;
        if (m_u.d >= 9.2e18) return INT64_MAX;
        if (m_u.d <= -9.2e18) return INT64_MIN;
        return static_cast<long long>(m_u.d);
    default: return 0;
    }
}

int Value::toInt() const {
    long long v = toInt64();
    // Truncate like a C cast of a 64-bit number to a 32-bit one would on the platform.
    return static_cast<int>(static_cast<uint32_t>(v));
}

double Value::toDouble() const {
    switch (m_type) {
    case Type::Bool: return m_u.b ? 1.0 : 0.0;
    // Integers beyond 2^53 lose precision here.
    case Type::Integer: return static_cast<double>(m_u.i);
    case Type::Real: return m_u.d;
    default: return 0.0;
    }
}

QString Value::toString() const { return m_type == Type::String ? m_u.str : QString(); }
QDateTime Value::toDate() const {
    return m_type == Type::Date ? QDateTime::fromMSecsSinceEpoch(m_u.i, Qt::UTC) : QDateTime();
}
QByteArray Value::toData() const { return m_type == Type::Data ? m_u.data : QByteArray(); }

QStringList Value::toStringList() const {
    QStringList out;
    if (m_type != Type::Array) return out;
    // Non-string elements are skipped, so the list may be shorter than size().
    for (const Value& v : *m_u.array)
        if (v.isString()) out << v.m_u.str;
    return out;
}

Value Value::value(const QString& key) const {
    if (m_type != Type::Dict) return Value();
    auto it = m_u.dict->find(key);
    // Answers a copy: a container value shares storage with the entry, so edits to it reach the
    // dictionary, while a changed scalar does not.
    return it == m_u.dict->end() ? Value() : it->second;
}

bool Value::contains(const QString& key) const {
    return m_type == Type::Dict && m_u.dict->count(key) > 0;
}

void Value::set(const QString& key, const Value& v) {
    if (m_type != Type::Dict) return;
    if (v.isNull()) {
        if (m_u.dict->erase(key) > 0) noteMutation();
        return;
    }
    // Panes store their state at every save, mostly unchanged: that is no change.
    auto it = m_u.dict->lower_bound(key);
    if (it != m_u.dict->end() && it->first == key) {
        // An identical value is neither stored nor counted, so re-saving unchanged state keeps the
        // mutation count.
        if (identical(it->second, v)) return;
        noteMutation();
        it->second = v;
        return;
    }
    noteMutation();
    m_u.dict->emplace_hint(it, key, v);
}

bool Value::remove(const QString& key) {
    if (m_type != Type::Dict) return false;
    if (m_u.dict->erase(key) == 0) return false;
    noteMutation();
    return true;
}

QStringList Value::keys() const {
    QStringList out;
    if (m_type != Type::Dict) return out;
    out.reserve(static_cast<qsizetype>(m_u.dict->size()));
    for (const auto& kv : *m_u.dict) out << kv.first;
    return out;
}

Value::DictStorage* Value::dictStorage() const { return m_type == Type::Dict ? m_u.dict.get() : nullptr; }
Value::ArrayStorage* Value::arrayStorage() const { return m_type == Type::Array ? m_u.array.get() : nullptr; }

Value Value::at(size_t i) const {
    if (m_type != Type::Array || i >= m_u.array->size()) return Value();
    return (*m_u.array)[i];
}

void Value::append(const Value& v) {
    // append, insert and replace refuse null elements.
    if (m_type != Type::Array || v.isNull()) return;
    noteMutation();
    m_u.array->push_back(v);
}

void Value::insert(size_t i, const Value& v) {
    // An index equal to size() appends.
    if (m_type != Type::Array || v.isNull() || i > m_u.array->size()) return;
    noteMutation();
    m_u.array->insert(m_u.array->begin() + static_cast<long>(i), v);
}

void Value::replace(size_t i, const Value& v) {
    if (m_type != Type::Array || v.isNull() || i >= m_u.array->size()) return;
    if (identical((*m_u.array)[i], v)) return;
    noteMutation();
    (*m_u.array)[i] = v;
}

void Value::removeAt(size_t i) {
    if (m_type != Type::Array || i >= m_u.array->size()) return;
    noteMutation();
    m_u.array->erase(m_u.array->begin() + static_cast<long>(i));
}

bool Value::removeValue(const Value& v) {
    // Matches with ==, so integer 1 removes a real 1.0 element.
    long i = indexOf(v);
    if (i < 0) return false;
    removeAt(static_cast<size_t>(i));
    return true;
}

long Value::indexOf(const Value& v) const {
    if (m_type != Type::Array) return -1;
    for (size_t i = 0; i < m_u.array->size(); ++i)
        if ((*m_u.array)[i] == v) return static_cast<long>(i);
    return -1;
}

size_t Value::size() const {
    if (m_type == Type::Array) return m_u.array->size();
    if (m_type == Type::Dict) return m_u.dict->size();
    return 0;
}

void Value::clear() {
    // An empty container, or a non-container, changes nothing and is not counted.
    if (size() == 0) return;
    noteMutation();
    if (m_type == Type::Array) m_u.array->clear();
    else if (m_type == Type::Dict) m_u.dict->clear();
}

Value Value::deepCopy() const {
    if (m_type == Type::Array) {
        Value v = array();
        v.m_u.array->reserve(m_u.array->size());
        for (const Value& e : *m_u.array) v.m_u.array->push_back(e.deepCopy());
        return v;
    }
    if (m_type == Type::Dict) {
        Value v = dict();
        v.m_u.dict->reserve(m_u.dict->size());
        // The source entries are already sorted, so each copy is appended at the end with no
        // search.
        for (const auto& [k, e] : *m_u.dict) v.m_u.dict->emplace_hint(v.m_u.dict->end(), k, e.deepCopy());
        return v;
    }
    return *this;
}

bool Value::sameObject(const Value& other) const {
    if (m_type != other.m_type) return false;
    if (m_type == Type::Array) return m_u.array == other.m_u.array;
    if (m_type == Type::Dict) return m_u.dict == other.m_u.dict;
    // Scalars fall back to value equality, but only after the type check, so integer 1 is not the
    // same object as real 1.0.
    return *this == other;
}

bool Value::operator==(const Value& o) const {
    // Bools count as numbers here, so true equals integer 1 and real 1.0.
    if (isNumber() && o.isNumber()) {
        if (m_type == Type::Integer && o.m_type == Type::Integer) return m_u.i == o.m_u.i;
        // Mixed kinds compare as doubles, and a NaN never equals anything.
        return toDouble() == o.toDouble();
    }
    if (m_type != o.m_type) return false;
    switch (m_type) {
    case Type::Null: return true;
    case Type::String: return m_u.str == o.m_u.str;
    case Type::Date: return m_u.i == o.m_u.i;
    case Type::Data: return m_u.data == o.m_u.data;
    case Type::Array:
        if (m_u.array == o.m_u.array) return true;
        // Compares element by element through Value::==, so (1) equals (1.0); shared storage
        // short-cuts the walk.
        return *m_u.array == *o.m_u.array;
    case Type::Dict:
        if (m_u.dict == o.m_u.dict) return true;
        // Entries compare as pairs, key first and then value through Value::==.
        return *m_u.dict == *o.m_u.dict;
    default: return false;
    }
}

QString Value::debugString() const {
    switch (m_type) {
    case Type::Null: return QStringLiteral("null");
    case Type::Bool: return m_u.b ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Integer: return QString::number(m_u.i);
    // Seventeen significant digits print any double exactly.
    case Type::Real: return QString::number(m_u.d, 'g', 17);
    case Type::String: return QLatin1Char('"') + m_u.str + QLatin1Char('"');
    case Type::Date: return toDate().toString(Qt::ISODateWithMs);
    case Type::Data: return QStringLiteral("<%1 bytes>").arg(m_u.data.size());
    case Type::Array: {
        QStringList parts;
        for (const Value& e : *m_u.array) parts << e.debugString();
        return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    case Type::Dict: {
        QStringList parts;
        for (const auto& [k, e] : *m_u.dict) parts << k + QStringLiteral(" = ") + e.debugString();
        return QLatin1Char('{') + parts.join(QStringLiteral("; ")) + QLatin1Char('}');
    }
    }
    return QString();
}
