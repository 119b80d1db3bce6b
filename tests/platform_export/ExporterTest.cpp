#include "platform/export/ExportSettings.h"
#include "platform/export/FrameOverlay.h"
#include "platform/export/MovieExporter.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/WildMovieFixtures.h"
#include "platform/Plist.h"
#include "tests/platform_export/Probe.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

ExportSettings smallH264(const QString& container) {
    ExportSettings s;
    s.container = container;
    s.maxWidth = 160;
    s.maxHeight = 120;
    s.profile = QStringLiteral("main");
    s.level = QStringLiteral("3.1");
    s.speed = QStringLiteral("veryfast");
    s.audioBitRate = 96;
    return s;
}

TEST(ExportSettings, RoundTripsThroughData) {
    ExportSettings s = smallH264(QStringLiteral("m4v"));
    s.cabac = false;
    s.maxFrameRate = 29.97;
    s.videoBitRate = 700;
    s.audioCodec = QStringLiteral("pcm_s16le");
    const auto back = ExportSettings::fromData(s.toData());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, s);
}

TEST(ExportSettings, RefusesWhatItCannotWrite) {
    const auto withKey = [](const char* key, const Value& v) {
        Value d = ExportSettings().toValue();
        d.set(QString::fromLatin1(key), v);
        return Plist::toXml(d);
    };
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"not a property list", QByteArray("garbage")},
        {"an array", Plist::toXml(Value::array({1, 2}))},
        {"unknown container", withKey("container", "avi")},
        {"container of wrong type", withKey("container", 3)},
        {"unknown video codec", withKey("videoCodec", "vp9")},
        {"unknown audio codec", withKey("audioCodec", "mp3")},
        {"negative width", withKey("maxWidth", -10)},
        {"quality out of range", withKey("quality", 99)},
        {"frame rate not a number", withKey("maxFrameRate", std::nan(""))},
        {"three channels", withKey("audioChannels", 3)},
    };
    for (const auto& [what, data] : cases) EXPECT_FALSE(ExportSettings::fromData(data).has_value()) << what;
    EXPECT_TRUE(ExportSettings::fromData(withKey("audioChannels", 1)).has_value());
}

TEST(ExportSettings, FitsThePictureIntoTheBox) {
    struct Case {
        QSize source, box, expected;
    };
    const Case cases[] = {
        {{1920, 1080}, {960, 540}, {960, 540}},
        {{320, 240}, {1280, 720}, {320, 240}},   // never enlarged
        {{720, 480}, {480, 272}, {408, 272}},
        {{1920, 800}, {1280, 720}, {1280, 534}},  // even numbers
        {{853, 480}, {0, 0}, {854, 480}},        // no box: the source, made even
    };
    for (const Case& c : cases) {
        ExportSettings s;
        s.maxWidth = c.box.width();
        s.maxHeight = c.box.height();
        EXPECT_EQ(s.outputSize(c.source), c.expected) << c.source.width() << "x" << c.source.height();
    }
}

TEST(FrameOverlay, BlendsOnlyWhereThePictureIsVisible) {
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(QRect(10, 30, 20, 10), QColor(255, 255, 255, 255));
    const FrameOverlay overlay(image, QSize(64, 48), false, false);
    EXPECT_EQ(overlay.box(), QRect(10, 30, 20, 10));
    const FrameOverlay::Planes planes = overlay.unpack();

    AVFrame* f = av_frame_alloc();
    f->width = 64;
    f->height = 48;
    f->format = 0;  // yuv420p
    ASSERT_GE(av_frame_get_buffer(f, 0), 0);
    for (int y = 0; y < 48; ++y) memset(f->data[0] + y * f->linesize[0], 16, 64);
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < 24; ++y) memset(f->data[p] + y * f->linesize[p], 128, 32);
    FrameOverlay::blend(planes, f);
    EXPECT_EQ(f->data[0][35 * f->linesize[0] + 15], 235);  // white, limited range
    EXPECT_EQ(f->data[0][35 * f->linesize[0] + 40], 16);   // beside it: untouched
    EXPECT_EQ(f->data[0][10 * f->linesize[0] + 15], 16);   // above it: untouched
    EXPECT_EQ(f->data[1][17 * f->linesize[1] + 7], 128);   // white has no colour
    av_frame_free(&f);

    QImage empty(64, 48, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    EXPECT_TRUE(FrameOverlay(empty, QSize(64, 48), false, false).isEmpty());
}

class ExporterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString out(const QString& name) const { return dir.filePath(name); }
    // The movie at `source` exported small into `name` here.
    MovieExporter::Result exportSmall(const QString& source, const QString& name) const {
        MovieExporter e;
        QString error;
        if (!e.open(source, &error)) return {MovieExporter::Status::Failed, QStringLiteral("not opened: ") + error};
        e.setSettings(smallH264(QStringLiteral("mov")));
        return e.exportTo(out(name));
    }
};

TEST_F(ExporterTest, RefusesFilesThatAreNoMovies) {
    QFile text(out("notes.mov"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a movie");
    text.close();
    MovieExporter e;
    QString error;
    EXPECT_FALSE(e.open(text.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(e.open(MovieFixtures::audioOnly(), &error));
    EXPECT_FALSE(e.open(out("missing.mov"), &error));
    ASSERT_TRUE(e.open(MovieFixtures::mp4Movie(), &error)) << error.toStdString();
    EXPECT_EQ(e.naturalSize(), QSize(320, 240));
    EXPECT_NEAR(e.durationSeconds(), 3.0, 0.1);
}

TEST_F(ExporterTest, EncodesWithChaptersMetadataAndOverlay) {
    MovieExporter e;
    ASSERT_TRUE(e.open(MovieFixtures::mp4Movie()));
    e.setSettings(smallH264(QStringLiteral("m4v")));
    EXPECT_EQ(e.outputSize(), QSize(160, 120));
    QImage band(320, 240, QImage::Format_ARGB32);
    band.fill(Qt::transparent);
    QPainter(&band).fillRect(QRect(0, 200, 320, 30), Qt::white);
    e.addOverlay(0.5, 1.5, band);
    e.setMetadata({{"com.apple.quicktime.genre", QStringLiteral("Drama")},
                   {"com.apple.quicktime.software", QStringLiteral("Encoded by test")}});
    e.setChapters({{QStringLiteral("Start"), 0, 600}, {QStringLiteral("Later"), 1500, 600}});
    int endPhases = 0;
    std::vector<double> fractions;
    e.setEndPhaseHandler([&] { ++endPhases; });
    e.setProgressHandler([&](double f) {
        fractions.push_back(f);
        return true;
    });
    const auto r = e.exportTo(out("a.m4v"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(endPhases, 1);
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.front(), 0.0);
    EXPECT_EQ(fractions.back(), 1.0);

    const QJsonObject p = Probe::movie(out("a.m4v"));
    EXPECT_EQ(p["format"].toObject()["tags"].toObject()["major_brand"].toString().trimmed(), "M4V");
    const QJsonObject v = Probe::firstStream(p, "video");
    EXPECT_EQ(v["codec_name"].toString(), "h264");
    EXPECT_EQ(v["profile"].toString(), "Main");
    EXPECT_EQ(v["level"].toInt(), 31);
    EXPECT_EQ(v["width"].toInt(), 160);
    EXPECT_EQ(v["height"].toInt(), 120);
    EXPECT_EQ(Probe::firstStream(p, "audio")["codec_name"].toString(), "aac");
    EXPECT_EQ(Probe::streamCount(p, "subtitle"), 0);
    EXPECT_NEAR(Probe::duration(p), 3.0, 0.15);
    EXPECT_EQ(Probe::tag(p, "com.apple.quicktime.genre"), "Drama");
    const QJsonArray chapters = p["chapters"].toArray();
    ASSERT_EQ(chapters.size(), 2);
    EXPECT_NEAR(chapters[1].toObject()["start_time"].toString().toDouble(), 2.5, 0.01);
    EXPECT_EQ(chapters[1].toObject()["tags"].toObject()["title"].toString(), "Later");

    // The band differs from the source while the overlay shows, and only there.
    const QSize s(160, 120);
    const QByteArray src1 = Probe::grayFrame(MovieFixtures::mp4Movie(), 1.0, s);
    const QByteArray res1 = Probe::grayFrame(out("a.m4v"), 1.0, s);
    const QByteArray src2 = Probe::grayFrame(MovieFixtures::mp4Movie(), 2.2, s);
    const QByteArray res2 = Probe::grayFrame(out("a.m4v"), 2.2, s);
    EXPECT_GT(Probe::difference(src1, res1, s, 102, 113), 40);
    EXPECT_LT(Probe::difference(src1, res1, s, 0, 95), 8);
    EXPECT_LT(Probe::difference(src2, res2, s, 102, 113), 8);
}

TEST_F(ExporterTest, CancelAndFailureLeaveNoFile) {
    MovieExporter e;
    ASSERT_TRUE(e.open(MovieFixtures::mp4Movie()));
    e.setSettings(smallH264(QStringLiteral("mov")));
    e.setProgressHandler([](double f) { return f < 0.2; });
    EXPECT_EQ(e.exportTo(out("c.mov")).status, MovieExporter::Status::Cancelled);
    EXPECT_FALSE(QFile::exists(out("c.mov")));

    std::atomic_bool stop{true};
    e.setProgressHandler({});
    e.setAbortFlag(&stop);
    EXPECT_EQ(e.exportTo(out("d.mov")).status, MovieExporter::Status::Cancelled);
    EXPECT_FALSE(QFile::exists(out("d.mov")));
    e.setAbortFlag(nullptr);

    const auto r = e.exportTo(out("no/such/folder/e.mov"));
    EXPECT_EQ(r.status, MovieExporter::Status::Failed);
    EXPECT_FALSE(r.error.isEmpty());

    ExportSettings hw = smallH264(QStringLiteral("mov"));
    hw.hardware = true;
    e.setSettings(hw);
    EXPECT_EQ(e.exportTo(out("f.mov")).status, MovieExporter::Status::Failed);
    EXPECT_FALSE(QFile::exists(out("f.mov")));
}

TEST_F(ExporterTest, RewritesMatroskaAsQuickTime) {
    MovieExporter e;
    ASSERT_TRUE(e.open(MovieFixtures::mkvMovie()));
    const auto r = e.rewriteTo(out("m.mov"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QJsonObject p = Probe::movie(out("m.mov"));
    EXPECT_TRUE(p["format"].toObject()["format_name"].toString().contains("mov"));
    EXPECT_EQ(p["format"].toObject()["tags"].toObject()["major_brand"].toString().trimmed(), "qt");
    EXPECT_EQ(Probe::firstStream(p, "video")["codec_name"].toString(), "h264");
    EXPECT_EQ(Probe::firstStream(p, "audio")["codec_name"].toString(), "aac");
    EXPECT_EQ(Probe::firstStream(p, "video")["width"].toInt(), 320);
    EXPECT_NEAR(Probe::duration(p), 3.0, 0.15);
}

// A movie cut part-way (a copy or download that stopped) reads up to its cut like a
// shorter one; the export must not pass the shorter movie off as the whole one. Each
// container that states its length (or the size of its last packet) is judged by it,
// and the same movies whole convert to their full length.
TEST_F(ExporterTest, SourceCutShortFailsWithHowFarItWasRead) {
    for (const QString& format : WildMovieFixtures::tenSecondFormats()) {
        SCOPED_TRACE(format.toStdString());
        MovieExporter whole;
        ASSERT_TRUE(whole.open(WildMovieFixtures::tenSeconds(format)));
        whole.setSettings(smallH264(QStringLiteral("mov")));
        const auto done = whole.exportTo(out("whole-" + format + ".mov"));
        ASSERT_TRUE(done.ok()) << done.error.toStdString();
        EXPECT_NEAR(Probe::duration(Probe::movie(out("whole-" + format + ".mov"))), 10.0, 0.3);

        MovieExporter cut;
        ASSERT_TRUE(cut.open(WildMovieFixtures::tenSecondsCutInHalf(format)));
        cut.setSettings(smallH264(QStringLiteral("mov")));
        const auto r = cut.exportTo(out("cut-" + format + ".mov"));
        EXPECT_EQ(r.status, MovieExporter::Status::Failed);
        EXPECT_EQ(r.source, MovieExporter::SourceRead::EndedEarly) << r.error.toStdString();
        EXPECT_GT(r.reachedSeconds, 3.0);
        EXPECT_LT(r.reachedSeconds, 7.0);
        // An MPEG program stream states no length: its cut shows in its last packet only.
        if (format == "mpg") EXPECT_EQ(r.statedSeconds, 0.0);
        else EXPECT_NEAR(r.statedSeconds, 10.0, 0.2);
        EXPECT_FALSE(QFile::exists(out("cut-" + format + ".mov")));
    }
    // Copied rather than encoded, the cut is found the same way.
    MovieExporter copy;
    ASSERT_TRUE(copy.open(WildMovieFixtures::tenSecondsCutInHalf("mkv")));
    const auto r = copy.rewriteTo(out("cut-copy.mov"));
    EXPECT_EQ(r.source, MovieExporter::SourceRead::EndedEarly) << r.error.toStdString();
    EXPECT_EQ(r.status, MovieExporter::Status::Failed);
    EXPECT_NEAR(r.statedSeconds, 10.0, 0.2);
    EXPECT_FALSE(QFile::exists(out("cut-copy.mov")));
}

// Whole movies whose stated length is a little off, or states far more than they hold as
// some cameras and broadcasts write it, are not taken for cut ones.
TEST_F(ExporterTest, WholeMoviesAreNotTakenForCutOnes) {
    for (const QString& path : {MovieFixtures::movMovie(), MovieFixtures::mkvMovie(), MovieFixtures::silentMovie(),
                                WildMovieFixtures::mpegPs(), WildMovieFixtures::mpeg2Ts(),
                                WildMovieFixtures::fragmentedBroadcast(), WildMovieFixtures::fragmentedPlaceholder()}) {
        SCOPED_TRACE(path.toStdString());
        MovieExporter e;
        ASSERT_TRUE(e.open(path));
        e.setSettings(smallH264(QStringLiteral("mov")));
        const auto r = e.exportTo(out("whole.mov"));
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.source, MovieExporter::SourceRead::Whole);
        QFile::remove(out("whole.mov"));
    }
}

// The length an MP4 or QuickTime movie states is the length it plays, which the media in
// the file may exceed: an edit list hides what a trim without re-encoding keeps before its
// start, B-frames delay the first picture, AAC begins with priming, the sound may outlast
// the picture, and a fragmented movie may state a placeholder. None of these whole movies
// is taken for a cut one; each converts to the length it plays.
TEST_F(ExporterTest, WholeMp4AndQuickTimeConvertToTheLengthTheyPlay) {
    for (const auto& movie : WildMovieFixtures::wholeMp4AndQuickTime()) {
        SCOPED_TRACE(movie.what);
        const auto r = exportSmall(movie.path, "whole.mov");
        EXPECT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.source, MovieExporter::SourceRead::Whole);
        EXPECT_NEAR(Probe::duration(Probe::movie(out("whole.mov"))), movie.seconds, 0.3);
        QFile::remove(out("whole.mov"));
    }
}

// An MP4 cut part-way fails where it states its length: in its sample tables, or, when
// fragmented, in a movie extends header or an index of its fragments, as long as the cut
// shows (the file stops inside a box or short of what its index covers). Where it
// cannot be told from a whole file, the shorter movie it holds is converted, as it is for
// an MPEG program stream cut where one of its packs ends.
TEST_F(ExporterTest, CutMp4FailsWhereItStatesItsLength) {
    for (const auto& movie : WildMovieFixtures::cutMovies()) {
        SCOPED_TRACE(movie.what);
        const auto r = exportSmall(movie.path, "cut.mov");
        if (movie.stated == 0) {
            EXPECT_TRUE(r.ok()) << r.error.toStdString();
            const double seconds = Probe::duration(Probe::movie(out("cut.mov")));
            EXPECT_GT(seconds, 2.0);
            EXPECT_LT(seconds, 8.0);
        } else {
            EXPECT_EQ(r.status, MovieExporter::Status::Failed);
            EXPECT_EQ(r.source, MovieExporter::SourceRead::EndedEarly) << r.error.toStdString();
            EXPECT_GT(r.reachedSeconds, 0.5);
            EXPECT_LT(r.reachedSeconds, 8.0);
            if (movie.stated < 0) {
                EXPECT_EQ(r.statedSeconds, 0.0);
            }
            if (movie.stated > 0) {
                EXPECT_NEAR(r.statedSeconds, movie.stated, 0.2);
            }
            EXPECT_FALSE(QFile::exists(out("cut.mov")));
        }
        QFile::remove(out("cut.mov"));
    }
}

}  // namespace
