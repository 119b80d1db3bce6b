// The page browser's look: the paper tiles that follow scrolling, the page cell's
// selection colour, and the pattern strips' opacity.
#include "book/ZTBookPatternView.h"
#include "book/ZTImageBrowserBookBackgroundLayer.h"
#include "book/ZTPageBrowserView.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(PageBrowserTest, PaperRowsFollowTheVisiblePart) {
    struct Case {
        double tile, bounds, visibleY, visibleHeight;
        QVector<double> rows;
    } cases[] = {
        {100, 1000, 0, 400, {300, 200, 100, 0}},
        {100, 1000, 50, 400, {350, 250, 150, 50, -50}},
        {100, 400, 0, 400, {300, 200, 100, 0}},
        {0, 1000, 0, 400, {}},  // no tile: nothing, and no endless loop
    };
    for (const Case& k : cases)
        EXPECT_EQ(ZTImageBrowserBookBackgroundLayer::rowOrigins(k.tile, k.bounds, k.visibleY, k.visibleHeight), k.rows)
            << k.tile << " " << k.visibleY;
}

TEST(PageBrowserTest, PaperTilesScrollWithThePages) {
    // A tile with a marked first row: wherever the document is scrolled, the mark
    // stands at multiples of the tile height in document coordinates.
    QImage tile(20, 10, QImage::Format_RGB32);
    tile.fill(Qt::white);
    for (int x = 0; x < 20; ++x) tile.setPixelColor(x, 0, Qt::red);
    ZTImageBrowserBookBackgroundLayer layer(tile);
    ZTPageBrowserView view;
    view.resize(200, 100);
    for (int top : {0, 3, 17}) {
        QImage out(200, 100, QImage::Format_RGB32);
        QPainter p(&out);
        layer.paint(p, QRect(0, top, 200, 100), view);
        p.end();
        const int firstMark = (10 - top % 10) % 10;
        EXPECT_EQ(out.pixelColor(5, firstMark), QColor(Qt::red)) << top;
        EXPECT_EQ(out.pixelColor(5, (firstMark + 5) % 10), QColor(Qt::white)) << top;
    }
}

TEST(PageBrowserTest, PageSelectionIsAmberOthersGrey) {
    EXPECT_EQ(ZTPageBrowserCell::selectionColor(ImageBrowserCellKind::Page), QColor::fromRgbF(0.97f, 0.798f, 0.234f));
    EXPECT_EQ(ZTPageBrowserCell::selectionColor(ImageBrowserCellKind::Other), QColor::fromRgbF(0.859f, 0.869f, 0.869f));
    EXPECT_EQ(ZTPageBrowserCell::selectionFrame(QRect(10, 10, 20, 30)), QRect(5, 5, 30, 40));
}

TEST(PageBrowserTest, PatternStripOpacityStaysAboveZero) {
    struct Case {
        double asked, kept;
    } cases[] = {{0, 0.01}, {-1, 0.01}, {0.5, 0.5}, {1, 1}, {3, 1}};
    for (const Case& k : cases) {
        ZTBookPatternView v;
        v.setBackgroundAlpha(k.asked);
        EXPECT_DOUBLE_EQ(v.backgroundAlpha(), k.kept) << k.asked;
        v.setBackgroundImage(QImage(), k.asked);
        EXPECT_DOUBLE_EQ(v.imageAlpha(), k.kept) << k.asked;
    }
    // Never set: the pattern is drawn fully opaque.
    ZTBookPatternView strip;
    QImage pattern(4, 4, QImage::Format_RGB32);
    pattern.fill(QColor(10, 200, 30));
    strip.setBackgroundPattern(pattern);
    strip.resize(30, 8);
    const QImage shot = strip.grab().toImage();
    EXPECT_EQ(shot.pixelColor(15, 4), QColor(10, 200, 30));
}

}  // namespace

#include "book/MovieBookViewController.h"
#include "tests/support/TempHome.h"

namespace {
// A page without a thumbnail shows the blank page, not an empty frame.
TEST(PageBrowserTest, PagesWithoutThumbnailShowTheBlankPage) {
    MovieBookViewController pane;
    const QImage blank = pane.pageBrowser()->fallbackImage();
    ASSERT_FALSE(blank.isNull());
    EXPECT_EQ(blank.pixelColor(blank.width() / 2, blank.height() / 20), QColor(Qt::white));

    // Drawn in the browser over the amber selection of the page.
    TempHome home;
    pane.setWorkingPath(home.file("Data/B"));
    pane.view()->resize(800, 600);
    pane.view()->show();
    ImageBrowserView* browser = pane.pageBrowser();
    ASSERT_EQ(browser->selectionIndexes(), QVector<int>{0});
    const QImage shot = browser->viewport()->grab().toImage();
    const QRect cell = browser->visualRect(browser->model()->index(0, 0));
    const QRect picture = ImageBrowserView::aspectFitFrame(browser->imageBoxForCell(cell), blank.size());
    EXPECT_EQ(shot.pixelColor(picture.center().x(), picture.top() + picture.height() / 20), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(cell.left() + 2, cell.center().y()).rgb(), ZTPageBrowserCell::selectionColor(ImageBrowserCellKind::Page).rgb());
}
}  // namespace
