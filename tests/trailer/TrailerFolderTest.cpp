// The trailer folder's lists: what is read, what is written and when, and what happens
// to damaged files and removed folders.
#include "tests/trailer/TrailerFixtures.h"
#include "trailer/TrailerFolder.h"

#include "platform/Plist.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TrailerFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        item = TrailerFixtures::trailerItem(dir.path(), dir.path() + QStringLiteral("/movie.mov"));
        folder = TrailerFolder(item);
        folder.setMovieFacts(600, 25.0, QSizeF(320, 240));
        frame = QImage(320, 240, QImage::Format_RGB32);
        frame.fill(Qt::red);
    }
    Value read(const QString& relative) const { return Plist::readFile(item.trailerPath() + QLatin1Char('/') + relative).value; }

    QTemporaryDir dir;
    ZTItem item;
    TrailerFolder folder;
    QImage frame;
};

TEST_F(TrailerFolderTest, EmptyFolderOpensEmptyAndSavesEveryList) {
    folder.load();
    EXPECT_TRUE(folder.shots().isEmpty());
    EXPECT_TRUE(folder.scenes().isEmpty());
    EXPECT_EQ(folder.themeIndex(), 0);
    const Value page = folder.elements();
    ASSERT_EQ(page.size(), 6u);
    QStringList kinds;
    for (size_t i = 0; i < page.size(); ++i) kinds << page.at(i)["kind"].toString();
    EXPECT_EQ(kinds.join(','), "header,title,poster,movie,storyboard,footer");
    EXPECT_EQ(page.at(3)["width"].toInt(), 320);
    EXPECT_TRUE(folder.takeProblems().isEmpty());
    ASSERT_TRUE(folder.saveTrailerInformation());
    EXPECT_EQ(read("Shots/shots.plist"), Value::dict({{"shots", Value::array()}}));
    EXPECT_EQ(read("Scenes/scenes.plist"), Value::dict({{"scenes", Value::array()}}));
    EXPECT_EQ(read("Web/web.plist")["themeIndex"].toInt(), 0);
    EXPECT_EQ(read("Web/web.plist")["data"].size(), 6u);
    // Nothing of an edit movie file is written: the shot list is the edit movie.
    EXPECT_FALSE(QFileInfo::exists(item.trailerPath() + "/movie.mov"));
}

TEST_F(TrailerFolderTest, ShotsAreWrittenAtOnceWithTheirPlaceInTheEditMovie) {
    folder.load();
    // Added out of time order: the list (and the edit movie) keeps time order.
    ASSERT_EQ(folder.addShot(6000, 7200, frame), TrailerFolder::AddResult::Added);
    ASSERT_EQ(folder.addShot(1200, 2100, frame), TrailerFolder::AddResult::Added);
    ASSERT_EQ(folder.addShot(3000, 3600, frame), TrailerFolder::AddResult::Added);
    // The same start, or the same time code, is refused and the first shot kept.
    EXPECT_EQ(folder.addShot(1200, 5000, frame), TrailerFolder::AddResult::Duplicate);
    EXPECT_EQ(folder.addShot(1201, 5000, frame), TrailerFolder::AddResult::Duplicate);  // same frame at 25 fps
    const Value shots = read("Shots/shots.plist")["shots"];
    ASSERT_EQ(shots.size(), 3u);
    const int64_t want[][3] = {{1200, 2100, 0}, {3000, 3600, 900}, {6000, 7200, 1500}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shots.at(i)["start"].toInt64(), want[i][0]);
        EXPECT_EQ(shots.at(i)["end"].toInt64(), want[i][1]);
        EXPECT_EQ(shots.at(i)["duration"].toInt64(), want[i][1] - want[i][0]);
        EXPECT_EQ(shots.at(i)["order"].toInt64(), want[i][0]);
        EXPECT_EQ(shots.at(i)["shotStart"].toInt64(), want[i][2]);
        EXPECT_EQ(shots.at(i)["shotStartTime"].toString(), folder.timeCode(want[i][2]));
        const QImage thumb(folder.shotThumbPath(want[i][0], want[i][1]));
        EXPECT_EQ(thumb.size(), QSize(139, 104));
    }
    EXPECT_EQ(shots.at(0)["startTime"].toString(), "00:00:02:00");
    EXPECT_EQ(shots.at(2)["endTime"].toString(), "00:00:12:00");
    EXPECT_EQ(folder.composition().duration(), 900 + 600 + 1200);
    EXPECT_EQ(folder.composition().spans().front(), (CompositionSpan{1200, 2100}));

    // Removing two shots removes their thumbnails and moves the rest up.
    ASSERT_TRUE(folder.removeShots({0, 2}));
    EXPECT_FALSE(QFileInfo::exists(folder.shotThumbPath(1200, 2100)));
    EXPECT_FALSE(QFileInfo::exists(folder.shotThumbPath(6000, 7200)));
    const Value left = read("Shots/shots.plist")["shots"];
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.at(0)["shotStart"].toInt64(), 0);
    EXPECT_EQ(left.at(0)["shotStartTime"].toString(), "00:00:00:00");
}

TEST_F(TrailerFolderTest, ItemsEditTheRecordsThatAreSaved) {
    folder.load();
    ASSERT_EQ(folder.addScene(3000, frame), TrailerFolder::AddResult::Added);
    ASSERT_EQ(folder.addScene(600, frame), TrailerFolder::AddResult::Added);
    EXPECT_EQ(folder.addScene(600, frame), TrailerFolder::AddResult::Duplicate);
    ASSERT_EQ(folder.scenes().size(), 2);
    EXPECT_EQ(folder.scenes()[0].start(), 600);  // kept in time order
    // A scene made by hand has no marks in the file until one is set.
    Value first = read("Scenes/scenes.plist")["scenes"].at(0);
    EXPECT_FALSE(first.contains("goodShot"));
    EXPECT_FALSE(first.contains("goodAudio"));
    EXPECT_EQ(first["comment"].toString(), "");
    EXPECT_EQ(QImage(folder.sceneThumbPath(600)).size(), QSize(200, 150));

    SceneItem scene = folder.scenes()[1];  // a copy of the item shares the record
    scene.setComment(QStringLiteral("car <chase> & %1"));
    scene.setComment(QString());  // a null text changes nothing
    scene.setGoodShot(true);
    EXPECT_FALSE(scene.goodAudio());
    ASSERT_TRUE(folder.saveTrailerScenes());
    const Value second = read("Scenes/scenes.plist")["scenes"].at(1);
    EXPECT_EQ(second["comment"].toString(), "car <chase> & %1");
    EXPECT_TRUE(second["goodShot"].toBool());

    ASSERT_TRUE(folder.removeScenes({0}));
    EXPECT_FALSE(QFileInfo::exists(folder.sceneThumbPath(600)));
    EXPECT_EQ(read("Scenes/scenes.plist")["scenes"].size(), 1u);

    // A record without keys reads as zero and unmarked.
    const SceneItem bare;
    EXPECT_EQ(bare.start(), 0);
    EXPECT_FALSE(bare.goodShot());
    const TrailerItem shot(Value::dict({{"startTime", "00:00:01:00"}, {"endTime", "00:00:02:00"}}), "/x.png");
    EXPECT_EQ(shot.imageTitle(), "00:00:01:00");
    EXPECT_EQ(shot.imageSubtitle(), "00:00:02:00");
    EXPECT_EQ(shot.imageUID(), "/x.png");
}

TEST_F(TrailerFolderTest, DamagedFilesAreSetAsideAndBadRecordsSkipped) {
    QDir().mkpath(item.trailerShotPath());
    QDir().mkpath(item.trailerWebPath());
    QDir().mkpath(item.trailerScenePath());
    const QByteArray damaged = "<?xml version=\"1.0\"?><plist><dict><key>themeIndex</key><integer>3";
    QFile web(item.trailerWebPath() + "/web.plist");
    ASSERT_TRUE(web.open(QIODevice::WriteOnly));
    web.write(damaged);
    web.close();
    // Shots with times that are no integers, and entries that are no records, are left out.
    ASSERT_TRUE(Plist::writeFile(item.trailerShotPath() + "/shots.plist",
                                 Value::dict({{"shots", Value::array({Value::dict({{"start", 0}, {"end", 600}}),
                                                                      Value::dict({{"start", "x"}, {"end", 600}}),
                                                                      Value::dict({{"start", 1.5}, {"end", 600}}),
                                                                      Value("not a record")})}})));
    // Out-of-range themes read clamped.
    ASSERT_TRUE(Plist::writeFile(item.trailerScenePath() + "/scenes.plist",
                                 Value::dict({{"scenes", Value::array({Value::dict({{"start", 900}}), Value::dict({{"start", 300}})})}})));
    folder.load();
    EXPECT_EQ(folder.shots().size(), 1);
    // Scenes keep their file order until the next detection.
    ASSERT_EQ(folder.scenes().size(), 2);
    EXPECT_EQ(folder.scenes()[0].start(), 900);
    const QStringList problems = folder.takeProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains("web.plist.unreadable")) << problems[0].toStdString();
    QFile aside(item.trailerWebPath() + "/web.plist.unreadable");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);
    // Saving now writes a fresh page and leaves what was set aside alone.
    ASSERT_TRUE(folder.saveTrailerWebData());
    EXPECT_TRUE(QFileInfo::exists(item.trailerWebPath() + "/web.plist.unreadable"));

    ASSERT_TRUE(Plist::writeFile(item.trailerWebPath() + "/web.plist",
                                 Value::dict({{"themeIndex", 42}, {"data", Value::array({Value::dict({{"kind", "header"}, {"type", -5}}), Value(3)})}})));
    folder.load();
    EXPECT_EQ(folder.themeIndex(), 7);
    ASSERT_EQ(folder.elements().size(), 1u);
    EXPECT_EQ(folder.elements().at(0)["type"].toInt(), 0);
}

TEST_F(TrailerFolderTest, WritesFailLoudlyAndNeverBringBackARemovedFolder) {
    folder.load();
    // The item left its trailer node (which removes the folder in the library's own
    // data folder): its folder is gone and stays gone.
    item.setMovieTrailer(false);
    EXPECT_TRUE(folder.saveTrailerInformation());
    EXPECT_FALSE(QFileInfo::exists(item.trailerShotPath()));
    ASSERT_TRUE(QDir(item.trailerPath()).removeRecursively());
    item.setMovieTrailer(true);
    EXPECT_TRUE(folder.saveTrailerInformation());
    EXPECT_FALSE(QFileInfo::exists(item.trailerPath()));

    // A write that cannot happen answers why.
    item.setMovieTrailer(true);
    QDir().mkpath(item.trailerPath());
    QFile blocker(item.trailerShotPath());  // a file where the Shots folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(folder.saveTrailerShots(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(folder.addShot(0, 600, frame, &error), TrailerFolder::AddResult::FileError);
    EXPECT_TRUE(folder.shots().isEmpty());
}

TEST(TrailerTimeCode, FramesAndHours) {
    TrailerFolder f;
    f.setMovieFacts(600, 25.0, QSizeF());
    EXPECT_EQ(f.timeCode(0), "00:00:00:00");
    EXPECT_EQ(f.timeCode(-1), "00:00:00:00");
    EXPECT_EQ(f.timeCode(54000), "00:01:30:00");
    EXPECT_EQ(f.timeCode(54000 + 24 * 3), "00:01:30:03");
    // At NTSC rates a frame's own start keeps its number.
    f.setMovieFacts(30000, 30000.0 / 1001.0, QSizeF());
    EXPECT_EQ(f.timeCode(1001 * 100), "00:00:03:10");
}

}  // namespace
