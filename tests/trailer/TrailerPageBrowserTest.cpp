// The published trailer page in a real browser. Each page is published as the pane
// does and its movie converted by the conversion program; headless Chromium then
// loads a probe page from a local web server that shows every page in a frame and
// reports what each page's movie element did: its length once the metadata is in,
// its time after play(), its size. The length must be trailer.mov's as ffprobe
// reads it, to the frame, and the time must advance.
#include "tests/trailer/TrailerFixtures.h"
#include "trailer/TrailerFolder.h"
#include "trailer/TrailerPagePublisher.h"

#include "tests/support/LocalHttpServer.h"
#include "platform/media/MediaFile.h"
#include "tests/support/TempHome.h"
#include "utilities/ZTWebElements.h"
#include "tests/support/MainThreadCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace {

constexpr double kFps = 25.0;

// 640 x 360, 25 frames a second, 6 s, H.264 and AAC in a QuickTime file.
QString soundMovie() {
    return MovieFixtures::make(QStringLiteral("trailer_browser_source.mov"),
                               {"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=6", "-f", "lavfi", "-i",
                                "sine=frequency=440:duration=6", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
                                "yuv420p", "-g", "25", "-c:a", "aac", "-shortest"});
}

struct Probed {
    double duration = 0.0;
    int width = 0, height = 0;
};

Probed ffprobe(const QString& movie) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-print_format", "json", "-show_format", "-show_streams",
                                        "-select_streams", "v:0", movie});
    p.waitForFinished(60000);
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonObject video = o["streams"].toArray()[0].toObject();
    return {o["format"].toObject()["duration"].toString().toDouble(), video["width"].toInt(), video["height"].toInt()};
}

// What the probe page found for one page's movie element.
struct Seen {
    bool found = false;
    QString error;
    double duration = -1, before = -1, after = -1;
    int width = 0, height = 0, videoWidth = 0, videoHeight = 0;
    QString type;  // the element's own type attribute, if any
};

// The probe: a few pages side by side, each in a frame; for each, the movie
// element's loadedmetadata, then play() and a wait for currentTime to pass where it
// was. The figures go into the body as one JSON line per page. The browser opens at
// most six connections to a host, and each movie may keep one while it plays, so a
// probe takes `kPagesPerProbe` pages.
//
// The browser dumps the page once it has loaded. The probe's picture asks for /hold,
// which stays unanswered until the probe asks for /release, so the load, and with it
// the dump, waits for the figures. The page runs on the real clock: on the browser's
// virtual clock (its time budget), a busy machine left the movies at their metadata
// for minutes, read to the end but never playing. The probe waits by asking for /tick,
// answered after a short real delay. A page is given up only when it does
// not move: after `kStillTicks` ticks (a minute at least) in which none of the open
// pages went a step further (read more of the page, more of the movie, reached a new
// state or a later time). A slow machine moves slowly but moves; a movie that does not
// play stands still and is named, with what it was waiting for.
constexpr int kPagesPerProbe = 3;
constexpr int kTickMs = 50;
constexpr int kStillTicks = 1200;
// A browser that asked the server nothing for this long (the probe asks every tick) is
// stuck, started or not.
constexpr int kStuckMs = 360000;

// `batch` tells the probes' /hold and /release apart.
QByteArray probePage(const QStringList& pages, int batch) {
    QString frames;
    for (const QString& page : pages)
        frames += QStringLiteral("<iframe name=\"%1\" src=\"/%1/index.html\" width=\"1000\" height=\"800\"></iframe>\n").arg(page);
    return QStringLiteral(R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>probe</title></head><body>
%1<pre id="results"></pre>
<img src="/hold%3" alt="">
<script>
const results = document.getElementById('results');
const open = new Map();
function done(page, figures) {
  if (!open.has(page)) return;
  open.delete(page);
  figures.page = page;
  results.textContent += JSON.stringify(figures) + '\n';
  if (open.size === 0) { results.setAttribute('data-complete', 'yes'); fetch('/release%3').catch(() => {}); }
}
let ticks = 0, still = 0, seen = '';
// Where every open page has got to: a change is a step further.
function progress() {
  let out = '';
  for (const [page, state] of open) {
    const d = state.frame.contentDocument;
    const v = d && d.querySelector('#moviebox video');
    out += page + ' ' + state.stage + ' ' + (d ? d.readyState + ' ' + (d.body ? d.body.innerHTML.length : 0) : '');
    if (v) {
      const b = v.buffered;
      out += ' ' + v.readyState + ' ' + v.networkState + ' ' + v.currentTime + ' ' + (b.length ? b.end(b.length - 1) : 0);
    }
    out += '\n';
  }
  return out;
}
function watch() {
  if (open.size === 0) return;
  for (const state of open.values()) if (state.poll) state.poll();
  if (open.size === 0) return;
  const now = progress();
  if (now !== seen) { seen = now; still = 0; }
  else if (++still > %2) {
    for (const [page, state] of open) done(page, Object.assign(state.figures, {error: 'gave up ' + state.stage + ' at ' + now}));
    return;
  }
  fetch('/tick?' + ++ticks).then(r => r.text(), () => '').then(watch);
}
function probe(frame) {
  const state = {figures: {}, stage: 'waiting for the page', poll: null, frame: frame};
  const figures = state.figures;
  open.set(frame.name, state);
  const look = () => {
    const v = frame.contentDocument.querySelector('#moviebox video');
    if (!v) { done(frame.name, {found: false}); return; }
    Object.assign(figures, {found: true, width: v.width, height: v.height, type: v.getAttribute('type') || ''});
    v.addEventListener('error', () => done(frame.name, Object.assign(figures,
        {error: 'media error ' + (v.error ? v.error.code + ' ' + v.error.message : '')})));
    const measure = () => {
      Object.assign(figures, {duration: v.duration, videoWidth: v.videoWidth, videoHeight: v.videoHeight});
      figures.before = v.currentTime;
      state.stage = 'waiting for play()';
      v.play().then(() => {
        state.stage = 'waiting for the time to advance';
        state.poll = () => { if (v.currentTime > figures.before) done(frame.name, Object.assign(figures, {after: v.currentTime})); };
      }, (e) => done(frame.name, Object.assign(figures, {error: 'play() refused: ' + e})));
    };
    state.stage = 'waiting for the metadata';
    if (v.readyState >= 1) measure(); else v.addEventListener('loadedmetadata', measure);
  };
  // The page's own load waits for its movie's first picture; the movie element is
  // there as soon as the page's text is read that far (a busy browser may stop
  // reading between the movie's box and the element in it: the box alone is not
  // enough). A page without the element is found out at its load.
  const ready = () => frame.contentDocument && frame.contentDocument.querySelector('#moviebox video');
  frame.addEventListener('load', () => { if (state.stage === 'waiting for the page') look(); });
  state.poll = () => { if (state.stage === 'waiting for the page' && ready()) { state.poll = null; look(); } };
}
document.querySelectorAll('iframe').forEach(probe);
watch();
</script></body></html>
)").arg(frames, QString::number(kStillTicks), QString::number(batch)).toUtf8();
}

std::map<QString, Seen> readResults(const QString& dom) {
    std::map<QString, Seen> out;
    static const QRegularExpression block(QStringLiteral("<pre id=\"results\"[^>]*>([^<]*)</pre>"));
    const QRegularExpressionMatch m = block.match(dom);
    if (!m.hasMatch()) return out;
    for (const QString& line : m.captured(1).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        Seen s;
        s.found = o["found"].toBool();
        s.error = o["error"].toString();
        s.duration = o["duration"].toDouble(-1);
        s.before = o["before"].toDouble(-1);
        s.after = o["after"].toDouble(-1);
        s.width = o["width"].toInt();
        s.height = o["height"].toInt();
        s.videoWidth = o["videoWidth"].toInt();
        s.videoHeight = o["videoHeight"].toInt();
        s.type = o["type"].toString();
        out[o["page"].toString()] = s;
    }
    return out;
}

class TrailerPageBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty()) GTEST_SKIP() << "chromium is not installed (scripts/deps.sh installs it)";
        movie = soundMovie();
        const std::unique_ptr<MediaFile> media = MainThreadCheck::directly([&] { return MediaFile::open(movie); });
        ASSERT_TRUE(media);
        scale = media->timeScale();
        item = TrailerFixtures::trailerItem(home.path(), movie);
        item.setItemName(QStringLiteral("Holiday & Co"));
        folder = TrailerFolder(item);
        folder.setMovieFacts(scale, kFps, QSizeF(640, 360));
        folder.load();
        QImage frame(640, 360, QImage::Format_RGB32);
        frame.fill(Qt::darkCyan);
        // A cut of two shots, 2 s and 1.5 s.
        ASSERT_EQ(folder.addShot(int64_t(scale) * 1, int64_t(scale) * 3, frame), TrailerFolder::AddResult::Added);
        ASSERT_EQ(folder.addShot(int64_t(scale) * 4, int64_t(scale) * 11 / 2, frame), TrailerFolder::AddResult::Added);
        ASSERT_TRUE(folder.generateReferenceMovie());
        for (int s : {1, 2, 4, 5}) ASSERT_EQ(folder.addScene(int64_t(scale) * s, frame), TrailerFolder::AddResult::Added);
        ASSERT_TRUE(folder.saveTrailerInformation());
        QImage poster(135, 193, QImage::Format_RGB32);
        poster.fill(Qt::red);
        ASSERT_TRUE(poster.save(item.trailerPath() + QStringLiteral("/poster.png")));
    }

    TrailerPagePublisher publisher(const QString& destination, int sizeRow) {
        TrailerPagePublisher::Environment env;
        env.alert = [this](const QString&, const QString& message, bool) {
            alerts << message;
            return true;
        };
        env.choosePublishLocation = [destination, sizeRow](const QString&) {
            return std::optional<TrailerPagePublisher::Choice>(TrailerPagePublisher::Choice{destination, sizeRow});
        };
        env.openUrl = [](const QUrl&) { return true; };
        return TrailerPagePublisher(folder, env);
    }

    // The page's elements, all in one theme, as the pane sets them.
    void setTheme(int theme) {
        Value elements = folder.elements();
        for (size_t i = 0; i < elements.size(); ++i) elements.at(i).set(QStringLiteral("type"), theme);
        ASSERT_TRUE(folder.setElements(elements));
        ASSERT_TRUE(folder.setThemeIndex(theme));
    }

    // The conversion program on a queued job, as the export queue starts it.
    static bool convert(const QString& job, const QString& destination, QString* log) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(MQ_HELPER_EXECUTABLE), {job, destination});
        if (!p.waitForStarted(30000) || !p.waitForFinished(300000)) return false;
        *log = QString::fromUtf8(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && QFileInfo(destination).isFile();
    }

    // Loads the probe page in headless Chromium; answers the dumped document.
    QString runChromium(const LocalHttpServer& server, const QUrl& url) {
        QTemporaryDir profile;
        QProcess p;
        // Its complaints (no sound card here) are no part of the answer.
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                           "--disable-background-networking", "--disable-component-update", "--disable-sync",
                           "--user-data-dir=" + profile.path(), "--autoplay-policy=no-user-gesture-required",
                           "--dump-dom", url.toString()});
        // The server answers on this thread's event loop while the browser works. The
        // probe asks for a tick every moment it runs, so the browser is waited for as long
        // as it asks; one that has asked nothing for minutes is stuck, and is ended.
        QElapsedTimer heard;
        heard.start();
        qsizetype asked = server.requestLines().size();
        const bool ended = QTest::qWaitFor([&] {
            if (p.state() == QProcess::NotRunning) return true;
            if (server.requestLines().size() != asked) {
                asked = server.requestLines().size();
                heard.restart();
            }
            return heard.elapsed() > kStuckMs;
        }, std::numeric_limits<int>::max()) && p.state() == QProcess::NotRunning;
        if (!ended) {
            p.kill();
            p.waitForFinished(10000);
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    TempHome home;
    QString chromium, movie;
    int32_t scale = 0;
    ZTItem item;
    TrailerFolder folder;
    QStringList alerts;
};

}  // namespace

TEST_F(TrailerPageBrowserTest, EveryThemesPageAndThePreviewPlayTheirMovieInChromium) {
    struct Page {
        QString name;
        QString folder;
        int sizeRow = 0;    // -1: the preview with the program's sample movie
    };
    const QString site = home.file(QStringLiteral("Sites"));
    std::vector<Page> pages;
    for (int theme = 0; theme < kZTWebThemeCount; ++theme)
        // The three sizes in turn: the conversion program fits the page to each.
        pages.push_back({QStringLiteral("theme%1").arg(theme), site + QStringLiteral("/theme%1").arg(theme), theme % 3});
    pages.push_back({QStringLiteral("preview"), TrailerPagePublisher::previewPath(folder), -1});

    LocalHttpServer server;
    QStringList names;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name.toStdString());
        if (page.sizeRow < 0) {
            ASSERT_TRUE(publisher(QString(), 0).previewAction()) << alerts.join(' ').toStdString();
        } else {
            setTheme(page.name.mid(5).toInt());
            const QString job = publisher(page.folder, page.sizeRow).publishAction();
            ASSERT_FALSE(job.isEmpty()) << alerts.join(' ').toStdString();
            QString log;
            ASSERT_TRUE(convert(job, page.folder + QStringLiteral("/trailer.mov"), &log)) << log.toStdString();
        }
        server.serveFolder(QLatin1Char('/') + page.name, page.folder);
        names << page.name;
    }
    LocalHttpServer::Response tick;
    tick.body = "tick";
    tick.delayMs = kTickMs;
    server.setResponse(QStringLiteral("/tick"), tick);
    std::map<QString, Seen> results;
    for (int first = 0, batch = 0; first < int(names.size()); first += kPagesPerProbe, ++batch) {
        SCOPED_TRACE(batch);
        const QString n = QString::number(batch);
        LocalHttpServer::Response hold;
        hold.heldUntil = QStringLiteral("/release") + n;
        hold.body = "ok";
        server.setResponse(QStringLiteral("/hold") + n, hold);
        server.setResponse(QStringLiteral("/release") + n, QByteArray("ok"));
        LocalHttpServer::Response probe;
        probe.body = probePage(names.mid(first, kPagesPerProbe), batch);
        probe.contentType = "text/html; charset=utf-8";
        server.setResponse(QStringLiteral("/probe%1.html").arg(batch), probe);
        server.clearLog();

        QUrl url = server.baseUrl();
        url.setPath(QStringLiteral("/probe%1.html").arg(batch));
        const QString dom = runChromium(server, url);
        // What the browser asked for tells how far it got when it never finished.
        QStringList asked = server.requestLines();
        asked.removeIf([](const QString& line) { return line.contains(QRegularExpression(QStringLiteral("/(tick|image/|shots/)"))); });
        ASSERT_TRUE(dom.contains(QStringLiteral("data-complete=\"yes\"")))
            << dom.toStdString() << "\nRequests:\n" << asked.join(QLatin1Char('\n')).toStdString();
        results.merge(readResults(dom));
    }

    for (const Page& page : pages) {
        SCOPED_TRACE(page.name.toStdString());
        ASSERT_EQ(results.count(page.name), 1u);
        const Seen& seen = results.at(page.name);
        const Probed movie = ffprobe(page.folder + QStringLiteral("/trailer.mov"));
        ASSERT_GT(movie.duration, 0.0);
        EXPECT_TRUE(seen.found);
        EXPECT_EQ(seen.error.toStdString(), "");
        // A QuickTime type would make Chromium refuse the movie unseen.
        EXPECT_EQ(seen.type, QString());
        EXPECT_NEAR(seen.duration, movie.duration, 1.0 / kFps);
        EXPECT_GT(seen.after, seen.before);
        // The movie element has the converted movie's size, with the controller below.
        EXPECT_EQ(seen.videoWidth, movie.width);
        EXPECT_EQ(seen.videoHeight, movie.height);
        if (page.sizeRow >= 0) {
            EXPECT_EQ(seen.width, movie.width);
            EXPECT_EQ(seen.height, movie.height + 16);
        }
    }
    // The cut: two shots of 2 s and 1.5 s.
    EXPECT_NEAR(ffprobe(pages.front().folder + QStringLiteral("/trailer.mov")).duration, 3.5, 1.0 / kFps);
}
