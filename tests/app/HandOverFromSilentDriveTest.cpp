// Files handed to the running program from a drive that stopped answering (a network
// share whose server went away): the window goes on answering, what can be imported is,
// and the rest is named.
#include "app/AppController.h"
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "library/windows/ImportManager.h"
#include "platform/Plist.h"
#include "platform/UserDefaults.h"
#include "tests/support/GuiWatchdog.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/SilentMount.h"
#include "tests/support/TempHome.h"
#include "utilities/SettingsKeys.h"
#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class HandOverFromSilentDrive : public ::testing::Test {
protected:
    void SetUp() override {
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        UserDefaults::standard().setBool(QStringLiteral("ZTUSEAUTOUPDATE"), false);
        ASSERT_TRUE(QDir().mkpath(share));
    }
    void TearDown() override {
        controller.reset();
        BrowserController::releaseDefaultController();
    }

    AppController& start() {
        AppController::initialize();
        AppController::Environment env;
        env.runAlert = [this](const QString& t, const QString& m) {
            alerts << t + QStringLiteral(" | ") + m;
            return true;
        };
        env.checkSystemVersion = [] { return true; };
        env.checkHelper = [] { return true; };
        env.exitApp = [](int) {};
        controller = std::make_unique<AppController>(env);
        controller->awakeFromNib();
        controller->browser()->window();
        controller->browser()->importManager()->hooks().showImportResult = [](const Value&, const QString&) {};
        return *controller;
    }

    // The file names of the movies in the library file.
    QStringList moviesOnDisk() const {
        const Value master = Plist::readFile(ZTCurrentWorkingPath()).value.value(QStringLiteral("MasterList"));
        QStringList names;
        for (const QString& id : master.keys()) names << QFileInfo(master.value(id).value(QStringLiteral("MoviePath")).toString()).fileName();
        names.sort();
        return names;
    }
    static QString reasonLine(const QString& name, const char* key) {
        return ZTLocalizedString("OpenFileReason").arg(name, ZTLocalizedString(key));
    }

    TempHome home;
    const QString share = home.file(QStringLiteral("NAS"));
    std::unique_ptr<AppController> controller;
    QStringList alerts;
};

}  // namespace

// A movie, a subtitle and a folder on the silent share are handed over together with a
// local movie. The main thread never waits for the share (a timer on it keeps firing; a
// watchdog ends the test program otherwise), the local movie is imported, and the share's
// files are named in one alert once their drive has had its time.
TEST_F(HandOverFromSilentDrive, TheWindowGoesOnTheLocalMovieIsImportedAndTheRestIsNamed) {
    const QString local = home.file(QStringLiteral("Local.mov"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), local));
    SilentMount mount(share);
    if (!mount.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << mount.error();
    AppController& app = start();

    GuiWatchdog watchdog("files handed over from a silent share");
    app.openFiles({share + QStringLiteral("/Lost.mov"), local, share + QStringLiteral("/Lost.srt"),
                   share + QStringLiteral("/Season 1")});
    const int beatsAtHandOver = watchdog.beats();
    ASSERT_TRUE(QTest::qWaitFor([&] { return moviesOnDisk().contains(QStringLiteral("Local.mov")); }, 120000))
        << moviesOnDisk().join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.isEmpty(); }, 120000));
    EXPECT_GT(watchdog.beats(), beatsAtHandOver);
    ASSERT_EQ(alerts.size(), 1) << alerts.join(QLatin1Char('\n')).toStdString();
    for (const char* name : {"Lost.mov", "Lost.srt", "Season 1"})
        EXPECT_TRUE(alerts.first().contains(reasonLine(QString::fromLatin1(name), "OpenFileNoAnswer")))
            << name << ": " << alerts.first().toStdString();
    EXPECT_EQ(moviesOnDisk(), QStringList{QStringLiteral("Local.mov")});
}
