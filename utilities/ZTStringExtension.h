#pragma once
// String helpers shared by every window: Finder order, letter-pair similarity,
// trimming and emptiness tests, permission strings, encoding display names, and the
// styled titles (text with a one-point drop shadow) drawn on dark and light
// backgrounds.
#include "platform/TextStyle.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

// A title ready to be drawn: the text with its font, colour, shadow and paragraph
// style (alignment and line breaking). Plain data; the drawing layer paints it.
struct ZTAttributedTitle {
    QString text;
    QFont font;
    QColor color;
    Shadow shadow;
    ParagraphStyle paragraphStyle;
};

// A font named the PostScript way ("Helvetica-Bold", "DejaVuSans-Oblique") at a
// point size; the family is matched among the installed fonts with and without the
// spaces PostScript names drop.
QFont ZTFontWithName(const QString& postScriptName, double pointSize);

namespace ZTStringExtension {

// Finder order: -1, 0 or 1.
int finderStyleCompare(const QString& a, const QString& b);
// Letter-pair similarity, 0.0 (nothing shared) to 1.0, ignoring case.
float similarityWithString(const QString& a, const QString& b);
QStringList wordLetterPairs(const QString& s);
QStringList letterPairs(const QString& s);
// True when `needle` occurs in `s`; the empty string never occurs.
bool containsString(const QString& s, const QString& needle);
bool isEmptyIgnoringWhitespace(const QString& s, bool ignoreWhitespace);
bool isEmpty(const QString& s);
// Without leading and trailing blanks and tabs (line ends stay).
QString stringByTrimmingWhitespace(const QString& s);
// In place: leading, then trailing characters for which `inSet` holds.
void trimCharactersInSet(QString& s, const std::function<bool(QChar)>& inSet);
void trimWhitespace(QString& s);
// "rwxr-xr-x " for 0755: the nine permission letters and a trailing blank.
QString stringFromPermissions(int mode);
// The display name of a subtitle encoding by its character-set name; "UTF-8" when
// the name is not one of them.
QString encodingNameFromCodeString(const QString& charsetName);

// Titles: black with a white shadow unless colours are given; tail truncation
// unless a line-break mode is given; the (bold) system font of the size unless a
// font name is given. Shadows are offset (0, -1) with blur 1.
ZTAttributedTitle attributeTitle(const QString& title, float size, bool bold, TextAlignment alignment);
ZTAttributedTitle attributeTitle(const QString& title, float size, bool bold, LineBreakMode lineBreak,
                                 TextAlignment alignment);
ZTAttributedTitle attributeTitle(const QString& title, const QColor& color, float size, bool bold,
                                 TextAlignment alignment);
ZTAttributedTitle attributeTitle(const QString& title, const QColor& color, float size, bool bold,
                                 LineBreakMode lineBreak, TextAlignment alignment);
ZTAttributedTitle attributeTitle(const QString& title, const QColor& color, const QColor& shadowColor, float size,
                                 bool bold, TextAlignment alignment);
ZTAttributedTitle attributeTitle(const QString& title, const QColor& color, const QColor& shadowColor, float size,
                                 bool bold, LineBreakMode lineBreak, TextAlignment alignment);
// Word-wrapped.
ZTAttributedTitle attributeWrapTitle(const QString& title, const QColor& color, const QColor& shadowColor, float size,
                                     bool bold, TextAlignment alignment);
// The named font at the size instead of the system font. (A name of its own: with
// a font-name string in the colour's place, an overload would be ambiguous.)
ZTAttributedTitle attributeTitleWithFontName(const QString& title, const QString& fontName, const QColor& color,
                                 const QColor& shadowColor, float size, LineBreakMode lineBreak,
                                 TextAlignment alignment);

}  // namespace ZTStringExtension
