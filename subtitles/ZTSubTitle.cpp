#include "ZTSubTitle.h"

#include "SafeFile.h"
#include "TextEncoding.h"

#include <QFileInfo>

#include <cmath>

namespace {

// Integers longer than this are damage; they are read whole but kept at this bound,
// so arithmetic on them never overflows and the time check refuses them.
constexpr int64_t kIntegerBound = 1'000'000'000'000'000LL;  // 10^15

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// A cursor over decoded text with the steps both walks are made of. Literals compare
// ignoring case unless asked otherwise.
class Cursor {
public:
    explicit Cursor(const QString& text, bool skipBlanks = false) : m_text(text), m_skipBlanks(skipBlanks) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    qsizetype position() const { return m_pos; }
    void setPosition(qsizetype pos) { m_pos = std::min(pos, m_text.size()); }
    void advance(qsizetype n = 1) { setPosition(m_pos + n); }
    QChar current() const { return atEnd() ? QChar() : m_text.at(m_pos); }

    // If the text at the cursor begins with `word`, steps over it.
    bool match(QStringView word, Qt::CaseSensitivity cs = Qt::CaseInsensitive) {
        skip();
        if (QStringView(m_text).mid(m_pos).startsWith(word, cs)) {
            m_pos += word.size();
            return true;
        }
        return false;
    }

    // Takes the text up to the next `word` (or the end); yes when at least one
    // character was taken, and only then is `out` set.
    bool readUpTo(QStringView word, QString* out) {
        skip();
        qsizetype at = m_text.indexOf(word, m_pos, caseFor(word));
        if (at < 0) at = m_text.size();
        if (at == m_pos) return false;
        if (out) *out = m_text.mid(m_pos, at - m_pos);
        m_pos = at;
        return true;
    }

    // An optional sign and decimal digits; the cursor stays when there are none.
    bool readInteger(int64_t* out) {
        skip();
        qsizetype p = m_pos;
        bool negative = false;
        if (p < m_text.size() && (m_text.at(p) == u'-' || m_text.at(p) == u'+')) {
            negative = m_text.at(p) == u'-';
            ++p;
        }
        const qsizetype digitsStart = p;
        int64_t value = 0;
        while (p < m_text.size()) {
            const char16_t c = m_text.at(p).unicode();
            if (c < u'0' || c > u'9') break;
            if (value < kIntegerBound) value = std::min<int64_t>(kIntegerBound, value * 10 + (c - u'0'));
            ++p;
        }
        if (p == digitsStart) return false;
        m_pos = p;
        if (out) *out = negative ? -value : value;
        return true;
    }

private:
    // Words without letters are searched for exactly, which is much quicker.
    static Qt::CaseSensitivity caseFor(QStringView word) {
        for (QChar ch : word)
            if (ch.isLetter()) return Qt::CaseInsensitive;
        return Qt::CaseSensitive;
    }
    void skip() {
        if (!m_skipBlanks) return;
        while (m_pos < m_text.size() && isBlank(m_text.at(m_pos))) ++m_pos;
    }

    const QString& m_text;
    qsizetype m_pos = 0;
    bool m_skipBlanks;
};

bool isEmptyCueText(const QString& text, bool sami) {
    if (text.isEmpty()) return true;
    if (text == QLatin1String(" ") || text == QLatin1String("&nbsp")) return true;
    return sami ? text == QLatin1String("    ") : text == QLatin1String("&nbsp;");
}

bool sensibleTime(double seconds) { return std::isfinite(seconds) && seconds >= 0.0 && seconds <= ZTSubTitle::kMaxSeconds; }

// The four fields of a SubRip time. Start and end are read into the same fields, kept
// from cue to cue: a field that can't be read keeps what the previous time gave it
// (so an end time that can't be read at all equals the start).
struct TimeFields {
    int64_t h = 0, m = 0, s = 0, ms = 0;
    double seconds() const {
        // 64-bit throughout: hours of damaged files do not overflow.
        const int64_t whole = h * 3600 + m * 60 + s;
        return double(whole) + double(ms) / 1000.0;
    }
};

void readTime(Cursor& c, TimeFields& t) {
    c.readInteger(&t.h);
    c.match(u":");
    c.readInteger(&t.m);
    c.match(u":");
    c.readInteger(&t.s);
    c.match(u",");
    c.readInteger(&t.ms);
}

}  // namespace

ZTSubTitle::ZTSubTitle(const QString& path, uint32_t encoding) : mEncoding(encoding) { open(path); }

ZTSubTitle::ZTSubTitle(const QString& path, const QString& encodingName)
    : mEncoding(TextEncoding::nsEncodingForName(encodingName)), mEncodingName(encodingName) {
    open(path);
}

void ZTSubTitle::open(const QString& path) {
    mKeyIndex = 0;
    if (path.isEmpty()) return;
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("smi")) startParsingSMI(path);
    else if (extension == QLatin1String("srt")) startParsingSRT(path);
}

std::optional<QString> ZTSubTitle::readText(const QString& path) const {
    // Only plain files: a pipe or a device named like a subtitle would block or never
    // end, and anything this large is no subtitle file.
    if (path.isEmpty()) return std::nullopt;
    const SafeFile::ReadResult file = SafeFile::read(path, kMaxFileSize);
    if (!file.ok()) return std::nullopt;
    // A name the caller gave wins (it may be outside the table); else the number.
    const QString name = !mEncodingName.isEmpty() ? mEncodingName : TextEncoding::nameForNSEncoding(mEncoding);
    if (name.isEmpty()) return std::nullopt;
    return TextEncoding::decode(file.bytes, name);
}

void ZTSubTitle::startParsingSRT(const QString& path) {
    if (const std::optional<QString> text = readText(path)) startSRT(*text);
    mKeyIndex = 0;
}

void ZTSubTitle::startParsingSMI(const QString& path) {
    if (const std::optional<QString> text = readText(path)) parsedSMI(*text);
    mKeyIndex = 0;
}

void ZTSubTitle::addEntry(const QString& content, double start, double end) {
    // Damaged times (negative, absurdly large) would turn into billions of frames.
    if (!sensibleTime(start) || !sensibleTime(end)) return;
    Value entry = Value::dict();
    entry.set(QStringLiteral("content"), removeInvalidString(content));
    entry.set(QStringLiteral("startTime"), Value(static_cast<float>(start)));
    entry.set(QStringLiteral("endTime"), Value(static_cast<float>(end)));
    entry.set(QStringLiteral("rating"), Value(0));
    mSubTitleDict.set(QString::number(mKeyIndex), entry);
    ++mKeyIndex;
}

// ---- SubRip -------------------------------------------------------------------------

QString ZTSubTitle::standardizeStringNewlines(const QString& text) {
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only these three spellings: other tags stay in the text.
    s.replace(QLatin1String("<br>"), QString(), Qt::CaseSensitive);
    s.replace(QLatin1String("<i>"), QString(), Qt::CaseSensitive);
    s.replace(QLatin1String("</i>"), QString(), Qt::CaseSensitive);
    return s;
}

void ZTSubTitle::startSRT(const QString& input) {
    QString text = standardizeStringNewlines(input);
    if (!text.isEmpty() && text.front() == QChar(0xFEFF)) text.remove(0, 1);
    // Nothing at all (or only the byte-order mark) is a file without cues.
    if (text.isEmpty()) return;
    if (text.back() != QLatin1Char('\n')) text.append(QLatin1Char('\n'));

    enum class State { Number, Times, Text };
    State state = State::Number;
    TimeFields fields;
    double start = 0.0, end = 0.0;
    Cursor c(text);
    while (!c.atEnd()) {
        switch (state) {
        case State::Number: {
            int64_t number = 0;
            if (!c.readInteger(&number)) {
                c.advance();
            } else if (c.current() == QLatin1Char('\n')) {
                c.advance();
                state = State::Times;
            } else {
                // Something else on the number's line: not a cue number; go on at the
                // next line.
                const qsizetype lf = text.indexOf(QLatin1Char('\n'), c.position());
                c.setPosition(lf < 0 ? text.size() : lf + 1);
            }
            break;
        }
        case State::Times:
            readTime(c, fields);
            start = fields.seconds();
            c.match(u" --> ");
            readTime(c, fields);
            end = fields.seconds();
            c.match(u"\n");
            state = State::Text;
            break;
        case State::Text: {
            QString cue;
            c.readUpTo(u"\n\n", &cue);
            c.match(u"\n\n");
            if (!isEmptyCueText(cue, false)) addEntry(cue, start, end);
            state = State::Number;
            break;
        }
        }
    }
}

// ---- SAMI ---------------------------------------------------------------------------

QString ZTSubTitle::stringRepresentationAsSMI(const QString& text) {
    QString s = text;
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    s.replace(QLatin1String("&nbsp;"), QLatin1String(" "), Qt::CaseInsensitive);
    return s;
}

QStringList ZTSubTitle::parsedSTYLE(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1String("<P CLASS="), 0, Qt::CaseInsensitive);
    if (at < 0) return {QStringLiteral("noClass")};
    Cursor c(text);
    c.setPosition(at + 9);
    while (!c.atEnd() && isBlank(c.current())) c.advance();
    QString chosen;
    c.readUpTo(u">", &chosen);
    // "<P CLASS=>": a class of nothing, which no paragraph has.
    if (chosen.isEmpty()) return {};
    return {chosen};
}

std::optional<int64_t> ZTSubTitle::parsedSYNC(const QString& tagText) {
    // START is wherever it stands among the attributes, its value perhaps quoted:
    // <SYNC Start=1000>, <SYNC start="9209">, <SYNC End=2000 Start = '1000'>.
    qsizetype from = 0;
    while (true) {
        const qsizetype at = tagText.indexOf(QLatin1String("START"), from, Qt::CaseInsensitive);
        if (at < 0) return std::nullopt;
        from = at + 5;
        if (at > 0 && !isBlank(tagText.at(at - 1)) && tagText.at(at - 1) != u'"' && tagText.at(at - 1) != u'\'')
            continue;  // part of another word
        Cursor c(tagText, true);
        c.setPosition(from);
        if (!c.match(u"=")) continue;
        if (!c.match(u"\"")) c.match(u"'");
        int64_t value = 0;
        if (c.readInteger(&value)) return value;
    }
}

bool ZTSubTitle::parsedP(const QString& tagText, const QStringList& chosen) {
    Cursor c(tagText, true);
    QString cls = QStringLiteral("noClass");
    if (c.match(u"CLASS=")) {
        while (!c.atEnd() && isBlank(c.current())) c.advance();
        cls = tagText.mid(c.position());
        // "CLASS=" with nothing after it belongs to no class at all.
        if (cls.isEmpty()) return false;
    }
    return !chosen.isEmpty() && cls == chosen.front();
}

QString ZTSubTitle::parsedFONT(const QString& tagText) {
    Cursor c(tagText, true);
    if (c.match(u"COLOR=")) parsedCOLOR(tagText.mid(c.position()));
    return QString(QLatin1String(""));
}

QString ZTSubTitle::parsedCOLOR(const QString&) { return QString(QLatin1String("")); }

void ZTSubTitle::parsedSMI(const QString& input) {
    const QString text = stringRepresentationAsSMI(input);
    if (text.isEmpty()) return;
    const QStringList chosen = parsedSTYLE(text);

    Cursor c(text);
    int64_t previousStart = -1;
    bool matchFlag = true;
    QString buffer;

    c.readUpTo(u"<SYNC", nullptr);
    if (!c.match(u"<SYNC")) return;

    enum class Tag { Sync, P, Br, Skip, Unknown };
    Tag tag = Tag::Sync;
    while (true) {
        switch (tag) {
        case Tag::Sync: {
            QString tagText;
            c.readUpTo(u">", &tagText);
            const std::optional<int64_t> start = parsedSYNC(tagText);
            // A SYNC without a time (or with a damaged one) neither ends the block nor
            // starts one.
            if (start && *start >= 0 && double(*start) / 1000.0 <= kMaxSeconds) {
                if (previousStart >= 0 && matchFlag && !isEmptyCueText(buffer, true))
                    addEntry(buffer, double(static_cast<float>(double(previousStart) / 1000.0)),
                             double(static_cast<float>(double(*start) / 1000.0)));
                buffer.clear();
                previousStart = *start;
            }
            break;
        }
        case Tag::P: {
            QString tagText;
            c.readUpTo(u">", &tagText);
            matchFlag = parsedP(tagText, chosen);
            buffer.clear();
            break;
        }
        case Tag::Br:
            c.readUpTo(u">", nullptr);
            buffer.append(QLatin1String("\\n"));
            break;
        case Tag::Skip:
            c.readUpTo(u">", nullptr);
            break;
        case Tag::Unknown:
            buffer.append(QLatin1Char('<'));
            break;
        }

        // The text step.
        c.match(u">");
        QString taken;
        if (c.readUpTo(u"<", &taken)) buffer.append(taken);
        if (c.atEnd()) break;
        c.match(u"<");
        if (c.match(u"SYNC")) tag = Tag::Sync;
        else if (c.match(u"P")) tag = Tag::P;
        else if (c.match(u"BR") || c.match(u"/BR")) tag = Tag::Br;
        else if (c.match(u"B") || c.match(u"/B") || c.match(u"I") || c.match(u"/I") || c.match(u"FONT") ||
                 c.match(u"/FONT"))
            tag = Tag::Skip;
        else tag = Tag::Unknown;
    }
}

// ---- Clean-up -----------------------------------------------------------------------

QString ZTSubTitle::removeInvalidString(const QString& text) {
    QString s = text;
    while (s.contains(QLatin1String("\\n"), Qt::CaseInsensitive))
        s.replace(QLatin1String("\\n"), QLatin1String("\r"), Qt::CaseInsensitive);
    s.replace(QLatin1String(" <SAMI><HEAD>"), QString(), Qt::CaseInsensitive);
    return s;
}
