/*
 * Builds the HTML of one page element. htmlString picks a fixed template by the element's kind and
 * fills it with the element's clamped theme number and with the element's own texts. Where those
 * texts are empty it uses the facts of the item's movie, and every text is escaped. Each template
 * is parsed once, on first use, and kept as a function static. MovieFacts::fromItem gathers the
 * item's facts beforehand, and isWellFormedFragment checks a custom element's markup by parsing it
 * as XML.
 */
#include "trailer/TrailerPageMarkup.h"

#include "trailer/TrailerPageFormat.h"
#include "utilities/XmlText.h"
#include "utilities/ZTFunctions.h"
#include "library/ZTItem.h"
#include "utilities/ZTWebElements.h"

#include <QXmlStreamReader>

namespace TrailerPageMarkup {

namespace {

using Args = std::vector<TrailerPageFormat::Arg>;

QString text(const Value& element, const char* key) { return element.value(QString::fromUtf8(key)).toString(); }

// A stored check box: missing keys read as the element builder's defaults would not
// matter here, since the page shows a box as off unless it is on.
bool flag(const Value& element, const char* key) { return element.value(QString::fromUtf8(key)).toBool(); }

// Every %% in these templates writes one percent sign, and each %d inside an image name takes the
// theme number, so theme 2 gives image/body_l_2.png.
const TrailerPageFormat& titleTemplate() {
    static const TrailerPageFormat f = TrailerPageFormat::literal(
        "<table border=\"0\" width=\"90%%\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\">\n"
        "\t<tr>\n"
        "\t\t<td width=\"24\" valign=\"top\" background=\"image/body_l_%d.png\">&#160;</td>\n"
        "\t\t<td valign=\"top\" background=\"image/body_c_%d.png\"><div id=\"title\">%@</div></td>\n"
        "\t\t<td width=\"24\" valign=\"top\" background=\"image/body_r_%d.png\">&#160;</td>\n"
        "\t</tr>\n"
        "</table>\n"
        // The second table's cells stand in a row of their own, so the row's end tag
        // closes what it opened.
        "<table border=\"0\" width=\"90%%\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\">\n"
        "\t<tr>\n"
        "\t<td width=\"24\" valign=\"top\" background=\"image/body_l_%d.png\">&#160;</td>\n"
        "\t<td valign=\"top\" background=\"image/body_c_%d.png\">\n"
        "\t\t<table width=\"100%%\">\n"
        "\t\t\t<tr>\n"
        "\t\t\t\t<td width=\"70%%\" align=\"left\"><div id=\"release\">%@</div><div id=\"information\">%@</div></td>\n"
        "\t\t\t\t<td width=\"30%%\" align=\"right\"><div id=\"copyright\">%@</div></td>\n"
        "\t\t\t</tr>\n"
        "\t\t</table>\n"
        "\t</td>\n"
        "\t<td width=\"24\" valign=\"top\" background=\"image/body_r_%d.png\">&#160;</td>\n"
        "\t</tr>\n"
        "</table>\n");
    return f;
}

const TrailerPageFormat& posterTemplate() {
    // The eleven placeholders: two theme numbers, the image base name, the synopsis, three
    // label-and-value pairs for genre, director and cast, and a closing theme number.
    static const TrailerPageFormat f = TrailerPageFormat::literal(
        "\n<table border=\"0\" width=\"90%%\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\">\n"
        "\t<tr>\n"
        "\t\t<td width=\"24\" valign=\"top\" background=\"image/body_l_%d.png\">&#160;</td>\n"
        "\t\t<td valign=\"top\" background=\"image/body_c_%d.png\">\n"
        "\t\t\t<table border=\"0\" width=\"100%%\" cellpadding=\"0\" cellspacing=\"0\">\n"
        "\t\t\t\t<tr>\n"
        "\t\t\t\t\t<td width=\"20%%\" valign=\"top\" align=\"center\"><center><br /><img width=\"135\" height=\"193\" "
        "src=\"%@.png\" alt=\"\" /></center></td>\n"
        "\t\t\t\t\t<td width=\"80%%\" valign=\"top\">\n"
        "\t\t\t\t\t\t<table border=\"0\" width=\"100%%\" cellspacing=\"0\" cellpadding=\"10\">\n"
        "\t\t\t\t\t\t\t<tr>\n"
        "\t\t\t\t\t\t\t\t<td valign=\"top\">\n"
        "\t\t\t\t\t\t\t\t\t<div id=\"synopsis\">%@</div>\n"
        "\t\t\t\t\t\t\t\t</td>\n"
        "\t\t\t\t\t\t\t</tr>\n"
        "\t\t\t\t\t\t\t<tr>\n"
        "\t\t\t\t\t\t\t\t<td valign=\"top\">\n"
        "\t\t\t\t\t\t\t\t\t<div id=\"genreTitle\">%@</div>\n"
        "\t\t\t\t\t\t\t\t\t<div id=\"genre\">%@</div>\n"
        "\t\t\t\t\t\t\t\t</td>\n"
        "\t\t\t\t\t\t\t</tr>\n"
        "\t\t\t\t\t\t\t<tr>\n"
        "\t\t\t\t\t\t\t\t<td valign=\"top\">\n"
        "\t\t\t\t\t\t\t\t\t<div id=\"directorTitle\">%@</div>\n"
        "\t\t\t\t\t\t\t\t\t<div id=\"director\">%@</div>\n"
        "\t\t\t\t\t\t\t\t</td>\n"
        "\t\t\t\t\t\t\t</tr>\n"
        "\t\t\t\t\t\t\t<tr>\n"
        "\t\t\t\t\t\t\t\t<td valign=\"top\"><div id=\"castTitle\">%@</div>\n"
        "\t\t\t\t\t\t\t\t\t<div id=\"cast\">%@</div>\n"
        "\t\t\t\t\t\t\t\t</td>\n"
        "\t\t\t\t\t\t\t</tr>\n"
        "\t\t\t\t\t\t</table>\n"
        "\t\t\t\t\t</td>\n"
        "\t\t\t\t</tr>\n"
        "\t\t\t</table>\n"
        "\t\t</td>\n"
        "\t\t<td width=\"24\" valign=\"top\" background=\"image/body_r_%d.png\">&#160;</td>\n"
        "\t</tr>\n"
        "</table>\n");
    return f;
}

const TrailerPageFormat& movieTemplate() {
    // The nineteen placeholders repeat the box's width and height in the outer table, the video
    // element and both plug-in elements, and the row height repeats the box height.
    static const TrailerPageFormat f = TrailerPageFormat::literal(
        "\n"
        "<table border=\"0\" width=\"90%%\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\">\n"
        "\t<tr>\n"
        "\t\t<td width=\"24\" valign=\"top\" background=\"image/body_l_%d.png\">&#160;</td>\n"
        "\t\t<td valign=\"top\" align=\"center\" background=\"image/body_c_%d.png\"><br />\n"
        "\t\t\t<table border=\"0\" width=\"%d\" height=\"%d\" cellpadding=\"0\" cellspacing=\"0\">\n"
        "\t\t\t\t<tr height=\"%d\">\n"
        "\t\t\t\t\t<td>\n"
        "\t\t\t\t\t\t<div id=\"moviebox\">\n"
        // Browsers play the movie in a video element; the plug-in markup inside it is
        // what an old browser without one shows instead. The element names no type:
        // browsers answer "" for video/quicktime and would not even try the file.
        "\t\t\t\t\t\t<video src=\"%@.mov\" width=\"%d\" height=\"%d\" poster=\"poster.png\"%@>\n"
        "\t\t\t\t\t\t<object classid=\"clsid:02BF25D5-8C17-4B23-BC80-D3488ABDDC6B\" width=\"%d\" height=\"%d\" "
        "codebase=\"http://www.apple.com/qtactivex/qtplugin.cab\">\n"
        "\t\t\t\t\t\t\t<embed src=\"%@.mov\" width=\"%d\" height=\"%d\" kioskmode=\"%@\" controller=\"%@\" "
        "autoplay=\"%@\" loop=\"%@\" cache=\"false\" type=\"video/quicktime\" "
        "pluginspage=\"http://www.apple.com/quicktime/download/\">\n"
        "\t\t\t\t\t\t\t</embed>\n"
        "\t\t\t\t\t\t</object>\n"
        "\t\t\t\t\t\t</video>\n"
        "\t\t\t\t\t\t</div>\n"
        "\t\t\t\t\t</td>\n"
        "\t\t\t\t</tr>\n"
        "\t\t\t</table>\n"
        "\t\t</td>\n"
        "\t\t<td width=\"24\" valign=\"top\" background=\"image/body_r_%d.png\">&#160;</td>\n"
        "\t</tr>\n"
        "</table>\n");
    return f;
}

const TrailerPageFormat& customTemplate() {
    // The user's markup fills the middle cell between two themed side cells.
    static const TrailerPageFormat f = TrailerPageFormat::literal(
        "<table border=\"0\" width=\"90%%\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\">\n"
        "\t<tr>\n"
        "\t\t<td width=\"24\" valign=\"top\" background=\"image/body_l_%d.png\">&#160;</td>\n"
        "\t\t<td valign=\"top\" background=\"image/body_c_%d.png\">%@</td>\n"
        "<td width=\"24\" valign=\"top\" background=\"image/body_r_%d.png\">&#160;</td>\n"
        "\t</tr>\n"
        "</table>\n");
    return f;
}

const TrailerPageFormat& stripTemplate() {
    // Header and footer differ only in their images' names.
    static const TrailerPageFormat f = TrailerPageFormat::literal(
        "<table border=\"0\" width=\"90%%\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\">\n"
        "\t<tr>\n"
        "\t\t<td width=\"24\" valign=\"top\" background=\"image/%@_l_%d.png\">&#160;</td>\n"
        "\t\t<td valign=\"top\" background=\"image/%@_c_%d.png\">&#160;</td>\n"
        "\t\t<td width=\"24\" valign=\"top\" background=\"image/%@_r_%d.png\">&#160;</td>\n"
        "\t</tr>\n"
        "</table>\n");
    return f;
}

// The plug-in attributes take the words true and false, not the presence of an attribute.
QString trueFalse(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

// The video element's switches for the movie element's boxes, as the plug-in's
// attributes say them: controller, autoplay, loop, and a protected movie offers no
// download.
QString videoSwitches(const Value& element) {
    // Each switch begins with a space because the template appends it straight after the poster
    // attribute; a box that is off adds nothing.
    QString out;
    if (flag(element, "showcontroller")) out += QStringLiteral(" controls=\"controls\"");
    if (flag(element, "autoplay")) out += QStringLiteral(" autoplay=\"autoplay\"");
    if (flag(element, "loop")) out += QStringLiteral(" loop=\"loop\"");
    if (flag(element, "protectmovie")) out += QStringLiteral(" controlslist=\"nodownload\"");
    return out;
}

}  // namespace

// Example: it's "A&B" becomes it&#39;s &quot;A&amp;B&quot;.
QString escapeText(const QString& text) {
    // Qt escapes & < > and "; the apostrophe is escaped too, for attributes in either quote.
    return XmlText::legalText(text).toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

MovieFacts MovieFacts::fromItem(const ZTItem* item) {
    MovieFacts f;
    // A null item gives facts whose texts are all empty.
    if (!item) return f;
    const QDateTime released = item->releasedDate();
    // An invalid release date leaves releasedDate empty; a valid one is written as yyyy-MM-dd.
    if (released.isValid()) f.releasedDate = released.date().toString(Qt::ISODate);
    f.copyright = item->copyright();
    f.synopsis = item->synopsis();
    f.genre = item->genre();
    f.director = item->director();
    f.cast = item->cast();
    // The line is built as "label: duration, size, label format" from two localized labels and
    // three item texts, and no element field can override it.
    f.information = QStringLiteral("%1: %2, %3, %4 %5")
                        .arg(ZTLocalizedString("RunTime"), item->durationAsString(), item->fileSizeAsLocalizedString(),
                             ZTLocalizedString("FormatMsg"), item->format());
    return f;
}

QString fieldText(const Value& element, const QString& key, const MovieFacts& facts) {
    // An element's own non-empty text always wins. Only the six keys below fall back to the
    // movie's facts; any other key, the title for one, stays empty.
    const QString own = element.value(key).toString();
    if (!own.isEmpty()) return own;
    if (key == QLatin1String("release")) return facts.releasedDate;
    if (key == QLatin1String("copyright")) return facts.copyright;
    if (key == QLatin1String("synopsis")) return facts.synopsis;
    if (key == QLatin1String("genre")) return facts.genre;
    if (key == QLatin1String("director")) return facts.director;
    if (key == QLatin1String("cast")) return facts.cast;
    return own;
}

// The stored type goes through ZTClampWebTheme before it names the images.
int elementTheme(const Value& element) { return ZTClampWebTheme(element.value(QStringLiteral("type")).toInt64()); }

QString htmlString(const Value& element, const MovieFacts& facts) {
    // Anything but a dictionary gives no markup, and so does any kind not handled below.
    if (!element.isDict()) return QString();
    const QString kind = text(element, "kind");
    const long long s = elementTheme(element);
    // Every field text is escaped as it is fetched, so &, <, >, quotes and apostrophes appear on
    // the page as characters.
    auto field = [&](const char* key) { return escapeText(fieldText(element, QString::fromUtf8(key), facts)); };

    if (kind == QLatin1String("title")) {
        return titleTemplate().fill(
            Args{s, s, field("title"), s, s, s, field("release"), escapeText(facts.information), field("copyright"), s});
    }
    if (kind == QLatin1String("poster")) {
        // Line feeds of the synopsis become line breaks; none after the last line.
        const QStringList lines = fieldText(element, QStringLiteral("synopsis"), facts).split(QLatin1Char('\n'));
        QStringList escaped;
        for (const QString& line : lines) escaped << escapeText(line);
        // The image base name is "poster", which the template completes as poster.png.
        return posterTemplate().fill(Args{s, s, QStringLiteral("poster"), escaped.join(QStringLiteral("<br />")),
                                          escapeText(ZTLocalizedString("GenreWebMsg")), field("genre"),
                                          escapeText(ZTLocalizedString("DirectorWebMsg")), field("director"),
                                          escapeText(ZTLocalizedString("CastWebMsg")), field("cast"), s});
    }
    if (kind == QLatin1String("movie")) {
        // Width and height are the element's stored values, which newElement set from the movie's
        // rounded natural size; they are not read from the movie here.
        const long long w = element.value(QStringLiteral("width")).toInt64();
        long long h = element.value(QStringLiteral("height")).toInt64();
        // When the controller is shown, kControllerHeight is added to the height used everywhere
        // in the markup, so the table, the video and the plug-in elements all grow by the same
        // amount.
        if (flag(element, "showcontroller")) h += kControllerHeight;
        // The movie's base name is "trailer", which the template completes as trailer.mov. The
        // protect box drives both the kiosk attribute and the video element's no-download switch.
        return movieTemplate().fill(Args{s, s, w, h, h, QStringLiteral("trailer"), w, h, videoSwitches(element), w, h,
                                         QStringLiteral("trailer"), w, h,
                                         trueFalse(flag(element, "protectmovie")),
                                         trueFalse(flag(element, "showcontroller")),
                                         trueFalse(flag(element, "autoplay")), trueFalse(flag(element, "loop")), s});
    }
    if (kind == QLatin1String("custom")) {
        const QString html = text(element, "html");
        // An empty custom element produces no markup at all, rather than an empty themed row.
        if (html.isEmpty()) return QString();
        // The user's own markup goes in as written (the page refuses it when it is not
        // well-formed); only characters XML cannot carry are dropped.
        return customTemplate().fill(Args{s, s, XmlText::legalText(html), s});
    }
    // Header and footer fill the strip template with their own image prefixes, each followed by
    // the theme number; for theme 1 this gives image/header_top_l_1.png.
    if (kind == QLatin1String("header"))
        return stripTemplate().fill(Args{QStringLiteral("header_top"), s, QStringLiteral("header_top"), s,
                                         QStringLiteral("header_top"), s});
    if (kind == QLatin1String("footer"))
        return stripTemplate().fill(Args{QStringLiteral("footer_bottom"), s, QStringLiteral("footer_bottom"), s,
                                         QStringLiteral("footer_bottom"), s});
    return QString();
}

bool isWellFormedFragment(const QString& html, QString* error) {
    // The markup is wrapped in one root element, so several top-level elements or bare text still
    // parse as a single document.
    QXmlStreamReader reader(QStringLiteral("<fragment>") + html + QStringLiteral("</fragment>"));
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.tokenType() == QXmlStreamReader::DTD) break;
    }
    // The reader stops at the first error, and its message is handed back in error.
    if (!reader.hasError()) return true;
    if (error) *error = reader.errorString();
    return false;
}

}  // namespace TrailerPageMarkup
