// The floating playlist window: its rows, total time, play and pause requests, the
// information page with Previous and Next, and its remembered frame.
#include "player/PlaylistController.h"

#include "controls/Button.h"
#include "tests/support/GuiWatchdog.h"
#include "tests/support/SilentMount.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct RecordingDelegate : PlaylistControllerDelegate {
    QStringList calls;
    void requestPlayMovieAtIndex(PlaylistController* c) override { calls << QStringLiteral("play %1").arg(c->playIndex()); }
    void requestPauseMovieAtIndex(PlaylistController* c) override { calls << QStringLiteral("pause %1").arg(c->playIndex()); }
    void playlistControllerWillClose(PlaylistController*) override { calls << QStringLiteral("close"); }
};

QList<ZTItem> movies(const TempHome& home, int n) {
    QList<ZTItem> out;
    for (int i = 0; i < n; ++i)
        out << ZTItem(Value::dict({{"ID", QStringLiteral("M%1").arg(i)},
                                   {"MoviePath", home.file(QStringLiteral("Movie %1.mov").arg(i))},
                                   {"Duration", 60.0 * (i + 1)}}));
    return out;
}

// A double click as the user makes it: press, release, double click, release.
void doubleClick(QWidget* w) {
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

class PlaylistControllerTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (PlaylistController* w = PlaylistController::existingController()) {
            w->setDelegate(nullptr);
            delete w;
        }
    }
    TempHome home;
    RecordingDelegate delegate;
};

}  // namespace

TEST_F(PlaylistControllerTest, RowsTotalsAndTheFirstPlayRequest) {
    PlaylistController* w = PlaylistController::sharedController();
    EXPECT_EQ(PlaylistController::sharedController(), w) << "one window";
    EXPECT_EQ(w->playIndex(), -1);
    EXPECT_EQ(w->totalTimeField()->text(), ZTLocalizedString("TotalTime").arg(ZTConvertSecsToString(0)));
    EXPECT_EQ(w->totalTimeField()->textFormat(), Qt::PlainText);

    w->setDelegate(&delegate);
    w->setItemList(movies(home, 3));
    ASSERT_EQ(w->collectionView()->count(), 3);
    EXPECT_EQ(w->cellItem(1)->titleField()->text(), QStringLiteral("Movie 1"));
    EXPECT_EQ(w->totalTimeField()->text(), ZTLocalizedString("TotalTime").arg(ZTConvertSecsToString(360)));
    // Given its list, the window asks for the current entry (the first) to play.
    EXPECT_EQ(delegate.calls, QStringList{"play 0"});
    EXPECT_TRUE(w->cellItem(0)->isPlaying());
    EXPECT_EQ(w->cellItem(0)->playButton()->objectName(), QStringLiteral("mPlayBtn"));

    // The player says entry 2 plays; then its play button pauses it.
    delegate.calls.clear();
    w->setCurrentPlayIndex(2, true);
    EXPECT_FALSE(w->cellItem(0)->isPlaying());
    EXPECT_TRUE(w->cellItem(2)->isPlaying() && w->cellItem(2)->isSelected());
    w->cellItem(2)->playButton()->click();
    EXPECT_EQ(delegate.calls, QStringList{"pause 2"});
    EXPECT_FALSE(w->cellItem(2)->isPlaying());
    w->cellItem(1)->playButton()->click();
    EXPECT_EQ(delegate.calls.last(), QStringLiteral("play 1"));
    EXPECT_EQ(w->playIndex(), 1);

    // An empty list: no entry, no request.
    delegate.calls.clear();
    w->setItemList({});
    EXPECT_EQ(w->playIndex(), -1);
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(PlaylistControllerTest, ADoubleClickReachesOnlyItsOwnSelectedRow) {
    PlaylistController* w = PlaylistController::sharedController();
    w->setDelegate(&delegate);
    w->setItemList(movies(home, 3));
    w->setCurrentPlayIndex(0, true);
    delegate.calls.clear();
    // Another row: its first click selects it, the double click plays it.
    doubleClick(w->cellItem(1)->backgroundView());
    EXPECT_EQ(delegate.calls, QStringList{"play 1"});
    delegate.calls.clear();
    // A row outside the window (as the export queue's rows are) reacts to its own only.
    PlaylistCellViewItem stranger(movies(home, 1).first());
    int strangerClicks = 0;
    QObject::connect(&stranger, &PlaylistCellViewItem::playAndPauseRequested, [&] { ++strangerClicks; });
    stranger.setSelected(true);
    doubleClick(stranger.backgroundView());
    EXPECT_EQ(strangerClicks, 1);
    EXPECT_TRUE(delegate.calls.isEmpty()) << "the playlist did not hear the other row";
    // The playing, selected row: pause.
    doubleClick(w->cellItem(1)->backgroundView());
    EXPECT_EQ(delegate.calls, QStringList{"pause 1"});
}

TEST_F(PlaylistControllerTest, InformationPageStepsThroughTheEntries) {
    PlaylistController* w = PlaylistController::sharedController();
    w->setItemList(movies(home, 3));
    auto page = [&] { return w->informationField("Name")->text(); };
    const struct {
        const char* what;
        std::function<void()> act;
        const char* name;
        bool previous, next;
    } steps[] = {
        {"info of the first", [&] { w->cellItem(0)->infoButton()->click(); }, "Movie 0", false, true},
        {"next", [&] { w->nextButton()->click(); }, "Movie 1", true, true},
        {"next to the last", [&] { w->nextButton()->click(); }, "Movie 2", true, false},
        {"previous", [&] { w->previousButton()->click(); }, "Movie 1", true, true},
        // The player reselected nothing (the playing entry was taken away): Previous
        // goes to the last entry instead of reading a missing selection.
        {"previous without a selection", [&] { w->collectionView()->setSelectionIndexes({}); w->previousButton()->click(); },
         "Movie 2", true, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_TRUE(w->isInformationPage());
        EXPECT_EQ(page(), QString::fromLatin1(s.name));
        EXPECT_EQ(w->previousButton()->isEnabled(), s.previous);
        EXPECT_EQ(w->nextButton()->isEnabled(), s.next);
    }
    EXPECT_EQ(w->informationField("DurationShotMsg")->text(), ZTItem(movies(home, 3)[2]).durationAsString());
    w->backButton()->click();
    EXPECT_FALSE(w->isInformationPage());
    // One entry: both steps disabled.
    w->setItemList(movies(home, 1));
    w->cellItem(0)->infoButton()->click();
    EXPECT_FALSE(w->previousButton()->isEnabled());
    EXPECT_FALSE(w->nextButton()->isEnabled());
    w->showInformationAtIndex(-1);  // ignored
    EXPECT_EQ(page(), QStringLiteral("Movie 0"));
}

// The information page names the subtitle files beside the movie from what its drive
// answers off the main thread: a movie on a share that stopped answering leaves the window
// answering (a timer on it keeps firing, else a watchdog ends the test program) and reads
// as without subtitles once the drive has had its time; a local movie's files are named.
TEST_F(PlaylistControllerTest, InformationPageAsksTheMoviesDriveForSubtitlesWithoutWaiting) {
    const QString share = home.file("NAS");
    ASSERT_TRUE(QDir().mkpath(share));
    QList<ZTItem> items = movies(home, 1);
    for (const char* name : {"Movie 0.SMI", "Movie 0.srt"}) {
        QFile f(home.file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    items << ZTItem(Value::dict({{"ID", "Far"}, {"MoviePath", share + "/Far.mov"}, {"Duration", 60.0}}));
    SilentMount mount(share);
    if (!mount.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << mount.error();
    GuiWatchdog watchdog("the playlist's information page on a silent share");
    PlaylistController* w = PlaylistController::sharedController();
    w->setItemList(items);
    QLabel* subtitles = w->informationField("SubtitleMsg");
    ASSERT_TRUE(subtitles);
    w->showInformationAtIndex(1);
    EXPECT_TRUE(subtitles->text().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !subtitles->text().isEmpty(); }, 60000));
    EXPECT_EQ(subtitles->text(), ZTLocalizedString("SubtitleNotFound"));
    EXPECT_GT(watchdog.beats(), 0);
    w->showInformationAtIndex(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !subtitles->text().isEmpty(); }, 60000));
    EXPECT_EQ(subtitles->text(), ZTLocalizedString("AvailableExternalSubtitle").arg("SMI, srt"));
}

TEST_F(PlaylistControllerTest, ClosingTellsThePlayerAndKeepsTheFrameForTheNextWindow) {
    PlaylistController* w = PlaylistController::sharedController();
    w->setDelegate(&delegate);
    w->showWindow();
    const QRect placed(140, 120, 300, 380);
    w->setGeometry(placed);
    QApplication::processEvents();
    const QRect stood = w->geometry();
    w->closePlaylistController();
    EXPECT_EQ(delegate.calls.last(), QStringLiteral("close"));
    EXPECT_EQ(PlaylistController::existingController(), nullptr) << "the window went with its controller";
    QApplication::processEvents();
    const Value stored = UserDefaults::standard().objectForKey(QStringLiteral("WINDOWPLYHUDFRAME"));
    EXPECT_EQ(stored.toData().size(), 16);
    PlaylistController* again = PlaylistController::sharedController();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(again->geometry(), stood);
}
