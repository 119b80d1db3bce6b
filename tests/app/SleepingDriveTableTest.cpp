// A share that served the movies falls asleep while the program uses them (a NAS that
// sleeps mid-session): every user action of the table below, done once the share went
// silent, leaves the window answering (no pause of the main thread longer than a second).
// Each row prepares what a user had done with the share answering (a movie open and
// playing, a playlist playing, a movie selected), puts the share to sleep and does one
// action. A held window is let go after a few seconds by waking the share, so a freeze
// shows as the pause it caused.
#include "tests/app/SleepingDriveFixture.h"

#include "app/content/InfoInspector.h"
#include "app/content/ItemsDragDrop.h"
#include "app/content/PlaylistPaneHost.h"
#include "app/content/ProjectPaneHost.h"
#include "app/content/ZTPlaylistCollectionViewItem.h"
#include "controls/ZTMButton.h"
#include "library/windows/ImportManager.h"
#include "library/windows/ImportProgressSheet.h"
#include "player/MoviePlaylistViewController.h"
#include "player/PlaylistController.h"
#include "player/ZTQTMovieView.h"
#include "project/MovieProjectViewController.h"
#include "platform/player/MoviePlayer.h"
#include "platform/TextEncoding.h"
#include "views/ZTProTableView.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QMouseEvent>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Writes `bytes` into `path`, making the folders on the way.
void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The share itself: it serves, holds what is asked while asleep, and answers the held
// question once it wakes.
TEST(SleepyMountTest, ServesThenHoldsWhileAsleepThenAnswersAgain)
{
    TempHome home;
    const QString source = home.file(QStringLiteral("disk"));
    const QString share = home.file(QStringLiteral("share"));
    ASSERT_NO_FATAL_FAILURE(writeFile(source + QStringLiteral("/folder/a.txt"), "hello"));
    ASSERT_TRUE(QDir().mkpath(share));
    SleepyMount drive(source, share);
    if (!drive.mounted())
        GTEST_SKIP() << "no file system can be mounted here: " << drive.error();
    QFile read(share + QStringLiteral("/folder/a.txt"));
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("hello"));
    read.close();
    // Written through the share too (a library may live there).
    QFile written(share + QStringLiteral("/b.txt"));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("there");
    written.close();
    EXPECT_TRUE(QFile::rename(share + QStringLiteral("/b.txt"), share + QStringLiteral("/c.txt")));
    QFile back(source + QStringLiteral("/c.txt"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("there"));

    // Asleep, it holds what two threads ask; a drive watching one of them takes every
    // request in and counts what the watched one asked. Once awake it answers both.
    const QByteArray path = QFile::encodeName(share + QStringLiteral("/folder/a.txt"));
    for (const bool watching : {false, true}) {
        SCOPED_TRACE(watching ? "one thread watched" : "no thread watched");
        drive.sleep();
        std::atomic<pid_t> watchedTid{0};
        std::atomic_bool ask{false};
        std::atomic<int> answered{0};
        auto asker = [&](bool watched) {
            return std::thread([&, watched] {
                if (watched)
                    watchedTid = ::gettid();
                while (!ask)
                    std::this_thread::yield();
                struct stat st {};
                ::stat(path.constData(), &st);
                ++answered;
            });
        };
        std::thread first = asker(true);
        while (watchedTid == 0)
            std::this_thread::yield();
        drive.watchThread(watching ? watchedTid.load() : 0);
        ask = true;
        EXPECT_TRUE(drive.waitForHeldRequest(10000));
        std::thread second = asker(false);
        if (watching) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return drive.watchedRequests() > 0; }, 10000));
            EXPECT_EQ(drive.firstWatchedRequest(), "LOOKUP " + QFile::encodeName(share).toStdString() + "/folder");
        }
        // The other thread's question is never counted, the main thread's neither.
        QTest::qWait(200);
        EXPECT_EQ(drive.watchedRequests(), watching ? 1 : 0);
        EXPECT_EQ(answered.load(), 0);
        drive.wake();
        first.join();
        second.join();
        EXPECT_EQ(answered.load(), 2);
        EXPECT_EQ(drive.watchedRequests(), watching ? 1 : 0) << "counted while awake";
    }
}

const char kHeldChild[] = "MQ_SLEEPY_HELD_CHILD";

// Whether `folder` is a mount point, from the mount table (asking the folder itself
// would wait on a share that sleeps).
bool mountedAt(const QString& folder)
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray point = ' ' + QFile::encodeName(folder) + ' ';
    return table.readAll().contains(point);
}

// Ends every request of the share mounted at `folder` (its connection aborted), so what
// waits on it comes back: the way out for a share whose server can no longer answer.
void abortShare(const QString& folder)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4 && fields.at(4) == QFile::encodeName(folder)) {
            QFile abort(QStringLiteral("/sys/fs/fuse/connections/%1/abort").arg(QString::fromLatin1(fields.at(2).split(':').value(1))));
            if (abort.open(QIODevice::WriteOnly))
                abort.write("1");
        }
    }
}

}  // namespace

// Run only as the child of the test below: a test program one of whose threads waits
// on its share for a request the share has taken and holds (the share fell asleep just
// as the thread asked), when the test is killed.
TEST(SleepyMountChild, AThreadWaitsForARequestTheShareHolds)
{
    const QString folder = qEnvironmentVariable(kHeldChild);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by SleepyMountTest.ATestKilledWhileItsThreadWaitsOnTheSleepingShareEnds";
    SleepyMount drive(folder + QStringLiteral("/disk"), folder + QStringLiteral("/share"));
    if (!drive.mounted())
        GTEST_SKIP() << "no file system can be mounted here: " << drive.error();
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/share/a.txt"));
    std::atomic<pid_t> asker{0};
    std::atomic_bool ask{false};
    std::thread thread([&] {
        asker = ::gettid();
        while (!ask)
            std::this_thread::yield();
        struct stat st {};
        ::stat(path.constData(), &st);
    });
    while (asker == 0)
        std::this_thread::yield();
    drive.trapThread(asker);
    ask = true;
    QElapsedTimer clock;
    clock.start();
    while (!drive.asleep() && clock.elapsed() < 60000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!drive.waitForHeldRequest(60000)) {
        ADD_FAILURE() << "the share held nothing";
        std::_Exit(1);
    }
    std::fprintf(stderr, "CHILD: held\n");
    thread.join();  // until the test is killed
}

namespace {

// A test program killed while one of its threads waits on the sleeping share (a freeze
// the suite's time limit ends) still ends, and its share goes with it: the share's
// server sees its test go and lets go of what it holds. Nothing of a killed test may
// hang the suite.
TEST(SleepyMountTest, ATestKilledWhileItsThreadWaitsOnTheSleepingShareEnds)
{
    TempHome home;
    const QString folder = home.file(QStringLiteral("held"));
    const QString share = folder + QStringLiteral("/share");
    ASSERT_NO_FATAL_FAILURE(writeFile(folder + QStringLiteral("/disk/a.txt"), "hello"));
    ASSERT_TRUE(QDir().mkpath(share));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHeldChild), folder);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SleepyMountChild.AThreadWaitsForARequestTheShareHolds")});
    ASSERT_TRUE(child.waitForStarted(30000));
    // Whatever happens below, nothing of the child is left waiting on its share.
    const std::shared_ptr<void> cleanUp(nullptr, [&](void*) {
        if (child.state() != QProcess::NotRunning) {
            abortShare(share);
            child.kill();
            child.waitForFinished(30000);
        }
        if (mountedAt(share))
            ::umount2(QFile::encodeName(share).constData(), MNT_DETACH);
    });
    QByteArray errors;
    QElapsedTimer clock;
    clock.start();
    while (!errors.contains("CHILD: held") && child.state() == QProcess::Running && clock.elapsed() < 60000) {
        child.waitForReadyRead(100);
        errors += child.readAllStandardError();
    }
    if (errors.contains("no file system can be mounted here"))
        GTEST_SKIP() << errors.constData();
    ASSERT_TRUE(errors.contains("CHILD: held")) << errors.constData();
    ASSERT_TRUE(mountedAt(share));
    ::kill(pid_t(child.processId()), SIGKILL);
    EXPECT_TRUE(child.waitForFinished(60000)) << "the killed test did not end";
    clock.restart();
    while (mountedAt(share) && clock.elapsed() < 60000)
        QTest::qWait(20);
    EXPECT_FALSE(mountedAt(share)) << "its share is still mounted";
}

class SleepingDriveActions : public SleepingDriveTest {
public:
    static void SetUpTestSuite() { MoviePlayer::setDefaultAudioOutput(QStringLiteral("null")); }
    // What the rows of the table reach.
    using LibraryWindowTest::browser;
    using LibraryWindowTest::ds;
    using LibraryWindowTest::pane;
    using LibraryWindowTest::home;
    using SleepingDriveTest::drive;
    using SleepingDriveTest::share;
    using SleepingDriveTest::source;
    using SleepingDriveTest::showNode;
    using SleepingDriveTest::rowOf;
    using SleepingDriveTest::waitLong;
    using LibraryWindowTest::waitFor;
    using SleepingDriveTest::workspaceName;

    void selectMovie(const QString& id)
    {
        pane->grid()->setSelectionIndexes({}, false);
        pane->grid()->setSelectionIndexes({rowOf(id)}, false);
        QApplication::processEvents();
    }
    // Selects the movie, clicks Open and lets it play, as a user does.
    MovieProjectViewController* openAndPlay(const QString& id)
    {
        MovieProjectViewController* c = openProjectOf(id);
        if (!c)
            return nullptr;
        if (!c->movieView()->isPlaying())
            pane->playAction();
        EXPECT_TRUE(waitLong([c] { return c->movieView()->isPlaying() && c->movieView()->currentTime().value > 0; }))
            << "playing " << c->movieView()->isPlaying() << " at " << c->movieView()->currentTime().value;
        return c;
    }
    // Selects the playlist node, clicks its Play button and lets it play.
    MoviePlaylistViewController* playPlaylist()
    {
        MoviePlaylistViewController* c = clickPlayOfThePlaylist();
        if (!c)
            return nullptr;
        c->setEnvironment({[](const QString&, const QString&) { return true; },
                           [](const QString&, const QString&, const QString&) { return std::optional<QString>(); }});
        EXPECT_TRUE(waitLong([c] { return c->movieView()->isPlaying() && c->movieView()->currentTime().value > 0; }));
        return c;
    }
    // Selects the playlist node and clicks its Play button.
    MoviePlaylistViewController* clickPlayOfThePlaylist()
    {
        showNode(QStringLiteral("L"));
        QWidget* view = pane->currentWorkspaceView();
        EXPECT_TRUE(waitLong([&] {
            view = pane->currentWorkspaceView();
            auto* play = view ? view->findChild<ZTMButton*>(QStringLiteral("playlistPlayButton")) : nullptr;
            return play && play->isEnabled();
        })) << workspaceName().toStdString();
        auto* play = view ? view->findChild<ZTMButton*>(QStringLiteral("playlistPlayButton")) : nullptr;
        if (!play)
            return nullptr;
        play->click();
        auto* host = dynamic_cast<PlaylistPaneHost*>(pane->openPane());
        EXPECT_NE(host, nullptr);
        return host ? host->controller() : nullptr;
    }
    void leaveForNode(const QString& id)
    {
        ds->selectItem(ds->nodeWithID(id));
        pane->setItemArray({});
    }
    // Starts importing `count` movies of the share into the project node, one file at a
    // time: the import is still reading them when the share falls asleep.
    void startImportFromTheShare(int count = 24)
    {
        showNode(QStringLiteral("P"));
        for (int k = 0; k < count; ++k) {
            const QString name = QStringLiteral("/Batch/Copy%1.mp4").arg(k, 2, 10, QLatin1Char('0'));
            ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/Batch")));
            ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), source + name));
            imported << share + name;
        }
        ImportManager* import = browser->importManager();
        import->setWorkerCount(1);
        ASSERT_TRUE(import->startFileImport(ds->nodeWithID(QStringLiteral("P")), imported));
    }
    QStringList imported;  // the files of startImportFromTheShare()

    // The playlist view's entry of movie `id` (null: none).
    ZTPlaylistCollectionViewItem* playlistEntry(const QString& id) const
    {
        QListWidget* list = pane->dragDrop()->playlistView();
        for (int r = 0; list && r < list->count(); ++r)
            if (auto* entry = qobject_cast<ZTPlaylistCollectionViewItem*>(list->itemWidget(list->item(r))))
                if (entry->representedObject().itemID() == id)
                    return entry;
        return nullptr;
    }

    // The project node shown in the grid or the list, a movie beside the share's to drop
    // ("New.mov"), and the import's alerts heard.
    void prepareDrop(bool inTheList)
    {
        showNode(QStringLiteral("P"));
        if (inTheList)
            pane->showAsListAction();
        else
            pane->showAsGridAction();
        ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), source + QStringLiteral("/New.mov")));
        ImportManager* import = browser->importManager();
        import->hooks().alert = [this](const QString&, const QString& message) { alerts << message; };
        import->hooks().showImportResult = [](const Value&, const QString&) {};
        questionsBefore = drive->watchedRequests();
    }
    // Drops `files` into the grid, or between the list's rows, below its movies, the way the
    // drag machinery does.
    void dropFiles(const QStringList& files, bool inTheList)
    {
        QWidget* target = inTheList ? pane->table()->viewport() : pane->grid()->viewport();
        QMimeData dropped;
        QList<QUrl> urls;
        for (const QString& f : files)
            urls << QUrl::fromLocalFile(f);
        dropped.setUrls(urls);
        const QPoint at(6, target->height() - 6);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        ASSERT_TRUE(move.isAccepted() && move.dropAction() != Qt::IgnoreAction) << "the drop was refused";
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }
    // The dropped file and folder of the share are named as not imported once their drive
    // had its time, and the main thread asked the share nothing meanwhile.
    void expectTheSharesFilesNamed()
    {
        ImportManager* import = browser->importManager();
        EXPECT_TRUE(waitLong([&] { return !import->isListingDrops() && !import->isImporting(); })) << "the drop is still in work";
        ASSERT_EQ(alerts.size(), 1) << alerts.join(QLatin1Char('\n')).toStdString();
        for (const char* name : {"New.mov", "Series"})
            EXPECT_TRUE(alerts.first().contains(
                ZTLocalizedString("OpenFileReason").arg(QString::fromLatin1(name), ZTLocalizedString("OpenFileNoAnswer"))))
                << name << ": " << alerts.first().toStdString();
        EXPECT_EQ(drive->watchedRequests(), questionsBefore)
            << "the main thread asked the sleeping share, first: " << drive->firstWatchedRequest();
    }
    QStringList alerts;
    int questionsBefore = 0;
};

struct Row {
    const char* name;
    // With the share answering: what the user did before it fell asleep.
    std::function<void(SleepingDriveActions&)> prepare;
    // Once it sleeps: the one action.
    std::function<void(SleepingDriveActions&)> act;
    // The action waits until something asks the sleeping share in vain.
    bool onceSomethingWaits = false;
    // What holds once the action has settled, beside the window answering.
    std::function<void(SleepingDriveActions&)> after = {};
    // Whether the action has settled (the window runs at most 3 s for it).
    std::function<bool(SleepingDriveActions&)> settled = {};
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class SleepingDriveTable : public SleepingDriveActions, public ::testing::WithParamInterface<Row> {};

const Row kRows[] = {
    {"SelectAnotherNodeWhileAMovieOfTheSharePlays",
     [](SleepingDriveActions& t) { ASSERT_NE(t.openAndPlay(QStringLiteral("Far")), nullptr); },
     [](SleepingDriveActions& t) { t.leaveForNode(QStringLiteral("L")); }},
    {"PauseAMovieOfTheSharePlaying",
     [](SleepingDriveActions& t) { ASSERT_NE(t.openAndPlay(QStringLiteral("Far")), nullptr); },
     [](SleepingDriveActions& t) { t.pane->playAction(); }},
    {"PauseAPlaylistPlayingFromTheShare",
     [](SleepingDriveActions& t) { ASSERT_NE(t.playPlaylist(), nullptr); },
     [](SleepingDriveActions& t) { t.pane->playAction(); }},
    {"LeaveAPlaylistPlayingFromTheShare",
     [](SleepingDriveActions& t) { ASSERT_NE(t.playPlaylist(), nullptr); },
     [](SleepingDriveActions& t) { t.leaveForNode(QStringLiteral("P")); }},
    {"SelectAnotherNodeWhenAMovieOfTheShareHasRunDry",
     [](SleepingDriveActions& t) { ASSERT_NE(t.openAndPlay(QStringLiteral("Far")), nullptr); },
     [](SleepingDriveActions& t) { t.leaveForNode(QStringLiteral("L")); }, true},
    {"PauseAMovieOfTheShareThatHasRunDry",
     [](SleepingDriveActions& t) { ASSERT_NE(t.openAndPlay(QStringLiteral("Far")), nullptr); },
     [](SleepingDriveActions& t) { t.pane->playAction(); }, true},
    {"PauseAPlaylistWhoseMovieHasRunDry",
     [](SleepingDriveActions& t) { ASSERT_NE(t.playPlaylist(), nullptr); },
     [](SleepingDriveActions& t) { t.pane->playAction(); }, true},
    {"LeaveAPlaylistWhoseMovieHasRunDry",
     [](SleepingDriveActions& t) { ASSERT_NE(t.playPlaylist(), nullptr); },
     [](SleepingDriveActions& t) { t.leaveForNode(QStringLiteral("P")); }, true},
    {"MakeChapterPicturesThenSelectAnotherNode",
     [](SleepingDriveActions& t) { ASSERT_NE(t.openAndPlay(QStringLiteral("Far")), nullptr); },
     [](SleepingDriveActions& t) {
         if (auto* host = dynamic_cast<ProjectPaneHost*>(t.pane->openPane()))
             host->controller()->addChapterWithIntervalAction(2);
         t.leaveForNode(QStringLiteral("L"));
     }},
    {"StepThroughAMovieOfTheShare",
     [](SleepingDriveActions& t) { ASSERT_NE(t.openAndPlay(QStringLiteral("Far")), nullptr); },
     [](SleepingDriveActions& t) {
         t.pane->playAction();
         if (auto* host = dynamic_cast<ProjectPaneHost*>(t.pane->openPane())) {
             host->controller()->movieView()->stepForwardAction();
             host->controller()->movieView()->stepForwardAction();
             host->controller()->movieView()->stepBackwardAction();
         }
     }, true},
    // The window's part of the quit, after the library is saved.
    {"QuitWhileAMovieOfTheShareHasRunDry",
     [](SleepingDriveActions& t) { ASSERT_NE(t.openAndPlay(QStringLiteral("Far")), nullptr); },
     [](SleepingDriveActions&) { BrowserController::releaseDefaultController(); }, true},
    {"QuitWhileAPlaylistsMovieHasRunDry",
     [](SleepingDriveActions& t) { ASSERT_NE(t.playPlaylist(), nullptr); },
     [](SleepingDriveActions&) { BrowserController::releaseDefaultController(); }, true},
    {"ShowTheGridAndTheListAndSelectMoviesOfTheShare",
     [](SleepingDriveActions& t) { t.showNode(QStringLiteral("P")); },
     [](SleepingDriveActions& t) {
         t.pane->showAsListAction();
         t.pane->table()->grab();
         t.pane->showAsGridAction();
         t.pane->grid()->grab();
         t.selectMovie(QStringLiteral("Far"));
         t.pane->grid()->setSelectionIndexes({t.rowOf(QStringLiteral("Far")), t.rowOf(QStringLiteral("Farther"))}, false);
         t.pane->grid()->setSelectionIndexes({t.rowOf(QStringLiteral("Farther"))}, false);
     }},
    {"OpenTheInspectorOnAMovieOfTheShare",
     [](SleepingDriveActions& t) { t.showNode(QStringLiteral("P")); },
     [](SleepingDriveActions& t) {
         const QPoint cell = t.pane->grid()->visualRect(t.pane->model()->index(t.rowOf(QStringLiteral("Far")), 0)).center();
         QWidget* vp = t.pane->grid()->viewport();
         QMouseEvent press(QEvent::MouseButtonPress, QPointF(cell), QPointF(vp->mapToGlobal(cell)), Qt::LeftButton,
                           Qt::LeftButton, {});
         QApplication::sendEvent(vp, &press);
         QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(cell), QPointF(vp->mapToGlobal(cell)), Qt::LeftButton,
                         Qt::LeftButton, {});
         QApplication::sendEvent(vp, &dbl);
     }},
    {"SelectEveryMovieForTheEncodingRows",
     [](SleepingDriveActions& t) { t.showNode(QStringLiteral("P")); },
     [](SleepingDriveActions& t) {
         t.pane->grid()->selectAll();
         if (QWidget* view = t.pane->currentWorkspaceView())
             view->grab();
     }},
    {"DragAMovieOfTheShareOutOfTheGrid",
     [](SleepingDriveActions& t) { t.showNode(QStringLiteral("P")); },
     [](SleepingDriveActions& t) {
         const QModelIndexList rows{t.pane->model()->index(t.rowOf(QStringLiteral("Far")), 0),
                                    t.pane->model()->index(t.rowOf(QStringLiteral("Farther")), 0)};
         std::unique_ptr<QMimeData> dragged(t.pane->model()->mimeData(rows));
         EXPECT_NE(dragged, nullptr);
     }},
    // The quit's steps up to the window's part: the import stops after the files in work,
    // and what it handed over is written.
    {"QuitWhileAnImportReadsTheShare",
     [](SleepingDriveActions& t) { t.startImportFromTheShare(); },
     [](SleepingDriveActions& t) {
         ImportManager* import = t.browser->importManager();
         import->stopImport();
         // The file in work and those after it are named at the quit.
         EXPECT_TRUE(import->filesNotImported().contains(t.imported.last()));
         EXPECT_TRUE(t.browser->saveLibraryAction());
         BrowserController::releaseDefaultController();
     }, true},
    // Cancel ends an import whose file in work waits on the share: the files it had not
    // taken are not imported, and the window is the user's again.
    {"CancelAnImportThatReadsTheShare",
     [](SleepingDriveActions& t) { t.startImportFromTheShare(); },
     [](SleepingDriveActions& t) { t.browser->importManager()->progressSheet()->cancelButton()->click(); }, true,
     [](SleepingDriveActions& t) {
         ImportManager* import = t.browser->importManager();
         // Within moments, not once the share wakes (it sleeps on).
         EXPECT_TRUE(t.waitFor([import] { return !import->isImporting(); }, 20000))
             << "the import still runs";
         EXPECT_FALSE(import->progressSheet()->isVisible()) << "the progress sheet is still up";
         const Value keys = t.ds->nodeWithID(QStringLiteral("P")).value(QStringLiteral("KeyList"));
         EXPECT_LT(keys.size(), size_t(3 + t.imported.size())) << "every file was imported";
     },
     [](SleepingDriveActions& t) { return !t.browser->importManager()->isImporting(); }},
    // A movie and a folder of the share dropped with a local movie: the local one is
    // imported, the share's are named as not imported.
    {"DropFilesOfTheShareOnTheGrid",
     [](SleepingDriveActions& t) {
         t.prepareDrop(false);
         ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), t.home.file(QStringLiteral("Local.mp4"))));
     },
     [](SleepingDriveActions& t) {
         t.dropFiles({t.share + QStringLiteral("/New.mov"), t.share + QStringLiteral("/Series"),
                      t.home.file(QStringLiteral("Local.mp4"))},
                     false);
     }, false,
     [](SleepingDriveActions& t) {
         t.expectTheSharesFilesNamed();
         const QStringList keys = t.ds->nodeWithID(QStringLiteral("P")).value(QStringLiteral("KeyList")).toStringList();
         ASSERT_EQ(keys.size(), 4);
         EXPECT_EQ(ZTItem(t.ds->libraryDictionary()["MasterList"][keys.last()]).moviePath(), t.home.file(QStringLiteral("Local.mp4")));
     },
     [](SleepingDriveActions& t) { return !t.alerts.isEmpty(); }},
    {"DropFilesOfTheShareOnTheList",
     [](SleepingDriveActions& t) { t.prepareDrop(true); },
     [](SleepingDriveActions& t) {
         t.dropFiles({t.share + QStringLiteral("/New.mov"), t.share + QStringLiteral("/Series")}, true);
     }, false,
     [](SleepingDriveActions& t) {
         t.expectTheSharesFilesNamed();
         EXPECT_EQ(t.ds->nodeWithID(QStringLiteral("P")).value(QStringLiteral("KeyList")).size(), 3u);
     },
     [](SleepingDriveActions& t) { return !t.alerts.isEmpty(); }},
    // The playlist's entries show their thumbnails, read on workers; the one of a movie of
    // the share cannot be read as a picture (it was damaged) and shows the no-picture image.
    {"SelectAPlaylistWhoseMovieOfTheShareHasNoThumbnail",
     [](SleepingDriveActions& t) {
         t.showNode(QStringLiteral("P"));
         QFile thumb(t.home.file(QStringLiteral("Far.png")));
         ASSERT_TRUE(thumb.open(QIODevice::WriteOnly | QIODevice::Truncate));
         thumb.write("not a picture");
         thumb.close();
         t.questionsBefore = t.drive->watchedRequests();
     },
     // Shown as the library shows a node again, without waiting for the drives' answers.
     [](SleepingDriveActions& t) { t.ds->updateSelectedItem(t.ds->nodeWithID(QStringLiteral("L"))); }, false,
     [](SleepingDriveActions& t) {
         EXPECT_TRUE(t.waitLong([&] {
             ZTPlaylistCollectionViewItem* here = t.playlistEntry(QStringLiteral("Here"));
             return here && here->hasPicture();
         })) << "the local movie's entry shows no picture";
         if (ZTPlaylistCollectionViewItem* far = t.playlistEntry(QStringLiteral("Far")))
             EXPECT_FALSE(far->hasPicture());
         EXPECT_EQ(t.drive->watchedRequests(), t.questionsBefore)
             << "the main thread asked the sleeping share, first: " << t.drive->firstWatchedRequest();
     },
     [](SleepingDriveActions& t) { return t.playlistEntry(QStringLiteral("Here")) != nullptr; }},
    // The playlist window of a playing playlist, opened once the share sleeps: its entries
    // read their thumbnails on workers; the damaged one of the share's movie shows none.
    {"OpenThePlaylistWindowWhoseMovieOfTheShareHasNoThumbnail",
     [](SleepingDriveActions& t) {
         QFile thumb(t.home.file(QStringLiteral("Far.png")));
         ASSERT_TRUE(thumb.open(QIODevice::WriteOnly | QIODevice::Truncate));
         thumb.write("not a picture");
         thumb.close();
         MoviePlaylistViewController* c = t.playPlaylist();
         ASSERT_NE(c, nullptr);
         // Playing opened it; closed, so that the action opens it anew.
         if (PlaylistController::isShown())
             c->openPlayListPanel();
         ASSERT_FALSE(PlaylistController::isShown());
         t.questionsBefore = t.drive->watchedRequests();
     },
     [](SleepingDriveActions& t) {
         if (auto* host = dynamic_cast<PlaylistPaneHost*>(t.pane->openPane()))
             host->controller()->openPlayListPanel();
     }, false,
     [](SleepingDriveActions& t) {
         PlaylistController* window = PlaylistController::existingController();
         ASSERT_NE(window, nullptr);
         EXPECT_TRUE(window->isVisible());
         auto cellOf = [window](const QString& id) -> PlaylistCellViewItem* {
             for (int i = 0; i < window->itemList().size(); ++i)
                 if (window->cellItem(i) && window->cellItem(i)->representedObject().itemID() == id)
                     return window->cellItem(i);
             return nullptr;
         };
         EXPECT_TRUE(t.waitLong([&] { return cellOf(QStringLiteral("Here")) && cellOf(QStringLiteral("Here"))->hasPicture(); }))
             << "the local movie's entry shows no picture";
         if (PlaylistCellViewItem* far = cellOf(QStringLiteral("Far")))
             EXPECT_FALSE(far->hasPicture());
         EXPECT_EQ(t.drive->watchedRequests(), t.questionsBefore)
             << "the main thread asked the sleeping share, first: " << t.drive->firstWatchedRequest();
         window->closePlaylistController();
     }},
};

}  // namespace

// Every action of the table leaves the window answering once the share is asleep.
TEST_P(SleepingDriveTable, LeavesTheWindowAnswering)
{
    const Row& row = GetParam();
    row.prepare(*this);
    if (HasFatalFailure())
        return;
    const std::function<bool()> settled = row.settled ? std::function<bool()>([&] { return row.settled(*this); })
                                                      : std::function<bool()>();
    const std::chrono::milliseconds pause = asleepThen([&] { row.act(*this); }, settled, row.onceSomethingWaits);
    EXPECT_LT(pause.count(), kLongestPause.count()) << row.name << ": the window stopped answering";
    if (row.after)
        row.after(*this);
}

INSTANTIATE_TEST_SUITE_P(UserActions, SleepingDriveTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Whatever the main thread asks the share puts it to sleep unanswered: showing the movies
// of the share in the grid and the list, and hearing the answers about them (a folder of
// theirs is then watched), asks it nothing on the main thread.
TEST_F(SleepingDriveActions, ShowingMoviesOfTheShareAsksItNothingOnTheMainThread)
{
    drive->trapThread(pid_t(gettid()));
    dog->resetPauses();
    showNode(QStringLiteral("P"));
    pane->showAsListAction();
    pane->table()->grab();
    pane->showAsGridAction();
    pane->grid()->grab();
    // The answers came from the share, on other threads.
    EXPECT_EQ(pane->model()->moviePresence(rowOf(QStringLiteral("Far"))), ItemsModel::Presence::Here);
    QTest::qWait(1000);
    EXPECT_FALSE(drive->asleep()) << "the main thread asked the share";
    EXPECT_LT(dog->longestPause().count(), kLongestPause.count());
}

// The subtitle file beside a playlist's movie on the share reads only in another encoding:
// the share falls asleep while the user chooses it, and taking the choice asks the share
// nothing on the main thread.
TEST_F(SleepingDriveActions, ChoosingTheEncodingOfASubtitleOfTheShareWhileItSleepsLeavesTheWindowAnswering)
{
    const QString text = QString::fromUtf8("1\r\n00:00:00,100 --> 00:00:05,000\r\nГде ты? Я не знаю.\r\n\r\n");
    const std::optional<QByteArray> cyrillic = TextEncoding::encode(text, QStringLiteral("windows-1251"));
    ASSERT_TRUE(cyrillic.has_value());
    ASSERT_NO_FATAL_FAILURE(writeFile(source + QStringLiteral("/Far.srt"), *cyrillic));
    MoviePlaylistViewController* c = clickPlayOfThePlaylist();
    ASSERT_NE(c, nullptr);
    bool asked = false;
    int questions = 0;
    QString chosen;
    c->setEnvironment({[](const QString&, const QString&) { return true; },
                       [&](const QString&, const QString&, const QString& suggested) {
                           asked = true;
                           chosen = suggested;
                           questions = drive->watchedRequests();
                           drive->sleep();
                           dog->resetPauses();
                           return std::optional<QString>(suggested);
                       }});
    ASSERT_TRUE(waitLong([&] { return asked; })) << "the encoding was never asked";
    EXPECT_TRUE(waitLong([&] {
        return ds->libraryDictionary()["MasterList"]["Far"]["SubtitleEncoding"].toString() == chosen;
    })) << "the choice was not taken: " << chosen.toStdString();
    EXPECT_LT(dog->longestPause().count(), kLongestPause.count()) << "the window waited for the share";
    expectNoQuestionOfTheWindowSince(questions);
}
