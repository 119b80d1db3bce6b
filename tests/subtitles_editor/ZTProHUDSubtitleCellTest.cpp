// The list cell: its layout in a 62-point row with and without a button, the two
// lines and "More" (whatever the line breaks), the order number's badge, and that
// it draws what it says.
#include "subtitles/editor/ZTProHUDSubtitleCell.h"

#include "views/ZTHUDTables.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// A 300 × 62 row: the icon is 32 × 31 and centred in height, (62 − 31) / 2 = 15.5, and with no
// button the time code takes all but 32 points of the width.
TEST(ZTProHUDSubtitleCell, LayoutOfA62PointRow) {
    ZTProHUDSubtitleCell cell;
    const QRectF row(0, 0, 300, 62);
    EXPECT_EQ(cell.iconRectForBounds(row), QRectF(5, 15.5, 32, 31));
    const QRectF timeCode = cell.timeCodeRectForBounds(row);
    EXPECT_DOUBLE_EQ(timeCode.width(), 300 - 32);
    EXPECT_DOUBLE_EQ(timeCode.y() + 2.5, 5.0);  // drawn 2.5 lower
    // The separator sits at about 20 and 21 points.
    EXPECT_NEAR(timeCode.y() + 2.5 + timeCode.height() - 3, 20.17, 0.01);
    const QRectF text = cell.subtitleRectForBounds(row);
    EXPECT_NEAR(text.y(), 25.83, 0.01);
    EXPECT_NEAR(text.height(), 37.33, 0.01);
    // A row with a button is 48 narrower.
    cell.setHasAction(true);
    cell.setButtonAction([] {});
    EXPECT_DOUBLE_EQ(cell.timeCodeRectForBounds(row).width(), 300 - 80);
    EXPECT_DOUBLE_EQ(cell.subtitleRectForBounds(row).width(), 300 - 80);
    // A point in the text hits the content and the editable text. The button's centre hits the
    // content and the trackable area instead, so the two never overlap.
    EXPECT_EQ(cell.hitTest(QPointF(100, 30), row), ZTProHUDSubtitleCell::HitContentArea | ZTProHUDSubtitleCell::HitEditableTextArea);
    EXPECT_EQ(cell.hitTest(cell.buttonImageRectForBounds(row).center(), row),
              ZTProHUDSubtitleCell::HitContentArea | ZTProHUDSubtitleCell::HitTrackableArea);
}

// Each case pairs stored content with what displayContent shows. \n, \r and \r\n all count as
// breaks. Two lines stay as they are. A third line and any after it become a single "More ......."
// line, so four lines show the same as three.
TEST(ZTProHUDSubtitleCell, TwoLinesThenMore) {
    struct Case {
        const char* content;
        const char* shown;
    };
    const Case cases[] = {
        {"one", "one"},
        {"one\ntwo", "one\ntwo"},
        {"one\ntwo\nthree", "one\ntwo\nMore ......."},
        {"one\rtwo\rthree", "one\ntwo\nMore ......."},
        {"one\r\ntwo\r\nthree\r\nfour", "one\ntwo\nMore ......."},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZTProHUDSubtitleCell::displayContent(c.content).toStdString(), std::string(c.shown)) << c.content;
}

// The badge is 29 × 28 at (6.5, 17). One digit keeps 13 points and sits further right than the
// 2-point inset. Six digits are too wide, drop to 10 points and start at the inset, x = 8.5. A
// null Value gives no text at all.
TEST(ZTProHUDSubtitleCell, OrderNumberShrinksWhenTooWide) {
    const QRectF badge(6.5, 17, 29, 28);
    const auto small = ZTProHUDSubtitleCell::orderLayout(Value(7), badge);
    EXPECT_EQ(small.text, "7");
    EXPECT_DOUBLE_EQ(small.pointSize, 13.0);
    EXPECT_GT(small.origin.x(), badge.x() + 2);
    const auto wide = ZTProHUDSubtitleCell::orderLayout(Value(123456), badge);
    EXPECT_DOUBLE_EQ(wide.pointSize, 10.0);
    EXPECT_DOUBLE_EQ(wide.origin.x(), badge.x() + 2);
    EXPECT_TRUE(ZTProHUDSubtitleCell::orderLayout(Value(), badge).text.isEmpty());
}

TEST(ZTProHUDSubtitleCell, DrawsBadgeTimeCodeAndText) {
    ZTProHUDSubtitleCell cell;
    cell.setTimeCodeString("00:00:01:00 ~ 00:00:02:10");
    QImage image(300, 62, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        // The row's data arrives as a dictionary. "content" feeds the two lines and "order" the
        // badge.
        cell.drawWithFrame(p, QRectF(0, 0, 300, 62), Value::dict({{"content", Value("Hello")}, {"order", Value(3)}}));
    }
    // The badge's light rim at its left edge, text pixels in the text rectangle, the
    // separator's light lower line.
    EXPECT_GT(qGray(image.pixel(5, 31)), 150);
    // Looks for any pixel brighter than grey 200 in x 44–99, y 27–39. That area lies inside the
    // text rectangle, which starts near y 25.83, and the image began black.
    bool textDrawn = false;
    for (int x = 44; x < 100 && !textDrawn; ++x)
        for (int y = 27; y < 40 && !textDrawn; ++y) textDrawn = qGray(image.pixel(x, y)) > 200;
    EXPECT_TRUE(textDrawn);
    EXPECT_GT(qGray(image.pixel(100, 21)), qGray(image.pixel(100, 20)));
}

}  // namespace

namespace {
// A move carries no button. Press and release name the left button, but only a press reports it as
// held, as after a real release. sendEvent delivers at once, so each check sees the result.
void mouseAt(QWidget* viewport, QEvent::Type type, const QPoint& pos) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, QPointF(pos), viewport->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}
}  // namespace

// Two 62-point rows fill a 320-wide stretched column, so buttonOf and the delegate compute the
// button from the same visual rectangles.
TEST(ZTProHUDSubtitleCell, RowButtonFollowsThePointerInTheHUDList) {
    QStandardItemModel model(2, 1);
    ZTProHUDTableView table;
    table.setModel(&model);
    table.resize(320, 200);
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int r = 0; r < 2; ++r) table.setRowHeight(r, 62);
    auto* delegate = new ZTProHUDSubtitleCellDelegate(&table);
    table.setItemDelegate(delegate);
    table.show();
    int actions = 0;
    QWidget* vp = table.viewport();
    const auto buttonOf = [&](int row) {
        return delegate->cell().buttonRectForBounds(QRectF(table.visualRect(model.index(row, 0)))).center().toPoint();
    };
    const QPoint textOfRow1 = table.visualRect(model.index(1, 0)).topLeft() + QPoint(60, 30);

    // No button shown: nothing is tracked.
    mouseAt(vp, QEvent::MouseMove, buttonOf(1));
    // Without setHasAction, the button's place is plain content, so neither the delegate nor the
    // table records a row.
    EXPECT_EQ(delegate->hoveredRow(), -1);
    EXPECT_EQ(table.mouseRow(), -1);

    delegate->cell().setHasAction(true);
    delegate->cell().setButtonAction([&] { ++actions; });
    mouseAt(vp, QEvent::MouseMove, buttonOf(1));
    EXPECT_EQ(delegate->hoveredRow(), 1);
    mouseAt(vp, QEvent::MouseMove, textOfRow1);
    EXPECT_EQ(delegate->hoveredRow(), -1);

    // Pressed on the button, dragged off and released there: no action.
    mouseAt(vp, QEvent::MouseMove, buttonOf(0));
    mouseAt(vp, QEvent::MouseButtonPress, buttonOf(0));
    mouseAt(vp, QEvent::MouseMove, textOfRow1);
    EXPECT_EQ(delegate->hoveredRow(), -1);
    mouseAt(vp, QEvent::MouseButtonRelease, textOfRow1);
    EXPECT_EQ(actions, 0);
    // Pressed and released on it: the action, once.
    mouseAt(vp, QEvent::MouseMove, buttonOf(1));
    mouseAt(vp, QEvent::MouseButtonPress, buttonOf(1));
    mouseAt(vp, QEvent::MouseButtonRelease, buttonOf(1));
    EXPECT_EQ(actions, 1);
    // Leaving the list ends the hover.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(vp, &leave);
    EXPECT_EQ(delegate->hoveredRow(), -1);
}
