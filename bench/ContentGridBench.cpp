// The content pane's grid against Qt's own icon view, over the same model of 10,000
// movies of the synthetic library (or --movies=N) with generated thumbnails: the model set until the
// first paint, select all, one zoom step and one scroll step with the thumbnails
// already decoded. The yardstick is a QListView in icon mode with a plain delegate
// that draws the same pictures, held ready at the size the cells show, from an
// in-memory table. Both views have cells of the same size on a flat background and
// scroll the same pixels, and each step reports the cells it painted (cells_painted).
// The icon view lays its items out on a timer after a model or grid size is set; every
// step lays it out where the grid would have laid out (inside the timing for the first
// paint and the zoom step, before it for the others).
#include "bench/support/BenchHome.h"
#include "views/ImageBrowserView.h"
#include "app/content/ItemsModel.h"
#include "bench/support/SyntheticLibrary.h"
#include "views/ZTImageBrowserBackgroundLayer.h"
#include "views/ZTProImageBrowserCell.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

int g_movies = 10000;
constexpr int kWidth = 900, kHeight = 700;
// Both views show cells of the same size (144 x 178 at this zoom) on the same flat
// background and scroll the same pixels, so each step paints the same cells in both.
constexpr double kZoom = 0.2;
// A row's top at the grid's 10-pixel margin, 100 rows down; three arrow steps of the grid.
constexpr int kScrollTop = 10 + 100 * 184, kScrollStep = 3 * 44;

BenchHome* g_home = nullptr;
QList<ZTItem> g_items;
QHash<QString, QImage> g_pictures;  // the yardstick's ready pictures, by path

// The movie records, each with its own small poster file.
void makeLibrary()
{
    const Value library = SyntheticLibrary::library({g_movies, 200});
    const Value master = library.value(QStringLiteral("MasterList"));
    const QString dir = g_home->file(QStringLiteral("posters"));
    QDir().mkpath(dir);
    const QStringList ids = master.keys();  // MasterList: records by movie ID
    for (int i = 0; i < ids.size(); ++i) {
        Value record = master.value(ids[i]);
        const QString path = QStringLiteral("%1/%2.png").arg(dir).arg(i);
        QImage img(160, 120, QImage::Format_RGB32);
        img.fill(QColor::fromHsv(i * 37 % 360, 180, 200));
        if (!img.save(path, "PNG"))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        record.set(QStringLiteral("ThumbPath"), Value(path));
        g_items << ZTItem(record);
        // At the size the cells show them, as the grid's cache holds them.
        const int side = ImageBrowserView::pictureSideForZoom(kZoom);
        g_pictures.insert(path, img.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

class PlainDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize side{112, 112};
    static inline int painted = 0;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        ++painted;
        const QImage img = g_pictures.value(i.data(ImageBrowserRole::ImageUID).toString());
        const QRect box(o.rect.x() + 8, o.rect.y() + 8, o.rect.width() - 16, o.rect.width() - 16);
        if (!img.isNull())
            p->drawImage(ImageBrowserView::aspectFitFrame(box, img.size()), img);
        p->drawText(QRect(o.rect.x(), box.bottom() + 4, o.rect.width(), 16), Qt::AlignCenter, i.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return side; }
};

// The grid's own cell painter, counting the cells it draws.
class CountingCell : public ImageBrowserCellPainter {
public:
    mutable int painted = 0;
    int titleAreaHeight() const override { return m_cell.titleAreaHeight(); }
    void paint(QPainter& p, const ImageBrowserCell& cell, const ImageBrowserView& view) const override
    {
        ++painted;
        m_cell.paint(p, cell, view);
    }

private:
    ZTProImageBrowserCell m_cell;
};

struct Grid {
    ItemsModel model;
    ImageBrowserView view;
    std::shared_ptr<CountingCell> cells = std::make_shared<CountingCell>();
    // On the library's metal background, as the program shows it (the list has none).
    explicit Grid(bool metal = false)
    {
        model.setItems(g_items);
        if (metal)
            view.setBackgroundPainter(std::make_shared<ZTImageBrowserBackgroundLayer>());
        view.setCellPainter(cells);
        view.setZoomValue(kZoom);
        view.resize(kWidth, kHeight);
        view.show();
        QApplication::processEvents();
    }
    void paint() { view.viewport()->grab(); }
    // Decodes what is visible now and waits until it is in the cache.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            paint();
            view.thumbnailCache()->waitForIdle();
            QApplication::processEvents();
        }
    }
};

struct IconList {
    ItemsModel model;
    QListView view;
    PlainDelegate* delegate;
    IconList()
    {
        model.setItems(g_items);
        set(view);
        delegate = static_cast<PlainDelegate*>(view.itemDelegate());
        view.resize(kWidth, kHeight);
        view.show();
        QApplication::processEvents();
    }
    // The icon view as the grid: its cells, spacing and margin, scrolled by pixels.
    static void set(QListView& view)
    {
        view.setViewMode(QListView::IconMode);
        view.setResizeMode(QListView::Adjust);
        view.setUniformItemSizes(true);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        auto* delegate = new PlainDelegate(&view);
        view.setItemDelegate(delegate);
        setZoom(view, delegate, kZoom);
    }
    static void setZoom(QListView& view, PlainDelegate* delegate, double zoom)
    {
        const int side = ImageBrowserView::pictureSideForZoom(zoom) + 16;
        delegate->side = QSize(side, side + 34);
        view.setGridSize(delegate->side + QSize(6, 6));
    }
    void paint() { view.viewport()->grab(); }
    void setZoom(double zoom) { setZoom(view, delegate, zoom); }
};

void BM_Grid_SetModelToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        ItemsModel model;
        model.setItems(g_items);
        ImageBrowserView view;
        auto cells = std::make_shared<CountingCell>();
        view.setCellPainter(cells);
        view.setZoomValue(kZoom);
        view.resize(kWidth, kHeight);
        view.show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        view.setModel(&model);
        view.viewport()->grab();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["cells_painted"] = cells->painted;
    }
}

void BM_IconList_SetModelToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        ItemsModel model;
        model.setItems(g_items);
        QListView view;
        IconList::set(view);
        view.resize(kWidth, kHeight);
        view.show();
        QApplication::processEvents();
        const int before = PlainDelegate::painted;
        QElapsedTimer t;
        t.start();
        view.setModel(&model);
        view.doItemsLayout();  // what its layout timer would do after the first paint
        view.viewport()->grab();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["cells_painted"] = PlainDelegate::painted - before;
    }
}

void BM_Grid_SelectAll(benchmark::State& state, bool metal)
{
    Grid g(metal);
    g.view.setModel(&g.model);
    g.settle();
    int cells = 0;
    for (auto _ : state) {
        g.view.selectionModel()->clearSelection();
        const int before = g.cells->painted;
        QElapsedTimer t;
        t.start();
        g.view.selectAll();
        g.paint();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        cells = g.cells->painted - before;
    }
    state.counters["cells_painted"] = cells;
}

void BM_IconList_SelectAll(benchmark::State& state)
{
    IconList l;
    l.view.setModel(&l.model);
    l.view.doItemsLayout();
    l.paint();
    int cells = 0;
    for (auto _ : state) {
        l.view.selectionModel()->clearSelection();
        const int before = PlainDelegate::painted;
        QElapsedTimer t;
        t.start();
        l.view.selectAll();
        l.paint();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        cells = PlainDelegate::painted - before;
    }
    state.counters["cells_painted"] = cells;
}

void BM_Grid_ZoomStep(benchmark::State& state)
{
    Grid g;
    g.view.setModel(&g.model);
    g.settle();
    bool up = true;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        g.view.setZoomValue(up ? 0.21 : 0.2);  // one slider step
        g.paint();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        up = !up;
    }
}

void BM_IconList_ZoomStep(benchmark::State& state)
{
    IconList l;
    l.view.setModel(&l.model);
    l.view.doItemsLayout();
    l.paint();
    bool up = true;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        l.setZoom(up ? 0.21 : 0.2);
        QApplication::processEvents();  // the icon view lays out on its own timer
        l.view.doItemsLayout();
        l.paint();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        up = !up;
    }
}

void BM_Grid_ScrollStep(benchmark::State& state, bool metal)
{
    Grid g(metal);
    g.view.setModel(&g.model);
    QScrollBar* bar = g.view.verticalScrollBar();
    const int a = kScrollTop, b = a + kScrollStep;
    bar->setValue(b);
    g.settle();
    bar->setValue(a);
    g.settle();
    bool down = true;
    int cells = 0;
    for (auto _ : state) {
        const int before = g.cells->painted;
        QElapsedTimer t;
        t.start();
        bar->setValue(down ? b : a);
        g.paint();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        cells += g.cells->painted - before;
        down = !down;
    }
    state.counters["cells_painted"] = double(cells) / state.iterations();  // per step, both positions
    state.counters["cache_MB"] = g.view.thumbnailCache()->bytesUsed() / 1048576.0;
    state.counters["cached"] = g.view.thumbnailCache()->count();
}

void BM_IconList_ScrollStep(benchmark::State& state)
{
    IconList l;
    l.view.setModel(&l.model);
    l.view.doItemsLayout();
    QScrollBar* bar = l.view.verticalScrollBar();
    const int a = kScrollTop, b = a + kScrollStep;
    bar->setValue(a);
    l.paint();
    bool down = true;
    int cells = 0;
    for (auto _ : state) {
        const int before = PlainDelegate::painted;
        QElapsedTimer t;
        t.start();
        bar->setValue(down ? b : a);
        l.paint();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        cells += PlainDelegate::painted - before;
        down = !down;
    }
    state.counters["cells_painted"] = double(cells) / state.iterations();  // per step, both positions
}

// Scrolling the whole grid top to bottom: the cache stays within its budget.
void BM_Grid_WholeScrollMemory(benchmark::State& state)
{
    Grid g;
    g.view.setModel(&g.model);
    g.view.thumbnailCache()->setByteBudget(16ll * 1024 * 1024);
    qint64 peak = 0;
    for (auto _ : state) {
        QScrollBar* bar = g.view.verticalScrollBar();
        for (int v = 0; v <= bar->maximum(); v += bar->pageStep()) {
            bar->setValue(v);
            g.settle();
            peak = std::max(peak, g.view.thumbnailCache()->bytesUsed());
        }
    }
    state.counters["peak_cache_MB"] = peak / 1048576.0;
    state.counters["budget_MB"] = 16;
}

}  // namespace

BENCHMARK(BM_Grid_SetModelToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IconList_SetModelToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_Grid_SelectAll, , false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(BM_Grid_SelectAll, metal, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_IconList_SelectAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Grid_ZoomStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_IconList_ZoomStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_Grid_ScrollStep, , false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK_CAPTURE(BM_Grid_ScrollStep, metal, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_IconList_ScrollStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_Grid_WholeScrollMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    g_movies = SyntheticLibrary::moviesFromArguments(&argc, argv);
    BenchHome home;
    g_home = &home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    makeLibrary();  // before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
