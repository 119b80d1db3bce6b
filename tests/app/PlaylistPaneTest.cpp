// The playlist player in the real main window (offscreen): a playlist node of three
// short movies (one a large HD movie that takes longer to open), opened the way a user
// opens it (the node selected, then the playlist view's Play button). The movies play
// one after another, a subtitle file beside a movie becomes its store once, a store
// that stands is never written over, and the resume file brings the playlist back
// where it stood after a restart.
#include "app/BrowserController.h"
#include "controls/Button.h"
#include "library/BrowserDataSource.h"
#include "library/ImportMovie.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsDragDrop.h"
#include "tests/app/LibraryWindowFixture.h"
#include "platform/media/MediaFile.h"
#include "platform/player/MoviePlayer.h"
#include "tests/support/GuiWatchdog.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/SilentMount.h"
#include "player/MoviePlaylistViewController.h"
#include "platform/NotificationCenter.h"
#include "player/PlaylistController.h"
#include "app/content/PlaylistPaneHost.h"
#include "player/PlaylistResume.h"
#include "platform/Plist.h"
#include "platform/graphics/NamedImage.h"
#include "platform/StandardPaths.h"
#include "platform/StringTable.h"
#include "subtitles/SubtitleStore.h"
#include "platform/TextEncoding.h"
#include "tests/support/TempHome.h"
#include "tests/app/TransportStripInk.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "player/ZTQTMovieView.h"
#include "player/ZTTransportButton.h"
#include "app/content/ZTPlaylistCollectionViewItem.h"
#include "subtitles/ZTSubtitleDisplayView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

const QStringList kIDs = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};

class PlaylistPaneTest : public LibraryWindowTest {
protected:
    // The movies' sound is played, into no device.
    static void SetUpTestSuite() { MoviePlayer::setDefaultAudioOutput(QStringLiteral("null")); }
    // The large HD movie may take a while to open and play through on a busy machine.
    static bool waitFor(const std::function<bool()>& done, int ms = 120000) { return LibraryWindowTest::waitFor(done, ms); }

    static QString movie(const QString& id) {
        // One second each; B is a large HD movie in Matroska, slower to open.
        if (id == QLatin1String("B"))
            return MovieFixtures::make(QStringLiteral("playlist-b.mkv"),
                                       {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=1", "-f", "lavfi", "-i",
                                        "sine=frequency=440:duration=1", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                        "yuv420p", "-c:a", "aac", "-shortest"});
        return MovieFixtures::make(QStringLiteral("playlist-%1.mov").arg(id.toLower()),
                                   {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-f", "lavfi", "-i",
                                    "sine=frequency=440:duration=1", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                    "-c:a", "aac", "-shortest"});
    }

    void SetUp() override {
        Value lib = newLibrary();
        QDir().mkpath(nodeFolder());
        Value playlist = node(QStringLiteral("L"), 1, QStringLiteral("Evening"), kIDs);
        playlist.set("Index", 1);
        lib["Library"].append(node(QStringLiteral("P"), 0, QStringLiteral("Project"), kIDs));
        lib["Library"].append(playlist);
        library = lib;
        for (const QString& id : kIDs) {
            setMovie(id, movie(id));
            if (HasFatalFailure()) return;
        }
    }
    // Movie `id` of the library is a copy of `source`, with its record and poster.
    void setMovie(const QString& id, const QString& source) {
        const ImportMovie::Target target{QStringLiteral("P"), NodeType::Project, ZTArchiveDataPath() + QStringLiteral("/P"),
                                         Value(QStringLiteral("UTF-8"))};
        // Each movie file of its own in the home folder, so a subtitle file can lie beside it.
        const QString path = home.file(id + QStringLiteral(".") + QFileInfo(source).suffix());
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(source, path));
        const MainThreadFiles::Allowed fixture;
        const std::unique_ptr<MediaFile> media = MediaFile::open(path);
        ASSERT_TRUE(media);
        Value record = ImportMovie::movieRecord(*media, id, target);
        QDir().mkpath(projectFolder(record));
        QImage poster(64, 48, QImage::Format_RGB32);
        poster.fill(Qt::darkCyan);
        ASSERT_TRUE(poster.save(StandardPaths::expandTilde(record.value(QStringLiteral("ThumbPath")).toString()), "JPEG"));
        library["MasterList"].set(id, record);
    }
    static QString projectFolder(const Value& record) {
        return StandardPaths::expandTilde(record.value(QStringLiteral("ProjectPath")).toString());
    }
    static QString nodeFolder() { return ZTArchiveDataPath() + QStringLiteral("/L"); }
    QString moviePath(const QString& id) const { return StandardPaths::expandTilde(library["MasterList"][id]["MoviePath"].toString()); }

    // Writes the library and opens the real main window on it, the window before it gone.
    void openWindow() {
        BrowserController::releaseDefaultController();
        LibraryWindowTest::openWindow(library);
    }
    // The user selects the playlist node and clicks its Play button.
    // The user selects the playlist node: the pane shows its movies in the playlist view.
    void showPlaylist() {
        ds->selectItem(ds->nodeWithID(QStringLiteral("L")));
        QList<ZTItem> items;
        for (const QString& id : kIDs) items << ZTItem(ds->libraryDictionary()["MasterList"][id]);
        pane->setItemArray(items);
        EXPECT_TRUE(waitForMovieAnswers());
    }
    // Records each entry the player loads, and where.
    void watchLoads(MoviePlaylistViewController* c) {
        QObject::connect(c, &MoviePlaylistViewController::entryDidLoad, c, [this, c](int index, bool ok) {
            loads << index;
            loadedAt << (ok ? c->movieView()->currentTime().value : -1);
        });
    }
    MoviePlaylistViewController* playPlaylist() {
        showPlaylist();
        QWidget* view = pane->currentWorkspaceView();
        EXPECT_TRUE(view && view->objectName() == QLatin1String("playlistView"));
        auto* play = view ? view->findChild<ZTMButton*>(QStringLiteral("playlistPlayButton")) : nullptr;
        EXPECT_TRUE(play && play->isEnabled());
        if (!play) return nullptr;
        play->click();
        auto* host = dynamic_cast<PlaylistPaneHost*>(pane->openPane());
        EXPECT_NE(host, nullptr);
        if (!host) return nullptr;
        MoviePlaylistViewController* c = host->controller();
        c->setEnvironment({[this](const QString& title, const QString& message) {
                               alerts << title + QStringLiteral(": ") + message;
                               return confirm;
                           },
                           [this](const QString& name, const QString&, const QString& suggested) {
                               encodingQuestions << name + QStringLiteral(": ") + suggested;
                               return encodingAnswer;
                           }});
        watchLoads(c);
        return c;
    }
    // Closes the player the way the user does: another node selected.
    void leavePlaylist() {
        ds->selectItem(ds->nodeWithID(QStringLiteral("P")));
        pane->setItemArray({});
        QApplication::processEvents();
    }
    void writeSrt(const QString& id, const QByteArray& text) {
        QFile f(QFileInfo(moviePath(id)).dir().filePath(id + QStringLiteral(".SRT")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    Value library;
    // The encoding questions asked ("name: suggested") and the answer given.
    QStringList encodingQuestions;
    std::optional<QString> encodingAnswer;
    QList<int> loads;
    QList<int64_t> loadedAt;
};

}  // namespace

TEST_F(PlaylistPaneTest, PlaysEveryMovieInOrderWithTheSubtitleFileStoredOnce) {
    // A subtitle file beside A (upper-case extension), none beside the others.
    writeSrt(QStringLiteral("A"), "1\r\n00:00:00,200 --> 00:00:00,600\r\nHello\r\n\r\n");
    int captionPosts = 0;
    const QString projectA = projectFolder(library["MasterList"]["A"]);
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("ZTUpdateCaptionInfo"), [&](const Notification& n) {
        if (n.userInfo.value(QStringLiteral("path")).toString() == projectA) ++captionPosts;
    });
    openWindow();
    MoviePlaylistViewController* c = playPlaylist();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(PlaylistController::isShown()) << "the playlist window opens with the player";

    // Every entry is seen playing, in order; the last one plays to its end and stops there.
    QList<int> played;
    const bool ended = waitFor([&] {
        if (c->movieView()->playRate() && (played.isEmpty() || played.last() != c->playIndex())) played << c->playIndex();
        return loads.size() == 3 && c->playIndex() == 2 && played.size() == 3 && !c->movieView()->playRate() &&
               c->movieView()->isMovieLoaded() &&
               c->movieView()->currentTime().value >= c->movieView()->currentQTTime().value * 9 / 10 &&
               !PlaylistController::existingController()->cellItem(2)->isPlaying();
    });
    NotificationCenter::defaultCenter().removeObserver(this);
    // The window hears of the end after the movie view stops, so its indicator is part of the wait.
    ASSERT_TRUE(ended) << "loads " << loads.size() << " played " << played.size() << " window still playing "
                       << PlaylistController::existingController()->cellItem(2)->isPlaying();
    EXPECT_EQ(loads, (QList<int>{0, 1, 2}));
    EXPECT_EQ(played, (QList<int>{0, 1, 2}));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
    EXPECT_EQ(c->playIndex(), 2) << "without loop the playlist stays on its last entry";
    EXPECT_FALSE(PlaylistController::existingController()->cellItem(2)->isPlaying());

    // A's subtitle file became its store once, at the movie's frames: 0.2 s..0.6 s at 25 fps.
    EXPECT_EQ(captionPosts, 1);
    const SubtitleStore::ReadResult store = SubtitleStore::read(projectA, QStringLiteral("English"));
    ASSERT_TRUE(store.ok());
    EXPECT_EQ(store.store.keys(), QStringList{QStringLiteral("5")});
    EXPECT_EQ(store.store["5"]["endTime"].toInt64(), 14);
    EXPECT_EQ(store.store["5"]["content"].toString(), QStringLiteral("Hello"));
    const ZTItem a(ds->libraryDictionary()["MasterList"]["A"]);
    EXPECT_TRUE(a.hasSubtitle());
    EXPECT_EQ(a.language(), QStringLiteral("English"));
}

TEST_F(PlaylistPaneTest, AStoreThatStandsIsShownAndNeverWrittenOver) {
    // The record says "no store" while one stands (the user's edits); a file lies beside it too.
    const QString projectC = projectFolder(library["MasterList"]["C"]);
    writeSrt(QStringLiteral("C"), "1\r\n00:00:00,000 --> 00:00:00,900\r\nFrom the file\r\n\r\n");
    Value edited = Value::dict();
    edited.set(QStringLiteral("2"), Value::dict({{"startTime", 2}, {"endTime", 20}, {"startTimeValue", 1000},
                                                {"endTimeValue", 10000}, {"rating", 0}, {"content", "Edited by hand"}}));
    const QString storeFile = SubtitleStore::storePath(projectC, QStringLiteral("English"));
    ASSERT_TRUE(SubtitleStore::writeFile(storeFile, edited));
    QFile before(storeFile);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    // The playlist resumes at C.
    ASSERT_TRUE(PlaylistResume::write(nodeFolder(), {QStringLiteral("C"), 0}));
    openWindow();
    MoviePlaylistViewController* c = playPlaylist();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(waitFor([&] { return !loads.isEmpty() && c->movieView()->playRate(); }));
    EXPECT_EQ(loads.first(), 2);
    EXPECT_EQ(c->movieView()->subtitleDictionary()["2"]["content"].toString(), QStringLiteral("Edited by hand"));
    leavePlaylist();
    QFile after(storeFile);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    EXPECT_TRUE(alerts.isEmpty());
}

// The drive of an entry stopped answering while the playlist plays (a NAS gone to sleep):
// the player asks it off the main thread, which goes on answering (a timer on it keeps
// firing, else a watchdog ends the test program); the entry does not load once the drive
// has had its time, and the next entry, on a drive that answers, plays.
TEST_F(PlaylistPaneTest, AnEntryOnADriveThatDoesNotAnswerHoldsNothing) {
    const QString share = home.file(QStringLiteral("NAS"));
    ASSERT_TRUE(QDir().mkpath(share));
    openWindow();
    MoviePlaylistViewController* c = playPlaylist();
    ASSERT_NE(c, nullptr);
    // Paused in its first movie, so that no end of it moves the playlist on meanwhile.
    ASSERT_TRUE(waitFor([&] { return !loads.isEmpty() && c->movieView()->playRate(); }));
    c->playListAction();
    ASSERT_TRUE(waitFor([&] { return !c->movieView()->playRate(); }));
    SilentMount mount(share);
    if (!mount.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << mount.error();
    GuiWatchdog watchdog("a playlist entry on a silent share");
    Value far = ds->libraryDictionary()["MasterList"]["A"].deepCopy();
    far.set(QStringLiteral("MoviePath"), Value(share + QStringLiteral("/Far.mov")));
    loads.clear();
    loadedAt.clear();
    const QList<ZTItem> entries{ZTItem(far), ZTItem(ds->libraryDictionary()["MasterList"]["B"])};
    c->setMovieArray(entries, false, 0, QStringLiteral("L"), 0);
    ASSERT_TRUE(waitFor([&] { return !loads.isEmpty(); }, 60000));
    EXPECT_EQ(loads.first(), 0);
    EXPECT_EQ(loadedAt.first(), -1) << "the entry on the silent share does not load";
    EXPECT_GT(watchdog.beats(), 0);
    c->setMovieArray(entries, false, 1, QStringLiteral("L"), 0);
    ASSERT_TRUE(waitFor([&] { return loads.contains(1) && c->movieView()->playRate(); }, 60000));
    EXPECT_EQ(c->playedItemID(), QStringLiteral("B"));
}

TEST_F(PlaylistPaneTest, TheResumeFileBringsTheSecondMovieBackAfterARestart) {
    openWindow();
    MoviePlaylistViewController* c = playPlaylist();
    ASSERT_NE(c, nullptr);
    // The user asks the playlist window for B, pauses it half-way and quits.
    ASSERT_TRUE(waitFor([&] { return !loads.isEmpty(); }));
    PlaylistController* window = PlaylistController::existingController();
    ASSERT_NE(window, nullptr);
    window->cellItem(1)->playButton()->click();
    ASSERT_TRUE(waitFor([&] { return loads.size() >= 2 && loads.last() == 1 && c->movieView()->playRate(); }));
    window->cellItem(1)->playButton()->click();  // pause
    EXPECT_FALSE(c->movieView()->playRate());
    const int64_t scale = c->movieView()->currentQTTime().scale;
    ASSERT_GT(scale, 0);
    c->movieView()->moveToPlayedFrame(scale / 2);
    const int64_t stoodAt = c->movieView()->currentTime().value;
    ASSERT_GT(stoodAt, 0);
    ASSERT_TRUE(browser->saveLibraryAction());
    const std::optional<PlaylistResume::Position> kept = PlaylistResume::read(nodeFolder());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->itemID, QStringLiteral("B"));
    EXPECT_EQ(kept->timeValue, stoodAt);
    QFile file(nodeFolder() + QStringLiteral("/playlist.index"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QStringLiteral("B::%1").arg(stoodAt).toUtf8()) << "one line, no line end";

    // Started again: B comes back at that time and plays on to C.
    loads.clear();
    loadedAt.clear();
    openWindow();
    c = playPlaylist();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(waitFor([&] { return loads.size() >= 2; }));
    EXPECT_EQ(loads.mid(0, 2), (QList<int>{1, 2}));
    EXPECT_EQ(loadedAt.first(), stoodAt);
    EXPECT_EQ(loadedAt.at(1), 0) << "the next movie starts from the beginning";
}

TEST_F(PlaylistPaneTest, AnUnusableResumeFileStartsFromTheBeginning) {
    const struct {
        const char* what;
        QByteArray text;
        int index;
        bool atStart;
    } cases[] = {
        {"garbage", "not a position", 0, true},
        {"negative time", "B::-600", 0, true},
        {"number with garbage", "B::12ab", 0, true},
        {"a movie not in the list", "Z::600", 0, true},
        {"past the end", "B::99999999", 1, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        QFile f(nodeFolder() + QStringLiteral("/playlist.index"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(tc.text);
        f.close();
        loads.clear();
        loadedAt.clear();
        openWindow();
        MoviePlaylistViewController* c = playPlaylist();
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(waitFor([&] { return !loads.isEmpty() && c->movieView()->playRate(); }))
            << "the entry plays, none is skipped";
        EXPECT_EQ(loads.first(), tc.index);
        if (tc.atStart) {
            EXPECT_EQ(loadedAt.first(), 0);
        } else {
            // Kept inside the movie: the last frame, so the entry still plays.
            EXPECT_GT(loadedAt.first(), 0);
            EXPECT_LT(loadedAt.first(), c->movieView()->currentQTTime().value);
        }
    }
}

TEST_F(PlaylistPaneTest, EditorEntriesSwitchUseAndChooseLanguageAndEncoding) {
    // A: a subtitle file beside it, no store. B: a French store and a file beside it.
    // C: a store but no file beside it.
    writeSrt(QStringLiteral("A"), "1\r\n00:00:00,000 --> 00:00:00,500\r\nA\r\n\r\n");
    writeSrt(QStringLiteral("B"), "1\r\n00:00:00,000 --> 00:00:00,500\r\nB\r\n\r\n");
    const Value store = Value::dict({{"0", Value::dict({{"startTime", 0}, {"endTime", 5}, {"startTimeValue", 0},
                                                        {"endTimeValue", 100}, {"rating", 0}, {"content", "x"}})}});
    for (const char* id : {"B", "C"}) {
        const QString lang = QString::fromLatin1(id) == QLatin1String("B") ? QStringLiteral("French") : QStringLiteral("German");
        ASSERT_TRUE(SubtitleStore::writeFile(SubtitleStore::storePath(projectFolder(library["MasterList"][id]), lang), store));
        library["MasterList"][id].set("HasCaption", true);
        library["MasterList"][id].set("SubtitleLang", lang);
    }
    library["MasterList"]["A"].set("SubtitleLang", "English");
    library["MasterList"]["B"].set("Rating", 3);
    library["MasterList"]["B"].set("isHD", true);
    openWindow();
    showPlaylist();
    QListWidget* list = pane->dragDrop()->playlistView();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    auto row = [&](int r) { return qobject_cast<ZTPlaylistCollectionViewItem*>(list->itemWidget(list->item(r))); };
    ASSERT_TRUE(row(0) && row(1) && row(2));
    // Each entry asks its movie's drive what stands beside the movie, off the main thread.
    // An entry with a store says so before the answer comes, so its text tells nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(0)->filesBesideKnown() && row(1)->filesBesideKnown() && row(2)->filesBesideKnown(); },
                                20000));

    // What each entry shows.
    EXPECT_EQ(row(0)->ratingField()->text(), ZTLocalizedString("NoRating"));
    EXPECT_EQ(row(1)->ratingField()->text(), ZTLocalizedString("RatingLabel") + ZTGenerateRating(3));
    EXPECT_EQ(row(0)->hdImage(), QStringLiteral("sd_icon"));
    EXPECT_EQ(row(1)->hdImage(), QStringLiteral("hd_icon"));
    EXPECT_EQ(row(0)->subtitleImage(), QStringLiteral("no_sub"));
    EXPECT_EQ(row(1)->subtitleImage(), QStringLiteral("sub_ok"));
    EXPECT_EQ(row(0)->subtitleField()->text(), ZTLocalizedString("AvailableExternalSubtitle").arg("SRT"));
    EXPECT_EQ(row(1)->subtitleField()->text(), ZTLocalizedString("AvailableMarquetdeSubtitle"));

    // The tool menu's enabling rules, as the menu opens.
    const struct {
        int row;
        bool languages;        // the language submenu
        QStringList enabled;   // the language items that can be chosen (empty: all of them, or none)
        bool encodings;
    } rules[] = {
        {0, true, {}, true},                           // a file, no store
        {1, true, {QStringLiteral("French")}, false},  // a store: only its languages, no encodings
        {2, false, {}, false},                         // no file: nothing, even with a store
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(r.row);
        ZTPlaylistCollectionViewItem* e = row(r.row);
        emit e->toolMenu()->aboutToShow();
        EXPECT_EQ(e->languageMenu()->menuAction()->isEnabled(), r.languages);
        EXPECT_EQ(e->textEncodingMenu()->menuAction()->isEnabled(), r.encodings);
        QStringList enabled;
        int enabledCount = 0;
        for (QAction* a : e->languageMenu()->actions())
            if (a->isEnabled()) {
                ++enabledCount;
                enabled << a->text();
            }
        if (!r.enabled.isEmpty()) EXPECT_EQ(enabled, r.enabled);
        else EXPECT_EQ(enabledCount, r.languages ? e->languageMenu()->actions().size() : 0);
        for (QAction* a : e->textEncodingMenu()->actions()) EXPECT_EQ(a->isEnabled(), r.encodings);
        emit e->toolMenu()->aboutToHide();
    }
    EXPECT_EQ(row(0)->textEncodingMenu()->actions().size(), 37);

    // Check marks while open, none after.
    ZTPlaylistCollectionViewItem* a = row(0);
    emit a->toolMenu()->aboutToShow();
    QStringList checked;
    for (QMenu* m : {a->languageMenu(), a->textEncodingMenu()})
        for (QAction* act : m->actions())
            if (act->isChecked()) checked << act->text();
    EXPECT_EQ(checked, (QStringList{"English", ZTItem(ds->libraryDictionary()["MasterList"]["A"]).currentEncodingName()}));
    // Choosing goes into the movie's record.
    for (QAction* act : a->languageMenu()->actions())
        if (act->text() == QLatin1String("Japanese")) act->trigger();
    for (QAction* act : a->textEncodingMenu()->actions())
        if (act->data().toString() == QLatin1String("Shift_JIS")) act->trigger();
    emit a->toolMenu()->aboutToHide();
    for (QMenu* m : {a->languageMenu(), a->textEncodingMenu()})
        for (QAction* act : m->actions()) EXPECT_FALSE(act->isChecked());
    const Value recordA = ds->libraryDictionary()["MasterList"]["A"];
    EXPECT_EQ(recordA["SubtitleLang"].toString(), QStringLiteral("Japanese"));
    EXPECT_EQ(recordA["SubtitleEncoding"].toString(), QStringLiteral("Shift_JIS"));

    // The Use box: one announcement per click; the totals and the player follow.
    int posts = 0;
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("ZTUpdatePlaylistItem"), [&](const Notification&) { ++posts; });
    row(1)->useButton()->click();
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    auto* count = pane->currentWorkspaceView()->findChild<QLabel*>(QStringLiteral("playlistFilesField"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("2"));
    QStringList played;
    for (const ZTItem& it : pane->dragDrop()->playlistMovies()) played << it.itemID();
    EXPECT_EQ(played, (QStringList{"A", "C"}));
}

TEST_F(PlaylistPaneTest, AnUnreadableSubtitleFileIsToldOnceAndTheUserDecides) {
    // B's file beside it holds no subtitles in any encoding.
    writeSrt(QStringLiteral("B"), "nothing to read here\r\n");
    const QString projectB = projectFolder(library["MasterList"]["B"]);
    for (bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "refused");
        confirm = confirmed;
        alerts.clear();
        loads.clear();
        loadedAt.clear();
        // A plays to its end; B's alert comes once the end has been handled.
        ASSERT_TRUE(PlaylistResume::write(nodeFolder(), {QStringLiteral("A"), 0}));
        openWindow();
        MoviePlaylistViewController* c = playPlaylist();
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(waitFor([&] { return loads.size() >= 2 && !alerts.isEmpty(); }));
        EXPECT_EQ(loads.mid(0, 2), (QList<int>{0, 1}));
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts.first().contains(QStringLiteral("B"))) << alerts.first().toStdString();
        if (confirmed) {
            EXPECT_TRUE(waitFor([&] { return c->playIndex() == 1 && c->movieView()->playRate(); })) << "plays without subtitles";
        } else {
            waitFor([&] { return c->movieView()->isMovieLoaded(); });
            QApplication::processEvents();
            EXPECT_EQ(c->playIndex(), 1);
            EXPECT_FALSE(c->movieView()->playRate()) << "left paused";
            EXPECT_FALSE(PlaylistController::existingController()->cellItem(1)->isPlaying());
        }
        EXPECT_TRUE(SubtitleStore::languages(projectB).isEmpty()) << "nothing was stored";
        EXPECT_EQ(alerts.size(), 1);
    }
}

TEST_F(PlaylistPaneTest, ASubtitleFileInAnotherEncodingIsChosenOnceAndRemembered) {
    // B's subtitles are in Windows Cyrillic; its record names no encoding and the
    // default one is UTF-8, in which the file gives nothing.
    const QString text = QString::fromUtf8("1\r\n00:00:00,100 --> 00:00:00,900\r\nГде ты? Я не знаю, что сказать.\r\n\r\n");
    const std::optional<QByteArray> cyrillic = TextEncoding::encode(text, QStringLiteral("windows-1251"));
    ASSERT_TRUE(cyrillic.has_value());
    writeSrt(QStringLiteral("B"), *cyrillic);
    const QString projectB = projectFolder(library["MasterList"]["B"]);
    const auto storedText = [&] {
        const SubtitleStore::ReadResult r = SubtitleStore::read(projectB, QStringLiteral("English"));
        return r.ok() && r.store.size() == 1 ? r.store[r.store.keys().front()]["content"].toString() : QString();
    };
    encodingAnswer = QStringLiteral("windows-1251");
    ASSERT_TRUE(PlaylistResume::write(nodeFolder(), {QStringLiteral("B"), 0}));
    openWindow();
    ASSERT_NE(playPlaylist(), nullptr);
    ASSERT_TRUE(waitFor([&] { return storedText() == QString::fromUtf8("Где ты? Я не знаю, что сказать."); }))
        << storedText().toStdString();
    ASSERT_EQ(encodingQuestions.size(), 1);
    EXPECT_TRUE(encodingQuestions.front().startsWith(QStringLiteral("B: "))) << encodingQuestions.front().toStdString();
    EXPECT_TRUE(alerts.isEmpty());
    const Value record = ds->libraryDictionary()["MasterList"]["B"];
    EXPECT_EQ(record["SubtitleEncoding"].toString(), QStringLiteral("windows-1251"));

    // After a restart with the library as it was saved, and the store gone, the file
    // is read in the remembered encoding without a question.
    leavePlaylist();
    library = ds->libraryDictionary().deepCopy();
    library["MasterList"]["B"].set(QStringLiteral("HasCaption"), Value(false));
    ASSERT_TRUE(QFile::remove(SubtitleStore::storePath(projectB, QStringLiteral("English"))));
    encodingAnswer.reset();
    openWindow();
    ASSERT_NE(playPlaylist(), nullptr);
    EXPECT_TRUE(waitFor([&] { return storedText() == QString::fromUtf8("Где ты? Я не знаю, что сказать."); }));
    EXPECT_EQ(encodingQuestions.size(), 1) << "asked again: " << encodingQuestions.join(", ").toStdString();
    EXPECT_TRUE(alerts.isEmpty());
}

// The choice itself: the encodings of the project pane's pop-up, the one the file
// reads in selected; a choice the file gives nothing in is refused in place.
TEST_F(PlaylistPaneTest, TheEncodingChoiceOffersTheMenuAndRefusesAnEncodingThatReadsNothing) {
    const QString text = QString::fromUtf8("1\r\n00:00:00,100 --> 00:00:00,900\r\nГде ты? Я не знаю, что сказать.\r\n\r\n");
    const std::optional<QByteArray> cyrillic = TextEncoding::encode(text, QStringLiteral("windows-1251"));
    ASSERT_TRUE(cyrillic.has_value());
    writeSrt(QStringLiteral("B"), *cyrillic);
    ASSERT_TRUE(PlaylistResume::write(nodeFolder(), {QStringLiteral("B"), 0}));
    openWindow();
    MoviePlaylistViewController* c = playPlaylist();
    ASSERT_NE(c, nullptr);
    // No stand-in: the pane's own dialog comes up.
    c->setEnvironment({[this](const QString& title, const QString& message) {
        alerts << title + QStringLiteral(": ") + message;
        return confirm;
    }});
    // The dialog runs modally: the test acts from a timer inside its loop.
    bool handled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QComboBox* popup = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = w->isVisible() ? w->findChild<QComboBox*>(QStringLiteral("subtitleEncodingPopup")) : nullptr)
                popup = found;
        if (!popup || handled) return;
        handled = true;
        poll.stop();
        auto* dialog = qobject_cast<QDialog*>(popup->window());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(popup->count(), 37);
        EXPECT_EQ(popup->currentData().toString(), QStringLiteral("windows-1251"));
        QPushButton* play = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == ZTLocalizedString("PlayWithSubtitles")) play = b;
        if (!play) {
            ADD_FAILURE() << "no play button";
            dialog->reject();
            return;
        }
        popup->setCurrentIndex(popup->findData(QStringLiteral("UTF-8")));
        play->click();
        EXPECT_TRUE(dialog->isVisible()) << "UTF-8 reads nothing and is not taken";
        bool told = false;
        for (QLabel* l : dialog->findChildren<QLabel*>())
            told = told || (!l->isHidden() && l->text().contains(QStringLiteral("Cyrillic (Windows)")));
        EXPECT_TRUE(told);
        popup->setCurrentIndex(popup->findData(QStringLiteral("windows-1251")));
        play->click();
        if (dialog->result() != QDialog::Accepted) {
            ADD_FAILURE() << "the readable choice was not taken";
            dialog->reject();
        }
    });
    poll.start(10);
    ASSERT_TRUE(waitFor([&] { return handled; }));
    EXPECT_TRUE(waitFor([&] {
        return ds->libraryDictionary()["MasterList"]["B"]["SubtitleEncoding"].toString() == QLatin1String("windows-1251");
    }));
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(PlaylistPaneTest, RequestsForOtherEntriesKeepTheCurrentOneAndLoopStartsAgain) {
    openWindow();
    MoviePlaylistViewController* c = playPlaylist();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(waitFor([&] { return !loads.isEmpty() && c->movieView()->playRate(); }));
    PlaylistController* window = PlaylistController::existingController();
    ASSERT_NE(window, nullptr);
    // A pause asked for another entry, or for no entry at all, changes nothing: the
    // current entry still names the loaded movie (what the resume file pairs).
    for (int index : {2, 7, -1}) {
        SCOPED_TRACE(index);
        window->setPlayIndex(index);
        c->requestPauseMovieAtIndex(window);
        if (index != 2) c->requestPlayMovieAtIndex(window);
        EXPECT_EQ(c->playIndex(), 0);
        EXPECT_EQ(c->playedItemID(), QStringLiteral("A"));
        EXPECT_EQ(loads.size(), 1);
        EXPECT_TRUE(c->movieView()->playRate());
    }
    // In loop mode the end of the last entry starts the first again.
    loads.clear();
    c->setMovieArray(c->movieArray(), true, 2, QStringLiteral("L"), 0);
    EXPECT_TRUE(c->isLoopMode());
    ASSERT_TRUE(waitFor([&] { return loads.size() >= 2; }));
    EXPECT_EQ(loads.mid(0, 2), (QList<int>{2, 0}));
    EXPECT_EQ(loadedAt.at(1), 0);
}

TEST_F(PlaylistPaneTest, TheStripOpensAndClosesThePlaylistWindowWhereItStood) {
    StringTable::clearMissingKeys();
    NamedImage::clearMissingNames();
    openWindow();
    MoviePlaylistViewController* c = playPlaylist();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(waitFor([&] { return !loads.isEmpty() && c->movieView()->playRate(); }));
    ASSERT_TRUE(PlaylistController::isShown());
    EXPECT_EQ(c->fullScreenPlayListButton()->image(), QStringLiteral("remote_playlist_btn_p"));
    // The full-screen panel's fast buttons run while held, as the strip's do.
    for (ZTTransportButton* b : {c->mFullScreenFastRewindBtn.data(), c->mFullScreenFastForwardBtn.data()}) {
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isContinuous());
        EXPECT_FALSE(b->image().isEmpty());
    }
    EXPECT_EQ(c->mFullScreenFastRewindBtn->actionName(), QStringLiteral("fastRewind:"));
    EXPECT_EQ(c->mFullScreenFastForwardBtn->actionName(), QStringLiteral("fastForward:"));

    PlaylistController* w = PlaylistController::existingController();
    w->setGeometry(QRect(120, 90, 300, 400));
    QApplication::processEvents();
    const QRect stood = w->geometry();
    w->cellItem(1)->infoButton()->click();
    w->grab();
    browser->window()->grab();
    c->togglePlayListButton()->performClick();
    EXPECT_FALSE(PlaylistController::isShown());
    EXPECT_EQ(c->fullScreenPlayListButton()->image(), QStringLiteral("remote_playlist_btn_n"));
    EXPECT_TRUE(c->movieView()->playRate()) << "the movie plays on without the window";
    c->togglePlayListButton()->performClick();
    ASSERT_TRUE(PlaylistController::isShown());
    EXPECT_EQ(PlaylistController::existingController()->geometry(), stood);
    EXPECT_TRUE(PlaylistController::existingController()->cellItem(0)->isPlaying());
    PlaylistController::existingController()->grab();
    // Nothing the user met showed a raw key or lacked its picture.
    EXPECT_EQ(StringTable::missingKeys().join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_EQ(NamedImage::missingNames().join(QStringLiteral(", ")).toStdString(), "");
}

TEST_F(PlaylistPaneTest, ARecordWithoutAUsableLanguagePlaysWithoutSubtitles) {
    // The record says it has a store, under no language (or one that cannot name a file).
    for (const char* lang : {"", "../escape"}) {
        SCOPED_TRACE(lang);
        library["MasterList"]["A"].set("HasCaption", true);
        library["MasterList"]["A"].set("SubtitleLang", QString::fromLatin1(lang));
        loads.clear();
        openWindow();
        MoviePlaylistViewController* c = playPlaylist();
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(waitFor([&] { return !loads.isEmpty() && c->movieView()->playRate(); }));
        EXPECT_EQ(loads.first(), 0);
        EXPECT_TRUE(c->movieView()->subtitleDictionary().isNull() || c->movieView()->subtitleDictionary().size() == 0);
        EXPECT_TRUE(alerts.isEmpty());
    }
}

TEST_F(PlaylistPaneTest, ThePlayersTimesShowWholeAtTheFirstStartSize) {
    openWindow();
    // The size a first start gives the window.
    browser->window()->resize(1100, 720);
    MoviePlaylistViewController* c = playPlaylist();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(waitFor([&] { return !loads.isEmpty(); }));
    TransportStripInk::expectTimesDrawnWhole(pane->openPane()->view());
}

// Played to its end, the playlist stands paused on its last picture with Play in the
// strip; Play (the strip's button, or the play command of the Control menu and its key)
// starts it again from the first entry, and the playlist window's Play on the last entry
// plays that entry again from its beginning.
TEST_F(PlaylistPaneTest, PlayAfterTheEndStartsThePlaylistAgain) {
    openWindow();
    MoviePlaylistViewController* c = playPlaylist();
    ASSERT_NE(c, nullptr);
    PlaylistController* window = PlaylistController::existingController();
    auto ended = [&] {
        return c->playIndex() == 2 && !c->movieView()->playRate() && c->movieView()->isMovieLoaded() &&
               c->movieView()->currentTime().value >= c->movieView()->currentQTTime().value * 9 / 10 &&
               !window->cellItem(2)->isPlaying();
    };
    auto playingFromTheStart = [&](int index) {
        return waitFor([&] {
            return c->playIndex() == index && c->movieView()->playRate() && window->cellItem(index)->isPlaying() &&
                   c->movieView()->currentTime().value < c->movieView()->currentQTTime().value / 2;
        });
    };
    ASSERT_TRUE(waitFor(ended));
    auto* play = pane->openPane()->view()->findChild<ZTTransportButton*>(QStringLiteral("mPlayButton"));
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->isVisible());
    loads.clear();
    play->performClick();
    ASSERT_TRUE(playingFromTheStart(0)) << "index " << c->playIndex() << " rate " << c->movieView()->playRate();
    EXPECT_EQ(loads.value(0, -1), 0);

    // Once more to the end; then the Control menu's play command.
    ASSERT_TRUE(waitFor(ended));
    QMenu* menu = browser->controlMenu();
    emit menu->aboutToShow();
    QAction* playItem = menu->findChild<QAction*>(QStringLiteral("PlayAndPauseWithShortCut"));
    ASSERT_NE(playItem, nullptr);
    ASSERT_TRUE(playItem->isEnabled());
    playItem->trigger();
    ASSERT_TRUE(playingFromTheStart(0));

    // At the end again, the window's Play on the last entry: that entry from its beginning.
    ASSERT_TRUE(waitFor(ended));
    window->cellItem(2)->playButton()->click();
    ASSERT_TRUE(playingFromTheStart(2));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
}

// The playlist view's entries propose, in their encoding menu, the encoding the subtitle
// file beside the movie reads in, as the player's own encoding choice does.
TEST_F(PlaylistPaneTest, AnEntrysEncodingMenuMarksTheEncodingItsFileReadsIn) {
    const QString text = QString::fromUtf8("1\r\n00:00:00,100 --> 00:00:00,900\r\nГде ты? Я не знаю, что сказать.\r\n\r\n");
    writeSrt(QStringLiteral("A"), *TextEncoding::encode(text, QStringLiteral("windows-1251")));
    ASSERT_EQ(library["MasterList"]["A"]["SubtitleEncoding"].toString(), QStringLiteral("UTF-8"));
    openWindow();
    showPlaylist();
    QListWidget* list = pane->dragDrop()->playlistView();
    ASSERT_NE(list, nullptr);
    auto* entry = qobject_cast<ZTPlaylistCollectionViewItem*>(list->itemWidget(list->item(0)));
    ASSERT_NE(entry, nullptr);
    // The file is read on a worker: the menu marks what it reads in once that is known.
    const auto marked = [entry] {
        emit entry->toolMenu()->aboutToShow();
        QStringList checked;
        for (QAction* a : entry->textEncodingMenu()->actions())
            if (a->isChecked()) checked << a->data().toString();
        emit entry->toolMenu()->aboutToHide();
        return checked;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return marked() == QStringList{QStringLiteral("windows-1251")}; }, 20000))
        << marked().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ds->libraryDictionary()["MasterList"]["A"]["SubtitleEncoding"].toString(), QStringLiteral("UTF-8"))
        << "proposing stores nothing";
}

// A playlist played to its end and closed keeps its last movie's end in the resume file;
// opened again, by Play Items or by the play command with no player open, it starts
// from the first movie, as Play in the pane at the end does. So does a resume point
// written at (or within a frame of, or past) the last movie's end.
TEST_F(PlaylistPaneTest, AResumePointAtTheLastMoviesEndStartsFromTheFirstMovie) {
    openWindow();
    MoviePlaylistViewController* c = playPlaylist();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(waitFor([&] {
        return c->playIndex() == 2 && loads.size() == 3 && !c->movieView()->playRate() && c->movieView()->isMovieLoaded() &&
               c->movieView()->currentTime().value >= c->movieView()->currentQTTime().value * 9 / 10 &&
               !PlaylistController::existingController()->cellItem(2)->isPlaying();
    }));
    const QTTime end = c->movieView()->currentQTTime();
    const double fps = c->movieView()->currentFps();
    ASSERT_GT(end.scale, 0);
    ASSERT_GT(fps, 0.0);
    const int64_t frame = int64_t(std::ceil(end.scale / fps));
    leavePlaylist();
    const std::optional<PlaylistResume::Position> kept = PlaylistResume::read(nodeFolder());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->itemID, QStringLiteral("C"));
    EXPECT_GE(kept->timeValue, end.value - frame) << "the end of the last movie: " << end.value;

    auto startsFromTheFirstMovie = [&](MoviePlaylistViewController* player) {
        const bool playing = waitFor([&] {
            PlaylistController* window = PlaylistController::existingController();
            return !loads.isEmpty() && player->playIndex() == 0 && player->movieView()->playRate() &&
                   player->movieView()->currentTime().value < player->movieView()->currentQTTime().value / 2 && window &&
                   window->cellItem(0)->isPlaying() && !window->cellItem(2)->isPlaying();
        });
        EXPECT_TRUE(playing) << "index " << player->playIndex() << " rate " << player->movieView()->playRate();
        EXPECT_EQ(loadedAt.value(loads.indexOf(0), -1), 0) << "from its beginning";
        EXPECT_EQ(player->playedItemID(), QStringLiteral("A"));
    };
    // Play Items in the playlist view.
    loads.clear();
    loadedAt.clear();
    MoviePlaylistViewController* again = playPlaylist();
    ASSERT_NE(again, nullptr);
    startsFromTheFirstMovie(again);
    leavePlaylist();

    // Resume points at, near and past the end, opened by the play command.
    const struct {
        const char* what;
        int64_t timeValue;
    } points[] = {
        {"the end", end.value},
        {"half a frame before the end", end.value - frame / 2},
        {"the last frame", end.value - frame},
        {"past the end", 99999999},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.what);
        ASSERT_TRUE(PlaylistResume::write(nodeFolder(), {QStringLiteral("C"), p.timeValue}));
        showPlaylist();
        loads.clear();
        loadedAt.clear();
        pane->playAction();
        auto* host = dynamic_cast<PlaylistPaneHost*>(pane->openPane());
        ASSERT_NE(host, nullptr);
        MoviePlaylistViewController* player = host->controller();
        watchLoads(player);
        startsFromTheFirstMovie(player);
        leavePlaylist();
    }
}

// The end of a movie is where its last track ends, picture or sound: a playlist whose
// last movie's sound outlasts its picture (or its picture its sound) by more than a
// frame, played to its end, stands paused there; the strip's Play starts it again from
// the first movie's beginning, and so does Play Items once it is closed there, as they
// do when the tracks end together. So also where no sound output can be opened and the
// sound after the last picture goes unplayed.
TEST_F(PlaylistPaneTest, PlayAfterTheEndStartsAgainHoweverTheLastMoviesTracksEnd) {
    const auto lastMovie = [](const char* name, const char* picture, const char* sound) {
        return MovieFixtures::make(QString::fromLatin1(name),
                                   {"-f", "lavfi", "-i", QStringLiteral("testsrc=size=320x240:rate=25:duration=%1").arg(picture),
                                    "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(sound), "-c:v",
                                    "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
    };
    const QString soundLonger = lastMovie("playlist-sound-longer.mov", "1", "2.5");
    const struct {
        const char* what;
        QString movie;
        bool soundOutput;
    } cases[] = {
        {"tracks that end together", movie(QStringLiteral("C")), true},
        {"sound that outlasts the picture", soundLonger, true},
        {"a picture that outlasts the sound", lastMovie("playlist-picture-longer.mov", "2.5", "1"), true},
        {"sound that outlasts the picture, no sound output", soundLonger, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        // A sound output that cannot be opened (no such folder): the movie plays without
        // its sound. The suite's own output again after the case, however it ends.
        struct SoundOutput {
            explicit SoundOutput(const QString& unusable) {
                if (!unusable.isEmpty()) MoviePlayer::setDefaultAudioOutput(QStringLiteral("pcm"), unusable);
            }
            ~SoundOutput() { MoviePlayer::setDefaultAudioOutput(QStringLiteral("null")); }
        } output(tc.soundOutput ? QString() : home.file(QStringLiteral("none/sound.wav")));
        setMovie(QStringLiteral("C"), tc.movie);
        QFile::remove(nodeFolder() + QLatin1Char('/') + PlaylistResume::kFileName);
        loads.clear();
        loadedAt.clear();
        openWindow();
        MoviePlaylistViewController* c = playPlaylist();
        ASSERT_NE(c, nullptr);
        // Played to its end: the last movie stands paused at its end.
        auto ended = [&](MoviePlaylistViewController* player) {
            return waitFor([&] {
                MoviePlayer* movie = player->movieView()->currentMovie();
                PlaylistController* window = PlaylistController::existingController();
                return player->playIndex() == 2 && loads.size() == 3 && player->movieView()->isMovieLoaded() && movie &&
                       movie->eofReached() && !player->movieView()->playRate() && window && !window->cellItem(2)->isPlaying();
            });
        };
        auto playingFromTheStart = [&](MoviePlaylistViewController* player) {
            return waitFor([&] {
                PlaylistController* window = PlaylistController::existingController();
                return !loads.isEmpty() && player->playIndex() == 0 && player->movieView()->playRate() &&
                       player->movieView()->currentTime().value < player->movieView()->currentQTTime().value / 2 && window &&
                       window->cellItem(0)->isPlaying() && !window->cellItem(2)->isPlaying();
            });
        };
        ASSERT_TRUE(ended(c)) << "index " << c->playIndex() << " loads " << loads.size();
        const int64_t duration = c->movieView()->currentQTTime().value;

        // The strip's Play; played to the end once more (a Play that did not start it
        // again leaves it at the end as it was).
        auto* play = pane->openPane()->view()->findChild<ZTTransportButton*>(QStringLiteral("mPlayButton"));
        ASSERT_NE(play, nullptr);
        const int64_t stoodAt = c->movieView()->currentTime().value;
        loads.clear();
        loadedAt.clear();
        play->performClick();
        const bool playedAgain = playingFromTheStart(c);
        EXPECT_TRUE(playedAgain) << "Play in the strip: index " << c->playIndex() << " rate " << c->movieView()->playRate()
                                 << "; the last movie stood at " << stoodAt << " of " << duration;
        EXPECT_EQ(loadedAt.value(0, -1), 0) << "from its beginning";
        if (playedAgain) ASSERT_TRUE(ended(c)) << "index " << c->playIndex() << " loads " << loads.size();

        // Play Items in the playlist view.
        const int64_t closedAt = c->movieView()->currentTime().value;
        leavePlaylist();
        loads.clear();
        loadedAt.clear();
        MoviePlaylistViewController* again = playPlaylist();
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(playingFromTheStart(again))
            << "Play Items: index " << again->playIndex() << " rate " << again->movieView()->playRate()
            << "; the last movie was closed at " << closedAt << " of " << duration << ", opened at " << loadedAt.value(0, -1);
        EXPECT_EQ(loads.value(0, -1), 0) << "the first movie is the first loaded";
        EXPECT_EQ(loadedAt.value(0, -1), 0) << "from its beginning";
        leavePlaylist();
    }
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
}
