/*
 * Implements the string helpers: PostScript-style font lookup, Finder ordering handed to the
 * collation layer, a letter-pair similarity score, whitespace trimming and emptiness tests built
 * on one generic trim, ls-style permission strings, encoding display names, and the
 * attributed-title builders. Every attributeTitle overload, attributeWrapTitle and
 * attributeTitleWithFontName end in makeTitle. makeTitle pairs the text, made non-null by orEmpty,
 * with either the system font or a font resolved by ZTFontWithName, plus a colour, a shadow and a
 * paragraph style. The emptiness tests go through stringByTrimmingWhitespace, which trims a copy
 * with isBlank.
 */
#include "utilities/ZTStringExtension.h"

#include "platform/Collation.h"
#include "platform/TextEncoding.h"

#include <QFontDatabase>
#include <QRegularExpression>

#include <sys/stat.h>

// Splits at the last dash, so "Helvetica-Bold" gives family "Helvetica" and style "Bold"; a name
// with no dash, or whose only dash is its first character, is used whole as the family with no
// style.
QFont ZTFontWithName(const QString& postScriptName, double pointSize) {
    QString family = postScriptName;
    QString style;
    const qsizetype dash = postScriptName.lastIndexOf(QLatin1Char('-'));
    if (dash > 0) {
        family = postScriptName.left(dash);
        style = postScriptName.mid(dash + 1);
    }
    // "DejaVuSans" is how a PostScript name spells "DejaVu Sans".
    const QString compact = QString(family).remove(QLatin1Char(' '));
    // The first installed family that equals the name once both lose their spaces, ignoring case,
    // replaces it; with no match the family stays as given.
    for (const QString& installed : QFontDatabase::families()) {
        if (QString(installed).remove(QLatin1Char(' ')).compare(compact, Qt::CaseInsensitive) == 0) {
            family = installed;
            break;
        }
    }
    QFont font(family);
    // A size of zero or below falls back to 12 points.
    font.setPointSizeF(pointSize > 0 ? pointSize : 12.0);
    const QString s = style.toLower();
    // These are substring tests on the lowered style, in this order: "SemiBold" and "ExtraBlack"
    // both turn on bold, "ExtraLight" gets the light weight, and a style naming both bold and
    // medium is only bold.
    if (s.contains(QLatin1String("bold")) || s.contains(QLatin1String("heavy")) || s.contains(QLatin1String("black")))
        font.setBold(true);
    else if (s.contains(QLatin1String("medium")))
        font.setWeight(QFont::Medium);
    else if (s.contains(QLatin1String("light")))
        font.setWeight(QFont::Light);
    // Italic is tested apart from the weight, so "BoldOblique" gives a bold italic font.
    if (s.contains(QLatin1String("italic")) || s.contains(QLatin1String("oblique"))) font.setItalic(true);
    return font;
}

int ZTStringExtension::finderStyleCompare(const QString& a, const QString& b) { return Collation::finderCompare(a, b); }

QStringList ZTStringExtension::letterPairs(const QString& s) {
    QStringList pairs;
    // Pairs overlap, one for each pair of adjacent characters: "ABC" gives "AB" and "BC", and a
    // string shorter than two characters gives none.
    for (qsizetype i = 0; i + 1 < s.size(); ++i) pairs << s.mid(i, 2);
    return pairs;
}

QStringList ZTStringExtension::wordLetterPairs(const QString& s) {
    QStringList pairs;
    // Split on the single blank only; runs of blanks make empty words with no pairs.
    for (const QString& word : s.split(QLatin1Char(' '))) pairs << letterPairs(word);
    return pairs;
}

// Computes a Dice coefficient over letter pairs: twice the shared pairs over all pairs. "France"
// and "French" give FR RA AN NC CE and FR RE EN NC CH; FR and NC match, so the result is 2 × 2 /
// 10 = 0.4.
float ZTStringExtension::similarityWithString(const QString& a, const QString& b) {
    const QString ua = a.toUpper(), ub = b.toUpper();
    const QStringList pairsA = wordLetterPairs(ua);
    QStringList pairsB = wordLetterPairs(ub);
    const qsizetype total = pairsA.size() + pairsB.size();
    // Strings too short to have a pair are alike only when they are the same.
    if (total == 0) return ua == ub ? 1.0f : 0.0f;
    qsizetype matches = 0;
    // Each matched pair is removed from B, so a pair repeated in A counts only as often as B also
    // has it: "AAA" against "AA" matches once, giving 2 × 1 / 3.
    for (const QString& p : pairsA) {
        const qsizetype i = pairsB.indexOf(p);
        if (i >= 0) {
            ++matches;
            pairsB.removeAt(i);
        }
    }
    return static_cast<float>(2.0 * static_cast<double>(matches) / static_cast<double>(total));
}

bool ZTStringExtension::containsString(const QString& s, const QString& needle) {
    // An empty needle always gives false, whatever s holds.
    return !needle.isEmpty() && s.contains(needle);
}

namespace {
// The platform's whitespace set: blanks (space separators) and the tab, not line ends.
bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }
}  // namespace

bool ZTStringExtension::isEmptyIgnoringWhitespace(const QString& s, bool ignoreWhitespace) {
    // With ignoreWhitespace set, a string of only blanks and tabs counts as empty, but one holding
    // a line end does not, since isBlank leaves line ends in place.
    return (ignoreWhitespace ? stringByTrimmingWhitespace(s) : s).isEmpty();
}

bool ZTStringExtension::isEmpty(const QString& s) { return isEmptyIgnoringWhitespace(s, true); }

QString ZTStringExtension::stringByTrimmingWhitespace(const QString& s) {
    QString out = s;
    trimWhitespace(out);
    return out;
}

// Trims the front first, then the back without passing start, so a string made entirely of set
// characters ends up empty.
void ZTStringExtension::trimCharactersInSet(QString& s, const std::function<bool(QChar)>& inSet) {
    qsizetype start = 0, end = s.size();
    while (start < end && inSet(s[start])) ++start;
    while (end > start && inSet(s[end - 1])) --end;
    s = s.mid(start, end - start);
}

// Uses isBlank, so tabs and Unicode space separators such as the no-break space are removed, while
// "\n" and "\r" stay.
void ZTStringExtension::trimWhitespace(QString& s) { trimCharactersInSet(s, isBlank); }

// Bit i of the nine, tested as 0400 >> i, selects letter i of "rwxrwxrwx"; for 0644 this gives
// "rw-r--r-- ".
QString ZTStringExtension::stringFromPermissions(int mode) {
    QString out(10, QLatin1Char('-'));
    const char* letters = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i)
        if (mode & (0400 >> i)) out[i] = QLatin1Char(letters[i]);
    // The special bits share the execute columns, as `ls -l` shows them.
    if (mode & S_ISUID) out[2] = (mode & 0100) ? QLatin1Char('s') : QLatin1Char('S');
    if (mode & S_ISGID) out[5] = (mode & 0010) ? QLatin1Char('s') : QLatin1Char('S');
    if (mode & S_ISVTX) out[8] = (mode & 0001) ? QLatin1Char('t') : QLatin1Char('T');
    // The tenth column is always a blank.
    out[9] = QLatin1Char(' ');
    return out;
}

QString ZTStringExtension::encodingNameFromCodeString(const QString& charsetName) {
    // Any name the lookup does not find yields "UTF-8".
    if (const TextEncoding::Entry* e = TextEncoding::findByName(charsetName, true)) return QString::fromLatin1(e->displayName);
    return QStringLiteral("UTF-8");
}

// ---- Titles -------------------------------------------------------------------------

namespace {

// A size of zero or below keeps the system font's own point size.
QFont systemFont(float size, bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(size > 0 ? size : font.pointSizeF());
    font.setBold(bold);
    return font;
}

// Builds the title field by field; only the shadow colour varies, because the offset and blur are
// fixed here for every title.
ZTAttributedTitle makeTitle(const QString& title, const QFont& font, const QColor& color, const QColor& shadowColor,
                            LineBreakMode lineBreak, TextAlignment alignment) {
    ZTAttributedTitle t;
    t.text = title;
    t.font = font;
    t.color = color;
    t.shadow = Shadow{shadowColor, QSizeF(0, -1), 1.0};
    t.paragraphStyle.alignment = alignment;
    t.paragraphStyle.lineBreakMode = lineBreak;
    return t;
}

// A missing title draws as nothing rather than failing.
QString orEmpty(const QString& s) { return s.isNull() ? QString(QLatin1String("")) : s; }

}  // namespace

ZTAttributedTitle ZTStringExtension::attributeTitle(const QString& title, float size, bool bold, TextAlignment alignment) {
    // Without a line-break mode, the title truncates at the tail.
    return attributeTitle(title, size, bold, LineBreakMode::TruncatingTail, alignment);
}

ZTAttributedTitle ZTStringExtension::attributeTitle(const QString& title, float size, bool bold, LineBreakMode lineBreak,
                                                    TextAlignment alignment) {
    // With no colours given, the text is black with a white shadow.
    return makeTitle(orEmpty(title), systemFont(size, bold), Qt::black, Qt::white, lineBreak, alignment);
}

ZTAttributedTitle ZTStringExtension::attributeTitle(const QString& title, const QColor& color, float size, bool bold,
                                                    TextAlignment alignment) {
    // The colour-only overloads supply a white shadow and forward to the full overload, which
    // builds the title.
    return attributeTitle(title, color, Qt::white, size, bold, LineBreakMode::TruncatingTail, alignment);
}

ZTAttributedTitle ZTStringExtension::attributeTitle(const QString& title, const QColor& color, float size, bool bold,
                                                    LineBreakMode lineBreak, TextAlignment alignment) {
    return attributeTitle(title, color, Qt::white, size, bold, lineBreak, alignment);
}

ZTAttributedTitle ZTStringExtension::attributeTitle(const QString& title, const QColor& color, const QColor& shadowColor,
                                                    float size, bool bold, TextAlignment alignment) {
    return attributeTitle(title, color, shadowColor, size, bold, LineBreakMode::TruncatingTail, alignment);
}

ZTAttributedTitle ZTStringExtension::attributeTitle(const QString& title, const QColor& color, const QColor& shadowColor,
                                                    float size, bool bold, LineBreakMode lineBreak,
                                                    TextAlignment alignment) {
    return makeTitle(orEmpty(title), systemFont(size, bold), color, shadowColor, lineBreak, alignment);
}

ZTAttributedTitle ZTStringExtension::attributeWrapTitle(const QString& title, const QColor& color,
                                                        const QColor& shadowColor, float size, bool bold,
                                                        TextAlignment alignment) {
    // Same as the full attributeTitle, except that the line-break mode is always word wrapping.
    return makeTitle(orEmpty(title), systemFont(size, bold), color, shadowColor, LineBreakMode::WordWrapping, alignment);
}

ZTAttributedTitle ZTStringExtension::attributeTitleWithFontName(const QString& title, const QString& fontName, const QColor& color,
                                                    const QColor& shadowColor, float size, LineBreakMode lineBreak,
                                                    TextAlignment alignment) {
    // The font comes from ZTFontWithName, so a size of zero or below gives 12 points here rather
    // than the system size.
    return makeTitle(orEmpty(title), ZTFontWithName(fontName, size), color, shadowColor, lineBreak, alignment);
}
