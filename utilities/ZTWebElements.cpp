/*
 * Builds the trailer page's element records as Value dictionaries and answers theme-colour and
 * poster-template lookups from two fixed tables. Each element maker starts from element(), which
 * sets "kind" and "type", then adds the fields of its kind at their first values. kThemes is
 * indexed directly by theme number, so its length must match kZTWebThemeCount. The poster lookups
 * scan posterTemplates() for an exact, case-sensitive name.
 */
#include "utilities/ZTWebElements.h"

#include <algorithm>
#include <array>

namespace {

// The type is stored as given, without clamping; ZTClampWebTheme is what brings stored themes into
// range.
Value element(const char* kind, int type) {
    return Value::dict({{QStringLiteral("kind"), Value(kind)}, {QStringLiteral("type"), Value(type)}});
}

struct Rgb {
    double r, g, b;
};
constexpr Rgb grey(double v) { return {v, v, v}; }

struct ThemeColors {
    Rgb title, release, other;
};

// One row per theme, in theme order; each row holds the title, release and other-text colours as
// red, green and blue fractions from 0 to 1.
constexpr std::array<ThemeColors, kZTWebThemeCount> kThemes{{
    {grey(0.101), grey(0.205), grey(0.326)},
    {grey(0.835), grey(0.427), grey(0.427)},
    {grey(0.101), {0.194, 0.172, 0.150}, {0.309, 0.274, 0.263}},
    {grey(0.101), {0.192, 0.182, 0.195}, {0.395, 0.288, 0.303}},
    {grey(0.101), grey(0.163), grey(0.253)},
    {grey(0.101), {0.197, 0.166, 0.160}, {0.250, 0.260, 0.250}},
    {grey(0.101), {0.162, 0.169, 0.176}, {0.259, 0.271, 0.278}},
    {grey(0.101), {0.176, 0.173, 0.166}, {0.275, 0.271, 0.260}},
}};

struct PosterTemplate {
    const char* name;
    const char* human;
    QRectF rect;
};

// A function-local static, built on first use and shared by every later call; its row order is the
// index order that ZTPosterNameAtIndex exposes.
const std::array<PosterTemplate, kZTPosterTemplateCount>& posterTemplates() {
    static const std::array<PosterTemplate, kZTPosterTemplateCount> table{{
        {"GeneralPoster", "General", QRectF(38, 42, 284, 435)},
        {"BluRayPoster", "Blu-ray", QRectF(6, 47, 335, 394)},
        {"HDDVDPoster", "HD DVD", QRectF(6, 47, 335, 394)},
        {"DVDPoster", "DVD", QRectF(32, 51, 279, 415)},
        {"iTunesFlatPoster", "iTunes Flat", QRectF(34, 35, 292, 449)},
        {"iTunesRoundPoster", "iTunes Round", QRectF(34, 35, 292, 450)},
    }};
    return table;
}

}  // namespace

Value ZTHeaderElement(int type) { return element("header", type); }
Value ZTFooterElement(int type) { return element("footer", type); }

Value ZTTitleElement(int type) {
    Value e = element("title", type);
    e.set(QStringLiteral("title"), QString(""));
    e.set(QStringLiteral("showRated"), false);
    e.set(QStringLiteral("rated"), QString(""));
    e.set(QStringLiteral("release"), QString(""));
    e.set(QStringLiteral("copyright"), QString(""));
    return e;
}

Value ZTPosterElement(int type) {
    Value e = element("poster", type);
    // Text fields start as empty strings, so every key is present from the start.
    for (const char* key : {"posterpath", "synopsis", "genre", "director", "cast"}) e.set(QString::fromLatin1(key), QString(""));
    return e;
}

Value ZTMovieBoxElement(int type) {
    Value e = element("movie", type);
    e.set(QStringLiteral("width"), 0);
    e.set(QStringLiteral("height"), 0);
    e.set(QStringLiteral("protectmovie"), false);
    // The controller and autoplay start on; protection and looping start off.
    e.set(QStringLiteral("showcontroller"), true);
    e.set(QStringLiteral("autoplay"), true);
    e.set(QStringLiteral("loop"), false);
    e.set(QStringLiteral("size"), 0);
    return e;
}

Value ZTStoryboardElement(int type) {
    Value e = element("storyboard", type);
    // All four display switches start on, with a frame width of 200 and frame style 0.
    for (const char* key : {"showTime", "showComment", "showGoodShot", "showGoodAudio"}) e.set(QString::fromLatin1(key), true);
    e.set(QStringLiteral("width"), 200);
    e.set(QStringLiteral("framestyle"), 0);
    return e;
}

Value ZTCustomElement(int type) {
    Value e = element("custom", type);
    e.set(QStringLiteral("html"), QString(""));
    e.set(QStringLiteral("useExternalCSS"), false);
    e.set(QStringLiteral("csspath"), QString(""));
    return e;
}

// Out-of-range values snap to the nearer end, so -3 gives 0 and 99 gives 7; taking long long lets
// oversized stored numbers clamp before they narrow to int.
int ZTClampWebTheme(long long theme) { return int(std::clamp<long long>(theme, 0, kZTWebThemeCount - 1)); }

std::optional<QColor> ZTWebElementColor(const QString& part, int theme) {
    if (theme < 0 || theme >= kZTWebThemeCount) return std::nullopt;
    const ThemeColors& t = kThemes[size_t(theme)];
    // The part name must match exactly, case included, so "Title" reads as other text.
    const Rgb& c = part == QLatin1String("title") ? t.title : part == QLatin1String("release") ? t.release : t.other;
    // Alpha is always fully opaque.
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), 1.0f);
}

std::optional<QString> ZTPosterNameAtIndex(int index) {
    if (index < 0 || index >= kZTPosterTemplateCount) return std::nullopt;
    return QString::fromLatin1(posterTemplates()[size_t(index)].name);
}

// Scans the templates for an exact, case-sensitive match: "DVDPoster" gives "DVD", but "dvdposter"
// gives "N/A".
QString ZTPosterHumanName(const QString& name) {
    for (const PosterTemplate& t : posterTemplates())
        if (name == QLatin1String(t.name)) return QString::fromLatin1(t.human);
    return QStringLiteral("N/A");
}

QRectF ZTPosterRectWithNamed(const QString& name) {
    for (const PosterTemplate& t : posterTemplates())
        if (name == QLatin1String(t.name)) return t.rect;
    // A default QRectF has zero width and height, so isNull() on the result tells callers the name
    // was unknown.
    return QRectF();
}
