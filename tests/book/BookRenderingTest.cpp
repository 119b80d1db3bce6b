// The pictures a book makes of itself: the cover (761 x 1000, fitted and centred on a
// transparent ground), its size line, page thumbnails and the book's thumbnail.
#include "book/BookImages.h"
#include "platform/MainThreadFiles.h"
#include "book/BookPageDocument.h"
#include "book/BookRendering.h"

#include "tests/support/TempHome.h"
#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QImageReader>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

QImage solid(int w, int h, QColor color = Qt::red) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

TEST(BookRenderingTest, CoverIsFittedCentredOnTransparentGround) {
    struct Case {
        QSize picture;
        QRect content;  // where the picture stands on the 761 x 1000 cover
        QString line;
    } cases[] = {
        {{1522, 1000}, {0, 250, 761, 500}, ZTLocalizedString("ResizeImageString").arg("761", "1000", "1522", "1000")},
        {{600, 800}, {80, 100, 600, 800}, QStringLiteral("600 x 800")},
        {{761, 1000}, {0, 0, 761, 1000}, QStringLiteral("761 x 1000")},
        // A sliver keeps at least one pixel instead of vanishing.
        {{2, 40000}, {380, 0, 1, 1000}, ZTLocalizedString("ResizeImageString").arg("761", "1000", "2", "40000")},
    };
    TempHome home;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.picture.width());
        const QString path = home.file("cover.png");
        QString error;
        ASSERT_TRUE(BookRendering::writeCover(solid(k.picture.width(), k.picture.height()), path, &error)) << error.toStdString();
        const QImage cover(path);
        ASSERT_EQ(cover.size(), QSize(761, 1000));
        EXPECT_TRUE(cover.hasAlphaChannel());
        const QRect c = k.content;
        // Inside (away from the edges): the picture; outside: transparent.
        EXPECT_EQ(cover.pixelColor(c.center()), QColor(Qt::red));
        EXPECT_EQ(cover.pixelColor(c.left(), c.top() + c.height() / 2).alpha(), 255);
        if (c.top() > 0)
            EXPECT_EQ(cover.pixelColor(c.center().x(), c.top() - 1).alpha(), 0);
        if (c.left() > 0)
            EXPECT_EQ(cover.pixelColor(c.left() - 1, c.center().y()).alpha(), 0);
        EXPECT_EQ(BookRendering::coverSizeLine(k.picture, BookRendering::kCoverSize), k.line);
    }
    // Read back from the book, a fitted cover tells its own size.
    EXPECT_EQ(BookRendering::coverSizeLine({761, 1000}, BookImages::fittedSize({761, 1000})), "761 x 1000");
    EXPECT_EQ(BookRendering::coverSizeLine({1600, 1200}, BookImages::fittedSize({1600, 1200})),
              ZTLocalizedString("ResizeImageString").arg("761", "570", "1600", "1200"));
}

TEST(BookRenderingTest, PageAndBookThumbnails) {
    // The library's own files (its pages, pictures and trailer folder), which the program reads on
    // the main thread, kept here in a folder of the test's own.
    const MainThreadFiles::Allowed libraryFiles;

    TempHome home;
    const QString book = home.file("Data/B");
    const QString package = book + "/rtfd/P1.rtfd";
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("A page with words on it."));
    ASSERT_TRUE(BookPageDocument::write(package, doc, {}));

    QString error;
    ASSERT_TRUE(BookRendering::writePageThumbnail(package, book + "/rtfd/P1.jpg", &error)) << error.toStdString();
    QImageReader thumb(book + "/rtfd/P1.jpg");
    EXPECT_EQ(thumb.format(), "jpeg");
    EXPECT_EQ(thumb.size().width(), 768);
    EXPECT_EQ(thumb.size().height(), 1024);  // a short page is still a whole page

    // Without cover and pages the placeholders stand in; with them the picture changes.
    const QImage empty = BookRendering::bookThumbnail(book + "/cover.png", QString());
    EXPECT_EQ(empty.size(), QSize(1000, 750));
    ASSERT_TRUE(BookRendering::writeCover(solid(761, 1000, Qt::blue), book + "/cover.png", &error));
    const QImage full = BookRendering::bookThumbnail(book + "/cover.png", package);
    // The cover's rectangle: x 40, 445 wide, 20 up from the bottom, 700 high (fitted: 532 high).
    const QColor coverMiddle = full.pixelColor(40 + 222, 750 - 20 - 350);
    EXPECT_GT(coverMiddle.blue(), 200);
    EXPECT_LT(coverMiddle.red(), 60);
    EXPECT_NE(full, empty);
    ASSERT_TRUE(BookRendering::writeBookThumbnail(book, package, &error)) << error.toStdString();
    EXPECT_EQ(QImageReader(book + "/book.jpg").size(), QSize(1000, 750));

    // An unreadable page is reported, not drawn.
    EXPECT_TRUE(BookRendering::pageImage(book + "/rtfd/missing.rtfd", 768, 1, false, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
