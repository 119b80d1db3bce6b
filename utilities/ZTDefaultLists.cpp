/*
 * Gives fixed choices (ratings, video kinds, genres, studios, date formats, subtitle suffixes,
 * book image types and paragraph styles). It also builds lists from the running system: installed
 * font names joined as family-style, and the localized language names. Each function builds a
 * fresh list on every call and nothing is cached, so callers may keep or change what they get.
 */
#include "utilities/ZTDefaultLists.h"

#include "utilities/ZTFunctions.h"

#include <QFileInfo>
#include <QFontDatabase>

#include <algorithm>
#include <cmath>

QStringList ZTDefaultRatedList() {
    return {"G", "PG", "PG-13", "R", "NC-17", "NR", "TV-Y", "TV-Y7", "TV-G", "TV-PG", "TV-14", "TV-MA"};
}

QStringList ZTDefaultVideoKindList() { return {"Movie", "Music Video", "TV Show"}; }

QStringList ZTDefaultGenreList() {
    return {"Action / Adventure", "Comedy", "Drama", "Documentary", "Fantasy", "Foreign",
            "Horror", "Musical", "Romance", "Science Fiction", "Thriller"};
}

QStringList ZTDefaultStudioList() {
    return {"20th Century Fox", "Columbia Pictures", "Walt Disney Pictures", "DreamWorks SKG",
            "Focus Features", "Lions Gate Films", "Miramax Films", "New Line Cinema",
            "Paramount Pictures", "Picturehouse", "Sony Pictures", "Touchstone Pictures",
            "Universal Pictures", "Warner Bros. Pictures"};
}

QStringList ZTSupportedDateFormat() {
    return {"M/d/yy", "MMM d, yyyy", "MMMM d, yyyy", "d/M/yy", "d MMM yyyy", "dd MMMM yyyy"};
}

// Lower and upper case are separate entries, so an exact comparison against this list accepts only
// these four spellings; "Srt" matches none of them.
QStringList ZTSupportedSubtitles() { return {"smi", "SMI", "srt", "SRT"}; }

// Family "Plain Serif" with style "Bold Italic" gives "PlainSerif-BoldItalic". A Regular, Book or
// empty style gives just "PlainSerif".
QStringList ZTAvailableFontList() {
    QStringList names;
    for (const QString& family : QFontDatabase::families()) {
        QString base = family;
        base.remove(QLatin1Char(' '));
        for (const QString& style : QFontDatabase::styles(family)) {
            QString s = style;
            s.remove(QLatin1Char(' '));
            // PostScript names leave the regular face unsuffixed.
            names << ((s.compare(QLatin1String("Regular"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0 || s.isEmpty())
                          ? base
                          : base + QLatin1Char('-') + s);
        }
    }
    // Regular and Book of one family both give the bare family name, and different families can
    // collapse to one name once spaces go. Duplicates are therefore removed, and the list is then
    // sorted ignoring case.
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

QList<QColor> ZTColorLabelArray() {
    static const int rgb[7][3] = {{255, 130, 121}, {246, 170, 62}, {235, 219, 65}, {174, 216, 65},
                                  {92, 160, 255},  {194, 138, 217}, {168, 168, 168}};
    QList<QColor> colors;
    // The rows are appended in the order written, so index i of the returned list comes from row i
    // of the table.
    for (const auto& c : rgb) colors << colorFromRed(c[0], c[1], c[2]);
    return colors;
}

namespace {
// The index of each name is the classic language code QuickTime stores.
const char* const kLanguageKeys[] = {
    "English", "French", "German", "Italian", "Dutch", "Swedish", "Spanish", "Danish", "Portuguese",
    "Norwegian", "Hebrew", "Japanese", "Arabic", "Finnish", "Greek", "Icelandic", "Maltese", "Turkish",
    "Croatian", "TraditionalChinese", "Urdu", "Hindi", "Thai", "Korean", "Lithuanian", "Polish",
    "Hungarian", "Estonian", "Latvian", "Lappish", "Faroese", "Farsi", "Russian", "SimplefiedChinese",
    "Flemish", "Irish", "Albanian"};
}  // namespace

QStringList ZTDefaultCountryList() {
    QStringList list;
    // The names pass through ZTLocalizedString in key order, so list position i is language code i
    // and the list has as many entries as kLanguageKeys.
    for (const char* key : kLanguageKeys) list << ZTLocalizedString(key);
    return list;
}

int ZTContryCodeFromLang(const QString& name) {
    // The match is exact against the localized names. A name in another language, an unknown name
    // or an empty one gives 0, the same as the first key, and the list is rebuilt on every call.
    const int i = static_cast<int>(ZTDefaultCountryList().indexOf(name));
    return i < 0 ? 0 : i;
}

Value ZTBookDefaultParagraphStyles() {
    struct Style {
        const char* title;
        const char* font;
        double size;
    };
    static const Style styles[] = {
        {"Title", "Helvetica-Bold", 36.0},       {"Subtitle", "Helvetica", 24.0},
        {"Heading 1", "Helvetica-Bold", 18.0},   {"Heading 2", "Helvetica-Bold", 16.0},
        {"Subheading 1", "Helvetica", 18.0},     {"Subheading 2", "Helvetica", 16.0},
        {"Body", "Helvetica", 12.0},             {"Caption", "Helvetica-Oblique", 11.0},
    };
    // The eight styles become an array of dictionaries with the keys "Title", "fontName" and
    // "fontSize". The size goes in through Value::real, so 12 is stored as a real number rather
    // than an integer.
    Value list = Value::array();
    for (const Style& s : styles)
        list.append(Value::dict({{QStringLiteral("Title"), s.title},
                                 {QStringLiteral("fontName"), s.font},
                                 {QStringLiteral("fontSize"), Value::real(s.size)}}));
    return list;
}

QStringList ZTBookImageAvaliableTypes() { return {"jpg", "jpeg", "gif", "png"}; }

QString ZTBookImageMimeType(const QString& path) {
    // Only the suffix decides, ignoring case: "a.PNG" gives image/png. "a.jpeg", "a.tiff" and a
    // name without a suffix all give image/jpeg.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("png")) return QStringLiteral("image/png");
    if (ext == QLatin1String("gif")) return QStringLiteral("image/gif");
    return QStringLiteral("image/jpeg");
}

QSizeF ZTBookImageSize(float width, float height) {
    constexpr float maxWidth = 761.0f, maxHeight = 1000.0f;
    // A size within both limits, zero sides included, comes back unchanged.
    if (!(width > maxWidth || height > maxHeight)) return QSizeF(width, height);
    // Single precision, as the page layout has always computed it.
    const float scale = std::min(maxWidth / width, maxHeight / height);
    // The smaller scale wins and floor rounds down, so both limits hold. 1522 × 500 gives min(0.5,
    // 2) = 0.5 and 761 × 250; 0 × 2000 gives min(inf, 0.5) = 0.5 and 0 × 1000.
    return QSizeF(std::floor(width * scale), std::floor(height * scale));
}
