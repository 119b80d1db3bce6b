#include "app/AppController.h"
#include "app/BrowserController.h"
#include "platform/KeyedArchive.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "tests/app/UsedLibrary.h"
#include "tests/support/TempHome.h"
#include "library/windows/ImportManager.h"
#include "library/ProjectFolderSweep.h"
#include "platform/UserDefaults.h"
#include "views/ZTAlertWindow.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

std::string sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

Value readPlist(const QString& path) {
    const Plist::ReadResult r = Plist::readFile(path);
    EXPECT_TRUE(r.ok()) << qPrintable(path) << ": " << qPrintable(r.error);
    return r.value;
}

// One start of the program against the current home, with alerts recorded instead
// of shown and the checks answered as the test says.
struct Start {
    QStringList alerts, questions;
    int mainWindowShown = 0;
    bool terminated = false;
    QString libraryProblem;

    explicit Start(bool systemOk = true, bool helperOk = true) {
        AppController::initialize();
        AppController::Environment env;
        env.runAlert = [this](const QString& title, const QString& message) {
            alerts.append(title + QStringLiteral(" | ") + message);
            return true;
        };
        // A question is answered with its default button.
        env.runConfirm = [this](const QString&, const QString& message, const QString&, const QString&) {
            questions.append(message);
            return true;
        };
        env.checkSystemVersion = [systemOk] { return systemOk; };
        env.checkHelper = [helperOk] { return helperOk; };
        env.showMainWindow = [this] { ++mainWindowShown; };
        AppController controller(env);
        libraryProblem = controller.libraryProblem();
        controller.awakeFromNib();
        terminated = controller.isTerminated();
    }
};

QString library(const TempHome& home) {
    return home.file(QStringLiteral("Documents/Marquetide.mqlib"));
}
}

TEST(Startup, FirstStartSeedsEveryKeyAndMakesFoldersAndFirstFiles) {
    TempHome home;
    const Start start;
    EXPECT_TRUE(start.alerts.isEmpty()) << qPrintable(start.alerts.join('\n'));
    EXPECT_FALSE(start.terminated);
    EXPECT_EQ(start.mainWindowShown, 1);

    // Every key of the table is stored in the user's defaults file.
    const Value table = AppController::userDefaultsTable();
    EXPECT_EQ(table.size(), 48u);
    const Value stored = readPlist(UserDefaults::standard().filePath());
    for (const QString& key : table.keys()) {
        ASSERT_TRUE(stored.contains(key)) << qPrintable(key);
        if (key != QLatin1String("ZTLATESTUPDATEDATE")) {
            EXPECT_EQ(stored[key], table[key]) << qPrintable(key);
        }
    }
    EXPECT_TRUE(stored[QStringLiteral("ZTLATESTUPDATEDATE")].isDate());

    // A few values as they stand, with their types.
    UserDefaults& d = UserDefaults::standard();
    EXPECT_EQ(d.stringForKey(QStringLiteral("Archive Path")), QStringLiteral("~/Documents/Marquetide.mqlib"));
    EXPECT_TRUE(stored[QStringLiteral("LASTSAVEDLIBWIDTH")].isReal());
    EXPECT_FLOAT_EQ(d.floatForKey(QStringLiteral("LASTSAVEDLIBWIDTH")), 185.0f);
    EXPECT_TRUE(stored[QStringLiteral("MOVIEDEFAULTSEEKTIME")].isInteger());
    EXPECT_EQ(d.integerForKey(QStringLiteral("MOVIEDEFAULTSEEKTIME")), 10);
    EXPECT_TRUE(stored[QStringLiteral("TURNONSPLITVIEWMODE")].isBool());
    EXPECT_FALSE(d.boolForKey(QStringLiteral("MOVIEPLAYFULLSCREEN")));
    EXPECT_EQ(d.stringForKey(QStringLiteral("MOVIEIMPORTLOCATION")), home.path());
    EXPECT_EQ(d.stringForKey(QStringLiteral("MOVIEEXPORTLOCATION")), QStringLiteral("~/Desktop"));
    EXPECT_EQ(d.stringArrayForKey(QStringLiteral("MOVIESEARCHLOCATION")), QStringList{QStringLiteral("~/Videos")});
    EXPECT_EQ(d.stringForKey(QStringLiteral("MQDATEFORMAT")), QStringLiteral("M/d/yy"));
    EXPECT_EQ(d.stringForKey(QStringLiteral("ZTSUBTITLEFONT")), QStringLiteral("HelveticaNeue-Bold"));
    const Value labels = d.arrayForKey(QStringLiteral("ColorLabel"));
    ASSERT_EQ(labels.size(), 7u);
    EXPECT_EQ(labels.at(3)[QStringLiteral("image")].toString(), QStringLiteral("GreenDot"));
    EXPECT_EQ(labels.at(6)[QStringLiteral("comment")].toString(), QStringLiteral("Gray"));
    const Value area = d.arrayForKey(QStringLiteral("MOVIESEARCHAREA"));
    EXPECT_EQ(area.at(0)[QStringLiteral("Path")].toString(), QStringLiteral("~/Videos"));
    EXPECT_EQ(d.arrayForKey(QStringLiteral("ZTBOOKDEFAULTPARAGRAPHS")), ZTBookDefaultParagraphStyles());
    EXPECT_EQ(KeyedArchive::unarchiveColor(d.dataForKey(QStringLiteral("ZTSUBTITLEFONTCOLOR"))), QColor(255, 255, 255));
    EXPECT_EQ(KeyedArchive::unarchiveColor(d.dataForKey(QStringLiteral("ZTSUBTITLESHADOWCLR"))), QColor(0, 0, 0));

    // Folders and first files.
    EXPECT_TRUE(QFileInfo(StandardPaths::appSupportFolder() + QStringLiteral("/Temp")).isDir());
    EXPECT_TRUE(QFileInfo(library(home) + QStringLiteral("/Data")).isDir());
    EXPECT_EQ(readPlist(library(home) + QStringLiteral("/Marquetide.plist")), ZTDefaultXML());
    EXPECT_EQ(readPlist(library(home) + QStringLiteral("/Metadata.plist")),
              Value::dict({{QStringLiteral("studio"), Value(ZTDefaultStudioList())},
                           {QStringLiteral("genre"), Value(ZTDefaultGenreList())},
                           {QStringLiteral("videoKind"), Value(ZTDefaultVideoKindList())}}));
    EXPECT_EQ(readPlist(library(home) + QStringLiteral("/styles.plist")),
              Value::dict({{QStringLiteral("styles"), ZTBookDefaultParagraphStyles()}}));
}

TEST(Startup, LaterStartsKeepWhatTheUserHas) {
    TempHome home;
    { const Start first; }
    UserDefaults& d = UserDefaults::standard();
    d.setInteger(QStringLiteral("MOVIEDEFAULTSEEKTIME"), 30);
    d.setBool(QStringLiteral("ZTUSEAUTOUPDATE"), false);
    d.removeObjectForKey(QStringLiteral("ZTPRINTTIME"));
    ASSERT_TRUE(d.synchronize());
    const QString plist = library(home) + QStringLiteral("/Marquetide.plist");
    const QString styles = library(home) + QStringLiteral("/styles.plist");
    const QString metadata = library(home) + QStringLiteral("/Metadata.plist");
    Value edited = ZTDefaultXML();
    edited.set(QStringLiteral("KeywordsList"), Value::dict({{QStringLiteral("Mine"), QStringLiteral("Mine")}}));
    ASSERT_TRUE(Plist::writeFile(plist, edited));
    writeBytes(styles, Plist::toXml(Value::dict({{QStringLiteral("styles"), Value::array()}})));
    const QByteArray libraryBytes = readBytes(plist), stylesBytes = readBytes(styles);
    QFile::remove(metadata);

    d.reload();
    const Start second;
    EXPECT_TRUE(second.alerts.isEmpty());
    EXPECT_EQ(d.integerForKey(QStringLiteral("MOVIEDEFAULTSEEKTIME")), 30);
    EXPECT_FALSE(d.boolForKey(QStringLiteral("ZTUSEAUTOUPDATE")));
    // A key the user lacks gets its first value again.
    EXPECT_TRUE(d.boolForKey(QStringLiteral("ZTPRINTTIME")));
    EXPECT_EQ(readBytes(plist), libraryBytes);
    EXPECT_EQ(readBytes(styles), stylesBytes);
    // Only the missing file is written afresh.
    EXPECT_EQ(readPlist(metadata)[QStringLiteral("genre")], Value(ZTDefaultGenreList()));
}

TEST(Startup, LibraryElsewhereIsCompletedButNotTouched) {
    TempHome home;
    const QString elsewhere = home.file(QStringLiteral("Videos/My Movies.mqlib"));
    const QByteArray libraryBytes = Plist::toXml(ZTDefaultXML());
    writeBytes(elsewhere + QStringLiteral("/Marquetide.plist"), libraryBytes);
    UserDefaults::standard().setString(QStringLiteral("Archive Path"), QStringLiteral("~/Videos/My Movies.mqlib"));
    const Start start;
    EXPECT_TRUE(start.alerts.isEmpty());
    EXPECT_EQ(readBytes(elsewhere + QStringLiteral("/Marquetide.plist")), libraryBytes);
    EXPECT_TRUE(QFileInfo(elsewhere + QStringLiteral("/Data")).isDir());
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/Metadata.plist")));
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/styles.plist")));
    EXPECT_FALSE(QFileInfo::exists(library(home)));
}

TEST(Startup, DamagedLibraryIsReportedByNameAndKept) {
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"not a property list", QByteArray("<?xml version=\"1.0\"?><plist><dict><key>Library</key>")},
        {"binary garbage", QByteArray("\x00\x01\x02garbage\xff", 12)},
        {"a list, not a library", Plist::toXml(Value::array({1, 2}))},
        {"keyword list of the wrong type", Plist::toXml(Value::dict({{"Library", Value::array()}, {"KeywordsList", 3}}))},
        {"nested 100,000 deep", QByteArray("<plist version=\"1.0\">") + QByteArray("<array>").repeated(100000) +
                                     QByteArray("</array>").repeated(100000) + "</plist>"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempHome home;
        const QString plist = library(home) + QStringLiteral("/Marquetide.plist");
        writeBytes(plist, k.bytes);
        const Start start;
        ASSERT_EQ(start.alerts.size(), 1);
        EXPECT_TRUE(start.alerts[0].contains(plist)) << qPrintable(start.alerts[0]);
        EXPECT_FALSE(start.libraryProblem.isEmpty());
        EXPECT_TRUE(start.terminated);
        EXPECT_EQ(start.mainWindowShown, 0);
        EXPECT_EQ(readBytes(plist), k.bytes);
        // A refused start makes none of the other first files beside the library.
        EXPECT_EQ(treeOf(library(home)), Tree{"/Marquetide.plist " + sha256(k.bytes)});
    }
}

TEST(Startup, FailedChecksShowTheirAlertAndEnd) {
    struct Case {
        const char* what;
        bool systemOk, helperOk;
        const char* messageKey;
    };
    const Case cases[] = {
        {"conversion program missing", true, false, "InvalidMarquetide"},
        {"libraries too old", false, true, "InvalidMacOS"},
        {"both: the library check comes first", false, false, "InvalidMacOS"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempHome home;
        const Start start(k.systemOk, k.helperOk);
        ASSERT_EQ(start.alerts.size(), 1);
        EXPECT_EQ(start.alerts[0], ZTLocalizedString("Alert") + QStringLiteral(" | ") + ZTLocalizedString(k.messageKey));
        EXPECT_NE(ZTLocalizedString(k.messageKey), QLatin1String(k.messageKey)) << "the text is in the string table";
        EXPECT_TRUE(start.terminated);
        EXPECT_EQ(start.mainWindowShown, 0);
        // A refused first start makes no library.
        EXPECT_FALSE(QFileInfo::exists(library(home)));
    }
}

TEST(Startup, RefusalGoesThroughTheSharedAlertWithoutCancel) {
    TempHome home;
    AppController::initialize();
    AppController::Environment env;
    env.checkHelper = [] { return false; };
    env.showMainWindow = [] { ADD_FAILURE() << "the main window was shown"; };
    AppController controller(env);
    QString message;
    bool cancelShown = true;
    QTimer::singleShot(0, [&] {
        ZTAlertWindow* alert = ZTAlertWindow::defaultController();
        ASSERT_TRUE(alert->isRunning());
        // Under the program's name the message's first sentence is the heading.
        message = alert->titleField()->text() + QLatin1Char(' ') + alert->messageField()->text();
        cancelShown = alert->cancelButton()->isVisible();
        alert->okButton()->click();
    });
    controller.awakeFromNib();
    EXPECT_TRUE(controller.isTerminated());
    EXPECT_EQ(message, ZTLocalizedString("InvalidMarquetide"));
    EXPECT_FALSE(cancelShown);
}

TEST(Startup, VersionRule) {
    struct Case {
        int builtMajor, builtMinor, runningMajor, runningMinor;
        bool ok;
    };
    const Case cases[] = {
        {6, 4, 6, 4, true}, {6, 4, 6, 7, true}, {6, 4, 6, 3, false}, {6, 4, 5, 15, false}, {6, 4, 7, 0, false},
        {59, 27, 59, 27, true}, {59, 27, 60, 3, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ZTVersionSatisfies(k.builtMajor, k.builtMinor, k.runningMajor, k.runningMinor), k.ok)
            << k.builtMajor << "." << k.builtMinor << " vs " << k.runningMajor << "." << k.runningMinor;
    // The machine the tests run on is the one the program was built on.
    EXPECT_TRUE(ZTCheckSystemVersion());
}

// A quit that arrives while a start-up alert is up (the session ending with SIGTERM)
// ends the program there: the main window and its library, which the start-up had not
// built, are not built for the quit, nothing is read or written, and no second alert
// comes up.
TEST(Startup, QuitWhileAStartUpAlertIsUpEndsTheProgram) {
    enum class File { Sound, Damaged, MovedAway };
    struct Case {
        const char* what;
        bool systemOk, helperOk;
        File file;
    };
    const Case cases[] = {
        {"the damaged library's alert", true, true, File::Damaged},
        {"the missing conversion program's alert", true, false, File::Sound},
        {"the old libraries' alert", false, true, File::Sound},
        {"the question of the library file moved away", true, true, File::MovedAway},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempHome home;
        const QString plist = library(home) + QStringLiteral("/Marquetide.plist");
        const QByteArray bytes = k.file == File::Damaged ? QByteArray("<?xml version=\"1.0\"?><plist><dict><key>Library</key>")
                                 : k.file == File::Sound ? Plist::toXml(ZTDefaultXML())
                                                         : QByteArray();
        if (k.file == File::MovedAway) QDir().mkpath(library(home) + QStringLiteral("/Data/") + ZTUUID());
        else writeBytes(plist, bytes);
        const Tree before = treeOf(library(home));
        BrowserController::releaseDefaultController();
        QStringList libraryAlerts;
        BrowserController::setLibraryAlertHook([&](const QString&, const QString& m, bool) {
            libraryAlerts << m;
            return true;
        });
        AppController::initialize();
        AppController::Environment env;
        AppController* running = nullptr;
        QStringList alerts;
        QList<int> exits;
        env.runAlert = [&](const QString&, const QString& message) {
            alerts << message;
            // The quit arrives while this alert waits for the user.
            if (alerts.size() == 1) EXPECT_TRUE(running->quitAction());
            return true;
        };
        env.runConfirm = [&](const QString&, const QString& message, const QString&, const QString&) {
            alerts << message;
            if (alerts.size() == 1) EXPECT_TRUE(running->quitAction());
            // An alert whose loop the quit ended was answered with no button: not OK.
            return false;
        };
        env.checkSystemVersion = [&k] { return k.systemOk; };
        env.checkHelper = [&k] { return k.helperOk; };
        env.exitApp = [&](int status) { exits << status; };
        {
            AppController controller(env);
            running = &controller;
            controller.awakeFromNib();
            EXPECT_TRUE(controller.isTerminated());
            EXPECT_TRUE(controller.isQuitting());
            EXPECT_EQ(exits, QList<int>{0}) << "the alert's loop is ended";
            EXPECT_FALSE(controller.browser()->isWindowBuilt()) << "nothing more is built for the quit";
        }
        EXPECT_EQ(alerts.size(), 1) << qPrintable(alerts.join('\n'));
        EXPECT_TRUE(libraryAlerts.isEmpty()) << qPrintable(libraryAlerts.join('\n'));
        EXPECT_EQ(readBytes(plist), bytes);
        EXPECT_EQ(treeOf(library(home)), before);
        BrowserController::releaseDefaultController();
        BrowserController::setLibraryAlertHook({});
    }
}

namespace {
// A start of the program with its real main window. The start's question is answered
// by its button's title; the start runs until the moment its sweep of the project folders
// killed imports left would begin, and until that sweep, if any, has ended.
struct StartWithWindow {
    QStringList alerts, questions, libraryAlerts;
    QString defaultButton;
    bool terminated = false, quitting = false, windowShown = false;

    explicit StartWithWindow(const char* answer) {
        UserDefaults& d = UserDefaults::standard();
        d.setBool(QStringLiteral("ZTSHOWGUIDE"), false);
        d.setBool(QStringLiteral("ZTUSEAUTOUPDATE"), false);
        AppController::initialize();
        BrowserController::releaseDefaultController();
        BrowserController::setLibraryAlertHook([this](const QString&, const QString& m, bool) {
            libraryAlerts << m;
            return true;
        });
        AppController::Environment env;
        env.runAlert = [this](const QString&, const QString& m) {
            alerts << m;
            return true;
        };
        env.runConfirm = [this, answer](const QString&, const QString& m, const QString& ok, const QString&) {
            questions << m;
            defaultButton = ok;
            return ok == ZTLocalizedString(answer);
        };
        env.checkSystemVersion = [] { return true; };
        env.checkHelper = [] { return true; };
        env.exitApp = [](int) {};
        {
            AppController controller(env);
            controller.awakeFromNib();
            terminated = controller.isTerminated();
            quitting = controller.isQuitting();
            windowShown = controller.browser()->isWindowBuilt();
            if (windowShown) {
                // Timers of one length run in the order they were started.
                bool sweepMomentPassed = false;
                QTimer::singleShot(AppController::kSweepAfterShownMs, [&] { sweepMomentPassed = true; });
                EXPECT_TRUE(QTest::qWaitFor([&] { return sweepMomentPassed; }, 60000));
                ImportManager* import = controller.browser()->importManager();
                EXPECT_TRUE(QTest::qWaitFor([&] { return !import->isSweeping(); }, 60000));
            }
        }
        BrowserController::releaseDefaultController();
        BrowserController::setLibraryAlertHook({});
    }
};

// What a start changed in a folder besides its library file: the entries it removed or
// altered, and those it added.
struct TreeChange {
    Tree gone, added;
    TreeChange(const Tree& before, const Tree& after) {
        const auto libraryFile = [](const std::string& e) { return e.rfind("/Marquetide.plist ", 0) == 0; };
        const auto in = [](const Tree& t, const std::string& e) { return std::find(t.begin(), t.end(), e) != t.end(); };
        for (const std::string& e : before)
            if (!in(after, e) && !libraryFile(e)) gone.push_back(e);
        for (const std::string& e : after)
            if (!in(before, e) && !libraryFile(e)) added.push_back(e);
    }
};
}  // namespace

// A library folder that holds the user's movies' folders and pictures and the library's
// other files, but no library file (moved away, or on a drive not connected), is not a
// new library: the start says so and creates or removes nothing there until the user
// chooses; Quit is the default. A library started afresh there, or a library file read
// with no nodes and no movies, names none of the movies' folders, so the start's sweep
// does not run on it: every picture stays. A library read with its movies is swept as
// ever: only the folder no record names goes.
TEST(Startup, AFolderWithTheUsersDataButNoLibraryFileIsNotANewLibrary) {
    enum class File { MovedAway, Empty, Whole };
    struct Case {
        const char* what;
        File file;
        const char* answer;
        bool asked, shown, leftoverGoes;
    };
    const Case cases[] = {
        {"file moved away, the user quits", File::MovedAway, "QuitMarquetide", true, false, false},
        {"file moved away, the user starts a new library", File::MovedAway, "StartNewLibrary", true, true, false},
        {"file read with no nodes and no movies", File::Empty, "", false, true, false},
        {"file read with its movies", File::Whole, "", false, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempHome home;
        AppController::initialize();
        const UsedLibrary used;
        if (k.file == File::Empty) ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), ZTDefaultXML()));
        if (k.file == File::Whole) ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), used.contents()));
        // What an import killed before the library's write leaves.
        const QString leftID = ZTUUID();
        const QString nodeFolder = QFileInfo(QFileInfo(used.thumbnails.first()).path()).path();
        const QString leftover = nodeFolder + QLatin1Char('/') + leftID + QStringLiteral(".mqprj");
        writeBytes(leftover + QLatin1Char('/') + leftID + QStringLiteral(".jpg"), QByteArray("\xff\xd8\xff\xe0", 4));
        const Tree before = treeOf(library(home));

        const StartWithWindow start(k.answer);
        EXPECT_TRUE(start.alerts.isEmpty()) << qPrintable(start.alerts.join('\n'));
        EXPECT_TRUE(start.libraryAlerts.isEmpty()) << qPrintable(start.libraryAlerts.join('\n'));
        EXPECT_EQ(start.questions.size(), k.asked ? 1 : 0) << qPrintable(start.questions.join('\n'));
        if (k.asked && !start.questions.isEmpty()) {
            EXPECT_TRUE(start.questions[0].contains(library(home))) << qPrintable(start.questions[0]);
            EXPECT_TRUE(start.questions[0].contains(ZTCurrentWorkingPath())) << qPrintable(start.questions[0]);
            EXPECT_EQ(start.defaultButton, ZTLocalizedString("QuitMarquetide"));
        }
        EXPECT_EQ(start.windowShown, k.shown);
        EXPECT_EQ(start.terminated, !k.shown) << "a start that does not go on is refused";
        EXPECT_FALSE(start.quitting);
        EXPECT_EQ(used.thumbnailsLeft(), used.thumbnails.size());
        EXPECT_EQ(QFileInfo::exists(leftover), !k.leftoverGoes);
        const TreeChange change(before, treeOf(library(home)));
        EXPECT_EQ(change.gone.size(), k.leftoverGoes ? 2u : 0u) << testing::PrintToString(change.gone);
        // (A library without nodes gets a first project, with its folder.)
        if (!k.shown) EXPECT_EQ(change.added, Tree{});
        if (k.file == File::MovedAway) {
            // Only the answer makes a library: a new one, without the old one's movies.
            const Plist::ReadResult made = Plist::readFile(ZTCurrentWorkingPath());
            EXPECT_EQ(made.ok(), k.shown) << qPrintable(made.error);
            if (k.shown) EXPECT_TRUE(made.value.value(QStringLiteral("MasterList")).isEmpty());
        }
    }
}

// A new library started beside the folders and pictures of a library whose file was moved
// away owns none of them: at its later starts, when it has a project of its own and so
// sweeps what its killed imports left, every folder and picture of the old library stays
// where it is, while a leftover of its own goes. Putting the old file back then finds
// every picture of the old library in its place, and its own sweep still works.
TEST(Startup, ANewLibraryBesideAnOldOnesFoldersNeverSweepsThem) {
    TempHome home;
    AppController::initialize();
    const UsedLibrary used;
    // The old library's file, moved away by the user.
    const QString movedAway = home.file(QStringLiteral("Backup/Marquetide.plist"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(movedAway).path()));
    ASSERT_TRUE(Plist::writeFile(movedAway, used.contents()));
    // A node folder the old library had emptied, and a leftover of one of its killed imports.
    const QString emptyOldNode = ZTArchiveDataPath() + QLatin1Char('/') + ZTUUID();
    ASSERT_TRUE(QDir().mkpath(emptyOldNode));
    const QString oldLeftID = ZTUUID();
    const QString oldNode = QFileInfo(QFileInfo(used.thumbnails.first()).path()).path();
    const QString oldLeftover = oldNode + QLatin1Char('/') + oldLeftID + QStringLiteral(".mqprj");
    writeBytes(oldLeftover + QLatin1Char('/') + oldLeftID + QStringLiteral(".jpg"), QByteArray("\xff\xd8\xff\xe0", 4));
    const Tree oldData = treeOf(ZTArchiveDataPath());

    {
        const StartWithWindow start("StartNewLibrary");
        ASSERT_EQ(start.questions.size(), 1);
        ASSERT_TRUE(start.windowShown);
        // The question no longer says the pictures may be cleared away.
        EXPECT_FALSE(start.questions[0].contains(QStringLiteral("clear away"))) << qPrintable(start.questions[0]);
    }
    // The new library has a project of its own now; one of its imports was killed.
    const Value made = readPlist(ZTCurrentWorkingPath());
    ASSERT_EQ(made.value(QStringLiteral("Library")).size(), 1u);
    const QString newNode = made.value(QStringLiteral("Library")).at(0).value(QStringLiteral("ID")).toString();
    const QString newLeftID = ZTUUID();
    const QString newLeftover = ZTArchiveDataPath() + QLatin1Char('/') + newNode + QLatin1Char('/') + newLeftID + QStringLiteral(".mqprj");
    writeBytes(newLeftover + QLatin1Char('/') + newLeftID + QStringLiteral(".jpg"), QByteArray("\xff\xd8\xff\xe0", 4));

    for (int again = 1; again <= 2; ++again) {
        SCOPED_TRACE(again);
        const StartWithWindow start("");
        EXPECT_TRUE(start.questions.isEmpty()) << qPrintable(start.questions.join('\n'));
        EXPECT_TRUE(start.alerts.isEmpty()) << qPrintable(start.alerts.join('\n'));
        EXPECT_TRUE(start.windowShown);
        EXPECT_EQ(used.thumbnailsLeft(), used.thumbnails.size()) << "of the old library's pictures are left";
        const Tree now = treeOf(ZTArchiveDataPath());
        Tree gone;
        std::copy_if(oldData.begin(), oldData.end(), std::back_inserter(gone),
                     [&](const std::string& e) { return std::find(now.begin(), now.end(), e) == now.end(); });
        EXPECT_EQ(gone, Tree{}) << "of the old library's folders and pictures are gone";
        EXPECT_FALSE(QFileInfo::exists(newLeftover)) << "the new library's own leftover stays";
    }

    // The old file put back: every picture of the old library is there for its movies,
    // and its own sweep takes its own leftover.
    ASSERT_TRUE(QFile::remove(ZTCurrentWorkingPath()));
    ASSERT_TRUE(QFile::copy(movedAway, ZTCurrentWorkingPath()));
    {
        const StartWithWindow start("");
        EXPECT_TRUE(start.questions.isEmpty()) << qPrintable(start.questions.join('\n'));
        EXPECT_TRUE(start.windowShown);
    }
    EXPECT_EQ(used.thumbnailsLeft(), used.thumbnails.size());
    const Value old = readPlist(ZTCurrentWorkingPath());
    EXPECT_EQ(old.value(QStringLiteral("MasterList")).size(), 6u);
    for (const QString& id : old.value(QStringLiteral("MasterList")).keys()) {
        const QString node = old.value(QStringLiteral("MasterList")).value(id).value(QStringLiteral("PID")).toString();
        EXPECT_TRUE(QFileInfo(ZTArchiveDataPath() + QLatin1Char('/') + node + QLatin1Char('/') + id + QStringLiteral(".mqprj/") + id +
                              QStringLiteral(".jpg"))
                        .isFile())
            << qPrintable(id);
    }
    EXPECT_TRUE(QFileInfo(emptyOldNode).isDir());
    EXPECT_FALSE(QFileInfo::exists(oldLeftover)) << "the old library's sweep takes its own leftover";
}

// The question about a library folder without its file, as the user meets it: Escape,
// the key that leaves a dialog without doing anything, quits and makes nothing there, as
// Return does; only the button itself starts a new library.
TEST(Startup, EscapeAtTheMissingLibraryFileQuestionQuitsAndMakesNothing) {
    TempHome home;
    AppController::initialize();
    const UsedLibrary used;
    const Tree before = treeOf(library(home));
    AppController::Environment env;
    QStringList alerts;
    env.runAlert = [&alerts](const QString&, const QString& m) {
        alerts << m;
        return true;
    };
    env.checkSystemVersion = [] { return true; };
    env.checkHelper = [] { return true; };
    bool shown = false;
    env.showMainWindow = [&shown] { shown = true; };
    env.exitApp = [](int) {};
    // The real question; Escape once it is on screen.
    int asked = 0;
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&asked] {
        ZTAlertWindow* alert = ZTAlertWindow::defaultController();
        if (!alert->isRunning()) return;
        ++asked;
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(alert->window(), &key);
    });
    escape.start(10);
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] {
        ADD_FAILURE() << "Escape did not end the question";
        ZTAlertWindow* alert = ZTAlertWindow::defaultController();
        alert->closeAction(alert->okButton());
    });
    safety.start(30000);
    {
        AppController controller(env);
        controller.awakeFromNib();
        EXPECT_TRUE(controller.isTerminated());
    }
    escape.stop();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(alerts.isEmpty()) << qPrintable(alerts.join('\n'));
    EXPECT_FALSE(QFileInfo::exists(ZTCurrentWorkingPath()));
    EXPECT_EQ(treeOf(library(home)), before);
    BrowserController::releaseDefaultController();
}

// What tells a library folder without its file from a new library's: anything of the
// library (a folder in Data, one of its other files) makes the start ask; a folder with
// nothing of the library in it, or only what a desktop or this program leaves in any
// folder, is a new library's.
TEST(Startup, WhatTellsTheRestOfALibraryFromANewOne) {
    struct Case {
        const char* what;
        const char* file;  // made inside the library folder ("x/" a folder)
        bool asked;
    };
    const Case cases[] = {
        {"a node folder", "Data/8E3C59E4-2D0B-4F5B-9E61-0B7A1C0D2F11/", true},
        {"a folder of the user's in Data", "Data/Scans/", true},
        {"the lists of studios and genres", "Metadata.plist", true},
        {"the paragraph styles", "styles.plist", true},
        {"the file kept before a repair", "Marquetide before repair 2024-03-01 10.15.plist", true},
        {"an empty Data folder", "Data/", false},
        {"a file manager's settings in Data", "Data/.directory", false},
        {"the picture cache of a Windows desktop in Data", "Data/Thumbs.db", false},
        {"the folder settings of a Windows desktop in Data", "Data/desktop.ini", false},
        {"the picture cache of a Windows desktop in other case", "Data/THUMBS.DB", false},
        {"the stream of a Windows picture cache, as a file", "Data/Thumbs.db:encryptable", false},
        {"a Windows desktop's cache of large pictures", "Data/ehthumbs.db", false},
        {"a Windows desktop's cache of large pictures, later kind", "Data/ehthumbs_vista.db", false},
        {"a Windows wastebasket", "Data/$RECYCLE.BIN/", false},
        {"a Windows drive's index", "Data/System Volume Information/", false},
        {"a Mac's folder icon", "Data/Icon\r", false},
        {"the top folder of a Linux file system", "Data/lost+found/", false},
        {"a user's file named like a folder icon", "Data/Icon", true},
        {"a user's file that only begins like a picture cache", "Data/Thumbs.db.old", true},
        {"the lock of an earlier start", ".Marquetide.lock", false},
        {"a file manager's settings", ".directory", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempHome home;
        const QString path = library(home) + QLatin1Char('/') + QString::fromLatin1(k.file);
        if (path.endsWith(QLatin1Char('/'))) ASSERT_TRUE(QDir().mkpath(path));
        else writeBytes(path, "x");
        const Tree before = treeOf(library(home));
        const Start start;
        EXPECT_EQ(start.questions.size(), k.asked ? 1 : 0) << qPrintable(start.questions.join('\n'));
        EXPECT_EQ(start.mainWindowShown, k.asked ? 0 : 1);
        if (k.asked) {
            EXPECT_EQ(treeOf(library(home)), before);
            continue;
        }
        // A new library; a folder found in Data is kept as another's, never swept.
        Value made = ZTDefaultXML();
        const QString inData = QString::fromLatin1(k.file).section(QLatin1Char('/'), 1, 1);
        if (path.endsWith(QLatin1Char('/')) && !inData.isEmpty())
            made.set(ProjectFolderSweep::kFoldersOfOtherLibraries, Value(QStringList{inData}));
        EXPECT_EQ(readPlist(library(home) + QStringLiteral("/Marquetide.plist")), made);
    }
}

// A library file, or a library folder, that is a link to a drive that is not mounted is
// never a library to create: the start names the link's target and quits, creating or
// writing nothing, and the link stays a link.
TEST(Startup, ALinkThatLeadsNowhereIsNeverMadeALibrary) {
    enum class Link { File, Folder };
    const std::pair<const char*, Link> cases[] = {
        {"the library file", Link::File},
        {"the library folder", Link::Folder},
    };
    for (const auto& [what, link] : cases) {
        SCOPED_TRACE(what);
        TempHome home;
        AppController::initialize();
        const QString drive = home.file(QStringLiteral("media/Films"));
        QString target;
        if (link == Link::File) {
            const UsedLibrary used;
            target = drive + QStringLiteral("/Marquetide.plist");
            ASSERT_TRUE(QFile::link(target, ZTCurrentWorkingPath()));
        } else {
            target = drive + QStringLiteral("/Marquetide.mqlib");
            ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("Documents"))));
            ASSERT_TRUE(QFile::link(target, library(home)));
        }
        const Tree before = treeOf(home.path());

        const StartWithWindow start("StartNewLibrary");
        EXPECT_TRUE(start.questions.isEmpty()) << "no new library is offered: " << qPrintable(start.questions.join('\n'));
        EXPECT_EQ(start.alerts.size(), 1);
        EXPECT_TRUE(start.alerts.value(0).contains(target)) << qPrintable(start.alerts.join('\n'));
        EXPECT_TRUE(start.terminated);
        EXPECT_FALSE(start.windowShown);
        const TreeChange change(before, treeOf(home.path()));
        for (const Tree& changed : {change.gone, change.added})
            for (const std::string& e : changed) EXPECT_NE(e.rfind("/Documents", 0), 0u) << e;
        EXPECT_FALSE(QFileInfo::exists(drive));
        const QString linkPath = link == Link::File ? ZTCurrentWorkingPath() : library(home);
        EXPECT_TRUE(QFileInfo(linkPath).isSymLink());
        EXPECT_EQ(QFileInfo(linkPath).symLinkTarget(), target);
    }
}
