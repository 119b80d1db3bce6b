/*
 * Writes a trailer web page into a folder and offers the checks the publisher needs before writing
 * one. pageText builds index.html from a fixed template, a style sheet filled for the folder's
 * theme, and a body made of each element's fragment in order. Storyboards are built here from the
 * folder's scenes, and the thumbnail size passes from one storyboard to the next.
 * generateHTMLInPath makes the subfolders and builds the text before touching any file. It then
 * copies the theme pictures, poster and scene thumbnails, and writes index.html last. isOurPage,
 * needsConfirmation, folderNameForTitle and malformedCustomElement serve the publisher's choice of
 * folder and its refusal of malformed custom markup.
 */
#include "trailer/TrailerPageWriter.h"

#include "platform/AtomicFile.h"
#include "platform/graphics/BundleResources.h"
#include "platform/SafeFile.h"
#include "trailer/TrailerFolder.h"
#include "trailer/TrailerPageFormat.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTWebElements.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace TrailerPageWriter {

namespace {

using Args = std::vector<TrailerPageFormat::Arg>;
using TrailerPageMarkup::escapeText;

// This must match the generator line in pageTemplate character for character; isOurPage recognises
// earlier pages by searching for it, so changing only one of the two means existing page folders
// are no longer recognised.
const QString kGenerator = QStringLiteral("<meta name=\"generator\" content=\"Marquetide\" />");
// Fills the time or comment cell when there is nothing to show, as a character reference so the
// page stays well-formed XML.
const QString kNbsp = QStringLiteral("&#160;");
// The pictures a page can hold: theme pictures and marks are small, posters and
// thumbnails too; anything larger is not ours.
constexpr qint64 kPictureLimit = qint64(64) << 20;

// Built once on first use; its three %@ placeholders take the escaped title, the filled style
// sheet and the body, in that order.
const TrailerPageFormat& pageTemplate() {
    static const TrailerPageFormat f = TrailerPageFormat::literal(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
        "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\n"
        "<meta name=\"generator\" content=\"Marquetide\" />\n<title>%@</title>\n%@\n</head>\n<body>\n%@</body>\n</html>");
    return f;
}

// The nine placeholders are filled in order with: the box width, the scene start (the file name),
// the time as alt text, the image width and height, the comment width, the time, the marks and the
// comment.
const TrailerPageFormat& thumbTemplate() {
    // Each storyboard's thumbnails carry their own width, so two storyboards of
    // different sizes are both laid out right (the style sheet knows only one).
    static const TrailerPageFormat f = TrailerPageFormat::literal(
        "\n\t\t\t\t\t\t<div class=\"thumb\" style=\"width: %dpx\"><img src=\"shots/%@.png\" alt=\"%@\" width=\"%d\" "
        "height=\"%d\" />\n"
        "\t\t\t\t\t\t\t<div class=\"storyboardComment\" style=\"width: %dpx\"><div class=\"storyboardTime\">%@%@</div>"
        "<br />%@\n"
        "\t\t\t\t\t\t\t</div>\n"
        "\t\t\t\t\t\t</div>\n");
    return f;
}

// The theme number picks the left, centre and right body pictures; the two %@ take the escaped
// storyboard title and the thumbnails.
const TrailerPageFormat& storyboardTemplate() {
    static const TrailerPageFormat f = TrailerPageFormat::literal(
        "<table border=\"0\" width=\"90%%\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\">\n"
        "\t<tr>\n"
        "\t\t<td width=\"24\" valign=\"top\" background=\"image/body_l_%d.png\">&#160;</td>\n"
        "\t\t<td valign=\"top\" background=\"image/body_c_%d.png\">\n"
        "\t\t\t<table border=\"0\" width=\"100%%\" cellpadding=\"0\" cellspacing=\"0\">\n"
        "\t\t\t\t<tr>\n"
        "\t\t\t\t\t<td width=\"20%%\" valign=\"top\" align=\"center\"><br />&#160;&#160;</td>\n"
        "\t\t\t\t\t<td width=\"80%%\" valign=\"top\"><div class=\"storyboardTitle\">%@</div>\n\n\n%@\n"
        "\t\t\t\t\t</td>\n"
        "\t\t\t\t</tr>\n"
        "\t\t\t</table>\n"
        "\t\t</td>\n"
        "\t\t<td width=\"24\" valign=\"top\" background=\"image/body_r_%d.png\">&#160;</td>\n"
        "\t</tr>\n"
        "</table>");
    return f;
}

// Gives an empty string when hidden, so two hidden marks add nothing to the time cell.
QString mark(bool shown, const char* name) {
    if (!shown) return QString();
    return QStringLiteral(" <img src=\"image/%1.png\" alt=\"\" width=\"16\" height=\"16\" />").arg(QLatin1String(name));
}

// One storyboard element. w and h are the thumbnail size in force: the element scales
// its height from them and leaves its own size for the next storyboard.
QString storyboardFragment(const Value& element, const QList<SceneItem>& scenes, int theme, long long& w,
                           long long& h) {
    // The width is truncated toward zero. H keeps the shape in force: with w=640, h=360 and W=160,
    // H is 160*360/640 = 90, with integer division.
    const long long W = static_cast<long long>(element.value(QStringLiteral("width")).toDouble());
    // When the size in force or the element's width is unknown, nothing is written and w and h
    // stay as they were.
    if (w < 1 || h < 1 || W < 1) return QString();
    const long long H = W * h / w;
    const bool showTime = element.value(QStringLiteral("showTime")).toBool();
    const bool showComment = element.value(QStringLiteral("showComment")).toBool();
    const bool showGoodShot = element.value(QStringLiteral("showGoodShot")).toBool();
    const bool showGoodAudio = element.value(QStringLiteral("showGoodAudio")).toBool();
    QString thumbs;
    for (const SceneItem& scene : scenes) {
        // A scene whose thumbnail is gone stays out alone; the others still show.
        if (!QFileInfo(scene.thumbPath()).isFile()) continue;
        // Scene text is escaped; a hidden time still leaves a non-breaking space, so the cell is
        // not empty.
        const QString time = showTime ? escapeText(scene.startTime()) : kNbsp;
        const QString comment = showComment && !scene.comment().isEmpty() ? escapeText(scene.comment()) : kNbsp;
        thumbs += thumbTemplate().fill(Args{W, QString::number(scene.start()), time, W, H, W, time,
                                            mark(showGoodShot && scene.goodShot(), "goodshot") +
                                                mark(showGoodAudio && scene.goodAudio(), "goodaudio"),
                                            comment});
    }
    // The size in force changes even when no thumbnail was written. A next storyboard with width
    // 320 then gets 320*90/160 = 180.
    w = W;
    h = H;
    // Each thumbnail fragment is far longer than ten characters, so this holds only when no scene
    // had a thumbnail file, and the storyboard then adds nothing.
    if (thumbs.size() <= 10) return QString();
    return storyboardTemplate().fill(Args{theme, theme, escapeText(ZTLocalizedString("PhotoTitle")), thumbs, theme});
}

// The thumbnail size the first storyboard scales from: the movie's shape, or when it
// is unknown the first thumbnail that can be read.
void thumbnailSize(const TrailerFolder& folder, long long& w, long long& h) {
    const QSizeF natural = folder.naturalSize();
    // Both are set to 0 first, so when nothing is known every storyboard writes nothing.
    w = h = 0;
    if (natural.width() >= 1 && natural.height() >= 1) {
        w = std::lround(natural.width());
        h = std::lround(natural.height());
        return;
    }
    // Scenes are tried in order, and the first thumbnail whose size can be read decides.
    for (const SceneItem& scene : folder.scenes()) {
        const QSize size = QImageReader(scene.thumbPath()).size();
        if (size.width() >= 1 && size.height() >= 1) {
            w = size.width();
            h = size.height();
            return;
        }
    }
}

QString colourCode(const QString& part, int theme) {
    // A part with no colour for the theme gets black.
    return htmlCodeFromNSColor(ZTWebElementColor(part, theme).value_or(QColor(Qt::black)));
}

bool makeFolder(const QString& path, QString* error) {
    // An existing folder counts as made.
    if (QFileInfo(path).isDir() || QDir().mkpath(path)) return true;
    if (error) *error = QStringLiteral("cannot create the folder %1").arg(path);
    return false;
}

}  // namespace

// Gives ten names: the background and a left, centre and right picture for each of the three
// parts. For a theme t that the clamp leaves as 2, they are bg2.png, header_top_l_2.png and so on.
QStringList themeImageNames(int theme) {
    const QString t = QString::number(ZTClampWebTheme(theme));
    QStringList names{QStringLiteral("bg") + t + QStringLiteral(".png")};
    for (const char* part : {"header_top", "footer_bottom", "body"})
        for (const char* column : {"l", "c", "r"})
            names << QStringLiteral("%1_%2_%3.png").arg(QLatin1String(part), QLatin1String(column), t);
    return names;
}

// Answers an empty string when the style sheet cannot be loaded, and that is the caller's only
// sign of failure.
QString pageText(const TrailerFolder& folder, const TrailerPageMarkup::MovieFacts& facts, QString* error) {
    const int t = folder.themeIndex();
    const std::optional<TrailerPageFormat> sheet =
        TrailerStyleSheet::load(BundleResources::pathForResource(QStringLiteral("default"), QStringLiteral("css")), error);
    if (!sheet) return QString();

    // One pair for the whole page: each storyboard reads it and leaves its own size in it for the
    // next, in element order.
    long long w = 0, h = 0;
    thumbnailSize(folder, w, h);
    QString body;
    const Value elements = folder.elements();
    for (size_t i = 0; i < elements.size(); ++i) {
        const Value element = elements.at(i);
        if (element.value(QStringLiteral("kind")).toString() == QLatin1String("storyboard"))
            body += storyboardFragment(element, folder.scenes(), t, w, h);
        else
            body += TrailerPageMarkup::htmlString(element, facts);
    }

    // The sheet's arguments are positional. The theme comes first, then the title and release
    // colours, and w twice; after the loop w is the last storyboard's width, or the thumbnail size
    // when there is no storyboard.
    const QString other = colourCode(QString(), t);
    const QString style = sheet->fill(Args{t, colourCode(QStringLiteral("title"), t), colourCode(QStringLiteral("release"), t),
                                           other, other, other, other, other, other, other, other, other, w, other, w,
                                           other, other});
    // The localised title is escaped as a whole, so the item's name cannot add markup.
    const QString title = escapeText(ZTLocalizedString("MovieTrailerTitle").arg(folder.item().itemName()));
    return pageTemplate().fill(Args{title, style, body});
}

bool copyReplacing(const QString& source, const QString& target, QString* error) {
    const SafeFile::ReadResult in = SafeFile::read(source, kPictureLimit);
    if (!in.ok()) {
        if (error) *error = QStringLiteral("cannot read %1").arg(source);
        return false;
    }
    // The target is replaced as a whole by the bytes just read.
    return AtomicFile::write(target, in.bytes, error);
}

bool generateHTMLInPath(const TrailerFolder& folder, const TrailerPageMarkup::MovieFacts& facts, const QString& path,
                        QString* error) {
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) {
        if (error) *error = QStringLiteral("%1 is a file, not a folder").arg(path);
        return false;
    }
    const QDir page(path);
    // The empty name stands for the page folder itself, which is made before its image, media and
    // shots subfolders.
    for (const QString& sub : {QString(), QStringLiteral("image"), QStringLiteral("media"), QStringLiteral("shots")})
        if (!makeFolder(sub.isEmpty() ? path : page.filePath(sub), error)) return false;

    // The text first: a page that cannot be made leaves the folder's files as they were.
    const QString text = pageText(folder, facts, error);
    // Returning before any copy keeps the folder's earlier files untouched when the text fails.
    if (text.isEmpty()) return false;

    QStringList pictures{QStringLiteral("goodshot.png"), QStringLiteral("goodaudio.png")};
    pictures << themeImageNames(folder.themeIndex());
    for (const QString& name : pictures) {
        // The resource is found by base name, so "goodshot.png" is looked up as goodshot with type
        // png.
        const QString source = BundleResources::pathForResource(QFileInfo(name).completeBaseName(), QStringLiteral("png"));
        if (source.isEmpty()) {
            if (error) *error = QStringLiteral("the picture %1 is missing from the program").arg(name);
            return false;
        }
        if (!copyReplacing(source, page.filePath(QStringLiteral("image/") + name), error)) return false;
    }

    const QString poster = QDir(folder.item().trailerPath()).filePath(QStringLiteral("poster.png"));
    const QString posterCopy = page.filePath(QStringLiteral("poster.png"));
    if (QFileInfo(poster).isFile()) {
        if (!copyReplacing(poster, posterCopy, error)) return false;
    } else {
        // No poster any more: an older copy would show a poster the trailer no longer has.
        QFile::remove(posterCopy);
    }

    // Every thumbnail file in the scene folder is copied, not only those of the scenes that
    // storyboards show.
    const QDir scenes(folder.item().trailerScenePath());
    const QStringList thumbnails = scenes.entryList({QStringLiteral("*png")}, QDir::Files);
    const QDir shots(page.filePath(QStringLiteral("shots")));
    for (const QString& name : thumbnails)
        if (!copyReplacing(scenes.filePath(name), shots.filePath(name), error)) return false;
    // Thumbnails of scenes removed since the last time the page was written.
    for (const QString& name : shots.entryList({QStringLiteral("*.png")}, QDir::Files))
        if (!thumbnails.contains(name)) QFile::remove(shots.filePath(name));

    // index.html is written last, so a folder becomes recognisable by isOurPage only once every
    // picture has been copied.
    return AtomicFile::write(page.filePath(QStringLiteral("index.html")), text.toUtf8(), error);
}

bool isOurPage(const QString& path) {
    const SafeFile::ReadResult page = SafeFile::read(QDir(path).filePath(QStringLiteral("index.html")), SafeFile::kTextLimit);
    // A page that cannot be read, or that lacks the generator line, is not ours.
    return page.ok() && QString::fromUtf8(page.bytes).contains(kGenerator);
}

// A missing path or an empty folder needs no question; hidden and system entries count, so a
// folder holding only a hidden file is asked about.
bool needsConfirmation(const QString& path) {
    const QFileInfo info(path);
    if (!info.isDir()) return false;
    if (QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) return false;
    return !isOurPage(path);
}

// Path separators and control characters become '-'; after trimming, leading dots and dashes are
// stripped. "  ../My/Film " becomes "..-My-Film" and then "My-Film".
QString folderNameForTitle(const QString& title, const QString& fallback) {
    QString name;
    for (const QChar c : title) {
        const bool refused = c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F;
        name += refused ? QLatin1Char('-') : c;
    }
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('-'))) name = name.mid(1).trimmed();
    if (!name.isEmpty()) return name;
    // The fallback is cleaned the same way; when it is empty, or cleans down to nothing, the name
    // is "Trailer".
    return fallback.isEmpty() ? QStringLiteral("Trailer") : folderNameForTitle(fallback, QString());
}

int malformedCustomElement(const Value& elements, QString* error) {
    for (size_t i = 0; i < elements.size(); ++i) {
        const Value element = elements.at(i);
        if (element.value(QStringLiteral("kind")).toString() != QLatin1String("custom")) continue;
        const QString html = element.value(QStringLiteral("html")).toString();
        // Custom elements with no text are skipped, since they add nothing to the page. The answer
        // is 1-based, so 0 can mean that every custom element is well-formed.
        if (!html.isEmpty() && !TrailerPageMarkup::isWellFormedFragment(html, error)) return int(i) + 1;
    }
    return 0;
}

}  // namespace TrailerPageWriter
