// The trailer pane in the real main window (offscreen), driven as a user drives it: a
// movie in a trailer node is selected and opened with its Edit button; shots are
// marked in the Source panel and played as the edit movie; scenes are found by
// detection and commented. Results are checked in the trailer folder's files.
#include "tests/app/ProjectPaneFixture.h"

#include "trailer/MovieTrailerViewController.h"
#include "app/content/TrailerPaneHost.h"

#include "tests/support/MovieFixtures.h"
#include "platform/player/MoviePlayer.h"
#include "controls/ZTProCheckboxButton.h"
#include "player/ZTTransportButton.h"

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTextEdit>

namespace {

// Black 0-4 s, white 4-8 s, grey 8-12 s.
QString threeToneMovie() {
    return MovieFixtures::make(
        QStringLiteral("trailer_three_tone.mov"),
        {"-f", "lavfi", "-i", "color=c=black:s=160x120:r=25:d=4", "-f", "lavfi", "-i", "color=c=white:s=160x120:r=25:d=4",
         "-f", "lavfi", "-i", "color=c=gray:s=160x120:r=25:d=4", "-filter_complex", "[0:v][1:v][2:v]concat=n=3:v=1:a=0",
         "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "50"});
}

class TrailerPaneTest : public ProjectPaneTest {
protected:
    // A library whose trailer node "T" holds the movie, opened from its Edit button.
    MovieTrailerViewController* openTrailer() {
        MoviePlayer::setDefaultAudioOutput(QStringLiteral("null"));
        openLibrary({{QStringLiteral("M1"), threeToneMovie()}}, Value(), 2);
        if (HasFatalFailure()) return nullptr;
        item = ZTItem(record("M1"));
        QDir().mkpath(item.trailerPath());
        if (before) before();
        MovieTrailerViewController* c = clickEditTrailer(QStringLiteral("M1"));
        if (!c) return nullptr;
        c->setEnvironment({[this](const QString&, const QString& message, bool) {
            alerts << message;
            return confirm;
        }});
        EXPECT_TRUE(waitFor([c] { return c->sourceMovieView()->isMovieLoaded() && c->sourceMovieView()->hasFrameIndex(); }));
        return c;
    }
    Value readList(const QString& relative) const { return Plist::readFile(item.trailerPath() + QLatin1Char('/') + relative).value; }
    // The user drags the scrubber's play head to a time value.
    static void scrubTo(MovieTrailerViewController* c, int64_t value) {
        c->scrubberView()->setCurrent(double(value));
        c->willDragCurrent(c->scrubberView());
        c->didDragCurrent(c->scrubberView());
    }
    static void click(QWidget* root, const char* name) {
        auto* b = root->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
    }
    // An add button of the Source panel: its frame is read off the main thread, and the
    // shot or scene is added once it is.
    static void add(MovieTrailerViewController* c, const char* name) {
        ASSERT_NO_FATAL_FAILURE(click(c->sourcePanel(), name));
        ASSERT_TRUE(waitFor([c] { return !c->isReadingFrame(); })) << name;
    }
    ZTItem item;
    std::function<void()> before;  // run once the trailer folder exists, before the pane opens
};

TEST_F(TrailerPaneTest, ShotsMarkedInTheSourceBecomeTheEditMovie) {
    MovieTrailerViewController* c = openTrailer();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isSourcePanelShown());
    EXPECT_TRUE(c->sourcePanel()->isVisible());
    EXPECT_TRUE(c->view()->isVisible());
    const int32_t S = c->sourceMovieView()->currentQTTime().scale;
    EXPECT_EQ(c->scrubberView()->duration(), double(12 * S));
    EXPECT_EQ(c->mainStatusField()->text(), ZTLocalizedString("SegmentItem").arg(0));

    // Mark in at 2 s: the mark-out becomes 0 and the button stays off.
    scrubTo(c, 2 * S);
    click(c->sourcePanel(), "trailerMarkInButton");
    EXPECT_EQ(c->markOutValue(), 0);
    EXPECT_EQ(c->durationField()->text(), "00:00:02:00 ~ --:--:--:--");
    EXPECT_FALSE(c->addToMovieButton()->isEnabled());
    scrubTo(c, 5 * S);
    click(c->sourcePanel(), "trailerMarkOutButton");
    EXPECT_EQ(c->durationField()->text(), "00:00:02:00 ~ 00:00:05:00");
    bool rebuilt = false;
    QObject::connect(c, &MovieTrailerViewController::editMovieChanged, [&] { rebuilt = true; });
    add(c, "trailerAddToMovieButton");
    EXPECT_TRUE(rebuilt);
    // A second shot, earlier in the movie: the list keeps time order. Its In, half a
    // second, lies inside frame 12 (25 fps): the shot starts with that frame, as shown.
    const int64_t firstIn = 12 * S / 25;
    const int64_t firstLength = S - firstIn;
    scrubTo(c, S / 2);
    click(c->sourcePanel(), "trailerMarkInButton");
    scrubTo(c, S);
    click(c->sourcePanel(), "trailerMarkOutButton");
    add(c, "trailerAddToMovieButton");
    // The same start again is refused.
    scrubTo(c, S / 2);
    click(c->sourcePanel(), "trailerMarkInButton");
    scrubTo(c, 3 * S);
    click(c->sourcePanel(), "trailerMarkOutButton");
    add(c, "trailerAddToMovieButton");
    ASSERT_EQ(alerts, QStringList{ZTLocalizedString("TrailerAddErr")});

    const Value shots = readList("Shots/shots.plist")["shots"];
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots.at(0)["start"].toInt64(), firstIn);
    EXPECT_EQ(shots.at(1)["start"].toInt64(), 2 * S);
    EXPECT_EQ(shots.at(1)["shotStart"].toInt64(), firstLength);
    EXPECT_EQ(QImage(item.trailerShotPath() + QStringLiteral("/%1-%2.png").arg(2 * S).arg(5 * S)).width(), 139);
    EXPECT_EQ(c->shotBrowser()->model()->rowCount(), 2);
    EXPECT_EQ(c->mainStatusField()->text(), ZTLocalizedString("SegmentItems").arg(2));

    // The edit movie is the two spans.
    ZTQTMovieView* edit = c->editMovieView();
    ASSERT_NE(edit->composition(), nullptr);
    ASSERT_TRUE(waitFor([edit] { return edit->isMovieLoaded(); }));
    EXPECT_EQ(edit->currentQTTime().value, firstLength + 3 * S);
    // Selecting the second shot moves the edit movie to where it begins.
    c->shotBrowser()->setSelectionIndexes({1}, false);
    EXPECT_EQ(edit->currentTime().value, firstLength);
    EXPECT_EQ(c->durationField()->text(), "00:00:02:00 ~ 00:00:05:00");

    // Deleting it (confirmed) removes its thumbnail and rebuilds the edit movie.
    alerts.clear();
    click(c->view(), "trailerDeleteSegmentButton");
    EXPECT_EQ(alerts, QStringList{ZTLocalizedString("RemoveItemMsg")});
    EXPECT_EQ(readList("Shots/shots.plist")["shots"].size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(item.trailerShotPath() + QStringLiteral("/%1-%2.png").arg(2 * S).arg(5 * S)));
    ASSERT_NE(edit->composition(), nullptr);
    EXPECT_EQ(edit->composition()->duration(), firstLength);

    // The source panel's button hides it for real and shows it again.
    click(c->view(), "trailerToggleSourceButton");
    EXPECT_FALSE(c->sourcePanel()->isVisible());
    EXPECT_FALSE(c->isSourcePanelShown());
    click(c->view(), "trailerToggleSourceButton");
    EXPECT_TRUE(c->sourcePanel()->isVisible());
    const QRect frame = c->sourcePanel()->geometry();
    EXPECT_TRUE(c->sourcePanel()->screen()->availableGeometry().intersects(frame));

    // Leaving the movie closes the pane and its panel.
    QPointer<QWidget> panel = c->sourcePanel();
    pane->grid()->setSelectionIndexes({}, false);
    QApplication::processEvents();
    EXPECT_EQ(pane->openPane(), nullptr);
    EXPECT_TRUE(!panel || !panel->isVisible());
}

// With no place of its own the Source panel opens beside the main window, on screen and
// clear of the pane (the Scenes tab's Start and Settings among its controls); a place
// the user gave it is kept.
TEST_F(TrailerPaneTest, SourcePanelOpensClearOfThePaneAndKeepsTheUsersPlace) {
    MovieTrailerViewController* c = openTrailer();
    ASSERT_NE(c, nullptr);
    QWidget* panel = c->sourcePanel();
    ASSERT_TRUE(panel->isVisible());
    const QRect area = panel->screen()->availableGeometry();
    const QRect place = panel->frameGeometry();
    EXPECT_TRUE(area.contains(place));
    // No button or field of the Workspace and Scenes tabs, where the panel is used,
    // lies under it. (The test's screen is narrower than the window: no place there
    // avoids the whole pane.)
    for (int tab = 0; tab < 2; ++tab) {
        click(c->view(), qPrintable(QStringLiteral("trailerTab%1").arg(tab)));
        QApplication::processEvents();
        int controls = 0;
        for (QWidget* w : c->view()->findChildren<QWidget*>()) {
            if (!w->isVisible() || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w)))
                continue;
            ++controls;
            const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
            EXPECT_FALSE(place.intersects(r)) << "tab " << tab << ": " << qPrintable(w->objectName());
        }
        EXPECT_GT(controls, 0) << "tab " << tab;
    }
    // The Scenes tab's Start and Settings among them.
    click(c->view(), "trailerTab1");
    for (const char* name : {"trailerDetectionStartButton", "trailerDetectionOptionsButton"}) {
        auto* button = c->view()->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
    }
    // The user moves it over the pane: hidden and shown again, it comes back there.
    const QRect chosen(QPoint(300, 200), panel->size());
    panel->setGeometry(chosen);
    click(c->view(), "trailerToggleSourceButton");
    ASSERT_FALSE(panel->isVisible());
    click(c->view(), "trailerToggleSourceButton");
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), chosen);
}

TEST_F(TrailerPaneTest, SourcePanelStepsAsideWhileTheApplicationIsInactive) {
    MovieTrailerViewController* c = openTrailer();
    ASSERT_NE(c, nullptr);
    QWidget* panel = c->sourcePanel();
    ASSERT_TRUE(panel->isVisible());
    // A heads-up panel: its light transport pictures stand on a dark ground.
    EXPECT_LT(panel->palette().color(QPalette::Window).lightness(), 80);
    EXPECT_GT(panel->palette().color(QPalette::WindowText).lightness(), 200);
    const QRect frame = panel->geometry();
    struct Step {
        const char* what;
        std::function<void()> act;
        bool visible;
        bool shown;
    };
    const Step steps[] = {
        {"the user goes to another program", [] { emit qApp->applicationStateChanged(Qt::ApplicationInactive); }, false, true},
        {"and comes back", [] { emit qApp->applicationStateChanged(Qt::ApplicationActive); }, true, true},
        {"the user hides the panel", [c] { click(c->view(), "trailerToggleSourceButton"); }, false, false},
        {"goes away", [] { emit qApp->applicationStateChanged(Qt::ApplicationInactive); }, false, false},
        {"and comes back: still hidden", [] { emit qApp->applicationStateChanged(Qt::ApplicationActive); }, false, false},
        {"shows it again", [c] { click(c->view(), "trailerToggleSourceButton"); }, true, true},
    };
    for (const Step& s : steps) {
        s.act();
        QApplication::processEvents();
        EXPECT_EQ(panel->isVisible(), s.visible) << s.what;
        EXPECT_EQ(c->isSourcePanelShown(), s.shown) << s.what;
    }
    EXPECT_EQ(panel->geometry(), frame);
}

TEST_F(TrailerPaneTest, ScenesAreFoundCommentedAndMarked) {
    MovieTrailerViewController* c = openTrailer();
    ASSERT_NE(c, nullptr);
    const int32_t S = c->sourceMovieView()->currentQTTime().scale;
    click(c->view(), "trailerTab1");
    EXPECT_EQ(c->currentTab(), 1);
    EXPECT_EQ(c->markInValue(), -1);

    // A scene by hand at 1 s.
    scrubTo(c, S);
    EXPECT_EQ(c->sceneTimeField()->text(), "00:00:01:00");
    add(c, "trailerAddSceneActionButton");
    ASSERT_EQ(c->sceneBrowser()->model()->rowCount(), 1);
    EXPECT_FALSE(readList("Scenes/scenes.plist")["scenes"].at(0).contains("goodShot"));
    // The same frame again: refused with a message.
    add(c, "trailerAddSceneActionButton");
    EXPECT_EQ(alerts, QStringList{ZTLocalizedString("SceneDupErr")});

    // Options: typed values are kept in range, the buttons step within it.
    click(c->view(), "trailerDetectionOptionsButton");
    ASSERT_TRUE(c->detectionOptionsView()->isVisible());
    QLineEdit* interval = c->intervalField();
    interval->selectAll();
    QTest::keyClicks(interval, "0");
    EXPECT_EQ(interval->text(), "1");
    QLineEdit* sensitivity = c->sensitivityField();
    sensitivity->selectAll();
    QTest::keyClicks(sensitivity, "7x");
    EXPECT_EQ(sensitivity->text(), "7");
    sensitivity->setText("100");
    click(c->detectionOptionsView(), "trailerDetectionSensitivityIncrement");
    EXPECT_EQ(sensitivity->text(), "100");
    sensitivity->setText("60");
    click(c->detectionOptionsView(), "trailerDetectionOptionsOK");
    EXPECT_FALSE(c->detectionOptionsView()->isVisible());
    EXPECT_TRUE(c->sceneStatusField()->text().contains("60")) << c->sceneStatusField()->text().toStdString();

    // Start: the scene made by hand is replaced after the user agrees.
    alerts.clear();
    bool finished = false;
    QObject::connect(c, &MovieTrailerViewController::detectionFinished, [&] { finished = true; });
    click(c->view(), "trailerDetectionStartButton");
    EXPECT_EQ(alerts, QStringList{ZTLocalizedString("DetectionReplaceMsg").arg(1)});
    EXPECT_FALSE(QFileInfo::exists(item.trailerScenePath() + QStringLiteral("/%1.png").arg(S)));
    ASSERT_TRUE(waitFor([&] { return finished; }, 60000));
    EXPECT_FALSE(c->detectionSheet()->isVisible());
    const Value scenes = readList("Scenes/scenes.plist")["scenes"];
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes.at(0)["start"].toInt64(), 4 * S);
    EXPECT_EQ(scenes.at(1)["start"].toInt64(), 8 * S);
    EXPECT_EQ(c->sceneBrowser()->model()->rowCount(), 2);

    // One scene: its comment and marks are edited and written at once.
    c->sceneBrowser()->setSelectionIndexes({1}, false);
    EXPECT_TRUE(c->goodShotButton()->isEnabled());
    c->commentView()->setFocus();
    QTest::keyClicks(c->commentView(), "<b>grey</b> & 100%");
    c->goodShotButton()->click();
    const Value second = readList("Scenes/scenes.plist")["scenes"].at(1);
    EXPECT_EQ(second["comment"].toString(), "<b>grey</b> & 100%");
    EXPECT_TRUE(second["goodShot"].toBool());
    EXPECT_FALSE(second["goodAudio"].toBool());
    // Two scenes: nothing to edit.
    c->sceneBrowser()->setSelectionIndexes({0, 1}, false);
    EXPECT_FALSE(c->goodShotButton()->isEnabled());
    EXPECT_EQ(c->commentView()->toPlainText(), ZTLocalizedString("MultipleValues"));
    EXPECT_TRUE(c->commentView()->isReadOnly());

    // Declining the replacement keeps everything.
    alerts.clear();
    confirm = false;
    finished = false;
    click(c->view(), "trailerDetectionStartButton");
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_FALSE(c->isDetecting());
    EXPECT_EQ(readList("Scenes/scenes.plist")["scenes"].size(), 2u);
    EXPECT_TRUE(QFileInfo::exists(item.trailerScenePath() + QStringLiteral("/%1.png").arg(4 * S)));
}

TEST_F(TrailerPaneTest, ReopenedTrailerShowsItsShotsAndBothMovies) {
    before = [this] {
        const MainThreadFiles::Allowed fixture;
        const int32_t S = MediaFile::open(threeToneMovie())->timeScale();
        QDir().mkpath(item.trailerShotPath());
        ASSERT_TRUE(Plist::writeFile(item.trailerShotPath() + "/shots.plist",
                                     Value::dict({{"shots", Value::array({Value::dict({{"start", S}, {"end", 2 * S}}),
                                                                          Value::dict({{"start", 5 * S}, {"end", 7 * S}})})}})));
    };
    MovieTrailerViewController* c = openTrailer();
    ASSERT_NE(c, nullptr);
    ZTQTMovieView* source = c->sourceMovieView();
    ZTQTMovieView* edit = c->editMovieView();
    ASSERT_TRUE(waitFor([&] { return edit->isMovieLoaded(); }));
    ASSERT_TRUE(waitFor([&] { return source->currentMovie() && !source->currentMovie()->currentFrame().isNull(); }));
    ASSERT_TRUE(waitFor([&] { return edit->currentMovie() && !edit->currentMovie()->currentFrame().isNull(); }));
    const int32_t S = source->currentQTTime().scale;
    EXPECT_EQ(edit->currentQTTime().value, 3 * S);
    EXPECT_EQ(c->shotBrowser()->model()->rowCount(), 2);
    EXPECT_EQ(c->folder().shots()[1].shotStart(), S);  // recomputed on the way in

    // Fast forward runs at twice the speed while held and stops on release.
    auto* fast = c->sourcePanel()->findChild<ZTTransportButton*>(QStringLiteral("trailerSourceFastForwardButton"));
    ASSERT_NE(fast, nullptr);
    fast->sendWhileHeld();
    EXPECT_EQ(source->currentMovie()->rate(), 2.0);
    fast->sendWhileHeld();  // the repeats change nothing
    EXPECT_EQ(source->currentMovie()->rate(), 2.0);
    fast->release();
    EXPECT_EQ(source->currentMovie()->rate(), 0.0);  // it was paused before
    EXPECT_EQ(fast->state(), 1);
}

}  // namespace
