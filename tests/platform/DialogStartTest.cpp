// Where a file panel starts: in the folder it names once that folder's drive has
// answered, in the home folder when the drive does not answer (a share asleep), and
// the window goes on meanwhile.
#include "platform/DialogStart.h"
#include "tests/support/GuiWatchdog.h"
#include "tests/support/SleepyMount.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(DialogStart, StartsInTheFolderOnlyOnceItsDriveAnswered) {
    QTemporaryDir source, mountPoint;
    ASSERT_TRUE(QDir().mkpath(source.filePath("Films")));
    SleepyMount drive(source.path(), mountPoint.path());
    if (!drive.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << drive.error();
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
        EXPECT_EQ(DialogStart::folder(c.wanted, 500ms), c.start);
        EXPECT_LT(dog.longestPause(), 1000ms);
    }
    drive.wake();
}
