/*
 * These tests drive the conversion program's job runner inside the test process through
 * JobFixture::run(). run() takes the program's arguments (a job list or a Matroska movie, then a
 * destination) and records the outcome, every posted message and the destination actually used.
 * Each test builds a job dictionary with job(), writes it with writeJob(), runs it, then checks
 * the message sequence and objects, the files left in the destination folder, and the written
 * movie as Probe reads it. An optional callback sees each message as it is posted, so a test can
 * write a cancel marker or call quitAction() at a chosen point.
 */
#include "converter/ChapterAndMetadata.h"
#include "platform/export/ExportSettings.h"
#include "tests/converter/JobFixture.h"
#include "platform/media/MediaFile.h"
#include "tests/support/MovieFixtures.h"
#include "tests/platform_export/Probe.h"
#include "subtitles/SubtitleAttributes.h"
#include "tests/support/MainThreadCheck.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>

#include <sys/mount.h>

using Outcome = MarquetideHelperAppDelegate::Outcome;

namespace {

// Adds kQuick, the preset index used by every job here that only needs a fast, successful
// conversion.
class ConversionRun : public JobFixture {
protected:
    // The web-small preset keeps the 320 × 240 fixtures at their size and is quick.
    static constexpr int kQuick = 15;
};

// Every case must end as Outcome::Invalid with a non-zero exit status and exactly one
// ZTREEL_INVALIDMOVIE message whose object is "<error code>-<job path>", and must not create the
// "out" folder.
TEST_F(ConversionRun, RefusesBadJobsWithTheirErrorCode) {
    QFile garbage(path("garbage.plist"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // An unterminated dict, so the file exists but cannot be parsed, which gives
    // ZTREEL_ERR_NOINFOR rather than ZTREEL_ERR_SOURCE.
    garbage.write("<?xml version=\"1.0\"?><plist><dict><key>a</key>");
    garbage.close();
    QFile text(path("notes.mov"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a movie");
    text.close();
    // The same text under a .mkv name sends it down the direct Matroska path, where the unreadable
    // content must give ZTREEL_ERR_MOVOEPN.
    ASSERT_TRUE(QFile::copy(text.fileName(), path("x.mkv")));
    const QString movie = MovieFixtures::mp4Movie();
    // Index 18 is given settings data and a manufacturer, but the missing "subtype" key alone must
    // be enough to refuse it.
    Value custom = job(movie, 18);
    custom.set(QStringLiteral("setting"), ExportSettings().toData());
    custom.set(QStringLiteral("manufacturer"), 0x6170706C);  // 'appl', no "subtype"
    // Index 19 has both subtype and manufacturer, so here only the unreadable "setting" bytes
    // cause the refusal.
    Value badSetting = job(movie, 19);
    badSetting.set(QStringLiteral("setting"), QByteArray("junk"));
    badSetting.set(QStringLiteral("subtype"), 0x4D6F6F56);
    badSetting.set(QStringLiteral("manufacturer"), 0x6170706C);
    Value indexAsText = job(movie, 0);
    // The index is stored as text rather than an integer and must be refused, not converted to 13.
    indexAsText.set(QStringLiteral("exportIndex"), QStringLiteral("13"));

    struct Case {
        const char* what;
        QStringList arguments;
        QString code;
    };
    // The destination sits in "out" so that every case can check that no folder was created.
    const QString dest = path("out/result.mov");
    const std::vector<Case> cases = {
        {"no arguments", {}, QStringLiteral("ZTREEL_ERR_NOPARAMETERS")},
        {"one argument", {path("a.plist")}, QStringLiteral("ZTREEL_ERR_NOPARAMETERS")},
        {"empty destination", {writeJob("e.plist", job(movie, kQuick)), QString("")}, QStringLiteral("ZTREEL_ERR_FATAL")},
        {"missing job list", {path("missing.plist"), dest}, QStringLiteral("ZTREEL_ERR_SOURCE")},
        {"missing Matroska movie", {path("missing.MKV"), dest}, QStringLiteral("ZTREEL_ERR_SOURCE")},
        {"damaged job list", {garbage.fileName(), dest}, QStringLiteral("ZTREEL_ERR_NOINFOR")},
        {"job list not a dictionary", {writeJob("arr.plist", Value::array({1})), dest}, QStringLiteral("ZTREEL_ERR_NOINFOR")},
        {"job list is a folder", {dir.path(), dest}, QStringLiteral("ZTREEL_ERR_NOINFOR")},
        {"preset without settings", {writeJob("p12.plist", job(movie, 12)), dest}, QStringLiteral("ZTREEL_ERR_NOSETTING")},
        {"preset above the table", {writeJob("p29.plist", job(movie, 29)), dest}, QStringLiteral("ZTREEL_ERR_NOSETTING")},
        {"index of the wrong type", {writeJob("ptext.plist", indexAsText), dest}, QStringLiteral("ZTREEL_ERR_NOSETTING")},
        {"custom settings without subtype", {writeJob("c18.plist", custom), dest}, QStringLiteral("ZTREEL_ERR_NOSETTING")},
        {"custom settings unreadable", {writeJob("c19.plist", badSetting), dest}, QStringLiteral("ZTREEL_ERR_NOSETTING")},
        {"missing source", {writeJob("ms.plist", job(path("gone.mov"), kQuick)), dest}, QStringLiteral("ZTREEL_ERR_MOVOEPN")},
        {"source not a movie", {writeJob("nm.plist", job(text.fileName(), kQuick)), dest}, QStringLiteral("ZTREEL_ERR_MOVOEPN")},
        {"source without video", {writeJob("av.plist", job(MovieFixtures::audioOnly(), kQuick)), dest},
         QStringLiteral("ZTREEL_ERR_MOVOEPN")},
        {"Matroska name on a text file", {path("x.mkv"), dest}, QStringLiteral("ZTREEL_ERR_MOVOEPN")},
    };
    for (const Case& c : cases) {
        const Recorded r = run(c.arguments);
        EXPECT_EQ(r.outcome, Outcome::Invalid) << c.what;
        EXPECT_NE(MarquetideHelperAppDelegate::exitStatus(r.outcome), 0) << c.what;
        ASSERT_EQ(r.messages.size(), 1u) << c.what;
        EXPECT_EQ(r.messages[0].name, "ZTREEL_INVALIDMOVIE") << c.what;
        // With fewer than two arguments there is no job path, so the object ends at the dash: "no
        // arguments" and "one argument" both expect "ZTREEL_ERR_NOPARAMETERS-". In "empty
        // destination" the job path is still the first argument.
        const QString jobPath = c.arguments.size() >= 2 ? c.arguments[0] : QString();
        EXPECT_EQ(r.messages[0].object, c.code + "-" + jobPath) << c.what;
        EXPECT_FALSE(QFileInfo::exists(path("out"))) << c.what;
    }
}

TEST_F(ConversionRun, WritesChaptersAndMetadataAtTheSourcesTimeScale) {
    // The .mov fixture's time scale is not 600, so a chapter time read in the wrong
    // scale lands far from where it belongs.
    const QString movie = MovieFixtures::movMovie();
    // Chapter times in the job are in the source's own time units, so the scale is read from the
    // file itself.
    const int32_t scale = MediaFile::open(movie)->timeScale();
    ASSERT_NE(scale, 600);
    Value j = job(movie, kQuick);
    j.set(QStringLiteral("meta"), Value::dict({{QStringLiteral("kQTMetaDataCommonKeyGenre"), QStringLiteral("Drama")},
                                               {QStringLiteral("kQTMetaDataCommonKeyDisplayName"), QStringLiteral("Holiday")}}));
    // scale * 3 / 2 is 1.5 seconds at any scale (1500 at a scale of 1000), and scale * 60 is 60
    // seconds, far past the end.
    j.set(QStringLiteral("chapters"),
          Value::array({Value::dict({{QStringLiteral("title"), QStringLiteral("Arrival")}, {QStringLiteral("time"), 0}}),
                        Value::dict({{QStringLiteral("title"), QStringLiteral("Beach")},
                                     {QStringLiteral("time"), Value::integer(int64_t(scale) * 3 / 2)}}),
                        // After the 3-second movie's end: left out, the movie keeps its length.
                        Value::dict({{QStringLiteral("title"), QStringLiteral("Credits")},
                                     {QStringLiteral("time"), Value::integer(int64_t(scale) * 60)}})}));
    const QString jobPath = writeJob("Holiday.mov.plist", j);
    const QString dest = path("Movies/Holiday.mov");

    const Recorded r = run({jobPath, dest});
    // On failure, the names of the posted messages are printed to show where the run stopped.
    ASSERT_EQ(r.outcome, Outcome::Completed) << r.names().join(' ').toStdString();
    // A job without text attributes burns nothing in (it would be small black
    // unstyled text); the blank subtitle is drawn only for jobs that have them.
    EXPECT_EQ(r.steps().join(' '),
              "ZTREEL_READINGMOVIE ZTREEL_CONVERTING ZTREEL_ADDMETADATA ZTREEL_ADDCHAPTER ZTREEL_ENDOFCONVERT");
    EXPECT_EQ(r.objectOf("ZTREEL_READINGMOVIE"), "100");
    EXPECT_EQ(r.objectOf("ZTREEL_ADDMETADATA"), jobPath);
    EXPECT_EQ(r.objectOf("ZTREEL_ADDCHAPTER"), jobPath);
    // The completion object is "<job path>::<destination>".
    EXPECT_EQ(r.objectOf("ZTREEL_ENDOFCONVERT"), jobPath + "::" + dest);
    // Progress: "<percent>-<time>", the first at 0 % with no time yet.
    const auto firstProgress = std::find_if(r.messages.begin(), r.messages.end(), [](const auto& m) {
        return m.name == "ZTREEL_CONVERTING" && m.object != "0";
    });
    ASSERT_NE(firstProgress, r.messages.end());
    EXPECT_EQ(firstProgress->object, "0.000000-");
    EXPECT_EQ(r.messages.back().name, "ZTREEL_ENDOFCONVERT");

    // The job list stays for the main program; no marker is left.
    EXPECT_TRUE(QFile::exists(jobPath));
    // Only the movie is in the folder: no cancel marker and no partial file.
    EXPECT_EQ(files("Movies"), QStringList({"Holiday.mov"}));

    const QJsonObject p = Probe::movie(dest);
    const QJsonArray chapters = p["chapters"].toArray();
    // Two chapters, not three: "Credits" at 60 seconds is past the end and is dropped. Chapter 0
    // is expected at 0.0 s and "Beach" at 1.5 s.
    ASSERT_EQ(chapters.size(), 2);
    EXPECT_NEAR(chapters[0].toObject()["start_time"].toString().toDouble(), 0.0, 0.01);
    EXPECT_NEAR(chapters[1].toObject()["start_time"].toString().toDouble(), 1.5, 0.01);
    EXPECT_EQ(chapters[1].toObject()["tags"].toObject()["title"].toString(), "Beach");
    EXPECT_EQ(Probe::tag(p, "com.apple.quicktime.genre"), "Drama");
    EXPECT_EQ(Probe::tag(p, "com.apple.quicktime.displayname"), "Holiday");
    // When metadata is written, the software tag carries ChapterAndMetadata::softwareText().
    EXPECT_EQ(Probe::tag(p, "com.apple.quicktime.software"), ChapterAndMetadata::softwareText());
    EXPECT_EQ(Probe::streamCount(p, "subtitle"), 0);
    // The duration stays near 3 seconds rather than stretching to the dropped chapter.
    EXPECT_NEAR(Probe::duration(p), 3.0, 0.15);
}

TEST_F(ConversionRun, BurnsSubtitlesInWhileTheyShow) {
    const QString movie = MovieFixtures::mp4Movie();
    const int32_t scale = MediaFile::open(movie)->timeScale();
    // Bold white text with a black shadow of blur radius 3, archived through SubtitleAttributes as
    // the job's "fontAttributes".
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    Shadow shadow;
    shadow.color = Qt::black;
    shadow.blurRadius = 3;
    Value j = job(movie, kQuick);
    j.set(QStringLiteral("fontAttributes"),
          SubtitleAttributes::archive(SubtitleAttributes::make(font, Qt::white, shadow)));
    // The subtitle shows from scale / 2 to scale * 3 / 2, that is from 0.5 to 1.5 seconds. A frame
    // at 1.0 s falls inside it and one at 2.2 s falls after it.
    j.set(QStringLiteral("subtitles"),
          Value::array({Value::dict({{QStringLiteral("content"), QStringLiteral("WWWWWWWW")},
                                     {QStringLiteral("startTimeValue"), Value::integer(scale / 2)},
                                     {QStringLiteral("endTimeValue"), Value::integer(scale * 3 / 2)}})}));
    const QString jobPath = writeJob("subtitled.plist", j);
    const Recorded r = run({jobPath, path("out/subtitled.mov")});
    ASSERT_EQ(r.outcome, Outcome::Completed) << r.names().join(' ').toStdString();
    // Two ZTREEL_RENDERSUBTITLE steps are expected and no ZTREEL_ADDCHAPTER, since this job has no
    // chapters.
    EXPECT_EQ(r.steps().join(' '), "ZTREEL_READINGMOVIE ZTREEL_CONVERTING ZTREEL_RENDERSUBTITLE "
                                   "ZTREEL_RENDERSUBTITLE ZTREEL_ADDMETADATA ZTREEL_ENDOFCONVERT");
    EXPECT_EQ(r.objectOf("ZTREEL_RENDERSUBTITLE"), jobPath);

    const QString result = path("out/subtitled.mov");
    // The text is burned into the picture, so no subtitle stream is written.
    EXPECT_EQ(Probe::streamCount(Probe::movie(result), "subtitle"), 0);
    const QSize s(320, 240);
    // Grey frames of the source and the result are taken at the same moment and size, so any
    // difference comes from the burned-in text.
    const QByteArray during = Probe::grayFrame(result, 1.0, s), sourceDuring = Probe::grayFrame(movie, 1.0, s);
    const QByteArray after = Probe::grayFrame(result, 2.2, s), sourceAfter = Probe::grayFrame(movie, 2.2, s);
    // The text sits in rows 200–220 (a 20-pixel margin under 24-point letters).
    EXPECT_GT(Probe::difference(sourceDuring, during, s, 200, 220), 10);  // the subtitle band
    EXPECT_LT(Probe::difference(sourceDuring, during, s, 0, 140), 3);     // above it: the picture
    EXPECT_LT(Probe::difference(sourceAfter, after, s, 200, 220), 3);     // gone once it ends

    // A cancel while the subtitles are drawn: no result, the marker gone.
    const QString marker = path("out/.again.mql");
    const Recorded c = run({jobPath, path("out/again.mov")}, [&](MarquetideHelperAppDelegate&, const HelperChannel::Message& m) {
        // The marker is written when a subtitle step for this job is posted, so the cancel lands
        // while the subtitles are drawn.
        if (m.name == "ZTREEL_RENDERSUBTITLE" && m.object == jobPath) QFile(marker).open(QIODevice::WriteOnly);
    });
    EXPECT_EQ(c.outcome, Outcome::Cancelled);
    EXPECT_EQ(c.messages.back(), (HelperChannel::Message{"ZTREEL_CANCELCONVERT", jobPath}));
    // Only the first run's result remains: neither again.mov nor the marker.
    EXPECT_EQ(files("out"), QStringList({"subtitled.mov"}));
}

TEST_F(ConversionRun, EmptyMetadataWritesNothingAndExistingFilesAreKept) {
    QDir().mkpath(path("Movies"));
    // With Holiday.mov and "Holiday - 1.mov" taken, the first free name is "Holiday - 2.mov". Each
    // QFile closes at the end of its loop pass.
    for (const char* name : {"Movies/Holiday.mov", "Movies/Holiday - 1.mov"}) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    const QString jobPath = writeJob("job.plist", job(MovieFixtures::mp4Movie(), kQuick));
    const Recorded r = run({jobPath, path("Movies/Holiday.mov")});
    ASSERT_EQ(r.outcome, Outcome::Completed);
    // r.destination reports the name actually chosen, which differs from the requested argument.
    EXPECT_EQ(r.destination, path("Movies/Holiday - 2.mov"));
    EXPECT_EQ(r.objectOf("ZTREEL_ENDOFCONVERT"), jobPath + "::" + path("Movies/Holiday - 2.mov"));
    // ZTREEL_ADDMETADATA is still posted once for a job without "meta", while ZTREEL_ADDCHAPTER is
    // not.
    EXPECT_EQ(r.count("ZTREEL_ADDMETADATA"), 1);
    EXPECT_EQ(r.count("ZTREEL_ADDCHAPTER"), 0);
    for (const char* name : {"Movies/Holiday.mov", "Movies/Holiday - 1.mov"}) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "keep me");
    }
    const QJsonObject p = Probe::movie(r.destination);
    // With no metadata in the job, neither the software tag nor the muxer's encoder entry may
    // appear, and there are no chapters.
    EXPECT_TRUE(Probe::tag(p, "com.apple.quicktime.software").isEmpty());
    // Not even the muxer's own entry.
    EXPECT_TRUE(Probe::tag(p, "encoder").isEmpty());
    EXPECT_TRUE(p["chapters"].toArray().isEmpty());
}

TEST_F(ConversionRun, MatroskaMovieBecomesQuickTimeBesideItWithoutOverwriting) {
    const QString mkv = path("Trip.MKV");
    // The upper-case .MKV name is still taken as a Matroska movie.
    ASSERT_TRUE(QFile::copy(MovieFixtures::mkvMovie(), mkv));
    QFile existing(path("Trip.mov"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the user's own movie");
    existing.close();

    // Trip.mov already exists, so the result goes to "Trip - 1.mov".
    const Recorded r = run({mkv, path("Trip.mov")});
    ASSERT_EQ(r.outcome, Outcome::Completed);
    EXPECT_EQ(r.destination, path("Trip - 1.mov"));
    EXPECT_EQ(r.objectOf("ZTREEL_ENDOFCONVERT"), mkv + "::" + path("Trip - 1.mov"));
    // 20 is the byte length of "the user's own movie", so the existing file was left untouched.
    EXPECT_EQ(QFileInfo(path("Trip.mov")).size(), 20);
    EXPECT_TRUE(QFile::exists(mkv));  // the user's movie is never deleted
    const QJsonObject p = Probe::movie(r.destination);
    // trimmed() removes the padding of the four-character brand field, so "qt" is compared without
    // trailing spaces.
    EXPECT_EQ(p["format"].toObject()["tags"].toObject()["major_brand"].toString().trimmed(), "qt");
    EXPECT_EQ(Probe::firstStream(p, "video")["codec_name"].toString(), "h264");
    EXPECT_EQ(Probe::streamCount(p, "subtitle"), 0);
}

// A marker written while loading, during the export, or a quit request: the run
// ends with the right notification (or none) and leaves no result and no marker.
TEST_F(ConversionRun, CancelMarkerAndQuitEndTheRunCleanly) {
    const QString dest = path("Movies/Holiday.mov");
    // The marker follows the same "." + base name + ".mql" rule as the destination "Holiday.mov".
    const QString marker = path("Movies/.Holiday.mql");
    // The folder is made first because the destination folder may not exist yet. The ASSERT inside
    // the lambda only leaves the lambda.
    auto writeMarker = [&] {
        QDir().mkpath(path("Movies"));
        QFile f(marker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    // Progress objects have the form "<percent>-<time>". The bare "0" ZTREEL_CONVERTING has no
    // dash and is not counted.
    auto isProgress = [](const HelperChannel::Message& m) {
        return m.name == "ZTREEL_CONVERTING" && m.object.contains('-');
    };
    const QString jobPath = writeJob("job.plist", job(MovieFixtures::mp4Movie(), kQuick));

    // During the export.
    Recorded r = run({jobPath, dest}, [&](MarquetideHelperAppDelegate&, const HelperChannel::Message& m) {
        // The marker is written once, at the first progress message.
        if (isProgress(m) && !QFile::exists(marker)) writeMarker();
    });
    EXPECT_EQ(r.outcome, Outcome::Cancelled);
    EXPECT_EQ(r.messages.back().name, "ZTREEL_CANCELCONVERT");
    EXPECT_EQ(r.messages.back().object, jobPath);
    // The cancelled run leaves the folder empty, with neither a partial result nor the marker.
    EXPECT_EQ(files("Movies"), QStringList());

    // A marker left from before the job started is not a cancel of a job list...
    writeMarker();
    r = run({jobPath, dest});
    EXPECT_EQ(r.outcome, Outcome::Completed);
    // The completed run leaves only the movie, so the stale marker was removed as well.
    EXPECT_EQ(files("Movies"), QStringList({"Holiday.mov"}));
    // Removed so that the Matroska and quit runs below start with an empty folder apart from their
    // own files.
    QFile::remove(dest);

    // ... but a Matroska job takes it as a cancel while the movie loads.
    const QString mkv = path("Movies/Holiday.mkv");
    ASSERT_TRUE(QFile::copy(MovieFixtures::mkvMovie(), mkv));
    writeMarker();
    // For Matroska input, a marker already present at load cancels the run before any progress.
    // The single message carries an empty object because there is no job list.
    r = run({mkv, dest});
    EXPECT_EQ(r.outcome, Outcome::Cancelled);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].name, "ZTREEL_CANCELCONVERT");
    EXPECT_EQ(r.messages[0].object, "");
    EXPECT_EQ(files("Movies"), QStringList({"Holiday.mkv"}));

    // A quit request during the export: no notification after it, nothing left.
    size_t posted = 0, atQuit = 0;
    r = run({jobPath, dest}, [&](MarquetideHelperAppDelegate& d, const HelperChannel::Message& m) {
        ++posted;
        if (isProgress(m) && !atQuit) {
            writeMarker();
            d.quitAction();
            atQuit = posted;
        }
    });
    EXPECT_EQ(r.outcome, Outcome::Quit);
    EXPECT_EQ(r.messages.size(), atQuit);
    // Holiday.mkv, copied earlier, is the only file left: no result and no marker.
    EXPECT_EQ(files("Movies"), QStringList({"Holiday.mkv"}));
}

TEST_F(ConversionRun, UnwritableDestinationFailsWithoutLeftovers) {
    // An empty file named "blocker" means "blocker/sub" can never be created.
    QFile blocker(path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString jobPath = writeJob("job.plist", job(MovieFixtures::mp4Movie(), kQuick));
    // A folder that cannot be made (a file stands in its way).
    Recorded r = run({jobPath, path("blocker/sub/out.mov")});
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.messages.back().name, "ZTREEL_FAILEDCONVERT");
    EXPECT_EQ(r.messages.back().object, jobPath);

    // A hardware encoder preset: the device is never present.
    const QString hwJob = writeJob("hw.plist", job(MovieFixtures::mp4Movie(), 27));
    r = run({hwJob, path("hw/out.mov")});
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.messages.back().name, "ZTREEL_FAILEDCONVERT");
    EXPECT_EQ(files("hw"), QStringList());
}

TEST_F(ConversionRun, EveryNamedChapterKeepsItsTimeInTheWrittenMovie) {
    // Six seconds at 25 frames a second, at the time scale of the fixture's muxer.
    const QString movie = MovieFixtures::make(QStringLiteral("six_seconds.mov"),
                                              {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=6", "-c:v",
                                               "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "25"});
    const int32_t scale = MediaFile::open(movie)->timeScale();
    // One frame, 0.04 s, is the tolerance for every time compared below.
    const double frame = 1.0 / 25.0;
    struct Chapter {
        QString title;
        double start;  // seconds
    };
    struct Case {
        const char* what;
        std::vector<Chapter> job;
        std::vector<Chapter> written;  // as ffprobe reads them back
    };
    const Case cases[] = {
        // The chapter track runs from the movie's start: what lies before the first
        // chapter is a lead-in without a title, so the first keeps its time.
        {"first chapter after the start", {{"Two", 2.0}, {"Four", 4.0}}, {{"", 0.0}, {"Two", 2.0}, {"Four", 4.0}}},
        {"one chapter near the end", {{"Late", 5.52}}, {{"", 0.0}, {"Late", 5.52}}},
        {"first chapter at the start", {{"Zero", 0.0}, {"Three", 3.0}}, {{"Zero", 0.0}, {"Three", 3.0}}},
        {"a chapter at the end is left out", {{"One", 1.0}, {"End", 6.0}}, {{"", 0.0}, {"One", 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Value list = Value::array();
        // Seconds become source units by rounding: at a scale of 12800, 5.52 s becomes 70656.
        for (const Chapter& ch : c.job)
            list.append(Value::dict({{QStringLiteral("title"), ch.title},
                                     {QStringLiteral("time"), Value::integer(std::llround(ch.start * scale))}}));
        Value j = job(movie, kQuick);
        j.set(QStringLiteral("chapters"), list);
        // Each case writes its own movie, named after its description, so no run finds an earlier
        // result under its name.
        const QString dest = path(QStringLiteral("Chapters/%1.mov").arg(QLatin1String(c.what)));
        const Recorded r = run({writeJob(QStringLiteral("chapters.plist"), j), dest});
        ASSERT_EQ(r.outcome, Outcome::Completed);

        const QJsonObject p = Probe::movie(dest);
        EXPECT_NEAR(Probe::duration(p), 6.0, frame);
        const QJsonArray chapters = p["chapters"].toArray();
        // The expected count includes the untitled lead-in chapter when the first chapter starts
        // after 0.
        ASSERT_EQ(size_t(chapters.size()), c.written.size());
        for (size_t i = 0; i < c.written.size(); ++i) {
            SCOPED_TRACE(i);
            const QJsonObject ch = chapters[int(i)].toObject();
            EXPECT_EQ(ch["tags"].toObject()["title"].toString(), c.written[i].title);
            EXPECT_NEAR(ch["start_time"].toString().toDouble(), c.written[i].start, frame);
            // Back to back up to the movie's end.
            const double end = i + 1 < c.written.size() ? c.written[i + 1].start : 6.0;
            EXPECT_NEAR(ch["end_time"].toString().toDouble(), end, frame);
        }
    }
}

TEST_F(ConversionRun, FullDiskFailsWithoutLeftovers) {
    QDir().mkpath(path("small"));
    // A 64 KiB tmpfs is too small for the result. Mounting needs privileges, so the test is
    // skipped where that fails.
    if (mount("tmpfs", QFile::encodeName(path("small")).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    // The guard detaches the mount when the test leaves this scope, including after a failed
    // assertion.
    struct Unmount {
        QByteArray where;
        ~Unmount() { umount2(where.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(path("small"))};
    const QString jobPath = writeJob("job.plist", job(MovieFixtures::mp4Movie(), kQuick));
    const Recorded r = run({jobPath, path("small/out.mov")});
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.messages.back().name, "ZTREEL_FAILEDCONVERT");
    // The failed write leaves nothing in the small file system, not even a partial file.
    EXPECT_EQ(files("small"), QStringList());
}

TEST_F(ConversionRun, WebPageGetsTheConvertedMovieSize) {
    const QString source = MovieFixtures::make(QStringLiteral("vga_1s.mp4"),
                                               {"-f", "lavfi", "-i", "testsrc2=size=640x480:rate=25:duration=1",
                                                "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"});
    // The image is 640 × 480. The table, object and embed are 640 × 496, the picture height plus
    // 16.
    const QString page = QStringLiteral(
        "<img width=\"640\" height=\"480\" src=\"poster.png\">\n"
        "<table border=\"0\" width=\"640\" height=\"496\" cellpadding=\"0\" cellspacing=\"0\">\n<tr height=\"496\">\n<td>\n"
        "<div id=\"moviebox\">\n<object classid=\"clsid:02BF25D5-8C17-4B23-BC80-D3488ABDDC6B\" width=\"640\" height=\"496\">\n"
        "<embed src=\"trailer.mov\" width=\"640\" height=\"496\" controller=\"true\" type=\"video/quicktime\">\n"
        "</embed>\n</object>\n</div>\n</td></tr></table>\n");
    QDir().mkpath(path("site"));
    QFile f(path("site/index.html"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(page.toUtf8());
    f.close();
    // The 640 × 480 source is scaled down by this preset, so the page must be rewritten to match
    // the new size.
    Value j = job(source, 14);  // web, medium: 480 × 360
    j.set(QStringLiteral("dest"), path("site/trailer.mov"));
    // "dest" and "ForWeb" set in the job make the run update the page beside the destination.
    j.set(QStringLiteral("ForWeb"), true);
    const QString jobPath = writeJob("web.plist", j);
    const Recorded r = run({jobPath, path("site/trailer.mov")});
    ASSERT_EQ(r.outcome, Outcome::Completed);
    EXPECT_EQ(Probe::firstStream(Probe::movie(path("site/trailer.mov")), "video")["width"].toInt(), 480);

    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString fixed = QString::fromUtf8(f.readAll());
    QString expected = page;
    // Only the 640 × 496 pairs and the row height change, to 480 × 376 (360 + 16). The img tag's
    // 640 × 480 must stay as it was.
    expected.replace("width=\"640\" height=\"496\"", "width=\"480\" height=\"376\"");
    expected.replace("<tr height=\"496\">", "<tr height=\"376\">");
    EXPECT_EQ(fixed, expected);
}

}  // namespace

// The conversion program has no window: its main thread reads the movies it converts,
// and these tests run its jobs on the test's thread as its main does.
const MainThreadCheck::WorkersCalledDirectly conversionProgram("the conversion program reads its movies on its main thread");
