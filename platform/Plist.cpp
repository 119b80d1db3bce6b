#include "Plist.h"

#include "AtomicFile.h"

#include <QByteArrayList>

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <plist/plist.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kAppleEpochOffset = 978307200;

// Milliseconds from the 2001 reference date. libplist keeps a date as a double but
// hands it out as 32-bit seconds plus the fraction's magnitude: dates before 1933 or
// after 2069 come out pinned to the 32-bit limit (a 1920 release date would read as
// 1932), and a fraction before 2001 loses its sign. Those dates are read exactly
// from the node's binary form instead, which stores the double itself.
qint64 dateMSecs(plist_t node) {
    int32_t sec = 0, usec = 0;
    plist_get_date_val(node, &sec, &usec);
    if (sec == std::numeric_limits<int32_t>::min() || sec == std::numeric_limits<int32_t>::max() ||
        (sec == 0 && usec != 0)) {
        char* bin = nullptr;
        uint32_t len = 0;
        plist_to_bin(node, &bin, &len);
        // "bplist00", then the date object: marker 0x33 and a big-endian double.
        if (bin && len >= 17 && static_cast<unsigned char>(bin[8]) == 0x33) {
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<unsigned char>(bin[9 + i]);
            double seconds = 0;
            std::memcpy(&seconds, &bits, sizeof seconds);
            plist_to_bin_free(bin);
            if (std::isfinite(seconds) && std::fabs(seconds) < 1e15) return std::llround(seconds * 1000.0);
            return 0;
        }
        if (bin) plist_to_bin_free(bin);
    }
    const qint64 fraction = usec / 1000;
    return static_cast<qint64>(sec) * 1000 + (sec < 0 ? -fraction : fraction);
}

// Turns a libplist tree into Values. Dictionary keys repeat across a library (every
// movie record has the same few dozen), so short keys are converted once and then
// shared, which saves a conversion and an allocation for nearly every key read.
class Reader {
public:
    Value read(plist_t node) {
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            // libplist stores every integer unsigned; negative numbers come back as
            // their two's complement.
            return Value(static_cast<long long>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            uint64_t len = 0;
            const char* s = plist_get_string_ptr(node, &len);
            return Value(QString::fromUtf8(s, static_cast<qsizetype>(len)));
        }
        case PLIST_DATA: {
            uint64_t len = 0;
            const char* p = plist_get_data_ptr(node, &len);
            return Value(QByteArray(p, static_cast<qsizetype>(len)));
        }
        case PLIST_DATE:
            return Value(QDateTime::fromMSecsSinceEpoch(dateMSecs(node) + kAppleEpochOffset * 1000, QTimeZone::utc()));
        case PLIST_ARRAY: {
            Value arr = Value::array();
            auto* items = arr.arrayStorage();
            items->reserve(plist_array_get_size(node));
            plist_array_iter it = nullptr;
            plist_array_new_iter(node, &it);
            if (!it) return arr;
            for (;;) {
                plist_t item = nullptr;
                plist_array_next_item(node, it, &item);
                if (!item) break;
                Value v = read(item);
                if (!v.isNull()) items->push_back(std::move(v));
            }
            free(it);
            return arr;
        }
        case PLIST_DICT: {
            Value dict = Value::dict();
            auto* storage = dict.dictStorage();
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            if (!it) return dict;
            for (;;) {
                char* key = nullptr;
                plist_t val = nullptr;
                plist_dict_next_item(node, it, &key, &val);
                if (!val) {
                    free(key);
                    break;
                }
                Value v = read(val);
                // Files written here list the keys sorted, so each one goes at the end.
                if (!v.isNull()) storage->insert_or_assign(storage->end(), keyString(key), std::move(v));
                free(key);
            }
            free(it);
            return dict;
        }
        default:
            return Value();
        }
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };

    QString keyString(const char* key) {
        const std::string_view k(key ? key : "");
        if (k.size() > 24) return QString::fromUtf8(k.data(), static_cast<qsizetype>(k.size()));
        auto found = m_keys.find(k);
        if (found == m_keys.end())
            found = m_keys.emplace(std::string(k), QString::fromUtf8(k.data(), static_cast<qsizetype>(k.size()))).first;
        return found->second;
    }

    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_keys;
};

// An output buffer written through a raw pointer, handed on in pieces: the writer
// appends a few bytes at a time, millions of times for a library, and QByteArray's
// checks per append would cost more than the writing itself.
class Buffer {
public:
    // Pieces of about a megabyte go to the sink as they fill.
    explicit Buffer(const AtomicFile::Sink& sink) : m_sink(sink) { m_out.resize(kPiece); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // Hands the rest to the sink; false when any piece could not be written.
    bool finish() {
        flush();
        return m_ok;
    }

    // Room for at least n bytes at the end; commit() says how much was used.
    char* reserve(qsizetype n) {
        if (m_out.size() - m_used < n) {
            flush();
            if (m_out.size() < n) m_out.resize(n);
        }
        return m_out.data() + m_used;
    }
    void commit(const char* end) { m_used = end - m_out.constData(); }

    void append(const char* s, qsizetype n) {
        char* p = reserve(n);
        std::memcpy(p, s, static_cast<size_t>(n));
        m_used += n;
    }
    void append(const char* s) { append(s, static_cast<qsizetype>(std::strlen(s))); }
    void append(char c) {
        *reserve(1) = c;
        ++m_used;
    }
    void append(qsizetype n, char c) {
        std::memset(reserve(n), c, static_cast<size_t>(n));
        m_used += n;
    }

private:
    static constexpr qsizetype kPiece = 1 << 20;

    void flush() {
        if (m_used > 0 && m_ok) m_ok = m_sink(m_out.constData(), m_used);
        m_used = 0;
    }

    QByteArray m_out;
    qsizetype m_used = 0;
    const AtomicFile::Sink& m_sink;
    bool m_ok = true;
};

// The XML text is written straight from the Value tree rather than through a libplist
// tree: building that tree costs a few allocations per value and, for a whole
// library, several times as long as writing the text. The output is byte for byte
// what libplist's own writer produces for the same values (the tests hold the two
// side by side), so files look the same whichever way they were written.
class XmlWriter {
public:
    explicit XmlWriter(Buffer& out) : m_out(out) {}

    void write(const Value& v, int depth) {
        switch (v.type()) {
        case Value::Type::Bool:
            line(depth, v.toBool() ? "<true/>" : "<false/>");
            break;
        case Value::Type::Integer: {
            char buf[24];
            const auto r = std::to_chars(buf, buf + sizeof buf, v.toInt64());
            element(depth, "integer", buf, r.ptr);
            break;
        }
        case Value::Type::Real: real(v.toDouble(), depth); break;
        case Value::Type::String:
            indent(depth);
            m_out.append("<string>");
            text(v.toString());
            m_out.append("</string>\n");
            break;
        case Value::Type::Date: date(v.toDate(), depth); break;
        case Value::Type::Data: data(v.toData(), depth); break;
        case Value::Type::Array: {
            const auto& items = *v.arrayStorage();
            if (isEmpty(items)) {
                line(depth, "<array/>");
                break;
            }
            line(depth, "<array>");
            for (const Value& e : items)
                if (!e.isNull()) write(e, depth + 1);
            line(depth, "</array>");
            break;
        }
        case Value::Type::Dict: {
            const auto& entries = *v.dictStorage();
            bool empty = true;
            for (const auto& kv : entries) empty = empty && kv.second.isNull();
            if (empty) {
                line(depth, "<dict/>");
                break;
            }
            line(depth, "<dict>");
            for (const auto& [key, e] : entries) {
                if (e.isNull()) continue;
                indent(depth + 1);
                m_out.append("<key>");
                text(key);
                m_out.append("</key>\n");
                write(e, depth + 1);
            }
            line(depth, "</dict>");
            break;
        }
        case Value::Type::Null: break;
        }
    }

private:
    static bool isEmpty(const Value::ArrayStorage& items) {
        for (const Value& e : items)
            if (!e.isNull()) return false;
        return true;
    }

    void indent(int depth) { m_out.append(depth, '\t'); }
    void line(int depth, const char* s) {
        indent(depth);
        m_out.append(s);
        m_out.append('\n');
    }
    void element(int depth, const char* tag, const char* begin, const char* end) {
        indent(depth);
        m_out.append('<');
        m_out.append(tag);
        m_out.append('>');
        m_out.append(begin, end - begin);
        m_out.append("</");
        m_out.append(tag);
        m_out.append(">\n");
    }

    // UTF-8 with &, < and > escaped; the text ends at a NUL character, as C strings do.
    void text(const QString& s) {
        const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
        const qsizetype n = s.size();
        // At most 5 bytes per UTF-16 unit ("&amp;"; a character takes 3, a pair 4).
        char* o = m_out.reserve(5 * n);
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = p[i];
            if (c < 0x80) {
                if (c == 0) break;
                if (c == '&') o = put(o, "&amp;", 5);
                else if (c == '<') o = put(o, "&lt;", 4);
                else if (c == '>') o = put(o, "&gt;", 4);
                else *o++ = static_cast<char>(c);
            } else if (c < 0x800) {
                *o++ = static_cast<char>(0xC0 | (c >> 6));
                *o++ = static_cast<char>(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                const char32_t u = QChar::surrogateToUcs4(c, p[++i]);
                *o++ = static_cast<char>(0xF0 | (u >> 18));
                *o++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
                *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                *o++ = static_cast<char>(0x80 | (u & 0x3F));
            } else if (QChar::isSurrogate(c)) {
                // A lone half of a pair: Qt's encoder decides what it becomes.
                m_out.commit(o);
                textSlow(QStringView(p + i, n - i));
                return;
            } else {
                *o++ = static_cast<char>(0xE0 | (c >> 12));
                *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *o++ = static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        m_out.commit(o);
    }

    static char* put(char* o, const char* s, size_t n) {
        std::memcpy(o, s, n);
        return o + n;
    }

    void textSlow(QStringView rest) {
        const QByteArray utf8 = rest.toUtf8();
        for (const char c : utf8) {
            if (c == 0) return;
            if (c == '&') m_out.append("&amp;");
            else if (c == '<') m_out.append("&lt;");
            else if (c == '>') m_out.append("&gt;");
            else m_out.append(c);
        }
    }

    void real(double d, int depth) {
        char buf[40];
        const char* end = buf;
        if (std::isnan(d)) end = copy(buf, "nan");
        else if (std::isinf(d)) end = copy(buf, d > 0 ? "+infinity" : "-infinity");
        else if (d == 0.0) end = copy(buf, "0.0");
        else end = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 17).ptr;
        element(depth, "real", buf, end);
    }

    static char* copy(char* to, const char* s) {
        const size_t n = std::strlen(s);
        std::memcpy(to, s, n);
        return to + n;
    }

    void date(const QDateTime& d, int depth) {
        // Whole seconds, the fraction dropped toward the 2001 reference date.
        const qint64 ms = d.toMSecsSinceEpoch() - kAppleEpochOffset * 1000;
        const time_t t = static_cast<time_t>(ms / 1000 + kAppleEpochOffset);
        struct tm tm {};
        char buf[40];
        int len = 0;
        if (gmtime_r(&t, &tm))
            len = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        element(depth, "date", buf, buf + std::max(0, len));
    }

    void data(const QByteArray& bytes, int depth) {
        line(depth, "<data>");
        if (!bytes.isEmpty()) {
            // Base64 lines narrow with the depth, down to 12 characters under 8 tabs.
            const int tabs = std::min(depth, 8);
            const qsizetype width = 76 - 8 * tabs;
            const QByteArray b64 = bytes.toBase64();
            for (qsizetype at = 0; at < b64.size(); at += width) {
                indent(tabs);
                m_out.append(b64.constData() + at, std::min(width, b64.size() - at));
                m_out.append('\n');
            }
        }
        line(depth, "</data>");
    }

    Buffer& m_out;
};

}  // namespace

Plist::ReadResult Plist::parse(const QByteArray& bytes) {
    ReadResult r;
    if (bytes.isEmpty()) {
        r.error = QStringLiteral("the property list is empty");
        return r;
    }
    if (bytes.size() > std::numeric_limits<int32_t>::max()) {
        r.error = QStringLiteral("the property list is too large");
        return r;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) {
        r.error = QStringLiteral("the property list is damaged and cannot be read");
        return r;
    }
    r.value = Reader().read(root);
    plist_free(root);
    if (r.value.isNull()) r.error = QStringLiteral("the property list holds no value");
    return r;
}

Plist::ReadResult Plist::readFile(const QString& path, qint64 limit) {
    ReadResult r;
    SafeFile::ReadResult file = SafeFile::read(path, limit);
    if (!file.ok()) {
        r.fileMissing = file.fileMissing;
        r.error = file.error;
        return r;
    }
    r = parse(file.bytes);
    if (!r.ok()) r.error = QStringLiteral("%1: %2").arg(path, r.error);
    return r;
}

namespace {
const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

void writeDocument(Buffer& buffer, const Value& value) {
    buffer.append(kHeader);
    XmlWriter(buffer).write(value.isNull() ? Value::array() : value, 0);
    buffer.append("</plist>\n");
}
}  // namespace

QByteArray Plist::toXml(const Value& value) {
    // Made in pieces and joined once: growing one array to tens of megabytes costs
    // more than the writing.
    QByteArrayList pieces;
    qsizetype total = 0;
    const AtomicFile::Sink collect = [&](const char* bytes, qsizetype size) {
        pieces.append(QByteArray(bytes, size));
        total += size;
        return true;
    };
    {
        Buffer buffer(collect);
        writeDocument(buffer, value);
        buffer.finish();
    }
    QByteArray out;
    out.reserve(total);
    for (const QByteArray& piece : pieces) out.append(piece);
    return out;
}

bool Plist::writeFile(const QString& path, const Value& value, QString* error) {
    if (value.isNull()) {
        if (error) *error = QStringLiteral("nothing to write to %1").arg(path);
        return false;
    }
    // Written as it is made: a whole library never sits in memory a second time as text.
    return AtomicFile::write(
        path,
        [&value](const AtomicFile::Sink& sink) {
            Buffer buffer(sink);
            writeDocument(buffer, value);
            return buffer.finish();
        },
        error);
}
