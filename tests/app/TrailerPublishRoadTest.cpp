// The trailer page as a user publishes it from the real main window: shots marked in
// the Source panel, a poster, then Publish into a folder at a web size; the export
// queue runs the conversion program, which writes the cut into the page's folder and
// fits the page's movie element to it. Publishing again replaces the poster and the
// movie. Checked with ffprobe and the page's own text.
#include "tests/app/ProjectPaneFixture.h"

#include "project/BatchExportController.h"
#include "tests/support/MovieFixtures.h"
#include "platform/player/MoviePlayer.h"
#include "trailer/MovieTrailerViewController.h"
#include "platform/NotificationCenter.h"
#include "app/content/TrailerPaneHost.h"
#include "utilities/ZTHelperLaunch.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Frames whose picture is plain colour, 25 fps, 8 s, 640 x 360 with sound.
QString wideMovie() {
    return MovieFixtures::make(QStringLiteral("trailer_publish_wide.mov"),
                               {"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=8", "-f", "lavfi", "-i",
                                "sine=frequency=440:duration=8", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
                                "yuv420p", "-g", "25", "-c:a", "aac", "-shortest"});
}

// An NTSC DVD's shape: 720 x 480 stored, pixels 10:11 wide, so 654.5 x 480 shown.
QString anamorphicMovie() {
    return MovieFixtures::make(QStringLiteral("trailer_publish_anamorphic.mov"),
                               {"-f", "lavfi", "-i", "testsrc=size=720x480:rate=25:duration=3", "-vf", "setsar=10/11",
                                "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "25"});
}

// Frames whose grey level is four times their number (0-248), 25 fps, 63 frames: a
// frame's number is read back from its picture, with room for the rounding of a lossy
// conversion.
QString numberedMovie() {
    return MovieFixtures::make(QStringLiteral("trailer_publish_numbered_by_four.mkv"),
                               {"-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=2.52,format=gray,geq=lum='4*N'", "-color_range",
                                "pc", "-c:v", "ffv1", "-g", "1"});
}

int numberOf(const QImage& picture) {
    return picture.isNull() ? -1 : int(std::lround(qGray(picture.pixel(picture.width() / 2, picture.height() / 2)) / 4.0));
}

// The number of every frame of a movie, in order, as ffmpeg decodes it (each frame's
// mean grey).
QList<int> numbersIn(const QString& movie) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", movie, "-an", "-vf", "scale=1:1:flags=area,format=gray", "-vsync",
                                       "passthrough", "-f", "rawvideo", "-"});
    p.waitForFinished(60000);
    QList<int> out;
    for (const char grey : p.readAllStandardOutput()) out << int(std::lround(uchar(grey) / 4.0));
    return out;
}

struct Probe {
    int width = 0, height = 0, frames = 0;
};

Probe probe(const QString& movie) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-count_frames", "-select_streams", "v:0", "-print_format", "json",
                                        "-show_streams", movie});
    p.waitForFinished(60000);
    const QJsonObject stream = QJsonDocument::fromJson(p.readAllStandardOutput()).object()["streams"].toArray()[0].toObject();
    Probe out;
    out.width = stream["width"].toInt();
    out.height = stream["height"].toInt();
    out.frames = stream["nb_read_frames"].toString().toInt();
    const QString sar = stream["sample_aspect_ratio"].toString();
    // The page shows the movie's display size.
    if (!sar.isEmpty() && sar != QLatin1String("1:1") && sar != QLatin1String("0:1")) {
        const QStringList r = sar.split(QLatin1Char(':'));
        out.width = int(std::lround(out.width * r[0].toDouble() / r[1].toDouble()));
    }
    return out;
}

// The sizes written in the page's movie element, from its table to its object.
QStringList movieSizes(const QString& page) {
    const int box = int(page.indexOf(QStringLiteral("id=\"moviebox\"")));
    const int start = int(page.lastIndexOf(QStringLiteral("<table"), box));
    const int end = int(page.indexOf(QStringLiteral("</object>"), box));
    QStringList out;
    static const QRegularExpression size(QStringLiteral("\\b(width|height)=\"(\\d+)\""));
    for (auto it = size.globalMatch(page.mid(start, end - start)); it.hasNext();) {
        const auto m = it.next();
        out << m.captured(1) + QLatin1Char('=') + m.captured(2);
    }
    return out;
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class TrailerPublishRoad : public ProjectPaneTest {
protected:
    static void SetUpTestSuite() { MoviePlayer::setDefaultAudioOutput(QStringLiteral("null")); }

    void SetUp() override {
        BatchExportController::Environment env;
        env.openFinishedMovie = [](const QString&) {};
        env.showAlert = [this](const QString& title, const QString& message) { queueAlerts << title + ": " + message; };
        env.nextJobDelayMs = 100;
        queue = std::make_unique<BatchExportController>(env);
        queue->view();
    }
    void TearDown() override {
        queue.reset();
        waitFor([] { return ZTHelperLaunch::runningCount() == 0; });
        ProjectPaneTest::TearDown();
    }

    // The movie in a trailer node, opened with its Edit button.
    MovieTrailerViewController* openTrailer(const QString& movie) {
        openLibrary({{QStringLiteral("M1"), movie}}, Value(), 2);
        if (HasFatalFailure()) return nullptr;
        item = ZTItem(record("M1"));
        QDir().mkpath(item.trailerPath());
        MovieTrailerViewController* c = clickEditTrailer(QStringLiteral("M1"));
        if (!c) return nullptr;
        MovieTrailerViewController::Environment env;
        env.alert = [this](const QString&, const QString& message, bool) {
            alerts << message;
            return true;
        };
        env.choosePublishLocation = [this](const QString&) { return choice; };
        env.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        c->setEnvironment(env);
        EXPECT_TRUE(waitFor([c] { return c->sourceMovieView()->isMovieLoaded() && c->sourceMovieView()->hasFrameIndex(); }));
        return c;
    }
    // Marks [in, out) in the Source panel (time values of the movie) and adds the shot.
    static void addShot(MovieTrailerViewController* c, int64_t in, int64_t out) {
        for (const auto& [value, button] : {std::pair{in, "trailerMarkInButton"}, std::pair{out, "trailerMarkOutButton"}}) {
            c->scrubberView()->setCurrent(double(value));
            c->willDragCurrent(c->scrubberView());
            c->didDragCurrent(c->scrubberView());
            c->sourcePanel()->findChild<QAbstractButton*>(QLatin1String(button))->click();
        }
        c->sourcePanel()->findChild<QAbstractButton*>(QStringLiteral("trailerAddToMovieButton"))->click();
        // Its frame is read off the main thread; the shot is added once it is.
        ASSERT_TRUE(waitFor([c] { return !c->isReadingFrame(); }));
    }
    void setPoster(Qt::GlobalColor colour) {
        QImage poster(360, 515, QImage::Format_RGB32);
        poster.fill(colour);
        ASSERT_TRUE(poster.save(item.trailerPath() + QStringLiteral("/poster.png")));
    }
    // The Publish tab's button.
    static void press(MovieTrailerViewController* c, const char* name) {
        c->view()->findChild<QAbstractButton*>(QStringLiteral("trailerTab3"))->click();
        auto* button = c->view()->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        button->click();
    }
    // Publish from the Publish tab, then the queue's conversion; answers the job list.
    QString publishAndConvert(MovieTrailerViewController* c) {
        QString job;
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("ZTREEL_ADDJOB"),
                                                        [&](const Notification& n) { job = n.object.toString(); });
        press(c, "trailerPublishButton");
        NotificationCenter::defaultCenter().removeObserver(this);
        EXPECT_FALSE(job.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
        if (job.isEmpty()) return job;
        EXPECT_TRUE(queue->fileArray().contains(job));
        queue->jobControlButton()->click();
        EXPECT_TRUE(waitFor([&] { return queue->state() == BatchExportController::State::Idle && queue->fileArray().isEmpty(); },
                            90000));
        EXPECT_TRUE(queueAlerts.isEmpty()) << queueAlerts.join(QLatin1String("; ")).toStdString();
        return job;
    }

    std::unique_ptr<BatchExportController> queue;
    QStringList queueAlerts, alerts;
    ZTItem item;
    std::optional<TrailerPagePublisher::Choice> choice;
    QList<QUrl> opened;
};

}  // namespace

TEST_F(TrailerPublishRoad, PublishedPageGetsTheCutAtItsSizeAndRepublishReplacesIt) {
    MovieTrailerViewController* c = openTrailer(wideMovie());
    ASSERT_NE(c, nullptr);
    const int32_t S = c->sourceMovieView()->currentQTTime().scale;
    addShot(c, 1 * S, 2 * S);                // 25 frames
    addShot(c, 5 * S, 5 * S + 6 * S / 5);   // 30 frames
    ASSERT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
    setPoster(Qt::red);

    // The preview first: written into the trailer folder and opened in the browser.
    press(c, "trailerPreviewButton");
    const QString preview = item.trailerPath() + QStringLiteral("/Preview/index.html");
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(preview)});
    EXPECT_TRUE(readText(preview).contains(QStringLiteral("<meta name=\"generator\" content=\"Marquetide\" />")));

    const QString site = home.file(QStringLiteral("Sites/Trailer"));
    choice = TrailerPagePublisher::Choice{site, 2};  // small: up to 320 x 240
    const QString job = publishAndConvert(c);
    ASSERT_FALSE(job.isEmpty());
    const Probe first = probe(site + QStringLiteral("/trailer.mov"));
    EXPECT_LE(first.width, 320);
    EXPECT_LE(first.height, 240);
    EXPECT_EQ(first.frames, 55);
    const QString page = readText(site + QStringLiteral("/index.html"));
    const QString w = QString::number(first.width), h = QString::number(first.height + 16);
    // The table, its row, the video element, and the plug-in markup inside it.
    EXPECT_EQ(movieSizes(page), (QStringList{"width=" + w, "height=" + h, "height=" + h, "width=" + w, "height=" + h,
                                             "width=" + w, "height=" + h, "width=" + w, "height=" + h}))
        << movieSizes(page).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QImage(site + QStringLiteral("/poster.png")).pixelColor(5, 5), QColor(Qt::red));

    // Publish again into the same folder with a new poster and a shorter cut: the page's
    // own movie and poster are replaced, and no second movie appears beside them.
    setPoster(Qt::blue);
    c->folder().removeShots({1});
    choice = TrailerPagePublisher::Choice{site, 1};
    ASSERT_FALSE(publishAndConvert(c).isEmpty());
    const Probe second = probe(site + QStringLiteral("/trailer.mov"));
    EXPECT_EQ(second.frames, 25);
    EXPECT_LE(second.width, 480);
    EXPECT_GT(second.width, 320);
    EXPECT_EQ(QImage(site + QStringLiteral("/poster.png")).pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(QDir(site).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"index.html", "poster.png", "trailer.mov"}));
    const QStringList sizes = movieSizes(readText(site + QStringLiteral("/index.html")));
    EXPECT_TRUE(sizes.contains("width=" + QString::number(second.width))) << sizes.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(sizes.contains("height=" + QString::number(second.height + 16))) << sizes.join(QLatin1Char(' ')).toStdString();
}

TEST_F(TrailerPublishRoad, AnamorphicSourcesPageShowsTheConvertedSize) {
    MovieTrailerViewController* c = openTrailer(anamorphicMovie());
    ASSERT_NE(c, nullptr);
    const int32_t S = c->sourceMovieView()->currentQTTime().scale;
    addShot(c, 0, 2 * S);
    setPoster(Qt::green);
    const QString site = home.file(QStringLiteral("DVD page"));
    choice = TrailerPagePublisher::Choice{site, 0};  // large: up to 640 x 480
    ASSERT_FALSE(publishAndConvert(c).isEmpty());
    const Probe movie = probe(site + QStringLiteral("/trailer.mov"));
    EXPECT_LE(movie.width, 640);
    EXPECT_EQ(movie.frames, 50);
    const QStringList sizes = movieSizes(readText(site + QStringLiteral("/index.html")));
    const QString w = QString::number(movie.width), h = QString::number(movie.height + 16);
    EXPECT_EQ(sizes, (QStringList{"width=" + w, "height=" + h, "height=" + h, "width=" + w, "height=" + h,
                                  "width=" + w, "height=" + h, "width=" + w, "height=" + h}))
        << sizes.join(QLatin1Char(' ')).toStdString();
}

// A shot whose In was set with the slider inside frame 47 (the Source window shows 47):
// the edit movie steps from the shot before it to the frame the published trailer shows
// there, and so on frame by frame.
TEST_F(TrailerPublishRoad, TheEditMovieStepsThroughTheFramesThePublishedTrailerShows) {
    MovieTrailerViewController* c = openTrailer(numberedMovie());
    ASSERT_NE(c, nullptr);
    const int32_t S = c->sourceMovieView()->currentQTTime().scale;
    ASSERT_EQ(S % 50, 0) << S;
    const auto at = [S](int frame) { return int64_t(frame) * S / 25; };
    addShot(c, at(0), at(24));
    c->scrubberView()->setCurrent(double(at(47) + S / 50));  // half way through frame 47
    c->willDragCurrent(c->scrubberView());
    c->didDragCurrent(c->scrubberView());
    ZTQTMovieView* source = c->sourceMovieView();
    ASSERT_TRUE(waitFor([&] { return numberOf(source->currentMovie()->currentFrame()) == 47; }))
        << numberOf(source->currentMovie()->currentFrame());
    addShot(c, at(47) + S / 50, at(52));
    ASSERT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(c->folder().shots().size(), 2);
    EXPECT_EQ(numberOf(QImage(c->folder().shots()[1].thumbPath())), 47) << "the shot's picture";

    // The edit movie, stepped from the end of the first shot over the join.
    ZTQTMovieView* edit = c->editMovieView();
    ASSERT_TRUE(waitFor([&] { return edit->isMovieLoaded() && edit->hasFrameIndex(); }));
    QList<int> stepped;
    ASSERT_TRUE(waitMove(edit, [&] { edit->moveToPlayedFrame(at(22)); }));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(waitMove(edit, [&] { edit->stepForwardAction(); }));
        stepped << numberOf(edit->currentMovie()->currentFrame());
    }

    setPoster(Qt::red);
    const QString site = home.file(QStringLiteral("Sites/Numbered"));
    choice = TrailerPagePublisher::Choice{site, 2};
    ASSERT_FALSE(publishAndConvert(c).isEmpty());
    const QList<int> published = numbersIn(site + QStringLiteral("/trailer.mov"));
    ASSERT_GE(published.size(), 27) << published.size();
    EXPECT_EQ(stepped, published.mid(23, 4));
    EXPECT_EQ(published.mid(23, 4), (QList<int>{23, 47, 48, 49}));
    EXPECT_EQ(published.size(), int(edit->totalFrame()));
}
