// Preview and publish of the trailer page: what is refused and said, what the user is
// asked, the size rows' presets, one job file per publish, and the preview opened
// through the environment (nothing opens for real).
#include "tests/trailer/TrailerFixtures.h"
#include "trailer/TrailerFolder.h"
#include "trailer/TrailerPagePublisher.h"
#include "trailer/TrailerPageWriter.h"

#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "tests/support/TempHome.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTWebElements.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Each test gets a trailer item in a temporary home, a folder with movie facts, and a grey frame
// for shots. It also gets a publisher whose dialogs, save panel and URL opening only record what
// they are given.
class TrailerPagePublisherTest : public ::testing::Test {
protected:
    void SetUp() override {
        item = TrailerFixtures::trailerItem(home.path(), TrailerFixtures::threeToneMovie());
        folder = TrailerFolder(item);
        folder.setMovieFacts(600, 25.0, QSizeF(160, 120));
        folder.load();
        frame = QImage(160, 120, QImage::Format_RGB32);
        frame.fill(Qt::gray);
        // Records the object of every add-job notification. Tests compare these with the job file
        // paths that publishAction returns.
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("ZTREEL_ADDJOB"),
                                                        [this](const Notification& n) { posted << n.object.toString(); });
    }
    // The observer's callback captures this, so it is removed before the fixture is destroyed.
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(this); }

    // Writes a real poster and adds a shot only if there is none yet, so it can follow a test that
    // already added one without a duplicate being refused.
    void makePublishable() {
        QImage poster(135, 193, QImage::Format_RGB32);
        poster.fill(Qt::red);
        ASSERT_TRUE(poster.save(item.trailerPath() + QStringLiteral("/poster.png")));
        if (folder.shots().isEmpty()) ASSERT_EQ(folder.addShot(600, 1200, frame), TrailerFolder::AddResult::Added);
    }

    TrailerPagePublisher publisher() {
        TrailerPagePublisher::Environment env;
        // Each alert records its message and whether a Cancel button was offered, then answers
        // with confirm.
        env.alert = [this](const QString&, const QString& message, bool showCancel) {
            alerts << message;
            asked << showCancel;
            return confirm;
        };
        // The suggested folder name is recorded. An empty choice acts as a cancelled save panel.
        env.choosePublishLocation = [this](const QString& name) -> std::optional<TrailerPagePublisher::Choice> {
            suggested << name;
            if (!choice) return std::nullopt;
            return choice;
        };
        env.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        // A new publisher is built per call, so each action sees the folder and environment as
        // they are at that moment.
        return TrailerPagePublisher(folder, env);
    }

    TempHome home;
    ZTItem item;
    TrailerFolder folder;
    QImage frame;
    QStringList alerts, suggested, posted;
    QList<bool> asked;
    QList<QUrl> opened;
    bool confirm = true;
    std::optional<TrailerPagePublisher::Choice> choice;
};

}  // namespace

TEST_F(TrailerPagePublisherTest, RefusesWithoutPosterOrCutAndNamesABrokenCustomElement) {
    // A destination is ready, so every refusal below must happen before the save panel is even
    // reached.
    choice = TrailerPagePublisher::Choice{home.file(QStringLiteral("Out")), 0};
    // No poster, no shot.
    EXPECT_TRUE(publisher().publishAction().isEmpty());
    // A poster that is no picture.
    QFile fake(item.trailerPath() + QStringLiteral("/poster.png"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a picture");
    fake.close();
    ASSERT_EQ(folder.addShot(600, 1200, frame), TrailerFolder::AddResult::Added);
    EXPECT_TRUE(publisher().publishAction().isEmpty());
    // The missing poster and shot, and the unreadable poster, both give the same PublishError
    // message.
    EXPECT_EQ(alerts, QStringList(2, ZTLocalizedString("PublishError")));

    makePublishable();
    alerts.clear();
    Value page = folder.elements();
    Value custom = ZTCustomElement(0);
    custom.set(QStringLiteral("html"), QStringLiteral("<p>unclosed"));
    // The edit through page is expected to reach the folder's elements. The element goes in at
    // index 2, and the alert names it by its 1-based position, 3.
    page.insert(2, custom);
    EXPECT_TRUE(publisher().publishAction().isEmpty());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral(" 3 "))) << alerts[0].toStdString();
    // Being refused means no panel was shown, no job was queued and no output folder was made.
    EXPECT_TRUE(suggested.isEmpty());
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("Out"))));
}

TEST_F(TrailerPagePublisherTest, SizeRowsQueueTheWebPresetsEachInItsOwnJobFile) {
    makePublishable();
    item.setItemName(QStringLiteral("AC/DC: Live"));
    folder = TrailerFolder(item);
    folder.setMovieFacts(600, 25.0, QSizeF(160, 120));
    folder.load();
    QStringList jobs;
    for (int row = 0; row < 3; ++row) {
        // The row picks the size preset. Rows 0 to 2 are expected to write exportIndex 13 to 15.
        choice = TrailerPagePublisher::Choice{home.file(QStringLiteral("Out")), row};
        const QString job = publisher().publishAction();
        ASSERT_FALSE(job.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
        const Value written = Plist::readFile(job).value;
        EXPECT_EQ(written["exportIndex"].toInt(), 13 + row);
        EXPECT_TRUE(written["ForWeb"].toBool());
        EXPECT_EQ(written["dest"].toString(), home.file(QStringLiteral("Out/trailer.mov")));
        jobs << job;
    }
    // The slash in the item name becomes a hyphen in the suggested name, while the colon stays.
    EXPECT_EQ(suggested, QStringList(3, QStringLiteral("AC-DC: Live")));
    EXPECT_EQ(posted, jobs);
    // Publishes that wait in the queue together keep their own job files.
    EXPECT_EQ(QSet<QString>(jobs.begin(), jobs.end()).size(), 3);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("Out/index.html"))).isFile());
}

TEST_F(TrailerPagePublisherTest, DestinationsThatCannotTakeThePageAreToldAndQueueNothing) {
    makePublishable();
    const QString file = home.file(QStringLiteral("file"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mine");
    f.close();
    const QString foreign = home.file(QStringLiteral("Site"));
    QDir().mkpath(foreign);
    QFile index(foreign + QStringLiteral("/index.html"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("<html>my own site</html>");
    index.close();

    struct Case {
        QString path;
        bool confirm;
        QString message;
        bool askedWithCancel;
    };
    // A plain file and a path below it are refused outright, with no Cancel offered. A folder
    // holding someone else's index.html is asked about with Cancel, and declining stops the
    // publish.
    const Case cases[] = {{file, true, ZTLocalizedString("PageFolderIsFile").arg(file), false},
                          {file + QStringLiteral("/below"), true, ZTLocalizedString("FileSaveErr"), false},
                          {foreign, false, ZTLocalizedString("PageFolderNotOurs").arg(foreign), true}};
    for (const Case& c : cases) {
        alerts.clear();
        asked.clear();
        confirm = c.confirm;
        choice = TrailerPagePublisher::Choice{c.path, 0};
        EXPECT_TRUE(publisher().publishAction().isEmpty()) << c.path.toStdString();
        ASSERT_EQ(alerts.size(), 1) << c.path.toStdString();
        EXPECT_EQ(alerts[0], c.message);
        EXPECT_EQ(asked[0], c.askedWithCancel);
    }
    EXPECT_TRUE(posted.isEmpty());
    // Declining left the foreign page byte for byte as it was.
    QFile again(foreign + QStringLiteral("/index.html"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("<html>my own site</html>"));

    // Said yes: the page goes in; from then on the folder is ours and nobody is asked.
    confirm = true;
    asked.clear();
    // The choice still points at the foreign folder from the last case. The first publish asks
    // once; after it the folder holds our page, so the second publish asks nothing.
    EXPECT_FALSE(publisher().publishAction().isEmpty());
    EXPECT_EQ(asked, QList<bool>{true});
    EXPECT_FALSE(publisher().publishAction().isEmpty());
    EXPECT_EQ(asked, QList<bool>{true});

    // The job list cannot be written: said, and the queue hears nothing.
    posted.clear();
    alerts.clear();
    // The app support folder is replaced by a plain file, so the job list cannot be written there.
    const QString support = ZTDefaultAppSupportFolder();
    ASSERT_TRUE(QDir(support).removeRecursively());
    QFile blocker(support);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(publisher().publishAction().isEmpty());
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(posted.isEmpty());

    // A cancelled save panel: nothing said, nothing written.
    alerts.clear();
    choice.reset();
    // Cancelling the save panel returns an empty result without any alert.
    EXPECT_TRUE(publisher().publishAction().isEmpty());
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(TrailerPagePublisherTest, PreviewWritesThePageWithTheSampleMovieAndOpensIt) {
    makePublishable();
    ASSERT_TRUE(publisher().previewAction());
    // The preview is written inside the trailer folder and opened as a local file URL to its
    // index.html.
    const QString preview = item.trailerPath() + QStringLiteral("/Preview");
    ASSERT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(preview + QStringLiteral("/index.html"))});
    // The preview carries a non-empty sample movie in place of the converted trailer.
    EXPECT_TRUE(QFileInfo(preview + QStringLiteral("/trailer.mov")).size() > 0);
    EXPECT_TRUE(TrailerPageWriter::isOurPage(preview));
    // A new poster shows in the next preview.
    QImage poster(135, 193, QImage::Format_RGB32);
    poster.fill(Qt::blue);
    ASSERT_TRUE(poster.save(item.trailerPath() + QStringLiteral("/poster.png")));
    ASSERT_TRUE(publisher().previewAction());
    // The poster is copied again on each preview, so the new colour shows.
    EXPECT_EQ(QImage(preview + QStringLiteral("/poster.png")).pixelColor(3, 3), QColor(Qt::blue));
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(alerts.isEmpty());
    // A custom element that would break the page: said, nothing opened.
    Value custom = ZTCustomElement(0);
    custom.set(QStringLiteral("html"), QStringLiteral("a < b"));
    // The custom element is appended through the folder's elements, and "a < b" is not
    // well-formed.
    folder.elements().append(custom);
    // A broken preview raises one alert and opens nothing.
    EXPECT_FALSE(publisher().previewAction());
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(opened.size(), 2);
    // Previews never queue a conversion job.
    EXPECT_TRUE(posted.isEmpty());
}
