// The project pane in the real main window (offscreen), driven as a user drives it:
// a movie is selected in the content pane and opened with its Open button; the
// transport is the Control menu; chapters come from the chapter tab's gear menu.
// Results are checked in the library record, the project folder and, for chapter
// pictures, against the ffmpeg tool's own frames.
#include "tests/app/ProjectPaneFixture.h"

#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "platform/media/FrameGrabber.h"
#include "views/ImageBrowserView.h"
#include "library/ImportMovie.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"
#include "platform/media/MediaFile.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/PictureCompare.h"
#include "platform/player/MoviePlayer.h"
#include "platform/player/MovieStills.h"
#include "project/MovieProjectViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "project/ProjectChapters.h"
#include "app/content/ProjectPaneHost.h"
#include "platform/StandardPaths.h"
#include "subtitles/SubtitleStore.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTProHeaderTabButton.h"
#include "player/ZTQTMovieView.h"
#include "subtitles/ZTSubtitleDisplayView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTableWidget>

#include <cmath>
#include <map>
#include <gtest/gtest.h>

using PictureCompare::psnr;

namespace {

// Smooth pictures (they survive JPEG well) whose every frame differs much from the next.
const char* const kChangingPicture =
    "color=c=gray:size=160x120:rate=5,format=yuv420p,geq=lum='mod(N*37+X/2\\,256)':cb='mod(N*11+Y\\,256)':cr=128";

// The ffmpeg tool's own frame at a time (exact: decoded from the key frame before it).
QImage ffmpegFrame(const QString& movie, double seconds, const QString& out) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                       QStringLiteral("-y"), QStringLiteral("-ss"), QString::number(seconds, 'f', 6),
                                       QStringLiteral("-i"), movie, QStringLiteral("-frames:v"), QStringLiteral("1"), out});
    p.waitForFinished(60000);
    return QImage(out);
}

}  // namespace

TEST_F(ProjectPaneTest, OpenStepLeaveAndReopenWhereItWasLeft) {
    openLibrary({{"M1", MovieFixtures::movMovie()}, {"M2", MovieFixtures::mp4Movie()}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->canBePlay());
    ZTQTMovieView* view = c->movieView();
    // Opened, it plays; the pane's movie view has the keyboard.
    EXPECT_TRUE(view->playRate());
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(c->playControlView()->window(), browser->window());
    // The transport strip is on screen with room for its buttons and its position slider.
    QApplication::processEvents();
    EXPECT_TRUE(c->playControlView()->isVisible());
    EXPECT_GE(c->playControlView()->width(), c->playControlView()->minimumSizeHint().width());
    EXPECT_GT(c->movieSlider()->width(), 100) << c->playControlView()->width() << " " << c->playControlView()->parentWidget()->width();
    // Pause and go to the start through the Control menu, then step three frames on.
    controlItem("PlayAndPauseWithShortCut")->trigger();
    EXPECT_FALSE(view->playRate());
    ASSERT_TRUE(waitMove(view, [&] { controlItem("GotoBeginning")->trigger(); }));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(waitMove(view, [&] { controlItem("StepForwardMsg")->trigger(); }));
    const int64_t third = view->timeWithFrame(3);
    EXPECT_EQ(view->currentTime().value, third);
    EXPECT_EQ(view->currentFrame(), 3);

    // Leaving (another movie selected) stores the position; the library save carries it.
    selectMovie(QStringLiteral("M2"));
    EXPECT_EQ(pane->openPane(), nullptr);
    EXPECT_EQ(record(QStringLiteral("M1"))["LastPlayedFrame"].toInt64(), third);
    browser->saveLibraryAction();
    EXPECT_EQ(savedMovie(QStringLiteral("M1"))["LastPlayedFrame"].toInt64(), third);

    // Reopened, it goes on from there.
    c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(loadedAt, third);
    view = c->movieView();
    EXPECT_TRUE(view->playRate());
    controlItem("PlayAndPauseWithShortCut")->trigger();
    ASSERT_TRUE(waitMove(view, [&] { view->moveToPlayedFrame(record(QStringLiteral("M1"))["LastPlayedFrame"].toInt64()); }));
    EXPECT_EQ(view->currentTime().value, third);
    // The picture on screen is frame 3's, not a neighbour's.
    const MainThreadFiles::Allowed fixture;
    FrameGrabber grabber(MovieFixtures::movMovie());
    const int32_t scale = view->currentQTTime().scale;
    const QImage expected = grabber.imageAt(MediaTime{third, scale});
    const QImage before = grabber.imageAt(MediaTime{view->timeWithFrame(2), scale});
    const QImage after = grabber.imageAt(MediaTime{view->timeWithFrame(4), scale});
    auto shown = [&] { return view->currentMovie()->currentFrame().scaled(expected.size()); };
    ASSERT_TRUE(waitFor([&] {
        const double exact = psnr(shown(), expected);
        return exact > psnr(shown(), before) && exact > psnr(shown(), after);
    }));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ProjectPaneTest, AMissingMovieOpensNothing) {
    const QString copy = home.file(QStringLiteral("Gone.mov"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), copy));
    openLibrary({{"M1", copy}});
    QFile::remove(copy);
    MovieProjectViewController c;
    c.setMovieItem(ZTItem(record(QStringLiteral("M1"))));
    EXPECT_FALSE(c.canBePlay());
    EXPECT_FALSE(c.movieView()->currentMovie());
}

TEST_F(ProjectPaneTest, TabsKeepTheSideViewsAtFixedWidths) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    QApplication::processEvents();
    const int preview = c->movieView()->width();
    struct Step {
        MovieProjectViewController::Mode mode;
        int lost;  // points the movie view gives up
        QWidget* side;
    };
    const Step steps[] = {{MovieProjectViewController::ChapterMode, 160, c->chapterView()},
                          {MovieProjectViewController::ExportMode, 180, c->exportView()},
                          {MovieProjectViewController::ChapterMode, 160, c->chapterView()},
                          {MovieProjectViewController::SubtitleMode, 0, nullptr},
                          {MovieProjectViewController::PreviewMode, 0, nullptr}};
    for (int round = 0; round < 2; ++round)
        for (const Step& s : steps) {
            SCOPED_TRACE(int(s.mode));
            c->tabButton(s.mode)->click();
            QApplication::processEvents();
            EXPECT_EQ(c->selectMode(), int(s.mode));
            EXPECT_EQ(c->movieView()->width(), preview - s.lost);
            EXPECT_EQ(c->chapterView()->isVisible(), s.side == c->chapterView());
            EXPECT_EQ(c->exportView()->isVisible(), s.side == c->exportView());
            for (int m = 0; m < 4; ++m)
                EXPECT_EQ(c->tabButton(MovieProjectViewController::Mode(m))->buttonStatus(), m == int(s.mode));
            EXPECT_NE(c->currentToolView(), nullptr);
        }
    // The more-tools menu, in order.
    std::unique_ptr<QMenu> menu(c->moreToolButtonMenu());
    QStringList names;
    for (QAction* a : menu->actions()) names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(names, QStringList({"ToggleMovieInfo", "ToggleSubtitle", "-", "Rating", "SetPoster", "ToggleVideoAdjust"}));
}

TEST_F(ProjectPaneTest, ChaptersEveryMinuteAreExactFramesAndASecondRunWritesNothing) {
    // A little over ten minutes, five frames a second, a key frame every ten seconds.
    const QString movie = MovieFixtures::make(
        QStringLiteral("ten_minutes_changing.mp4"),
        {"-f", "lavfi", "-i", kChangingPicture, "-t", "601", "-c:v", "libx264", "-preset", "ultrafast", "-g", "50",
         "-pix_fmt", "yuv420p"});
    openLibrary({{"M1", movie}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    c->tabButton(MovieProjectViewController::ChapterMode)->click();
    EXPECT_FALSE(c->movieView()->playRate());  // the chapter tab stops the movie
    // First opening of a movie without chapters: an empty list is written.
    const QString list = QDir(c->chapterPath()).filePath(ProjectChapters::kListName);
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(list); }));
    EXPECT_EQ(c->chapterTableView()->horizontalHeaderItem(0)->text(), ZTLocalizedString("Chapter"));

    auto gear = [&](int seconds) -> QAction* {
        for (QAction* a : c->chapterGearMenu()->actions())
            if (a->data().toInt() == seconds) return a;
        return nullptr;
    };
    ASSERT_NE(gear(60), nullptr);
    gear(60)->trigger();
    EXPECT_TRUE(c->chapterMakeWindow()->isVisible());
    ASSERT_TRUE(waitFor([&] { return !c->isMakingChapters(); }, 60000));
    EXPECT_FALSE(c->chapterMakeWindow()->isVisible());

    const int32_t scale = c->movieView()->currentQTTime().scale;
    const Value chapters = Plist::readFile(list).value["chapters"];
    ASSERT_EQ(chapters.size(), 10u);
    EXPECT_EQ(chapters, c->chapterArray());
    for (int k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        const Value e = chapters.at(size_t(k - 1));
        const int64_t t = int64_t(k) * 60 * scale;
        EXPECT_EQ(e["time"].toInt64(), t);
        EXPECT_EQ(e["title"].toString(), ZTLocalizedString("ChapterIndex").arg(k));
        const QString image = ProjectChapters::imagePath(c->chapterPath(), t);
        EXPECT_EQ(e["image"].toString(), StandardPaths::abbreviateWithTilde(image));
        const QImage ours(image);
        const QImage theirs = ffmpegFrame(movie, 60.0 * k, home.file(QStringLiteral("frame%1.png").arg(k)));
        ASSERT_FALSE(ours.isNull());
        ASSERT_FALSE(theirs.isNull());
        EXPECT_GT(psnr(ours, theirs), 30.0);
        // The next frame is quite another picture: the match is not luck.
        if (k == 1) EXPECT_LT(psnr(ours, ffmpegFrame(movie, 60.2, home.file(QStringLiteral("next.png")))), 20.0);
    }
    EXPECT_EQ(c->chapterTableView()->rowCount(), 10);
    EXPECT_EQ(c->chapterTableView()->horizontalHeaderItem(0)->text(), ZTLocalizedString("Chapters").arg(10));

    // Again: every point is in the list; nothing is written.
    std::map<QString, QDateTime> before;
    for (const QFileInfo& f : QDir(c->chapterPath()).entryInfoList(QDir::Files)) before[f.fileName()] = f.lastModified();
    QFile listFile(list);
    ASSERT_TRUE(listFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = listFile.readAll();
    listFile.close();
    gear(60)->trigger();
    ASSERT_TRUE(waitFor([&] { return !c->isMakingChapters(); }, 60000));
    std::map<QString, QDateTime> after;
    for (const QFileInfo& f : QDir(c->chapterPath()).entryInfoList(QDir::Files)) after[f.fileName()] = f.lastModified();
    EXPECT_EQ(after, before);
    ASSERT_TRUE(listFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(listFile.readAll(), bytes);

    // Too long an interval for the movie: the alert, no sheet.
    c->addChapterWithIntervalAction(1200);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), ZTLocalizedString("ChapterAddError") + QStringLiteral(": ") +
                                  ZTLocalizedString("ChapterAddByMinError").arg(20));
    EXPECT_FALSE(c->isMakingChapters());

    // Selecting a chapter moves the player there; removing asks, then takes the picture.
    c->chapterTableView()->selectRow(1);
    EXPECT_EQ(c->movieView()->currentTime().value, 120LL * scale);
    c->removeChapterAction();
    // The question speaks of chapters, in the singular and the plural.
    EXPECT_EQ(alerts.last(), ZTLocalizedString("Alert") + QStringLiteral(": ") + QStringLiteral("Delete 1 chapter?"));
    EXPECT_EQ(c->chapterArray().size(), 9u);
    EXPECT_FALSE(QFileInfo::exists(ProjectChapters::imagePath(c->chapterPath(), 120LL * scale)));
    EXPECT_EQ(Plist::readFile(list).value["chapters"].size(), 9u);
    c->chapterTableView()->selectAll();
    confirm = false;
    c->removeChapterAction();
    EXPECT_EQ(alerts.last(), ZTLocalizedString("Alert") + QStringLiteral(": ") + QStringLiteral("Delete 9 chapters?"));
    EXPECT_EQ(c->chapterArray().size(), 9u);  // not confirmed: all stay
    confirm = true;
}

TEST_F(ProjectPaneTest, AFineTimeScaleMovieGetsSixtyFourBitChapterTimes) {
    const QString movie = MovieFixtures::make(
        QStringLiteral("scale_1e7.mov"),
        {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=5", "-t", "65", "-c:v", "libx264", "-preset", "ultrafast",
         "-g", "25", "-pix_fmt", "yuv420p", "-video_track_timescale", "10000000"});
    openLibrary({{"M1", movie}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->movieView()->currentQTTime().scale, 10000000);
    c->tabButton(MovieProjectViewController::ChapterMode)->click();
    // 300 s at this scale is past 32 bits: refused as too long, never a runaway.
    c->addChapterWithIntervalAction(300);
    EXPECT_FALSE(c->isMakingChapters());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().endsWith(ZTLocalizedString("ChapterAddByMinError").arg(5)));
    c->addChapterWithIntervalAction(60);
    ASSERT_TRUE(waitFor([&] { return !c->isMakingChapters(); }, 30000));
    ASSERT_EQ(c->chapterArray().size(), 1u);
    EXPECT_EQ(c->chapterArray().at(0)["time"].toInt64(), 600000000LL);
    EXPECT_TRUE(QFileInfo::exists(QDir(c->chapterPath()).filePath(QStringLiteral("600000000.jpg"))));
    // A chapter at the current position (a frame start after a step) is the exact time.
    ASSERT_TRUE(waitMove(c->movieView(), [&] { c->movieView()->moveToPlayedFrame(0); }));
    ASSERT_TRUE(waitMove(c->movieView(), [&] { c->stepForwardAction(); }));
    const int64_t t = c->movieView()->currentTime().value;
    EXPECT_EQ(t, 2000000);
    addChapter(c);
    ASSERT_EQ(c->chapterArray().size(), 2u);
    EXPECT_EQ(c->chapterArray().at(0)["time"].toInt64(), t);
    EXPECT_EQ(c->chapterArray().at(0)["title"].toString(), ZTLocalizedString("untitled"));
    EXPECT_EQ(c->timeCodeAsString(t, 10000000), QStringLiteral("00:00:00:01"));
    // The same position again: the duplicate alert, nothing added.
    addChapter(c);
    EXPECT_EQ(c->chapterArray().size(), 2u);
    EXPECT_EQ(alerts.last(), ZTLocalizedString("Alert") + QStringLiteral(": ") + ZTLocalizedString("ChapterDupErr"));
}

TEST_F(ProjectPaneTest, ADamagedChapterListIsKeptAndNotOverwritten) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    const QString project = ZTItem(record(QStringLiteral("M1"))).projectPath();
    const QString folder = QDir(project).filePath(QStringLiteral("Chapters"));
    QDir().mkpath(folder);
    const QString list = QDir(folder).filePath(ProjectChapters::kListName);
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<plist><dict><key>chapters</key><array><dict><key>title</key>");  // cut short
    f.close();
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    controlItem("PlayAndPauseWithShortCut")->trigger();
    QFile aside(list + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_TRUE(aside.readAll().endsWith("<key>title</key>"));
    // A new chapter starts a new list beside the kept one.
    c->tabButton(MovieProjectViewController::ChapterMode)->click();
    ASSERT_TRUE(waitMove(c->movieView(), [&] { c->movieView()->moveToPlayedFrame(c->movieView()->timeWithFrame(10)); }));
    addChapter(c);
    EXPECT_EQ(Plist::readFile(list).value["chapters"].size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(aside.fileName()));
    // Renamed in place; an empty title keeps the old one.
    QTableWidgetItem* row = c->chapterTableView()->item(0, 0);
    ASSERT_NE(row, nullptr);
    row->setText(QStringLiteral("Harbour"));
    EXPECT_EQ(Plist::readFile(list).value["chapters"].at(0)["title"].toString(), QStringLiteral("Harbour"));
    row->setText(QString());
    EXPECT_EQ(Plist::readFile(list).value["chapters"].at(0)["title"].toString(), QStringLiteral("Harbour"));
    EXPECT_EQ(row->text(), QStringLiteral("Harbour"));
}

TEST(ProjectPaneFiles, SamiFilesComeBeforeSubRipFilesBesideTheMovie) {
    TempHome home;
    const QString movie = home.file(QStringLiteral("Film.mov"));
    EXPECT_TRUE(MovieProjectViewController::currentMovieSubtitlePath(movie).isEmpty());
    for (const char* name : {"Film.SRT", "Film.srt", "Film.smi"}) {
        QFile f(home.file(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(MovieProjectViewController::currentMovieSubtitlePath(movie), home.file(QStringLiteral("Film.smi")));
    QFile::remove(home.file(QStringLiteral("Film.smi")));
    EXPECT_EQ(MovieProjectViewController::currentMovieSubtitlePath(movie), home.file(QStringLiteral("Film.srt")));
}

TEST_F(ProjectPaneTest, AWindows1251SubRipFileIsReadInTheRecordedEncodingAndDrawn) {
    const QString movie = home.file(QStringLiteral("Cyrillic.mov"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), movie));
    const QString text = QStringLiteral("1\r\n00:00:00,200 --> 00:00:02,800\r\nПривет, мир\r\n\r\n");
    QStringEncoder cp1251("windows-1251");
    ASSERT_TRUE(cp1251.isValid());
    const QByteArray bytes = cp1251.encode(text);
    QFile srt(home.file(QStringLiteral("Cyrillic.srt")));
    ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
    srt.write(bytes);
    srt.close();
    UserDefaults::standard().setString(QStringLiteral("ZTSUBTITLELANG"), QStringLiteral("Russian"));

    // Recorded as UTF-8, the file cannot be read: the pane answers so and the content pane
    // shows its encoding view.
    openLibrary({{"M1", movie}});
    selectMovie(QStringLiteral("M1"));
    pane->currentWorkspaceView()->findChild<QAbstractButton*>(QStringLiteral("openProjectButton"))->click();
    // The movie's drive is asked first, off the main thread.
    EXPECT_TRUE(waitFor([this] { return pane->currentWorkspaceView()->objectName() == QLatin1String("encodingErrorView"); }));
    EXPECT_EQ(pane->openPane(), nullptr);

    // Recorded as windows-1251 it opens, converts the cues at the movie's frame rate and draws them.
    record(QStringLiteral("M1")).set(QStringLiteral("SubtitleEncoding"), Value(QStringLiteral("windows-1251")));
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    controlItem("PlayAndPauseWithShortCut")->trigger();
    SubtitleStore::waitForWriter();
    ASSERT_TRUE(waitFor([&] { return record(QStringLiteral("M1"))["HasCaption"].toBool(); }));
    EXPECT_EQ(record(QStringLiteral("M1"))["SubtitleLang"].toString(), QStringLiteral("Russian"));
    const SubtitleStore::ReadResult store = SubtitleStore::read(c->projectFolder(), QStringLiteral("Russian"));
    ASSERT_TRUE(store.ok());
    const Value first = SubtitleStore::orderedEntries(store.store).at(0);
    EXPECT_EQ(first["content"].toString(), QStringLiteral("Привет, мир"));
    EXPECT_EQ(first["startTime"].toInt64(), 5);  // 0.2 s at 25 fps: not frame 0
    ASSERT_TRUE(waitMove(c->movieView(), [&] { c->movieView()->moveToPlayedFrame(c->movieView()->timeWithFrame(25)); }));
    ASSERT_NE(c->movieView()->subtitleDisplayView(), nullptr);
    EXPECT_EQ(c->movieView()->subtitleDisplayView()->displayString(), QStringLiteral("Привет, мир"));

    // Another project's import does not touch this record.
    record(QStringLiteral("M1")).set(QStringLiteral("SubtitleLang"), Value(QStringLiteral("Russian")));
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ZTUpdateCaptionInfo"), Value(QStringLiteral("Klingon")),
                                                         Value::dict({{"path", home.file(QStringLiteral("other"))}}));
    EXPECT_EQ(record(QStringLiteral("M1"))["SubtitleLang"].toString(), QStringLiteral("Russian"));
}

TEST_F(ProjectPaneTest, LibraryExportAndTheRatingMenuWorkThroughTheOpenPane) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    controlItem("PlayAndPauseWithShortCut")->trigger();
    // Library ▸ Export writes the job list and announces it.
    QStringList jobs;
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("ZTREEL_ADDJOB"),
                                                    [&](const Notification& n) { jobs << n.object.toString(); });
    QMenu* library = browser->window()->findChild<QMenu*>(QStringLiteral("Library"));
    ASSERT_NE(library, nullptr);
    QAction* exportItem = library->findChild<QAction*>(QStringLiteral("ExportMovie"));
    ASSERT_NE(exportItem, nullptr);
    exportItem->trigger();
    NotificationCenter::defaultCenter().removeObserver(this);
    ASSERT_EQ(jobs.size(), 1);
    const Value job = Plist::readFile(jobs.first()).value;
    EXPECT_EQ(job["source"].toString(), MovieFixtures::movMovie());
    EXPECT_GE(job["exportIndex"].toInt(), 1);
    // The rating menu of the pane's more-tools menu rates the movie; the pane stays open.
    std::unique_ptr<QMenu> more(c->moreToolButtonMenu());
    QMenu* rating = nullptr;
    for (QAction* a : more->actions())
        if (a->objectName() == QLatin1String("Rating")) rating = a->menu();
    ASSERT_NE(rating, nullptr);
    for (QAction* a : rating->actions())
        if (a->data().toInt() == 4) a->trigger();
    EXPECT_EQ(record(QStringLiteral("M1"))["Rating"].toInt(), 4);
    EXPECT_NE(pane->openPane(), nullptr);
}

TEST_F(ProjectPaneTest, TheSubtitleTabOpensTheEditorAndAReadAgainWithAnotherEncodingReplacesTheStore) {
    const QString movie = home.file(QStringLiteral("Film.mov"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), movie));
    const QString srt = home.file(QStringLiteral("Other.srt"));
    QFile f(srt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringEncoder("windows-1251").encode(QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nДобрый день\n")));
    f.close();
    Value extra = Value::dict({{"M1", Value::dict({{"SubtitleEncoding", "x-no-such-encoding"}})}});
    openLibrary({{"M1", movie}}, extra);
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    controlItem("PlayAndPauseWithShortCut")->trigger();
    // The subtitle tab opens the editor with the pane as its delegate; chosen again it closes it.
    c->tabButton(MovieProjectViewController::SubtitleMode)->click();
    EXPECT_TRUE(c->isSubtitleWindowShown());
    c->tabButton(MovieProjectViewController::SubtitleMode)->click();
    EXPECT_FALSE(c->isSubtitleWindowShown());

    // Read again: the panel offers the encodings, starting at UTF-8 for a name the menu lacks.
    QStringList offered;
    QString answer = srt, chosen = QStringLiteral("UTF-8");
    c->setEnvironment({[this](const QString& title, const QString& message, bool) {
                           alerts << title + QStringLiteral(": ") + message;
                           return true;
                       },
                       [&](const QString&, const QString& folder, QString* encoding) {
                           offered << folder << (encoding ? *encoding : QStringLiteral("(none)"));
                           std::unique_ptr<QComboBox> popup(MovieProjectViewController::makeEncodingPopup(nullptr, *encoding));
                           offered << popup->currentData().toString();
                           if (encoding) *encoding = chosen;
                           return answer;
                       }});
    // UTF-8 cannot read the file: the alert, nothing recorded, no store.
    EXPECT_FALSE(c->requestSubtitleEncoding(QStringLiteral("Russian")));
    EXPECT_EQ(offered, QStringList({QFileInfo(movie).absolutePath(), "x-no-such-encoding", "UTF-8"}));
    EXPECT_EQ(alerts.last(), ZTLocalizedString("Alert") + QStringLiteral(": ") + ZTLocalizedString("SubtitleReadingErr"));
    EXPECT_FALSE(SubtitleStore::read(c->projectFolder(), QStringLiteral("Russian")).ok());
    EXPECT_EQ(record(QStringLiteral("M1"))["SubtitleEncoding"].toString(), QStringLiteral("x-no-such-encoding"));
    // Windows-1251 reads it: the store is written, the encoding and the language recorded.
    chosen = QStringLiteral("windows-1251");
    EXPECT_TRUE(c->requestSubtitleEncoding(QStringLiteral("Russian")));
    SubtitleStore::waitForWriter();
    ASSERT_TRUE(waitFor([&] { return SubtitleStore::read(c->projectFolder(), QStringLiteral("Russian")).ok(); }));
    const Value store = SubtitleStore::read(c->projectFolder(), QStringLiteral("Russian")).store;
    EXPECT_EQ(SubtitleStore::orderedEntries(store).at(0)["content"].toString(), QStringLiteral("Добрый день"));
    EXPECT_EQ(record(QStringLiteral("M1"))["SubtitleEncoding"].toString(), QStringLiteral("windows-1251"));
    EXPECT_EQ(record(QStringLiteral("M1"))["SubtitleLang"].toString(), QStringLiteral("Russian"));
    // A language that would name a file elsewhere is refused.
    EXPECT_FALSE(c->importSubtitleFile(srt, QStringLiteral("../escape"), QStringLiteral("windows-1251")));
    EXPECT_FALSE(QFileInfo::exists(QDir(c->projectFolder()).filePath(QStringLiteral("../escape.mqsubtitle"))));
}

// A subtitle file made for a longer cut of the movie (3 s, 25 fps: frames 0 to 74). Cues
// that start after the end are left out, as chapters past the end are; a cue that runs
// past the end is cut at the last frame; cues that start on the same frame still join.
TEST_F(ProjectPaneTest, CuesThatStartAfterTheMoviesEndAreLeftOut) {
    const QString movie = home.file(QStringLiteral("Short.mov"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), movie));
    struct Cue {
        const char* start;
        const char* end;
        const char* text;
        int64_t key;      // the entry it lands in; -1: left out
        int64_t endFrame; // that entry's last frame
    };
    const Cue cues[] = {
        {"00:00:00,400", "00:00:01,000", "before the end", 10, 24},
        {"00:00:02,500", "00:00:05,000", "runs past the end", 62, 74},
        {"00:00:02,960", "00:00:04,000", "on the last frame", 74, 74},
        {"00:00:02,961", "00:00:03,500", "joins it", 74, 74},
        {"00:00:03,100", "00:00:04,000", "after the end", -1, 0},
        {"01:00:00,000", "01:00:02,000", "an hour after", -1, 0},
    };
    QByteArray srt;
    int number = 0;
    const auto add = [&](const QString& start, const QString& end, const QString& text) {
        srt += QByteArray::number(++number) + "\n" + (start + " --> " + end).toLatin1() + "\n" + text.toUtf8() + "\n\n";
    };
    for (const Cue& cue : cues) add(QLatin1String(cue.start), QLatin1String(cue.end), QLatin1String(cue.text));
    // Then 1,500 cues of the longer cut, all after the end.
    for (int i = 0; i < 1500; ++i) {
        const int s = 10 + i * 2;
        const auto stamp = [](int sec) {
            return QStringLiteral("%1:%2:%3,000").arg(sec / 3600, 2, 10, QLatin1Char('0')).arg(sec / 60 % 60, 2, 10, QLatin1Char('0')).arg(sec % 60, 2, 10, QLatin1Char('0'));
        };
        add(stamp(s), stamp(s + 1), QStringLiteral("later line %1").arg(i));
    }
    QFile f(home.file(QStringLiteral("Longer cut.srt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(srt);
    f.close();

    openLibrary({{"M1", movie}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->movieView()->totalFrame(), 75);
    ASSERT_TRUE(c->importSubtitleFile(f.fileName(), QStringLiteral("English"), QStringLiteral("UTF-8")));
    SubtitleStore::waitForWriter();
    ASSERT_TRUE(waitFor([&] { return SubtitleStore::read(c->projectFolder(), QStringLiteral("English")).ok(); }));
    const Value store = SubtitleStore::read(c->projectFolder(), QStringLiteral("English")).store;

    std::map<int64_t, QStringList> expected;
    std::map<int64_t, int64_t> endFrames;
    for (const Cue& cue : cues) {
        if (cue.key < 0) continue;
        expected[cue.key] << QLatin1String(cue.text);
        endFrames[cue.key] = cue.endFrame;
    }
    EXPECT_EQ(SubtitleStore::orderedKeys(store), QStringList({"10", "62", "74"}));
    for (const auto& [key, lines] : expected) {
        const Value entry = store.value(SubtitleStore::keyForFrame(key));
        ASSERT_TRUE(entry.isDict()) << key;
        const QStringList stored = entry["content"].toString().split(QLatin1Char('\n'));
        EXPECT_EQ(stored.size(), lines.size()) << key;
        if (stored.size() == lines.size()) EXPECT_EQ(stored.join('|').toStdString(), lines.join('|').toStdString()) << key;
        EXPECT_EQ(entry["startTime"].toInt64(), key);
        EXPECT_EQ(entry["endTime"].toInt64(), endFrames[key]) << key;
    }
}

TEST_F(ProjectPaneTest, TheMoviesOwnChaptersAreCopiedOnTheFirstOpening) {
    const QString meta = MovieFixtures::fixtureDir() + QStringLiteral("/three_chapters.txt");
    QFile m(meta);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Opening\n"
            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Middle\n"
            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=3000\ntitle=Ending\n");
    m.close();
    const QString movie = MovieFixtures::make(QStringLiteral("three_chapters.mov"),
                                              {"-i", MovieFixtures::movMovie(), "-i", meta, "-map_metadata", "1",
                                               "-map_chapters", "1", "-c", "copy"});
    openLibrary({{"M1", movie}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    const QString list = QDir(c->chapterPath()).filePath(ProjectChapters::kListName);
    ASSERT_TRUE(waitFor([&] { return !c->isMakingChapters() && QFileInfo::exists(list); }));
    const Value chapters = Plist::readFile(list).value["chapters"];
    ASSERT_EQ(chapters.size(), 3u);
    const int32_t scale = c->movieView()->currentQTTime().scale;
    const char* names[] = {"Opening", "Middle", "Ending"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(chapters.at(i)["title"].toString(), QLatin1String(names[i]));
        EXPECT_EQ(chapters.at(i)["time"].toInt64(), int64_t(i) * scale);
        EXPECT_TRUE(QFileInfo::exists(ProjectChapters::imagePath(c->chapterPath(), int64_t(i) * scale)));
    }
}

TEST_F(ProjectPaneTest, AFileThatIsNoMovieShowsTheAlertInsteadOfAnEmptyPane) {
    const QString movie = home.file(QStringLiteral("Broken.mov"));
    QFile f(movie);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    Value broken = record(QStringLiteral("M1"));
    broken.set(QStringLiteral("MoviePath"), Value(movie));
    MovieProjectViewController c;
    c.setEnvironment({[this](const QString& title, const QString& message, bool) {
        alerts << title + QStringLiteral(": ") + message;
        return true;
    }});
    bool failed = false;
    QObject::connect(&c, &MovieProjectViewController::movieDidLoad, [&](bool ok) { failed = !ok; });
    {
        // The controller driven alone, without the content pane that reads the file first.
        const MainThreadFiles::Allowed direct;
        c.setMovieItem(ZTItem(broken));
    }
    ASSERT_TRUE(waitFor([&] { return failed; }));
    // The alert names the file.
    EXPECT_EQ(alerts, QStringList({ZTLocalizedString("Alert") + QStringLiteral(": ") +
                                   ZTLocalizedString("InvalidQuickTimeFormat").arg(QStringLiteral("Broken.mov"))}));
}

TEST_F(ProjectPaneTest, CancellingOrClosingWhileChaptersAreMadeLeavesAConsistentList) {
    const QString movie = MovieFixtures::make(
        QStringLiteral("ten_minutes_changing.mp4"),
        {"-f", "lavfi", "-i", kChangingPicture, "-t", "601", "-c:v", "libx264", "-preset", "ultrafast", "-g", "50",
         "-pix_fmt", "yuv420p"});
    openLibrary({{"M1", movie}, {"M2", MovieFixtures::mp4Movie()}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    c->tabButton(MovieProjectViewController::ChapterMode)->click();
    const QString folder = c->chapterPath();
    const QString list = QDir(folder).filePath(ProjectChapters::kListName);
    auto consistent = [&] {
        // Every listed chapter has its picture; the file holds what the pane showed.
        const Value chapters = Plist::readFile(list).value["chapters"];
        for (size_t i = 0; i < chapters.size(); ++i)
            if (!QFileInfo::exists(ProjectChapters::imagePath(folder, chapters.at(i)["time"].toInt64()))) return false;
        return chapters.isArray();
    };
    c->addChapterWithIntervalAction(60);
    ASSERT_TRUE(c->isMakingChapters());
    auto* cancel = c->chapterMakeWindow()->findChild<QAbstractButton*>(QStringLiteral("mChapterCancelBtn"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    ASSERT_TRUE(waitFor([&] { return !c->isMakingChapters(); }));
    EXPECT_FALSE(c->chapterMakeWindow()->isVisible());
    EXPECT_LE(c->chapterArray().size(), 10u);
    // The worker may still finish its picture (it is not waited for on the main thread,
    // where a drive that stopped answering would hold the window): the list follows then.
    EXPECT_TRUE(waitFor([&] { return consistent() && Plist::readFile(list).value["chapters"] == c->chapterArray(); }));
    EXPECT_EQ(Plist::readFile(list).value["chapters"], c->chapterArray());

    // Closing the pane while the worker runs leaves nothing half done.
    c->addChapterWithIntervalAction(60);
    selectMovie(QStringLiteral("M2"));
    EXPECT_EQ(pane->openPane(), nullptr);
    EXPECT_TRUE(waitFor(consistent));
}

// Paused, the pane's step items show the picture of the new place from the movie view's
// own decoder at once, before the player has moved there; it is the ffmpeg tool's frame.
TEST_F(ProjectPaneTest, PausedStepsShowThePictureOfTheNewPlaceAtOnce) {
    const QString movie = MovieFixtures::make(
        QStringLiteral("pane_steps.mp4"), {"-f", "lavfi", "-i", kChangingPicture, "-t", "6", "-c:v", "libx264", "-g", "10",
                                           "-sc_threshold", "0", "-bf", "2", "-pix_fmt", "yuv420p"});
    openLibrary({{"M1", movie}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    ZTQTMovieView* view = c->movieView();
    controlItem("PlayAndPauseWithShortCut")->trigger();
    ASSERT_TRUE(waitMove(view, [&] { view->goToFrame(13); }));
    ASSERT_NE(view->stills(), nullptr);
    struct Step {
        const char* item;
        int32_t frame;
    };
    int shown = 0;
    std::map<int32_t, QImage> frames;  // the tool's, by frame number
    for (const Step& s : {Step{"StepBackwardMsg", 12}, Step{"StepBackwardMsg", 11}, Step{"StepBackwardMsg", 10},
                          Step{"StepBackwardMsg", 9}, Step{"StepForwardMsg", 10}, Step{"StepForwardMsg", 11}}) {
        ASSERT_TRUE(waitFor([&] { return view->stills()->isIdle(); }));
        QImage still;
        ASSERT_TRUE(waitMove(view, [&] {
            controlItem(s.item)->trigger();
            still = view->shownStill();
        }));
        ASSERT_EQ(view->currentFrame(), s.frame);
        if (still.isNull()) continue;
        ++shown;
        const auto theirs = [&](int32_t frame) {
            if (!frames.count(frame))
                frames[frame] = ffmpegFrame(movie, frame * 0.2, home.file(QStringLiteral("f%1.png").arg(frame)));
            return frames[frame].scaled(still.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        };
        const double here = psnr(still, theirs(s.frame));
        EXPECT_GT(here, 28.0) << s.frame;
        EXPECT_GT(here, psnr(still, theirs(s.frame - 1)) + 3.0) << s.frame;
        EXPECT_GT(here, psnr(still, theirs(s.frame + 1)) + 3.0) << s.frame;
    }
    // Only the first step back waits for the decoder.
    EXPECT_GE(shown, 5);
}

// Every widget of the pane goes with it: the tool strips of the tabs never chosen too.
// Opened and left again and again, the program ends with as many widgets as after the
// first time.
TEST_F(ProjectPaneTest, LeavingTheProjectLeavesNoWidgetBehind) {
    openLibrary({{"M1", MovieFixtures::movMovie()}, {"M2", MovieFixtures::mp4Movie()}});
    auto live = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::map<std::string, int> byClass;
        for (QWidget* w : QApplication::allWidgets()) ++byClass[w->metaObject()->className()];
        return byClass;
    };
    auto total = [](const std::map<std::string, int>& byClass) {
        int n = 0;
        for (const auto& [name, count] : byClass) n += count;
        return n;
    };
    std::map<std::string, int> afterFirst;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        MovieProjectViewController* c = openProject(QStringLiteral("M1"));
        ASSERT_NE(c, nullptr);
        const std::map<std::string, int> open = live();
        for (const char* strip : {"PlaybackToolView", "SubtitleToolView", "ChapterToolView", "ExportToolView"})
            EXPECT_EQ(open.count(strip) ? open.at(strip) : 0, 1) << strip;
        selectMovie(QStringLiteral("M2"));
        ASSERT_EQ(pane->openPane(), nullptr);
        const std::map<std::string, int> left = live();
        for (const char* strip : {"PlaybackToolView", "SubtitleToolView", "ChapterToolView", "ExportToolView"})
            EXPECT_EQ(left.count(strip), 0u) << strip;
        if (round == 0) {
            afterFirst = left;
            continue;
        }
        std::string grown;
        for (const auto& [name, count] : left) {
            const int before = afterFirst.count(name) ? afterFirst.at(name) : 0;
            if (count > before) grown += name + " +" + std::to_string(count - before) + " ";
        }
        EXPECT_LE(total(left), total(afterFirst)) << grown;
    }
}

// Reading subtitles again with another encoding: the panel's encoding pop-up proposes the
// one the subtitle file beside the movie reads in, not the recorded UTF-8 it gives
// nothing in (the movie opens with its store).
TEST_F(ProjectPaneTest, ReadingAgainProposesTheEncodingTheFileBesideTheMovieReadsIn) {
    const QString movie = home.file(QStringLiteral("Film.mov"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), movie));
    QFile f(home.file(QStringLiteral("Film.srt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringEncoder("windows-1251").encode(QString::fromUtf8("1\n00:00:01,000 --> 00:00:02,000\nДобрый день, как дела?\n")));
    f.close();
    Value extra = Value::dict({{"M1", Value::dict({{"HasCaption", true}, {"SubtitleLang", "Russian"}})}});
    openLibrary({{"M1", movie}}, extra);
    ASSERT_EQ(record(QStringLiteral("M1"))["SubtitleEncoding"].toString(), QStringLiteral("UTF-8"));
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    QStringList proposed;
    c->setEnvironment({[this](const QString& title, const QString& message, bool) {
                           alerts << title + QStringLiteral(": ") + message;
                           return true;
                       },
                       [&](const QString&, const QString&, QString* encoding) {
                           std::unique_ptr<QComboBox> popup(MovieProjectViewController::makeEncodingPopup(nullptr, *encoding));
                           proposed << popup->currentData().toString();
                           return f.fileName();  // the proposal taken as it stands
                       }});
    EXPECT_TRUE(c->requestSubtitleEncoding(QStringLiteral("Russian")));
    EXPECT_EQ(proposed, QStringList{QStringLiteral("windows-1251")});
    EXPECT_EQ(record(QStringLiteral("M1"))["SubtitleEncoding"].toString(), QStringLiteral("windows-1251"));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
}
