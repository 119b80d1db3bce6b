// Where a file panel starts: in the folder it names once that folder's drive has
// answered, in the home folder when the drive does not answer (a share asleep), and
// the window goes on meanwhile; and what Qt's panels remember of such a drive.
#include "platform/DialogStart.h"
#include "tests/support/GuiWatchdog.h"
#include "tests/support/SleepyMount.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

using namespace std::chrono_literals;

TEST(DialogStart, StartsInTheFolderOnlyOnceItsDriveAnswered) {
    QTemporaryDir source, mountPoint;
    ASSERT_TRUE(QDir().mkpath(source.filePath("Films")));
    SleepyMount drive(source.path(), mountPoint.path());
    if (!drive.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << drive.error();
    drive.watchThread(::gettid());
    GuiWatchdog dog("DialogStart");
    dog.onHeld(4s, [&drive] { drive.wake(); });
    const QString films = mountPoint.filePath("Films"), gone = mountPoint.filePath("Gone");

    struct Case {
        const char* what;
        QString wanted;
        bool asleep;
        QString start;
    };
    const Case cases[] = {
        {"a folder of a drive that answers", films, false, films},
        {"a folder the drive says is not there: the panel finds its way", gone, false, gone},
        {"no folder: the panel's own choice", QString(), false, QString()},
        {"a folder of a drive asleep", films, true, QDir::homePath()},
        {"a folder of a drive still asleep", films, true, QDir::homePath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asleep) drive.sleep();
        else drive.wake();
        dog.resetPauses();
        const int asked = drive.watchedRequests();
        EXPECT_EQ(DialogStart::folder(c.wanted, 500ms), c.start);
        // The wait is the 500 ms asked for; a hold is let go at 4 s: a pause near that is
        // one, not a slow machine.
        EXPECT_LT(dog.longestPause(), 3000ms);
        // Only the drive's own workers wait on it: the window's thread asked it nothing.
        EXPECT_EQ(drive.watchedRequests(), asked) << "the main thread asked, first: " << drive.firstWatchedRequest();
    }
    drive.wake();
}

namespace {
// What Qt's panels remember, in a home of the test's own, and a drive mounted beside it with
// a folder Films; a held window lets the drive wake after 4 s.
class DialogStartRemembered : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt keeps the settings' folder it found at their first use in the process, perhaps
        // before this home was made.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.file(QStringLiteral(".config")));
        ASSERT_TRUE(QDir().mkpath(source.filePath("Films")));
        drive = std::make_unique<SleepyMount>(source.path(), mountPoint.path());
        if (!drive->mounted()) GTEST_SKIP() << "no file system can be mounted here: " << drive->error();
        drive->watchThread(::gettid());
        dog.onHeld(4s, [this] { drive->wake(); });
    }
    void TearDown() override {
        if (drive) drive->wake();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configBefore);
    }

    const QString configBefore = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    TempHome home;
    QTemporaryDir source, mountPoint;
    const QString films = QUrl::fromLocalFile(mountPoint.filePath("Films")).toString();
    const QString homeUrl = QUrl::fromLocalFile(home.path()).toString();
    std::unique_ptr<SleepyMount> drive;
    GuiWatchdog dog{"DialogStart"};  // before the drive goes
};
}  // namespace

// Qt's panels go first to the folder they remember and read their history's folders, on
// the window's thread: those of a drive that does not answer are forgotten before a panel
// is made, the others kept.
TEST_F(DialogStartRemembered, ForgetsWhatQtsPanelsRememberOfADriveThatDoesNotAnswer) {
    const auto remember = [&] {
        QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
        qt.setValue(QStringLiteral("FileDialog/lastVisited"), films);
        qt.setValue(QStringLiteral("FileDialog/history"), QStringList{films, homeUrl});
    };
    const auto remembered = [] {
        const QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
        return QStringList{qt.value(QStringLiteral("FileDialog/lastVisited")).toString()} +
               qt.value(QStringLiteral("FileDialog/history")).toStringList();
    };
    {
        SCOPED_TRACE("the drive answers");
        remember();
        EXPECT_EQ(DialogStart::folder(home.path(), 500ms), home.path());
        EXPECT_EQ(remembered(), (QStringList{films, films, homeUrl}));
    }
    {
        SCOPED_TRACE("the drive sleeps");
        remember();
        drive->sleep();
        dog.resetPauses();
        const int asked = drive->watchedRequests();
        EXPECT_EQ(DialogStart::folder(home.path(), 500ms), home.path());
        // The window's thread asked the sleeping drive nothing, however fast the machine.
        EXPECT_EQ(drive->watchedRequests(), asked) << "the main thread asked, first: " << drive->firstWatchedRequest();
        // A hold is let go at 4 s: a pause near that is one, not a slow machine.
        EXPECT_LT(dog.longestPause(), 3000ms);
        EXPECT_EQ(remembered(), (QStringList{QString(), homeUrl}));
    }
}

// The sidebar's shortcuts are the user's, and other Qt programs show them too: one whose
// drive does not answer is kept out of the settings only while a panel is made (Qt looks
// each one up there), and is put back where it was; after Qt's own save as a panel goes
// (which writes the shortcuts it showed), only if the settings still held it just before.
TEST_F(DialogStartRemembered, KeepsAShortcutOfADriveThatDoesNotAnswerOutOfAPanelOnlyAndPutsItBack) {
    const QString other = QStringLiteral("sftp://server/films");
    const QStringList shortcuts{homeUrl, films, other};
    const auto write = [](const QStringList& urls) {
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).setValue(QStringLiteral("FileDialog/shortcuts"), urls);
    };
    {
        SCOPED_TRACE("the drive answers");
        write(shortcuts);
        const DialogStart::Start start = DialogStart::start(home.path(), 500ms);
        EXPECT_EQ(start.folder, home.path());
        EXPECT_TRUE(start.keptOut.isEmpty());
        EXPECT_EQ(DialogStart::shortcuts(), shortcuts);
    }
    drive->sleep();
    dog.resetPauses();
    const int asked = drive->watchedRequests();
    const DialogStart::Start start = DialogStart::start(home.path(), 500ms);
    EXPECT_EQ(drive->watchedRequests(), asked) << "the main thread asked, first: " << drive->firstWatchedRequest();
    EXPECT_LT(dog.longestPause(), 3000ms);
    EXPECT_EQ(start.keptOut, QStringList{films});
    EXPECT_EQ(DialogStart::shortcuts(), (QStringList{homeUrl, other})) << "as the panel is made";
    DialogStart::putBack(start);
    EXPECT_EQ(DialogStart::shortcuts(), shortcuts) << "once it is made";
    // Qt's save as the panel goes: the shortcuts it showed, one of them taken away there.
    const QStringList held = DialogStart::shortcuts();
    write({other});
    DialogStart::putBack(start, held);
    EXPECT_EQ(DialogStart::shortcuts(), (QStringList{films, other})) << "after the panel's save";
    // Taken away meanwhile by another panel, which showed it: it stays away.
    write({homeUrl, other});
    const QStringList heldThen = DialogStart::shortcuts();
    write({other});
    DialogStart::putBack(start, heldThen);
    EXPECT_EQ(DialogStart::shortcuts(), QStringList{other}) << "taken away in another panel";
    // DialogStart::folder alone leaves the shortcuts as they are.
    write(shortcuts);
    EXPECT_EQ(DialogStart::folder(home.path(), 500ms), home.path());
    EXPECT_EQ(DialogStart::shortcuts(), shortcuts);
}
