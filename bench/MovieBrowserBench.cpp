// The movie browser on a folder of 10,000 movie files, beside the `find` tool listing the
// same folder. Timed in the real browser window (offscreen): from the choice of the folder
// to its first rows drawn, and to every file opened and answered; meanwhile the longest
// time the window's event loop went without running (a 5 ms timer's late ticks). The
// way it was before (every file opened on one thread before any row) is timed beside it
// with the same listing code. Rounds run in a shuffled order so all share the load.
//
//   MovieBrowserBench [--rounds N] [--files N]
#include "bench/support/BenchHome.h"
#include "bench/support/BenchMovies.h"
#include "app/browsers/FolderScan.h"
#include "views/ImageBrowserView.h"
#include "app/browsers/MovieBrowserController.h"
#include "app/browsers/MovieItem.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

namespace {

// Three tiny movies (one second, 320x240: H.264 in MP4, MPEG-4 in Matroska and QuickTime),
// made once with the ffmpeg tool.
QStringList tinyMovies() {
    QStringList out;
    const struct {
        const char* name;
        QStringList codec;
    } kinds[] = {{"tiny.mp4", {"-c:v", "libx264", "-preset", "ultrafast"}},
                 {"tiny.mkv", {"-c:v", "mpeg4"}},
                 {"tiny.mov", {"-c:v", "mpeg4"}}};
    for (const auto& k : kinds) {
        const QString path = BenchMovies::folder() + QLatin1Char('/') + QLatin1String(k.name);
        if (!QFileInfo::exists(path)) {
            QStringList args{"-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1",
                             "-f", "lavfi", "-i", "sine=duration=1", "-shortest"};
            args << k.codec << "-c:a" << "aac" << path + ".part." + QFileInfo(path).suffix();
            QProcess p;
            p.start(QStringLiteral("ffmpeg"), args);
            p.waitForFinished(120000);
            QFile::rename(path + ".part." + QFileInfo(path).suffix(), path);
        }
        out << path;
    }
    return out;
}

// `count` hard links to the tiny movies in one folder.
void makeFolder(const QString& folder, int count) {
    const QStringList movies = tinyMovies();
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString& source = movies[i % movies.size()];
        const QString name = folder + QString::asprintf("/movie %05d.", i) + QFileInfo(source).suffix();
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(name).constData()) != 0)
            QFile::copy(source, name);
    }
}

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The find tool listing the folder: its process from start to its last line read.
double timeFind(const QString& folder) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("find"), {folder, "-type", "f"});
    p.waitForFinished(60000);
    const QByteArray out = p.readAllStandardOutput();
    const double ms = msSince(t);
    if (out.count('\n') < 1) std::fprintf(stderr, "find listed nothing\n");
    return ms;
}

// What the browser did before: the scan opened every movie on its one worker and the
// rows came with the whole result.
double timeOldWay(const QString& folder, int* count) {
    FolderScanOptions options;
    options.moviesOnly = true;
    options.probeMovies = true;
    std::atomic<bool> cancel{false};
    QElapsedTimer t;
    t.start();
    const FolderScanResult r = scanFolder(folder, options, cancel);
    *count = int(r.entries.size());
    return msSince(t);
}

// The browser's own listing alone (the walk, movie files by name, sorted; on its worker):
// names only as the browser lists them, or with each file's size read as before.
double timeListing(const QString& folder, bool readSizes) {
    FolderScanOptions options;
    options.moviesOnly = true;
    options.probeMovies = false;
    options.readSizes = readSizes;
    std::atomic<bool> cancel{false};
    QElapsedTimer t;
    t.start();
    const FolderScanResult r = scanFolder(folder, options, cancel);
    return r.entries.isEmpty() ? 0 : msSince(t);
}

struct BrowserRound {
    double firstRows = 0;   // folder chosen → its rows drawn
    double shownFilled = 0; // folder chosen → the rows on screen show their sizes and lengths
    double allProbed = 0;   // folder chosen → every file answered
    double longestStall = 0;  // the event loop's longest time without running meanwhile
    int rows = 0;
};

BrowserRound timeBrowser() {
    BrowserRound r;
    MovieBrowserController* browser = MovieBrowserController::movieController(nullptr);
    browser->resize(820, 540);
    browser->showWindow();
    QCoreApplication::processEvents();
    bool loaded = false, probed = false;
    QObject::connect(browser, &MovieBrowserController::moviesLoaded, [&] { loaded = true; });
    QObject::connect(browser, &MovieBrowserController::moviesProbed, [&] { probed = true; });
    // A timer every 5 ms: a tick that comes late shows how long the window was held up.
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        r.longestStall = std::max(r.longestStall, msSince(sinceTick) - 5.0);
        sinceTick.restart();
    });
    QElapsedTimer t;
    t.start();
    sinceTick.start();
    tick.start();
    browser->movieOutlineView()->setCurrentItem(browser->movieOutlineView()->topLevelItem(0));
    while (!loaded) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    browser->movieGridView()->viewport()->repaint();
    r.firstRows = msSince(t);
    // The rows on screen are complete once each shows its size and length (the probes
    // answer them first).
    ImageBrowserView* grid = browser->movieGridView();
    const auto shownFilledIn = [&] {
        const QRect shown(0, grid->verticalScrollBar()->value(), grid->viewport()->width(), grid->viewport()->height());
        const QVector<MovieItem>& items = browser->itemArray();
        for (const QPair<int, int>& range : grid->layout().rangesIn(shown))
            for (int row = range.first; row <= range.second && row < items.size(); ++row)
                if (items[row].durationMs() < 0) return false;
        return true;
    };
    while (!probed && !shownFilledIn()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    grid->viewport()->repaint();
    r.shownFilled = msSince(t);
    while (!probed) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    r.allProbed = msSince(t);
    tick.stop();
    r.rows = int(browser->itemArray().size());
    browser->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return r;
}

// The same 5 ms timer on the event loop with nothing else to do, for as long: how late a
// tick comes on this machine by its load alone.
double idleStall(double ms) {
    double longest = 0;
    QElapsedTimer sinceTick, t;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, msSince(sinceTick) - 5.0);
        sinceTick.restart();
    });
    t.start();
    sinceTick.start();
    tick.start();
    while (msSince(t) < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return longest;
}

struct Series {
    std::vector<double> v;
    double median() const {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : (s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2);
    }
    double lo() const { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
    double hi() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
};

}  // namespace

int main(int argc, char** argv) {
    BenchHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 5, files = 10000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--rounds") rounds = std::max(1, atoi(argv[i + 1]));
        if (QByteArray(argv[i]) == "--files") files = std::max(1, atoi(argv[i + 1]));
    }
    const QString folder = home.file(QStringLiteral("Movies/Clips"));
    makeFolder(folder, files);
    UserDefaults::standard().setObject(QStringLiteral("MOVIESEARCHLOCATION"), Value(QStringList{folder}));

    // One untimed pass of each, so every round finds the files cached.
    int oldCount = 0;
    timeFind(folder);
    timeOldWay(folder, &oldCount);
    timeBrowser();

    std::map<std::string, Series> s;
    std::mt19937 shuffle(12345);
    for (int round = 0; round < rounds; ++round) {
        std::vector<int> order{0, 1, 2, 3, 4};
        std::shuffle(order.begin(), order.end(), shuffle);
        double findMs = 0;
        BrowserRound b;
        for (int which : order) {
            if (which == 0) findMs = timeFind(folder);
            if (which == 1) b = timeBrowser();
            if (which == 3) s["browser's listing alone (worker)"].v.push_back(timeListing(folder, false));
            if (which == 4) s["listing with every size read, as before (worker)"].v.push_back(timeListing(folder, true));
            if (which == 2) s["old: every file opened, then the rows"].v.push_back(timeOldWay(folder, &oldCount));
        }
        s["find listing"].v.push_back(findMs);
        s["browser: first rows drawn"].v.push_back(b.firstRows);
        s["browser: rows on screen with size and length"].v.push_back(b.shownFilled);
        s["browser: every file answered"].v.push_back(b.allProbed);
        s["browser: longest event-loop stall"].v.push_back(b.longestStall);
        s["idle event loop, as long: longest stall"].v.push_back(idleStall(b.allProbed));
        s["ratio first rows / find"].v.push_back(b.firstRows / findMs);
        std::fprintf(stderr, "round %d: find %.1f ms, first rows %.1f ms, on screen filled %.1f ms, all answered %.1f ms (%d rows), stall %.1f ms\n",
                     round + 1, findMs, b.firstRows, b.shownFilled, b.allProbed, b.rows, b.longestStall);
    }
    std::printf("%d files, %d rounds (old way found %d movies)\n", files, rounds, oldCount);
    std::printf("| figure | median | range |\n|---|---|---|\n");
    for (const auto& [name, series] : s)
        std::printf("| %s | %.2f | %.2f–%.2f |\n", name.c_str(), series.median(), series.lo(), series.hi());
    return 0;
}
