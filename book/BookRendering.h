#pragma once
// The pictures a book makes of itself: page thumbnails (rtfd/<ID>.jpg), the book's
// thumbnail in the content browser (book.jpg: cover and first page on the open-book
// canvas) and the cover (cover.png, 761 x 1000, the picture fitted and centred on a
// transparent ground). No widget: pages are laid out by a scratch text document.
#include <QImage>
#include <QSize>
#include <QString>

namespace BookRendering {

constexpr int kThumbnailWidth = 768;
constexpr int kThumbnailHeight = 1024;
constexpr QSize kCoverSize{761, 1000};

// The page drawn `width` wide, as high as its text needs (at least `minHeight`), on
// white or on a transparent ground. Null with `error` when the page cannot be read.
QImage pageImage(const QString& package, int width, int minHeight, bool transparent, QString* error = nullptr);
// The page's thumbnail written atomically as a JPEG.
bool writePageThumbnail(const QString& package, const QString& thumbPath, QString* error);

// The book's thumbnail: the "book_main" canvas, the cover (or "no_cover") on the left,
// the first page (or "no_content" when there is none or it holds no text) on the right.
// `firstPage` is empty for a book without pages.
QImage bookThumbnail(const QString& coverPath, const QString& firstPage);
bool writeBookThumbnail(const QString& bookFolder, const QString& firstPage, QString* error);

// The cover made of a picture: fitted into 761 x 1000 and centred, the rest transparent.
QImage coverImage(const QImage& picture);
bool writeCover(const QImage& picture, const QString& coverPath, QString* error);
// The line telling a cover picture's size: "%1 x %2", or the resize text when the
// picture is fitted (the fitted size first, then its own).
QString coverSizeLine(const QSize& size, const QSize& fitted);

}  // namespace BookRendering
