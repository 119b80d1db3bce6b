/*
 * Tests special-purpose cells. ZTLoadingTextField clamps its value and draws a bar image across
 * the share reached. LinkArrowCell hit-tests a 15-wide link strip at the right of its frame, and
 * its delegate emits linkClicked only when both press and release fall inside it. MoviePreviewCell
 * draws only once it has an image. Several look-only cells are probed for their colours, and the
 * HUD segment cell also for click selection.
 */
#include "platform/graphics/Canvas.h"
#include "tests/controls/ControlImages.h"
#include "tests/controls/Input.h"
#include "controls/SpecialCells.h"

#include <QPainter>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {
// Maps a 0 to 1 weight to an even grey, rounded. 0.85 gives int(216.75 + 0.5) = 217.
QColor grey(double w) {
    const int v = int(w * 255 + 0.5);
    return QColor(v, v, v);
}
}  // namespace

TEST(ZTLoadingTextField, ValuesStayInRangeAndTheBarFollows) {
    SolidImages images;
    images.add(QStringLiteral("bar3"), 4, 4, QColor(0, 0, 200));
    ZTLoadingTextField f;
    f.resize(102, 20);
    EXPECT_EQ(f.maxValue(), 100.0);
    // Setting 150 clamps to the maximum of 100, and -5 clamps to 0.
    f.setCurrentValue(150);
    EXPECT_EQ(f.currentValue(), 100.0);
    f.setCurrentValue(-5);
    EXPECT_EQ(f.currentValue(), 0.0);
    f.setCurrentValue(40);
    // 40 plus 70 would pass the maximum, and the value is expected to stay 40 rather than clamp.
    // Adding 10 then gives 50.
    f.incrementBy(70);
    EXPECT_EQ(f.currentValue(), 40.0);
    f.incrementBy(10);
    EXPECT_EQ(f.currentValue(), 50.0);
    // The bar covers half the area behind the text (area x 1 … 101).
    const QImage img = renderOnWhite(f);
    // At 50 of 100 the bar spans about x 1 to 51. So x 30 is the bar's blue, x 80 the 0.85 ground,
    // and x 0 and row 19 the 0.568 border.
    EXPECT_TRUE(near(img, 30, 10, QColor(0, 0, 200)));
    EXPECT_TRUE(near(img, 80, 10, grey(0.85), 2));
    EXPECT_TRUE(near(img, 0, 10, grey(0.568), 2));
    EXPECT_TRUE(near(img, 50, 19, grey(0.568), 2));
    // A maximum of 0 draws no bar instead of dividing by it.
    f.setMaxValue(0);
    EXPECT_EQ(f.progressWidth(100), 0.0);
    EXPECT_TRUE(near(renderOnWhite(f), 30, 10, grey(0.85), 2));
    // Typing resets the bar only with auto-reset on.
    f.setMaxValue(100);
    f.setCurrentValue(30);
    // updateCell alone leaves the value as it is.
    f.updateCell();
    EXPECT_EQ(f.currentValue(), 30.0);
    f.setAutoresetOnEditing(true);
    Input::key(&f, Qt::Key_A, QStringLiteral("a"));
    // With auto-reset on, one typed key sets the value back to 0.
    EXPECT_EQ(f.currentValue(), 0.0);
}

TEST(LinkArrowCell, HitTestAndClickTracking) {
    const QRectF frame(0, 0, 200, 18);
    // For a 200×18 frame the link rect is the right-most 15 pixels, x 185 to 200, raised one pixel
    // to start at y -1.
    EXPECT_EQ(LinkArrowCell::linkRect(frame), QRectF(185, -1, 15, 18));
    struct Case {
        QPointF p;
        bool hit;
    };
    // Neither the rect's left edge x 185 nor its bottom edge y 17 (-1 + 18) counts as a hit, while
    // x 199.5 does.
    for (const Case& c : {Case{{190, 8}, true}, Case{{185, 8}, false}, Case{{184, 8}, false}, Case{{199.5, 8}, true}, Case{{190, 17}, false}})
        EXPECT_EQ(LinkArrowCell::hitsLink(c.p, frame), c.hit) << c.p.x() << "," << c.p.y();

    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), QStringLiteral("Poster"));
    // Only row 0 gets LinkVisibleRole. Row 1 has no link.
    model.setData(model.index(0, 0), true, LinkArrowCellDelegate::LinkVisibleRole);
    LinkArrowCellDelegate delegate;
    int clicks = 0;
    QObject::connect(&delegate, &LinkArrowCellDelegate::linkClicked, [&](const QModelIndex& i) { clicks += i.row() == 0; });
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 18);
    auto send = [&](QEvent::Type t, QPointF at, int row = 0) {
        // Press and move report the left button held, and release reports none.
        QMouseEvent e(t, at, at, Qt::LeftButton, t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        return delegate.editorEvent(&e, &model, option, model.index(row, 0));
    };
    send(QEvent::MouseButtonPress, {190, 8});
    // A release a pixel away but still inside the link counts as a click.
    send(QEvent::MouseButtonRelease, {191, 9});
    EXPECT_EQ(clicks, 1);
    send(QEvent::MouseButtonPress, {190, 8});
    // Moving out of the link before release cancels the click, so the count stays 1.
    send(QEvent::MouseMove, {100, 8});
    send(QEvent::MouseButtonRelease, {100, 8});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(send(QEvent::MouseButtonPress, {100, 8}));  // the text part is the table's
    EXPECT_FALSE(send(QEvent::MouseButtonPress, {190, 8}, 1));  // no button on that row
}

TEST(LinkArrowCell, ImageByState) {
    LinkArrowCell cell;
    cell.setLinkVisible(true);
    // Untracked, both (false, false) and (true, false) give the normal image, and only (true,
    // true) gives download_click. Once tracking starts at a point in the link, (false, false)
    // gives the -select image.
    EXPECT_EQ(cell.imageName(false, false), QStringLiteral("thumbnail-download"));
    EXPECT_EQ(cell.imageName(true, true), QStringLiteral("download_click"));
    EXPECT_EQ(cell.imageName(true, false), QStringLiteral("thumbnail-download"));
    cell.startTracking(QPointF(190, 8), QRectF(0, 0, 200, 18));
    EXPECT_EQ(cell.imageName(false, false), QStringLiteral("thumbnail-download-select"));
}

TEST(MoviePreviewCell, DrawsOnlyWithAnImage) {
    auto paint = [](const MoviePreviewCell& cell) {
        QImage img(60, 30, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        Canvas canvas(p, QSizeF(60, 30), true);
        cell.drawWithFrame(canvas, QRectF(0, 0, 60, 30), 60);
        return img;
    };
    MoviePreviewCell empty;
    empty.setBackgroundColor(Qt::red);
    const QImage none = paint(empty);
    // Without an image, even a red background draws nothing: the centre and the corner stay black.
    EXPECT_EQ(none.pixelColor(30, 15), QColor(Qt::black));
    EXPECT_EQ(none.pixelColor(2, 2), QColor(Qt::black));
    QImage solid(20, 10, QImage::Format_RGB32);
    solid.fill(QColor(0, 200, 0));
    MoviePreviewCell cell;
    cell.setImage(Image(solid));
    cell.setImageBorder(true);
    const QImage img = paint(cell);
    // Centred across the 60-wide view: x 20 … 40; flipped: bottom at y -1 + ceil(40 / 2) = 19.
    EXPECT_TRUE(near(img, 30, 14, QColor(0, 200, 0)));
    // Row 19 and column 40 are white, the image border. Column 10 lies outside the image and stays
    // black.
    EXPECT_TRUE(near(img, 30, 19, QColor(255, 255, 255)));
    EXPECT_TRUE(near(img, 40, 14, QColor(255, 255, 255)));
    EXPECT_TRUE(near(img, 10, 14, QColor(0, 0, 0)));
}

TEST(LookOnlyCells, ColourWellSegmentsAndRatingBackground) {
    ZTColorWell well;
    well.resize(30, 20);
    well.setColor(QColor(200, 0, 0));
    const QImage w = renderOnWhite(well);
    // The well shows its colour in the middle, 0.751 grey at x 2 and 0.345 grey at the outer edge,
    // x 0.
    EXPECT_TRUE(near(w, 15, 10, QColor(200, 0, 0)));
    EXPECT_TRUE(near(w, 2, 10, grey(0.751), 2));
    EXPECT_TRUE(near(w, 0, 10, grey(0.345), 2));

    struct Case {
        int selected;
        QColor first, middle, last;
    };
    // Three 30-wide segments are probed at their centres. The first always reads red, the middle
    // one-third grey and the last white, except that the selected segment reads yellow.
    for (const Case& c : {Case{-1, Qt::red, grey(1.0 / 3), Qt::white}, Case{1, Qt::red, Qt::yellow, Qt::white},
                          Case{2, Qt::red, grey(1.0 / 3), Qt::yellow}}) {
        ZTProSegmentCell seg;
        seg.resize(90, 20);
        seg.setSegments({QString(), QString(), QString()});
        seg.setSelectedSegment(c.selected);
        const QImage img = renderOnWhite(seg);
        EXPECT_TRUE(near(img, 15, 10, c.first, 2)) << c.selected;
        EXPECT_TRUE(near(img, 45, 10, c.middle, 2)) << c.selected;
        EXPECT_TRUE(near(img, 75, 10, c.last, 2)) << c.selected;
    }
    ZTProHUDSegmentCell hud;
    hud.resize(60, 20);
    hud.setSegments({QStringLiteral("A"), QStringLiteral("B")});
    // x 45 falls in the second 30-pixel half of the 60-wide cell, so segment 1 is selected.
    Input::click(&hud, QPointF(45, 10));
    EXPECT_EQ(hud.selectedSegment(), 1);
    hud.setSegments({});
    // Clearing the segments resets the selection to -1, and the cell must still render afterwards.
    EXPECT_EQ(hud.selectedSegment(), -1);
    (void)renderOnWhite(hud);

    SolidImages images;
    images.add(QStringLiteral("ratebg"), 68, 18, QColor(0, 0, 150));
    ZTRatingLevelIncatorCell rating;
    rating.resize(80, 18);
    rating.setValue(9);
    // A value of 9 is clamped to 5.
    EXPECT_EQ(rating.value(), 5);
    EXPECT_TRUE(near(renderOnWhite(rating), 69, 8, QColor(0, 0, 150)));

    ZTHUDDatePickerCell picker;
    picker.resize(120, 22);
    // The date picker's corner pixel is yellow, within 2.
    EXPECT_TRUE(near(renderOnWhite(picker), 0, 0, QColor(255, 255, 0), 2));
}
