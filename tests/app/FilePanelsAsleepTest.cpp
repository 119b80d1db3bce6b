// File panels beside a share mounted in the home folder (~/NAS) that falls asleep, as a
// user meets them in the real main window: Import Movies' panels start at home, where the
// share's mount point is one of the entries Qt's look-up thread asks about; and a panel
// that once showed a folder of the share is followed by panels that Qt would start there
// first. The window keeps answering as each panel opens and as it closes.
#include "tests/app/LibraryWindowFixture.h"

#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"
#include "library/windows/ImportManager.h"
#include "platform/FilePanel.h"
#include "platform/FolderWatch.h"
#include "platform/Workers.h"
#include "tests/support/GuiWatchdog.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/SleepyMount.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <sys/syscall.h>

using namespace std::chrono_literals;

namespace {

class FilePanelsAsleep : public LibraryWindowTest {
protected:
    // A held window is let go (the share woken) after this.
    static constexpr std::chrono::milliseconds kReleaseAfter{4000};
    // A pause this long is a hold the release ended, not a slow machine.
    static constexpr std::chrono::milliseconds kHeld{3000};

    void SetUp() override
    {
        // A folder in Films: the folder panel lists folders only.
        ASSERT_TRUE(QDir().mkpath(disk.filePath(QStringLiteral("Films/Series"))));
        QFile movie(disk.filePath(QStringLiteral("Films/Far.mov")));
        ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
        movie.close();
        nas = home.file(QStringLiteral("NAS"));
        ASSERT_TRUE(QDir().mkpath(nas));
        drive = std::make_unique<SleepyMount>(disk.path(), nas);
        if (!drive->mounted())
            GTEST_SKIP() << "no file system can be mounted here: " << drive->error();
        // The share counts what the window's thread asks it while it sleeps.
        drive->watchThread(::gettid());
        Value lib = newLibrary();
        lib["Library"].append(node(QStringLiteral("P"), int(NodeType::Project), QStringLiteral("Project"), {}));
        lib["Library"].append(node(QStringLiteral("F"), int(NodeType::Folder), QStringLiteral("Folder"), {}));
        dog = std::make_unique<GuiWatchdog>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        dog->onHeld(kReleaseAfter, [this] { drive->wake(); });
        openWindow(lib);
    }
    void TearDown() override
    {
        if (drive) {
            drive->wake();
            // Whatever waited on the share comes back before the share goes.
            EXPECT_TRUE(waitFor([] { return Workers::waitForAll(0ms) == 0; }, 60000));
        }
        LibraryWindowTest::TearDown();
        // The watchdog first: its thread may wake the share until it is gone.
        dog.reset();
        drive.reset();
        QDir().rmdir(nas);
    }

    // When a panel is answered.
    enum class Answer {
        OnceListed,      // it has listed its folder
        OnceShareAsked,  // a question to the sleeping share waits (the panel's look-up thread's),
                         // or after a minute without one
    };
    // Opens Import Movies on node `id`, answers its panel at `when` with `choose` (Cancel
    // when none), and answers the folder the panel showed. `pauseUntilShown` is the main
    // thread's longest pause until the panel was up.
    QString importPanel(const QString& id, Answer when, const std::function<void(QFileDialog*)>& choose = {})
    {
        pauseUntilShown = std::chrono::milliseconds::max();
        ds->selectItem(ds->nodeWithID(id));
        QString shown;
        QElapsedTimer clock;
        clock.start();
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!panel || !shown.isEmpty())
                return;
            if (when == Answer::OnceListed) {
                auto* model = panel->findChild<QFileSystemModel*>();
                if (!model || model->rowCount(model->index(panel->directory().absolutePath())) == 0)
                    return;
            } else if (!drive->waitForHeldRequest(0) && clock.elapsed() < 60000) {
                return;
            }
            shown = panel->directory().absolutePath();
            pauseUntilShown = dog->longestPause();
            if (choose)
                choose(panel);
            else
                panel->reject();
        });
        answer.start();
        browser->importManager()->importAction();
        return shown;
    }

    // Puts the share to sleep and opens Import Movies' panel on node `id`, at home where
    // ~/NAS is an entry, and cancels it once its look-up thread waits on the share (on a
    // busy machine it may not have got there yet when the panel is up). The window's thread must ask the sleeping share nothing: that fails
    // a held window whatever the machine's speed, where the pause tells a hold only near
    // the release.
    QString importPanelAsleep(const QString& id, const std::function<void(QFileDialog*)>& choose = {})
    {
        const int asked = drive->watchedRequests();
        drive->sleep();
        dog->resetPauses();
        const QString shown = importPanel(id, Answer::OnceShareAsked, choose);
        EXPECT_EQ(drive->watchedRequests(), asked)
            << "the main thread asked the sleeping share, first: " << drive->firstWatchedRequest();
        return shown;
    }

    QTemporaryDir disk;  // the share's own disk
    QString nas;         // where the share is mounted: ~/NAS
    std::unique_ptr<SleepyMount> drive;
    std::unique_ptr<GuiWatchdog> dog;
    std::chrono::milliseconds pauseUntilShown{};
};

struct Panel {
    const char* what;
    const char* node;
};
const Panel kImportPanels[] = {
    {"the files panel of a project", "P"},
    {"the folder panel of a folder", "F"},
};

}  // namespace

// The last import folder is on the share, asleep: the panel opens at home, where ~/NAS is
// one of the entries, and closes, without holding the window.
TEST_F(FilePanelsAsleep, APanelAtHomeOpensAndClosesWhileTheShareInItSleeps)
{
    UserDefaults::standard().setString(SettingsKey::MOVIEIMPORTLOCATION, QStringLiteral("~/NAS/Films"));
    for (const Panel& p : kImportPanels) {
        SCOPED_TRACE(p.what);
        const QString shown = importPanelAsleep(QString::fromLatin1(p.node));
        EXPECT_EQ(QFileInfo(shown).canonicalFilePath(), QFileInfo(home.path()).canonicalFilePath());
        EXPECT_LT(dog->longestPause(), kHeld);
        // Its look-up thread waits on ~/NAS: the panel is set aside, counted for the quit,
        // and goes once the share answers.
        EXPECT_EQ(FilePanel::setAside(), 1);
        EXPECT_GE(Workers::waitForAll(0ms), 1);
        drive->wake();
        EXPECT_TRUE(waitFor([] { return FilePanel::setAside() == 0; }, 60000));
    }
}

// A panel showed a folder of the share while it answered; the share falls asleep; the
// next panel opens (at home) and closes without holding the window.
TEST_F(FilePanelsAsleep, APanelAfterOneThatShowedTheShareOpensWhileTheShareSleeps)
{
    const QString films = nas + QStringLiteral("/Films");
    for (const Panel& p : kImportPanels) {
        SCOPED_TRACE(p.what);
        UserDefaults::standard().setString(SettingsKey::MOVIEIMPORTLOCATION, QStringLiteral("~/NAS/Films"));
        drive->wake();
        // Every question the sleeping share held has had its answer.
        ASSERT_TRUE(waitFor([] { return Workers::waitForAll(0ms) == 0; }, 60000));
        EXPECT_EQ(importPanel(QString::fromLatin1(p.node), Answer::OnceListed), films);
        const QString shown = importPanelAsleep(QString::fromLatin1(p.node));
        EXPECT_EQ(QFileInfo(shown).canonicalFilePath(), QFileInfo(home.path()).canonicalFilePath());
        EXPECT_LT(pauseUntilShown, kHeld) << "as the panel was made";
        EXPECT_LT(dog->longestPause(), kHeld);
    }
}

// The user keeps a shortcut to a folder of the share in the panels' sidebar (Qt's settings,
// which other Qt programs read too), and a panel closed since (its sidebar's width saved:
// Qt then looks the shortcuts up as the next panel is made). The share asleep, each panel
// opens and closes without the window's thread asking the share anything, and the shortcut
// stays where it was in the settings, also once the panel has gone (Qt writes the shortcuts
// it shows as it goes).
TEST_F(FilePanelsAsleep, ASidebarShortcutToTheSleepingShareIsNotLookedUpAndStays)
{
    UserDefaults::standard().setString(SettingsKey::MOVIEIMPORTLOCATION, home.path());
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("Movies"))));
    const QStringList shortcuts{QUrl::fromLocalFile(home.path()).toString(),
                                QUrl::fromLocalFile(nas + QStringLiteral("/Films")).toString(),
                                QUrl::fromLocalFile(home.file(QStringLiteral("Movies"))).toString()};
    // As text, for a readable failure.
    const auto kept = [] {
        const QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
        return qt.value(QStringLiteral("FileDialog/shortcuts")).toStringList().join(QLatin1Char(' ')).toStdString();
    };
    {
        QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
        qt.setValue(QStringLiteral("FileDialog/shortcuts"), shortcuts);
        qt.setValue(QStringLiteral("FileDialog/sidebarWidth"), 140);
    }
    for (const Panel& p : kImportPanels) {
        SCOPED_TRACE(p.what);
        importPanelAsleep(QString::fromLatin1(p.node));
        EXPECT_LT(dog->longestPause(), kHeld);
        EXPECT_EQ(kept(), shortcuts.join(QLatin1Char(' ')).toStdString()) << "the panel closed";
        drive->wake();
        ASSERT_TRUE(waitFor([] { return FilePanel::setAside() == 0; }, 60000));
        EXPECT_EQ(kept(), shortcuts.join(QLatin1Char(' ')).toStdString()) << "the panel gone";
    }
}

namespace {
// Whether a thread of this process named `name` (as the system keeps it) is in a call
// other than a lock's wait.
bool threadWaitsInACall(const QByteArray& name)
{
    for (const QString& id : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(id));
        QFile call(QStringLiteral("/proc/self/task/%1/syscall").arg(id));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name || !call.open(QIODevice::ReadOnly))
            continue;
        const QByteArray number = call.readAll().split(' ').value(0).trimmed();
        if (!number.isEmpty() && number != QByteArray::number(SYS_futex) && number != "running")
            return true;
    }
    return false;
}
}  // namespace

// The share asleep, the user imports a movie of the home folder through the panel, whose
// look-up thread waits on ~/NAS as it closes (the panel is set aside): the movie is
// imported and shown, which starts the watch of its folder, a thread that waits for the
// window's life; the share wakes: the panel goes. Before, the watch's thread was taken for
// one of the panel's look-up threads and the panel stayed set aside until the program ended.
TEST_F(FilePanelsAsleep, APanelSetAsideGoesOnceTheShareWakesWhileTheFolderWatchWaits)
{
    UserDefaults::standard().setString(SettingsKey::MOVIEIMPORTLOCATION, home.path());
    browser->importManager()->hooks().showImportResult = [](const Value&, const QString&) {};
    const QString movie = home.file(QStringLiteral("Local.mov"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), movie));
    bool lookUpHeld = false;
    importPanelAsleep(QStringLiteral("P"), [&](QFileDialog* panel) {
        // Qt names its look-up thread so (cut to 15 bytes): it waits on ~/NAS.
        lookUpHeld = threadWaitsInACall("QFileInfoGather");
        // Typed into the name field, as a user would: selectFile() leaves the field alone
        // while it has the keyboard focus, and the panel then stays up for good.
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_NE(name, nullptr);
        if (!name)
            return panel->reject();
        name->setText(movie);
        QMetaObject::invokeMethod(panel, "accept");
    });
    EXPECT_TRUE(lookUpHeld);
    EXPECT_EQ(FilePanel::setAside(), 1);
    ASSERT_TRUE(waitFor([this] { return !browser->isImporting() && pane->model()->rowCount() == 1; }, 60000));
    auto* watch = pane->model()->findChild<FolderWatch*>();
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(waitFor([watch] { return !watch->directories().isEmpty(); }, 60000)) << "the movie's folder is not watched";
    drive->wake();
    EXPECT_TRUE(waitFor([] { return FilePanel::setAside() == 0; }, 60000)) << "the panel is still set aside";
    // The watch's thread, a counted worker, ends with the window.
    BrowserController::releaseDefaultController();
}

// A panel set aside when the quit begins goes as soon as its look-up thread is free, also
// while the quit waits for its workers on the window's thread: the wait ends with none left.
// Before, the panel could only go by a timer of that thread, which the wait held: the quit
// waited its full bound and ended without its destructors.
TEST_F(FilePanelsAsleep, APanelSetAsideGoesWhileTheQuitWaits)
{
    UserDefaults::standard().setString(SettingsKey::MOVIEIMPORTLOCATION, home.path());
    importPanelAsleep(QStringLiteral("P"));
    ASSERT_EQ(FilePanel::setAside(), 1);
    drive->wake();
    // As the quit waits (its bound is 5 s; a busy machine is given more here).
    EXPECT_EQ(Workers::waitForAll(30s), 0) << FilePanel::setAside() << " panel(s) still set aside";
    EXPECT_EQ(FilePanel::setAside(), 0);
}
