/*
 * Each public function scans the text once, copies ordinary characters to a new string, and jumps
 * past any construct that a helper in the anonymous namespace recognises at the current position.
 * A helper reports where the construct ends, and a construct that does not complete falls through
 * to be copied as plain text. isBlank and trimLines work on the result by lines and white space.
 */
#include "subtitles/SubtitleMarkup.h"

#include <QStringList>
#include <QStringView>

namespace SubtitleMarkup {

namespace {

bool isSpace(QChar c) { return c == u' ' || c == u'\t'; }
bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

qsizetype skipSpaces(QStringView s, qsizetype p) {
    while (p < s.size() && isSpace(s.at(p))) ++p;
    return p;
}

enum class TagKind { None, Style, Break };

// The SubRip tag at `at` (a '<'): its kind and the position after its '>'.
TagKind subRipTag(QStringView s, qsizetype at, qsizetype* end) {
    // Blanks are allowed after the '<' and after a closing '/', so "< / I >" counts as a style
    // tag.
    qsizetype p = skipSpaces(s, at + 1);
    if (p < s.size() && s.at(p) == u'/') p = skipSpaces(s, p + 1);
    const qsizetype nameStart = p;
    while (p < s.size() && isAsciiLetter(s.at(p))) ++p;
    const QStringView name = s.mid(nameStart, p - nameStart);
    const auto is = [&](const char* word) { return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    TagKind kind = TagKind::None;
    // The name must match whole, in any case: in "<i2>" the name read is "i", but then '2' stands
    // where the '>' is required, so the tag is text.
    if (is("i") || is("b") || is("u") || is("s")) kind = TagKind::Style;
    else if (is("br")) kind = TagKind::Break;
    else if (is("font")) {
        // Attributes (colour, face, size) up to the '>' on the same line.
        if (p < s.size() && !isSpace(s.at(p)) && s.at(p) != u'>' && s.at(p) != u'/') return TagKind::None;
        while (p < s.size() && s.at(p) != u'>' && s.at(p) != u'<' && s.at(p) != u'\n') ++p;
        if (p >= s.size() || s.at(p) != u'>') return TagKind::None;
        *end = p + 1;
        return TagKind::Style;
    }
    if (kind == TagKind::None) return kind;
    // An optional '/' and blanks may come before the '>', so "<br/>", "<br />" and "</i>" are all
    // accepted.
    p = skipSpaces(s, p);
    if (p < s.size() && s.at(p) == u'/') p = skipSpaces(s, p + 1);
    if (p >= s.size() || s.at(p) != u'>') return TagKind::None;
    *end = p + 1;
    return kind;
}

// The override block at `at` (a '{' followed by a backslash): the position after its
// '}', or -1 when it does not close on its line.
qsizetype overrideBlockEnd(QStringView s, qsizetype at) {
    // The scan starts past the "{\"; a line end or another '{' before the '}' leaves the block
    // unclosed, and the caller copies it as text.
    for (qsizetype p = at + 2; p < s.size(); ++p) {
        if (s.at(p) == u'}') return p + 1;
        if (s.at(p) == u'\n' || s.at(p) == u'{') return -1;
    }
    return -1;
}

// The character of the entity at `at` (a '&') and the position after it; a null
// character when there is no known entity there.
char32_t entityAt(QStringView s, qsizetype at, qsizetype* end) {
    qsizetype semi = at + 1;
    while (semi < s.size() && semi - at <= 10 && s.at(semi) != u';' && s.at(semi) != u'&') ++semi;
    const bool closed = semi < s.size() && s.at(semi) == u';';
    if (!closed) {
        // "&nbsp" without its semicolon is common in SAMI files.
        if (s.mid(at + 1).startsWith(QLatin1String("nbsp"), Qt::CaseInsensitive)) {
            *end = at + 5;
            return u' ';
        }
        return 0;
    }
    const QStringView name = s.mid(at + 1, semi - at - 1);
    *end = semi + 1;
    struct Named {
        const char* name;
        char32_t c;
    };
    static const Named named[] = {{"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''},
                                  {"nbsp", u' '}};
    for (const Named& n : named)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return n.c;
    if (name.size() < 2 || name.at(0) != u'#') return 0;
    const bool hex = name.at(1) == u'x' || name.at(1) == u'X';
    const QStringView digits = name.mid(hex ? 2 : 1);
    // At most 8 digits keeps the value within uint before the range check. For example, "&#x41;"
    // gives digits "41" in base 16, code 65, 'A'.
    if (digits.isEmpty() || digits.size() > 8) return 0;
    bool ok = false;
    const uint code = digits.toUInt(&ok, hex ? 16 : 10);
    // Only characters: no NUL, no lone surrogate halves, nothing past Unicode.
    if (!ok || code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return char32_t(code);
}

}  // namespace

QString stripSubRipTags(const QString& text) {
    const QStringView s(text);
    QString out;
    out.reserve(text.size());
    qsizetype p = 0;
    while (p < s.size()) {
        const QChar c = s.at(p);
        if (c == u'<') {
            qsizetype end = p;
            const TagKind kind = subRipTag(s, p, &end);
            if (kind != TagKind::None) {
                // A break where the line ends anyway adds nothing.
                if (kind == TagKind::Break && end < s.size() && s.at(end) != u'\n') out.append(QLatin1Char('\n'));
                p = end;
                continue;
            }
        } else if (c == u'{' && p + 1 < s.size() && s.at(p + 1) == u'\\') {
            const qsizetype end = overrideBlockEnd(s, p);
            if (end > 0) {
                p = end;
                continue;
            }
        }
        out.append(c);
        ++p;
    }
    return out;
}

QString stripOverrideBlocks(const QString& text) {
    // Text without "{\" holds no override block and is handed back as it is.
    if (!text.contains(QLatin1String("{\\"))) return text;
    const QStringView s(text);
    QString out;
    out.reserve(text.size());
    qsizetype p = 0;
    while (p < s.size()) {
        if (s.at(p) == u'{' && p + 1 < s.size() && s.at(p + 1) == u'\\') {
            const qsizetype end = overrideBlockEnd(s, p);
            if (end > 0) {
                p = end;
                continue;
            }
        }
        out.append(s.at(p));
        ++p;
    }
    return out;
}

QString decodeEntities(const QString& text) {
    if (!text.contains(QLatin1Char('&'))) return text;
    const QStringView s(text);
    QString out;
    out.reserve(text.size());
    qsizetype p = 0;
    while (p < s.size()) {
        if (s.at(p) == u'&') {
            qsizetype end = p;
            // A zero answer means no entity, so the '&' falls through and is copied; scanning
            // resumes right after it.
            if (const char32_t c = entityAt(s, p, &end)) {
                // A code point above U+FFFF becomes a surrogate pair here.
                out.append(QString::fromUcs4(&c, 1));
                p = end;
                continue;
            }
        }
        out.append(s.at(p));
        ++p;
    }
    return out;
}

bool isBlank(const QString& text) {
    for (QChar c : text)
        if (!c.isSpace()) return false;
    return true;
}

QString trimLines(const QString& text, QChar lineBreak, bool trimEachLine) {
    // Blank lines in the middle survive the split and join; only those at the ends go. " a \n\n"
    // gives " a " with trimEachLine false, "a" with it true.
    QStringList lines = text.split(lineBreak);
    if (trimEachLine)
        for (QString& line : lines) line = line.trimmed();
    while (!lines.isEmpty() && isBlank(lines.front())) lines.removeFirst();
    while (!lines.isEmpty() && isBlank(lines.back())) lines.removeLast();
    return lines.join(lineBreak);
}

}  // namespace SubtitleMarkup
