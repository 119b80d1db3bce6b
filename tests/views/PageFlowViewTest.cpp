#include "tests/views/ViewTestSupport.h"

#include "views/ZTImageView.h"
#include "views/ZTPageFlowView.h"

#include <QFile>
#include <QTest>

#include <cmath>

namespace {

const QColor kRed(200, 0, 0), kGreen(0, 180, 0), kBlue(0, 0, 200);

class PageFlowViewTest : public ::testing::Test {
protected:
    QString solid(const QString& name, const QColor& c) {
        QImage img(120, 160, QImage::Format_RGB32);
        img.fill(c);
        const QString path = dir.filePath(name);
        img.save(path);
        return path;
    }
    QTemporaryDir dir;
};

// Rectangles are (x, y, w, h) with y up.
// The pages read their pictures on a worker thread: waits until all three are read.
bool picturesRead(const ZTPageFlowView& view) {
    return QTest::qWaitFor([&] {
        return !view.leftImageView()->isLoading() && !view.centerImageView()->isLoading() &&
               !view.rightImageView()->isLoading();
    }, 20000);
}

void expectRect(const QRectF& got, const QRectF& want, const char* what) {
    EXPECT_NEAR(got.x(), want.x(), 1e-9) << what;
    EXPECT_NEAR(got.y(), want.y(), 1e-9) << what;
    EXPECT_NEAR(got.width(), want.width(), 1e-9) << what;
    EXPECT_NEAR(got.height(), want.height(), 1e-9) << what;
}

}  // namespace

TEST(PageFlowGeometry, PageRectangles) {
    struct Case {
        QRectF bounds;
        double pageWidth;
        QRectF left, centre, right, top, bottom;
    };
    const Case cases[] = {
        // Three items: side pages a third each, the centre the rest less 14 points.
        {{0, 0, 300, 200}, 33.0, {1, 20, 96, 160}, {103, 20, 94, 160}, {203, 20, 96, 160}, {0, 180, 300, 20}, {0, 0, 300, 20}},
        // Two items: side pages half the width less 3 points.
        {{0, 0, 300, 200}, 50.0, {1, 20, 147, 160}, {154, 20, 146, 160}, {152, 20, 147, 160}, {0, 180, 300, 20}, {0, 0, 300, 20}},
        // Any other width: the centre spans the whole width.
        {{0, 0, 300, 200}, 25.0, {1, 20, 72, 160}, {79, 20, 300, 160}, {227, 20, 72, 160}, {0, 180, 300, 20}, {0, 0, 300, 20}},
        // No items: everything empty.
        {{0, 0, 300, 200}, 0.0, {}, {}, {}, {}, {}},
        // Too small for the margins: sizes stop at zero.
        {{0, 0, 0, 0}, 33.0, {1, 0, 0, 0}, {7, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, 0, 10, 50}, 33.0, {1, 5, 0.3, 40}, {7.3, 5, 0, 40}, {8.7, 5, 0.3, 40}, {0, 45, 10, 5}, {0, 0, 10, 5}},
        // No number at all lays out nothing.
        {{0, 0, 300, 200}, std::nan(""), {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "width " << c.pageWidth << " bounds " << c.bounds.width() << "x" << c.bounds.height());
        expectRect(ZTPageFlowView::pageLeftRect(c.bounds, c.pageWidth), c.left, "left");
        expectRect(ZTPageFlowView::pageCenterRect(c.bounds, c.pageWidth), c.centre, "centre");
        expectRect(ZTPageFlowView::pageRightRect(c.bounds, c.pageWidth), c.right, "right");
        expectRect(ZTPageFlowView::pageTopRect(c.bounds, c.pageWidth), c.top, "top");
        expectRect(ZTPageFlowView::pageBottomRect(c.bounds, c.pageWidth), c.bottom, "bottom");
    }
}

// The number of items decides the page width, which pages show, what they show and
// where they sit.
TEST_F(PageFlowViewTest, ItemsPagesAndPictures) {
    const QString a = solid("a.png", kRed), b = solid("b.png", kGreen), c = solid("c.png", kBlue);
    struct Case {
        QStringList items;
        float pageWidth;
        bool left, centre, right;  // shown
        QString leftPath, centrePath, rightPath;
    };
    const Case cases[] = {
        {{}, 0.0f, true, true, true, {}, {}, {}},
        {{a}, 33.0f, false, true, false, {}, a, {}},
        {{a, b}, 50.0f, true, false, true, a, {}, b},
        {{a, b, c}, 33.0f, true, true, true, a, b, c},
        {{a, b, c, a}, 33.0f, true, true, true, {}, {}, {}},  // more than three: nothing given
    };
    ZTPageFlowView view;
    view.resize(300, 200);
    view.show();
    // At first: three placeholders that name no file.
    EXPECT_EQ(view.itemArray(), QStringList({"1", "2", "3"}));
    EXPECT_EQ(view.pageWidth(), 33.0f);
    EXPECT_TRUE(view.centerImageView()->imagePath().isEmpty());
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.items.size() << " items");
        view.setItemArray(k.items);
        EXPECT_EQ(view.pageWidth(), k.pageWidth);
        EXPECT_EQ(view.clickedIndex(), -1);
        EXPECT_EQ(view.leftImageView()->isVisible(), k.left);
        EXPECT_EQ(view.centerImageView()->isVisible(), k.centre);
        EXPECT_EQ(view.rightImageView()->isVisible(), k.right);
        EXPECT_EQ(view.leftImageView()->imagePath(), k.leftPath);
        EXPECT_EQ(view.centerImageView()->imagePath(), k.centrePath);
        EXPECT_EQ(view.rightImageView()->imagePath(), k.rightPath);
        // Frames in widget coordinates (y down) follow the rectangles.
        const QRectF bounds(0, 0, 300, 200);
        auto frame = [](const QRectF& r) { return QRectF(r.x(), 200 - r.y() - r.height(), r.width(), r.height()).toRect(); };
        EXPECT_EQ(view.leftImageView()->geometry(), frame(view.pageLeftRect(bounds)));
        EXPECT_EQ(view.centerImageView()->geometry(), frame(view.pageCenterRect(bounds)));
        EXPECT_EQ(view.rightImageView()->geometry(), frame(view.pageRightRect(bounds)));
    }

    // Three pictures drawn side by side; the pages follow a resize.
    view.setItemArray({a, b, c});
    view.resize(600, 400);
    EXPECT_EQ(view.rightImageView()->geometry(), QRect(404, 40, 195, 320));
    ASSERT_TRUE(picturesRead(view));
    const QImage img = renderOnWhite(view);
    const Probe probes[] = {{100, 200, kRed}, {300, 200, kGreen}, {500, 200, kBlue}, {300, 10, Qt::white}};
    for (const Probe& p : probes) EXPECT_TRUE(near(img, p.x, p.y, p.colour, 3));

    view.cleanupPages();
    EXPECT_TRUE(view.itemArray().isEmpty());
    EXPECT_EQ(view.pageWidth(), 0.0f);
    EXPECT_TRUE(view.centerImageView()->geometry().isEmpty());
}

// A click picks the page under it: the centre first, then the left, then the right;
// between the pages, above and below them, nothing. A hidden page takes no click.
TEST_F(PageFlowViewTest, ClickedPage) {
    const QString a = solid("a.png", kRed), b = solid("b.png", kGreen), c = solid("c.png", kBlue);
    struct Case {
        QStringList items;
        QPoint at;  // widget coordinates, y down
        int index;
    };
    const Case cases[] = {
        {{a, b, c}, {50, 100}, 0},
        {{a, b, c}, {150, 100}, 1},
        {{a, b, c}, {250, 100}, 2},
        {{a, b, c}, {100, 100}, -1},  // between the left and the centre page
        {{a, b, c}, {200, 100}, -1},  // between the centre and the right page
        {{a, b, c}, {150, 10}, -1},   // in the strip above
        {{a, b, c}, {150, 190}, -1},  // in the strip below
        {{a, b}, {250, 100}, 2},      // the hidden centre page lies over the right one
        {{a, b}, {50, 100}, 0},
        {{a, b}, {150, 100}, -1},
        {{a}, {150, 100}, 1},
        {{a}, {50, 100}, -1},         // the hidden left page
        {{}, {150, 100}, -1},
    };
    ZTPageFlowView view;
    view.resize(300, 200);
    view.show();
    for (const Case& k : cases) {
        view.setItemArray(k.items);
        // The click lands on whatever page view is there; the page flow decides.
        QWidget* target = view.childAt(k.at) ? view.childAt(k.at) : &view;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&view, k.at));
        EXPECT_EQ(view.clickedIndex(), k.index) << k.items.size() << " items at (" << k.at.x() << ", " << k.at.y() << ")";
    }
}

// Files that give no picture leave the page empty; nothing else changes.
TEST_F(PageFlowViewTest, BadFilesAndSizes) {
    const QString broken = dir.filePath("broken.png");
    {
        QFile f(broken);
        f.open(QIODevice::WriteOnly);
        f.write("\x89PNG\r\n\x1a\n not really");
    }
    const QString huge = dir.filePath("huge.ppm");
    {
        QFile f(huge);
        f.open(QIODevice::WriteOnly);
        f.write("P6\n100000 100000\n255\n");
    }
    ZTPageFlowView view;
    for (const QSize size : {QSize(0, 0), QSize(2, 2), QSize(300, 200)}) {
        view.resize(size);
        view.setItemArray({broken, dir.filePath("missing.png"), huge});
        ASSERT_TRUE(picturesRead(view));
        EXPECT_TRUE(view.leftImageView()->imageSize().isEmpty());
        EXPECT_TRUE(view.centerImageView()->imageSize().isEmpty());
        EXPECT_TRUE(view.rightImageView()->imageSize().isEmpty());
        (void)renderOnWhite(view);
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(1, 1));
        EXPECT_EQ(view.clickedIndex(), -1);
    }
    view.setPageWidth(std::nanf(""));
    (void)renderOnWhite(view);
    EXPECT_EQ(view.pageIndexAt(QPointF(150, 100)), -1);
}
