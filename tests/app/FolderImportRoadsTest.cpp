#include "app/AppController.h"
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "library/windows/ImportManager.h"
#include "library/LibraryKeys.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "utilities/SettingsKeys.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A folder as users keep them: movies at the top, a season below, a hidden cache, and a
// link back up that a search must not follow.
QString makeSeriesFolder(const TempHome& home) {
    const QString folder = home.file(QStringLiteral("Videos/Series"));
    for (const char* sub : {"/Season 1/Extras", "/.thumbnails"}) QDir().mkpath(folder + QLatin1String(sub));
    for (const char* name : {"/Pilot.mov", "/Season 1/Episode 1.mov", "/Season 1/Extras/Interview.mov", "/.thumbnails/cached.mov"})
        EXPECT_TRUE(QFile::copy(MovieFixtures::movMovie(), folder + QLatin1String(name)));
    EXPECT_TRUE(QFile::link(folder, folder + QStringLiteral("/Season 1/back up")));
    return folder;
}

// The file names of the movies in the library, sorted.
QStringList importedNames(BrowserController* browser) {
    QStringList names;
    const Value master = browser->dataSource()->libraryDictionary().value(LibraryKeys::MasterList);
    for (const QString& id : master.keys()) names << QFileInfo(master.value(id).value(QStringLiteral("MoviePath")).toString()).fileName();
    names.sort();
    return names;
}

}  // namespace

// A folder named on the command line and the same folder chosen in the import panel
// (into a project, or under a folder node) bring the same movies: the folder searched
// through, hidden entries and linked folders left out.
TEST(FolderImportRoads, CommandLineAndImportPanelSearchAFolderAlike) {
    enum class Road { CommandLine, PanelIntoProject, PanelUnderFolderNode };
    for (Road road : {Road::CommandLine, Road::PanelIntoProject, Road::PanelUnderFolderNode}) {
        SCOPED_TRACE(int(road));
        TempHome home;
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        UserDefaults::standard().setBool(QStringLiteral("ZTUSEAUTOUPDATE"), false);
        const QString folder = makeSeriesFolder(home);
        AppController::initialize();
        AppController::Environment env;
        QStringList alerts;
        env.runAlert = [&alerts](const QString& t, const QString& m) {
            alerts << t + QStringLiteral(" | ") + m;
            return true;
        };
        env.checkSystemVersion = [] { return true; };
        env.checkHelper = [] { return true; };
        env.exitApp = [](int) {};
        auto app = std::make_unique<AppController>(env);
        app->awakeFromNib();
        BrowserController* browser = app->browser();
        BrowserDataSource* source = browser->dataSource();
        ImportManager* import = browser->importManager();
        import->hooks().showImportResult = [](const Value&, const QString&) {};
        import->hooks().choosePaths = [folder](bool, const QStringList&, const QString&) { return QStringList{folder}; };
        switch (road) {
        case Road::CommandLine: app->openFiles({folder}); break;
        case Road::PanelIntoProject:
            source->selectItem(source->createDocument(NodeType::Project));
            import->importAction();
            break;
        case Road::PanelUnderFolderNode:
            source->selectItem(source->createDocument(NodeType::Folder));
            import->importAction();
            break;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app->hasHandedOverFilesWaiting() && !browser->isImporting(); }, 60000));
        QTest::qWait(1);
        EXPECT_EQ(importedNames(browser),
                  (QStringList{QStringLiteral("Episode 1.mov"), QStringLiteral("Interview.mov"), QStringLiteral("Pilot.mov")}));
        EXPECT_TRUE(alerts.isEmpty()) << qPrintable(alerts.join(QLatin1Char('\n')));
        app.reset();
        BrowserController::releaseDefaultController();
    }
}
