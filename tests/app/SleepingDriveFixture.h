#pragma once
// The real main window over a library whose movies lie on a share that serves them and
// then falls asleep while they are in use (a NAS that sleeps mid-session). A test does
// what it needs with the share answering, puts it to sleep and does one user action:
// the watchdog on the main thread measures the longest pause, and wakes the share when
// the window has been held for a while, so a freeze ends as a failed check, not a hang.
#include "tests/app/LibraryWindowFixture.h"

#include "app/content/ItemsModel.h"
#include "app/content/ProjectPaneHost.h"
#include "library/ImportMovie.h"
#include "platform/media/MediaFile.h"
#include "project/MovieProjectViewController.h"
#include "tests/support/GuiWatchdog.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/SleepyMount.h"
#include "views/ImageBrowserView.h"
#include "tests/support/MainThreadCheck.h"

#include <QAbstractButton>
#include <QFile>
#include <QImage>
#include <QTest>

#include <chrono>
#include <memory>
#include <unistd.h>

class SleepingDriveTest : public LibraryWindowTest {
protected:
    // A held window is let go (the share woken) after this: the pause then shows it.
    static constexpr std::chrono::milliseconds kReleaseAfter{4000};
    // The longest the window may stop answering. A question of the main thread to the
    // sleeping share is seen by the share itself (asleepThen()); this bound catches the
    // other way to hold the window, a wait on a thread the share holds, which lasts until
    // the share is woken. Below that, not near a second: a busy machine stretches the
    // window's own work (painting, making a pane) to seconds.
    static constexpr std::chrono::milliseconds kLongestPause{3000};

    // A 20-s movie, long enough to be playing when the share falls asleep.
    static QString longMovie()
    {
        return MovieFixtures::make(QStringLiteral("long20.mov"),
                                   {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("testsrc=size=320x240:rate=25:duration=20"), QStringLiteral("-f"),
                                    QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("sine=frequency=440:duration=20"), QStringLiteral("-c:v"),
                                    QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                    QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                                    QStringLiteral("aac"), QStringLiteral("-shortest")});
    }

    void SetUp() override
    {
        source = home.file(QStringLiteral("NAS-disk"));
        // Beside the home folder, not in it: a file panel that starts at home lists the
        // home folder, and the test is about where it starts.
        share = home.path() + QStringLiteral("-NAS");
        ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/Series")));
        ASSERT_TRUE(QDir().mkpath(share));
        // On the share: "Far" (20 s, a subtitle beside it) and "Farther" (3 s, in a folder);
        // on the local disk: "Here".
        ASSERT_TRUE(QFile::copy(longMovie(), source + QStringLiteral("/Far.mov")));
        ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), source + QStringLiteral("/Series/Farther.mp4")));
        QFile subtitle(source + QStringLiteral("/Far.srt"));
        ASSERT_TRUE(subtitle.open(QIODevice::WriteOnly));
        subtitle.write("1\n00:00:01,000 --> 00:00:05,000\nHello from the share\n\n");
        subtitle.close();
        drive = std::make_unique<SleepyMount>(source, share);
        if (!drive->mounted())
            GTEST_SKIP() << "no file system can be mounted here: " << drive->error();
        // The share counts what the window's thread asks it while it sleeps.
        drive->watchThread(::gettid());
        paths = {{QStringLiteral("Here"), MovieFixtures::movMovie()},
                 {QStringLiteral("Far"), share + QStringLiteral("/Far.mov")},
                 {QStringLiteral("Farther"), share + QStringLiteral("/Series/Farther.mp4")}};

        Value lib = newLibrary();
        lib["Library"].append(node(QStringLiteral("P"), 0, QStringLiteral("Project"),
                                   {QStringLiteral("Here"), QStringLiteral("Far"), QStringLiteral("Farther")}));
        Value playlist = node(QStringLiteral("L"), 1, QStringLiteral("Evening"),
                              {QStringLiteral("Far"), QStringLiteral("Farther"), QStringLiteral("Here")});
        playlist.set(QStringLiteral("Index"), 1);
        lib["Library"].append(playlist);
        const ImportMovie::Target target{QStringLiteral("P"), NodeType::Project, ZTArchiveDataPath() + QStringLiteral("/P"),
                                         Value(QStringLiteral("UTF-8"))};
        for (const auto& [id, path] : paths) {
            const std::unique_ptr<MediaFile> movie = MainThreadCheck::directly([&] { return MediaFile::open(path); });
            ASSERT_TRUE(movie) << path.toStdString();
            Value record = ImportMovie::movieRecord(*movie, id, target);
            record.set(QStringLiteral("Name"), Value(id));
            record.set(QStringLiteral("MoviePath"), Value(path));
            QImage poster(160, 120, QImage::Format_RGB32);
            poster.fill(Qt::darkCyan);
            const QString thumb = home.file(id + QStringLiteral(".png"));
            ASSERT_TRUE(poster.save(thumb));
            record.set(QStringLiteral("ThumbPath"), Value(thumb));
            QDir().mkpath(record.value(QStringLiteral("ProjectPath")).toString().replace(QLatin1Char('~'), home.path()));
            lib["MasterList"].set(id, record);
        }
        dog = std::make_unique<GuiWatchdog>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        dog->onHeld(kReleaseAfter, [this] { drive->wake(); });
        openWindow(lib);
    }
    void TearDown() override
    {
        if (drive)
            drive->wake();
        LibraryWindowTest::TearDown();
        // The watchdog first: its thread may wake the share until it is gone.
        dog.reset();
        drive.reset();  // the threads held in it come back
        if (!share.isEmpty())
            QDir().rmdir(share);
    }

    // Shows node `id`'s movies in the content pane, each known to be there.
    void showNode(const QString& id)
    {
        ds->selectItem(ds->nodeWithID(id));
        QList<ZTItem> items;
        const Value keys = ds->nodeWithID(id).value(QStringLiteral("KeyList"));
        for (size_t k = 0; k < keys.size(); ++k)
            items << ZTItem(ds->libraryDictionary()["MasterList"][keys.at(k).toString()]);
        pane->setItemArray(items);
        ASSERT_TRUE(waitForMovieAnswers());
    }
    int rowOf(const QString& id) const
    {
        for (int r = 0; r < pane->model()->rowCount(); ++r)
            if (pane->model()->item(r).itemID() == id)
                return r;
        return -1;
    }
    // Selects movie `id` of the project node and clicks Open, as a user does: its project
    // pane's controller once the movie is loaded and its frames listed (null without a pane).
    MovieProjectViewController* openProjectOf(const QString& id)
    {
        showNode(QStringLiteral("P"));
        pane->grid()->setSelectionIndexes({}, false);
        pane->grid()->setSelectionIndexes({rowOf(id)}, false);
        QApplication::processEvents();
        QWidget* w = pane->currentWorkspaceView();
        auto* open = w ? w->findChild<QAbstractButton*>(QStringLiteral("openProjectButton")) : nullptr;
        EXPECT_NE(open, nullptr);
        if (!open)
            return nullptr;
        open->click();
        EXPECT_TRUE(waitLong([this] { return dynamic_cast<ProjectPaneHost*>(pane->openPane()) != nullptr; }));
        auto* host = dynamic_cast<ProjectPaneHost*>(pane->openPane());
        if (!host)
            return nullptr;
        MovieProjectViewController* c = host->controller();
        EXPECT_TRUE(waitLong([c] { return c->movieView()->isMovieLoaded() && c->movieView()->hasFrameIndex(); }));
        return c;
    }
    QString workspaceName() const
    {
        return pane->currentWorkspaceView() ? pane->currentWorkspaceView()->objectName() : QString();
    }

    // Puts the share to sleep, does `action` and lets the window run until `settled` (at
    // most 3 s; always at least 1.5 s, so a freeze that begins late is seen): answers the
    // longest pause of the main thread meanwhile. The share stays asleep. With
    // `onceSomethingWaits`, the action comes once a question to the share waits
    // unanswered (a movie playing from it has run out of what it had read). A question
    // of the main thread to the sleeping share meanwhile fails the test, however short
    // the pause it caused.
    std::chrono::milliseconds asleepThen(const std::function<void()>& action,
                                         const std::function<bool()>& settled = {}, bool onceSomethingWaits = false)
    {
        const int asked = drive->watchedRequests();
        drive->sleep();
        if (onceSomethingWaits) {
            EXPECT_TRUE(waitFor([this] { return drive->waitForHeldRequest(10); }, 30000)) << "nothing asked the share";
        }
        dog->resetPauses();
        action();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1500 || (settled && !settled() && clock.elapsed() < 3000))
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        expectNoQuestionOfTheWindowSince(asked);
        return dog->longestPause();
    }
    // The main thread asked the sleeping share nothing since it had asked `asked` questions.
    void expectNoQuestionOfTheWindowSince(int asked) const
    {
        EXPECT_EQ(drive->watchedRequests(), asked)
            << "the main thread asked the sleeping share, first: " << drive->firstWatchedRequest();
    }

    // Waits while the window runs, generously: the machine may be loaded.
    static bool waitLong(const std::function<bool()>& done) { return waitFor(done, 60000); }

    QString source;  // the share's own disk
    QString share;   // where it is mounted
    std::vector<std::pair<QString, QString>> paths;  // movie id and file
    std::unique_ptr<SleepyMount> drive;
    std::unique_ptr<GuiWatchdog> dog;
};
