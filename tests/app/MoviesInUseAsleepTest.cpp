// A share that served the movies falls asleep while one of them plays, in the project
// pane or in the playlist player: the window keeps answering when the user pauses,
// selects another node or quits, the threads the share holds are left behind and
// counted for the quit, and they end once the share answers again.
#include "tests/app/SleepingDriveFixture.h"

#include "app/content/PlaylistPaneHost.h"
#include "app/content/ProjectPaneHost.h"
#include "controls/ZTMButton.h"
#include "platform/Workers.h"
#include "platform/player/MoviePlayer.h"
#include "platform/player/MovieStills.h"
#include "player/MoviePlaylistViewController.h"
#include "player/ZTQTMovieView.h"
#include "project/MovieProjectViewController.h"

#include <QAbstractButton>

#include <unistd.h>

namespace {

class MoviesInUseAsleepTest : public SleepingDriveTest {
protected:
    static void SetUpTestSuite() { MoviePlayer::setDefaultAudioOutput(QStringLiteral("null")); }

    // Playing, loaded, its frame index read and its stills decoder open: everything a
    // movie open in a pane reads from its drive has been read once.
    static bool playingWithStills(ZTQTMovieView* view) {
        return view && view->isMovieLoaded() && view->hasFrameIndex() && view->stills() && view->stills()->isOpen() &&
               view->playRate() != 0.0;
    }

    // The user opens "Far" (on the share) in the project pane and plays it.
    ZTQTMovieView* playFarInProject() {
        showNode(QStringLiteral("P"));
        if (HasFatalFailure()) return nullptr;
        pane->grid()->setSelectionIndexes({rowOf(QStringLiteral("Far"))}, false);
        QApplication::processEvents();
        QWidget* view = pane->currentWorkspaceView();
        auto* open = view ? view->findChild<QAbstractButton*>(QStringLiteral("openProjectButton")) : nullptr;
        EXPECT_NE(open, nullptr);
        if (!open) return nullptr;
        open->click();
        EXPECT_TRUE(waitLong([this] { return pane->openPane() != nullptr; }));
        auto* host = dynamic_cast<ProjectPaneHost*>(pane->openPane());
        EXPECT_NE(host, nullptr);
        if (!host) return nullptr;
        host->controller()->setEnvironment({[this](const QString& title, const QString& message, bool) {
            alerts << title + QStringLiteral(": ") + message;
            return confirm;
        }});
        project = host->controller();
        ZTQTMovieView* movie = project->movieView();
        EXPECT_TRUE(waitLong([movie] { return playingWithStills(movie); }));
        return movie;
    }

    // The user selects the playlist node and clicks its Play button: "Far" plays first.
    ZTQTMovieView* playPlaylistFromShare() {
        showNode(QStringLiteral("L"));
        if (HasFatalFailure()) return nullptr;
        QWidget* view = pane->currentWorkspaceView();
        auto* play = view ? view->findChild<ZTMButton*>(QStringLiteral("playlistPlayButton")) : nullptr;
        EXPECT_TRUE(play && play->isEnabled());
        if (!play) return nullptr;
        play->click();
        auto* host = dynamic_cast<PlaylistPaneHost*>(pane->openPane());
        EXPECT_NE(host, nullptr);
        if (!host) return nullptr;
        MoviePlaylistViewController* c = host->controller();
        ZTQTMovieView* movie = c->movieView();
        EXPECT_TRUE(waitLong([c, movie] { return c->playIndex() == 0 && playingWithStills(movie); }));
        return movie;
    }

    // The user selects node `id`: the pane shows its movies, an open movie pane goes.
    void selectOtherNode(const QString& id) {
        ds->selectItem(ds->nodeWithID(id));
        QList<ZTItem> items;
        const Value keys = ds->nodeWithID(id).value(QStringLiteral("KeyList"));
        for (size_t k = 0; k < keys.size(); ++k)
            items << ZTItem(ds->libraryDictionary()["MasterList"][keys.at(k).toString()]);
        pane->setItemArray(items);
    }

    // The workers at work while the window only shows a node (its folder watch, for one).
    static int workersAtRest() {
        QApplication::processEvents();
        return Workers::waitForAll(std::chrono::milliseconds(0));
    }

    // Once the share answers again and the panes are closed, every thread it held returns:
    // no more workers are at work than `atRest`.
    void expectHeldThreadsEndOnceAwake(int atRest) {
        drive->wake();
        if (pane) selectOtherNode(QStringLiteral("L"));
        EXPECT_TRUE(waitLong([atRest] { return Workers::waitForAll(std::chrono::milliseconds(0)) <= atRest; }))
            << "a thread the share held never ended";
    }

    MovieProjectViewController* project = nullptr;  // the project pane's, once opened
};

}  // namespace

// The movie plays from the share in the project pane when the share falls asleep; the
// user then pauses it, or selects another node (the pane closes).
TEST_F(MoviesInUseAsleepTest, AProjectMoviePlayingFromASleepingSharePausesAndClosesWithoutHolding) {
    const struct {
        const char* what;
        bool pauseFirst;
        bool chapters;  // the pictures of chapters every 2 s are being made
        bool leave;
    } cases[] = {
        {"pause", true, false, false},
        {"another node", false, false, true},
        {"pause, then another node", true, false, true},
        {"chapters every 2 s, then another node", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drive->wake();
        showNode(QStringLiteral("P"));
        ASSERT_FALSE(HasFatalFailure());
        const int atRest = workersAtRest();
        ZTQTMovieView* movie = playFarInProject();
        ASSERT_NE(movie, nullptr);
        if (c.pauseFirst) {
            const auto pause = asleepThen([this] { pane->playAction(); }, [movie] { return movie->playRate() == 0.0; });
            EXPECT_LT(pause, kLongestPause) << "pause of a movie whose share sleeps";
            EXPECT_EQ(movie->playRate(), 0.0);
        }
        if (c.leave) {
            const auto pause = asleepThen(
                [this, &c] {
                    if (c.chapters) project->addChapterWithIntervalAction(2);
                    selectOtherNode(QStringLiteral("L"));
                },
                [this] { return pane->openPane() == nullptr; });
            EXPECT_LT(pause, kLongestPause) << "another node selected while the share sleeps";
            EXPECT_EQ(pane->openPane(), nullptr);
        }
        expectHeldThreadsEndOnceAwake(atRest);
    }
}

// A playlist plays "Far" from the share when it falls asleep: Space pauses it, and the
// quit's closing of the panes holds nothing; the threads held are counted for the quit.
TEST_F(MoviesInUseAsleepTest, APlaylistPlayingFromASleepingSharePausesAndQuitsWithoutHolding) {
    showNode(QStringLiteral("L"));
    ASSERT_FALSE(HasFatalFailure());
    const int atRest = workersAtRest();
    ZTQTMovieView* movie = playPlaylistFromShare();
    ASSERT_NE(movie, nullptr);
    const auto pause = asleepThen([this] { pane->playAction(); }, [movie] { return movie->playRate() == 0.0; });
    EXPECT_LT(pause, kLongestPause) << "pause of a playlist whose share sleeps";
    EXPECT_EQ(movie->playRate(), 0.0);
    const auto quit = asleepThen([this] {
        BrowserController::releaseDefaultController();
        pane = nullptr;
        ds = nullptr;
    });
    EXPECT_LT(quit, kLongestPause) << "the quit's closing of the panes while the share sleeps";
    expectHeldThreadsEndOnceAwake(atRest);
}

// Whatever opening and playing a movie of the share reads is read off the main thread:
// the share is set to fall asleep at the main thread's first question to it (a share
// dropping off just as the movie opens), in the project pane (the movie, its header, the
// subtitle file beside it, its own chapters, its data rate) and in the playlist player
// (each entry as it starts).
TEST_F(MoviesInUseAsleepTest, OpeningMoviesOfTheShareAsksItNothingOnTheMainThread) {
    const struct {
        const char* what;
        std::function<ZTQTMovieView*()> open;
    } roads[] = {
        {"the project pane", [this] { return playFarInProject(); }},
        {"the playlist player", [this] { return playPlaylistFromShare(); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        showNode(QStringLiteral("P"));
        ASSERT_FALSE(HasFatalFailure());
        drive->trapThread(getpid());  // the main thread
        dog->resetPauses();
        ZTQTMovieView* movie = road.open();
        // The movie's facts as the info view shows them.
        const QString rate = movie ? movie->dataRate() : QString();
        drive->trapThread(0);
        EXPECT_NE(rate, QStringLiteral("N/A"));
        EXPECT_FALSE(drive->asleep()) << "the main thread asked the share";
        // Making the pane and its player is the window's own work, which a loaded machine
        // may stretch past a second; a question to the share would have held it until the
        // watchdog woke the share.
        EXPECT_LT(dog->longestPause(), kReleaseAfter);
        ASSERT_NE(movie, nullptr);
        EXPECT_TRUE(movie->isMovieLoaded());
        EXPECT_GT(movie->subtitleDictionary().size(), 0u) << "the subtitle file beside the movie is shown";
        drive->wake();
        selectOtherNode(QStringLiteral("P"));
    }
}
