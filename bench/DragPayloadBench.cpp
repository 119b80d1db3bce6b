// What a drag of 10,000 selected movies out of the content pane costs at drag start: the
// pane's payload (each movie's ID, PID, Type and MovieTrailer, the keys the source list
// reads) against the yardstick of the movies' whole records written as the property
// list. Reported: time per drag start and the payload's size.
#include "library/DragTypes.h"
#include "app/content/ItemsModel.h"
#include "platform/Plist.h"
#include "bench/support/SyntheticLibrary.h"

#include <QApplication>
#include <QMimeData>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kMovies = 10000;

struct Library {
    ItemsModel model;
    QModelIndexList rows;
    Library()
    {
        const Value master = SyntheticLibrary::library({kMovies, 200}).value(QStringLiteral("MasterList"));
        QList<ZTItem> items;
        for (const QString& id : master.keys())
            items << ZTItem(master.value(id));
        model.setItems(items);
        for (int r = 0; r < model.rowCount(); ++r)
            rows << model.index(r, 0);
    }
};

Library& library()
{
    static Library lib;
    return lib;
}

void BM_PanePayload(benchmark::State& state)
{
    Library& lib = library();
    qsizetype bytes = 0;
    for (auto _ : state) {
        std::unique_ptr<QMimeData> data(lib.model.mimeData(lib.rows));
        bytes = data->data(DragTypes::ZTDragAndDropMedia).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PanePayload)->Unit(benchmark::kMillisecond);

void BM_WholeRecordsYardstick(benchmark::State& state)
{
    Library& lib = library();
    qsizetype bytes = 0;
    for (auto _ : state) {
        Value records = Value::array();
        for (const QModelIndex& i : lib.rows)
            records.append(lib.model.item(i.row()).itemDict());
        auto data = std::make_unique<QMimeData>();
        DragTypes::setValue(data.get(), DragTypes::ZTDragAndDropMedia, records);
        bytes = data->data(DragTypes::ZTDragAndDropMedia).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WholeRecordsYardstick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
