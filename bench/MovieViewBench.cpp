// Speed of the movie view on a 1080p movie: open until the first picture, exact seek,
// one frame forward and back, in the project pane of the real main window and in a
// view of its own. The same moves are timed on the mpv tool itself (driven over its
// JSON IPC socket, software decoding, no picture output) on the same file, as the
// figure to compare with. Each iteration is timed by hand (UseManualTime) from the
// command to the moment the new picture is there.
#include "bench/support/BenchMovies.h"
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "library/windows/ZTCodecGuide.h"
#include "views/ImageBrowserView.h"
#include "library/ImportMovie.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"
#include "platform/media/MediaFile.h"
#include "project/MovieProjectViewController.h"
#include "platform/player/MoviePlayer.h"
#include "platform/player/MovieStills.h"
#include "platform/Plist.h"
#include "app/content/ProjectPaneHost.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"
#include "player/ZTQTMovieView.h"
#include "utilities/SettingsKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QSize>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {
// Seek targets spread over the movie, visited in turn.
const double kSeekTimes[] = {6.52, 1.24, 8.04, 3.96, 0.48, 5.12, 9.2, 2.76};

// A 10-second 1920x1080 H.264 + AAC movie with a key frame every 2.5 s, made once.
QString hdMovie() {
    return BenchMovies::make(QStringLiteral("movieview_1080p.mp4"),
                             QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=10"),
                             QStringLiteral("sine=frequency=440:sample_rate=48000:duration=10"),
                             {QStringLiteral("-g"), QStringLiteral("62")});
}

// A 1-hour 1920x1080 movie: the 10-second one 360 times over, joined by the ffmpeg tool
// without encoding again (a few seconds to make). Its sample tables are those of a
// real hour: 90,000 pictures, about 170,000 sound packets.
QString longMovie() {
    const QString path = BenchMovies::folder() + QStringLiteral("/movieview_1080p_1h.mp4");
    if (QFileInfo::exists(path)) return path;
    const QString list = BenchMovies::folder() + QStringLiteral("/movieview_1h.txt");
    QFile f(list);
    if (!f.open(QIODevice::WriteOnly)) return path;
    const QByteArray line = "file '" + QFile::encodeName(hdMovie()) + "'\n";
    for (int i = 0; i < 360; ++i) f.write(line);
    f.close();
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                       QStringLiteral("-f"), QStringLiteral("concat"), QStringLiteral("-safe"),
                                       QStringLiteral("0"), QStringLiteral("-i"), list, QStringLiteral("-c"),
                                       QStringLiteral("copy"), path + QStringLiteral(".part.mp4")});
    p.waitForFinished(600000);
    QFile::rename(path + QStringLiteral(".part.mp4"), path);
    return path;
}

// Seek targets spread over the hour.
const double kLongSeekTimes[] = {2400.52, 600.24, 3300.04, 1500.96, 60.48, 2100.12, 3540.2, 1200.76};

// Sleeps until an event comes (every change waited for is announced by one: a picture
// handed over, a paint, a move's end), as the program's own event loop does; a timer
// wakes it now and then for anything that is not. (processEvents() with a time limit
// never waits for events: it would keep a core busy and compete with what is timed.)
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// ---- The movie view -------------------------------------------------------------------

// The view as the project pane shows it: on screen, a 16:9 picture narrower than the
// movie, so every figure includes drawing the picture into the window.
const QSize kViewSize(854, 480);

std::unique_ptr<ZTQTMovieView> shownView() {
    auto view = std::make_unique<ZTQTMovieView>();
    view->resize(kViewSize);
    view->show();
    waitUntil([&] { return view->isVisible(); });
    QCoreApplication::processEvents();
    return view;
}

// The picture of the view's time has been drawn: the player's newest, or a still the
// view decoded itself (at open, while the core loads).
bool pictureOnScreen(const ZTQTMovieView& view) { return view.showsPictureOfCurrentTime(); }

std::unique_ptr<ZTQTMovieView> openedView(benchmark::State& state, const QString& path = hdMovie()) {
    auto view = shownView();
    view->setCurrentMovie(path);
    if (!view->currentMovie() ||
        !waitUntil([&] { return view->isMovieLoaded() && view->hasFrameIndex() && pictureOnScreen(*view); })) {
        state.SkipWithError("the movie did not open");
        return nullptr;
    }
    return view;
}

// The picture of the place moved to is drawn: the player's once its move is over, or a
// still of the view's own decoder while the player is still on its way.
bool waitForPicture(ZTQTMovieView& view) {
    return waitUntil([&] { return view.showsPictureOfCurrentTime(); });
}

void viewOpen(benchmark::State& state, const QString& path) {
    for (auto _ : state) {
        auto view = shownView();  // not timed: the time is set by hand below
        QElapsedTimer t;
        t.start();
        view->setCurrentMovie(path);
        if (!view->currentMovie() || !waitUntil([&] { return pictureOnScreen(*view); })) {
            state.SkipWithError("no first picture");
            return;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
void BM_ViewOpenToFirstFrame(benchmark::State& state) { viewOpen(state, hdMovie()); }
void BM_LongViewOpenToFirstFrame(benchmark::State& state) { viewOpen(state, longMovie()); }

// Exact seeks to places spread over the movie, visited in turn. The pictures the view
// decodes beside the player for a paused movie are dropped before each seek (not
// timed), so a place visited again is not found among them.
template <size_t N>
void seekMoves(benchmark::State& state, ZTQTMovieView& view, const double (&times)[N]) {
    size_t i = 0;
    for (auto _ : state) {
        const double seconds = times[i++ % N];
        if (MovieStills* stills = view.stills()) {
            state.PauseTiming();
            waitUntil([&] { return !view.currentMovie()->isBusy() && stills->isIdle(); });
            stills->clear();
            state.ResumeTiming();
        }
        QElapsedTimer t;
        t.start();
        view.moveToPlayedFrame(std::llround(seconds * view.currentQTTime().scale));
        if (!waitForPicture(view)) {
            state.SkipWithError("seek never finished");
            return;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

// One step (`step` asks for it), timed until its picture is drawn; false (and the
// benchmark skipped) when it never is.
bool timedViewStep(benchmark::State& state, ZTQTMovieView& view, const std::function<void()>& step) {
    QElapsedTimer t;
    t.start();
    step();
    if (!waitForPicture(view)) {
        state.SkipWithError("step never finished");
        return false;
    }
    state.SetIterationTime(t.nsecsElapsed() / 1e9);
    return true;
}

// Steps (`step` asks for one) from a place in the middle of a group of pictures, going
// back there between rounds so every step has frames on both sides.
void stepMoves(benchmark::State& state, ZTQTMovieView& view, const std::function<void()>& step, double at = 4.4) {
    int n = 0;
    for (auto _ : state) {
        if (n++ % 20 == 0) {
            state.PauseTiming();
            view.moveToPlayedFrame(std::llround(at * view.currentQTTime().scale));
            waitForPicture(view);
            state.ResumeTiming();
        }
        if (!timedViewStep(state, view, step)) return;
    }
}

// Cold steps: every timed step starts at a place not visited before in the run (a seek
// there, not timed); once the place's picture is drawn and the player is still, the
// pictures the view decoded around it beside the player are dropped, so the step finds
// only what the seek itself left in the player, as for the tool after its seek.
// The places lie in different groups of pictures, a frame later each time round the list.
const double kColdPlaces[] = {1.32, 6.2, 3.48, 8.36, 2.24, 7.12, 4.6, 9.04, 0.84, 5.72, 3.0, 8.68};

double coldPlace(size_t round) {
    return kColdPlaces[round % std::size(kColdPlaces)] + 0.04 * double(round / std::size(kColdPlaces));
}

void coldStepMoves(benchmark::State& state, ZTQTMovieView& view, const std::function<void()>& step) {
    size_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MovieStills* stills = view.stills();
        view.moveToPlayedFrame(std::llround(coldPlace(round++) * view.currentQTTime().scale));
        if (!waitForPicture(view) ||
            !waitUntil([&] { return !view.currentMovie()->isBusy() && (!stills || stills->isIdle()); })) {
            state.SkipWithError("the move to a fresh place never finished");
            return;
        }
        // What the view decoded around the place after the seek goes: the step finds only
        // what the player itself holds, as the tool's step does.
        if (stills) stills->clear();
        state.ResumeTiming();
        if (!timedViewStep(state, view, step)) return;
    }
}

void BM_ViewExactSeek(benchmark::State& state) {
    if (auto view = openedView(state)) seekMoves(state, *view, kSeekTimes);
}

void BM_LongViewExactSeek(benchmark::State& state) {
    if (auto view = openedView(state, longMovie())) seekMoves(state, *view, kLongSeekTimes);
}

void viewStep(benchmark::State& state, bool forward, const QString& path = hdMovie(), double at = 4.4) {
    auto view = openedView(state, path);
    if (!view) return;
    stepMoves(state, *view, [&] { forward ? view->stepForwardAction() : view->stepBackwardAction(); }, at);
}
void BM_ViewStepForward(benchmark::State& state) { viewStep(state, true); }
void BM_ViewStepBackward(benchmark::State& state) { viewStep(state, false); }
void viewColdStep(benchmark::State& state, bool forward) {
    auto view = openedView(state);
    if (!view) return;
    coldStepMoves(state, *view, [&] { forward ? view->stepForwardAction() : view->stepBackwardAction(); });
}
void BM_ViewStepForwardCold(benchmark::State& state) { viewColdStep(state, true); }
void BM_ViewStepBackwardCold(benchmark::State& state) { viewColdStep(state, false); }
// In the middle of the hour.
void BM_LongViewStepForward(benchmark::State& state) { viewStep(state, true, longMovie(), 1800.4); }
void BM_LongViewStepBackward(benchmark::State& state) { viewStep(state, false, longMovie(), 1800.4); }

// ---- The project pane -------------------------------------------------------------------

// The real main window with a library whose project holds the movie twice (two
// records, one file), the way a user sees it: the movie is selected in the content
// pane and opened with its Open button, and the pane shows it at the size the window
// gives it. Leaving is selecting the other record, which closes the pane.
class PaneFixture {
public:
    bool start() {
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = ZTDefaultXML();
        lib["Library"].append(Value::dict({{"ID", "P"}, {"Type", 0}, {"Name", "Project"},
                                           {"KeyList", Value(QStringList{QStringLiteral("M1"), QStringLiteral("M2")})},
                                           {"Label", -1}, {"Index", 0}}));
        const ImportMovie::Target target{QStringLiteral("P"), NodeType::Project, ZTArchiveDataPath() + QStringLiteral("/P"),
                                         Value(QStringLiteral("UTF-8"))};
        const std::unique_ptr<MediaFile> movie = MediaFile::open(hdMovie());
        if (!movie) return false;
        for (const char* id : {"M1", "M2"}) {
            Value record = ImportMovie::movieRecord(*movie, QString::fromLatin1(id), target);
            QDir().mkpath(record.value(QStringLiteral("ProjectPath")).toString().replace(QLatin1Char('~'), QDir::homePath()));
            lib["MasterList"].set(QString::fromLatin1(id), record);
        }
        if (!Plist::writeFile(ZTCurrentWorkingPath(), lib)) return false;
        m_browser = BrowserController::defaultController();
        m_browser->window()->resize(1200, 800);
        m_browser->window()->show();
        m_items = m_browser->itemsDataSource();
        BrowserDataSource* ds = m_browser->dataSource();
        ds->selectItem(ds->nodeWithID(QStringLiteral("P")));
        m_items->setItemArray({ZTItem(ds->libraryDictionary()["MasterList"]["M1"]),
                               ZTItem(ds->libraryDictionary()["MasterList"]["M2"])});
        return open() && waitUntil([this] { return view()->isMovieLoaded() && view()->hasFrameIndex(); });
    }
    // The user selects the first record and clicks Open; false when no pane came up. The
    // pane comes once the movie's drive has answered, with the event loop running.
    bool open() {
        select(QStringLiteral("M1"));
        QWidget* w = m_items->currentWorkspaceView();
        auto* button = w ? w->findChild<QAbstractButton*>(QStringLiteral("openProjectButton")) : nullptr;
        if (!button) return false;
        button->click();
        return waitUntil([this] { return controller() != nullptr; });
    }
    // Leaves the movie at its start, so the next opening starts there as a new
    // movie's does (leaving stores the place to go on from).
    void leave() {
        if (ZTQTMovieView* v = view(); v && v->isMovieLoaded()) {
            pause();
            v->gotoBeginAction();
            waitForPicture(*v);
        }
        select(QStringLiteral("M2"));
    }
    MovieProjectViewController* controller() const {
        auto* host = dynamic_cast<ProjectPaneHost*>(m_items->openPane());
        return host ? host->controller() : nullptr;
    }
    ZTQTMovieView* view() const { return controller() ? controller()->movieView() : nullptr; }
    // Paused where a user would start moving frame by frame.
    void pause() {
        if (view()->isPlaying()) controller()->stopAction(nullptr);
        view()->stopAction();
    }

private:
    void select(const QString& id) {
        int row = -1;
        for (int r = 0; r < m_items->model()->rowCount(); ++r)
            if (m_items->model()->item(r).itemID() == id) row = r;
        m_items->grid()->setSelectionIndexes({}, false);
        m_items->grid()->setSelectionIndexes({row}, false);
        QCoreApplication::processEvents();
    }
    BrowserController* m_browser = nullptr;
    ItemsDataSource* m_items = nullptr;
};

PaneFixture* sharedPane(benchmark::State& state) {
    static std::unique_ptr<PaneFixture> pane = [] {
        auto p = std::make_unique<PaneFixture>();
        if (!p->start()) p.reset();
        return p;
    }();
    if (!pane) state.SkipWithError("the project pane did not open the movie");
    return pane.get();
}

// From the click on Open (the movie selected in the content pane) until the movie's
// first picture is drawn in the pane; the pane is left between rounds, not timed.
void BM_PaneOpenToFirstFrame(benchmark::State& state) {
    PaneFixture* pane = sharedPane(state);
    if (!pane) return;
    for (auto _ : state) {
        state.PauseTiming();
        pane->leave();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (!pane->open() || !waitUntil([&] { return pane->view() && pictureOnScreen(*pane->view()); })) {
            state.SkipWithError("no first picture");
            return;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    // The other figures start from the movie loaded and paused.
    waitUntil([&] { return pane->view()->isMovieLoaded() && pane->view()->hasFrameIndex(); });
    pane->pause();
}

// Another movie opened in the pane's movie view (the call the pane makes on opening),
// until its first picture is drawn.
void BM_PaneViewOpenToFirstFrame(benchmark::State& state) {
    PaneFixture* pane = sharedPane(state);
    if (!pane) return;
    ZTQTMovieView* view = pane->view();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        view->setCurrentMovie(hdMovie());
        if (!view->currentMovie() || !waitUntil([&] { return pictureOnScreen(*view); })) {
            state.SkipWithError("no first picture");
            return;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.PauseTiming();
        waitUntil([&] { return view->isMovieLoaded() && view->hasFrameIndex(); });
        state.ResumeTiming();
    }
}

void BM_PaneExactSeek(benchmark::State& state) {
    PaneFixture* pane = sharedPane(state);
    if (!pane) return;
    pane->pause();
    seekMoves(state, *pane->view(), kSeekTimes);
}

// The pane's step buttons (its transport controller).
void paneStep(benchmark::State& state, bool forward) {
    PaneFixture* pane = sharedPane(state);
    if (!pane) return;
    pane->pause();
    MovieProjectViewController* c = pane->controller();
    stepMoves(state, *pane->view(), [&] { forward ? c->stepForwardAction(nullptr) : c->stepBackwardAction(nullptr); });
}
void BM_PaneStepForward(benchmark::State& state) { paneStep(state, true); }
void BM_PaneStepBackward(benchmark::State& state) { paneStep(state, false); }
void paneColdStep(benchmark::State& state, bool forward) {
    PaneFixture* pane = sharedPane(state);
    if (!pane) return;
    pane->pause();
    MovieProjectViewController* c = pane->controller();
    coldStepMoves(state, *pane->view(), [&] { forward ? c->stepForwardAction(nullptr) : c->stepBackwardAction(nullptr); });
}
void BM_PaneStepForwardCold(benchmark::State& state) { paneColdStep(state, true); }
void BM_PaneStepBackwardCold(benchmark::State& state) { paneColdStep(state, false); }

// ---- The mpv tool -------------------------------------------------------------------------

// One mpv process, paused, talking JSON over its IPC socket.
class MpvTool {
public:
    bool start() {
        if (QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty()) return false;
        m_socketPath = m_dir.filePath(QStringLiteral("mpv.sock"));
        m_process.start(QStringLiteral("mpv"),
                        {QStringLiteral("--idle=yes"), QStringLiteral("--no-config"), QStringLiteral("--no-terminal"),
                         QStringLiteral("--vo=null"), QStringLiteral("--ao=null"), QStringLiteral("--hwdec=no"),
                         QStringLiteral("--keep-open=yes"), QStringLiteral("--pause=yes"), QStringLiteral("--hr-seek=yes"),
                         // The same set-up as the view's own core: no scripts, no subtitles.
                         QStringLiteral("--load-scripts=no"), QStringLiteral("--ytdl=no"), QStringLiteral("--osc=no"),
                         QStringLiteral("--sid=no"), QStringLiteral("--audio-display=no"),
                         QStringLiteral("--input-ipc-server=") + m_socketPath});
        if (!m_process.waitForStarted(5000)) return false;
        for (int i = 0; i < 200 && m_fd < 0; ++i) {
            QThread::msleep(10);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, m_socketPath.toLocal8Bit().constData(), sizeof(addr.sun_path) - 1);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) m_fd = fd;
            else ::close(fd);
        }
        if (m_fd < 0) return false;
        send({QStringLiteral("observe_property"), 1, QStringLiteral("time-pos")});
        return true;
    }
    ~MpvTool() {
        if (m_fd >= 0) {
            send({QStringLiteral("quit")});
            ::close(m_fd);
        }
        m_process.waitForFinished(3000);
    }
    void send(const QJsonArray& command) {
        QByteArray line = QJsonDocument(QJsonObject{{QStringLiteral("command"), command}}).toJson(QJsonDocument::Compact);
        line += '\n';
        (void)::write(m_fd, line.constData(), size_t(line.size()));
    }
    // Reads messages until one satisfies `match`; false after the timeout.
    bool waitFor(const std::function<bool(const QJsonObject&)>& match, int timeoutMs = 10000) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            int nl;
            while ((nl = m_buffer.indexOf('\n')) >= 0) {
                const QJsonObject msg = QJsonDocument::fromJson(m_buffer.left(nl)).object();
                m_buffer.remove(0, nl + 1);
                if (match(msg)) return true;
            }
            if (t.elapsed() > timeoutMs) return false;
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0) return false;
            m_buffer.append(buf, n);
        }
    }
    static bool isEvent(const QJsonObject& msg, const char* name) {
        return msg.value(QStringLiteral("event")).toString() == QLatin1String(name);
    }
    bool load(const QString& path) {
        send({QStringLiteral("loadfile"), path});
        m_loaded = path;
        return waitFor([](const QJsonObject& m) { return isEvent(m, "playback-restart"); });
    }
    // The movie loaded for the moves that follow (another figure may have loaded another).
    bool ensure(const QString& path) { return m_loaded == path || load(path); }
    void stopped() { m_loaded.clear(); }

private:
    QTemporaryDir m_dir;
    QString m_socketPath;
    QProcess m_process;
    QString m_loaded;
    int m_fd = -1;
    QByteArray m_buffer;
};

// One tool process for every figure, warmed up by a first load: the view's core
// lives in a process that has loaded its libraries too, so only warm figures compare.
MpvTool* sharedTool() {
    static std::unique_ptr<MpvTool> tool = [] {
        auto t = std::make_unique<MpvTool>();
        if (!t->start() || !t->load(hdMovie())) t.reset();
        return t;
    }();
    return tool.get();
}

void mpvOpen(benchmark::State& state, const QString& path) {
    MpvTool* tool = sharedTool();
    if (!tool) {
        state.SkipWithError("the mpv tool is not installed");
        return;
    }
    MpvTool& mpv = *tool;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!mpv.load(path)) {
            state.SkipWithError("mpv did not load the movie");
            return;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.PauseTiming();
        mpv.send({QStringLiteral("stop")});
        mpv.stopped();
        mpv.waitFor([](const QJsonObject& m) { return MpvTool::isEvent(m, "idle"); }, 3000);
        state.ResumeTiming();
    }
}
void BM_MpvToolOpenToFirstFrame(benchmark::State& state) { mpvOpen(state, hdMovie()); }
void BM_MpvToolLongOpenToFirstFrame(benchmark::State& state) { mpvOpen(state, longMovie()); }

template <size_t N>
void mpvSeeks(benchmark::State& state, const QString& path, const double (&times)[N]) {
    if (!sharedTool() || !sharedTool()->ensure(path)) {
        state.SkipWithError("the mpv tool is not available");
        return;
    }
    MpvTool& mpv = *sharedTool();
    size_t i = 0;
    for (auto _ : state) {
        const double seconds = times[i++ % N];
        QElapsedTimer t;
        t.start();
        mpv.send({QStringLiteral("seek"), seconds, QStringLiteral("absolute+exact")});
        if (!mpv.waitFor([](const QJsonObject& m) { return MpvTool::isEvent(m, "playback-restart"); })) {
            state.SkipWithError("seek never finished");
            return;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
void BM_MpvToolExactSeek(benchmark::State& state) { mpvSeeks(state, hdMovie(), kSeekTimes); }
void BM_MpvToolLongExactSeek(benchmark::State& state) { mpvSeeks(state, longMovie(), kLongSeekTimes); }

// A forward step is over when the position moves; a backward step is a seek in mpv
// and ends with its restart. Sets the iteration's time; false (and the benchmark
// skipped) when the step never ends.
bool timedMpvStep(benchmark::State& state, MpvTool& mpv, bool forward) {
    QElapsedTimer t;
    t.start();
    mpv.send({forward ? QStringLiteral("frame-step") : QStringLiteral("frame-back-step")});
    const bool done = mpv.waitFor([forward](const QJsonObject& m) {
        if (!forward) return MpvTool::isEvent(m, "playback-restart");
        return MpvTool::isEvent(m, "property-change") && m.value(QStringLiteral("name")).toString() == QLatin1String("time-pos");
    });
    if (!done) {
        state.SkipWithError("step never finished");
        return false;
    }
    state.SetIterationTime(t.nsecsElapsed() / 1e9);
    return true;
}

void mpvStep(benchmark::State& state, bool forward, const QString& path = hdMovie(), double at = 4.4) {
    if (!sharedTool() || !sharedTool()->ensure(path)) {
        state.SkipWithError("the mpv tool is not available");
        return;
    }
    MpvTool& mpv = *sharedTool();
    int n = 0;
    for (auto _ : state) {
        if (n++ % 20 == 0) {
            state.PauseTiming();
            mpv.send({QStringLiteral("seek"), at, QStringLiteral("absolute+exact")});
            mpv.waitFor([](const QJsonObject& m) { return MpvTool::isEvent(m, "playback-restart"); });
            state.ResumeTiming();
        }
        if (!timedMpvStep(state, mpv, forward)) return;
    }
}
void BM_MpvToolStepForward(benchmark::State& state) { mpvStep(state, true); }
void BM_MpvToolStepBackward(benchmark::State& state) { mpvStep(state, false); }

// Cold steps in the tool, at the same fresh places as the view's.
void mpvColdStep(benchmark::State& state, bool forward) {
    if (!sharedTool() || !sharedTool()->ensure(hdMovie())) {
        state.SkipWithError("the mpv tool is not available");
        return;
    }
    MpvTool& mpv = *sharedTool();
    size_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mpv.send({QStringLiteral("seek"), coldPlace(round++), QStringLiteral("absolute+exact")});
        if (!mpv.waitFor([](const QJsonObject& m) { return MpvTool::isEvent(m, "playback-restart"); })) {
            state.SkipWithError("the move to a fresh place never finished");
            return;
        }
        state.ResumeTiming();
        if (!timedMpvStep(state, mpv, forward)) return;
    }
}
void BM_MpvToolStepForwardCold(benchmark::State& state) { mpvColdStep(state, true); }
void BM_MpvToolStepBackwardCold(benchmark::State& state) { mpvColdStep(state, false); }
void BM_MpvToolLongStepForward(benchmark::State& state) { mpvStep(state, true, longMovie(), 1800.4); }
void BM_MpvToolLongStepBackward(benchmark::State& state) { mpvStep(state, false, longMovie(), 1800.4); }
}

// Each repetition is a few timed moves; the figures to read are the medians over the
// repetitions of several runs (bench/movieview_runs.py runs the program and pairs them).
#define MQ_MOVES(fn, iterations, repetitions) \
    BENCHMARK(fn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations)->Repetitions(repetitions)

MQ_MOVES(BM_PaneOpenToFirstFrame, 1, 15);
MQ_MOVES(BM_PaneViewOpenToFirstFrame, 1, 15);
MQ_MOVES(BM_PaneExactSeek, 5, 8);
MQ_MOVES(BM_PaneStepForward, 5, 12);
MQ_MOVES(BM_PaneStepBackward, 5, 12);
MQ_MOVES(BM_ViewOpenToFirstFrame, 1, 15);
MQ_MOVES(BM_MpvToolOpenToFirstFrame, 1, 15);
MQ_MOVES(BM_ViewExactSeek, 5, 8);
MQ_MOVES(BM_MpvToolExactSeek, 5, 8);
MQ_MOVES(BM_ViewStepForward, 5, 12);
MQ_MOVES(BM_MpvToolStepForward, 5, 12);
MQ_MOVES(BM_ViewStepBackward, 5, 12);
MQ_MOVES(BM_MpvToolStepBackward, 5, 12);
MQ_MOVES(BM_PaneStepForwardCold, 3, 8);
MQ_MOVES(BM_PaneStepBackwardCold, 3, 8);
MQ_MOVES(BM_ViewStepForwardCold, 3, 8);
MQ_MOVES(BM_MpvToolStepForwardCold, 3, 8);
MQ_MOVES(BM_ViewStepBackwardCold, 3, 8);
MQ_MOVES(BM_MpvToolStepBackwardCold, 3, 8);
// The same on a 1-hour movie.
MQ_MOVES(BM_LongViewOpenToFirstFrame, 1, 15);
MQ_MOVES(BM_MpvToolLongOpenToFirstFrame, 1, 15);
MQ_MOVES(BM_LongViewExactSeek, 5, 8);
MQ_MOVES(BM_MpvToolLongExactSeek, 5, 8);
MQ_MOVES(BM_LongViewStepForward, 5, 12);
MQ_MOVES(BM_MpvToolLongStepForward, 5, 12);
MQ_MOVES(BM_LongViewStepBackward, 5, 12);
MQ_MOVES(BM_MpvToolLongStepBackward, 5, 12);

namespace {
// The player alone (no view), to show what the view adds on top of it.
void BM_PlayerOpenToFirstFrame(benchmark::State& state) {
    const QString path = hdMovie();
    for (auto _ : state) {
        MoviePlayer player;
        QElapsedTimer t;
        t.start();
        if (!player.open(path) || !waitUntil([&] { return !player.currentFrame().isNull(); })) {
            state.SkipWithError("no first picture");
            return;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
}
MQ_MOVES(BM_PlayerOpenToFirstFrame, 1, 15);

int main(int argc, char** argv) {
    return BenchMovies::runPlayerBenchmarks(argc, argv, [] { BrowserController::releaseDefaultController(); });
}
