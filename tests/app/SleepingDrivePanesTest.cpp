// The trailer and book panes over a movie of a share that falls asleep (a NAS that sleeps
// mid-session): opening the trailer pane, adding a shot or a scene to the trailer and
// choosing the movie in the book's movie grabber leave the window answering, and say that
// the movie's drive does not answer instead of waiting for it. Each row prepares what the user did
// with the share answering, puts it to sleep and does one action.
#include "tests/app/SleepingDriveFixture.h"
#include "tests/app/BookPaneOpening.h"

#include "app/content/BookPaneHost.h"
#include "app/content/ProjectPaneHost.h"
#include "app/content/TrailerPaneHost.h"
#include "book/MovieBookViewController.h"
#include "book/MovieGrabber.h"
#include "controls/Button.h"
#include "controls/ZTMButton.h"
#include "controls/ZTProHeaderTabButton.h"
#include "platform/NotificationCenter.h"
#include "player/ZTProScrubberView.h"
#include "player/ZTQTMovieView.h"
#include "project/MovieProjectViewController.h"
#include "project/ProjectChapters.h"
#include "platform/player/MoviePlayer.h"
#include "trailer/MovieTrailerViewController.h"
#include "views/ImageBrowserView.h"
#include "views/ZTToolViews.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QLabel>

namespace {

class SleepingDrivePanes : public SleepingDriveTest {
public:
    static void SetUpTestSuite() { MoviePlayer::setDefaultAudioOutput(QStringLiteral("null")); }
    // What the rows of the table reach.
    using LibraryWindowTest::alerts;
    using LibraryWindowTest::pane;

    void SetUp() override
    {
        SleepingDriveTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The share's movie "Far" is in a trailer node and in a book as well.
        Value lib = ds->libraryDictionary();
        lib["Library"].append(node(QStringLiteral("T"), int(NodeType::Trailer), QStringLiteral("Trailer"), {QStringLiteral("Far")}));
        lib["Library"].append(node(QStringLiteral("B"), int(NodeType::Book), QStringLiteral("Book"), {QStringLiteral("Far")}));
        lib["MasterList"]["Far"].set(QStringLiteral("MovieTrailer"), true);
        BrowserController::releaseDefaultController();
        openWindow(lib);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QDir().mkpath(ZTItem(record(QStringLiteral("Far"))).trailerPath()));
    }
    void TearDown() override
    {
        if (MovieGrabber* g = MovieGrabber::existingController())
            g->close();
        NotificationCenter::defaultCenter().removeObserver(this);
        QApplication::processEvents();
        SleepingDriveTest::TearDown();
    }

    Value record(const QString& id) const { return ds->libraryDictionary()["MasterList"][id]; }
    QString silentDetail() const { return ZTLocalizedString("MovieDriveSilentErr").arg(QStringLiteral("Far.mov")); }

    // The trailer node's movie selected: the trailer view with its Edit button.
    QAbstractButton* editTrailerButton()
    {
        showNode(QStringLiteral("T"));
        pane->grid()->setSelectionIndexes({rowOf(QStringLiteral("Far"))}, false);
        QApplication::processEvents();
        QWidget* w = pane->currentWorkspaceView();
        auto* edit = w ? w->findChild<QAbstractButton*>(QStringLiteral("movieTrailerPlayButton")) : nullptr;
        EXPECT_NE(edit, nullptr);
        return edit;
    }
    // Opens the trailer pane with the share answering, its source movie loaded.
    MovieTrailerViewController* openTrailer()
    {
        QAbstractButton* edit = editTrailerButton();
        if (!edit)
            return nullptr;
        edit->click();
        EXPECT_TRUE(waitLong([this] { return dynamic_cast<TrailerPaneHost*>(pane->openPane()) != nullptr; }));
        auto* host = dynamic_cast<TrailerPaneHost*>(pane->openPane());
        if (!host)
            return nullptr;
        trailer = host->controller();
        trailer->setEnvironment({[this](const QString&, const QString& message, bool) {
            alerts << message;
            return true;
        }});
        EXPECT_TRUE(waitLong([this] {
            return trailer->sourceMovieView()->isMovieLoaded() && trailer->sourceMovieView()->hasFrameIndex();
        }));
        return trailer;
    }
    // The Source panel's play head dragged to `value`.
    void scrubTo(int64_t value)
    {
        trailer->scrubberView()->setCurrent(double(value));
        trailer->willDragCurrent(trailer->scrubberView());
        trailer->didDragCurrent(trailer->scrubberView());
    }
    // The Source panel's play head dragged to `value`, and a mark button clicked.
    void markAt(int64_t value, const char* button)
    {
        scrubTo(value);
        auto* b = trailer->sourcePanel()->findChild<QAbstractButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // A button of the trailer's view, enabled, clicked.
    void clickInTrailer(const char* name)
    {
        auto* b = trailer->view()->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
    }
    // The book opened and its movie grabber shown, with the share answering.
    MovieGrabber* openGrabber()
    {
        MovieBookViewController* book = openBookPane(ds, pane, QStringLiteral("B"), 60000);
        if (!book)
            return nullptr;
        keepBookAlerts(book, &alerts);
        book->editPageAction();
        book->movieToolButton()->click();
        MovieGrabber* g = MovieGrabber::existingController();
        EXPECT_NE(g, nullptr);
        if (g)
            EXPECT_EQ(g->movieBrowser()->model()->rowCount(), 1);
        return g;
    }

    // The share's movie opened in the project pane with the share answering, paused at 2 s.
    MovieProjectViewController* openProject()
    {
        project = openProjectOf(QStringLiteral("Far"));
        if (!project)
            return nullptr;
        project->setEnvironment({[this](const QString&, const QString& message, bool) {
                                     alerts << message;
                                     return true;
                                 },
                                 {}});
        ZTQTMovieView* view = project->movieView();
        if (view->isPlaying())
            view->playAction();
        view->moveToPlayedFrame(2 * view->currentQTTime().scale);
        return project;
    }
    int posterChanges = 0;  // the poster's announcements heard since the project opened

    MovieTrailerViewController* trailer = nullptr;
    MovieProjectViewController* project = nullptr;
};

struct Row {
    const char* name;
    // With the share answering: what the user did before it fell asleep.
    std::function<void(SleepingDrivePanes&)> prepare;
    // Once it sleeps: the one action.
    std::function<void(SleepingDrivePanes&)> act;
    // What the user is shown once the action has settled.
    std::function<bool(SleepingDrivePanes&)> shown;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class SleepingDrivePanesTable : public SleepingDrivePanes, public ::testing::WithParamInterface<Row> {};

const Row kRows[] = {
    {"EditTheTrailerOfAMovieOfTheShare",
     [](SleepingDrivePanes& t) { ASSERT_NE(t.editTrailerButton(), nullptr); },
     [](SleepingDrivePanes& t) { t.editTrailerButton()->click(); },
     // The movie's drive is named, as when its movie is opened.
     [](SleepingDrivePanes& t) {
         QWidget* w = t.pane->currentWorkspaceView();
         auto* msg = w ? w->findChild<QLabel*>(QStringLiteral("movieErrorMsgField")) : nullptr;
         auto* detail = w ? w->findChild<QLabel*>(QStringLiteral("movieErrorDetailField")) : nullptr;
         return !t.pane->openPane() && msg && msg->text() == ZTLocalizedString("MovieDriveSilent") && detail &&
                detail->text() == t.silentDetail();
     }},
    {"AddAShotOfAMovieOfTheShareToTheTrailer",
     [](SleepingDrivePanes& t) {
         ASSERT_NE(t.openTrailer(), nullptr);
         const int32_t scale = t.trailer->sourceMovieView()->currentQTTime().scale;
         ASSERT_GT(scale, 0);
         ASSERT_NO_FATAL_FAILURE(t.markAt(1 * scale, "trailerMarkInButton"));
         ASSERT_NO_FATAL_FAILURE(t.markAt(2 * scale, "trailerMarkOutButton"));
         ASSERT_TRUE(t.trailer->addToMovieButton()->isEnabled());
     },
     [](SleepingDrivePanes& t) { t.trailer->addToMovieButton()->click(); },
     // No shot without its picture; the user is told why.
     [](SleepingDrivePanes& t) { return t.alerts == QStringList{t.silentDetail()} && t.trailer->folder().shots().isEmpty(); }},
    {"AddASceneOfAMovieOfTheShareToTheTrailer",
     [](SleepingDrivePanes& t) {
         ASSERT_NE(t.openTrailer(), nullptr);
         // The scenes' tab, its Add Scene, and the play head where the scene is to be.
         ASSERT_NO_FATAL_FAILURE(t.clickInTrailer("trailerTab1"));
         ASSERT_NO_FATAL_FAILURE(t.clickInTrailer("trailerAddSceneButton"));
         ASSERT_TRUE(t.trailer->isSourcePanelShown());
         const int32_t scale = t.trailer->sourceMovieView()->currentQTTime().scale;
         ASSERT_GT(scale, 0);
         t.scrubTo(1 * scale);
         ASSERT_TRUE(t.trailer->addSceneActionButton()->isEnabled());
     },
     [](SleepingDrivePanes& t) { t.trailer->addSceneActionButton()->click(); },
     // No scene without its picture; the user is told why.
     [](SleepingDrivePanes& t) {
         return t.alerts == QStringList{t.silentDetail()} && t.trailer->folder().scenes().isEmpty() &&
                t.trailer->sceneBrowser()->model()->rowCount() == 0;
     }},
    {"ChooseAMovieOfTheShareInTheBooksMovieGrabber",
     [](SleepingDrivePanes& t) { ASSERT_NE(t.openGrabber(), nullptr); },
     [](SleepingDrivePanes&) { MovieGrabber::existingController()->movieBrowser()->setSelectionIndexes({0}, false); },
     [](SleepingDrivePanes&) {
         MovieGrabber* g = MovieGrabber::existingController();
         auto* format = g ? g->findChild<QLabel*>(QStringLiteral("grabberFormatField")) : nullptr;
         return format && format->text() == ZTLocalizedString("MovieDriveSilent") && !g->grabButton()->isEnabled();
     }},
    {"AddAChapterToAMovieOfTheShare",
     [](SleepingDrivePanes& t) {
         ASSERT_NE(t.openProject(), nullptr);
         t.project->tabButton(MovieProjectViewController::ChapterMode)->click();
     },
     [](SleepingDrivePanes& t) { t.project->addChapterAction(); },
     // No chapter without its picture; the user is told why.
     [](SleepingDrivePanes& t) {
         return t.alerts == QStringList{t.silentDetail()} && t.project->chapterArray().size() == 0 &&
                QDir(t.project->chapterPath()).entryList({QStringLiteral("*.jpg")}).isEmpty();
     }},
    {"SetThePosterOfAMovieOfTheShare",
     [](SleepingDrivePanes& t) {
         ASSERT_NE(t.openProject(), nullptr);
         NotificationCenter::defaultCenter().addObserver(&t, QStringLiteral("ZTUpdatePosterImage"),
                                                         [&t](const Notification&) { ++t.posterChanges; });
     },
     [](SleepingDrivePanes& t) { t.project->previewToolView()->posterButton()->click(); },
     // The poster stays as it was; the user is told why.
     [](SleepingDrivePanes& t) { return t.alerts == QStringList{t.silentDetail()} && t.posterChanges == 0; }},
};

}  // namespace

// Every action of the table leaves the window answering once the share is asleep, and
// shows that the movie's drive does not answer.
TEST_P(SleepingDrivePanesTable, LeavesTheWindowAnsweringAndNamesTheDrive)
{
    const Row& row = GetParam();
    row.prepare(*this);
    if (HasFatalFailure())
        return;
    const std::chrono::milliseconds pause = asleepThen([&] { row.act(*this); }, [&] { return row.shown(*this); });
    EXPECT_LT(pause.count(), kLongestPause.count()) << row.name << ": the window stopped answering";
    EXPECT_TRUE(waitLong([&] { return row.shown(*this); })) << row.name << ": the drive's message is not shown";
}

INSTANTIATE_TEST_SUITE_P(UserActions, SleepingDrivePanesTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
