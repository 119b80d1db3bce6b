#include "platform/Plist.h"

#include "platform/AtomicFile.h"
#include "platform/PlistReader.h"

#include <QByteArrayList>

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>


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
                if (!absent(e)) write(e, depth + 1);
            line(depth, "</array>");
            break;
        }
        case Value::Type::Dict: {
            const auto& entries = *v.dictStorage();
            bool empty = true;
            for (const auto& kv : entries) empty = empty && absent(kv.second);
            if (empty) {
                line(depth, "<dict/>");
                break;
            }
            line(depth, "<dict>");
            for (const auto& [key, e] : entries) {
                if (absent(e)) continue;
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
    // Left out like a null: a date no reader could take back as itself (an invalid
    // one, or one before year 1 or after 9999) is no date rather than a wrong one.
    static bool absent(const Value& v) {
        return v.isNull() || (v.isDate() && !PlistReader::isWritableDate(v.toDate()));
    }

    static bool isEmpty(const Value::ArrayStorage& items) {
        for (const Value& e : items)
            if (!absent(e)) return false;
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

namespace {

// `releaseRead`: the bytes are the caller's own and read by nobody afterwards (see
// PlistReader::parseXml).
Plist::ReadResult parseBytes(const QByteArray& bytes, bool releaseRead) {
    Plist::ReadResult r;
    if (bytes.isEmpty()) {
        r.error = QStringLiteral("the property list is empty");
        return r;
    }
    const bool binary = bytes.startsWith("bplist00");
    r.value = binary ? PlistReader::parseBinary(bytes.constData(), size_t(bytes.size()), &r.error, &r.altered)
                     : PlistReader::parseXml(bytes.constData(), size_t(bytes.size()), &r.error, &r.altered, releaseRead);
    if (r.value.isNull() && r.error.isEmpty()) r.error = QStringLiteral("the property list holds no value");
    return r;
}

}  // namespace

Plist::ReadResult Plist::parse(const QByteArray& bytes) { return parseBytes(bytes, false); }

Plist::ReadResult Plist::readFile(const QString& path, qint64 limit) {
    ReadResult r;
    SafeFile::ReadResult file = SafeFile::read(path, limit);
    if (!file.ok()) {
        r.fileMissing = file.fileMissing;
        r.error = file.error;
        return r;
    }
    // A large file is let go of as it is read (a library of 100,000 movies is some 350
    // MB of text); the bytes read are this function's alone.
    const bool large = file.bytes.size() >= (qsizetype(32) << 20) && file.bytes.isDetached();
    r = parseBytes(file.bytes, large);
    file.bytes.clear();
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
    const bool nothing = value.isNull() || (value.isDate() && !PlistReader::isWritableDate(value.toDate()));
    XmlWriter(buffer).write(nothing ? Value::array() : value, 0);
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
