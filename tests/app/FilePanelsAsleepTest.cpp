// File panels beside a share mounted in the home folder (~/NAS) that falls asleep, as a
// user meets them in the real main window: Import Movies' panels start at home, where the
// share's mount point is one of the entries Qt's look-up thread asks about; and a panel
// that once showed a folder of the share is followed by panels that Qt would start there
// first. The window keeps answering as each panel opens and as it closes.
#include "tests/app/LibraryWindowFixture.h"

#include "library/windows/ImportManager.h"
#include "platform/FilePanel.h"
#include "platform/Workers.h"
#include "tests/support/GuiWatchdog.h"
#include "tests/support/SleepyMount.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <memory>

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
    // Opens Import Movies on node `id`, answers its panel (Cancel) at `when`, and answers
    // the folder the panel showed. `pauseUntilShown` is the main thread's longest pause
    // until the panel was up.
    QString importPanel(const QString& id, Answer when)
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
    QString importPanelAsleep(const QString& id)
    {
        const int asked = drive->watchedRequests();
        drive->sleep();
        dog->resetPauses();
        const QString shown = importPanel(id, Answer::OnceShareAsked);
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
