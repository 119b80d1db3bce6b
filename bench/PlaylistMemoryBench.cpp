// What a played playlist leaves behind: the playlist pane plays ten short 1080p movies
// to the end three times over, and the process's resident size is read after each pass
// (paused on the last picture, as the pane stands when a playlist is over). Whatever the
// player, its core, the movie view or its pictures keep per movie shows as growth from
// one pass to the next. The heap's free memory is handed back to the system before each
// reading (malloc_trim), so what counts is what is still held, not what the allocator
// keeps cached.
//
// Two ways of playing again: Play at the end of the same pane (SamePane), or a new pane
// for every pass, the old one destroyed, as selecting the playlist node again does
// (NewPane). Run one at a time (--benchmark_filter) so each starts from a fresh process.
#include "bench/support/BenchMovies.h"
#include "bench/support/ProcessStatus.h"
#include "platform/player/MoviePlayer.h"
#include "player/MoviePlaylistViewController.h"
#include "library/ZTItem.h"
#include "player/ZTQTMovieView.h"
#include "platform/Workers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kMovies = 10;
constexpr int kPasses = 3;

// A 2-second 1920x1080 H.264 + AAC movie, each with its own picture and tone, made once.
QString movie(int n) {
    const QString video = n % 2 ? QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=2")
                                : QStringLiteral("mandelbrot=size=1920x1080:rate=25,trim=duration=2");
    const QString audio = QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=2").arg(220 + 55 * n);
    return BenchMovies::make(QStringLiteral("playlist_memory_%1.mp4").arg(n), video, audio);
}

// The resident size in MiB as the system sees it.
double residentNowMiB() {
    const long kib = ProcessStatus::kib("VmRSS");
    return kib < 0 ? -1 : kib / 1024.0;
}

// The resident size in MiB, after the heap has given back what it holds free.
double residentMiB() {
    malloc_trim(0);
    return residentNowMiB();
}

// Reads both sizes after a pass: the program's own (it never trims its heap) and the
// trimmed one the goal is about.
double readPass(int pass, std::vector<double>& untrimmed) {
    untrimmed.push_back(residentNowMiB());
    const double trimmed = residentMiB();
    std::printf("after pass %d: %.1f MiB (%.1f MiB before the heap was trimmed)\n", pass + 1, trimmed, untrimmed.back());
    std::fflush(stdout);
    return trimmed;
}

bool waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!done()) QThread::usleep(500);
    }
    return true;
}

// Lets the work a pass leaves queued (a core stopping, a core made ready for the next
// movie, a frame index being read) finish before the size is read.
void settle() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(2000);
    }
    Workers::pool()->waitForDone(10000);
    QCoreApplication::processEvents();
}

// The pane, counting the entries that played to their end.
class CountingPlaylist : public MoviePlaylistViewController {
public:
    int finished = 0;
    void didFinishedPlayMovie(ZTQTMovieView* view) override {
        ++finished;
        MoviePlaylistViewController::didFinishedPlayMovie(view);
    }
};

QList<ZTItem> playlist() {
    QList<ZTItem> items;
    for (int i = 0; i < kMovies; ++i)
        items << ZTItem(Value::dict({{"ID", QStringLiteral("M%1").arg(i)}, {"MoviePath", movie(i)}, {"Duration", 2.0}}));
    return items;
}

std::unique_ptr<CountingPlaylist> newPane() {
    auto pane = std::make_unique<CountingPlaylist>();
    pane->view()->resize(854, 520);
    pane->view()->show();
    return pane;
}

// Plays until the pane has played every entry to its end and stands on the last one.
bool playToTheEnd(CountingPlaylist& pane, int finishedBefore) {
    return waitUntil([&] { return pane.finished >= finishedBefore + kMovies; }, 60000 * kMovies / 10 + 120000) &&
           waitUntil([&] { return pane.playIndex() == kMovies - 1 && !pane.movieView()->playRate(); }, 10000);
}

void report(benchmark::State& state, const std::vector<double>& rss, const std::vector<double>& untrimmed, double start) {
    state.counters["rss_start_MiB"] = start;
    for (size_t i = 0; i < rss.size(); ++i) {
        state.counters["rss_pass" + std::to_string(i + 1) + "_MiB"] = rss[i];
        state.counters["untrimmed_pass" + std::to_string(i + 1) + "_MiB"] = untrimmed[i];
    }
    if (!rss.empty()) {
        state.counters["third_over_first"] = rss.back() / rss.front();
        state.counters["pass1_per_movie_MiB"] = (rss.front() - start) / kMovies;
    }
}

void BM_PlaylistPasses_SamePane(benchmark::State& state) {
    const QList<ZTItem> items = playlist();
    for (auto _ : state) {
        std::unique_ptr<CountingPlaylist> pane = newPane();
        settle();
        const double start = residentMiB();
        std::printf("start: %.1f MiB\n", start);
        std::vector<double> rss, untrimmed;
        pane->setMovieArray(items, false, 0, QStringLiteral("L"), 0);
        for (int pass = 0; pass < kPasses; ++pass) {
            // Play at the end starts the playlist again from its first entry.
            if (pass > 0) pane->playListAction();
            if (!playToTheEnd(*pane, pass * kMovies)) {
                state.SkipWithError("the playlist did not play to its end");
                return;
            }
            settle();
            rss.push_back(readPass(pass, untrimmed));
        }
        report(state, rss, untrimmed, start);
    }
}

void BM_PlaylistPasses_NewPane(benchmark::State& state) {
    const QList<ZTItem> items = playlist();
    for (auto _ : state) {
        settle();
        const double start = residentMiB();
        std::printf("start: %.1f MiB\n", start);
        std::vector<double> rss, untrimmed;
        std::unique_ptr<CountingPlaylist> pane;
        for (int pass = 0; pass < kPasses; ++pass) {
            // Selecting the playlist again: the pane of the last pass goes first.
            pane.reset();
            pane = newPane();
            pane->setMovieArray(items, false, 0, QStringLiteral("L"), 0);
            if (!playToTheEnd(*pane, 0)) {
                state.SkipWithError("the playlist did not play to its end");
                return;
            }
            settle();
            rss.push_back(readPass(pass, untrimmed));
        }
        report(state, rss, untrimmed, start);
    }
}

}  // namespace

BENCHMARK(BM_PlaylistPasses_SamePane)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PlaylistPasses_NewPane)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) { return BenchMovies::runPlayerBenchmarks(argc, argv); }
