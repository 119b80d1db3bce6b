// Every setting that names a folder or file of the user's, pointed at a share that sleeps
// (a NAS that went to sleep since the user chose it): the program starts with the share
// asleep, through its real start, and the user takes the road that uses the setting. The
// window's thread never asks the sleeping share anything on the way, whatever the
// machine's speed: the share itself counts the questions of the main thread. A window held
// by the share is let go by a watchdog that wakes it, so a freeze fails instead of hanging.
#include "tests/app/BrowserWindowsFixture.h"
#include "tests/app/BookPaneOpening.h"

#include "app/browsers/MediaBrowser.h"
#include "app/browsers/MovieBrowserController.h"
#include "app/content/BookPaneHost.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"
#include "app/content/ProjectPaneHost.h"
#include "app/content/ItemsDragDrop.h"
#include "views/ImageBrowserView.h"
#include "app/preferences/GeneralController.h"
#include "app/preferences/MediaBrowserPrefsController.h"
#include "app/preferences/PreferenceController.h"
#include "book/BookPageDocument.h"
#include "book/BookPageTextEditor.h"
#include "book/MovieBookViewController.h"
#include "book/ZTPageBrowserView.h"
#include "controls/BezelButtons.h"
#include "controls/ZTMButton.h"
#include "library/BrowserDataSource.h"
#include "library/windows/ImportManager.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"
#include "platform/Workers.h"
#include "player/ZTQTMovieView.h"
#include "project/MovieProjectViewController.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/GuiWatchdog.h"
#include "tests/support/SleepyMount.h"
#include "tests/support/TempHome.h"
#include "utilities/SettingsKeys.h"
#include "utilities/ZTFunctions.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class SleepingShareSettings;

struct Row {
    const char* name;
    // With the share answering, before the start: the setting, and what it names.
    std::function<void(SleepingShareSettings&)> prepare;
    // Once the program has started with the share asleep: the road that uses the setting.
    std::function<void(SleepingShareSettings&)> act;
    // Whether the road has been taken to its end (the window then runs a little longer).
    std::function<bool(SleepingShareSettings&)> settled;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class SleepingShareSettings : public BrowserWindowsFixture, public ::testing::WithParamInterface<Row> {
public:
    // A held window is let go (the share woken) after this.
    static constexpr std::chrono::milliseconds kReleaseAfter{4000};
    // The longest the window may stop answering on the road: below the release, not near a
    // second (a busy machine stretches the window's own work to seconds).
    static constexpr std::chrono::milliseconds kLongestPause{3000};

    void SetUp() override
    {
        source = home.file(QStringLiteral("NAS-disk"));
        // Beside the home folder, not in it: a panel that starts at home does not list it.
        share = home.path() + QStringLiteral("-NAS");
        for (const char* folder : {"Films/Series", "Exports", "Pictures"})
            ASSERT_TRUE(QDir().mkpath(source + QLatin1Char('/') + QLatin1String(folder)));
        QImage still(40, 30, QImage::Format_RGB32);
        still.fill(Qt::darkCyan);
        ASSERT_TRUE(still.save(source + QStringLiteral("/Pictures/still.png")));
        QFile movie(source + QStringLiteral("/Films/Far.mov"));
        ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
        movie.write("not read");
        movie.close();
        ASSERT_TRUE(QDir().mkpath(share));
        drive = std::make_unique<SleepyMount>(source, share);
        if (!drive->mounted())
            GTEST_SKIP() << "no file system can be mounted here: " << drive->error();

        BrowserWindowsFixture::SetUp();
        library = ZTDefaultXML();
        library["Library"].append(node(QStringLiteral("P"), 0, QStringLiteral("Project"), {}));
        GetParam().prepare(*this);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QDir().mkpath(ZTArchiveDataPath()));
        ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), library));

        dog = std::make_unique<GuiWatchdog>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        dog->onHeld(kReleaseAfter, [this] { drive->wake(); });
        // The share counts what the window's thread asks it while it sleeps.
        drive->watchThread(::gettid());
        drive->sleep();
        startProgram();
    }
    void TearDown() override
    {
        answering.stop();
        if (drive)
            drive->wake();
        if (MediaBrowser* b = MediaBrowser::existingController())
            delete b;
        if (MovieBrowserController* b = MovieBrowserController::existingController())
            b->close();
        BrowserWindowsFixture::TearDown();
        // Whatever waited on the share comes back before the share goes (the window's own
        // workers, a folder watch among them, went with it).
        if (drive)
            EXPECT_TRUE(waitFor([] { return Workers::waitForAll(0ms) == 0; }, 60000));
        // The watchdog first: its thread may wake the share until it is gone.
        dog.reset();
        drive.reset();
        if (!share.isEmpty())
            QDir().rmdir(share);
    }

    static bool waitFor(const std::function<bool()>& done, int ms = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    static Value node(const QString& id, int type, const QString& name, const QStringList& keys)
    {
        return Value::dict({{"ID", id}, {"Type", type}, {"Name", name}, {"KeyList", Value(keys)}, {"Label", -1}, {"Index", 0}});
    }
    // A movie of node `nodeID`, its file `path`, in the library to be written.
    void addMovie(const QString& id, const QString& nodeID, const QString& path, bool withThumbnail)
    {
        const QString project = ZTArchiveDataPath() + QStringLiteral("/P/") + id + QStringLiteral(".mqprj");
        ASSERT_TRUE(QDir().mkpath(project));
        Value record = Value::dict({{"ID", id}, {"PID", "P"}, {"Type", 0}, {"Name", id}, {"MoviePath", path},
                                    {"Duration", 3.0}, {"ProjectPath", StandardPaths::abbreviateWithTilde(project)}});
        if (withThumbnail) {
            QImage poster(160, 120, QImage::Format_RGB32);
            poster.fill(Qt::darkCyan);
            const QString thumb = home.file(id + QStringLiteral(".png"));
            ASSERT_TRUE(poster.save(thumb));
            record.set(QStringLiteral("ThumbPath"), Value(thumb));
        }
        library["MasterList"].set(id, record);
        for (size_t n = 0; n < library["Library"].size(); ++n) {
            if (library["Library"].at(n)["ID"].toString() != nodeID)
                continue;
            Value nodeValue = library["Library"].at(n);
            Value keys = nodeValue["KeyList"];
            keys.append(Value(id));
            nodeValue.set(QStringLiteral("KeyList"), keys);
            library["Library"].replace(n, nodeValue);
        }
    }
    // Qt's own settings of its file panels, shared with every Qt program of the user.
    static void setQtPanelSettings(const QList<QPair<QString, QVariant>>& values)
    {
        QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
        qt.beginGroup(QStringLiteral("FileDialog"));
        for (const auto& [key, value] : values)
            qt.setValue(key, value);
        qt.sync();
    }

    // The program started as the desktop starts it, its main window up.
    void startProgram()
    {
        start();
        browser = app->browser();
        ASSERT_NE(browser, nullptr);
        ds = browser->dataSource();
        pane = browser->itemsDataSource();
    }

    // Every file panel the program opens from now on is cancelled once it is up; the
    // folder it showed is kept.
    void cancelPanels()
    {
        answering.setInterval(20);
        QObject::connect(&answering, &QTimer::timeout, &answering, [this] {
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!panel)
                return;
            panelsShown << panel->directory().absolutePath();
            panel->reject();
        });
        answering.start();
    }

    // Library ▸ Import Movies on the project, its panel cancelled once it is up.
    void importIntoTheProject()
    {
        ds->selectItem(ds->nodeWithID(QStringLiteral("P")));
        cancelPanels();
        browser->importManager()->importAction();
    }

    // The book node's first page in its editor, as the user opens it.
    BookPageTextEditor* openBookPage()
    {
        MovieBookViewController* book = openBook();
        if (!book)
            return nullptr;
        book->pageBrowser()->setSelectionIndexes({0}, false);
        book->editPageAction();
        EXPECT_TRUE(book->isShowingPage());
        return dynamic_cast<BookPageTextEditor*>(book->pageEditor());
    }
    // The book node opened in its pane, as the user opens it.
    MovieBookViewController* openBook()
    {
        MovieBookViewController* book = openBookPane(ds, pane, QStringLiteral("B"), 20000);
        if (book)
            keepBookAlerts(book, &alerts);
        return book;
    }
    void addBook()
    {
        library["Library"].append(node(QStringLiteral("B"), 5, QStringLiteral("Book"), {}));
        addMovie(QStringLiteral("M1"), QStringLiteral("B"), home.file(QStringLiteral("here.mov")), true);
    }
    // The window's menu item named `name`.
    QAction* menuItem(const QString& name) const
    {
        for (QAction* a : static_cast<QMainWindow*>(browser->window())->menuBar()->findChildren<QAction*>())
            if (a->objectName() == name || a->text() == ZTLocalizedString(name))
                return a;
        return nullptr;
    }

    // What the rows reach.
    using BrowserWindowsFixture::alerts;
    using BrowserWindowsFixture::home;

    QString source;  // the share's own disk
    QString share;   // where it is mounted
    Value library;
    std::unique_ptr<SleepyMount> drive;
    std::unique_ptr<GuiWatchdog> dog;
    BrowserController* browser = nullptr;
    BrowserDataSource* ds = nullptr;
    ItemsDataSource* pane = nullptr;
    QTimer answering;
    QStringList panelsShown;
    bool done = false;  // the road's own end, where a row needs one
};

// The setting `key` names the share's folder `folder`.
void settingOnTheShare(SleepingShareSettings& t, const char* key, const char* folder)
{
    UserDefaults::standard().setString(QLatin1String(key), t.share + QLatin1Char('/') + QLatin1String(folder));
}

const Row kRows[] = {
    // Preferences ▸ General ▸ Export: the start sweeps the export folder of killed conversions.
    {"ExportFolderAtTheStart", [](SleepingShareSettings& t) { settingOnTheShare(t, SettingsKey::MOVIEEXPORTLOCATION, "Exports"); },
     [](SleepingShareSettings&) {}, {}},
    // A conversion a killed run left in the queue, going to the share.
    {"UnfinishedExportJobsDestinationAtTheStart",
     [](SleepingShareSettings& t) {
         ASSERT_TRUE(QDir().mkpath(ZTDefaultAppSupportFolder()));
         ASSERT_TRUE(Plist::writeFile(ZTDefaultAppSupportFolder() + QStringLiteral("/Far.mov.plist"),
                                      Value::dict({{"source", Value(t.home.file(QStringLiteral("here.mov")))},
                                                   {"dest", Value(t.share + QStringLiteral("/Exports/Far.mov"))}})));
     },
     [](SleepingShareSettings&) {}, {}},
    // Preferences ▸ General ▸ Export ▸ Choose: the panel at the export folder.
    {"ExportFolderInThePreferences",
     [](SleepingShareSettings& t) { settingOnTheShare(t, SettingsKey::MOVIEEXPORTLOCATION, "Exports"); },
     [](SleepingShareSettings& t) {
         QAction* prefs = t.menuItem(QStringLiteral("PreferencesMenu"));
         ASSERT_NE(prefs, nullptr);
         prefs->trigger();
         ASSERT_NE(t.browser->preferencesWindow(), nullptr);
         t.cancelPanels();
         t.browser->preferencesWindow()->generalPage()->assignExportPath();
         t.done = true;
     },
     [](SleepingShareSettings& t) { return t.done; }},
    // Import Movies on a project: the panel at the last import folder.
    {"LastImportFolder", [](SleepingShareSettings& t) { settingOnTheShare(t, SettingsKey::MOVIEIMPORTLOCATION, "Films"); },
     [](SleepingShareSettings& t) { t.importIntoTheProject(); },
     [](SleepingShareSettings& t) { return !t.panelsShown.isEmpty(); }},
    // The folder the last panel of any run showed, and its history (Qt's own settings).
    {"FolderQtsPanelsRemember",
     [](SleepingShareSettings& t) {
         const QString films = t.share + QStringLiteral("/Films");
         SleepingShareSettings::setQtPanelSettings({{QStringLiteral("lastVisited"), QUrl::fromLocalFile(films).toString()},
                             {QStringLiteral("history"), QStringList{QUrl::fromLocalFile(films).toString()}}});
     },
     [](SleepingShareSettings& t) { t.importIntoTheProject(); },
     [](SleepingShareSettings& t) { return !t.panelsShown.isEmpty(); }},
    // A shortcut the user put in the panels' sidebar, and the sidebar's width a closed
    // panel saved.
    {"ShortcutInThePanelsSidebar",
     [](SleepingShareSettings& t) {
         SleepingShareSettings::setQtPanelSettings({{QStringLiteral("shortcuts"), QStringList{QUrl::fromLocalFile(t.share + QStringLiteral("/Films")).toString()}},
                             {QStringLiteral("sidebarWidth"), 120}});
     },
     [](SleepingShareSettings& t) { t.importIntoTheProject(); },
     [](SleepingShareSettings& t) { return !t.panelsShown.isEmpty(); }},
    // Window ▸ Media Browser: the folders of Preferences ▸ Media Browser.
    {"MediaBrowsersFolders",
     [](SleepingShareSettings& t) {
         UserDefaults::standard().setObject(
             SettingsKey::MOVIESEARCHAREA,
             Value::array({Value::dict({{"Name", "Films"}, {"Path", Value(t.share + QStringLiteral("/Films"))}})}));
     },
     [](SleepingShareSettings& t) {
         QAction* open = t.menuItem(QStringLiteral("MediaBrowser"));
         ASSERT_NE(open, nullptr);
         open->trigger();
         EXPECT_NE(MediaBrowser::existingController(), nullptr);
     },
     {}},
    // Preferences ▸ Media Browser ▸ Add: the panel at the last of its folders.
    {"MediaBrowsersFoldersInThePreferences",
     [](SleepingShareSettings& t) {
         UserDefaults::standard().setObject(
             SettingsKey::MOVIESEARCHAREA,
             Value::array({Value::dict({{"Name", "Films"}, {"Path", Value(t.share + QStringLiteral("/Films"))}})}));
     },
     [](SleepingShareSettings& t) {
         QAction* prefs = t.menuItem(QStringLiteral("PreferencesMenu"));
         ASSERT_NE(prefs, nullptr);
         prefs->trigger();
         ASSERT_NE(t.browser->preferencesWindow(), nullptr);
         auto* page = t.browser->preferencesWindow()->findChild<MediaBrowserPrefsController*>();
         ASSERT_NE(page, nullptr);
         t.cancelPanels();
         page->addButton()->click();
         t.done = true;
     },
     [](SleepingShareSettings& t) { return t.done; }},
    // Window ▸ Movie Browser: its folders.
    {"MovieBrowsersFolders",
     [](SleepingShareSettings& t) {
         UserDefaults::standard().setObject(SettingsKey::MOVIESEARCHLOCATION, Value(QStringList{t.share + QStringLiteral("/Films")}));
     },
     [](SleepingShareSettings& t) {
         QAction* open = t.menuItem(QStringLiteral("MovieBrowserWindow"));
         ASSERT_NE(open, nullptr);
         open->trigger();
         EXPECT_NE(MovieBrowserController::existingController(), nullptr);
     },
     {}},
    // A movie's file: its node shown.
    {"MoviesFile",
     [](SleepingShareSettings& t) {
         t.addMovie(QStringLiteral("Far"), QStringLiteral("P"), t.share + QStringLiteral("/Films/Far.mov"), true);
     },
     [](SleepingShareSettings& t) { t.ds->selectItem(t.ds->nodeWithID(QStringLiteral("P"))); }, {}},
    // A playlist's movies, one of the share without a readable thumbnail: the playlist shown once
    // with the share answering, and again once it sleeps.
    {"PlaylistsMovies",
     [](SleepingShareSettings& t) {
         t.library["Library"].append(SleepingShareSettings::node(QStringLiteral("L"), 1, QStringLiteral("Evening"), {}));
         t.addMovie(QStringLiteral("Far"), QStringLiteral("L"), t.share + QStringLiteral("/Films/Far.mov"), true);
         // Its thumbnail cannot be read: a picture of the movie stands in for it.
         QFile thumbnail(t.home.file(QStringLiteral("Far.png")));
         ASSERT_TRUE(thumbnail.open(QIODevice::WriteOnly | QIODevice::Truncate));
         thumbnail.write("not a picture");
         thumbnail.close();
         t.addMovie(QStringLiteral("Here"), QStringLiteral("L"), t.home.file(QStringLiteral("here.mov")), true);
         QFile here(t.home.file(QStringLiteral("here.mov")));
         ASSERT_TRUE(here.open(QIODevice::WriteOnly));
     },
     [](SleepingShareSettings& t) {
         const auto showPlaylist = [&t] {
             t.ds->selectItem(t.ds->nodeWithID(QStringLiteral("L")));
             t.pane->grid()->setSelectionIndexes({0, 1}, false);  // both: the playlist view
         };
         t.drive->wake();
         showPlaylist();
         EXPECT_TRUE(SleepingShareSettings::waitFor([&t] {
             QListWidget* list = t.pane->dragDrop() ? t.pane->dragDrop()->playlistView() : nullptr;
             return list && list->count() == 2;
         })) << "the playlist offered its movies; shown: "
             << (t.pane->currentWorkspaceView() ? t.pane->currentWorkspaceView()->objectName().toStdString() : "nothing")
             << ", rows " << t.pane->model()->rowCount() << ", entries "
             << (t.pane->dragDrop()->playlistView() ? t.pane->dragDrop()->playlistView()->count() : -1);
         t.ds->selectItem(t.ds->nodeWithID(QStringLiteral("P")));
         QApplication::processEvents();
         t.drive->sleep();
         showPlaylist();
     },
     {}},
    // The subtitle editor's Change Encoding of a movie of the share, opened while the share
    // answered: the panel at the movie's folder, the encoding proposed from the subtitle
    // file beside the movie.
    {"SubtitlesBesideAMovieOfTheShare",
     [](SleepingShareSettings& t) {
         ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), t.source + QStringLiteral("/Films/Near.mp4")));
         QFile subtitle(t.source + QStringLiteral("/Films/Near.srt"));
         ASSERT_TRUE(subtitle.open(QIODevice::WriteOnly));
         subtitle.write("1\n00:00:01,000 --> 00:00:02,000\nHello from the share\n\n");
         subtitle.close();
         t.addMovie(QStringLiteral("Near"), QStringLiteral("P"), t.share + QStringLiteral("/Films/Near.mp4"), true);
     },
     [](SleepingShareSettings& t) {
         t.drive->wake();
         t.ds->selectItem(t.ds->nodeWithID(QStringLiteral("P")));
         ASSERT_TRUE(SleepingShareSettings::waitFor([&t] { return t.pane->model()->rowCount() == 1; }));
         t.pane->grid()->setSelectionIndexes({0}, false);
         QAbstractButton* open = nullptr;
         ASSERT_TRUE(SleepingShareSettings::waitFor([&] {
             QWidget* w = t.pane->currentWorkspaceView();
             open = w ? w->findChild<QAbstractButton*>(QStringLiteral("openProjectButton")) : nullptr;
             return open != nullptr;
         }));
         open->click();
         MovieProjectViewController* project = nullptr;
         ASSERT_TRUE(SleepingShareSettings::waitFor([&] {
             auto* host = dynamic_cast<ProjectPaneHost*>(t.pane->openPane());
             project = host ? host->controller() : nullptr;
             return project && project->movieView()->isMovieLoaded();
         }));
         project->setEnvironment({[&t](const QString&, const QString& message, bool) {
                                      t.alerts << message;
                                      return true;
                                  },
                                  {}});
         if (project->movieView()->isPlaying())
             project->movieView()->playAction();
         t.drive->sleep();
         t.cancelPanels();
         project->requestSubtitleEncoding(QStringLiteral("English"));
         t.done = true;
     },
     [](SleepingShareSettings& t) { return t.done; }},
    // Book ▸ Edit Page ▸ Insert Pictures: the panel at the folder of the last picture.
    {"BooksPictureFolder",
     [](SleepingShareSettings& t) {
         t.addBook();
         settingOnTheShare(t, SettingsKey::ZTBOOKIMPORTLOCATION, "Pictures");
     },
     [](SleepingShareSettings& t) {
         BookPageTextEditor* editor = t.openBookPage();
         ASSERT_NE(editor, nullptr);
         t.cancelPanels();
         editor->imageButton()->click();
         t.done = true;
     },
     [](SleepingShareSettings& t) { return t.done; }},
    // Book ▸ Export: the save panel at the desktop folder, which the user's folder settings
    // put on the share.
    {"DesktopFolderForTheBooksExport",
     [](SleepingShareSettings& t) {
         t.addBook();
         QImage cover(60, 80, QImage::Format_RGB32);
         cover.fill(Qt::darkBlue);
         ASSERT_TRUE(QDir().mkpath(ZTArchiveDataPath() + QStringLiteral("/B")));
         ASSERT_TRUE(cover.save(ZTArchiveDataPath() + QStringLiteral("/B/cover.png")));
         ASSERT_TRUE(QDir().mkpath(t.home.file(QStringLiteral(".config"))));
         QFile dirs(t.home.file(QStringLiteral(".config/user-dirs.dirs")));
         ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
         dirs.write("XDG_DESKTOP_DIR=\"" + QFile::encodeName(t.share) + "/Exports\"\n");
     },
     [](SleepingShareSettings& t) {
         MovieBookViewController* book = t.openBook();
         ASSERT_NE(book, nullptr);
         t.cancelPanels();
         book->generateButton()->click();
         t.done = true;
     },
     [](SleepingShareSettings& t) { return t.done; }},
    // Book ▸ Edit Page ▸ Insert Pictures: a picture of the share chosen, the share asleep
    // by the time it is read.
    {"BooksPictureChosenFromTheShare", [](SleepingShareSettings& t) { t.addBook(); },
     [](SleepingShareSettings& t) {
         BookPageTextEditor* editor = t.openBookPage();
         ASSERT_NE(editor, nullptr);
         const QString picture = t.share + QStringLiteral("/Pictures/still.png");
         editor->chooseImageFiles = [picture](const QString&) { return QStringList{picture}; };
         editor->imageButton()->click();
         // Nothing went into the page; the user is told why.
         EXPECT_TRUE(BookPageDocument::imageNames(*editor->document()).isEmpty());
         t.done = true;
     },
     [](SleepingShareSettings& t) {
         return t.done && t.alerts.join(QLatin1Char('\n')).contains(ZTLocalizedString("BookImageDriveSilent"));
     }},
};

class SleepingShareSettingsTable : public SleepingShareSettings {};

}  // namespace

// The row's setting on the sleeping share, the program started, the road taken: the main
// thread asked the share nothing.
TEST_P(SleepingShareSettingsTable, TheWindowNeverAsksTheSleepingShare)
{
    const Row& row = GetParam();
    dog->resetPauses();
    row.act(*this);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500 || (row.settled && !row.settled(*this) && clock.elapsed() < 60000))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(drive->watchedRequests(), 0)
        << "the main thread asked the sleeping share, first: " << drive->firstWatchedRequest() << "; the window held "
        << dog->longestPause().count() << " ms";
    // The other way to hold the window: a wait on what the share holds (a question another
    // thread asked first). Held, the window is let go only by the watchdog's wake.
    EXPECT_LT(dog->longestPause(), kLongestPause) << "the window was held on the road";
    EXPECT_TRUE(!row.settled || row.settled(*this)) << "the road was not taken to its end";
}

INSTANTIATE_TEST_SUITE_P(EverySetting, SleepingShareSettingsTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });
