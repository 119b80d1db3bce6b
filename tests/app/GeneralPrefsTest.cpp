/*
 * Drives the General and Subtitle preference pages through the whole program and checks what
 * reaches the defaults file and the disk. The fixture writes a library of two movies before
 * anything starts. start() then builds the application controller with stubbed alerts,
 * confirmations, exit and relaunch, and opens the preferences window from its menu item. The
 * folder chooser and alert stubs read the fixture's chosen and answer fields each time they are
 * called, so a test sets those fields before it triggers a move. Free tests cover the text
 * helpers, the digit filter and a library move onto a disk that is too small.
 */
#include "app/AppController.h"
#include "app/BrowserController.h"
#include "app/preferences/DigitFilter.h"
#include "app/preferences/GeneralController.h"
#include "app/preferences/LibraryMove.h"
#include "tests/support/LocalHttpServer.h"
#include "platform/Plist.h"
#include "app/preferences/PreferenceController.h"
#include "app/preferences/PrefsTextField.h"
#include "app/preferences/PrefsColorWell.h"
#include "app/preferences/PrefsTabView.h"
#include "controls/PopUpButton.h"
#include "app/preferences/SubtitlePrefsController.h"
#include "subtitles/SubtitleAttributes.h"
#include "subtitles/ZTSubtitleDisplayView.h"
#include "platform/KeyedArchive.h"
#include "platform/NotificationCenter.h"
#include "utilities/ZTNotifications.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTStringExtension.h"
#include "controls/Slider.h"
#include "platform/StandardPaths.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "app/ZTUpdateCheck.h"
#include "utilities/SettingsKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every file below `folder` (hidden ones too) by its path inside it, with its checksum.
QMap<QString, QByteArray> checksums(const QString& folder) {
    // Keys are paths relative to the folder with their leading slash, for example folder "/h/Lib"
    // and file "/h/Lib/Data/x.jpg" give "/Data/x.jpg", which is why the library file is removed
    // below as "/" plus its name.
    QMap<QString, QByteArray> out;
    // Without QDir::System, FIFOs are not listed, so the pipe that the failed-copy case puts in
    // the library is never opened here and cannot block the read.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // A file that cannot be opened is left out of the map rather than failing the comparison.
        if (!f.open(QIODevice::ReadOnly)) continue;
        out.insert(path.mid(folder.size()), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return out;
}

// ASSERT_TRUE returns from this void helper on failure, so nothing is written when the file cannot
// be opened; the parent folders are created first.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The program as start-up builds it, over a library of two movies whose project folders
// and thumbnails lie in the library, and the preferences window opened from the menu.
class GeneralPrefsTest : public ::testing::Test {
protected:
    // Drops any browser controller left by an earlier test so start() builds a fresh one over the
    // library written here.
    void SetUp() override {
        BrowserController::releaseDefaultController();
        // Every library alert is answered yes, so start-up never stops on one.
        BrowserController::setLibraryAlertHook([](const QString&, const QString&, bool) { return true; });
        // The guide and the automatic update check are turned off so that neither a window nor a
        // network request starts with the program.
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        UserDefaults::standard().setBool(QStringLiteral("ZTUSEAUTOUPDATE"), false);
        library = ZTCurrentArchivePath();
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = ZTDefaultXML();
        Value master = Value::dict();
        outsideMovie = home.file("Videos/outside.mov");
        writeFile(outsideMovie, "movie bytes");
        for (const char* id : {"M1", "M2"}) {
            // Each project folder lies inside the library's data folder under N1, so a move has to
            // rewrite its path. The movie file lies under the home folder, outside the library,
            // and must keep its path.
            const QString project = ZTArchiveDataPath() + QStringLiteral("/N1/%1.mqprj").arg(QLatin1String(id));
            writeFile(project + QStringLiteral("/%1.jpg").arg(QLatin1String(id)), QByteArray("jpeg ") + id);
            writeFile(project + QStringLiteral("/chapters.plist"), QByteArray("chapters ") + id);
            // Paths are stored with the home folder abbreviated to a tilde, the same way the move
            // test reads them back through expandTilde.
            master.set(QLatin1String(id),
                       Value::dict({{"ID", Value(QLatin1String(id))},
                                    {"Name", Value(QLatin1String(id))},
                                    {"ProjectPath", Value(StandardPaths::abbreviateWithTilde(project))},
                                    {"ThumbPath", Value(StandardPaths::abbreviateWithTilde(project + "/" + id + ".jpg"))},
                                    {"MoviePath", Value(StandardPaths::abbreviateWithTilde(outsideMovie))}}));
        }
        lib.set("MasterList", master);
        // One project: an empty library gets its first project a moment after the window
        // opens, which would write into the library while a test moves it.
        lib.value(QStringLiteral("Library"))
            .append(Value::dict({{"ID", "N1"}, {"Type", 0}, {"Name", "First"}, {"KeyList", Value(QStringList{"M1", "M2"})}}));
        // The library is written to disk before start() reads it.
        Plist::writeFile(ZTCurrentWorkingPath(), lib);
    }
    // The controller is destroyed before the default browser controller is released, and the hook
    // is cleared so that later tests get the default alert behaviour.
    void TearDown() override {
        controller.reset();
        BrowserController::releaseDefaultController();
        BrowserController::setLibraryAlertHook({});
    }

    GeneralController* start() {
        AppController::initialize();
        AppController::Environment env;
        // Each alert message is recorded and answered yes, so a test can check which alert a
        // refused move raised.
        env.runAlert = [this](const QString&, const QString& m) {
            alerts << m;
            return true;
        };
        env.runConfirm = [](const QString&, const QString&, const QString&, const QString&) { return true; };
        env.checkSystemVersion = [] { return true; };
        env.checkHelper = [] { return true; };
        // Exit only records its status, so a quit can be checked without ending the process; {0}
        // means exactly one exit, with status 0.
        env.exitApp = [this](int status) { exits << status; };
        env.startRelaunchWaiter = [this] {
            ++relaunches;
            return true;
        };
        controller = std::make_unique<AppController>(env);
        controller->setHelperWaitMilliseconds(1000);
        controller->awakeFromNib();
        GeneralController::Environment& g = GeneralController::environment();
        // The folder chooser returns whatever chosen holds at the moment of the call.
        g.chooseFolder = [this](const QString&, const QString&) { return chosen; };
        g.alert = [this](const QString& message, bool, const QString&, const QString&) {
            alerts << message;
            return answer;
        };
        QMenuBar* bar = controller->browser()->mainWindow()->menuBar();
        // The preferences window is opened by triggering its menu action, found by object name,
        // the same way a user opens it.
        for (QAction* a : bar->findChildren<QAction*>())
            if (a->objectName() == "PreferencesMenu") a->trigger();
        prefs = PreferenceController::sharedInstance();
        // Returns null when no preferences window exists, which the tests assert against.
        return prefs ? prefs->generalPage() : nullptr;
    }
    // Reads the defaults file itself rather than the in-memory values, so a value only counts once
    // it has been written.
    Value defaultsOnDisk() const { return Plist::readFile(UserDefaults::standard().filePath()).value; }
    QAction* quitItem() const {
        return controller->browser()->menuNamed(QStringLiteral("AppName"))->findChild<QAction*>(QStringLiteral("QuitMarquetide"));
    }
    // Moves to `chosen` and waits for the move to end; answers whether it moved.
    bool move(GeneralController* page) {
        QSignalSpy ended(page, &GeneralController::libraryMoveEnded);
        page->changeLibraryLocationAction();
        // If nothing was signalled and the page is still Idle, the move was refused before it
        // started, for example by a duplicate-folder alert.
        if (ended.isEmpty() && page->moveState() == GeneralController::MoveState::Idle) return false;
        // Otherwise the move runs on, and the helper waits up to 20 seconds for it to end.
        if (ended.isEmpty() && !ended.wait(20000)) return false;
        // The first argument of the first libraryMoveEnded emission is the success flag.
        return ended.first().first().toBool();
    }

    // The user's edits on the page, each the way a user makes it.
    void editEverything(GeneralController* page) {
        // One click toggles each box, so every stored flag must come out as the opposite of the
        // starting value listed in expectEditsOnDisk.
        for (const char* box : {"mUseAutoUpdatBtn", "mSaveLastFrameBtn", "mFullscreenModeBtn", "mUpdateSystemSoundBtn",
                                "mAutoAddiTunesBtn"})
            QTest::mouseClick(static_cast<QAbstractButton*>(page->control(QLatin1String(box))), Qt::LeftButton);
        auto* seek = static_cast<QLineEdit*>(page->control("mSeekTimeField"));
        seek->selectAll();
        // The field filters keys as they are typed: the letter is dropped and "12" remains.
        QTest::keyClicks(seek, "12a");
        EXPECT_EQ(seek->text(), "12");
        // The step button adds one second to the typed value, giving 13.
        static_cast<QAbstractButton*>(page->control("mSeekIncreBtn"))->click();
        EXPECT_EQ(seek->text(), "13");
        auto* slider = static_cast<Slider*>(page->control("mDefaultSoundVolumeSlider"));
        slider->setDoubleValue(0.555);
        // Setting the value alone does not count as a user change; emitting action is what makes
        // the page read the slider.
        emit slider->action(slider);
        // 0.555 is shown as 55, not 56.
        EXPECT_EQ(static_cast<PrefsTextField*>(page->control("mDefaultSoundVolumeValueField"))->stringValue(), "55 %");
        chosen = home.file("Exports");
        QDir().mkpath(chosen);
        // The export button asks the chooser stub, which returns the Exports folder just created.
        static_cast<QAbstractButton*>(page->control("mExportPathBtn"))->click();
    }
    void expectEditsOnDisk() {
        const Value d = defaultsOnDisk();
        // The first values were: auto update off (set above), last frame on, full screen off,
        // system sound off, hand to the video player on.
        EXPECT_TRUE(d.value("ZTUSEAUTOUPDATE").toBool());
        EXPECT_FALSE(d.value("USELASTSAVEDFRAME").toBool());
        EXPECT_TRUE(d.value("MOVIEPLAYFULLSCREEN").toBool());
        EXPECT_TRUE(d.value("UPDATESYSTEMSOUND").toBool());
        EXPECT_FALSE(d.value("ZTAUTOADDITUNES").toBool());
        EXPECT_EQ(d.value("MOVIEDEFAULTSEEKTIME").toInt(), 13);
        EXPECT_NEAR(d.value("MOVIEDEFAULTVOLUME").toDouble(), 0.555, 1e-6);
        // The export folder is stored with the home folder abbreviated to a tilde.
        EXPECT_EQ(d.value("MOVIEEXPORTLOCATION").toString(), "~/Exports");
    }

    TempHome home;
    std::unique_ptr<AppController> controller;
    PreferenceController* prefs = nullptr;
    QString library, outsideMovie, chosen;
    QStringList alerts;
    QList<int> exits;
    int relaunches = 0;
    bool answer = true;
};

}  // namespace

// Pure text and filter rules, needing no window.
TEST(GeneralPrefsRules, TextsAndTheDigitFilter) {
    // Up to 60 the step is written as a number and a localized unit, singular only for 1; from 61
    // it is formatted as a duration instead.
    EXPECT_EQ(GeneralController::seekStepText(1), "1 " + ZTLocalizedString("Second"));
    EXPECT_EQ(GeneralController::seekStepText(2), "2 " + ZTLocalizedString("Seconds"));
    EXPECT_EQ(GeneralController::seekStepText(60), "60 " + ZTLocalizedString("Seconds"));
    EXPECT_EQ(GeneralController::seekStepText(61), ZTConvertSecsToString(61.0f));
    // 0.555 gives 55, not 56, while 0.29, whose product with 100 falls just below 29 in floating
    // point, still gives 29, so the percentage is neither rounded to nearest nor plainly
    // truncated.
    EXPECT_EQ(GeneralController::volumeText(0.555), "55 %");
    EXPECT_EQ(GeneralController::volumeText(1.0), "100 %");
    EXPECT_EQ(GeneralController::volumeText(0.29), "29 %");
    const QDateTime date(QDate(2026, 1, 5), QTime(15, 4), Qt::LocalTime);
    EXPECT_EQ(GeneralController::lastCheckText(date, QLocale::c()), "Monday, Jan 05, 2026 03:04 PM");
    // An invalid date gives an empty text.
    EXPECT_EQ(GeneralController::lastCheckText(QDateTime(), QLocale::c()), QString());

    // The arguments are the typed text, minimum 1, maximum, and fallback 7. Leading digits are
    // kept. Text with no digits gives the minimum, while an empty field gives the fallback. Values
    // above the maximum, including ones too large for an integer, become the maximum, and zero or
    // a sign gives the minimum.
    struct Case { QString typed; int max; QString shown; } cases[] = {
        {"12a", 900, "12"}, {"abc", 900, "1"}, {"", 900, "7"}, {"1000", 900, "900"}, {"0", 900, "1"},
        {"99999999999999999999", 900, "900"}, {"75", 60, "60"}, {"1a", 60, "1"}, {"60", 60, "60"},
        {"-5", 60, "1"}, {"+", 60, "1"}, {"4\xef\xbc\x95", 60, "4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DigitFilter::filteredText(QString::fromUtf8(c.typed.toUtf8()), 1, c.max, 7), c.shown) << c.typed.toStdString();
    // Overflowing input clamps to the maximum rather than wrapping.
    EXPECT_EQ(DigitFilter::valueOf("99999999999999999999", 1, 60), 60);
    // A minus sign or an empty string is not accepted as a number.
    EXPECT_FALSE(DigitFilter::checkSignedNumber("-1"));
    EXPECT_FALSE(DigitFilter::checkSignedNumber(""));
}

TEST_F(GeneralPrefsTest, EachControlReachesTheFileWhenTheWindowCloses) {
    GeneralController* page = start();
    ASSERT_NE(page, nullptr);
    // Before any edit, the page shows the library location abbreviated with a tilde.
    EXPECT_EQ(static_cast<PrefsTextField*>(page->control("mLibraryLocationField"))->stringValue(),
              StandardPaths::abbreviateWithTilde(library));
    editEverything(page);
    // Closing the window is the only step between the edits and the check on disk.
    prefs->close();
    expectEditsOnDisk();
}

TEST_F(GeneralPrefsTest, QuittingWithTheWindowOpenLosesNothing) {
    GeneralController* page = start();
    ASSERT_NE(page, nullptr);
    editEverything(page);
    // Typed but not otherwise confirmed: it is kept all the same.
    auto* seek = static_cast<QLineEdit*>(page->control("mSeekTimeField"));
    // Retyping "13" leaves it in the field without pressing Return or leaving the field; quitting
    // must still store it.
    seek->selectAll();
    QTest::keyClicks(seek, "13");
    quitItem()->trigger();
    // Quitting calls the exit stub exactly once, with status 0.
    ASSERT_EQ(exits, QList<int>{0});
    expectEditsOnDisk();
}

TEST_F(GeneralPrefsTest, CheckNowStampsTheDateOnlyWhenTheCheckWasAnswered) {
    GeneralController* page = start();
    const QDateTime old(QDate(2020, 2, 3), QTime(4, 5), Qt::UTC);
    UserDefaults::standard().setObject("ZTLATESTUPDATEDATE", Value(old));
    // The page is refreshed after the old date is stored, so its field shows that date before the
    // checks.
    page->readPreferences();
    auto* dateField = static_cast<PrefsTextField*>(page->control("mLastUpdateField"));
    const QString oldText = dateField->stringValue();
    auto* checkNow = static_cast<QAbstractButton*>(page->control("mCheckUpdateBtn"));

    // No address: the check by hand says it failed and the old date stays.
    UserDefaults::standard().setString(SettingsKey::ZTUPDATEADDRESS, QString());
    checkNow->click();
    // The button is disabled while a check runs, so its return to enabled marks the end of the
    // check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return checkNow->isEnabled(); }, 20000));
    EXPECT_EQ(UserDefaults::standard().objectForKey("ZTLATESTUPDATEDATE").toDate(), old);
    EXPECT_EQ(dateField->stringValue(), oldText);
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_EQ(alerts.last(), ZTLocalizedString("UpdateCheckFailed"));

    // Answered: the date is the check's, and the page shows it.
    LocalHttpServer server;
    // A local server answers with a plist holding a version, which counts as an answered check.
    server.setResponse("/v.plist", Plist::toXml(Value::dict({{"version", Value(QStringLiteral("0.0.1"))}})));
    UserDefaults::standard().setString(SettingsKey::ZTUPDATEADDRESS, server.baseUrl().toString() + "/v.plist");
    checkNow->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return checkNow->isEnabled(); }, 20000));
    const QDateTime stamped = UserDefaults::standard().objectForKey("ZTLATESTUPDATEDATE").toDate();
    EXPECT_GT(stamped, old);
    // The field shows the new date formatted for the current locale.
    EXPECT_EQ(dateField->stringValue(), GeneralController::lastCheckText(stamped, QLocale()));
}

TEST_F(GeneralPrefsTest, MovingTheLibraryRewritesEveryPathAndKeepsEveryFile) {
    GeneralController* page = start();
    const QMap<QString, QByteArray> before = checksums(library);
    const QString destination = home.file("Elsewhere/Disk");
    QDir().mkpath(destination);
    // A spelling of the destination with "/./" and a trailing slash must be treated as the plain
    // folder, not refused.
    chosen = destination + "/./";  // another spelling of the same folder
    ASSERT_TRUE(move(page)) << alerts.join("; ").toStdString();
    // The library folder keeps its own name inside the destination.
    const QString moved = destination + "/" + QFileInfo(library).fileName();

    // The progress window waits for Relaunch, the only way on.
    EXPECT_EQ(page->moveState(), GeneralController::MoveState::Completed);
    EXPECT_TRUE(page->progressWindow()->isVisible());
    // Once completed, the progress window stays open and only the Relaunch button leads on.
    EXPECT_TRUE(page->control("mLibraryLocationUpdateBtn")->isEnabled());
    // Its status line is shown whole, not cut short.
    auto* status = page->progressWindow()->findChild<PrefsTextField*>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->stringValue(), ZTLocalizedString("UpdatingCompleted"));
    // shownText equals the full string, so the status line is not elided.
    EXPECT_EQ(status->shownText(), status->stringValue());
    page->progressWindow()->reject();
    // Rejecting, as Escape would, does not close the window.
    EXPECT_TRUE(page->progressWindow()->isVisible());

    // The lambda lists whatever remains of the old library, only to make a failure message
    // readable.
    EXPECT_FALSE(QFileInfo::exists(library)) << [&] { QStringList l; QDirIterator it(library, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); while (it.hasNext()) l << it.next(); return l.join(" ").toStdString(); }();
    EXPECT_EQ(QDir(destination).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QFileInfo(library).fileName()});
    QMap<QString, QByteArray> after = checksums(moved);
    QMap<QString, QByteArray> expected = before;
    // The library file's stored paths are rewritten by the move, so it is the one file left out of
    // the byte comparison.
    const QString libraryFile = "/" + LibraryMove::libraryFileName();
    after.remove(libraryFile);
    expected.remove(libraryFile);
    EXPECT_EQ(after, expected);

    EXPECT_EQ(defaultsOnDisk().value(SettingsKey::ArchivePath).toString(), StandardPaths::abbreviateWithTilde(moved));
    const Value file = Plist::readFile(moved + libraryFile).value;
    // The library file's own archive path now points into the moved folder's Data.
    EXPECT_EQ(file.value("Archive Path").toString(), StandardPaths::abbreviateWithTilde(moved + "/Data"));
    for (const char* id : {"M1", "M2"}) {
        const Value record = file.value("MasterList").value(QLatin1String(id));
        for (const char* key : {"ProjectPath", "ThumbPath"}) {
            const QString path = StandardPaths::expandTilde(record.value(QLatin1String(key)).toString());
            // Each project and thumbnail path must both point into the moved Data folder and exist
            // there.
            EXPECT_TRUE(path.startsWith(moved + "/Data/")) << key << " " << path.toStdString();
            EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        }
        EXPECT_EQ(StandardPaths::expandTilde(record.value("MoviePath").toString()), outsideMovie);  // outside: unchanged
    }

    // Quitting now must not write the stale library anywhere.
    const QByteArray movedBytes = [&] { QFile f(moved + libraryFile); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    quitItem()->trigger();
    EXPECT_FALSE(QFileInfo::exists(library));
    QFile f(moved + libraryFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), movedBytes);
}

TEST_F(GeneralPrefsTest, RelaunchButtonRelaunchesAfterTheMove) {
    GeneralController* page = start();
    chosen = home.file("Elsewhere");
    QDir().mkpath(chosen);
    ASSERT_TRUE(move(page));
    // The Relaunch button starts the relaunch waiter once and then exits with status 0.
    static_cast<QAbstractButton*>(page->control("mLibraryLocationUpdateBtn"))->click();
    EXPECT_EQ(relaunches, 1) << alerts.join("; ").toStdString();
    EXPECT_EQ(exits, QList<int>{0});
}

TEST_F(GeneralPrefsTest, RefusedAndFailedMovesLeaveBothTreesUnchanged) {
    GeneralController* page = start();
    const QMap<QString, QByteArray> before = checksums(library);
    // The master list is kept to check, after the failed copy, that the records were not altered
    // even if the file was rewritten.
    const Value masterBefore = Plist::readFile(ZTCurrentWorkingPath()).value.value("MasterList");
    const QString parent = QFileInfo(library).absolutePath();
    // The link points at the library's parent folder, so choosing it means choosing the folder
    // that already holds the library.
    const QString link = home.file("LinkToDocuments");
    ASSERT_TRUE(QFile::link(parent, link));
    const QString holder = home.file("Holder");
    QDir().mkpath(holder);
    // The holder already has a folder named like the library, which triggers the replace question.
    writeFile(holder + "/" + QFileInfo(library).fileName() + "/keep.txt", "keep");
    // Nothing can be written below /proc, whoever runs the test.
    const QString unwritable = geteuid() == 0 ? QStringLiteral("/proc") : home.file("ReadOnly");
    if (geteuid() != 0) {
        QDir().mkpath(unwritable);
        ::chmod(unwritable.toLocal8Bit().constData(), 0555);
    }
    // Each case gives the chosen folder, the start of the expected alert (empty when the text is
    // not checked) and the answer to any question.
    struct Case { QString what, folder; QString alertStart; bool answer; } cases[] = {
        {"the same folder through a symlink", link, ZTLocalizedString("DupLibraryErrMsg"), true},
        {"the same folder with a trailing slash", parent + "/", ZTLocalizedString("DupLibraryErrMsg"), true},
        {"a folder inside the library", ZTArchiveDataPath(), ZTLocalizedString("LibraryInsideErrMsg"), true},
        {"the library itself", library, ZTLocalizedString("LibraryInsideErrMsg"), true},
        {"a folder that is gone", home.file("Unplugged"), ZTLocalizedString("LibraryDestinationMissing").section("%1", 0, 0), true},
        {"an unwritable folder", unwritable, QString(), true},
        {"replacing refused", holder, ZTLocalizedString("ReplaceLibraryMsg").section("%1", 0, 0), false},
    };
    // Taken after keep.txt is written, so a refused replace must leave that file as it is.
    const QMap<QString, QByteArray> holderBefore = checksums(holder);
    for (const Case& c : cases) {
        alerts.clear();
        chosen = c.folder;
        answer = c.answer;
        // Every case must fail, raise at least one alert, leave the page Idle with no progress
        // window, and leave the library, the holder and the stored archive path exactly as they
        // were.
        EXPECT_FALSE(move(page)) << c.what.toStdString();
        ASSERT_FALSE(alerts.isEmpty()) << c.what.toStdString();
        if (!c.alertStart.isEmpty()) EXPECT_TRUE(alerts.first().startsWith(c.alertStart)) << c.what.toStdString();
        EXPECT_EQ(page->moveState(), GeneralController::MoveState::Idle);
        EXPECT_FALSE(page->progressWindow()->isVisible()) << c.what.toStdString();
        EXPECT_EQ(checksums(library), before) << c.what.toStdString();
        EXPECT_EQ(checksums(holder), holderBefore) << c.what.toStdString();
        EXPECT_EQ(StandardPaths::expandTilde(UserDefaults::standard().stringForKey(SettingsKey::ArchivePath)), library);
    }
    // The parent still holds only the library, so none of the refused cases left a folder beside
    // it.
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);

    // A copy that fails half way (a pipe cannot be copied) leaves no partial copy behind.
    const QString fifo = ZTArchiveDataPath() + "/pipe";
    // A FIFO cannot be copied, so the copy fails part way through.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString target = home.file("Target");
    QDir().mkpath(target);
    chosen = target;
    alerts.clear();
    EXPECT_FALSE(move(page));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().startsWith(ZTLocalizedString("LibraryMoveFailed").section("%1", 0, 0)));
    // The part already copied is removed, leaving the target empty.
    EXPECT_TRUE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // The library was saved before the copy began: its file may be written again, with the same records.
    QMap<QString, QByteArray> now = checksums(library);
    QMap<QString, QByteArray> then = before;
    now.remove("/" + LibraryMove::libraryFileName());
    then.remove("/" + LibraryMove::libraryFileName());
    EXPECT_EQ(now, then);
    EXPECT_EQ(Plist::readFile(ZTCurrentWorkingPath()).value.value("MasterList"), masterBefore);
    // Restores write permission so the temporary home can be removed.
    if (geteuid() != 0) ::chmod(unwritable.toLocal8Bit().constData(), 0755);
}

// Moving the library onto a disk without room for it says the disk is full (the
// standard library's copy reports "Input/output error"), whether the library is
// larger than the room left or only its files' blocks do not fit; nothing stays on
// the disk either way.
TEST(LibraryMoveRules, ADiskWithoutRoomIsSaidToBeFull) {
    TempHome home;
    const QString small = home.file("Small");
    QDir().mkpath(small);
    // Mounting a 512 KiB tmpfs needs privilege; without it the test is skipped rather than failed.
    if (mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=512k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    // The detach runs when the scope ends, including on an early return from a failed ASSERT
    // inside the loop.
    struct Unmount {
        QByteArray where;
        ~Unmount() { umount2(where.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(small)};
    struct Case {
        const char* name;
        int bigFileBytes;
        int smallFiles;  // one byte each, a block each on the disk
    } cases[] = {
        {"larger than the room left", 800 * 1024, 0},
        {"its bytes fit, its blocks do not", 300 * 1024, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own library path, keyed by its file count, so the first case's files
        // do not carry into the second.
        const QString library = home.file(QStringLiteral("Libraries/%1/Marquetide").arg(c.smallFiles));
        QDir().mkpath(library + "/Data");
        ASSERT_TRUE(Plist::writeFile(library + "/" + LibraryMove::libraryFileName(), ZTDefaultXML()));
        writeFile(library + "/Data/big.jpg", QByteArray(c.bigFileBytes, 'x'));
        for (int i = 0; i < c.smallFiles; ++i) writeFile(library + QStringLiteral("/Data/%1.plist").arg(i), "x");
        const LibraryMove::Plan plan = LibraryMove::plan(library, small);
        // The plan does not refuse for lack of space; the shortage only shows when the copy runs.
        ASSERT_EQ(plan.refusal, LibraryMove::Refusal::None);
        const LibraryMove::Result r = LibraryMove::copyLibrary(plan, false);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains("the disk is full")) << r.error.toStdString();
        EXPECT_FALSE(r.error.contains("Input/output")) << r.error.toStdString();
        // Whatever was copied before the disk filled is removed from the small disk, and the
        // source library is left in place.
        EXPECT_TRUE(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_TRUE(QFile::exists(library + "/Data/big.jpg"));
    }
}

TEST_F(GeneralPrefsTest, ReplacingAnExistingFolderOfTheSameName) {
    GeneralController* page = start();
    const QString holder = home.file("Holder");
    // An unrelated folder with the library's name already exists in the holder.
    const QString existing = holder + "/" + QFileInfo(library).fileName();
    writeFile(existing + "/old.txt", "old");
    chosen = holder;
    // Answering yes to the replace question lets the move remove the old folder's contents.
    answer = true;
    ASSERT_TRUE(move(page)) << alerts.join("; ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(existing + "/old.txt"));
    EXPECT_TRUE(QFileInfo::exists(existing + "/" + LibraryMove::libraryFileName()));
    // The holder ends up with a single entry, the moved library, and the old location is gone.
    EXPECT_EQ(QDir(holder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(library));
}

// ---- the Subtitle page ---------------------------------------------------------------

namespace {
using SubtitlePrefsTest = GeneralPrefsTest;

// Selects the third tab and asks the tab view to bring it up before the subtitle page is fetched.
SubtitlePrefsController* subtitlePage(PreferenceController* prefs) {
    PrefsTabView* tabs = prefs->tabView();
    tabs->setSelectedTab(2);
    tabs->updateActiveView();
    return prefs->subtitlePage();
}

// The user's edits on the page.
void editSubtitles(SubtitlePrefsController* page) {
    // The font chooser is a static hook; it returns a fixed face at 48 points and is reset at the
    // end of each test that sets it.
    SubtitlePrefsController::fontChooser() = [](const QFont&, QWidget*) {
        return std::optional<QFont>(ZTFontWithName("DejaVuSans-Bold", 48.0));
    };
    // The color chooser answers by the current color: the white font color becomes yellow and the
    // shadow color becomes half-transparent blue.
    PrefsColorWell::chooser() = [](const QColor& current, QWidget*) {
        return current == QColor(Qt::white) ? QColor(255, 255, 0) : QColor(0, 0, 255, 128);
    };
    static_cast<QAbstractButton*>(page->control("mChangeFontBtn"))->click();
    static_cast<QAbstractButton*>(page->control("mSubtitleColorWell"))->click();
    static_cast<QAbstractButton*>(page->control("mSubtitleShadowColorWell"))->click();
    for (auto [name, value] : {std::pair{"mSubtitleShadowOffsetSlider", 2.5}, {"mSubtitleBlurSlider", 7.0}, {"mSubtitleMarginSlider", 20.0}}) {
        auto* slider = static_cast<Slider*>(page->control(QLatin1String(name)));
        slider->setDoubleValue(value);
        emit slider->action(slider);
    }
    // The blur field shows one decimal place.
    EXPECT_EQ(static_cast<PrefsTextField*>(page->control("mSubtitleBlurField"))->stringValue(), "7.0");
    auto* align = static_cast<PopUpButton*>(page->control("mAlignPopup"));
    align->selectItemAtIndex(0);
    // The first alignment item is stored as -1, as expectSubtitleEditsOnDisk checks.
    emit align->action(align);
    auto* lang = static_cast<PopUpButton*>(page->control("mLangPopup"));
    lang->selectItemAtIndex(2);
    emit lang->action(lang);
    auto* duration = static_cast<QLineEdit*>(page->control("mSubtitleDefaultDurationField"));
    duration->selectAll();
    // 75 is above the 60-second maximum, so the field shows 60.
    QTest::keyClicks(duration, "75");
    EXPECT_EQ(duration->text(), "60");
}

void expectSubtitleEditsOnDisk(const Value& d) {
    EXPECT_EQ(d.value("ZTSUBTITLEFONT").toString(), "DejaVuSans-Bold");
    EXPECT_EQ(d.value("ZTSUBTITLEFONTSIZE").toDouble(), 48.0);
    // Colors are stored as keyed-archive data and decoded here; an undecodable value compares as
    // an invalid color.
    EXPECT_EQ(KeyedArchive::unarchiveColor(d.value("ZTSUBTITLEFONTCOLOR").toData()).value_or(QColor()), QColor(255, 255, 0));
    EXPECT_EQ(KeyedArchive::unarchiveColor(d.value("ZTSUBTITLESHADOWCLR").toData()).value_or(QColor()), QColor(0, 0, 255, 128));
    EXPECT_NEAR(d.value("ZTSUBTITLEOFFSET").toDouble(), 2.5, 1e-6);
    EXPECT_NEAR(d.value("ZTSUBTITLEBLUR").toDouble(), 7.0, 1e-6);
    EXPECT_NEAR(d.value("ZTSUBTITLEMARGINY").toDouble(), 20.0, 1e-6);
    EXPECT_EQ(d.value("ZTSUBTITLEALIGNMENT").toInt(), -1);
    EXPECT_EQ(d.value("ZTSUBTITLELANG").toString(), ZTDefaultCountryList().at(2));
    EXPECT_EQ(d.value("ZTSUBTITLEDURATION").toInt(), 60);
}
}  // namespace

TEST_F(SubtitlePrefsTest, EachControlReachesTheFileWhenTheWindowClosesAndTheNextOpeningShowsIt) {
    start();
    SubtitlePrefsController* page = subtitlePage(prefs);
    int told = 0;
    NotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(ZTNotification::UpdateSubtitleAttribute),
                                                    [&told](const Notification&) { ++told; });
    editSubtitles(page);
    // Stored at 48 points, previewed at no more than 36.
    EXPECT_EQ(SubtitleAttributes::fontSize(*SubtitleAttributes::font(page->preview()->fontAttributes())), 36.0);
    // The subtitle-attribute notification is posted only when the window closes, and then exactly
    // once.
    EXPECT_EQ(told, 0);
    prefs->close();
    EXPECT_EQ(told, 1);
    NotificationCenter::defaultCenter().removeObserver(this);
    expectSubtitleEditsOnDisk(defaultsOnDisk());
    // Deleting the closed window makes the next opening build a new page that reads the values
    // from the defaults.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    controller->browser()->openPreferencesAction();
    page = subtitlePage(PreferenceController::sharedInstance());
    EXPECT_EQ(static_cast<PopUpButton*>(page->control("mAlignPopup"))->indexOfSelectedItem(), 0);
    // The font field shows the stored face and size as "name - 48pt".
    EXPECT_EQ(static_cast<PrefsTextField*>(page->control("mFontField"))->stringValue(), "DejaVuSans-Bold - 48pt");
    // The static choosers are cleared so that they do not carry into later tests.
    SubtitlePrefsController::fontChooser() = nullptr;
    PrefsColorWell::chooser() = nullptr;
}

TEST_F(SubtitlePrefsTest, QuittingWithTheWindowOpenLosesNothing) {
    start();
    editSubtitles(subtitlePage(prefs));
    quitItem()->trigger();
    ASSERT_EQ(exits, QList<int>{0});
    expectSubtitleEditsOnDisk(defaultsOnDisk());
    SubtitlePrefsController::fontChooser() = nullptr;
    PrefsColorWell::chooser() = nullptr;
}

TEST_F(SubtitlePrefsTest, OpeningAndClosingKeepsWhatTheListsDoNotHold) {
    UserDefaults& d = UserDefaults::standard();
    AppController::initialize();
    // The first case's language and encoding match no list entry and must be stored back
    // unchanged. The second case's language matches an entry apart from letter case and comes back
    // in the list's spelling, while the encoding comes back as UTF-8.
    struct Case { QString lang, encoding, savedLang, savedEncoding; } cases[] = {
        {"Klingon", "x-unknown-charset", "Klingon", "x-unknown-charset"},  // nothing matches: kept as stored
        {ZTDefaultCountryList().at(1).toUpper(), "utf-8", ZTDefaultCountryList().at(1), "UTF-8"},  // case ignored
    };
    start();
    // The first window is closed and deleted so that each case opens a fresh page over the values
    // just set.
    prefs->close();  // opened fresh below, over the values set
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const Case& c : cases) {
        d.setString("ZTSUBTITLELANG", c.lang);
        d.setString("ZTSUBTITLEENCODING", c.encoding);
        controller->browser()->openPreferencesAction();
        PreferenceController* window = PreferenceController::sharedInstance();
        SubtitlePrefsController* page = subtitlePage(window);
        // A language is selected in the popup only when it matches a list entry.
        EXPECT_EQ(static_cast<PopUpButton*>(page->control("mLangPopup"))->indexOfSelectedItem() >= 0, c.lang != "Klingon");
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const Value saved = defaultsOnDisk();
        EXPECT_EQ(saved.value("ZTSUBTITLELANG").toString(), c.savedLang);
        EXPECT_EQ(saved.value("ZTSUBTITLEENCODING").toString(), c.savedEncoding);
        // The seeded face is not installed here; opening the page does not replace it.
        EXPECT_EQ(saved.value("ZTSUBTITLEFONT").toString(), "HelveticaNeue-Bold");
        EXPECT_EQ(KeyedArchive::unarchiveColor(saved.value("ZTSUBTITLEFONTCOLOR").toData()).value_or(QColor()), QColor(Qt::white));
    }
}
