/*
 * Draws a book's pictures with QPainter. A page is read into a scratch QTextDocument, laid out at
 * a given width and painted onto an image whose height follows the text. That page image feeds
 * both the JPEG page thumbnail and the right half of the book thumbnail, which puts the cover and
 * first page onto a named canvas picture. Covers are drawn centred on a transparent 761 x 1000
 * ground. Each writer encodes its image and passes the bytes to AtomicFile::write, so write
 * failures come back through `error`.
 */
#include "book/BookRendering.h"

#include "book/BookImages.h"
#include "book/BookPageDocument.h"

#include "platform/AtomicFile.h"
#include "platform/graphics/NamedImage.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTImageExtension.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace BookRendering {

namespace {
// Very long pages are cut: a thumbnail taller than this helps nobody.
constexpr int kMaxPageHeight = 16 * 1024;

// A missing named image is replaced by a transparent one of `fallbackSize`, so the caller still
// gets something of a known size to place and draw.
QImage named(const char* name, const QSize& fallbackSize) {
    const Image img = NamedImage::image(QString::fromLatin1(name));
    QImage image = img.isNull() ? QImage() : img.toImage();
    if (image.isNull()) {
        image = QImage(fallbackSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    return image;
}

// A rectangle given with y up from the bottom of a canvas `height` high.
QRectF fromBottom(double x, double y, double w, double h, int height) { return QRectF(x, height - y - h, w, h); }

// `image` aspect-fit and centred in `box` (the proportional scaling of the drawing rules).
void drawFitted(QPainter& p, const QImage& image, const QRectF& box) {
    if (image.isNull())
        return;
    p.drawImage(box, ZTImageExtension::imageByScalingProportionallyToSize(image, box.size()));
}

// Decides whether the first page is drawn in the book thumbnail or replaced by "no_content".
bool hasText(const QTextDocument& doc) {
    // Pictures count as content, like words.
    return !doc.toPlainText().trimmed().isEmpty() || doc.toRawText().contains(QChar::ObjectReplacementCharacter);
}
}  // namespace

QImage pageImage(const QString& package, int width, int minHeight, bool transparent, QString* error) {
    QTextDocument doc;
    if (!BookPageDocument::read(package, &doc, error))
        return QImage();
    doc.setTextWidth(width);
    // The height is the text's height rounded up, kept between minHeight (at least 1) and 16384:
    // text 300 high with minHeight 1024 gives 1024, and text 20000 high gives 16384.
    const int height = std::clamp(int(std::ceil(doc.size().height())), std::max(1, minHeight), kMaxPageHeight);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(transparent ? Qt::transparent : Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = QRectF(0, 0, width, height);
    // Text with no colour of its own is drawn black, whatever the application palette says.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&p, ctx);
    return image;
}

bool writePageThumbnail(const QString& package, const QString& thumbPath, QString* error) {
    // A page is at least a page high (768 x 1024), however little it holds.
    const QImage image = pageImage(package, kThumbnailWidth, kThumbnailHeight, false, error);
    if (image.isNull())
        return false;
    const QByteArray jpeg = ZTImageExtension::JPEGRepresentation(image);
    // An empty byte array means the JPEG encoding failed; the path is named in the error.
    if (jpeg.isEmpty()) {
        if (error)
            *error = QStringLiteral("The thumbnail %1 could not be encoded.").arg(thumbPath);
        return false;
    }
    return AtomicFile::write(thumbPath, jpeg, error);
}

QImage bookThumbnail(const QString& coverPath, const QString& firstPage) {
    // Converting to RGB32 drops any alpha, so the canvas is opaque under the JPEG encoding; 1000 x
    // 750 is used when "book_main" is missing.
    QImage canvas = named("book_main", QSize(1000, 750)).convertToFormat(QImage::Format_RGB32);
    const int h = canvas.height();
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage cover = QFileInfo::exists(coverPath) ? BookImages::load(coverPath) : QImage();
    // fromBottom turns y-up boxes into painter coordinates: on a 750-high canvas, y 20 and height
    // 700 put the box's top at 30.
    drawFitted(p, cover.isNull() ? named("no_cover", QSize(445, 700)) : cover, fromBottom(40, 20, 445, 700, h));

    QImage page;
    if (!firstPage.isEmpty()) {
        QTextDocument doc;
        // The page is read once here only to test for content; pageImage reads it again, and a
        // read failure leaves `page` null so "no_content" is shown.
        if (BookPageDocument::read(firstPage, &doc) && hasText(doc))
            page = pageImage(firstPage, 1024, 1024, true);
    }
    if (!page.isNull())
        drawFitted(p, page, fromBottom(530, page.height() == 1024 ? 150 : 20, 445, 700, h));
    else {
        const QImage none = named("no_content", QSize(445, 300));
        p.drawImage(fromBottom(530, 20, none.width(), none.height(), h), none);
    }
    p.end();
    return canvas;
}

bool writeBookThumbnail(const QString& bookFolder, const QString& firstPage, QString* error) {
    // The cover is looked for as cover.png in the book folder; when it does not exist "no_cover"
    // is drawn.
    const QImage image = bookThumbnail(bookFolder + QStringLiteral("/cover.png"), firstPage);
    return AtomicFile::write(bookFolder + QStringLiteral("/book.jpg"), ZTImageExtension::JPEGRepresentation(image), error);
}

QImage coverImage(const QImage& picture) {
    QImage cover(kCoverSize, QImage::Format_ARGB32);
    cover.fill(Qt::transparent);
    if (picture.isNull())
        return cover;
    const QSize fitted = BookImages::fittedSize(picture.size());
    QPainter p(&cover);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source mode copies the picture's own alpha in, rather than blending it over the transparent
    // ground.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // The fitted picture is centred: a fitted size of 500 x 1000 puts it at (130, 0), the odd half
    // pixel dropped by integer division.
    const QPoint at((kCoverSize.width() - fitted.width()) / 2, (kCoverSize.height() - fitted.height()) / 2);
    p.drawImage(QRect(at, fitted), picture);
    return cover;
}

bool writeCover(const QImage& picture, const QString& coverPath, QString* error) {
    return AtomicFile::write(coverPath, ZTImageExtension::PNGRepresentation(coverImage(picture)), error);
}

QString coverSizeLine(const QSize& size, const QSize& fitted) {
    // Either side larger than 761 x 1000 selects the resize text: 800 x 600 does, 700 x 900 gives
    // "700 x 900".
    if (size.width() > kCoverSize.width() || size.height() > kCoverSize.height())
        return ZTLocalizedString("ResizeImageString")
            .arg(QString::number(fitted.width()), QString::number(fitted.height()), QString::number(size.width()),
                 QString::number(size.height()));
    return QStringLiteral("%1 x %2").arg(QString::number(size.width()), QString::number(size.height()));
}

}  // namespace BookRendering
