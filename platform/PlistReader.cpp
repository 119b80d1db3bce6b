#include "platform/PlistReader.h"

#include <QStringDecoder>

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <deque>
#include <unordered_map>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 kAppleEpochOffset = 978307200;
// 0001-01-01 and the first instant after 9999-12-31, in seconds from 1970.
constexpr qint64 kFirstSecond = -62135596800;
constexpr qint64 kPastLastSecond = 253402300800;

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d) {
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<qint64>(doe) - 719468;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// A date from seconds since 1970 (whole or not); no date outside years 1 to 9999.
Value dateFromUnixSeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds < double(kFirstSecond) || seconds >= double(kPastLastSecond)) return Value();
    const qint64 ms = std::llround(seconds * 1000.0);
    if (ms < kFirstSecond * 1000 || ms >= kPastLastSecond * 1000) return Value();
    return Value::dateFromMSecsSinceEpoch(ms);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The text the file's UTF-8 spells. Text is cut at a NUL character, as the writer
// cuts it: what is read is then exactly what a write and a second read give. What is
// not read as written turns `mended` true: a text cut at NUL, and bytes that are no
// UTF-8 (a name written in Latin-1), which read as the replacement character and would
// be written back as that. A byte-order mark at a text's start is a character like
// any other (U+FEFF) and is kept, as the writer writes it.
QString stringFromUtf8(std::string_view s, bool& mended) {
    if (const void* nul = std::memchr(s.data(), 0, s.size())) {
        s = s.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - s.data()));
        mended = true;
    }
    QString text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    // Qt's quick decoding drops a leading mark and says nothing of what it replaced;
    // the few texts where either may have happened are decoded again, closely.
    const bool markFirst = s.size() >= 3 && std::memcmp(s.data(), "\xEF\xBB\xBF", 3) == 0;
    if (markFirst || text.contains(QChar::ReplacementCharacter)) {
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        text = decoder.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
        if (decoder.hasError()) mended = true;
    }
    return text;
}

void appendUtf8(std::string& out, char32_t u) {
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;  // half a pair stands for nothing
    if (u > 0x10FFFF) u = 0xFFFD;
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// How many values `v` holds, itself included, counted only up to `cap`: the work is
// bounded by `cap`, however large the value.
uint64_t valuesUpTo(const Value& v, uint64_t cap) {
    uint64_t counted = 0;
    std::vector<const Value*> pending{&v};
    while (!pending.empty() && counted < cap) {
        const Value* x = pending.back();
        pending.pop_back();
        ++counted;
        const size_t inside = x->isArray() ? x->arrayStorage()->size() : x->isDict() ? x->dictStorage()->size() : 0;
        // Every value still waiting counts at least one.
        if (counted + pending.size() + inside >= cap) return cap;
        if (x->isArray())
            for (const Value& e : *x->arrayStorage()) pending.push_back(&e);
        else if (x->isDict())
            for (const auto& e : *x->dictStorage()) pending.push_back(&e.second);
    }
    return std::min(counted + pending.size(), cap);
}

// A key named twice in one dictionary: whether the value read first is kept. Of the two
// readings the one holding more values is the user's data (a node list with its nodes
// over an empty list after it, a full record over a stub), never the empty one; of two
// that hold as many, the later, as property-list readers have always taken it. What
// either held is in the file, which the library keeps as it was before it is written.
// Counting the earlier value stops once it outnumbers the later one, so the work stays
// within what reading the later one took.
bool keepsEarlier(const Value& earlier, const Value& later) {
    const uint64_t laterCount = valuesUpTo(later, std::numeric_limits<uint64_t>::max());
    return valuesUpTo(earlier, laterCount + 1) > laterCount;
}

// The texts found under one key. Some keys take a few values over and over (a genre,
// a rating, a kind of video, an encoding): each is converted once and then shared by
// every record. A key whose values keep coming out new (a name, an identifier) stops
// being looked at once it has shown that many different ones.
class SharedTexts {
public:
    // `mended` as for stringFromUtf8; a text met again was told about the first time.
    QString get(std::string_view s, bool& mended) {
        if (m_closed || s.size() > kLongest) return stringFromUtf8(s, mended);
        if (const auto found = m_texts.find(s); found != m_texts.end()) return found->second;
        QString text = stringFromUtf8(s, mended);
        if (m_texts.size() >= kMostTexts) {
            m_closed = true;
            m_texts = {};
        } else {
            m_texts.emplace(std::string(s), text);
        }
        return text;
    }

private:
    static constexpr size_t kLongest = 96;
    static constexpr size_t kMostTexts = 512;
    std::unordered_map<std::string, QString, TextHash, std::equal_to<>> m_texts;
    bool m_closed = false;
};

// Dictionary keys repeat across a library (every movie record has the same few
// dozen), so short keys are converted once and then shared, each with the texts
// found under it.
class KeyCache {
public:
    struct Key {
        QString name;
        SharedTexts* texts = nullptr;  // null for a key not kept
    };

    // `mended` as for stringFromUtf8; a key met again was told about the first time.
    Key get(std::string_view k, bool& mended) {
        if (k.size() > 24 || std::memchr(k.data(), 0, k.size())) return {stringFromUtf8(k, mended), nullptr};
        auto found = m_keys.find(k);
        if (found == m_keys.end()) found = m_keys.emplace(std::string(k), Entry{stringFromUtf8(k, mended), {}}).first;
        return {found->second.name, &found->second.texts};
    }

private:
    struct Entry {
        QString name;
        SharedTexts texts;
    };
    // Nodes of an unordered_map stay where they are: the SharedTexts handed out stay valid.
    std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> m_keys;
};

// ---------------------------------------------------------------------------
// XML

class XmlParser {
public:
    XmlParser(const char* bytes, size_t size, bool releaseRead)
        : m_p(bytes), m_end(bytes + size), m_releaseFrom(releaseRead ? bytes : nullptr) {}

    Value document(QString* error) {
        Value v = documentValue();
        if (!m_error.isEmpty()) {
            if (error) *error = m_error;
            return Value();
        }
        if (v.isNull() && error) *error = QStringLiteral("the property list holds no value");
        return v;
    }
    bool altered() const { return m_altered; }
    bool m_altered = false;

private:
    struct Tag {
        std::string_view name;
        bool closing = false;
        bool empty = false;  // <name/>
    };

    Value documentValue() {
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0) m_p += 3;
        if (!skipMisc()) return Value();
        Tag tag;
        if (!readTag(tag) || tag.closing) return fail("the property list has no contents");
        if (tag.name != "plist") return value(tag, 1);  // a value without the wrapper
        if (tag.empty) return Value();
        if (!skipMisc()) return Value();
        Tag inner;
        if (!readTag(inner)) return Value();
        if (inner.closing) return inner.name == "plist" ? Value() : fail("the property list is damaged");
        Value v = value(inner, 1);
        if (!m_error.isEmpty()) return Value();
        if (!skipMisc()) return Value();
        Tag close;
        if (!readTag(close) || !close.closing || close.name != "plist")
            return fail("the property list holds more than one value or is not closed");
        return v;  // anything after the end is ignored
    }

    Value value(const Tag& tag, int depth, SharedTexts* texts = nullptr) {
        if (tag.closing) return fail("the property list is damaged (an unexpected closing tag)");
        if (depth > PlistReader::kMaxDepth) return fail("the property list is nested too deeply");
        const std::string_view n = tag.name;
        if (n == "dict") return dict(tag, depth);
        if (n == "array") return array(tag, depth);
        if (n == "true" || n == "false") {
            if (!tag.empty && !closeRightAway(n)) return Value();
            return Value(n == "true");
        }
        if (n == "string") {
            if (tag.empty) return Value(QString(""));
            if (!text(n)) return Value();
            return Value(texts ? texts->get(m_view, m_altered) : stringFromUtf8(m_view, m_altered));
        }
        if (n == "integer" || n == "real" || n == "date" || n == "data") {
            m_view = {};
            if (!tag.empty && !text(n)) return Value();
            if (n == "integer") return integer(trimmed(m_view));
            if (n == "real") return real(trimmed(m_view));
            if (n == "date") return date(trimmed(m_view));
            return Value(QByteArray::fromBase64(QByteArray::fromRawData(m_view.data(), qsizetype(m_view.size()))));
        }
        return fail("the property list is damaged (an element it does not know)");
    }

    Value dict(const Tag& tag, int depth) {
        Value d = Value::dict();
        if (tag.empty) return d;
        // Entries gather here and move into the dictionary at its end, which then
        // holds exactly as many as it has. One list per level: a dictionary's values
        // are one level deeper and gather in the next.
        while (m_entries.size() <= size_t(depth)) m_entries.emplace_back();
        ValueDict::Entries& entries = m_entries[size_t(depth)];
        entries.clear();
        for (;;) {
            if (!skipMisc()) return Value();
            releaseBehind();
            Tag t;
            if (!readTag(t)) return Value();
            if (t.closing) {
                if (t.name != "dict") return fail("the property list is damaged (a dictionary is not closed)");
                d.dictStorage()->assignSorted(entries);
                return d;
            }
            if (t.name != "key") return fail("the property list is damaged (a dictionary value without a key)");
            KeyCache::Key key;
            if (!t.empty) {
                if (!text("key")) return Value();
                key = m_keys.get(m_view, m_altered);
            }
            if (!skipMisc()) return Value();
            Tag vt;
            if (!readTag(vt)) return Value();
            Value v = value(vt, depth + 1, key.texts);
            if (!m_error.isEmpty()) return Value();
            if (v.isNull()) {
                m_altered = true;
                continue;
            }
            // Files written here list the keys sorted, so each one goes at the end.
            if (entries.empty() || entries.back().first < key.name) {
                entries.emplace_back(std::move(key.name), std::move(v));
                continue;
            }
            auto at = std::lower_bound(entries.begin(), entries.end(), key.name,
                                       [](const ValueDict::value_type& e, const QString& k) { return e.first < k; });
            if (at != entries.end() && at->first == key.name) {
                if (!keepsEarlier(at->second, v)) at->second = std::move(v);
                m_altered = true;
            } else {
                entries.emplace(at, std::move(key.name), std::move(v));
            }
        }
    }

    // A large file's text that the reading has passed is given back to the system as
    // it goes, so that the text and the tree made of it are not both held whole.
    // What lies just behind the reading (the tags still looked at) is kept.
    void releaseBehind() {
#ifdef __linux__
        if (!m_releaseFrom || m_p - m_releaseFrom < kReleaseStep) return;
        static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        const uintptr_t from = (uintptr_t(m_releaseFrom) + page - 1) & ~(page - 1);
        const uintptr_t to = (uintptr_t(m_p) - kKeptBehind) & ~(page - 1);
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        m_releaseFrom = reinterpret_cast<const char*>(to);
#endif
    }

    Value array(const Tag& tag, int depth) {
        Value a = Value::array();
        if (tag.empty) return a;
        auto* items = a.arrayStorage();
        for (;;) {
            if (!skipMisc()) return Value();
            Tag t;
            if (!readTag(t)) return Value();
            if (t.closing) {
                if (t.name != "array") return fail("the property list is damaged (an array is not closed)");
                return a;
            }
            Value v = value(t, depth + 1);
            if (!m_error.isEmpty()) return Value();
            if (v.isNull()) m_altered = true;
            else items->push_back(std::move(v));
        }
    }

    static Value integer(std::string_view s) {
        bool negative = false;
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
            negative = s.front() == '-';
            s.remove_prefix(1);
        }
        int base = 10;
        if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            base = 16;
            s.remove_prefix(2);
        }
        uint64_t magnitude = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
        if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return Value();
        // Integers are 64-bit; larger unsigned ones come back as their two's complement.
        return Value(static_cast<long long>(negative ? 0 - magnitude : magnitude));
    }

    static Value real(std::string_view s) {
        std::string lower(s);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "nan") return Value(std::numeric_limits<double>::quiet_NaN());
        if (lower == "inf" || lower == "+inf" || lower == "infinity" || lower == "+infinity")
            return Value(std::numeric_limits<double>::infinity());
        if (lower == "-inf" || lower == "-infinity") return Value(-std::numeric_limits<double>::infinity());
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        double d = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), d);
        if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || std::isnan(d)) return Value();
        return Value(d);
    }

    // "2009-08-28T12:30:15Z"; a fraction of a second is passed over (the form
    // written holds whole seconds). Anything else is no date.
    static Value date(std::string_view s) {
        auto number = [&s](size_t at, size_t len, int& out) {
            if (s.size() < at + len) return false;
            out = 0;
            for (size_t i = at; i < at + len; ++i) {
                if (s[i] < '0' || s[i] > '9') return false;
                out = out * 10 + (s[i] - '0');
            }
            return true;
        };
        int y, mo, d, h, mi, se;
        if (s.size() < 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return Value();
        if (!number(0, 4, y) || !number(5, 2, mo) || !number(8, 2, d) || !number(11, 2, h) || !number(14, 2, mi) ||
            !number(17, 2, se))
            return Value();
        std::string_view rest = s.substr(19);
        if (!rest.empty() && rest.front() == '.') {
            rest.remove_prefix(1);
            if (rest.empty() || rest.front() < '0' || rest.front() > '9') return Value();
            while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') rest.remove_prefix(1);
        }
        if (rest != "Z" && !rest.empty()) return Value();
        if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || se > 59) return Value();
        const qint64 seconds = daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + se;
        return dateFromUnixSeconds(double(seconds));
    }

    bool closeRightAway(std::string_view name) {
        if (!skipMisc()) return false;
        Tag t;
        if (!readTag(t)) return false;
        if (!t.closing || t.name != name) return failed("the property list is damaged (an element is not closed)");
        return true;
    }

    // Passes over white space, comments, processing instructions and the document
    // type; false (with the error set) when the text ends inside one of them.
    bool skipMisc() {
        for (;;) {
            while (m_p < m_end && isSpace(*m_p)) ++m_p;
            if (m_end - m_p < 2 || m_p[0] != '<') return true;
            if (m_p[1] == '?') {
                if (!skipPast("?>")) return false;
            } else if (startsWith("<!--")) {
                if (!skipPast("-->")) return false;
            } else if (m_p[1] == '!') {
                // <!DOCTYPE ...> with an optional [internal subset].
                int brackets = 0;
                const char* p = m_p + 2;
                for (; p < m_end; ++p) {
                    if (*p == '[') ++brackets;
                    else if (*p == ']') --brackets;
                    else if (*p == '>' && brackets <= 0) break;
                }
                if (p == m_end) return failed("the property list is damaged (it ends inside a declaration)");
                m_p = p + 1;
            } else {
                return true;
            }
        }
    }

    bool startsWith(std::string_view s) const {
        return size_t(m_end - m_p) >= s.size() && std::memcmp(m_p, s.data(), s.size()) == 0;
    }

    bool skipPast(std::string_view s) {
        const std::string_view rest(m_p, size_t(m_end - m_p));
        const size_t at = rest.find(s, 2);
        if (at == std::string_view::npos) return failed("the property list is damaged (it ends too early)");
        m_p += at + s.size();
        return true;
    }

    static bool isNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == ':' || c == '.';
    }

    // At '<': the tag's name, whether it closes, whether it is empty; attributes
    // are passed over.
    bool readTag(Tag& tag) {
        if (m_p >= m_end || *m_p != '<')
            return failed(m_p >= m_end ? "the property list is damaged (it ends too early)"
                                       : "the property list is damaged (text where an element belongs)");
        ++m_p;
        tag.closing = m_p < m_end && *m_p == '/';
        if (tag.closing) ++m_p;
        const char* name = m_p;
        while (m_p < m_end && isNameChar(*m_p)) ++m_p;
        tag.name = std::string_view(name, size_t(m_p - name));
        if (tag.name.empty()) return failed("the property list is damaged (a tag without a name)");
        char quote = 0;
        const char* last = nullptr;
        for (; m_p < m_end; ++m_p) {
            const char c = *m_p;
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            } else if (!isSpace(c)) {
                last = m_p;
            }
        }
        if (m_p >= m_end) return failed("the property list is damaged (it ends inside a tag)");
        ++m_p;
        tag.empty = !tag.closing && last && *last == '/';
        return true;
    }

    // The text of an element up to its closing tag, entities replaced, into m_view:
    // the file's own bytes when nothing in them needed replacing, m_text otherwise.
    bool text(std::string_view name) {
        const char* p = m_p;
        while (p < m_end && *p != '<' && *p != '&') ++p;
        if (m_end - p >= 2 && p[0] == '<' && p[1] == '/') {
            const char* start = m_p;
            m_p = p;
            Tag t;
            if (!readTag(t)) return false;
            if (t.name != name) return failed("the property list is damaged (an element inside a text)");
            m_view = std::string_view(start, size_t(p - start));
            return true;
        }
        m_text.clear();
        for (;;) {
            p = m_p;
            while (p < m_end && *p != '<' && *p != '&') ++p;
            m_text.append(m_p, size_t(p - m_p));
            m_p = p;
            if (m_p >= m_end) return failed("the property list is damaged (it ends inside a text)");
            if (*m_p == '&') {
                entity();
                continue;
            }
            if (startsWith("<![CDATA[")) {
                const std::string_view rest(m_p + 9, size_t(m_end - m_p - 9));
                const size_t at = rest.find("]]>");
                if (at == std::string_view::npos) return failed("the property list is damaged (it ends too early)");
                m_text.append(rest.substr(0, at));
                m_p += 9 + at + 3;
                continue;
            }
            if (startsWith("<!--")) {
                if (!skipPast("-->")) return false;
                continue;
            }
            Tag t;
            if (!readTag(t)) return false;
            if (!t.closing || t.name != name) return failed("the property list is damaged (an element inside a text)");
            m_view = m_text;
            return true;
        }
    }

    // At '&': one character reference or named entity; an unknown one stays as it is.
    // Whatever is not read as the file says (an '&' that starts no entity, an entity of
    // no known kind, a reference to NUL, which ends the text, to half a surrogate pair
    // or beyond Unicode, which become the replacement character) alters the value: it
    // would be written back differently.
    void entity() {
        const char* semi = m_p + 1;
        while (semi < m_end && semi - m_p <= 12 && *semi != ';') ++semi;
        if (semi >= m_end || *semi != ';') {
            m_altered = true;
            m_text += '&';
            ++m_p;
            return;
        }
        const std::string_view e(m_p + 1, size_t(semi - m_p - 1));
        char32_t u = 0;
        bool known = true;
        if (e == "amp") u = '&';
        else if (e == "lt") u = '<';
        else if (e == "gt") u = '>';
        else if (e == "quot") u = '"';
        else if (e == "apos") u = '\'';
        else if (e.size() > 1 && e[0] == '#') {
            const bool hex = e[1] == 'x' || e[1] == 'X';
            const std::string_view digits = e.substr(hex ? 2 : 1);
            uint32_t code = 0;
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            known = !digits.empty() && r.ec == std::errc() && r.ptr == digits.data() + digits.size();
            u = known ? char32_t(code) : 0;
        } else {
            known = false;
        }
        if (!known) {
            m_altered = true;
            m_text += '&';
            ++m_p;
            return;
        }
        if (u == 0 || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) m_altered = true;
        appendUtf8(m_text, u);
        m_p = semi + 1;
    }

    Value fail(const char* why) {
        if (m_error.isEmpty()) m_error = QString::fromUtf8(why);
        return Value();
    }
    bool failed(const char* why) {
        fail(why);
        return false;
    }

    static constexpr ptrdiff_t kReleaseStep = ptrdiff_t(16) << 20;
    static constexpr uintptr_t kKeptBehind = uintptr_t(1) << 20;

    const char* m_p;
    const char* m_end;
    const char* m_releaseFrom = nullptr;  // null: the bytes are kept whole
    std::string m_text;
    std::string_view m_view;
    QString m_error;
    KeyCache m_keys;
    std::deque<ValueDict::Entries> m_entries;
};

// ---------------------------------------------------------------------------
// Binary

class BinaryParser {
public:
    BinaryParser(const char* bytes, size_t size) : m_b(reinterpret_cast<const uint8_t*>(bytes)), m_n(size) {}

    Value document(QString* error) {
        Value v = documentValue();
        if (!m_error.isEmpty()) {
            if (error) *error = m_error;
            return Value();
        }
        if (v.isNull() && error) *error = QStringLiteral("the property list holds no value");
        return v;
    }
    bool altered() const { return m_altered; }
    bool m_altered = false;

private:
    Value documentValue() {
        if (m_n < 8 + 1 + 32 || std::memcmp(m_b, "bplist00", 8) != 0)
            return fail("the property list is damaged (too short for its kind)");
        const uint8_t* trailer = m_b + m_n - 32;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        const uint64_t count = be(trailer + 8, 8);
        const uint64_t top = be(trailer + 16, 8);
        const uint64_t table = be(trailer + 24, 8);
        const uint64_t tableRoom = m_n - 32;
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || count < 1 || top >= count ||
            table < 9 || table >= tableRoom || count > (tableRoom - table) / m_offsetSize)
            return fail("the property list is damaged (its object table is out of bounds)");
        m_count = count;
        m_table = table;
        // Shared objects are allowed, but a small file must not turn into a huge tree:
        // every value of a sound file stands for a reference of its own in the file,
        // and what they hold together stays within a few times the file's size.
        m_valueBudget = m_n + 1;
        m_byteBudget = uint64_t(m_n) * 32 + (uint64_t(16) << 20);
        return object(top, 1);
    }

    static uint64_t be(const uint8_t* p, int size) {
        uint64_t v = 0;
        for (int i = 0; i < size; ++i) v = (v << 8) | p[i];
        return v;
    }

    Value object(uint64_t index, int depth) {
        if (!m_error.isEmpty()) return Value();
        if (depth > PlistReader::kMaxDepth) return fail("the property list is nested too deeply");
        if (++m_values > m_valueBudget) return fail("the property list is damaged (it refers to its objects too often)");
        if (index >= m_count) return fail("the property list is damaged (a reference out of bounds)");
        if (const auto cached = m_texts.find(index); cached != m_texts.end()) return countBytes(cached->second);
        const uint64_t at = be(m_b + m_table + index * m_offsetSize, m_offsetSize);
        if (at < 8 || at >= m_table) return fail("the property list is damaged (an object out of bounds)");
        const uint8_t marker = m_b[at];
        const int info = marker & 0x0F;
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09) return scalar(index, Value(marker == 0x09));
            return fail("the property list is damaged (an unknown object)");
        case 0x1: {
            if (info > 4) return fail("the property list is damaged (an integer of unknown size)");
            const uint64_t size = uint64_t(1) << info;
            if (!fits(at + 1, size)) return fail("the property list is damaged (an object out of bounds)");
            // 16-byte integers keep their low 64 bits; 8-byte ones are signed.
            const uint64_t v = be(m_b + at + 1 + (size == 16 ? 8 : 0), int(size == 16 ? 8 : size));
            return scalar(index, Value(static_cast<long long>(v)));
        }
        case 0x2: {
            if (info != 2 && info != 3) return fail("the property list is damaged (a real of unknown size)");
            if (!fits(at + 1, uint64_t(1) << info)) return fail("the property list is damaged (an object out of bounds)");
            return scalar(index, Value(info == 2 ? double(floatAt(at + 1)) : doubleAt(at + 1)));
        }
        case 0x3:
            if (marker != 0x33 || !fits(at + 1, 8)) return fail("the property list is damaged (a damaged date)");
            return scalar(index, dateFromUnixSeconds(doubleAt(at + 1) + double(kAppleEpochOffset)));
        case 0x4:
        case 0x5:
        case 0x6:
        case 0x7: {
            const int type = marker >> 4;
            const uint64_t unit = type == 0x6 ? 2 : 1;
            uint64_t start = 0, length = 0;
            if (!lengthOf(at, info, unit, start, length)) return Value();
            const char* p = reinterpret_cast<const char*>(m_b + start);
            if (type == 0x4) return scalar(index, Value(QByteArray(p, qsizetype(length))));
            if (type == 0x5) return scalar(index, Value(latin1(p, length, m_altered)));
            if (type == 0x7)
                return scalar(index, Value(stringFromUtf8(std::string_view(p, size_t(length)), m_altered)));
            return scalar(index, Value(utf16(m_b + start, length, m_altered)));
        }
        case 0x8: return scalar(index, Value());  // keyed-archive references: no value of ours
        case 0xA: {
            uint64_t start = 0, length = 0;
            if (!lengthOf(at, info, m_refSize, start, length)) return Value();
            Value a = Value::array();
            auto* items = a.arrayStorage();
            for (uint64_t i = 0; i < length; ++i) {
                Value v = object(ref(start + i * m_refSize), depth + 1);
                if (!m_error.isEmpty()) return Value();
                if (v.isNull()) m_altered = true;
                else items->push_back(std::move(v));
            }
            return a;
        }
        case 0xD: {
            uint64_t start = 0, length = 0;
            if (!lengthOf(at, info, 2 * uint64_t(m_refSize), start, length)) return Value();
            Value d = Value::dict();
            auto* storage = d.dictStorage();
            storage->reserve(size_t(length));
            for (uint64_t i = 0; i < length; ++i) {
                const uint64_t keyIndex = ref(start + i * m_refSize);
                if (keyIndex >= m_count || !isStringObject(keyIndex))
                    return fail("the property list is damaged (a dictionary key that is not text)");
                const Value key = object(keyIndex, depth + 1);
                if (!m_error.isEmpty()) return Value();
                Value v = object(ref(start + (length + i) * m_refSize), depth + 1);
                if (!m_error.isEmpty()) return Value();
                if (v.isNull()) {
                    m_altered = true;
                    continue;
                }
                const QString name = key.toString();
                if (auto named = storage->find(name); named != storage->end()) {
                    if (!keepsEarlier(named->second, v)) named->second = std::move(v);
                    m_altered = true;
                } else {
                    storage->insert_or_assign(name, std::move(v));
                }
            }
            return d;
        }
        default: return fail("the property list is damaged (an unknown object)");
        }
    }

    bool isStringObject(uint64_t index) const {
        const uint64_t at = be(m_b + m_table + index * m_offsetSize, m_offsetSize);
        if (at < 8 || at >= m_table) return false;
        const int type = m_b[at] >> 4;
        return type == 0x5 || type == 0x6 || type == 0x7;
    }

    // Whether [from, from + size) lies within the objects.
    bool fits(uint64_t from, uint64_t size) const { return from <= m_table && size <= m_table - from; }

    uint64_t ref(uint64_t at) const { return be(m_b + at, m_refSize); }

    // The element count of the object at `at` (in the marker or in the integer
    // after it) and where its contents start; the contents must fit.
    bool lengthOf(uint64_t at, int info, uint64_t unit, uint64_t& start, uint64_t& length) {
        start = at + 1;
        if (info != 0x0F) {
            length = uint64_t(info);
        } else {
            if (!fits(start, 1) || (m_b[start] >> 4) != 0x1 || (m_b[start] & 0x0F) > 3)
                return failed("the property list is damaged (a damaged length)");
            const uint64_t size = uint64_t(1) << (m_b[start] & 0x0F);
            if (!fits(start + 1, size)) return failed("the property list is damaged (a damaged length)");
            length = be(m_b + start + 1, int(size));
            start += 1 + size;
        }
        if (!fits(start, 0) || length > (m_table - start) / unit)
            return failed("the property list is damaged (an object out of bounds)");
        return true;
    }

    float floatAt(uint64_t at) const {
        const uint32_t bits = uint32_t(be(m_b + at, 4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    double doubleAt(uint64_t at) const {
        const uint64_t bits = be(m_b + at, 8);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    // Cut at a NUL character like every text, which turns `mended` true.
    static QString latin1(const char* p, uint64_t length, bool& mended) {
        if (const void* nul = std::memchr(p, 0, size_t(length))) {
            length = uint64_t(static_cast<const char*>(nul) - p);
            mended = true;
        }
        return QString::fromLatin1(p, qsizetype(length));
    }

    // Big-endian UTF-16, cut at a NUL character like every text; half a surrogate
    // pair becomes the replacement character, which is what writing would make of it.
    // Either turns `mended` true.
    static QString utf16(const uint8_t* p, uint64_t length, bool& mended) {
        QString s(qsizetype(length), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(s.data());
        qsizetype used = 0;
        for (uint64_t i = 0; i < length; ++i) {
            const char16_t c = char16_t((p[2 * i] << 8) | p[2 * i + 1]);
            if (c == 0) {
                mended = true;
                break;
            }
            out[used++] = c;
        }
        s.truncate(used);
        for (qsizetype i = 0; i < used; ++i) {
            const char16_t c = out[i];
            if (QChar::isHighSurrogate(c) && i + 1 < used && QChar::isLowSurrogate(out[i + 1])) {
                ++i;
            } else if (QChar::isSurrogate(c)) {
                out[i] = QChar::ReplacementCharacter;
                mended = true;
            }
        }
        return s;
    }

    // Texts and data are kept once read, so that every reference to one shares it
    // (a text referred to from thousands of records is one text in memory); the
    // other scalars are cheaper to read again than to keep.
    Value scalar(uint64_t index, Value v) {
        if (v.isString() || v.isData()) m_texts.emplace(index, v);
        return countBytes(v);
    }

    Value countBytes(const Value& v) {
        if (v.isString()) m_bytes += uint64_t(v.toString().size()) * 2;
        else if (v.isData()) m_bytes += uint64_t(v.toData().size());
        if (m_bytes > m_byteBudget) return fail("the property list is damaged (it refers to its objects too often)");
        return v;
    }

    Value fail(const char* why) {
        if (m_error.isEmpty()) m_error = QString::fromUtf8(why);
        return Value();
    }
    bool failed(const char* why) {
        fail(why);
        return false;
    }

    const uint8_t* m_b;
    size_t m_n;
    int m_offsetSize = 0;
    int m_refSize = 0;
    uint64_t m_count = 0;
    uint64_t m_table = 0;
    std::unordered_map<uint64_t, Value> m_texts;
    uint64_t m_values = 0;
    uint64_t m_valueBudget = 0;
    uint64_t m_bytes = 0;
    uint64_t m_byteBudget = 0;
    QString m_error;
};

}  // namespace

Value PlistReader::parseXml(const char* bytes, size_t size, QString* error, bool* altered, bool releaseRead) {
    XmlParser parser(bytes, size, releaseRead);
    Value v = parser.document(error);
    if (altered) *altered = parser.altered();
    return v;
}

Value PlistReader::parseBinary(const char* bytes, size_t size, QString* error, bool* altered) {
    BinaryParser parser(bytes, size);
    Value v = parser.document(error);
    if (altered) *altered = parser.altered();
    return v;
}

bool PlistReader::isWritableDate(const QDateTime& date) {
    if (!date.isValid()) return false;
    // Written as whole seconds, the fraction dropped toward the 2001 reference date.
    const qint64 ms = date.toMSecsSinceEpoch() - kAppleEpochOffset * 1000;
    const qint64 seconds = ms / 1000 + kAppleEpochOffset;
    return seconds >= kFirstSecond && seconds < kPastLastSecond;
}
