// The roads of a movie whose share fell asleep while the program used it, as a user takes
// them in the real main window: the export of the open movie, Start in the export queue,
// the movie browser leaving a folder of the share, the file panels that would start in a
// folder there, and the missing-movie view of such a movie. The window keeps answering
// on each (the main thread never pauses for as long as a second), and what the user is
// shown says what is known: a drive that does not answer is not a file that is gone.
#include "tests/app/SleepingDriveFixture.h"

#include "platform/DialogStart.h"

#include "app/BrowserController.h"
#include "app/browsers/MovieBrowserController.h"
#include "app/browsers/MovieProbes.h"
#include "app/content/ProjectPaneHost.h"
#include "library/windows/ImportManager.h"
#include "project/BatchExportController.h"
#include "project/BatchExportViewItem.h"
#include "project/MovieProjectViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "utilities/ZTMovieFunctions.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

namespace {

class SleepingDriveRoads : public SleepingDriveTest {
protected:
    QAbstractButton* workspaceButton(const QString& name) const
    {
        QWidget* w = pane->currentWorkspaceView();
        return w ? w->findChild<QAbstractButton*>(name) : nullptr;
    }
    QString workspaceText(const QString& name) const
    {
        QWidget* w = pane->currentWorkspaceView();
        auto* label = w ? w->findChild<QLabel*>(name) : nullptr;
        return label ? label->text() : QString();
    }

    // Answers the next file panel the program opens (Cancel), noting the folder it
    // started in; a panel never shown leaves it empty.
    struct PanelAnswer {
        QString folder;
        bool answered = false;
        QTimer timer;
        PanelAnswer()
        {
            timer.setInterval(20);
            QObject::connect(&timer, &QTimer::timeout, [this] {
                auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!panel || answered)
                    return;
                answered = true;
                folder = panel->directory().absolutePath();
                panel->reject();
            });
            timer.start();
        }
    };
    static QString canonical(const QString& folder) { return QFileInfo(folder).canonicalFilePath(); }
};

}  // namespace

// Import Movies starts its panel in the last import folder while that folder's drive
// answers, and in the home folder once the share sleeps, without holding the window.
TEST_F(SleepingDriveRoads, ImportMoviesStartsInTheLastImportFolderOnlyWhileItsDriveAnswers)
{
    const QString last = share + QStringLiteral("/Series");
    UserDefaults::standard().setString(SettingsKey::MOVIEIMPORTLOCATION, last);
    ds->selectItem(ds->nodeWithID(QStringLiteral("P")));
    // While the share answers, the panel would start there. (Not shown here: the file panel
    // remembers the last folder it showed and looks it up again as it is made, so a panel
    // shown in the share would hold the next one once the share sleeps.)
    EXPECT_EQ(DialogStart::folder(last), last);
    {
        SCOPED_TRACE("the share sleeps");
        PanelAnswer panel;
        const auto pause = asleepThen([&] { browser->importManager()->importAction(); }, [&] { return panel.answered; });
        EXPECT_LT(pause, kLongestPause);
        ASSERT_TRUE(panel.answered);
        EXPECT_EQ(canonical(panel.folder), canonical(QDir::homePath()));
    }
}

// The selected movie's share falls asleep: its view says the drive does not answer (not
// that the movie was moved or deleted) and offers Look Again beside Search and Remove;
// Search starts its panel in the home folder without holding the window; once the share
// is back, Look Again shows the movie.
TEST_F(SleepingDriveRoads, AMovieWhoseShareSleepsIsNotSaidGoneAndIsShownAgainOnceItAnswers)
{
    showNode(QStringLiteral("P"));
    pane->grid()->setSelectionIndexes({rowOf(QStringLiteral("Far"))}, false);
    ASSERT_TRUE(waitLong([&] { return workspaceName() == QLatin1String("playView"); })) << workspaceName().toStdString();

    drive->sleep();
    pane->model()->checkMoviesAgain();  // as when the program becomes active again
    ASSERT_TRUE(waitLong([&] { return workspaceName() == QLatin1String("movieErrorView"); })) << workspaceName().toStdString();
    EXPECT_EQ(workspaceText(QStringLiteral("movieErrorMsgField")), ZTLocalizedString("MovieDriveSilent"));
    EXPECT_EQ(workspaceText(QStringLiteral("movieErrorDetailField")),
              ZTLocalizedString("MovieDriveSilentErr").arg(QStringLiteral("Far.mov")));
    for (const char* name : {"movieLookAgainButton", "movieSearchButton", "movieRemoveButton"})
        EXPECT_NE(workspaceButton(QString::fromLatin1(name)), nullptr) << name;

    {
        SCOPED_TRACE("Search");
        PanelAnswer panel;
        QAbstractButton* search = workspaceButton(QStringLiteral("movieSearchButton"));
        ASSERT_NE(search, nullptr);
        const auto pause = asleepThen([&] { search->click(); }, [&] { return panel.answered; });
        EXPECT_LT(pause, kLongestPause);
        ASSERT_TRUE(panel.answered);
        EXPECT_EQ(canonical(panel.folder), canonical(QDir::homePath()));
    }

    {
        SCOPED_TRACE("Look Again while the share still sleeps");
        QAbstractButton* again = workspaceButton(QStringLiteral("movieLookAgainButton"));
        ASSERT_NE(again, nullptr);
        QPointer<QWidget> before = pane->currentWorkspaceView();
        const auto pause = asleepThen([&] { again->click(); }, [&] { return !before; });
        EXPECT_LT(pause, kLongestPause);
        ASSERT_TRUE(waitLong([&] { return !before && workspaceName() == QLatin1String("movieErrorView"); }));
        EXPECT_EQ(workspaceText(QStringLiteral("movieErrorMsgField")), ZTLocalizedString("MovieDriveSilent"));
        EXPECT_NE(workspaceButton(QStringLiteral("movieLookAgainButton")), nullptr);
    }

    SCOPED_TRACE("Look Again once the share is back");
    drive->wake();
    // The question the sleeping share held ends first; until then a look may find the
    // drive still silent, and the user looks again.
    EXPECT_TRUE(waitLong([&] {
        if (QAbstractButton* again = workspaceButton(QStringLiteral("movieLookAgainButton")); again && again->isEnabled())
            again->click();
        return QTest::qWaitFor([&] { return workspaceName() == QLatin1String("playView"); }, 2000);
    })) << workspaceName().toStdString();
    EXPECT_TRUE(pane->model()->movieIsHere(rowOf(QStringLiteral("Far"))));
}

// Export (Ctrl+E) of the movie open in the project pane after its share fell asleep: the
// job joins the export queue, whose row shows at once, and the window never waits for
// the share.
TEST_F(SleepingDriveRoads, ExportOfTheOpenMovieKeepsTheWindowAnswering)
{
    BatchExportController queue;  // as the program keeps it, its view shown
    queue.environment().helperExecutable = QStringLiteral("/bin/true");
    queue.view()->show();
    showNode(QStringLiteral("P"));
    pane->grid()->setSelectionIndexes({rowOf(QStringLiteral("Far"))}, false);
    ASSERT_TRUE(waitLong([&] { return workspaceName() == QLatin1String("playView"); }));
    QAbstractButton* open = workspaceButton(QStringLiteral("openProjectButton"));
    ASSERT_NE(open, nullptr);
    open->click();
    ASSERT_TRUE(waitLong([&] { return pane->openPane() != nullptr; }));
    auto* host = dynamic_cast<ProjectPaneHost*>(pane->openPane());
    ASSERT_NE(host, nullptr);
    MovieProjectViewController* project = host->controller();
    ASSERT_TRUE(waitLong([&] { return project->movieView()->isMovieLoaded() && project->movieView()->hasFrameIndex(); }));

    QStringList queued;
    NotificationCenter::defaultCenter().addObserver(&queued, QStringLiteral("ZTREEL_ADDJOB"),
                                                    [&](const Notification& n) { queued << n.object.toString(); });
    const auto pause = asleepThen([&] { browser->exportAction(); }, [&] { return !queued.isEmpty(); });
    NotificationCenter::defaultCenter().removeObserver(&queued);
    EXPECT_LT(pause, kLongestPause);
    ASSERT_EQ(queued.size(), 1);
    ASSERT_NE(queue.rowForEntry(queued.first()), nullptr);
    EXPECT_EQ(queue.rowForEntry(queued.first())->nameField()->text(), QStringLiteral("Far.mov"));
    QFile::remove(queued.first());
}

// The export queue with a job of a movie on the sleeping share: its row shows at once,
// Start does not hold the window, and the job ends with an alert that names the movie
// and the silent drive; it stays queued.
TEST_F(SleepingDriveRoads, StartingAQueuedJobWhoseShareSleepsEndsWithAnAlertAndKeepsTheWindowAnswering)
{
    QStringList alerts;
    BatchExportController::Environment env;
    env.helperExecutable = QStringLiteral("/bin/true");
    env.openFinishedMovie = [](const QString&) {};
    env.showAlert = [&](const QString&, const QString& message) { alerts << message; };
    env.checkHelper = [] { return true; };
    BatchExportController queue(env);
    QWidget* view = queue.view();  // the queue's own while nobody takes it
    view->resize(320, 380);
    view->show();
    ASSERT_TRUE(QDir().mkpath(ZTDefaultAppSupportFolder()));
    const QString job = QDir(ZTDefaultAppSupportFolder()).filePath(QStringLiteral("Far.mov.plist"));
    ASSERT_TRUE(Plist::writeFile(job, Value::dict({{"source", share + QStringLiteral("/Far.mov")}, {"exportIndex", 15}})));

    {
        SCOPED_TRACE("the job joins the queue");
        const auto pause = asleepThen([&] {
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("ZTREEL_ADDJOB"), Value(job));
        });
        EXPECT_LT(pause, kLongestPause);
        ASSERT_NE(queue.rowForEntry(job), nullptr);
        EXPECT_EQ(queue.rowForEntry(job)->nameField()->text(), QStringLiteral("Far.mov"));
    }
    SCOPED_TRACE("Start");
    const auto pause = asleepThen([&] { queue.jobControlButton()->click(); }, [&] { return !alerts.isEmpty(); });
    EXPECT_LT(pause, kLongestPause);
    ASSERT_TRUE(waitLong([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList{ZTLocalizedString("ConvertSourceNoAnswer").arg(QStringLiteral("Far.mov"))});
    EXPECT_EQ(queue.state(), BatchExportController::State::Idle);
    EXPECT_EQ(queue.fileArray(), QStringList{job});
    QFile::remove(job);
}

// The movie browser opens the files of a folder of the share, and the share falls asleep
// under one of them: choosing another folder and closing the browser leave the held worker
// behind (counted for the quit) instead of waiting for the share.
TEST_F(SleepingDriveRoads, TheMovieBrowserLeavesAFolderOfTheSleepingShareWithoutWaiting)
{
    const QString local = home.file(QStringLiteral("Local"));
    ASSERT_TRUE(QDir().mkpath(local));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), local + QStringLiteral("/Near.mp4")));
    UserDefaults::standard().setObject(QStringLiteral("MOVIESEARCHLOCATION"), Value(QStringList{share, local}));
    // The share falls asleep the moment a worker opens one of its files: the worker's own
    // question is the one held (not a thumbnail's, say, which would leave the worker free).
    const QString sharePrefix = share + QLatin1Char('/');
    MovieProbes::probingHook() = [this, sharePrefix](const QString& path) {
        if (path.startsWith(sharePrefix))
            drive->trapThread(pid_t(::gettid()));
    };
    const std::shared_ptr<void> unhook(nullptr, [](void*) { MovieProbes::probingHook() = nullptr; });
    const int workersBefore = MovieProbes::workersAlive();
    // Closed, the browser goes: what is asked of it afterwards is asked only while it lives.
    const QPointer<MovieBrowserController> movies = MovieBrowserController::movieController(browser->window());
    movies->showWindow();
    auto select = [movies](int row) {
        movies->movieOutlineView()->setCurrentItem(movies->movieOutlineView()->topLevelItem(row));
    };
    struct Case {
        const char* leaving;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"another folder chosen", [&] { select(1); }},
        {"the browser closed", [&] { movies->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaving);
        drive->wake();
        QSignalSpy loaded(movies, &MovieBrowserController::moviesLoaded);
        select(0);
        ASSERT_TRUE(loaded.wait(60000));
        // A worker opens a file of the share, which falls asleep under it.
        ASSERT_TRUE(waitLong([&] { return drive->asleep(); }));
        ASSERT_TRUE(drive->waitForHeldRequest(60000));
        const auto pause = asleepThen(c.leave);
        EXPECT_LT(pause, kLongestPause);
        // Done with the folder left for, however slow the machine, while the worker the
        // share holds still waits: the probing never waits for it.
        EXPECT_TRUE(waitLong([&] { return !movies || !movies->isProbing(); }));
        EXPECT_TRUE(drive->asleep());
        // Left behind, and counted for the quit's bound.
        EXPECT_GT(MovieProbes::workersAlive(), workersBefore);
    }
    // Back once the share answers.
    drive->wake();
    EXPECT_TRUE(waitLong([&] { return MovieProbes::workersAlive() == workersBefore; }));
}
