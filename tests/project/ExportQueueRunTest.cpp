// The export queue with the real conversion program, from the project pane's export
// to the finished movie, checked with ffprobe.
#include "project/ExportJobList.h"
#include "platform/media/MediaFile.h"
#include "project/MovieCoverArt.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/WildMovieFixtures.h"
#include "tests/platform_export/Probe.h"
#include "tests/project/QueueFixture.h"
#include "tests/support/MainThreadCheck.h"

#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>

#include <mp4file.h>
#include <mp4tag.h>

#include <map>
#include <string>

namespace {

#ifdef MQ_HELPER_EXECUTABLE

class ExportQueueRun : public QueueFixture {
protected:
    QString project = home.file("Holiday.mqprj");
    QString poster = home.file("Holiday.mqprj/Holiday.jpg");

    void SetUp() override {
        QueueFixture::SetUp();
        QDir().mkpath(project);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        ASSERT_TRUE(picture.save(poster, "JPEG", 80));
        makeQueue(QStringLiteral(MQ_HELPER_EXECUTABLE));
    }

    // What the project pane hands to the export.
    ExportJobList::ProjectExport request(const QString& moviePath, int index) const {
        ExportJobList::ProjectExport r;
        r.record = Value::dict({{"MoviePath", moviePath},
                                {"ProjectPath", project},
                                {"Name", "Holiday at the sea"},
                                {"Genre", "Drama"},
                                {"Artist", "Ana Artist"},
                                {"Album", "Summer Album"},
                                {"Author", "Otto Author"},
                                {"Comment", "Comment text"},
                                {"Director", "Dora Director"},
                                {"hasArtCover", true},
                                {"ThumbPath", poster}});
        r.exportIndex = index;
        r.chapterExportEnabled = true;
        r.chapterExport = true;
        return r;
    }

    QByteArray coverBytes(const QString& movie, const QJsonObject& probe) {
        int index = -1;
        for (const auto& s : probe["streams"].toArray())
            if (s.toObject()["disposition"].toObject()["attached_pic"].toInt() == 1) index = s.toObject()["index"].toInt();
        if (index < 0) return {};
        const QString out = home.file("cover-out.jpg");
        QProcess p;
        p.start("ffmpeg", {"-v", "error", "-y", "-i", movie, "-map", QStringLiteral("0:%1").arg(index), "-c", "copy",
                           "-f", "image2", out});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The small fixture movie under a name of its own.
    QString holiday() {
        const QString path = home.file("Holiday.mp4");
        if (!QFile::exists(path)) EXPECT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), path));
        return path;
    }
    QByteArray posterBytes() const {
        QFile f(poster);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The movie's iTunes items with a text, name (Latin-1 bytes) → first text (UTF-8).
    static std::map<std::string, std::string> itunesItems(const QString& path) {
        std::map<std::string, std::string> out;
        TagLib::MP4::File file(QFile::encodeName(path).constData());
        if (!file.isValid() || !file.tag()) return out;
        for (const auto& [name, item] : file.tag()->itemMap()) {
            const TagLib::StringList texts = item.toStringList();
            if (!texts.isEmpty()) out[name.to8Bit(false)] = texts.front().to8Bit(true);
        }
        return out;
    }
    QStringList exported() const {
        return QDir(exportFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
};

// A device preset with chapters and a poster: the movie keeps its chapters and tags
// and gets the poster as its cover, byte for byte; it is handed over, and the job
// list is gone.
TEST_F(ExportQueueRun, DeviceExportGetsChaptersTagsAndCover) {
    ExportJobList::ProjectExport r = request(holiday(), 4);
    r.chapters = Value::array({Value::dict({{"title", "Arrival"}, {"time", 0}}),
                               Value::dict({{"title", "Beach"}, {"time", Value::integer(1200)}})});
    // The fixture's time scale, so the second chapter starts at 1.5 s... whatever it is.
    const QString job = ExportJobList::exportAction(r);
    ASSERT_EQ(queue->fileArray(), QStringList{job});
    pressButton();
    ASSERT_TRUE(waitUntil([&] { return idleAndSettled() && queue->fileArray().isEmpty(); }, 60000));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
    const QString movie = exportFolder + "/Holiday.mov";
    ASSERT_EQ(exported(), QStringList{"Holiday.mov"});
    EXPECT_EQ(opened, QStringList{movie});
    EXPECT_FALSE(QFile::exists(job));

    const QJsonObject p = Probe::movie(movie);
    ASSERT_FALSE(p.isEmpty());
    const QJsonArray chapters = p["chapters"].toArray();
    ASSERT_EQ(chapters.size(), 2);
    EXPECT_EQ(chapters[0].toObject()["tags"].toObject()["title"].toString(), "Arrival");
    EXPECT_EQ(chapters[1].toObject()["tags"].toObject()["title"].toString(), "Beach");
    EXPECT_GT(chapters[1].toObject()["start_time"].toString().toDouble(), 0.0);
    // Restated as the iTunes items device players read, and read back by our import.
    EXPECT_EQ(Probe::tag(p, "title"), "Holiday at the sea");
    EXPECT_EQ(Probe::tag(p, "genre"), "Drama");
    EXPECT_EQ(Probe::tag(p, "album"), "Summer Album");
    EXPECT_EQ(Probe::tag(p, "comment"), "Comment text");
    EXPECT_EQ(Probe::tag(p, "director"), "Dora Director");
    // ffprobe shows the artist and the author items both as "artist".
    EXPECT_TRUE(Probe::tag(p, "artist") == "Ana Artist" || Probe::tag(p, "artist") == "Otto Author");
    // Under their four-character names, as TagLib reads them.
    const std::map<std::string, std::string> items = itunesItems(movie);
    const std::pair<const char*, const char*> expected[] = {
        {"\xA9" "ART", "Ana Artist"},   {"\xA9" "alb", "Summer Album"},  {"\xA9" "aut", "Otto Author"},
        {"\xA9" "cmt", "Comment text"}, {"\xA9" "dir", "Dora Director"}, {"\xA9" "nam", "Holiday at the sea"},
        {"\xA9" "gen", "Drama"},
    };
    for (const auto& [item, text] : expected) {
        SCOPED_TRACE(item + 1);
        const auto it = items.find(item);
        ASSERT_NE(it, items.end());
        EXPECT_EQ(it->second, text);
    }
    for (const auto& [item, text] : items) EXPECT_EQ(item.size(), 4u) << item;
    const auto facts = MainThreadCheck::directly([&] { return MediaFile::open(movie); });
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->metadata("name").value_or(QString()), "Holiday at the sea");
    EXPECT_EQ(facts->metadata("genr").value_or(QString()), "Drama");
    EXPECT_EQ(Probe::streamCount(p, "audio"), 1);
    EXPECT_EQ(coverBytes(movie, p), posterBytes());
}

// A web preset gets no cover; the poster's name must end in exactly "jpg"; a poster
// that is not a JPEG is skipped and the movie stays as exported.
TEST_F(ExportQueueRun, CoverOnlyForDevicePresetsAndRealJPEGs) {
    ExportJobList::exportAction(request(holiday(), 15));
    pressButton();
    ASSERT_TRUE(waitUntil([&] { return idleAndSettled() && queue->fileArray().isEmpty(); }, 60000));
    EXPECT_TRUE(alerts.isEmpty());
    const QString web = exportFolder + "/Holiday.mov";
    QJsonObject p = Probe::movie(web);
    ASSERT_FALSE(p.isEmpty());
    EXPECT_TRUE(coverBytes(web, p).isEmpty());

    // Not a JPEG behind the name: the movie is left alone.
    QFile fake(poster);
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("<html>not found</html>");
    fake.close();
    QFile f(web);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    EXPECT_FALSE(MovieCoverArt::addMovieJPEGArtworkMetaData(web, poster));
    EXPECT_FALSE(MovieCoverArt::addMovieJPEGArtworkMetaData(web, home.file("missing.jpg")));
    EXPECT_FALSE(MovieCoverArt::addMovieJPEGArtworkMetaData(home.file("missing.mov"), home.file("missing.jpg")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(exported(), QStringList{"Holiday.mov"});
    EXPECT_FALSE(MovieCoverArt::isUsableJPEG(QByteArray("\xFF\xD8\xFF\xE0garbage", 11)));
}

// Stop in the middle of an export: no movie, no marker, no partial file; the job
// stays queued with its list and can run again.
TEST_F(ExportQueueRun, StopDuringTheExportLeavesNothing) {
    // The conversion program gets the program's own grace to clean up after the quit
    // request: on a busy machine the fixture's short one has it killed first, and a
    // killed run leaves its partial file for the next conversion to sweep.
    ZTHelperLaunch::setQuitGraceMilliseconds(5000);
    const QString job = ExportJobList::exportAction(request(MovieFixtures::hdMovie(), 2));
    pressButton();
    ASSERT_TRUE(waitUntil([&] { return queue->currentProcessingPercent() > 0 || !queue->isProcessing(); }, 60000));
    ASSERT_TRUE(queue->isProcessing());
    pressButton();
    EXPECT_FALSE(queue->isProcessing());
    ASSERT_TRUE(waitUntil([&] { return idleAndSettled(); }));
    pump(50);
    EXPECT_EQ(exported(), QStringList());
    EXPECT_EQ(queue->fileArray(), QStringList{job});
    EXPECT_TRUE(QFile::exists(job));
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(row(job)->cancelButton()->isEnabled());
}

// A movie named "A::B.avi" is converted once, to "A::B.mov", and the queue ends.
TEST_F(ExportQueueRun, MovieNamedWithDoubleColonsIsConvertedOnce) {
    const QString movie = home.file("A::B.avi");
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), movie));
    int runs = 0;
    NotificationCenter::defaultCenter().addObserver(&runs, ZTHelperLaunch::kRunEnded, [&](const Notification&) { ++runs; });
    const QString job = ExportJobList::exportAction(request(movie, 15));
    EXPECT_TRUE(job.endsWith("/A::B.mov.plist"));
    pressButton();
    ASSERT_TRUE(waitUntil([&] { return idleAndSettled() && queue->fileArray().isEmpty(); }, 60000));
    pump(300);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(exported(), QStringList{"A::B.mov"});
    EXPECT_EQ(opened, QStringList{exportFolder + "/A::B.mov"});
    EXPECT_FALSE(QFile::exists(job));
    NotificationCenter::defaultCenter().removeObserver(&runs);
}

// An export folder that cannot be written: the failure is said with the file that
// stands where the folder should be, in the row and the alert; the job stays.
TEST_F(ExportQueueRun, UnwritableExportFolderIsReported) {
    QFile blocker(home.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UserDefaults::standard().setString("MOVIEEXPORTLOCATION", home.file("blocker/Movies"));
    const QString job = ExportJobList::exportAction(request(holiday(), 15));
    pressButton();
    ASSERT_TRUE(waitUntil([&] { return idleAndSettled() && alerts.size() == 1; }, 60000));
    const QString reason = ZTLocalizedString("DestinationIsFile").arg(home.file("blocker"));
    EXPECT_EQ(alerts, QStringList{ZTLocalizedString("ConvertFailedBecause").arg(reason)});
    EXPECT_EQ(queue->fileArray(), QStringList{job});
    EXPECT_EQ(row(job)->nameField()->text(), ZTLocalizedString("Error") + " \"Holiday.mov\"");
    EXPECT_EQ(row(job)->remainTimeField()->text(), reason);
    EXPECT_TRUE(opened.isEmpty());
}

// A movie cut part-way (a copy or download that stopped) is not passed off as converted:
// the job fails, and its row and the alert say where the source ended of the length it
// states; nothing is exported or handed over, and the job stays until it is removed.
// The same movies whole are converted to their full length.
TEST_F(ExportQueueRun, SourceCutShortIsReportedWithWhereItEnded) {
    for (const QString& format : WildMovieFixtures::tenSecondFormats()) {
        SCOPED_TRACE(format.toStdString());
        const QString movie = home.file("cut-" + format + "." + format);
        ASSERT_TRUE(QFile::copy(WildMovieFixtures::tenSecondsCutInHalf(format), movie));
        alerts.clear();
        const QString job = addJob("cut-" + format + ".mov.plist", movie);
        pressButton();
        // (Taken for done, the job would leave the queue.)
        ASSERT_TRUE(waitUntil([&] { return idleAndSettled() && (alerts.size() == 1 || queue->fileArray().isEmpty()); }, 60000));
        ASSERT_EQ(queue->fileArray(), QStringList{job});
        // An MPEG program stream states no length: its cut shows in its last packet.
        const QString expected = format == "mpg" ? ZTLocalizedString("SourceEndedEarlyCut").arg("0:0X")
                                                 : ZTLocalizedString("SourceEndedEarly").arg("0:0X", "0:10");
        // Half of the movie was read: the source ended between 0:03 and 0:06.
        const QRegularExpression said("^" + QRegularExpression::escape(expected).replace("0X", "0[3-6]") + "$");
        const QString reason = row(job)->remainTimeField()->text();
        EXPECT_TRUE(said.match(reason).hasMatch()) << reason.toStdString();
        EXPECT_EQ(row(job)->nameField()->text(), ZTLocalizedString("Error") + " \"cut-" + format + ".mov\"");
        EXPECT_EQ(alerts, QStringList{ZTLocalizedString("ConvertFailedBecause").arg(reason)});
        EXPECT_TRUE(QFile::exists(job));
        EXPECT_EQ(exported(), QStringList());
        queue->removeJobItemAtIndex(0);
    }
    EXPECT_TRUE(opened.isEmpty());

    alerts.clear();
    QStringList wanted;
    for (const QString& format : WildMovieFixtures::tenSecondFormats()) {
        const QString movie = home.file("whole-" + format + "." + format);
        ASSERT_TRUE(QFile::copy(WildMovieFixtures::tenSeconds(format), movie));
        addJob("whole-" + format + ".mov.plist", movie);
        wanted << "whole-" + format + ".mov";
    }
    pressButton();
    ASSERT_TRUE(waitUntil([&] { return idleAndSettled() && queue->fileArray().isEmpty(); }, 120000));
    EXPECT_TRUE(alerts.isEmpty());
    wanted.sort();
    EXPECT_EQ(exported(), wanted);
    for (const QString& name : wanted)
        EXPECT_NEAR(Probe::duration(Probe::movie(exportFolder + "/" + name)), 10.0, 0.3) << name.toStdString();
}

#endif

}  // namespace
