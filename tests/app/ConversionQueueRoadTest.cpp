// The export queue and the Matroska drop area as a user reaches them: through the
// main window's tools menu and the conversion panel, with the real conversion
// program beside the test program.
#include "app/AppController.h"
#include "app/AppWindows.h"
#include "platform/graphics/Animation.h"
#include "project/BatchExportController.h"
#include "project/BatchExportViewItem.h"
#include "app/BrowserController.h"
#include "project/ExportJobList.h"
#include "project/MediaDropView.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTHelperLaunch.h"
#include "utilities/SettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class ConversionRoad : public ::testing::Test {
protected:
    TempHome home;
    ManualAnimationClock clock;
    std::unique_ptr<AppController> app;
    QStringList alerts;
    QList<QUrl> opened;
    QString exportFolder = home.file("Export");

    void SetUp() override {
        AnimationClock::setCurrent(&clock);
        BrowserController::releaseDefaultController();
        BrowserController::setLibraryAlertHook([](const QString&, const QString&, bool) { return true; });
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        UserDefaults::standard().setBool("ZTUSEAUTOUPDATE", false);
        AppController::initialize();
        QDir().mkpath(exportFolder);
        UserDefaults::standard().setString("MOVIEEXPORTLOCATION", exportFolder);
        AppController::Environment env;
        env.runAlert = [this](const QString& t, const QString& m) {
            alerts << t + " | " + m;
            return true;
        };
        env.runConfirm = [this](const QString& t, const QString& m, const QString&, const QString&) {
            alerts << t + " | " + m;
            return true;
        };
        env.checkSystemVersion = [] { return true; };
        env.openUrl = [this](const QUrl& u) { opened << u; };
        env.exitApp = [](int) {};
        env.canReadMatroska = [] { return true; };
        app = std::make_unique<AppController>(env);
        app->awakeFromNib();
        app->browser()->showWindow();
    }
    void TearDown() override {
        app.reset();
        QTest::qWaitFor([] { return ZTHelperLaunch::runningCount() == 0; }, 10000);
        BrowserController::releaseDefaultController();
        BrowserController::setLibraryAlertHook({});
        AnimationClock::setCurrent(nullptr);
    }
    QAction* toolsAction(const char* key) const {
        for (QAction* a : app->browser()->toolsMenu()->actions())
            if (a->text() == ZTLocalizedString(key)) return a;
        return nullptr;
    }
};

// Tools menu → the drop area; Matroska movies dragged onto it join the queue, which
// the panel then shows with their rows; other files are left out.
TEST_F(ConversionRoad, DroppedMatroskaMoviesJoinTheQueueShownInThePanel) {
    QAction* mkv = toolsAction("ShowHideMKVConvter");
    ASSERT_TRUE(mkv);
    mkv->trigger();
    clock.advance(1000);
    ConversionPanel* panel = app->conversionPanel();
    ASSERT_TRUE(panel->isVisible());
    ASSERT_EQ(panel->mode(), ConversionPanel::Mode::Drag);
    ASSERT_EQ(panel->dragView(), app->dropView());

    const QString movie = home.file("Concert.MKV");
    ASSERT_TRUE(QFile::copy(MovieFixtures::mkvMovie(), movie));
    const QString text = home.file("notes.txt");
    QFile(text).open(QIODevice::WriteOnly);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(movie), QUrl::fromLocalFile(text)});
    MediaDropView* area = app->dropView();
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drop);

    BatchExportController* queue = app->batchExportController();
    // Whether each is a file is asked on workers; the queue takes it once answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue->fileArray().isEmpty(); }, 60000));
    EXPECT_EQ(queue->fileArray(), QStringList{movie});
    EXPECT_TRUE(area->draggedFiles().isEmpty());
    EXPECT_EQ(panel->mode(), ConversionPanel::Mode::BatchExport);
    EXPECT_EQ(panel->batchExportView(), queue->view());
    ASSERT_TRUE(queue->rowForEntry(movie));
    EXPECT_TRUE(queue->rowForEntry(movie)->isVisibleTo(panel));
    EXPECT_EQ(queue->rowForEntry(movie)->nameField()->text(), "Concert.MKV");
}

// An export announced as the project pane announces it opens the panel on the
// queue; Start in the panel converts it with the conversion program; the finished
// movie is handed to the desktop; the program then quits without asking.
TEST_F(ConversionRoad, ExportRunsFromThePanelAndQuitAsksNothingAfterwards) {
    const QString movie = home.file("Holiday.mp4");
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), movie));
    ExportJobList::ProjectExport request;
    request.record = Value::dict({{"MoviePath", movie}, {"Name", "Holiday"}});
    request.exportIndex = 15;
    const QString job = ExportJobList::exportAction(request);
    ASSERT_FALSE(job.isEmpty());

    ConversionPanel* panel = app->conversionPanel();
    clock.advance(1000);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->mode(), ConversionPanel::Mode::BatchExport);
    BatchExportController* queue = app->batchExportController();
    ASSERT_EQ(queue->fileArray(), QStringList{job});
    QPushButton* start = queue->jobControlButton();
    ASSERT_TRUE(start->isVisibleTo(panel));
    EXPECT_EQ(start->text(), ZTLocalizedString("Start"));
    start->click();
    EXPECT_EQ(start->text(), ZTLocalizedString("Stop"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue->isProcessing() && queue->fileArray().isEmpty(); }, 60000));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("\n").toStdString();
    EXPECT_TRUE(QFile::exists(exportFolder + "/Holiday.mov"));
    EXPECT_FALSE(QFile::exists(job));
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(exportFolder + "/Holiday.mov")});
    EXPECT_EQ(start->text(), ZTLocalizedString("Start"));

    EXPECT_TRUE(app->quitAction());
    EXPECT_TRUE(alerts.isEmpty());  // nothing running: no question
}

}  // namespace
