#include "app/AppController.h"
#include "app/AppWindows.h"
#include "platform/graphics/Animation.h"
#include "app/BrowserController.h"
#include "controls/Slider.h"
#include "platform/WindowFrame.h"
#include "views/ZTProSplitView.h"
#include "library/SourceListInterface.h"
#include "library/BrowserDataSource.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MovieFixtures.h"
#include "platform/Plist.h"
#include "tests/support/TempHome.h"
#include "tests/support/UnwritableFolder.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTHelperLaunch.h"
#include "app/ZTUpdateCheck.h"
#include "views/ZTProToolbar.h"
#include "library/windows/ImportManager.h"
#include "views/ImageBrowserView.h"
#include <QItemSelectionModel>
#include "app/content/BookPaneHost.h"
#include "app/content/InfoInspector.h"
#include "book/MovieBookViewController.h"
#include "platform/StandardPaths.h"
#include "app/content/ItemsDataSource.h"
#include "library/ZTItem.h"
#include "app/content/ItemsModel.h"
#include "app/content/MultipleInfoInspector.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/SettingsKeys.h"
#include "platform/Workers.h"
#include "platform/FilePanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace {
const QString kMarker = QStringLiteral("<!-- written by the test -->");

// The program as start-up builds it in a temporary home, with every window that would
// wait for the user answered by the test.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        BrowserController::releaseDefaultController();
        BrowserController::setLibraryAlertHook([this](const QString&, const QString& m, bool) {
            libraryAlerts << m;
            return true;
        });
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        UserDefaults::standard().setBool(QStringLiteral("ZTUSEAUTOUPDATE"), false);
    }
    void TearDown() override {
        controller.reset();
        BrowserController::releaseDefaultController();
        BrowserController::setLibraryAlertHook({});
    }

    AppController& start() {
        AppController::initialize();
        AppController::Environment env;
        env.runAlert = [this](const QString& t, const QString& m) {
            alerts << t + QStringLiteral(" | ") + m;
            return true;
        };
        env.runConfirm = [this](const QString& t, const QString& m, const QString&, const QString&) {
            alerts << t + QStringLiteral(" | ") + m;
            return confirmAnswer;
        };
        env.checkSystemVersion = [] { return true; };
        env.checkHelper = [] { return true; };
        env.openUrl = [this](const QUrl& u) { opened << u; };
        env.exitApp = [this](int status) { exits << status; };
        env.startRelaunchWaiter = [this] { return relaunchStarts; };
        env.runUpdateWindow = [this](ZTUpdateWindow* w) {
            updateWindowVersion = w->versionField()->text();
            updateWindowNotes = w->releaseNotesView()->toPlainText();
            updateWindowPlain = w->versionField()->textFormat() == Qt::PlainText;
            return downloadChosen;
        };
        controller = std::make_unique<AppController>(env);
        controller->setHelperWaitMilliseconds(3000);
        controller->awakeFromNib();
        return *controller;
    }

    Value libraryOnDisk() const { return Plist::readFile(ZTCurrentWorkingPath()).value; }
    // The file names of the movies in the library file, each node's in its order.
    QStringList moviesOnDisk() const {
        const Value lib = libraryOnDisk();
        const Value master = lib.value(QStringLiteral("MasterList"));
        const Value nodes = lib.value(QStringLiteral("Library"));
        QStringList names;
        for (size_t i = 0; i < nodes.size(); ++i)
            for (const QString& id : nodes.at(i).value(QStringLiteral("KeyList")).toStringList())
                names << QFileInfo(master.value(id).value(QStringLiteral("MoviePath")).toString()).fileName();
        return names;
    }
    QByteArray libraryBytes() const { return libraryBytesOf(ZTCurrentWorkingPath()); }
    static QByteArray libraryBytesOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Marks the library file so a test sees whether it was written again.
    void markLibraryFile() {
        QByteArray b = libraryBytes();
        b.replace("<plist version=\"1.0\">", "<plist version=\"1.0\">" + kMarker.toUtf8());
        QFile f(ZTCurrentWorkingPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    }

    TempHome home;
    std::unique_ptr<AppController> controller;
    QStringList alerts, libraryAlerts;
    QList<QUrl> opened;
    QList<int> exits;
    bool confirmAnswer = true;
    bool relaunchStarts = true;
    bool downloadChosen = false;
    QString updateWindowVersion, updateWindowNotes;
    bool updateWindowPlain = false;
};

QByteArray updateDocument(const QString& version, const QByteArray& releaseRTF = QByteArray()) {
    Value doc = Value::dict({{QStringLiteral("version"), version}});
    if (!releaseRTF.isEmpty()) doc.set(QStringLiteral("release"), Value(releaseRTF));
    return Plist::toXml(doc);
}
}

// ---- quitting --------------------------------------------------------------------

TEST_F(AppTest, QuitFromTheMenuSavesTheLibraryThenTheWindowStateAndEnds) {
    AppController& app = start();
    BrowserController* browser = app.browser();
    browser->createProjectAction();
    markLibraryFile();
    browser->mainWindow()->resize(1000, 700);
    QAction* quit = browser->menuNamed(QStringLiteral("AppName"))->findChild<QAction*>(QStringLiteral("QuitMarquetide"));
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_FALSE(libraryBytes().contains(kMarker.toUtf8()));  // written again
    EXPECT_EQ(libraryOnDisk().value(QStringLiteral("Library")).size(), 1u);
    // The window state reached the defaults file itself, not only memory.
    const Value saved = Plist::readFile(UserDefaults::standard().filePath()).value;
    EXPECT_EQ(saved.value(QStringLiteral("WINDOWFRAME")).toData().size(), 16);
    for (const char* key : {"LASTSELECTEDINDEX", "LASTSAVEDLIBWIDTH", "LASTSAVEDMIBWIDTH", "TURNONSPLITVIEWMODE", "LASTSAVEDTHUMBVALUE"})
        EXPECT_TRUE(saved.contains(QString::fromLatin1(key))) << key;
}

// A library file the user made a link into a folder that cannot be written (a synced
// folder, a drive mounted read-only) opens as ever but cannot be saved: the quit tells the
// user so, naming the file and why, and asks before it goes; the link stays a link to the
// user's file, whose bytes stay as they were.
TEST_F(AppTest, ALibraryLinkedIntoAFolderThatCannotBeWrittenIsKeptAndTheUserIsTold) {
    const QString synced = home.file(QStringLiteral("Synced"));
    const QString target = synced + QStringLiteral("/Marquetide.plist");
    ASSERT_TRUE(QDir().mkpath(synced));
    Value lib = ZTDefaultXML();
    lib[QStringLiteral("Library")].append(Value::dict({{"ID", "P"}, {"Type", 0}, {"Name", "Films"}, {"KeyList", Value::array()}}));
    ASSERT_TRUE(Plist::writeFile(target, lib));
    ASSERT_TRUE(QDir().mkpath(ZTArchiveDataPath()));
    ASSERT_TRUE(QFile::link(target, ZTCurrentWorkingPath()));
    const QByteArray bytes = libraryBytesOf(target);
    UnwritableFolder unwritable(synced);
    if (!unwritable.unwritable()) GTEST_SKIP() << "this file system lets the superuser write everywhere";

    confirmAnswer = true;  // Quit Anyway
    AppController& app = start();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
    app.browser()->createProjectAction();
    app.browser()->hooks().quit();
    EXPECT_EQ(exits, QList<int>{0});
    const QString told = (libraryAlerts + alerts).join(QLatin1Char('\n'));
    EXPECT_TRUE(told.contains(ZTCurrentWorkingPath())) << told.toStdString();
    EXPECT_TRUE(told.contains(ZTLocalizedString("QuitAfterSaveErr"))) << told.toStdString();
    EXPECT_TRUE(QFileInfo(ZTCurrentWorkingPath()).isSymLink());
    EXPECT_EQ(QFileInfo(ZTCurrentWorkingPath()).symLinkTarget(), target);
    EXPECT_EQ(libraryBytesOf(target), bytes);
    EXPECT_EQ(QDir(synced).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Marquetide.plist")});
}

TEST_F(AppTest, CloseButtonQuitsThroughTheSameRoad) {
    AppController& app = start();
    markLibraryFile();
    EXPECT_FALSE(app.browser()->mainWindow()->close());  // the window itself stays until the quit ends it
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_FALSE(libraryBytes().contains(kMarker.toUtf8()));
}

TEST_F(AppTest, QuitLeavesAnUnchangedLibraryFileAsItIs) {
    AppController& app = start();
    app.browser()->window();
    ASSERT_TRUE(app.browser()->saveLibraryAction());  // whatever start-up changed is on disk
    // Every save writes a new file and renames it over the old one.
    const auto inode = [] {
        struct stat st {};
        return ::stat(QFile::encodeName(ZTCurrentWorkingPath()).constData(), &st) == 0 ? st.st_ino : 0;
    };
    const QByteArray before = libraryBytes();
    const QDateTime modified = QFileInfo(ZTCurrentWorkingPath()).fileTime(QFileDevice::FileModificationTime);
    const auto file = inode();
    app.quitAction();
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_EQ(libraryBytes(), before);
    EXPECT_EQ(QFileInfo(ZTCurrentWorkingPath()).fileTime(QFileDevice::FileModificationTime), modified);
    EXPECT_EQ(inode(), file);
}

TEST_F(AppTest, QuitRightAfterStartLeavesTheLibraryFileAsItWasRead) {
    // A library with a node of every kind the menus list, dated long ago.
    const auto node = [](const char* id, int type) {
        return Value::dict({{"ID", id}, {"Type", type}, {"Name", id}, {"KeyList", Value::array()}, {"Label", -1}});
    };
    Value lib = ZTDefaultXML();
    for (const Value& n : {node("P", 0), node("L", 1), node("T", 2), node("B", 5)}) lib["Library"].append(n);
    lib["MasterList"].set("M1", Value::dict({{"ID", "M1"}, {"PID", "P"}, {"Name", "Movie"}}));
    lib["Library"].at(0)["KeyList"].append(Value("M1"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ZTCurrentWorkingPath()).path()));
    ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), lib));
    const QDateTime longAgo(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    {
        QFile f(ZTCurrentWorkingPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    const QByteArray before = libraryBytes();

    AppController& app = start();
    app.browser()->showWindow();
    QCoreApplication::processEvents();
    app.quitAction();
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_EQ(libraryBytes(), before);
    EXPECT_EQ(QFileInfo(ZTCurrentWorkingPath()).fileTime(QFileDevice::FileModificationTime).toUTC(), longAgo);
    EXPECT_TRUE(libraryAlerts.isEmpty());
}

// A library file naming its node list twice, the empty list last, opens with the
// user's nodes; once the window is up the user is told once what was mended and where
// the file as it was is kept, and it is kept there, byte for byte, before the library
// is written over it; the quit leaves the nodes in the file.
TEST_F(AppTest, AMendedLibraryIsToldOnceAndKeptBeforeItIsWrittenOver) {
    Value lib = ZTDefaultXML();
    for (const char* id : {"P", "Q"})
        lib["Library"].append(Value::dict({{"ID", id}, {"Type", 0}, {"Name", id}, {"KeyList", Value::array()}, {"Label", -1}}));
    QByteArray bytes = Plist::toXml(lib);
    bytes.insert(bytes.lastIndexOf("</dict>"), "\t<key>Library</key>\n\t<array/>\n");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ZTCurrentWorkingPath()).path()));
    {
        QFile f(ZTCurrentWorkingPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    AppController& app = start();
    BrowserDataSource* library = app.browser()->dataSource();
    EXPECT_EQ(library->libraryArray().size(), 2u);
    QElapsedTimer clock;
    clock.start();
    while (libraryAlerts.isEmpty() && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(libraryAlerts.size(), 1);
    const QString kept = library->keptCopyPath();
    EXPECT_TRUE(libraryAlerts[0].contains(QFileInfo(kept).fileName())) << qPrintable(libraryAlerts[0]);
    EXPECT_FALSE(QFileInfo::exists(kept));

    library->outlineViewSetObjectValue(QStringLiteral("Renamed"), library->nodeWithID(QStringLiteral("P")));
    EXPECT_EQ(libraryBytesOf(kept), bytes);
    app.quitAction();
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_EQ(libraryOnDisk().value(QStringLiteral("Library")).size(), 2u);
    EXPECT_EQ(libraryBytesOf(kept), bytes);
    QCoreApplication::processEvents();
    EXPECT_EQ(libraryAlerts.size(), 1);
}

TEST_F(AppTest, FailedLibrarySaveAsksBeforeQuitting) {
    AppController& app = start();
    app.browser()->window();
    // The library file turns unreadable under the running program: saving is refused.
    QFile::remove(ZTCurrentWorkingPath());
    QDir().mkpath(ZTCurrentWorkingPath());
    confirmAnswer = false;  // Cancel
    EXPECT_FALSE(app.quitAction());
    EXPECT_TRUE(exits.isEmpty());
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_TRUE(alerts.last().contains(ZTLocalizedString("QuitAfterSaveErr")));
    confirmAnswer = true;  // Quit anyway
    EXPECT_TRUE(app.quitAction());
    EXPECT_EQ(exits, QList<int>{0});
}

TEST_F(AppTest, StaleLibraryIsNotWrittenAtQuit) {
    AppController& app = start();
    app.browser()->window();
    markLibraryFile();
    app.markLibraryStale();
    app.quitAction();
    EXPECT_TRUE(libraryBytes().contains(kMarker.toUtf8()));
    EXPECT_EQ(exits, QList<int>{0});
}

TEST_F(AppTest, QuitTellsARunningConversionProgramToEndAndWaitsForIt) {
    AppController& app = start();
    app.browser()->window();
    // A stand-in conversion program that ends when told to quit.
    const QString script = home.file(QStringLiteral("helper.sh"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nwhile read line; do case \"$line\" in *ZTREEL_HELPERQUIT*) sleep 0.3; exit 0;; esac; done\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_NE(ZTHelperLaunch::start(script, QStringLiteral("/nonexistent.plist"), home.file(QStringLiteral("out.mov"))), 0);
    QTest::qWait(100);
    ASSERT_EQ(ZTHelperLaunch::runningCount(), 1);
    app.quitAction();
    EXPECT_EQ(ZTHelperLaunch::runningCount(), 0);  // ended before the program did
    EXPECT_EQ(exits, QList<int>{0});
}

TEST_F(AppTest, RelaunchQuitsOnlyWhenTheWaiterStarted) {
    AppController& app = start();
    app.browser()->window();
    markLibraryFile();
    relaunchStarts = false;
    EXPECT_FALSE(app.relaunchAction());
    EXPECT_TRUE(exits.isEmpty());
    EXPECT_TRUE(alerts.last().contains(ZTLocalizedString("RelaunchErr")));
    relaunchStarts = true;
    EXPECT_TRUE(app.relaunchAction());
    EXPECT_EQ(exits, QList<int>{0});
    // Window state only, and on disk before the program ends.
    EXPECT_TRUE(libraryBytes().contains(kMarker.toUtf8()));
    EXPECT_EQ(Plist::readFile(UserDefaults::standard().filePath()).value.value(QStringLiteral("WINDOWFRAME")).toData().size(), 16);
}

// ---- update check ------------------------------------------------------------------

TEST(UpdateCheck, VersionsComparePieceByPiece) {
    struct Case {
        const char *a, *b;
        int expected;
    } cases[] = {{"1.1", "1.0.9", 1}, {"1.0.9", "1.1", -1}, {"1.10", "1.9", 1}, {"2.0", "1.9.1", 1},
                 {"1.0", "1.0", 0},   {"1.0", "1.0.0", -1}, {"1.2.3", "1.2.3", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ZTUpdateCheck::compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected) << c.a << " vs " << c.b;
}

TEST(UpdateCheck, ReleaseNotesBecomePlainText) {
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}{\\colortbl;\\red255\\green0\\blue0;}"
                           "\\f0\\fs24 New in 1.1:\\par - faster {\\b import}\\par - caf\\'e9 \\{fixed\\}}";
    EXPECT_EQ(ZTUpdateCheck::plainTextFromRTF(rtf), QStringLiteral("New in 1.1:\n- faster import\n- caf\u00e9 {fixed}"));
    EXPECT_EQ(ZTUpdateCheck::plainTextFromRTF("<b>not rtf</b>"), QStringLiteral("<b>not rtf</b>"));
}

TEST_F(AppTest, UpdateCheckAgainstALocalServer) {
    LocalHttpServer server;
    // A port nothing listens on.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString deadAddress = QStringLiteral("http://127.0.0.1:%1/update.plist").arg(closed.serverPort());
    closed.close();

    server.setResponse(QStringLiteral("/newer.plist"), updateDocument(QStringLiteral("1.1"), "{\\rtf1 Better\\par things}"));
    server.setResponse(QStringLiteral("/same.plist"), updateDocument(QStringLiteral(MQ_TEST_VERSION)));
    server.setResponse(QStringLiteral("/older.plist"), updateDocument(QStringLiteral("0.9.9")));
    server.setResponse(QStringLiteral("/hostile.plist"), updateDocument(QStringLiteral("<b>9.0</b>")));
    server.setResponse(QStringLiteral("/garbage.plist"), QByteArray("this is no property list"));
    LocalHttpServer::Response big;
    big.body = QByteArray(50 * 1024 * 1024, 'x');
    server.setResponse(QStringLiteral("/big.plist"), big);

    AppController& app = start();
    app.browser()->window();
    const QString dateKey = QStringLiteral("ZTLATESTUPDATEDATE");
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1000000000, Qt::UTC);

    enum class Shown { Window, UpToDateAlert, FailedAlert, Nothing };
    struct Case {
        const char* what;
        QString address;
        bool byHand;
        Shown shown;
        bool dated;
    } cases[] = {
        {"newer, automatic", server.baseUrl().toString() + QStringLiteral("/newer.plist"), false, Shown::Window, true},
        {"same, by hand", server.baseUrl().toString() + QStringLiteral("/same.plist"), true, Shown::UpToDateAlert, true},
        {"same, automatic", server.baseUrl().toString() + QStringLiteral("/same.plist"), false, Shown::Nothing, true},
        {"older, by hand", server.baseUrl().toString() + QStringLiteral("/older.plist"), true, Shown::UpToDateAlert, true},
        {"garbage, by hand", server.baseUrl().toString() + QStringLiteral("/garbage.plist"), true, Shown::FailedAlert, false},
        {"garbage, automatic", server.baseUrl().toString() + QStringLiteral("/garbage.plist"), false, Shown::Nothing, false},
        {"50 MB, by hand", server.baseUrl().toString() + QStringLiteral("/big.plist"), true, Shown::FailedAlert, false},
        {"not a version, by hand", server.baseUrl().toString() + QStringLiteral("/hostile.plist"), true, Shown::FailedAlert, false},
        {"no server, by hand", deadAddress, true, Shown::FailedAlert, false},
        {"no server, automatic", deadAddress, false, Shown::Nothing, false},
        {"no address, automatic", QString(), false, Shown::Nothing, false},
        {"no address, by hand", QString(), true, Shown::FailedAlert, false},
    };
    for (const Case& c : cases) {
        alerts.clear();
        updateWindowVersion.clear();
        UserDefaults::standard().setObject(dateKey, Value(old));
        UserDefaults::standard().setString(SettingsKey::ZTUPDATEADDRESS, c.address);
        if (c.byHand) app.checkUpdateAction();
        else app.startVersionCheck(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app.isCheckUpdating(); }, 20000)) << c.what;
        QTest::qWait(1);
        const Shown shown = !updateWindowVersion.isEmpty() ? Shown::Window
                            : alerts.isEmpty()             ? Shown::Nothing
                            : alerts.last().startsWith(ZTLocalizedString("Uptodate")) ? Shown::UpToDateAlert
                                                                                       : Shown::FailedAlert;
        EXPECT_EQ(int(shown), int(c.shown)) << c.what << ": " << qPrintable(alerts.join(QStringLiteral("; ")));
        EXPECT_EQ(UserDefaults::standard().objectForKey(dateKey).toDate() != old, c.dated) << c.what;
    }
}

TEST_F(AppTest, UpdateWindowShowsServerTextPlainAndDownloadOpensOnlyTheProductPage) {
    LocalHttpServer server;
    server.setResponse(QStringLiteral("/u.plist"), updateDocument(QStringLiteral("1.1"), "{\\rtf1 <a href=x>click</a>\\par ok}"));
    AppController& app = start();
    app.browser()->window();
    UserDefaults::standard().setString(SettingsKey::ZTUPDATEADDRESS,
                                       server.baseUrl().toString() + QStringLiteral("/u.plist"));
    downloadChosen = true;
    app.checkUpdateAction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.isCheckUpdating(); }, 20000));
    EXPECT_TRUE(updateWindowPlain);
    EXPECT_TRUE(updateWindowVersion.contains(QStringLiteral("1.1")));
    EXPECT_EQ(updateWindowNotes, QStringLiteral("<a href=x>click</a>\nok"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QString::fromLatin1(ZTUpdateCheck::ProductAddress)));
}

// ---- the conversion panel, badge, help, feedback, files handed over ------------------

TEST(AppControllerParts, BadgeShowsOnlyBetweenZeroAndHundred) {
    EXPECT_EQ(AppController::badgeLabel(0), QString());
    EXPECT_EQ(AppController::badgeLabel(100), QString());
    EXPECT_EQ(AppController::badgeLabel(37), QStringLiteral(" 37%"));
}

TEST(AppControllerParts, FeedbackMailIsEscaped) {
    const QUrl url = AppController::feedbackUrl();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(url.toEncoded().contains("subject=%5BMarquetide%20Feedback%5D"));
    EXPECT_TRUE(url.toEncoded().contains("body=We%20read%20all%20feedback%20carefully.%20Thanks%20again."));
}

TEST_F(AppTest, ToolsMenuTogglesTheConversionPanel) {
    ManualAnimationClock clock;
    AnimationClock::setCurrent(&clock);
    AppController& app = start();
    BrowserController* browser = app.browser();
    browser->showWindow();
    QAction* batch = browser->toolsMenu()->actions().value(2);
    QAction* mkv = browser->toolsMenu()->actions().value(1);
    ASSERT_TRUE(batch && mkv);
    batch->trigger();
    ConversionPanel* panel = app.conversionPanel();
    clock.advance(1000);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->mode(), ConversionPanel::Mode::BatchExport);
    EXPECT_EQ(panel->size(), QSize(302, 380));
    const int top = panel->geometry().top();
    mkv->trigger();  // the other view: only a switch, the top edge kept
    EXPECT_EQ(panel->mode(), ConversionPanel::Mode::Drag);
    EXPECT_EQ(panel->size(), QSize(204, 200));
    EXPECT_EQ(panel->geometry().top(), top);
    mkv->trigger();  // the same view again: fades out
    clock.advance(1000);
    EXPECT_FALSE(panel->isVisible());
    AnimationClock::setCurrent(nullptr);
}

TEST_F(AppTest, FilesHandedOverGoToTheImportOrAreNamed) {
    AppController& app = start();
    app.browser()->window();
    const QString text = home.file(QStringLiteral("notes.txt"));
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("hello");
    t.close();
    // A folder holding a movie is imported like the folder node's import, a Matroska movie
    // like any other; random bytes named .mkv are refused.
    const QString folder = home.file(QStringLiteral("Holiday"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), folder + QStringLiteral("/beach.mov")));
    const QString noise = home.file(QStringLiteral("noise.mkv"));
    QFile n(noise);
    ASSERT_TRUE(n.open(QIODevice::WriteOnly));
    n.write(QByteArray(4096, '\x5a'));
    n.close();
    app.openFiles({MovieFixtures::mp4Movie(), text, MovieFixtures::mkvMovie(), home.file(QStringLiteral("missing.mov")), folder,
                   noise});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.hasHandedOverFilesWaiting() && !app.browser()->isImporting(); }, 60000));
    QTest::qWait(1);
    EXPECT_EQ(app.browser()->dataSource()->libraryDictionary().value(QStringLiteral("MasterList")).size(), 3u);
    EXPECT_TRUE(app.batchExportController()->fileArray().isEmpty());
    // One alert names every file left out, each with its reason.
    ASSERT_EQ(alerts.size(), 1);
    for (const auto& [name, reason] : {std::pair{"notes.txt", "OpenFileUnknownType"}, std::pair{"missing.mov", "OpenFileMissing"},
                                       std::pair{"noise.mkv", "OpenFileNotAMovie"}})
        EXPECT_TRUE(alerts.last().contains(ZTLocalizedString("OpenFileReason").arg(QLatin1String(name), ZTLocalizedString(reason))))
            << name << ": " << alerts.last().toStdString();
}

// Local files handed over are opened and imported while every thread of the program's
// pool is held (as pictures of a sleeping share hold it): the check of what opening
// tells waits for nobody's turn, and its files are not named as lying on a drive that
// does not answer.
TEST_F(AppTest, FilesHandedOverAreCheckedWhileThePoolIsHeld) {
    AppController& app = start();
    app.browser()->window();
    // Let go at the end, also when an assertion ends the test early; the semaphore is the
    // tasks' too, as they may still be leaving it when the test is over.
    struct Hold {
        std::shared_ptr<QSemaphore> held = std::make_shared<QSemaphore>();
        int count = Workers::pool()->maxThreadCount();
        ~Hold() { held->release(count); }
    } hold;
    for (int i = 0; i < hold.count; ++i) Workers::pool()->start([held = hold.held] { held->tryAcquire(1, 120000); });
    app.openFiles({MovieFixtures::mp4Movie(), MovieFixtures::mkvMovie()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.hasHandedOverFilesWaiting() && !app.browser()->isImporting(); }, 60000));
    QTest::qWait(1);
    EXPECT_EQ(alerts, QStringList());
    EXPECT_EQ(app.browser()->dataSource()->libraryDictionary().value(QStringLiteral("MasterList")).size(), 2u);
}

// A Matroska movie handed to the program (command line, desktop entry, a later start)
// joins the library as the import command adds it; the conversion queue is left alone.
TEST_F(AppTest, MatroskaMovieHandedToTheProgramIsImported) {
    AppController& app = start();
    app.browser()->window();
    const QString movie = home.file(QStringLiteral("Videos/Road trip.mkv"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(movie).absolutePath()));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mkvMovie(), movie));
    app.openFiles({movie});
    EXPECT_TRUE(app.batchExportController()->fileArray().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.browser()->isImporting(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !moviesOnDisk().isEmpty() || !alerts.isEmpty(); }, 60000));
    EXPECT_EQ(moviesOnDisk(), QStringList{QStringLiteral("Road trip.mkv")});
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
    const Value master = libraryOnDisk().value(QStringLiteral("MasterList"));
    const Value record = master.value(master.keys().value(0));
    EXPECT_EQ(record.value(QStringLiteral("Width")).toInt(), 320);
    EXPECT_EQ(record.value(QStringLiteral("Height")).toInt(), 240);
    EXPECT_EQ(record.value(QStringLiteral("Duration")).toDouble(), 3.0);
    EXPECT_TRUE(app.batchExportController()->fileArray().isEmpty());
}

// Files handed over while an import runs (later starts one after another, the command
// line's files with a later start's) wait for it and are imported in the order they came.
TEST_F(AppTest, FilesHandedOverWhileAnImportRunsWaitAndAreAllImported) {
    AppController& app = start();
    app.browser()->window();
    QStringList names{QStringLiteral("One.mov"), QStringLiteral("Two.mp4"), QStringLiteral("Three.mkv"),
                      QStringLiteral("Four.mov"), QStringLiteral("Five.mp4")};
    const QStringList fixtures{MovieFixtures::movMovie(), MovieFixtures::mp4Movie(), MovieFixtures::mkvMovie(),
                               MovieFixtures::movMovie(), MovieFixtures::mp4Movie()};
    QStringList paths;
    for (int i = 0; i < names.size(); ++i) {
        paths << home.file(names[i]);
        ASSERT_TRUE(QFile::copy(fixtures[i], paths.last()));
    }
    app.openFiles({paths[0]});
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.browser()->isImporting(); }, 60000));
    app.openFiles({paths[1]});
    app.openFiles({paths[2], paths[3]});
    app.openFiles({paths[4]});
    ASSERT_TRUE(QTest::qWaitFor([&] { return moviesOnDisk().size() == names.size() || !alerts.isEmpty(); }, 60000))
        << moviesOnDisk().join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(moviesOnDisk(), names);
    EXPECT_TRUE(app.batchExportController()->fileArray().isEmpty());
}

namespace {
// The file names of the movies the content pane shows selected, sorted.
QStringList selectedMovies(AppController& app) {
    QStringList names;
    ItemsDataSource* pane = app.browser()->itemsDataSource();
    for (int row : pane->grid()->selectionIndexes()) names << QFileInfo(pane->model()->item(row).moviePath()).fileName();
    names.sort();
    return names;
}
}  // namespace

// What an import of handed-over movies selects in the content pane: the movies it
// brought, one or several, though the project held a movie before whose name comes first;
// and the movies of hand-overs that came in the same instant (imported one batch after
// another), or one after another while an import ran, all of them.
TEST_F(AppTest, MoviesHandedOverAreSelectedOnceImported) {
    AppController& app = start();
    app.browser()->window();
    const auto copy = [&](const QString& name) {
        const QString path = home.file(QStringLiteral("Movies/") + name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        EXPECT_TRUE(QFile::copy(name.endsWith(QLatin1String(".mp4")) ? MovieFixtures::mp4Movie() : MovieFixtures::movMovie(), path));
        return path;
    };
    const auto imported = [&](const QStringList& names) {
        return QTest::qWaitFor([&] {
            if (app.browser()->isImporting()) return false;
            const QStringList in = moviesOnDisk();
            return std::all_of(names.begin(), names.end(), [&](const QString& n) { return in.contains(n); });
        }, 60000);
    };
    app.openFiles({copy(QStringLiteral("Arrival.mov"))});
    ASSERT_TRUE(imported({QStringLiteral("Arrival.mov")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedMovies(app) == QStringList{QStringLiteral("Arrival.mov")}; }, 20000))
        << selectedMovies(app).join(QStringLiteral(", ")).toStdString();

    enum class Came {
        Together,      // in one hand-over
        SameInstant,   // each by a hand-over of its own, all in the same instant
        AsImportEnds,  // each by a hand-over of its own, as the last one's import shows its movies
    };
    const struct {
        const char* what;
        QStringList names;
        Came came;
    } cases[] = {
        {"one movie handed over", {QStringLiteral("Zebra.mp4")}, Came::Together},
        {"movies handed over together", {QStringLiteral("Xenon.mov"), QStringLiteral("Yak.mp4")}, Came::Together},
        {"three hand-overs in the same instant",
         {QStringLiteral("Vole.mov"), QStringLiteral("Walrus.mp4"), QStringLiteral("Wren.mov")},
         Came::SameInstant},
        {"three hand-overs spaced, each while the last one's import runs",
         {QStringLiteral("Tapir.mov"), QStringLiteral("Toad.mp4"), QStringLiteral("Trout.mov")},
         Came::AsImportEnds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList paths;
        for (const QString& name : c.names) paths << copy(name);
        QMetaObject::Connection next;
        if (c.came == Came::Together) {
            app.openFiles(paths);
        } else if (c.came == Came::SameInstant) {
            for (const QString& path : paths) app.openFiles({path});
        } else {
            // The next hand-over comes in the last moment of the running import: its
            // movies are being selected, and the import has not ended yet.
            int handed = 1;
            next = QObject::connect(app.browser()->itemsDataSource()->grid()->selectionModel(), &QItemSelectionModel::selectionChanged,
                                    &app, [&] {
                                        if (handed == paths.size() || !app.browser()->isImporting()) return;
                                        if (!selectedMovies(app).contains(c.names[handed - 1])) return;
                                        app.openFiles({paths[handed++]});
                                    });
            app.openFiles({paths[0]});
        }
        ASSERT_TRUE(imported(c.names));
        QTest::qWaitFor([&] { return selectedMovies(app) == c.names; }, 20000);
        QObject::disconnect(next);
        EXPECT_EQ(selectedMovies(app).join(QStringLiteral(", ")).toStdString(), c.names.join(QStringLiteral(", ")).toStdString());
    }
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
}

// A quit that comes while handed-over files wait (behind a running import, or behind the
// first start's guide) ends as ever: they are not imported. The quit names each of them on
// the error output, one a line; when the user quit (the menu, the close button), an alert
// names them too. A quit by the session's end (SIGTERM) asks nobody anything.
TEST_F(AppTest, QuitWhileHandedOverFilesWaitNamesThemButImportsNone) {
    const struct {
        const char* what;
        bool byTheUser, behindTheGuide;
    } cases[] = {
        {"the user quits", true, false},
        {"the session ends", false, false},
        {"the user quits while the first start's guide is up", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is a start of its own, with movies of its own.
        controller.reset();
        BrowserController::releaseDefaultController();
        Workers::forgetQuit();
        alerts.clear();
        exits.clear();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, c.behindTheGuide);
        // The guide waits to be shown, not run: the files wait for it all the same.
        if (c.behindTheGuide) BrowserController::defaultController()->codecGuide()->setShowDelay(60'000);
        AppController& app = start();
        app.browser()->window();
        if (c.behindTheGuide) ASSERT_TRUE(app.browser()->codecGuide()->isPending());
        const QString folder = home.file(QString::fromLatin1(c.what));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString first = folder + QStringLiteral("/First.mov");
        const QStringList waiting{folder + QStringLiteral("/Waiting one.mp4"), folder + QStringLiteral("/Waiting two.mov")};
        ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), first));
        ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), waiting[0]));
        ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), waiting[1]));
        if (!c.behindTheGuide) {
            app.openFiles({first});
            ASSERT_TRUE(QTest::qWaitFor([&] { return app.browser()->isImporting(); }, 60000));
        }
        app.openFiles({waiting[0]});
        app.openFiles({waiting[1]});
        testing::internal::CaptureStderr();
        if (c.byTheUser) app.browser()->hooks().quit();
        else EXPECT_TRUE(app.quitAction());
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(exits, QList<int>{0});
        QTest::qWait(1);
        EXPECT_FALSE(app.browser()->isImporting());
        for (const QString& path : waiting) {
            EXPECT_FALSE(moviesOnDisk().contains(QFileInfo(path).fileName()));
            // One line of the error output names it.
            EXPECT_EQ(said.split(QLatin1Char('\n')).filter(path).size(), 1) << qPrintable(said);
        }
        EXPECT_FALSE(said.contains(first)) << qPrintable(said);
        if (c.byTheUser) {
            EXPECT_EQ(alerts.size(), 1) << alerts.join(QLatin1Char('\n')).toStdString();
            for (const QString& path : waiting) EXPECT_TRUE(alerts.value(0).contains(path)) << qPrintable(alerts.value(0));
        } else {
            EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
        }
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
    }
}

// What the last guard of SIGTERM asks before it ends a program whose main thread is held:
// whether ending it at once would lose anything. A program at rest after its start loses
// nothing; a change to the library, the settings or a hand-over on its way does, until
// it is written or taken.
TEST_F(AppTest, NothingIsUnsavedOnlyWhileEverythingIsWrittenAndNothingWaits) {
    AppController& app = start();
    BrowserDataSource* source = app.browser()->dataSource();
    app.browser()->importManager()->hooks().showImportResult = [](const Value&, const QString&) {};
    const auto settled = [&] { return QTest::qWaitFor([&] { return app.nothingUnsaved(); }, 30000); };
    ASSERT_TRUE(settled()) << "a program at rest after its start";

    Value library = source->libraryDictionary();
    library.set(QStringLiteral("KeywordsList"), Value::array({Value(QStringLiteral("Holiday"))}));
    EXPECT_FALSE(app.nothingUnsaved()) << "a change to the library";
    ASSERT_TRUE(source->saveLibrary());
    EXPECT_TRUE(app.nothingUnsaved()) << "the change written";

    UserDefaults::standard().setString(QStringLiteral("MOVIEIMPORTLOCATION"), home.file(QStringLiteral("Elsewhere")));
    EXPECT_FALSE(app.nothingUnsaved()) << "a changed setting";
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_TRUE(app.nothingUnsaved()) << "the setting written";

    const QString movie = home.file(QStringLiteral("Handed.mov"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), movie));
    app.openFiles({movie});
    EXPECT_FALSE(app.nothingUnsaved()) << "a handed-over movie on its way";
    ASSERT_TRUE(QTest::qWaitFor([&] { return moviesOnDisk().contains(QStringLiteral("Handed.mov")); }, 60000));
    EXPECT_TRUE(settled()) << "the movie imported and written";
}

// A path typed into a file panel's name field is the panel's, not work the user would lose
// (the panel takes it or drops it): a program at rest with one is still at rest, so a held
// program with a panel up is ended at once. Text typed into a field of the program's own still
// counts. Before, a SIGTERM with such a panel up waited 30 s and ended with status 1.
TEST_F(AppTest, APathTypedIntoAFilePanelIsNotUnsavedWork) {
    AppController& app = start();
    app.browser()->showWindow();
    const auto settled = [&] { return QTest::qWaitFor([&] { return app.nothingUnsaved(); }, 30000); };
    ASSERT_TRUE(settled()) << "a program at rest after its start";
    const auto typeInto = [](QLineEdit* field) {
        // (The offscreen platform does not activate a window of a window on request.)
        QApplication::setActiveWindow(field->window());
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Typed.mov"));
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_TRUE(field->isModified());
    };
    {
        FilePanel panel(app.browser()->window(), QStringLiteral("Save"), home.path());
        panel->setOption(QFileDialog::DontUseNativeDialog);
        panel->setAcceptMode(QFileDialog::AcceptSave);
        panel->show();
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        typeInto(name);
        EXPECT_TRUE(app.nothingUnsaved()) << app.unsavedWork().join(QLatin1Char('\n')).toStdString();
    }
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    typeInto(field);
    EXPECT_TRUE(app.unsavedWork().contains(QStringLiteral("text typed into a field and not yet taken")));
}

// A pane that shows and plays a movie holds nothing the library would lose: with the
// project pane open on a movie, the program at rest is one the last guard may end at once.
// Before, any open pane counted as unsaved work, and a held program with a movie open was
// left waiting for ever.
TEST_F(AppTest, AnOpenProjectPaneLeavesNothingUnsaved) {
    AppController& app = start();
    app.browser()->showWindow();
    app.browser()->importManager()->hooks().showImportResult = [](const Value&, const QString&) {};
    const QString movie = home.file(QStringLiteral("Shown.mov"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), movie));
    app.openFiles({movie});
    ItemsDataSource* pane = app.browser()->itemsDataSource();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->grid()->selectionIndexes().size() == 1 && !app.browser()->isImporting(); }, 60000));
    QAbstractButton* open = pane->currentWorkspaceView()->findChild<QAbstractButton*>(QStringLiteral("openProjectButton"));
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return open->isEnabled(); }, 20000));
    open->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->openPane() != nullptr; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.nothingUnsaved(); }, 30000)) << "the project pane open";
    EXPECT_NE(pane->openPane(), nullptr);
}

// An open trailer or book pane holds nothing the last guard would lose while what it shows
// is written (each trailer change is written at once; a book's page list when the pane
// saves): with either open, the program at rest may be ended at once. A page added to the
// book counts until the pane has written the list. Before, any open trailer or book pane
// counted as unsaved, and a held program with one open waited 30 s to end, naming it lost.
TEST_F(AppTest, AnOpenTrailerOrBookPaneIsUnsavedOnlyWhileItHoldsAnEditNotYetWritten) {
    const QString movie = home.file(QStringLiteral("Shown.mov"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), movie));
    const QString project = ZTArchiveDataPath() + QStringLiteral("/P/M1.mqprj");
    ASSERT_TRUE(QDir().mkpath(project));
    const auto node = [](const char* id, int type) {
        return Value::dict({{"ID", id}, {"Type", type}, {"Name", id}, {"KeyList", Value::array({Value("M1")})}, {"Label", -1}, {"Index", 0}});
    };
    Value lib = ZTDefaultXML();
    for (const Value& n : {node("P", 0), node("T", 2), node("B", 5)}) lib["Library"].append(n);
    lib["MasterList"].set("M1", Value::dict({{"ID", "M1"}, {"PID", "P"}, {"Type", 0}, {"Name", "Shown"}, {"MoviePath", movie},
                                             {"Duration", 3.0}, {"ProjectPath", StandardPaths::abbreviateWithTilde(project)}}));
    ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), lib));
    AppController& app = start();
    app.browser()->showWindow();
    BrowserDataSource* source = app.browser()->dataSource();
    ItemsDataSource* pane = app.browser()->itemsDataSource();
    // A pane that has just come may still date its record in the library (on a busy machine
    // after the test's save): the library is written again until nothing is left, so only
    // what the open pane itself holds keeps the program from settling.
    const auto settled = [&] {
        return QTest::qWaitFor([&] { return app.nothingUnsaved() || (source->saveLibrary() && app.nothingUnsaved()); }, 30000);
    };
    // The user selects the node (and its movie) and clicks the pane's button.
    const auto openPane = [&](const char* id, const char* button) {
        source->selectItem(source->nodeWithID(QString::fromLatin1(id)));
        QApplication::processEvents();
        pane->grid()->setSelectionIndexes({0}, false);
        QAbstractButton* open = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QWidget* view = pane->currentWorkspaceView();
            open = view ? view->findChild<QAbstractButton*>(QString::fromLatin1(button)) : nullptr;
            return open && open->isEnabled();
        }, 20000)) << button;
        if (open) open->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return pane->openPane() != nullptr; }, 20000)) << button;
    };

    openPane("T", "movieTrailerPlayButton");
    ASSERT_NE(dynamic_cast<TrailerPane*>(pane->openPane()), nullptr);
    // What the start made of the library file written here, not left to the next save.
    ASSERT_TRUE(source->saveLibrary());
    EXPECT_TRUE(settled()) << "the trailer pane open: " << app.unsavedWork().join(QLatin1Char('\n')).toStdString();

    openPane("B", "movieBookEditButton");
    auto* book = dynamic_cast<BookPaneHost*>(pane->openPane());
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(source->saveLibrary());
    EXPECT_TRUE(settled()) << "the book pane open: " << app.unsavedWork().join(QLatin1Char('\n')).toStdString();
    book->controller()->addPageAction(1);
    EXPECT_TRUE(app.unsavedWork().contains(QStringLiteral("the edits of the open book"))) << "a page added, the list not written";
    book->save();
    // (The save dates the book's record in the library, which the next library save writes.)
    EXPECT_FALSE(app.unsavedWork().contains(QStringLiteral("the edits of the open book"))) << "the book written";
}

// The window's layout is written a moment after each change, not only by the quit: a
// program ended without its quit (held, and ended by the last guard) comes back as the user
// left it. Each change reaches the settings file while the program runs on.
TEST_F(AppTest, TheWindowsLayoutIsWrittenWhenItChanges) {
    AppController& app = start();
    BrowserController* browser = app.browser();
    browser->showWindow();
    QWidget* window = browser->window();
    BrowserDataSource* source = browser->dataSource();
    const Value first = source->createDocument(NodeType::Project);
    const Value second = source->createDocument(NodeType::Project);
    ASSERT_TRUE(first.isDict() && second.isDict());
    auto* mainSplit = window->findChild<ZTProSplitView*>(QStringLiteral("mainSplitView"));
    auto* contentSplit = window->findChild<ZTProSplitView*>(QStringLiteral("contentSplitView"));
    Slider* zoom = browser->itemsDataSource()->zoomSlider();
    ASSERT_TRUE(mainSplit && contentSplit && zoom);
    const auto onDisk = [](const char* key) {
        return Plist::readFile(UserDefaults::standard().filePath()).value.value(QString::fromLatin1(key));
    };
    const struct {
        const char* what;
        std::function<void()> change;
        const char* key;
        std::function<bool(const Value&)> written;
    } cases[] = {
        {"the frame", [&] { window->setGeometry(QRect(60, 70, 1040, 720)); }, SettingsKey::WINDOWFRAME,
         [&](const Value& v) { return v.toData() == WindowFrame::frameData(window->geometry()); }},
        {"the source list's width", [&] { mainSplit->setSplitPosition(mainSplit->splitPosition() + 17); },
         SettingsKey::LASTSAVEDLIBWIDTH, [&](const Value& v) { return qRound(v.toDouble()) == qRound(double(mainSplit->splitPosition())); }},
        {"the items pane's width", [&] { contentSplit->setSplitPosition(contentSplit->splitPosition() + 23); },
         SettingsKey::LASTSAVEDMIBWIDTH, [&](const Value& v) { return qRound(v.toDouble()) == qRound(double(contentSplit->splitPosition())); }},
        {"the selected row", [&] { source->selectItem(first); }, SettingsKey::LASTSELECTEDINDEX,
         [&](const Value& v) { return v.isInteger() && v.toInt() == browser->sourceList()->selectedRow() && v.toInt() >= 0; }},
        {"another selected row", [&] { source->selectItem(second); }, SettingsKey::LASTSELECTEDINDEX,
         [&](const Value& v) { return v.isInteger() && v.toInt() == browser->sourceList()->selectedRow() && v.toInt() >= 0; }},
        {"the zoom",
         [&] {
             zoom->setDoubleValue(0.8);
             emit zoom->action(zoom);
         },
         SettingsKey::LASTSAVEDTHUMBVALUE, [](const Value& v) { return qAbs(v.toDouble() - 0.8) < 0.01; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.written(onDisk(c.key)); }, 20000)) << "not written while the program runs";
    }
    EXPECT_TRUE(exits.isEmpty());
}

TEST_F(AppTest, HelpOpensADocumentThatExists) {
    AppController& app = start();
    app.openHelpAction();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo(opened[0].toLocalFile()).size() > 0);
}

TEST_F(AppTest, ImportFromTheMenuThenQuitLeavesTheMoviesInTheLibraryFile) {
    AppController& app = start();
    BrowserController* browser = app.browser();
    browser->showWindow();
    browser->toolbarView()->findChild<QAbstractButton*>(QStringLiteral("NewProject"))->click();
    const QString movie = MovieFixtures::movMovie();
    browser->importManager()->hooks().choosePaths = [&](bool, const QStringList&, const QString&) { return QStringList{movie}; };
    browser->importManager()->hooks().showImportResult = [](const Value&, const QString&) {};
    QAction* import = browser->libraryMenuItem(10);
    ASSERT_TRUE(import->isEnabled());
    import->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser->isImporting(); }, 60000));
    browser->menuNamed(QStringLiteral("AppName"))->findChild<QAction*>(QStringLiteral("QuitMarquetide"))->trigger();
    ASSERT_EQ(exits, QList<int>{0});
    const Value lib = libraryOnDisk();
    const Value master = lib.value(QStringLiteral("MasterList"));
    ASSERT_EQ(master.size(), 1u);
    const Value project = lib.value(QStringLiteral("Library")).at(0);
    EXPECT_EQ(project.value(QStringLiteral("KeyList")).toStringList().size(), 1);
}

// ---- edits left open at quit ------------------------------------------------------------

namespace {
// Three movies in a library written before start, shown in the content pane.
ItemsDataSource* paneWithThreeMovies(AppController& app) {
    BrowserController* browser = app.browser();
    browser->showWindow();
    browser->dataSource()->selectItem(browser->dataSource()->addRootItem(NodeType::Project));
    const Value live = browser->dataSource()->libraryDictionary().value(QStringLiteral("MasterList"));
    ItemsDataSource* pane = browser->itemsDataSource();
    pane->setItemArray({ZTItem(live.value(QStringLiteral("M1"))), ZTItem(live.value(QStringLiteral("M2"))),
                        ZTItem(live.value(QStringLiteral("M3")))});
    return pane;
}

void writeThreeMovieLibrary() {
    QDir().mkpath(ZTArchiveDataPath());
    Value lib = ZTDefaultXML();
    Value master = Value::dict();
    for (const char* id : {"M1", "M2", "M3"})
        master.set(QString::fromLatin1(id), Value::dict({{"ID", Value(QString::fromLatin1(id))}, {"Name", Value("Old name")}}));
    lib.set(QStringLiteral("MasterList"), master);
    Plist::writeFile(ZTCurrentWorkingPath(), lib);
}
}  // namespace

// The session ends (SIGTERM, logout) while an inspector is open with typed text: the
// quit keeps it as OK would, for one movie and for several.
TEST_F(AppTest, QuitKeepsWhatAnOpenInspectorHolds) {
    writeThreeMovieLibrary();
    AppController& app = start();
    ItemsDataSource* pane = paneWithThreeMovies(app);
    pane->grid()->setSelectionIndexes({1}, false);
    pane->itemMenuEntry(ItemsDataSource::GetInfoEntry)->trigger();
    InfoInspector* one = InfoInspector::existingController();
    ASSERT_NE(one, nullptr);
    one->field(QStringLiteral("Name"))->selectAll();
    QTest::keyClicks(one->field(QStringLiteral("Name")), QStringLiteral("Typed but not confirmed"));
    ASSERT_TRUE(app.quitAction());
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_EQ(libraryOnDisk().value(QStringLiteral("MasterList")).value(QStringLiteral("M2")).value(QStringLiteral("Name")).toString(),
              QStringLiteral("Typed but not confirmed"));
    EXPECT_EQ(InfoInspector::existingController(), nullptr);
}

TEST_F(AppTest, QuitKeepsWhatAnOpenSeveralMoviesInspectorHolds) {
    writeThreeMovieLibrary();
    AppController& app = start();
    ItemsDataSource* pane = paneWithThreeMovies(app);
    pane->grid()->setSelectionIndexes({0, 2}, false);
    pane->itemMenuEntry(ItemsDataSource::GetInfoEntry)->trigger();
    MultipleInfoInspector* several = MultipleInfoInspector::existingController();
    ASSERT_NE(several, nullptr);
    QTest::keyClicks(several->field(QStringLiteral("director")), QStringLiteral("Jane Roe"));
    ASSERT_TRUE(app.quitAction());
    EXPECT_EQ(exits, QList<int>{0});
    const Value master = libraryOnDisk().value(QStringLiteral("MasterList"));
    for (const char* id : {"M1", "M3"})
        EXPECT_EQ(master.value(QString::fromLatin1(id)).value(QStringLiteral("Director")).toString(), QStringLiteral("Jane Roe")) << id;
    EXPECT_FALSE(master.value(QStringLiteral("M2")).contains(QStringLiteral("Director")));
    EXPECT_EQ(MultipleInfoInspector::existingController(), nullptr);
}
