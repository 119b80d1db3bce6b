#include "views/ImageBrowserLayout.h"
#include "views/ImageBrowserView.h"
#include "views/ThumbnailCache.h"
#include "views/ZTImageBrowserBackgroundLayer.h"
#include "views/ZTProImageBrowserCell.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Input as a user gives it, sent straight to the widgets.
void keyClick(QWidget* w, int key, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, m, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, m);
    QApplication::sendEvent(w, &release);
}
void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint pos)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), b, held, m);
    QApplication::sendEvent(w, &e);
}
void mouseClick(QWidget* w, Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint pos)
{
    mouse(w, QEvent::MouseButtonPress, b, m, pos);
    mouse(w, QEvent::MouseButtonRelease, b, m, pos);
}
// Counts a signal's emissions and keeps the last arguments.
template <typename Obj, typename... Args>
struct Spy {
    int count = 0;
    std::tuple<std::decay_t<Args>...> last;
    Spy(Obj* o, void (Obj::*sig)(Args...))
    {
        QObject::connect(o, sig, [this](Args... a) {
            ++count;
            last = std::make_tuple(a...);
        });
    }
};

// Layout with cells of 100x120 (column pitch 106, row pitch 126) in a 440 px wide view:
// (440 - 20 + 6) / 106 = 4 columns.
ImageBrowserLayout makeLayout(int n, const QVector<ImageBrowserGroup>& groups = {})
{
    ImageBrowserLayout l;
    l.setCellSize(QSize(100, 120));
    l.setViewportWidth(440);
    l.setItemCount(n);
    l.setGroups(groups);
    return l;
}

TEST(ImageBrowserLayout, IndexToRectAndBack)
{
    const ImageBrowserLayout l = makeLayout(10);
    ASSERT_EQ(l.columns(), 4);
    struct Case { int index; QRect rect; };
    const Case cases[] = {
        {0, QRect(10, 10, 100, 120)},
        {3, QRect(10 + 3 * 106, 10, 100, 120)},
        {4, QRect(10, 10 + 126, 100, 120)},
        {9, QRect(10 + 106, 10 + 2 * 126, 100, 120)},
        {10, QRect()},
        {-1, QRect()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(l.itemRect(c.index), c.rect) << c.index;
        if (!c.rect.isEmpty()) {
            EXPECT_EQ(l.indexAt(c.rect.center()), c.index);
            EXPECT_EQ(l.indexAt(c.rect.topLeft()), c.index);
            EXPECT_EQ(l.indexAt(c.rect.bottomRight()), c.index);
        }
    }
    EXPECT_EQ(l.contentHeight(), 10 + 3 * 126 - 6 + 10);
}

TEST(ImageBrowserLayout, HitTestingMissesGapsMarginsAndEmptyCells)
{
    const ImageBrowserLayout l = makeLayout(10);
    const QPoint misses[] = {
        {5, 50},          // left margin
        {112, 50},        // gap between column 0 and 1
        {50, 133},        // gap between row 0 and 1
        {10 + 2 * 106 + 5, 10 + 2 * 126 + 5},  // third cell of the last row: no item 10
        {50, 2000},       // below everything
        {435, 50},        // right of the last column
    };
    for (const QPoint& p : misses)
        EXPECT_EQ(l.indexAt(p), -1) << p.x() << "," << p.y();
}

TEST(ImageBrowserLayout, GroupsBreakRowsAndCarryTitleBands)
{
    // Items 0-1 ungrouped, 2-6 a group, 7-9 ungrouped again.
    const ImageBrowserLayout l = makeLayout(10, {{2, 5, "5"}});
    ASSERT_EQ(l.segments().size(), 3);
    const int row = 126, title = ImageBrowserLayout::kGroupTitleHeight, gap = ImageBrowserLayout::kGroupGap;
    struct Case { int index; QPoint topLeft; };
    const Case cases[] = {
        {1, {10 + 106, 10}},
        {2, {10, 10 + row + title}},               // a group starts a new row under its title
        {5, {10 + 3 * 106, 10 + row + title}},
        {6, {10, 10 + 2 * row + title}},
        {7, {10, 10 + 3 * row + title + gap}},     // the item after a group starts a new row too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(l.itemRect(c.index).topLeft(), c.topLeft) << c.index;
        EXPECT_EQ(l.indexAt(l.itemRect(c.index).center()), c.index);
    }
    // The title band is no item.
    EXPECT_EQ(l.indexAt(QPoint(50, 10 + row + 5)), -1);
    // Out of range and overlapping groups are cut to fit.
    const ImageBrowserLayout cut = makeLayout(5, {{3, 10, "a"}, {4, 3, "b"}, {-2, 3, "c"}});
    ASSERT_EQ(cut.segments().size(), 3);
    EXPECT_EQ(cut.segments()[0].count, 1);  // "c" keeps item 0
    EXPECT_EQ(cut.segments()[2].first, 3);
    EXPECT_EQ(cut.segments()[2].count, 2);
}

TEST(ImageBrowserLayout, RangesInRectanglesAreArithmetic)
{
    const ImageBrowserLayout l = makeLayout(10, {});
    using R = QVector<QPair<int, int>>;
    struct Case { QRect rect; R ranges; };
    const Case cases[] = {
        {QRect(0, 0, 440, 1000), R{{0, 9}}},                       // everything: one range
        {QRect(120, 20, 110, 200), R{{1, 2}, {5, 6}}},             // a block in two rows
        {QRect(111, 131, 4, 4), R{}},                              // only gap
        {QRect(10 + 106, 10 + 2 * 126, 300, 50), R{{9, 9}}},       // last row, beyond its end
    };
    for (const Case& c : cases)
        EXPECT_EQ(l.rangesIn(c.rect), c.ranges) << c.rect.x() << "," << c.rect.y();
    // 10,000 items: selecting everything stays one range.
    const ImageBrowserLayout big = makeLayout(10000);
    EXPECT_EQ(big.rangesIn(QRect(0, 0, 440, big.contentHeight())), (R{{0, 9999}}));
}

TEST(ImageBrowserLayout, DropLocationOnItemsAndBetween)
{
    const ImageBrowserLayout l = makeLayout(10);
    const QRect c1 = l.itemRect(1);
    struct Case { QPoint p; bool allowOn; ImageBrowserDropLocation where; };
    const Case cases[] = {
        {c1.center() + QPoint(-10, 0), false, {1, false}},     // left of the centre: before 1
        {c1.center() + QPoint(10, 0), false, {2, false}},      // right of it: after 1
        {c1.center(), true, {1, true}},                        // on the item
        {QPoint(112, 50), true, {1, false}},                   // gap between 0 and 1
        {QPoint(430, 50), true, {4, false}},                   // right end of the first row
        {QPoint(400, 10 + 2 * 126 + 50), false, {10, false}},  // after the last item
        {QPoint(2, 50), false, {0, false}},                    // before the first
    };
    for (const Case& c : cases)
        EXPECT_EQ(l.dropLocationAt(c.p, c.allowOn), c.where) << c.p.x() << "," << c.p.y();
    EXPECT_EQ(makeLayout(0).dropLocationAt(QPoint(5, 5), true), (ImageBrowserDropLocation{0, false}));
}

TEST(ImageBrowserLayout, ArrowStepsCrossGroupsAndStopAtEdges)
{
    const ImageBrowserLayout l = makeLayout(10, {{2, 5, "5"}});
    struct Case { int from, dx, dy, to; };
    const Case cases[] = {
        {0, 1, 0, 1}, {0, -1, 0, 0}, {9, 1, 0, 9},
        {1, 0, 1, 3},   // down from the short first segment into the group's first row (column 1)
        {3, 0, 1, 6},   // inside the group: column 1 of the next row is missing → its last item
        {6, 0, 1, 7},
        {7, 0, -1, 6},
        {2, 0, -1, 0},
        {0, 0, -1, 0},
        {0, 0, 10, 7},  // stops in the last row, same column
    };
    for (const Case& c : cases)
        EXPECT_EQ(l.step(c.from, c.dx, c.dy), c.to) << c.from << " " << c.dx << " " << c.dy;
}

class ItemsModel : public QAbstractListModel {
public:
    explicit ItemsModel(int n) : m_n(n) {}
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : m_n; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole: return QStringLiteral("Movie %1").arg(i.row());
        case ImageBrowserRole::ImageUID: return paths.value(i.row());
        case ImageBrowserRole::ImageVersion: return 1u;
        case ImageBrowserRole::LabelText: return QStringLiteral("0:03");
        case ImageBrowserRole::Kind: return int(ImageBrowserCellKind::Movie);
        }
        return {};
    }
    QMimeData* mimeData(const QModelIndexList& list) const override
    {
        lastDragged = list;
        return nullptr;
    }
    int m_n;
    QStringList paths;
    mutable QModelIndexList lastDragged;
};

struct Grid {
    ItemsModel model{100};
    ImageBrowserView view;
    Grid()
    {
        view.resize(460 + view.verticalScrollBar()->sizeHint().width(), 400);
        view.setModel(&model);
        view.show();
        QApplication::processEvents();
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { keyClick(&view, k, m); }
    void click(int index, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        view.scrollIndexToVisible(index);
        mouseClick(view.viewport(), Qt::LeftButton, m, view.visualRect(view.model()->index(index, 0)).center());
    }
};

// Without a background painter the grid shows its base colour between the cells, whether
// the viewport fills itself first or not, and whatever the colour.
TEST(ImageBrowserView, WithoutABackgroundTheBaseColourShowsBetweenCells)
{
    struct Case {
        bool viewportFills;
        QColor base;
    };
    const Case cases[] = {{true, QColor(30, 60, 90)}, {false, QColor(30, 60, 90)}, {false, QColor(200, 10, 10)}, {true, QColor(200, 10, 10)}};
    for (const Case& c : cases) {
        Grid g;
        QPalette pal = g.view.palette();
        pal.setColor(QPalette::Base, c.base);
        g.view.setPalette(pal);
        g.view.viewport()->setAutoFillBackground(c.viewportFills);
        const QImage shot = g.view.viewport()->grab().toImage();
        for (const QPoint at : {QPoint(3, 3), QPoint(shot.width() - 4, 5), QPoint(5, shot.height() - 4)})
            EXPECT_EQ(QColor(shot.pixel(at)), c.base) << c.viewportFills << " " << c.base.name().toStdString() << " at " << at.x() << "," << at.y();
    }
}

// The tiling is the texture repeated from the document's origin, for any scroll offset and
// view size, exactly as a tiled fill from the same phase draws it.
TEST(ImageBrowserBackground, TilingMatchesATiledFillAtEveryOffset)
{
    QImage texture(24, 20, QImage::Format_RGB32);
    for (int y = 0; y < texture.height(); ++y)
        for (int x = 0; x < texture.width(); ++x)
            texture.setPixel(x, y, qRgb(x * 10, y * 12, (x * y) % 256));
    // As composed for painting: repeated to about 512 pixels over the flat colour.
    QImage big(24 * (512 / 24), 20 * (512 / 20), QImage::Format_RGB32);
    {
        QPainter bp(&big);
        for (int y = 0; y < big.height(); y += 20)
            for (int x = 0; x < big.width(); x += 24)
                bp.drawImage(x, y, texture);
    }
    const QRect documents[] = {QRect(0, 0, 900, 700), QRect(0, 37, 640, 480), QRect(5, 18455, 333, 1021), QRect(0, 503, 40, 9)};
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const QRect& d : documents) {
            QImage got(d.size(), format), want(d.size(), format);
            got.fill(Qt::black);
            want.fill(Qt::black);
            {
                QPainter p(&got);
                ZTImageBrowserBackgroundLayer::paintTiles(p, d, texture);
            }
            {
                QPainter p(&want);
                const QPoint phase(d.left() % big.width(), d.top() % big.height());
                p.drawTiledPixmap(QRect(QPoint(0, 0), d.size()), QPixmap::fromImage(big), phase);
            }
            EXPECT_EQ(got, want) << d.y() << " " << d.width() << "x" << d.height() << " format " << int(format);
        }
    }
}

// The metal background paints every pixel itself, so the viewport does not fill itself
// first; without it the viewport's own fill is back.
TEST(ImageBrowserView, AnOpaqueBackgroundIsAllThatShowsBetweenCells)
{
    Grid g;
    QPalette pal = g.view.palette();
    pal.setColor(QPalette::Base, QColor(200, 10, 10));
    g.view.setPalette(pal);
    QImage texture(4, 4, QImage::Format_RGB32);
    texture.fill(QColor(10, 120, 30));
    g.view.setBackgroundPainter(std::make_shared<ZTImageBrowserBackgroundLayer>(texture));
    EXPECT_FALSE(g.view.viewport()->autoFillBackground());
    QImage shot = g.view.viewport()->grab().toImage();
    for (const QPoint at : {QPoint(3, 3), QPoint(shot.width() - 4, 5), QPoint(5, shot.height() - 4)})
        EXPECT_EQ(QColor(shot.pixel(at)), QColor(10, 120, 30)) << at.x() << "," << at.y();
    g.view.setBackgroundPainter(std::make_shared<ZTImageBrowserTextBackgroundLayer>());
    EXPECT_TRUE(g.view.viewport()->autoFillBackground());
    g.view.setBackgroundPainter(nullptr);
    shot = g.view.viewport()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(3, 3)), QColor(200, 10, 10));
    // A translucent base colour goes over the viewport's own fill again, as ever.
    pal.setColor(QPalette::Base, QColor(200, 10, 10, 128));
    g.view.setPalette(pal);
    EXPECT_TRUE(g.view.viewport()->autoFillBackground());
}

TEST(ImageBrowserView, ClicksKeysAndSelectAll)
{
    Grid g;
    const int cols = g.view.layout().columns();
    ASSERT_GE(cols, 2);
    g.click(2);
    EXPECT_EQ(g.view.selectionIndexes(), (QVector<int>{2}));
    g.click(5, Qt::ShiftModifier);  // a range in reading order, not a rectangle
    EXPECT_EQ(g.view.selectionIndexes(), (QVector<int>{2, 3, 4, 5}));
    g.click(3, Qt::ControlModifier);
    EXPECT_EQ(g.view.selectionIndexes(), (QVector<int>{2, 4, 5}));
    g.click(7);
    g.key(Qt::Key_Right);
    EXPECT_EQ(g.view.selectionIndexes(), (QVector<int>{8}));
    g.key(Qt::Key_Down);
    EXPECT_EQ(g.view.selectionIndexes(), (QVector<int>{8 + cols}));
    g.key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(g.view.selectionIndexes(), (QVector<int>{7 + cols, 8 + cols}));
    g.key(Qt::Key_End);
    EXPECT_EQ(g.view.selectionIndexes(), (QVector<int>{99}));
    g.key(Qt::Key_Home);
    EXPECT_EQ(g.view.selectionIndexes(), (QVector<int>{0}));
    g.key(Qt::Key_PageDown);
    EXPECT_GT(g.view.selectionIndexes().value(0), 0);
    g.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(g.view.selectionModel()->selection().size(), 1);  // one range, whatever the count
    EXPECT_EQ(g.view.selectionIndexes().size(), 100);
    // A click on empty space clears.
    mouseClick(g.view.viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(g.view.selectionIndexes().isEmpty());
    // One item only when multiple selection is off.
    g.view.setAllowsMultipleSelection(false);
    g.view.setSelectionIndexes({3, 4, 5}, false);
    EXPECT_EQ(g.view.selectionIndexes(), (QVector<int>{3}));
    g.view.setSelectionIndexes({-1, 500}, false);  // out of range: nothing
    EXPECT_TRUE(g.view.selectionIndexes().isEmpty());
}

TEST(ImageBrowserView, SelectionSignalOnlyOnRealChangeAndDeleteKeys)
{
    Grid g;
    Spy changed(g.view.selectionModel(), &QItemSelectionModel::selectionChanged);
    g.view.setSelectionIndexes({4}, false);
    g.view.setSelectionIndexes({4}, false);
    EXPECT_EQ(changed.count, 1);
    Spy del(&g.view, &ImageBrowserView::deleteKeyPressed);
    g.key(Qt::Key_Delete);
    g.key(Qt::Key_Backspace);
    EXPECT_EQ(del.count, 2);
    g.view.setSelectionIndexes({}, false);
    g.key(Qt::Key_Delete);
    EXPECT_EQ(del.count, 2);  // nothing selected: nothing
    Spy dbl(&g.view, &ImageBrowserView::cellDoubleClicked);
    g.key(Qt::Key_Space);
    EXPECT_EQ(dbl.count, 0);
    g.view.setSpaceActsAsDoubleClick(true);
    g.key(Qt::Key_Space);
    ASSERT_EQ(dbl.count, 1);
    EXPECT_EQ(std::get<0>(dbl.last), 0);
    mouse(g.view.viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, {}, g.view.visualRect(g.model.index(6)).center());
    EXPECT_EQ(std::get<0>(dbl.last), 6);
}

TEST(ImageBrowserView, RightClickSelectsFirstAndEmptySpaceShowsNoMenu)
{
    Grid g;
    g.view.setSelectionIndexes({1, 2}, false);
    Spy menu(&g.view, &ImageBrowserView::cellContextMenuRequested);
    const QPoint on5 = g.view.visualRect(g.model.index(5)).center();
    mouse(g.view.viewport(), QEvent::MouseButtonPress, Qt::RightButton, {}, on5);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, on5, g.view.viewport()->mapToGlobal(on5));
    QApplication::sendEvent(g.view.viewport(), &ev);
    EXPECT_EQ(g.view.selectionIndexes(), (QVector<int>{5}));
    ASSERT_EQ(menu.count, 1);
    // On a selected cell the selection stays.
    g.view.setSelectionIndexes({5, 6}, false);
    QApplication::sendEvent(g.view.viewport(), &ev);
    EXPECT_EQ(g.view.selectionIndexes(), (QVector<int>{5, 6}));
    QContextMenuEvent empty(QContextMenuEvent::Mouse, QPoint(2, 2), g.view.viewport()->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(g.view.viewport(), &empty);
    EXPECT_EQ(menu.count, 2);
}

TEST(ImageBrowserView, RubberBandSelectsCellsItMeets)
{
    Grid g;
    const QRect r0 = g.view.visualRect(g.model.index(0));
    const QRect r1 = g.view.visualRect(g.model.index(1));
    const QPoint start(r0.left() - 4, r0.top() - 4);  // margin: empty space
    mouse(g.view.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(r1.center() + QPoint(0, r1.height())), g.view.viewport()->mapToGlobal(r1.center()),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.view.viewport(), &move);
    const int cols = g.view.layout().columns();
    EXPECT_EQ(g.view.selectionIndexes(), (QVector<int>{0, 1, cols, cols + 1}));
    mouse(g.view.viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, {}, r1.center());
}

TEST(ImageBrowserView, DragTakesWholeSelectionAndRefusesWhenModelGivesNothing)
{
    Grid g;
    g.view.setSelectionIndexes({7, 3, 9}, false);
    const QPoint from = g.view.visualRect(g.model.index(7)).center();
    mouse(g.view.viewport(), QEvent::MouseButtonPress, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(30, 30)), g.view.viewport()->mapToGlobal(from),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.view.viewport(), &move);  // the model answers no data: no drag runs
    mouse(g.view.viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, {}, from + QPoint(30, 30));
    ASSERT_EQ(g.model.lastDragged.size(), 3);
    EXPECT_EQ(g.model.lastDragged[0].row(), 3);
    EXPECT_EQ(g.model.lastDragged[2].row(), 9);
}

TEST(ImageBrowserCell, GradientLighterAtTopAndLabelOnPictureBottom)
{
    const QRect cell(10, 20, 120, 150);
    QImage img(cell.size() + QSize(20, 40), QImage::Format_ARGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        p.fillRect(cell, ZTProImageBrowserCell::selectionGradient(cell, ImageBrowserCellKind::Movie));
    }
    const QColor top = img.pixelColor(cell.center().x(), cell.top() + 1);
    const QColor bottom = img.pixelColor(cell.center().x(), cell.bottom() - 1);
    EXPECT_GT(top.blue(), bottom.blue());
    EXPECT_NEAR(bottom.blueF(), 0.611, 0.02);
    EXPECT_NEAR(top.blueF(), 0.812, 0.02);

    const QRect picture(18, 28, 100, 80);
    const QRectF movieLabel = ZTProImageBrowserCell::labelFrame(cell, picture, ImageBrowserCellKind::Movie);
    EXPECT_EQ(movieLabel, QRectF(18, 28 + 80 - 13, 100, 13));
    EXPECT_EQ(ZTProImageBrowserCell::labelFrame(cell, picture, ImageBrowserCellKind::Shot).width(), 101);
    EXPECT_TRUE(ZTProImageBrowserCell::labelFrame(cell, picture, ImageBrowserCellKind::Other).isEmpty());
    EXPECT_EQ(ZTProImageBrowserCell::selectionFrame(picture), QRect(13, 23, 110, 90));
}

TEST(ImageBrowserBackground, TilesFollowTheDocumentAndEmptyTextureIsFlat)
{
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::red);
    tile.setPixelColor(0, 0, Qt::green);
    QImage out(40, 40, QImage::Format_RGB32);
    auto render = [&](int scroll) {
        out.fill(Qt::black);
        QPainter p(&out);
        ZTImageBrowserBackgroundLayer::paintTiles(p, QRect(0, scroll, 40, 40), tile);
    };
    render(0);
    EXPECT_EQ(out.pixelColor(8, 8), QColor(Qt::green));
    render(3);  // scrolled by 3: the tile's corner moves up by 3
    EXPECT_EQ(out.pixelColor(8, 5), QColor(Qt::green));
    EXPECT_EQ(out.pixelColor(8, 8), QColor(Qt::red));
    // A texture of no size: flat colour, and the loops end.
    for (const QImage& bad : {QImage(), QImage(0, 8, QImage::Format_RGB32), QImage(8, 0, QImage::Format_RGB32)}) {
        out.fill(Qt::black);
        QPainter p(&out);
        ZTImageBrowserBackgroundLayer::paintTiles(p, QRect(0, 0, 40, 40), bad);
        p.end();
        EXPECT_NEAR(out.pixelColor(20, 20).redF(), 0.101, 0.01);
    }
    // Text inside 10 px margins when too wide; centred otherwise.
    EXPECT_EQ(ZTImageBrowserTextBackgroundLayer::textFrame(QSize(100, 50), QSize(200, 10)), QRect(10, 20, 80, 15));
    EXPECT_EQ(ZTImageBrowserTextBackgroundLayer::textFrame(QSize(100, 50), QSize(40, 10)), QRect(30, 20, 60, 15));
}

TEST(ThumbnailCache, VersionsBudgetAndDroppedRequests)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.png");
    QImage big(400, 200, QImage::Format_RGB32);
    big.fill(Qt::blue);
    ASSERT_TRUE(big.save(path));
    ThumbnailCache cache;
    auto settle = [&] {
        for (int i = 0; i < 3; ++i) {
            cache.waitForIdle();
            QApplication::processEvents();
        }
    };
    EXPECT_TRUE(cache.image(path, 1, 100).image.isNull());
    cache.setWanted({{path, 1, 100}});
    settle();
    ThumbnailCache::Lookup l = cache.image(path, 1, 100);
    ASSERT_FALSE(l.image.isNull());
    EXPECT_EQ(l.image.width(), 128);  // scaled while reading, to the size step
    EXPECT_TRUE(l.exact);
    // Another version is a miss until decoded again.
    EXPECT_TRUE(cache.image(path, 2, 100).image.isNull());
    // A missing file is remembered as failed (the fallback is drawn), no retry loop.
    cache.setWanted({{dir.filePath("missing.png"), 1, 100}});
    settle();
    EXPECT_TRUE(cache.image(dir.filePath("missing.png"), 1, 100).failed);
    // The budget bounds memory.
    cache.setByteBudget(l.image.sizeInBytes() * 2 + 10);
    for (int i = 0; i < 5; ++i) {
        const QString p = dir.filePath(QStringLiteral("b%1.png").arg(i));
        big.save(p);
        cache.setWanted({{p, 1, 100}});
        settle();
    }
    EXPECT_LE(cache.bytesUsed(), cache.byteBudget());
    // A request replaced before a worker took it is never decoded.
    std::atomic<int> decoded{0};
    ThumbnailCache slow;
    slow.setDecoder([&](const QString&, int) {
        ++decoded;
        QThread::msleep(30);
        return QImage();
    });
    QVector<ThumbnailCache::Request> many;
    for (int i = 0; i < 40; ++i)
        many.push_back({QStringLiteral("/nowhere/%1").arg(i), 1, 64});
    slow.setWanted(many);
    slow.setWanted({});
    slow.waitForIdle();
    EXPECT_LE(decoded.load(), 4);
}

}  // namespace
