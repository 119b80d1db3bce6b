#include "platform/player/MoviePlayer.h"
#include "platform/EnvironmentLock.h"
#include "platform/HeapReturn.h"
#include "tests/support/MovieFixtures.h"
#include "tests/platform_player/PlayerTestSupport.h"
#include "tests/support/MainThreadCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using namespace PlayerTestSupport;

namespace {
class MoviePlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MoviePlayer::setDefaultAudioOutput(QStringLiteral("null")); }

    // Opens `path` and waits for the first picture (or for the load to end without one).
    static void openAndWait(MoviePlayer& p, const QString& path) {
        ASSERT_TRUE(p.open(path));
        ASSERT_TRUE(waitUntil([&] { return p.loadState() != MoviePlayer::LoadState::Loading; }));
        ASSERT_TRUE(p.isLoaded());
        if (p.hasVideo()) {
            ASSERT_TRUE(waitUntil([&] { return !p.currentFrame().isNull(); }));
        }
    }
    static void seekAndWait(MoviePlayer& p, double t) {
        p.seek(t);
        ASSERT_TRUE(waitUntil([&] { return !p.isBusy(); }));
    }
};

// While it lives no core is made ready in the background, so the next player opens
// on the core the last one let go of.
struct OnlyKeptCores {
    OnlyKeptCores() { MoviePlayer::setPreparesSpareCores(false); }
    ~OnlyKeptCores() { MoviePlayer::setPreparesSpareCores(true); }
};

// The frame the ffmpeg tool decodes at `seconds` of a 25 fps movie. Every frame is
// decoded once per movie, in one run of the tool.
QImage ffmpegFrame(const QString& path, double seconds) {
    static QHash<QString, std::vector<QImage>> cache;
    auto it = cache.find(path);
    if (it == cache.end()) {
        std::vector<QImage> frames;
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                           QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("rawvideo"),
                                           QStringLiteral("-pix_fmt"), QStringLiteral("bgr0"), QStringLiteral("-")});
        p.waitForFinished(30000);
        const QByteArray raw = p.readAllStandardOutput();
        const qsizetype frameBytes = 320 * 240 * 4;
        for (qsizetype off = 0; off + frameBytes <= raw.size(); off += frameBytes)
            frames.push_back(QImage(reinterpret_cast<const uchar*>(raw.constData() + off), 320, 240, QImage::Format_RGB32).copy());
        it = cache.insert(path, frames);
    }
    const size_t index = size_t(std::lround(seconds * 25.0));
    return index < it->size() ? (*it)[index] : QImage();
}

// The picture is the frame of time `t` of a 25 fps movie: close to it, and closer to
// it than to the frames beside it (colour conversion alone leaves a small difference).
void expectFrameAt(const QImage& picture, const QString& movie, double t, double duration = 3.0) {
    const double here = meanDifference(picture, ffmpegFrame(movie, t));
    EXPECT_LT(here, 4.5) << "at " << t;
    if (t >= 0.04) {
        EXPECT_LT(here, meanDifference(picture, ffmpegFrame(movie, t - 0.04))) << "at " << t;
    }
    if (t + 0.04 < duration - 0.01) {
        EXPECT_LT(here, meanDifference(picture, ffmpegFrame(movie, t + 0.04))) << "at " << t;
    }
}

}

TEST_F(MoviePlayerTest, LoadsTheFactsOfEachKindOfMovie) {
    struct Case {
        QString path;
        double duration;
        double fps;
        QSize size;
        bool video, audio;
    };
    const Case cases[] = {
        {MovieFixtures::mp4Movie(), 3.0, 25.0, QSize(320, 240), true, true},
        {MovieFixtures::mkvMovie(), 3.0, 25.0, QSize(320, 240), true, true},
        {MovieFixtures::movMovie(), 3.0, 25.0, QSize(320, 240), true, true},
        {MovieFixtures::silentMovie(), 3.0, 25.0, QSize(320, 240), true, false},
        {MovieFixtures::audioOnly(), 3.0, 0.0, QSize(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        MoviePlayer p;
        openAndWait(p, c.path);
        EXPECT_NEAR(p.duration(), c.duration, 0.05);
        EXPECT_NEAR(p.containerFps(), c.fps, 0.01);
        EXPECT_EQ(p.hasVideo(), c.video);
        EXPECT_EQ(p.hasAudio(), c.audio);
        if (c.video) {
            ASSERT_TRUE(waitUntil([&] { return p.currentFrame().size() == c.size; }));
            EXPECT_EQ(p.currentFrame().format(), QImage::Format_RGB32);
        }
        EXPECT_EQ(p.position(), 0.0);
        EXPECT_EQ(p.rate(), 0.0);  // a movie opens paused
    }
}

TEST_F(MoviePlayerTest, FilesThatAreNotMoviesFail) {
    MoviePlayer p;
    EXPECT_FALSE(p.open(QStringLiteral("/no/such/movie.mp4")));
    EXPECT_EQ(p.loadState(), MoviePlayer::LoadState::None);

    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.mp4"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a movie at all\n");
    f.close();
    ASSERT_TRUE(p.open(text));
    ASSERT_TRUE(waitUntil([&] { return p.loadState() == MoviePlayer::LoadState::Failed; }));
    p.seek(1.0);  // nothing to move: no effect, no hang
    EXPECT_FALSE(p.isBusy());
}

TEST_F(MoviePlayerTest, ExactSeekShowsTheFrameOfThatTimeAndMovesThePositionAtOnce) {
    const QString movie = MovieFixtures::mp4Movie();
    MoviePlayer p;
    openAndWait(p, movie);
    for (double t : {1.0, 1.52, 0.0, 2.96, 0.36}) {
        SCOPED_TRACE(t);
        p.seek(t);
        EXPECT_DOUBLE_EQ(p.position(), t);  // before the picture has come
        ASSERT_TRUE(waitUntil([&] { return !p.isBusy(); }));
        EXPECT_DOUBLE_EQ(p.position(), t);
        expectFrameAt(p.currentFrame(), movie, t);
    }
}

// A held seek leaves the core where it was (the player busy, its position the new one)
// until it is let go, by hand or by playing; a second held seek replaces the first, and
// the seek ends once, on its frame.
TEST_F(MoviePlayerTest, AHeldSeekMovesTheCoreOnlyOnceLetGo) {
    const QString movie = MovieFixtures::mp4Movie();
    for (const bool byPlaying : {false, true}) {
        SCOPED_TRACE(byPlaying ? "played" : "let go");
        MoviePlayer p;
        openAndWait(p, movie);
        seekAndWait(p, 0.4);
        const quint64 serial = p.frameSerial();
        int finished = 0;
        QObject::connect(&p, &MoviePlayer::seekFinished, [&] { ++finished; });
        p.seekHeld(1.0);
        p.seekHeld(2.0);
        EXPECT_TRUE(p.hasHeldMove());
        EXPECT_TRUE(p.isBusy());
        EXPECT_DOUBLE_EQ(p.position(), 2.0);
        // Time enough for the core to have moved, had it been sent.
        waitUntil([] { return false; }, 300);
        EXPECT_NEAR(p.propertyString("time-pos").toDouble(), 0.4, 1e-3);
        EXPECT_EQ(p.frameSerial(), serial);
        EXPECT_EQ(finished, 0);
        if (byPlaying) {
            p.play();
            EXPECT_FALSE(p.hasHeldMove());
            ASSERT_TRUE(waitUntil([&] { return p.propertyString("time-pos").toDouble() > 2.1; }));
            p.pause();
            continue;
        }
        p.releaseHeldMove();
        EXPECT_FALSE(p.hasHeldMove());
        ASSERT_TRUE(waitUntil([&] { return !p.isBusy(); }));
        EXPECT_EQ(finished, 1);
        EXPECT_DOUBLE_EQ(p.position(), 2.0);
        expectFrameAt(p.currentFrame(), movie, 2.0);
    }
}

TEST_F(MoviePlayerTest, FrameStepsMoveOneFrameEachWay) {
    const QString movie = MovieFixtures::mp4Movie();
    MoviePlayer p;
    openAndWait(p, movie);
    seekAndWait(p, 1.0);
    p.frameStep();
    ASSERT_TRUE(waitUntil([&] { return !p.isBusy(); }));
    EXPECT_NEAR(p.position(), 1.04, 1e-3);
    expectFrameAt(p.currentFrame(), movie, 1.04);
    for (double t : {1.0, 0.96}) {
        p.frameBackStep();
        ASSERT_TRUE(waitUntil([&] { return !p.isBusy(); }));
        EXPECT_NEAR(p.position(), t, 1e-3);
        expectFrameAt(p.currentFrame(), movie, t);
    }
}

TEST_F(MoviePlayerTest, SeekingPastTheEndShowsTheLastFrameAndReportsTheEnd) {
    const QString movie = MovieFixtures::mp4Movie();
    MoviePlayer p;
    openAndWait(p, movie);
    int ended = 0;
    QObject::connect(&p, &MoviePlayer::endReached, [&] { ++ended; });
    p.seek(60.0);
    EXPECT_DOUBLE_EQ(p.position(), p.duration());
    ASSERT_TRUE(waitUntil([&] { return !p.isBusy(); }));
    expectFrameAt(p.currentFrame(), movie, 2.96);
    p.seek(-5.0);
    EXPECT_EQ(p.position(), 0.0);
    ASSERT_TRUE(waitUntil([&] { return !p.isBusy(); }));
    expectFrameAt(p.currentFrame(), movie, 0.0);
    EXPECT_EQ(ended, 0);  // moving there is not playing there
}

TEST_F(MoviePlayerTest, PlaysAtTheRateAskedAndStopsAtTheEnd) {
    MoviePlayer p;
    openAndWait(p, MovieFixtures::mp4Movie());
    seekAndWait(p, 2.0);
    int ended = 0;
    QObject::connect(&p, &MoviePlayer::endReached, [&] { ++ended; });
    int moved = 0;
    QObject::connect(&p, &MoviePlayer::positionChanged, [&] { ++moved; });
    p.setRate(2.0);
    EXPECT_EQ(p.rate(), 2.0);
    EXPECT_EQ(p.propertyString("speed"), QStringLiteral("2.000000"));
    EXPECT_EQ(p.propertyString("pause"), QStringLiteral("no"));
    ASSERT_TRUE(waitUntil([&] { return ended == 1; }));
    EXPECT_GT(moved, 2);
    EXPECT_EQ(p.rate(), 0.0);
    EXPECT_EQ(p.propertyString("pause"), QStringLiteral("yes"));
    EXPECT_GT(p.position(), 2.9);
    p.setRate(0.5);
    EXPECT_EQ(p.speed(), 0.5);
    p.pause();
    EXPECT_EQ(p.rate(), 0.0);
}

TEST_F(MoviePlayerTest, BackwardRateMovesBackAndStopsAtTheStart) {
    MoviePlayer p;
    openAndWait(p, MovieFixtures::mp4Movie());
    seekAndWait(p, 0.6);
    p.setRate(-3.0);
    EXPECT_EQ(p.rate(), -3.0);
    ASSERT_TRUE(waitUntil([&] { return p.position() < 0.5; }));
    ASSERT_TRUE(waitUntil([&] { return p.rate() == 0.0 && !p.isBusy(); }));
    EXPECT_EQ(p.position(), 0.0);
}

TEST_F(MoviePlayerTest, VolumeAndMuteReachTheCoreAndSurviveAnotherMovie) {
    MoviePlayer p;
    p.setVolume(0.5);
    p.setMuted(true);
    openAndWait(p, MovieFixtures::mp4Movie());
    EXPECT_EQ(p.propertyString("volume"), QStringLiteral("50.000000"));
    EXPECT_EQ(p.propertyString("mute"), QStringLiteral("yes"));
    p.setVolume(1.7);
    EXPECT_EQ(p.volume(), 1.0);
    EXPECT_EQ(p.propertyString("volume"), QStringLiteral("100.000000"));
    p.setMuted(false);
    openAndWait(p, MovieFixtures::mkvMovie());
    EXPECT_EQ(p.propertyString("volume"), QStringLiteral("100.000000"));
    EXPECT_EQ(p.propertyString("mute"), QStringLiteral("no"));
}

TEST_F(MoviePlayerTest, BalanceBassAndTrebleChangeTheSoundThatIsPlayed) {
    // Each setting is played into a file by a player of its own, all at once.
    QTemporaryDir dir;
    const QString movie = twoToneMovie();
    struct Run {
        double balance, bass, treble;
        QString file;
        std::unique_ptr<MoviePlayer> player;
        bool ended = false;
    };
    Run runs[] = {{0, 0, 0, {}, {}}, {0, 12, 0, {}, {}}, {0, 0, 12, {}, {}}, {-1, 0, 0, {}, {}}};
    int i = 0;
    for (Run& r : runs) {
        r.file = dir.filePath(QStringLiteral("run%1.wav").arg(i++));
        r.player = std::make_unique<MoviePlayer>();
        r.player->setAudioOutput(QStringLiteral("pcm"), r.file);
        r.player->setAudioAdjustments(r.balance, r.bass, r.treble);
        openAndWait(*r.player, movie);
        QObject::connect(r.player.get(), &MoviePlayer::endReached, [&r] { r.ended = true; });
    }
    EXPECT_EQ(runs[1].player->audioFilterChain(), QStringLiteral("@mqbass:lavfi-bass=g=12.000"));
    for (Run& r : runs) r.player->play();
    ASSERT_TRUE(waitUntil([&] { return runs[0].ended && runs[1].ended && runs[2].ended && runs[3].ended; }, 15000));
    for (Run& r : runs) r.player.reset();  // closes the files

    std::vector<Levels> lv;
    for (Run& r : runs) {
        const WavData w = readWav(r.file);
        ASSERT_EQ(w.channels, 2);
        lv.push_back(measureLevels(w, 0.1, 1.5));
    }
    const Levels& plain = lv[0];
    EXPECT_GT(lv[1].low - plain.low, 6.0);         // bass raised the 60 Hz tone...
    EXPECT_LT(std::abs(lv[1].high - plain.high), 2.0);  // ...and left 8 kHz alone
    EXPECT_GT(lv[2].high - plain.high, 6.0);       // treble raised 8 kHz...
    EXPECT_LT(std::abs(lv[2].low - plain.low), 2.0);    // ...and left 60 Hz alone
    EXPECT_NEAR(lv[3].leftRms, plain.leftRms, 1.0);  // balance to the left silences the right
    EXPECT_LT(lv[3].rightRms, plain.rightRms - 30.0);
}

TEST_F(MoviePlayerTest, VideoEqualizerChangesThePicture) {
    MoviePlayer p;
    openAndWait(p, MovieFixtures::mp4Movie());
    seekAndWait(p, 1.0);
    const double before = meanLuma(p.currentFrame());
    const quint64 serial = p.frameSerial();
    p.setVideoEqualizer(0.4, 1.0, 1.0);
    ASSERT_TRUE(waitUntil([&] { return meanLuma(p.currentFrame()) > before + 40; }));
    EXPECT_GE(p.frameSerial(), serial);
    p.resetVideoEqualizer();
    EXPECT_TRUE(p.videoFilterChain().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return std::abs(meanLuma(p.currentFrame()) - before) < 3; }));
}

TEST_F(MoviePlayerTest, TwoPlayersNeverDisturbEachOther) {
    const QString movie = MovieFixtures::mp4Movie();
    MoviePlayer a, b;
    openAndWait(a, movie);
    openAndWait(b, movie);
    seekAndWait(a, 2.0);
    const QImage bFrame = b.currentFrame();
    int bEnded = 0;
    QObject::connect(&b, &MoviePlayer::endReached, [&] { ++bEnded; });
    a.seek(2.8);
    a.play();
    ASSERT_TRUE(waitUntil([&] { return a.eofReached(); }));
    a.setVolume(0.2);
    EXPECT_EQ(b.position(), 0.0);
    EXPECT_EQ(bEnded, 0);
    EXPECT_EQ(b.propertyString("volume"), QStringLiteral("100.000000"));
    EXPECT_EQ(meanDifference(b.currentFrame(), bFrame), 0.0);
}

// A player that goes away leaves its core stopped for the next movie. The next
// player opens its movie on it with nothing of the old one: no picture of it ever
// reaches the new player, and its rate, speed, filters, volume, size and length are
// the new movie's own.
TEST_F(MoviePlayerTest, AKeptCoreOpensTheNextMovieWithNothingOfTheOldOne) {
    OnlyKeptCores keptOnly;
    const QString blue = MovieFixtures::make(QStringLiteral("blue_160x120_30fps.mp4"),
                                             {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                              QStringLiteral("color=c=blue:s=160x120:r=30:d=2"), QStringLiteral("-c:v"),
                                              QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    auto isBlue = [](const QImage& image) {
        double r = 0, b = 0;
        for (int y = 0; y < image.height(); y += 8)
            for (int x = 0; x < image.width(); x += 8) {
                r += qRed(image.pixel(x, y));
                b += qBlue(image.pixel(x, y));
            }
        return b > 4 * r + 1;
    };
    for (bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "left playing" : "left paused after a seek");
        {
            auto old = std::make_unique<MoviePlayer>();
            openAndWait(*old, MovieFixtures::mp4Movie());
            old->setVideoEqualizer(0.3, 1.5, 0.5);
            old->setVolume(0.25);
            old->setMuted(true);
            if (playing) {
                old->setRate(2.0);
            } else {
                seekAndWait(*old, 2.0);
            }
        }
        EXPECT_TRUE(MoviePlayer::hasSpareCore());

        MoviePlayer p;
        std::vector<QImage> seen;
        QObject::connect(&p, &MoviePlayer::frameChanged, [&] { seen.push_back(p.currentFrame()); });
        openAndWait(p, blue);
        EXPECT_EQ(p.position(), 0.0);
        EXPECT_EQ(p.rate(), 0.0);
        EXPECT_FALSE(p.eofReached());
        EXPECT_NEAR(p.duration(), 2.0, 0.05);
        EXPECT_NEAR(p.containerFps(), 30.0, 0.01);
        EXPECT_TRUE(p.hasVideo());
        EXPECT_FALSE(p.hasAudio());
        ASSERT_TRUE(waitUntil([&] { return p.videoSize() == QSize(160, 120); }));
        EXPECT_EQ(p.propertyString("speed"), QStringLiteral("1.000000"));
        EXPECT_EQ(p.propertyString("pause"), QStringLiteral("yes"));
        EXPECT_EQ(p.propertyString("volume"), QStringLiteral("100.000000"));
        EXPECT_EQ(p.propertyString("mute"), QStringLiteral("no"));
        EXPECT_TRUE(p.propertyString("vf").isEmpty());
        seekAndWait(p, 1.0);
        ASSERT_FALSE(seen.empty());
        for (const QImage& image : seen) {
            EXPECT_EQ(image.size(), QSize(160, 120));
            EXPECT_TRUE(isBlue(image));
        }
    }
}

// A movie without pictures after one with them: the kept core shows nothing of the
// old pictures.
TEST_F(MoviePlayerTest, AKeptCoreShowsNoOldPictureForAMovieWithoutPictures) {
    OnlyKeptCores keptOnly;
    {
        MoviePlayer old;
        openAndWait(old, MovieFixtures::mp4Movie());
    }
    MoviePlayer p;
    int frames = 0;
    QObject::connect(&p, &MoviePlayer::frameChanged, [&] { ++frames; });
    openAndWait(p, MovieFixtures::audioOnly());
    seekAndWait(p, 1.0);
    EXPECT_FALSE(p.hasVideo());
    EXPECT_TRUE(p.currentFrame().isNull());
    EXPECT_EQ(frames, 0);
}

// A slot of the player's own signal may delete it: a playlist whose last movie loads
// at its end opens its first movie in a new player right then. Nothing of the deleted
// player is read after that, whichever signal it was: its memory is the next
// allocation's (here a block of its size filled with other bytes, as the playlist's own
// allocations fill it). The core it left behind serves the next player.
TEST_F(MoviePlayerTest, APlayerDeletedBySlotsOfItsOwnSignalsIsNotTouchedAgain) {
    using Release = std::function<void()>;
    const struct {
        const char* what;
        bool playToTheEnd;
        std::function<void(MoviePlayer&, const Release&)> watch;
    } cases[] = {
        {"its movie loaded", false,
         [](MoviePlayer& p, const Release& release) {
             QObject::connect(&p, &MoviePlayer::loadStateChanged, [release](MoviePlayer::LoadState state) {
                 if (state == MoviePlayer::LoadState::Loaded) release();
             });
         }},
        {"its first picture came", false,
         [](MoviePlayer& p, const Release& release) { QObject::connect(&p, &MoviePlayer::frameChanged, release); }},
        {"it paused at its end", true,
         [](MoviePlayer& p, const Release& release) {
             QObject::connect(&p, &MoviePlayer::rateChanged, [&p, release](double rate) {
                 if (rate == 0.0 && p.eofReached()) release();
             });
         }},
        {"it reached its end", true,
         [](MoviePlayer& p, const Release& release) { QObject::connect(&p, &MoviePlayer::endReached, release); }},
    };
    const QString movie = MovieFixtures::mp4Movie();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto player = std::make_unique<MoviePlayer>();
        std::unique_ptr<char[]> reused;
        c.watch(*player, [&] {
            player.reset();
            reused.reset(new char[sizeof(MoviePlayer)]);
            std::memset(reused.get(), 0x5a, sizeof(MoviePlayer));
        });
        ASSERT_TRUE(player->open(movie));
        if (c.playToTheEnd) {
            ASSERT_TRUE(waitUntil([&] { return player->isLoaded(); }));
            seekAndWait(*player, 2.5);
            player->play();
        }
        ASSERT_TRUE(waitUntil([&] { return !player; }));
        MoviePlayer next;
        openAndWait(next, movie);
        seekAndWait(next, 1.0);
        expectFrameAt(next.currentFrame(), movie, 1.0);
    }
}

// A player that takes the last kept core has another one made ready while its movie
// plays: the next movie opens on that one, and taking it makes the next one ready.
TEST_F(MoviePlayerTest, ACoreIsMadeReadyForTheNextMovieWhileOnePlays) {
    MoviePlayer first;
    openAndWait(first, MovieFixtures::mp4Movie());
    ASSERT_TRUE(waitUntil([] { return MoviePlayer::hasSpareCore(); }));
    MoviePlayer next;
    openAndWait(next, MovieFixtures::mkvMovie());
    EXPECT_TRUE(next.hasVideo());
    ASSERT_TRUE(waitUntil([] { return MoviePlayer::hasSpareCore(); }));
    // Both play on, each on its own core.
    seekAndWait(first, 1.0);
    seekAndWait(next, 0.5);
    EXPECT_NEAR(first.position(), 1.0, 1e-3);
    EXPECT_NEAR(next.position(), 0.5, 1e-3);
    EXPECT_FALSE(first.currentFrame().isNull());
    EXPECT_FALSE(next.currentFrame().isNull());
}

// Making a core reads the process's environment (libmpv's folders and settings), and a
// core is made ready on a thread of its own: while the environment is being changed (its
// lock held alone, as a test's fresh home does) none is made, and once the change is
// done one is.
TEST_F(MoviePlayerTest, NoCoreIsMadeReadyWhileTheEnvironmentChanges) {
    {
        MoviePlayer first;
        openAndWait(first, MovieFixtures::mp4Movie());
        ASSERT_TRUE(waitUntil([] { return MoviePlayer::hasSpareCore(); }));
    }
    MoviePlayer::endKeptCores();
    ASSERT_FALSE(MoviePlayer::hasSpareCore());
    std::unique_lock changing(environmentLock());
    MoviePlayer second;
    openAndWait(second, MovieFixtures::mp4Movie());
    // Made without the lock, the core is ready within moments.
    EXPECT_FALSE(waitUntil([] { return MoviePlayer::hasSpareCore(); }, 3000)) << "a core was made meanwhile";
    changing.unlock();
    EXPECT_TRUE(waitUntil([] { return MoviePlayer::hasSpareCore(); }));
}

// A movie opened after another decodes into the memory the last one freed: its
// pictures are not fresh memory from the system, faulted in page by page (which made
// opening a 1080p movie two to three times as slow as the tool's). The first open may
// fault in what it needs; later ones fault in less than a few pictures' worth (how much
// depends on which shared heap each thread lands in, so the fewest of five counts).
TEST_F(MoviePlayerTest, AMovieOpenedAfterAnotherDecodesIntoTheMemoryTheLastOneFreed) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the C library's own heap is not in use";
#else
    OnlyKeptCores keptOnly;  // no core is made meanwhile: only the opens fault memory in
    auto pagesFaultedIn = [] {
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        return long(use.ru_minflt);
    };
    std::vector<long> laterOpens;
    for (int i = 0; i < 6; ++i) {
        // The last movie's core has stopped and freed its pictures: on a busy machine that
        // may take longer than the next player waits for it, which then makes a core anew.
        ASSERT_TRUE(waitUntil([] { return MoviePlayer::spareCoresSettled(); }));
        MoviePlayer p;
        const long before = pagesFaultedIn();
        openAndWait(p, MovieFixtures::hdMovie());
        ASSERT_EQ(p.currentFrame().size(), QSize(1920, 1080));
        if (i > 0) laterOpens.push_back(pagesFaultedIn() - before);
    }
    const long pictureBytes = 1920L * 1080 * 4;
    const long fewest = *std::min_element(laterOpens.begin(), laterOpens.end());
    EXPECT_LT(fewest * sysconf(_SC_PAGESIZE), 4 * pictureBytes) << fewest << " pages faulted in by the thriftiest open";
#endif
}

// The memory a closed movie freed is not given back while another movie opens, however
// long the opening takes (on a busy machine longer than the quiet the give-back waits
// for): the opening movie's pictures would be fresh memory again. Once it has opened,
// the give-back comes after the quiet; an opening that never ends holds it only so long.
TEST_F(MoviePlayerTest, FreedMemoryIsGivenBackOnlyOnceTheMovieOpeningHasOpened) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the C library's own heap is not in use";
#else
    // Nothing left owed from before.
    quint64 given = HeapReturn::givenBack();
    HeapReturn::movieClosed();
    ASSERT_TRUE(waitUntil([&] { return HeapReturn::givenBack() > given; }));
    given = HeapReturn::givenBack();
    HeapReturn::movieOpening();
    HeapReturn::movieClosed();  // another movie closes meanwhile
    QElapsedTimer opening;
    opening.start();
    while (opening.elapsed() < 3 * HeapReturn::kQuietMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(HeapReturn::givenBack(), given) << "given back while a movie opened";
    HeapReturn::movieOpened();
    EXPECT_TRUE(waitUntil([&] { return HeapReturn::givenBack() > given; }));
    // An opening that never ends (its drive stopped answering) holds the give-back only
    // for a while.
    given = HeapReturn::givenBack();
    HeapReturn::movieOpening();
    HeapReturn::movieClosed();
    EXPECT_TRUE(waitUntil([&] { return HeapReturn::givenBack() > given; }, 3 * HeapReturn::kLongestOpeningMs));
    HeapReturn::movieOpened();
#endif
}

// Movies played one after another leave the program no larger: the threads of every
// player and decoder share a few heaps, and the memory a closed movie freed goes back
// to the system once nothing opens (the size is read after that). When each thread had
// a heap of its own, every movie brought more heaps into use, each keeping free
// pictures at its top. What the shared heaps may keep free at their tops is the most
// the size may still move by.
TEST_F(MoviePlayerTest, MoviesPlayedOneAfterAnotherShareAFewHeapsAndLeaveTheProgramNoLarger) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the C library's own heap is not in use";
#else
    auto residentKiB = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return -1L;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
        return -1L;
    };
    // The heaps the C library has made so far, as its own report lists them.
    auto heaps = [] {
        char* text = nullptr;
        size_t size = 0;
        FILE* report = open_memstream(&text, &size);
        if (!report) return -1;
        malloc_info(0, report);
        std::fclose(report);
        int count = 0;
        for (const char* at = text; (at = std::strstr(at, "<heap nr=")); ++at) ++count;
        std::free(text);
        return count;
    };
    // Heaps made before the first player fixed the policy stay.
    const int heapsBefore = heaps();
    std::vector<long> sizes;
    for (int i = 0; i < 8; ++i) {
        const quint64 givenBack = HeapReturn::givenBack();
        {
            MoviePlayer p;
            openAndWait(p, i % 2 ? MovieFixtures::hdMovie() : MovieFixtures::mp4Movie());
            seekAndWait(p, 1.0);
            p.play();
            ASSERT_TRUE(waitUntil([&] { return p.position() > 1.5 || p.eofReached(); }));
        }
        ASSERT_TRUE(waitUntil([&] { return HeapReturn::givenBack() > givenBack; }));
        sizes.push_back(residentKiB());
    }
    EXPECT_LE(heaps(), std::max(heapsBefore, HeapReturn::kHeaps + 1));  // the main thread's and the shared ones
    // The first movies bring the player's threads and heaps into use.
    const long heldAtTopsKiB = long((HeapReturn::kHeaps + 1) * HeapReturn::kKeptAtTopBytes / 1024);
    EXPECT_LE(sizes.back(), sizes[3] + heldAtTopsKiB) << sizes[3] << " KiB after the fourth movie, " << sizes.back() << " KiB after the eighth";
#endif
}

// The player's tests open players and read headers on the test's thread, as the workers
// that read a movie's facts do; no window is driven here.
const MainThreadCheck::WorkersCalledDirectly playerTests("unit tests of the player's opening and header reading");
