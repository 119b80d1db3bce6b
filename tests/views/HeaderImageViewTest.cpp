#include "platform/graphics/Text.h"
#include "views/ZTProHeaderImageView.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace {
QImage solid(const QSize& size, const QColor& c) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

QImage render(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(QColor(128, 128, 128));
    w.render(&img);
    return img;
}

// Rows holding pixels darker than 40 (black text ink), first and last.
std::pair<int, int> inkRows(const QImage& img) {
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 40) {
                if (first < 0) first = y;
                last = y;
            }
    return {first, last};
}
}  // namespace

TEST(HeaderImageView, ImageFitsWithoutGrowing) {
    struct Case {
        QSizeF bounds, image;
        QRectF expected;
    };
    const Case cases[] = {
        {{120, 30}, {20, 10}, {50, 10, 20, 10}},   // smaller: own size, centred
        {{120, 30}, {240, 20}, {0, 10, 120, 10}},  // wider: shrunk to the width
        {{120, 30}, {30, 60}, {52.5, 0, 15, 30}},  // taller: shrunk to the height
        {{120, 30}, {0, 0}, QRectF()},             // no image
    };
    for (const Case& c : cases) EXPECT_EQ(ZTProHeaderImageView::imageRect(c.bounds, c.image), c.expected);
}

TEST(HeaderImageView, TitleIsEngravedNearTheBottomAsPlainText) {
    ZTProHeaderImageView view;
    view.resize(160, 40);
    view.setImage(Image(solid(QSize(20, 10), Qt::red)));
    QImage plain = render(view);
    EXPECT_EQ(plain.pixelColor(80, 20), QColor(Qt::red));
    EXPECT_EQ(inkRows(plain).first, -1);

    view.setImage(Image());
    view.setHeaderTitle(QStringLiteral("<b>x</b>"));
    EXPECT_EQ(view.title(), QStringLiteral("<b>x</b>"));
    const QImage titled = render(view);
    const auto [first, last] = inkRows(titled);
    ASSERT_GE(first, 0);
    // The line box stands 5 up from the bottom edge; its ink stays inside it.
    const qreal line = Fonts::lineHeight(Fonts::boldSystem(11.0));
    EXPECT_LE(last, 40 - 5);
    EXPECT_GE(first, int(40 - 5 - line) - 1);
    // The white shadow falls one point below the ink.
    bool shadow = false;
    for (int x = 0; x < titled.width(); ++x) shadow |= qGray(titled.pixel(x, last + 1)) > 160;
    EXPECT_TRUE(shadow);
    // The markup is drawn as written: wider than the single letter would be.
    int right = -1;
    for (int y = 0; y < titled.height(); ++y)
        for (int x = 0; x < titled.width(); ++x)
            if (qGray(titled.pixel(x, y)) < 40) right = std::max(right, x);
    EXPECT_GT(right, QFontMetrics(Fonts::boldSystem(11.0)).horizontalAdvance(QStringLiteral("x")) * 3);

    // A title longer than the view ends in an ellipsis inside it.
    view.setHeaderTitle(QString(200, QLatin1Char('W')));
    const QImage longTitle = render(view);
    EXPECT_GE(inkRows(longTitle).first, 0);
}

TEST(ImageCell, PictureFillsTheLargestCentredSquare) {
    struct Case {
        QRectF frame, square;
    };
    const Case cases[] = {
        {{10, 0, 60, 30}, {25, 0, 30, 30}},
        {{0, 5, 20, 50}, {0, 20, 20, 20}},
        {{3, 3, 16, 16}, {3, 3, 16, 16}},
    };
    for (const Case& c : cases) EXPECT_EQ(ZTImageCell::squareRect(c.frame), c.square);

    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), solid(QSize(10, 40), Qt::red), Qt::DecorationRole);  // tall picture
    model.setData(model.index(1, 0), QStringLiteral("text"), Qt::DisplayRole);
    ZTImageCell cell;
    QImage canvas = solid(QSize(80, 30), Qt::white);
    {
        QPainter p(&canvas);
        QStyleOptionViewItem option;
        option.rect = QRect(10, 0, 60, 30);
        cell.paint(&p, option, model.index(0, 0));
    }
    // Stretched over the whole square, nothing beside it.
    for (const QPoint& at : {QPoint(26, 1), QPoint(40, 15), QPoint(53, 28)}) EXPECT_EQ(canvas.pixelColor(at), QColor(Qt::red));
    for (const QPoint& at : {QPoint(20, 15), QPoint(60, 15)}) EXPECT_EQ(canvas.pixelColor(at), QColor(Qt::white));

    // Without a picture the cell draws as any other: no red anywhere.
    QImage other = solid(QSize(80, 30), Qt::white);
    {
        QPainter p(&other);
        QStyleOptionViewItem option;
        option.rect = QRect(10, 0, 60, 30);
        cell.paint(&p, option, model.index(1, 0));
    }
    bool red = false;
    for (int y = 0; y < other.height(); ++y)
        for (int x = 0; x < other.width(); ++x) red |= other.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_FALSE(red);
}
