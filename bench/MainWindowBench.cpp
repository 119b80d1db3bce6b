// Start-up to the first painted main window with the synthetic library (10,000 movies,
// or --movies=N), against the library open alone in the same run.
//
// Window: the main window built the way start-up builds it (the library read into
// the store, the toolbar, split views, menus, the content pane), shown, and run until
// its first paint has happened. Open: the store reading the same library file alone.
// The window's own share is Window - Open.
#include "bench/support/BenchHome.h"
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "bench/support/SyntheticLibrary.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
int g_movies = 10000;

struct Library {
    BenchHome home;
    Library() {
        UserDefaults& d = UserDefaults::standard();
        d.setString(QStringLiteral("Archive Path"), QStringLiteral("~/Documents/Bench.mqlib"));
        d.setBool(QStringLiteral("ZTSHOWGUIDE"), false);
        d.setBool(QStringLiteral("TURNONSPLITVIEWMODE"), true);
        QDir().mkpath(ZTArchiveDataPath());
        const Value lib = SyntheticLibrary::library({g_movies, 200}, StandardPaths::abbreviateWithTilde(ZTArchiveDataPath()));
        if (!Plist::writeFile(ZTCurrentWorkingPath(), lib)) std::abort();
    }
};

Library& library() {
    static Library l;
    return l;
}

// Notes the window's first paint.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

void Window_FirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        BrowserController* browser = BrowserController::defaultController();
        QMainWindow* window = browser->mainWindow();
        PaintWatch watch;
        window->centralWidget()->installEventFilter(&watch);
        browser->showWindow();
        while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        window->centralWidget()->removeEventFilter(&watch);
        state.PauseTiming();
        if (!browser->dataSource()->isLibraryUsable()) state.SkipWithError("library not usable");
        BrowserController::releaseDefaultController();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void Library_Open(benchmark::State& state) {
    for (auto _ : state) {
        auto store = std::make_unique<BrowserDataSource>([&state](const BrowserDataSource::AlertRequest& r) {
            state.SkipWithError(qPrintable(r.message));
            return false;
        });
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

void configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(1.0)->MinTime(3.0);
}
}  // namespace

BENCHMARK(Window_FirstPaint)->Apply(configure);
BENCHMARK(Library_Open)->Apply(configure);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    g_movies = SyntheticLibrary::moviesFromArguments(&argc, argv);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    library();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
