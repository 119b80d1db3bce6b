// The source list with the 10,000-movie synthetic library: selecting a folder whose
// descendants list every movie (the movies gathered once each, sorted by name and
// handed to the content pane), and a smart folder's three criteria evaluated over
// every record.
#include "bench/support/BenchHome.h"
#include "library/BrowserDataSource.h"
#include "library/ItemsDataSourceInterface.h"
#include "library/LibraryKeys.h"
#include "platform/Plist.h"
#include "library/SmartFolderCriteria.h"
#include "platform/StandardPaths.h"
#include "bench/support/SyntheticLibrary.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// The content pane's side of the hand-over: it takes the list.
class Pane : public ItemsDataSourceInterface {
public:
    void setDelegate(BrowserDataSource*) override {}
    // Keeps only the size of the list handed over; Setup checks it against the movie count, and
    // FolderHandOver reports it as its items counter.
    void setItemArray(const QList<ZTItem>& items) override { count = items.size(); }
    void setItemPathArray(const QStringList&) override {}
    bool isEditingMode() const override { return false; }
    void stopEditing() override {}
    void focusImageBrowser() override {}
    qsizetype count = 0;
};

struct Setup {
    // Declared first, so its temporary HOME and XDG folders are in place before the constructor
    // body asks for the defaults or the archive path.
    BenchHome home;
    std::unique_ptr<BrowserDataSource> store;
    Pane pane;
    Value folder;
    Value master;

    Setup() {
        // The archive path is given under ~, while HOME now points at BenchHome's temporary
        // folder.
        UserDefaults::standard().setString(QStringLiteral("Archive Path"), QStringLiteral("~/Documents/Bench.mqlib"));
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = SyntheticLibrary::library({}, StandardPaths::abbreviateWithTilde(ZTArchiveDataPath()));
        master = lib.value(LibraryKeys::MasterList);
        // A folder of ten playlists that list every movie between them, with overlaps
        // (15,000 entries for 10,000 movies) and a nested folder.
        const QStringList ids = master.keys();
        const QString folderID = QStringLiteral("BENCH-FOLDER");
        lib.value(LibraryKeys::Library).append(Value::dict({{"ID", folderID}, {"Type", 3}, {"Name", "All movies"},
                                                            {"KeyList", Value::array()}}));
        lib.value(LibraryKeys::Library).append(Value::dict({{"ID", "BENCH-INNER"}, {"Type", 3}, {"Name", "Inner"},
                                                            {"Parent", folderID}, {"KeyList", Value::array()}}));
        // Playlist p lists master IDs p*1000 to p*1000+1499, wrapping past the end. With 10,000
        // IDs, list 9 takes 9000–9999 and then 0–499, so neighbouring lists overlap by 500 and
        // together they cover every ID. Lists 0–4 sit in the folder and 5–9 in the nested one.
        for (int p = 0; p < 10; ++p) {
            QStringList keys;
            for (int i = p * 1000; i < p * 1000 + 1500; ++i) keys << ids.at(i % ids.size());
            lib.value(LibraryKeys::Library).append(Value::dict({{"ID", QStringLiteral("BENCH-P%1").arg(p)}, {"Type", 1},
                                                                {"Name", QStringLiteral("List %1").arg(p)},
                                                                {"Parent", p < 5 ? folderID : QStringLiteral("BENCH-INNER")},
                                                                {"KeyList", Value(keys)}}));
        }
        // A failed write aborts, so no benchmark times a library that was never written.
        if (!Plist::writeFile(ZTCurrentWorkingPath(), lib)) std::abort();
        // Any alert the store raises aborts the run; the unreachable return only gives the lambda
        // its bool result type.
        store = std::make_unique<BrowserDataSource>([](const BrowserDataSource::AlertRequest&) {
            std::abort();
            return false;
        });
        store->rebuildTree();
        store->setItemsDataSource(&pane);
        folder = store->nodeWithID(folderID);
        // Read again from the store, so the smart-folder benchmark evaluates the records the store
        // holds rather than the generated ones.
        master = store->libraryDictionary().value(LibraryKeys::MasterList);
        // One untimed selection must hand over exactly one entry per master ID, 10,000 from the
        // 15,000 playlist entries, or the run aborts.
        store->selectItem(folder);
        if (pane.count != ids.size()) std::abort();
    }
};

// Built once, on the first call, and shared by both benchmarks until exit.
Setup& setup() {
    static Setup s;
    return s;
}

void FolderHandOver(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        // Deselecting first makes each iteration a fresh selection of the same folder rather than
        // a repeat of the current one.
        s.store->deselectAllItem();
        s.store->selectItem(s.folder);
    }
    state.counters["items"] = static_cast<double>(s.pane.count);
}

void SmartFolderThreeCriteria(benchmark::State& state) {
    Setup& s = setup();
    namespace K = SmartFolderKeys;
    // All three conditions sit under Operator 0: the name keyword "e", a duration given as the
    // position of 30 in minuteItems(), and width 1280, each with Operator 1.
    const Value filters = Value::dict(
        {{K::Operator, 0},
         {K::Condition,
          Value::dict({{K::Name, Value::dict({{"Operator", 1}, {"Keyword", "e"}})},
                       {K::Duration, Value::dict({{"Operator", 1}, {"Mins", SmartFolderCriteria::minuteItems().indexOf(30)}})},
                       {K::FrameSize, Value::dict({{"Operator", 1}, {"Width", 1280}})}})}});
    // Kept outside the loop so that the last result size can be reported as matches.
    qsizetype found = 0;
    for (auto _ : state) found = SmartFolderCriteria::evaluate(s.master, filters).size();
    state.counters["matches"] = static_cast<double>(found);
}

void configure(benchmark::internal::Benchmark* b) {
    // Milliseconds of wall time, after half a second of warm-up, with each benchmark running for
    // at least two seconds.
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.5)->MinTime(2.0);
}

}  // namespace

BENCHMARK(FolderHandOver)->Apply(configure);
BENCHMARK(SmartFolderThreeCriteria)->Apply(configure);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Any flag the benchmark library did not take ends the program with status 1 before the
    // library is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    setup();  // the library is made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
