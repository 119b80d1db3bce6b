// The job a published trailer leaves for the conversion program: it carries the cut
// (the spans of the item's movie and their time scale), and the real conversion
// program, run on it, converts exactly those spans.
#include "project/ExportJobList.h"

#include "tests/support/MovieFixtures.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "tests/platform_export/Probe.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh TempHome, whose file() builds the expected destination paths, and an
// observer that records the object of every ZTREEL_ADDJOB notification, so a test can check which
// calls announced a job and which stayed silent.
class TrailerJobTest : public ::testing::Test {
protected:
    TempHome home;
    std::vector<Value> announced;

    void SetUp() override {
        // The job is expected to copy these two stored defaults into marginValue and fontSize;
        // 31.5 has a fraction, so any rounding on the way would make the check fail.
        UserDefaults::standard().setFloat("ZTSUBTITLEMARGINY", 12.0f);
        UserDefaults::standard().setFloat("ZTSUBTITLEFONTSIZE", 31.5f);
        // The lambda captures this, so TearDown must remove the observer before the fixture is
        // destroyed; otherwise a later post would reach a dead object.
        NotificationCenter::defaultCenter().addObserver(this, "ZTREEL_ADDJOB",
                                                        [this](const Notification& n) { announced.push_back(n.object); });
    }
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(this); }

    // 0.4-1.0 s and 2.0-2.6 s of the 25 fps fixture: 15 + 15 frames.
    ExportJobList::TrailerExport request() const {
        ExportJobList::TrailerExport r;
        // Spans are in the 600 time scale: 240/600 = 0.4 s to 600/600 = 1.0 s, and 1200/600 = 2.0
        // s to 1560/600 = 2.6 s. Each span lasts 0.6 s, which is 15 frames at 25 fps, so 30 frames
        // and 1.2 s in all.
        r.edit = MovieComposition(MovieFixtures::movMovie(), 600, {{240, 600}, {1200, 1560}});
        r.destinationFolder = home.file("Site");
        r.exportIndex = 15;
        r.movieName = "Holiday";
        return r;
    }
};

TEST_F(TrailerJobTest, CarriesTheCutBesideTheSource) {
    const Value job = ExportJobList::trailerJob(request());
    EXPECT_EQ(job["source"].toString(), MovieFixtures::movMovie());
    EXPECT_EQ(job["spans"], Value::array({Value::dict({{"start", Value::integer(240)}, {"end", Value::integer(600)}}),
                                          Value::dict({{"start", Value::integer(1200)}, {"end", Value::integer(1560)}})}));
    EXPECT_TRUE(job["timeScale"].isInteger());
    EXPECT_EQ(job["timeScale"].toInt(), 600);
    // The destination is always trailer.mov inside destinationFolder, whatever movieName says.
    EXPECT_EQ(job["dest"].toString(), home.file("Site/trailer.mov"));
    EXPECT_TRUE(job["exportIndex"].isInteger());
    EXPECT_EQ(job["exportIndex"].toInt(), 15);
    EXPECT_TRUE(job["marginValue"].isReal());
    EXPECT_DOUBLE_EQ(job["marginValue"].toDouble(), 12.0);
    EXPECT_DOUBLE_EQ(job["fontSize"].toDouble(), 31.5);  // as stored
    EXPECT_TRUE(job["fontAttributes"].isData());
    EXPECT_FALSE(job["fontAttributes"].toData().isEmpty());
    EXPECT_TRUE(job["ForWeb"].isBool());
    EXPECT_TRUE(job["ForWeb"].toBool());
    // A trailer job carries only the cut and the subtitle style; none of these keys may appear.
    for (const char* key : {"meta", "subtitles", "chapters", "artCoverPath"}) EXPECT_FALSE(job.contains(key)) << key;

    // With no spans there is nothing to convert: trailerJob returns null, trailerExportAction
    // writes no file and returns an empty path, and no notification is posted.
    ExportJobList::TrailerExport empty = request();
    empty.edit = MovieComposition(MovieFixtures::movMovie(), 600, {});
    EXPECT_TRUE(ExportJobList::trailerJob(empty).isNull());
    EXPECT_TRUE(ExportJobList::trailerExportAction(empty).isEmpty());
    EXPECT_TRUE(announced.empty());
}

// trailerExportAction writes one job file per call and announces its path. A name that is already
// taken gets " - 1", so a later publish never overwrites an earlier one.
TEST_F(TrailerJobTest, EveryPublishKeepsItsOwnJobList) {
    ExportJobList::TrailerExport r = request();
    const QString first = ExportJobList::trailerExportAction(r);
    EXPECT_EQ(first, ZTDefaultAppSupportFolder() + "/Holiday_trailer.plist");
    r.edit = MovieComposition(MovieFixtures::movMovie(), 600, {{0, 300}});
    const QString second = ExportJobList::trailerExportAction(r);
    EXPECT_EQ(second, ZTDefaultAppSupportFolder() + "/Holiday_trailer - 1.plist");
    // A movie name with path parts still yields a file directly inside the support folder.
    r.movieName = "../a/b";
    const QString third = ExportJobList::trailerExportAction(r);
    EXPECT_EQ(QFileInfo(third).absolutePath().toStdString(), ZTDefaultAppSupportFolder().toStdString());
    // Each of the three writes is announced, and each announced object is the path that was
    // returned.
    ASSERT_EQ(announced.size(), 3u);
    EXPECT_EQ(announced[0].toString(), first);
    EXPECT_EQ(announced[1].toString(), second);
    // The first job still holds the first cut.
    const Plist::ReadResult one = Plist::readFile(first);
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(one.value["spans"].size(), 2u);
    const Plist::ReadResult two = Plist::readFile(second);
    ASSERT_TRUE(two.ok());
    EXPECT_EQ(two.value["spans"].size(), 1u);
}

#ifdef MQ_HELPER_EXECUTABLE
// Runs the conversion program with the job path and the destination, then checks the written
// movie's frame count and durations.
TEST_F(TrailerJobTest, TheConversionProgramConvertsExactlyTheSpans) {
    const QString jobPath = ExportJobList::trailerExportAction(request());
    ASSERT_FALSE(jobPath.isEmpty());
    const QString dest = home.file("Site/trailer.mov");
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(MQ_HELPER_EXECUTABLE), {jobPath, dest});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    // The program prints this marker on standard output when the conversion is done.
    EXPECT_TRUE(p.readAllStandardOutput().contains("ZTREEL_ENDOFCONVERT"));
    const QJsonObject probe = Probe::movie(dest);
    const QJsonObject video = Probe::firstStream(probe, "video");
    EXPECT_EQ(video["nb_frames"].toString().toInt(), 30);
    // The 0.041 s tolerance is about one frame at 25 fps (0.04 s).
    EXPECT_NEAR(video["duration"].toString().toDouble(), 1.2, 0.041);
    EXPECT_NEAR(Probe::firstStream(probe, "audio")["duration"].toString().toDouble(), 1.2, 0.05);
}
#endif

}  // namespace
