// The chapter list's row: where the picture, its frame, the number and the texts go.
#include "project/ZTChapterCell.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <gtest/gtest.h>

TEST(ZTChapterCell, ThePictureIsCentredOnTheListAndItsLowerEdgeFollowsTheRow) {
    struct Case {
        QRect frame;
        QSize image;
        int listWidth;
        QPoint origin;  // top-left corner, Qt coordinates
    };
    const Case cases[] = {
        {{0, 0, 159, 90}, {80, 80}, 159, {38, 2}},
        {{0, 90, 159, 90}, {80, 45}, 159, {38, 90 - 3 + 68 - 45}},  // ceil((90 + 45) / 2) = 68
        {{0, 0, 300, 90}, {60, 80}, 300, {119, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(ZTChapterCell::imageOrigin(c.frame, c.image, c.listWidth), c.origin);
    // The texts take their x and width from the list, not from the row's text part.
    EXPECT_EQ(ZTChapterCell::titleRect(QRect(0, 90, 159, 90), 159), QRect(6, 95, 129, 12));
    EXPECT_EQ(ZTChapterCell::timeRect(QRect(0, 90, 159, 90), 159), QRect(6, 162, 147, 12));
}

TEST(ZTChapterCell, ARowDrawsItsNumberPictureFrameAndTexts) {
    QTableWidget table(2, 1);
    table.resize(159 + table.frameWidth() * 2, 250);
    table.verticalHeader()->hide();
    table.horizontalHeader()->hide();
    table.horizontalHeader()->setStretchLastSection(true);
    table.verticalHeader()->setDefaultSectionSize(ZTChapterCell::kRowHeight);
    table.setItemDelegateForColumn(0, new ZTChapterCell(&table));
    QImage picture(80, 80, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 200));
    auto* withPicture = new QTableWidgetItem(QStringLiteral("Arrival"));
    withPicture->setData(ZTChapterCell::ImageRole, picture);
    withPicture->setData(ZTChapterCell::BorderRole, true);
    withPicture->setData(ZTChapterCell::IndexRole, 12);
    withPicture->setData(ZTChapterCell::TimeStringRole, QStringLiteral("00:01:00:00"));
    table.setItem(0, 0, withPicture);
    auto* without = new QTableWidgetItem(QStringLiteral("No picture"));
    without->setData(ZTChapterCell::IndexRole, 2);
    table.setItem(1, 0, without);
    table.show();
    QApplication::processEvents();
    const QImage shot = table.viewport()->grab().toImage();
    const int w = table.viewport()->width();
    const QPoint o = ZTChapterCell::imageOrigin(QRect(0, 0, w, 90), picture.size(), w);
    // The picture in the middle, the white frame just outside its left and lower edges.
    EXPECT_EQ(QColor(shot.pixel(o + QPoint(40, 40))), QColor(0, 0, 200));
    EXPECT_EQ(QColor(shot.pixel(o.x(), o.y() + 80)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(o.x() + 80, o.y() + 40)), QColor(Qt::white));
    // The number, grey, at the right edge of each row; dark title text at the top left.
    auto greyIn = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c(shot.pixel(x, y));
                if (c.red() == c.green() && c.green() == c.blue() && c.red() > 90 && c.red() < 170) ++n;
            }
        return n;
    };
    EXPECT_GT(greyIn(QRect(w - 40, 0, 38, 40)), 20);
    EXPECT_GT(greyIn(QRect(w - 25, 90, 23, 40)), 10);
    auto darkIn = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (QColor(shot.pixel(x, y)).lightness() < 80) ++n;
        return n;
    };
    EXPECT_GT(darkIn(QRect(6, 95, 40, 12)), 5);   // "No picture"
    EXPECT_GT(darkIn(QRect(6, 5, 30, 12)), 5);    // "Arrival" (left of the picture)
}
