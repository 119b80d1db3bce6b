/*
 * Checks the media reader against the ffmpeg tools. Each fixture's streams, time scale, duration
 * and frame times are compared with what ffprobe reports, through MediaTestSupport. Other tests
 * build small clips with MovieFixtures::make from ffmpeg arguments (the one-second pattern from
 * shortClip, plus tags, subtitles or chapters) and read back format summaries, tag values and
 * chapters. The last tests feed missing, empty, foreign, truncated and locked files and expect the
 * matching MediaError and a message naming the file, and check MediaTime's rounding.
 */
#include "platform/media/MediaFile.h"
#include "tests/platform_media/MediaTestSupport.h"
#include "tests/support/MovieFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace MediaTestSupport;

namespace {

// Answers the first stream of the given codec_type whose disposition is not attached_pic, so a
// cover picture is never taken for the movie's video; an empty object means no such stream, which
// the callers read as no video or no audio.
QJsonObject firstStream(const QJsonObject& probe, const QString& type) {
    for (const QJsonValue& s : probe[QStringLiteral("streams")].toArray())
        if (s[QStringLiteral("codec_type")].toString() == type &&
            s[QStringLiteral("disposition")][QStringLiteral("attached_pic")].toInt() == 0)
            return s.toObject();
    return {};
}

// Each key=value pair becomes ffmpeg's two arguments, so "genre=Drama" gives -metadata
// genre=Drama; the order of the pairs is kept, and MetadataKeysFromContainerTags relies on it to
// match keys by index.
QStringList metadataArgs(const QStringList& pairs) {
    QStringList args;
    for (const QString& p : pairs) args << QStringLiteral("-metadata") << p;
    return args;
}

// Input and encoder arguments for a one-second 160x120 test pattern at 25 fps, encoded as H.264 in
// yuv420p; callers append their own mapping or metadata options, and the output name goes to
// MovieFixtures::make separately.
QStringList shortClip() {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=160x120:rate=25:duration=1"), QStringLiteral("-c:v"),
            QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
}

}  // namespace

// Every fixture agrees with ffprobe on the facts the library stores.
TEST(MediaFile, FactsAgreeWithFfprobe) {
    // audioOnly is in the list so that the no-video branches below are taken: no natural size, and
    // the 600 scale from a missing video time base.
    const QStringList movies{MovieFixtures::movMovie(),    MovieFixtures::mp4Movie(), MovieFixtures::mkvMovie(),
                             MovieFixtures::silentMovie(), MovieFixtures::hdMovie(),  MovieFixtures::audioOnly()};
    for (const QString& path : movies) {
        SCOPED_TRACE(path.toStdString());
        QString message;
        auto movie = MediaFile::open(path, &message);
        ASSERT_TRUE(movie) << message.toStdString();
        const QJsonObject probe = MediaTestSupport::probe(path);
        const QJsonObject video = firstStream(probe, QStringLiteral("video"));
        const QJsonObject audio = firstStream(probe, QStringLiteral("audio"));

        EXPECT_EQ(movie->hasVideo(), !video.isEmpty());
        EXPECT_EQ(movie->hasAudio(), !audio.isEmpty());
        // dataSize must be the file's byte count on disk, not a sum over the streams.
        EXPECT_EQ(movie->dataSize(), QFileInfo(path).size());

        // The time scale rule: the video time base when it is 1/N, else 600.
        const QStringList tb = video[QStringLiteral("time_base")].toString().split(QLatin1Char('/'));
        // A time base of "1/12800" gives 12800; "1001/30000" has two parts but the first is not
        // "1", so 600; an audio-only file has no video time_base, and splitting the empty text
        // gives one empty part, so 600 as well.
        const int32_t expectedScale = (tb.size() == 2 && tb[0] == QLatin1String("1")) ? tb[1].toInt() : 600;
        EXPECT_EQ(movie->timeScale(), expectedScale);

        const double probed = probe[QStringLiteral("format")][QStringLiteral("duration")].toString().toDouble();
        ASSERT_TRUE(movie->hasDuration());
        EXPECT_EQ(movie->duration().scale, movie->timeScale());
        // The tolerance is one unit of the movie's own scale, e.g. 1/12800 s, so the stored
        // duration may differ from ffprobe's by rounding to a unit only.
        EXPECT_NEAR(movie->duration().seconds(), probed, 1.0 / movie->timeScale());

        if (!video.isEmpty()) {
            EXPECT_EQ(movie->naturalSize(),
                      QSizeF(video[QStringLiteral("width")].toInt(), video[QStringLiteral("height")].toInt()));
            // This rate check holds only because every fixture with video is encoded at 25 fps.
            EXPECT_NEAR(movie->nominalFrameRate(), 25.0, 1e-9);
        } else {
            EXPECT_TRUE(movie->naturalSize().isEmpty());
        }
    }
}

// The expected texts show that the summary joins each shown track's text with a trailing space, so
// even the last part ends with one.
TEST(MediaFile, FormatSummariesAreComposedFromTheStreams) {
    auto movie = MediaFile::open(MovieFixtures::movMovie());
    ASSERT_TRUE(movie);
    ASSERT_EQ(movie->tracks().size(), 2u);
    EXPECT_EQ(movie->tracks()[0].mediaType, QStringLiteral("vide"));
    EXPECT_EQ(movie->tracks()[1].mediaType, QStringLiteral("soun"));
    EXPECT_EQ(movie->formatString(), QStringLiteral("H.264, 320 x 240 AAC, Stereo (L R), 44.1 kHz "));
    // Opening again gives the very same text: it is compared with stored records.
    EXPECT_EQ(MediaFile::open(MovieFixtures::movMovie())->formatString(), movie->formatString());

    auto audio = MediaFile::open(MovieFixtures::audioOnly());
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->formatString(), QStringLiteral("AAC, Stereo (L R), 44.1 kHz "));

    // Subtitle tracks are named so that the player can leave them out; a cover
    // picture is no track of the movie's picture and has no summary.
    const QString srt = MovieFixtures::fixtureDir() + QStringLiteral("/cue.srt");
    QFile f(srt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1\n00:00:00,000 --> 00:00:00,500\nHello\n\n");
    f.close();
    // The srt file is input 0 and the pattern from shortClip is input 1, so -map 1:v takes the
    // pattern's video and -map 0:s the subtitles, which -c:s srt keeps as text in the Matroska
    // file.
    const QString subbed = MovieFixtures::make(
        QStringLiteral("subtitled.mkv"),
        QStringList{QStringLiteral("-i"), srt} + shortClip() +
            QStringList{QStringLiteral("-map"), QStringLiteral("1:v"), QStringLiteral("-map"), QStringLiteral("0:s"),
                        QStringLiteral("-c:s"), QStringLiteral("srt")});
    auto withSubs = MediaFile::open(subbed);
    ASSERT_TRUE(withSubs);
    EXPECT_EQ(withSubs->formatString(), QStringLiteral("H.264, 160 x 120 Text Subtitle "));
}

TEST(MediaFile, NaturalSizeAppliesThePixelAspectRatio) {
    // setsar=16/15 marks each stored pixel as 16/15 as wide as it is high.
    const QString path = MovieFixtures::make(
        QStringLiteral("anamorphic.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=720x576:rate=25:duration=1"), QStringLiteral("-vf"), QStringLiteral("setsar=16/15"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    auto movie = MediaFile::open(path);
    ASSERT_TRUE(movie);
    // The shown width is 720 * 16 / 15 = 768, while the height stays 576.
    EXPECT_EQ(movie->naturalSize(), QSizeF(768, 576));
    // The summary keeps the stored 720 x 576, not the shown size.
    EXPECT_EQ(movie->formatString(), QStringLiteral("H.264, 720 x 576 "));
}

// The twelve keys read back from each container the way the ffmpeg tool writes them.
TEST(MediaFile, MetadataKeysFromContainerTags) {
    // pairs[i] is the tag written for keys[i]; the title carries non-ASCII letters so that UTF-8
    // text must come back unchanged.
    const QStringList pairs{QStringLiteral("title=Le Voyage \u00e0 N\u00eemes"), QStringLiteral("artist=An Artist"),
                            QStringLiteral("album=An Album"),  QStringLiteral("author=An Author"),
                            QStringLiteral("comment=A comment"), QStringLiteral("copyright=(c) 2024"),
                            QStringLiteral("description=What happens"), QStringLiteral("director=A Director"),
                            QStringLiteral("genre=Drama"), QStringLiteral("information=Some info"),
                            QStringLiteral("keywords=sea, boat"), QStringLiteral("producer=A Producer")};
    const QStringList keys{QStringLiteral("name"), QStringLiteral("arts"), QStringLiteral("albm"), QStringLiteral("auth"),
                           QStringLiteral("cmmt"), QStringLiteral("cprt"), QStringLiteral("desc"), QStringLiteral("dtor"),
                           QStringLiteral("genr"), QStringLiteral("info"), QStringLiteral("keyw"), QStringLiteral("prod")};
    // The order is checked as well as the content, because the loop below pairs keys[i] with
    // pairs[i].
    ASSERT_EQ(MediaFile::metadataKeys(), keys);
    struct Case {
        const char* name;
        QStringList extra;
    };
    const Case cases[] = {
        {"tagged.mkv", {}},
        // MOV and MP4 keep every key as QuickTime metadata when asked to.
        {"tagged.mov", {QStringLiteral("-movflags"), QStringLiteral("use_metadata_tags")}},
        {"tagged.mp4", {QStringLiteral("-movflags"), QStringLiteral("use_metadata_tags")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto movie = MediaFile::open(MovieFixtures::make(QString::fromLatin1(c.name), shortClip() + metadataArgs(pairs) + c.extra));
        ASSERT_TRUE(movie);
        for (int i = 0; i < keys.size(); ++i) {
            const auto value = movie->metadata(keys[i]);
            ASSERT_TRUE(value.has_value()) << keys[i].toStdString();
            EXPECT_EQ(*value, pairs[i].section(QLatin1Char('='), 1)) << keys[i].toStdString();
        }
    }
    // iTunes-style MP4 tags (the muxer's default) still give the common ones.
    auto plain = MediaFile::open(MovieFixtures::make(QStringLiteral("itunes.mp4"), shortClip() + metadataArgs(pairs)));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->metadata(QStringLiteral("name")).value_or(QString()), QStringLiteral("Le Voyage \u00e0 N\u00eemes"));
    EXPECT_EQ(plain->metadata(QStringLiteral("genr")).value_or(QString()), QStringLiteral("Drama"));
    EXPECT_EQ(plain->metadata(QStringLiteral("keyw")).value_or(QString()), QStringLiteral("sea, boat"));
}

TEST(MediaFile, MissingOrEmptyMetadataIsNothing) {
    auto bare = MediaFile::open(MovieFixtures::mp4Movie());
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->metadata(QStringLiteral("name")).has_value());
    // A key outside metadataKeys, such as "zzzz", is no value as well.
    EXPECT_FALSE(bare->metadata(QStringLiteral("zzzz")).has_value());
    // The title is written empty next to a filled genre, so the test shows that only the empty
    // value is dropped, not the tags as a whole.
    auto empty = MediaFile::open(MovieFixtures::make(QStringLiteral("empty_title.mkv"),
                                                     shortClip() + metadataArgs({QStringLiteral("title="), QStringLiteral("genre=Jazz")})));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->metadata(QStringLiteral("name")).has_value());
    EXPECT_EQ(empty->metadata(QStringLiteral("genr")).value_or(QString()), QStringLiteral("Jazz"));
}

TEST(MediaFile, ChaptersWithNamesAndStarts) {
    const QString meta = MovieFixtures::fixtureDir() + QStringLiteral("/chapters.txt");
    QFile f(meta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A chapter file in ffmpeg's metadata format with a millisecond time base; the second title
    // holds a UTF-8 é as raw bytes.
    f.write(";FFMETADATA1\n"
            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1200\ntitle=Opening\n"
            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1200\nEND=2000\ntitle=Caf\xc3\xa9 scene\n");
    f.close();
    for (const char* name : {"chapters.mp4", "chapters.mkv"}) {
        SCOPED_TRACE(name);
        // -map 0 keeps only the pattern's streams from input 0, while -map_chapters 1 takes the
        // chapters from the metadata file.
        auto movie = MediaFile::open(MovieFixtures::make(
            QString::fromLatin1(name), {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                        QStringLiteral("testsrc2=size=160x120:rate=25:duration=2"), QStringLiteral("-i"),
                                        meta, QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map_chapters"),
                                        QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                        QStringLiteral("-preset"), QStringLiteral("ultrafast")}));
        ASSERT_TRUE(movie);
        const auto& chapters = movie->chapters();
        ASSERT_EQ(chapters.size(), 2u);
        EXPECT_EQ(chapters[0].name, QStringLiteral("Opening"));
        EXPECT_EQ(chapters[1].name, QStringLiteral("Caf\u00e9 scene"));
        EXPECT_EQ(chapters[0].start.value, 0);
        // Chapter starts come in the movie's time scale, not the chapter file's milliseconds.
        EXPECT_EQ(chapters[1].start.scale, movie->timeScale());
        // START=1200 at 1/1000 is 1.2 s; the tolerance of 1 ms allows for rounding into the
        // movie's scale.
        EXPECT_NEAR(chapters[1].start.seconds(), 1.2, 1e-3);
        // MP4 chapters live in a text track; it is not one of the movie's tracks to show.
        EXPECT_EQ(movie->formatString(), QStringLiteral("H.264, 160 x 120 "));
    }
}

TEST(MediaFile, VideoFrameTimesMatchThePackets) {
    for (const QString& path : {MovieFixtures::mp4Movie(), MovieFixtures::mkvMovie()}) {
        SCOPED_TRACE(path.toStdString());
        auto movie = MediaFile::open(path);
        ASSERT_TRUE(movie);
        // Both lists are in presentation order: videoPacketTimes sorts ffprobe's packet times.
        const std::vector<int64_t> times = movie->videoFrameTimes();
        const QList<qint64> probed = videoPacketTimes(path);
        ASSERT_EQ(times.size(), size_t(probed.size()));
        EXPECT_EQ(times.size(), 75u);  // 3 s at 25 fps
        // Both stream time base and movie scale are 1/N here, so the values match 1:1.
        for (size_t i = 0; i < times.size(); ++i) ASSERT_EQ(times[i], probed[int(i)]) << i;
        // A flag that is already set when the scan starts makes it give up and answer an empty
        // list.
        std::atomic_bool cancelled{true};
        EXPECT_TRUE(movie->videoFrameTimes(&cancelled).empty());
    }
    // A file with no video stream answers an empty list rather than failing.
    EXPECT_TRUE(MediaFile::open(MovieFixtures::audioOnly())->videoFrameTimes().empty());
}

// Broken and foreign files are refused with a reason, never a crash.
TEST(MediaFile, BadInputIsRefusedWithAReason) {
    QTemporaryDir dir;
    // The QFile goes out of scope when the lambda returns, which closes it, so the bytes are on
    // disk before MediaFile::open reads the file.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QByteArray noise(64 * 1024, '\0');
    // A fixed seed gives the same 64 KiB of noise on every run, so a failure can be repeated.
    QRandomGenerator rng(42);
    for (char& c : noise) c = char(rng.generate() & 0xff);
    QFile good(MovieFixtures::mp4Movie());
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray movie = good.readAll();
    // A directory with a movie's name reaches the IsFolder case instead of NotFound.
    QDir().mkpath(dir.filePath(QStringLiteral("folder.mov")));

    struct Case {
        QString path;
        MediaError error;
    };
    // Files that exist but are empty get their own Empty error; noise, text, subtitles and a
    // truncated MP4 are all NotAMovie, whatever their extension says.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing.mov")), MediaError::NotFound},
        {dir.filePath(QStringLiteral("folder.mov")), MediaError::IsFolder},
        {write(QStringLiteral("zero.mov"), {}), MediaError::Empty},
        {write(QStringLiteral("random.mov"), noise), MediaError::NotAMovie},
        {write(QStringLiteral("random.mp4"), noise), MediaError::NotAMovie},
        {write(QStringLiteral("random.mkv"), noise), MediaError::NotAMovie},
        {write(QStringLiteral("text \"quoted\" \u00e9t\u00e9.mov"), "just some words\n"), MediaError::NotAMovie},
        {write(QStringLiteral("subtitles.mkv"), "1\n00:00:00,000 --> 00:00:01,000\nHi\n\n"), MediaError::NotAMovie},
        // An MP4 cut before its index (ffmpeg writes the index at the end).
        {write(QStringLiteral("truncated.mp4"), movie.left(movie.size() / 2)), MediaError::NotAMovie},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString message;
        MediaError error = MediaError::None;
        EXPECT_FALSE(MediaFile::open(c.path, &message, &error));
        // The errors are compared as ints so that a mismatch prints as numbers.
        EXPECT_EQ(int(error), int(c.error));
        // The message must name the file by its last path component, here including quotes and
        // accented letters.
        EXPECT_TRUE(message.contains(QFileInfo(c.path).fileName())) << message.toStdString();
    }
}

TEST(MediaFile, UnreadableFileIsRefused) {
    // The superuser can read a file whatever its permissions, so the case could not fail there.
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("locked.mp4"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), path));
    // An empty permission set removes every right: the file is still found but cannot be read,
    // hence Unreadable and not NotFound.
    QFile::setPermissions(path, QFileDevice::Permissions());
    MediaError error = MediaError::None;
    QString message;
    EXPECT_FALSE(MediaFile::open(path, &message, &error));
    EXPECT_EQ(int(error), int(MediaError::Unreadable));
}

TEST(MediaTime, ConversionRoundsToTheNearestUnit) {
    // 5999/600 s is 9.99833 s, i.e. 9998.33 ms, which rounds to 9998.
    EXPECT_EQ((MediaTime{5999, 600}.convertedTo(1000)), (MediaTime{9998, 1000}));
    // 1/3 s is 0.667 halves, which rounds to 1.
    EXPECT_EQ((MediaTime{1, 3}.convertedTo(2)), (MediaTime{1, 2}));
    // -1/3 s rounds to -1 half, as far from zero as the positive case.
    EXPECT_EQ((MediaTime{-1, 3}.convertedTo(2)), (MediaTime{-1, 2}));
    // Ten hours at 1/90000 to nanoseconds does not overflow.
    EXPECT_EQ((MediaTime{3240000000LL, 90000}.convertedTo(1000000000)).value, 36000000000000LL);
    // 1.5 s at scale 600 is 900 units.
    EXPECT_EQ(MediaTime::fromSeconds(1.5, 600), (MediaTime{900, 600}));
}
