// The playlist pane's gap between two movies: from the end of one entry (the movie
// view reports it finished) to the first picture of the next entry drawn on screen,
// against the movie view's own open-to-first-picture time on the same movie, timed in
// the same run with the repetitions interleaved.
#include "bench/support/BenchMovies.h"
#include "platform/player/MoviePlayer.h"
#include "player/MoviePlaylistViewController.h"
#include "platform/UserDefaults.h"
#include "library/ZTItem.h"
#include "player/ZTQTMovieView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>
#include <algorithm>

namespace {

// A 2-second 1920x1080 H.264 + AAC movie, made once per name.
QString movie(const QString& name) {
    return BenchMovies::make(QStringLiteral("playlist_%1.mp4").arg(name),
                             QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=2"),
                             QStringLiteral("sine=frequency=440:sample_rate=48000:duration=2"));
}

bool waitUntil(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!done()) QThread::usleep(200);
    }
    return true;
}

bool pictureOnScreen(const ZTQTMovieView& view) {
    const MoviePlayer* p = view.currentMovie();
    return p && !p->currentFrame().isNull() && view.shownFrameSerial() != 0 && view.shownFrameSerial() == p->frameSerial();
}

// The pane, noting when its movie view reports the end of an entry.
class TimedPlaylist : public MoviePlaylistViewController {
public:
    QElapsedTimer endedAt;
    void didFinishedPlayMovie(ZTQTMovieView* view) override {
        endedAt.start();
        MoviePlaylistViewController::didFinishedPlayMovie(view);
    }
};

ZTItem entry(const QString& id, const QString& path) {
    return ZTItem(Value::dict({{"ID", id}, {"MoviePath", path}, {"Duration", 2.0}}));
}

// The movie view alone: a new view opens the second movie until its first picture.
double viewOpenMs(const QString& path) {
    ZTQTMovieView view;
    view.resize(854, 480);
    view.show();
    QElapsedTimer t;
    t.start();
    view.setCurrentMovie(path);
    if (!view.currentMovie() || !waitUntil([&] { return pictureOnScreen(view); })) return -1;
    return t.nsecsElapsed() / 1e6;
}

// The pane: from the end of the first entry to the second entry's first picture.
double playlistGapMs(const QString& first, const QString& second) {
    TimedPlaylist pane;
    pane.view()->resize(854, 520);
    pane.view()->show();
    // The first entry starts near its end, so it ends soon after it starts.
    pane.setMovieArray({entry(QStringLiteral("A"), first), entry(QStringLiteral("B"), second)}, false, 0, QStringLiteral("L"),
                       int64_t(1.8 * 600));
    ZTQTMovieView* view = pane.movieView();
    if (!waitUntil([&] { return pane.endedAt.isValid(); }) ||
        !waitUntil([&] { return pane.playIndex() == 1 && view->moviePath() == second && pictureOnScreen(*view); }))
        return -1;
    return pane.endedAt.nsecsElapsed() / 1e6;
}

// Each iteration times both, alternating which goes first, so the two share the
// machine's load; the counters are the medians and the median of the per-pair ratios.
void BM_PlaylistGapAgainstViewOpen(benchmark::State& state) {
    const QString first = movie(QStringLiteral("a"));
    const QString second = movie(QStringLiteral("b"));
    std::vector<double> gaps, opens, ratios;
    int n = 0;
    for (auto _ : state) {
        double gap, open;
        if (n++ % 2) {
            gap = playlistGapMs(first, second);
            open = viewOpenMs(second);
        } else {
            open = viewOpenMs(second);
            gap = playlistGapMs(first, second);
        }
        if (gap < 0 || open <= 0) {
            state.SkipWithError("a first picture never came");
            return;
        }
        gaps.push_back(gap);
        opens.push_back(open);
        ratios.push_back(gap / open);
        state.SetIterationTime((gap + open) / 1e3);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : (v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2;
    };
    state.counters["gap_ms"] = median(gaps);
    state.counters["view_open_ms"] = median(opens);
    state.counters["ratio"] = median(ratios);
}

}  // namespace

BENCHMARK(BM_PlaylistGapAgainstViewOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) { return BenchMovies::runPlayerBenchmarks(argc, argv); }
