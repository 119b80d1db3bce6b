// The project pane's export tab and preview tools as a user reaches them in the real
// main window: open a movie, go to the export tab, choose a preset, press Export; the
// export queue takes the job and the conversion program beside the test program
// converts it (checked with ffprobe). The adjust panel opens from the preview strip
// and its sliders reach the movie.
#include "tests/app/ProjectPaneFixture.h"

#include "project/BatchExportController.h"
#include "controls/Button.h"
#include "project/ExportSettingsDialog.h"
#include "tests/support/MovieFixtures.h"
#include "platform/player/MoviePlayer.h"
#include "platform/NotificationCenter.h"
#include "controls/PopUpButton.h"
#include "project/ProjectAdjustPanel.h"
#include "project/ProjectExportView.h"
#include "controls/Slider.h"
#include "utilities/ZTHelperLaunch.h"
#include "controls/ZTMButton.h"
#include "controls/ZTProCheckboxButton.h"
#include "controls/ZTProHeaderTabButton.h"
#include "views/ZTToolViews.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class ProjectExportRoad : public ProjectPaneTest {
protected:
    static void SetUpTestSuite() { MoviePlayer::setDefaultAudioOutput(QStringLiteral("null")); }

    QString exportFolder = home.file("Export");
    QStringList queueAlerts;
    std::unique_ptr<BatchExportController> queue;

    void SetUp() override {
        QDir().mkpath(exportFolder);
        UserDefaults::standard().setString("MOVIEEXPORTLOCATION", exportFolder);
        BatchExportController::Environment env;
        env.openFinishedMovie = [](const QString&) {};
        env.showAlert = [this](const QString& title, const QString& message) { queueAlerts << title + ": " + message; };
        env.nextJobDelayMs = 100;
        queue = std::make_unique<BatchExportController>(env);
        queue->view();  // the queue view with its Start button
    }
    void TearDown() override {
        queue.reset();
        waitFor([] { return ZTHelperLaunch::runningCount() == 0; });
        ProjectPaneTest::TearDown();
    }

    // The user's steps: the export tab, then the preset from its pop-up menu.
    ProjectExportView* exportTab(MovieProjectViewController* c, int preset) {
        c->tabButton(MovieProjectViewController::ExportMode)->click();
        QApplication::processEvents();
        ProjectExportView* view = c->exportContentView();
        EXPECT_NE(view, nullptr);
        if (!view) return nullptr;
        EXPECT_TRUE(view->isVisible());
        PopUpButton* presets = view->mExportSettingPopupBtn;
        emit presets->menu()->aboutToShow();
        QAction* item = presets->itemAtIndex(presets->indexOfItemWithTag(preset));
        EXPECT_NE(item, nullptr);
        if (item) item->trigger();
        EXPECT_EQ(presets->selectedTag(), preset);
        return view;
    }
    // Presses the export strip's Export button; answers the job list written.
    QString pressExport(MovieProjectViewController* c) {
        QString job;
        NotificationCenter::defaultCenter().addObserver(this, "ZTREEL_ADDJOB",
                                                        [&](const Notification& n) { job = n.object.toString(); });
        c->exportToolView()->exportBtn()->click();
        NotificationCenter::defaultCenter().removeObserver(this);
        return job;
    }
    // Runs the queue and answers ffprobe's view of the converted movie.
    QJsonObject convert(const QString& job, const QString& result) {
        EXPECT_TRUE(queue->fileArray().contains(job));
        queue->jobControlButton()->click();
        EXPECT_TRUE(waitFor([&] { return queue->state() == BatchExportController::State::Idle && queue->fileArray().isEmpty(); },
                            60000));
        EXPECT_TRUE(queueAlerts.isEmpty()) << queueAlerts.join("; ").toStdString();
        QProcess p;
        p.start("ffprobe", {"-v", "error", "-print_format", "json", "-show_streams", "-show_chapters",
                            exportFolder + "/" + result});
        p.waitForFinished(30000);
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }
    static QString codec(const QJsonObject& probe, const char* type) {
        for (const auto& s : probe["streams"].toArray())
            if (s.toObject()["codec_type"].toString() == QLatin1String(type)) return s.toObject()["codec_name"].toString();
        return {};
    }
};

// Preset 1 with a chapter made at the current position: the job list carries both,
// and the queue's conversion writes an H.264 movie with the chapter.
TEST_F(ProjectExportRoad, ExportTabPresetAndExportButtonReachTheQueue) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    controlItem("PlayAndPauseWithShortCut")->trigger();
    c->tabButton(MovieProjectViewController::ChapterMode)->click();
    addChapter(c);
    ASSERT_EQ(c->chapterArray().size(), 1u);

    ProjectExportView* view = exportTab(c, 1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->targetImageName(), QStringLiteral("appletv"));
    EXPECT_TRUE(view->mExportChapterBtn->isEnabled());
    EXPECT_EQ(view->mExportChapterBtn->state(), 1);
    const QString job = pressExport(c);
    ASSERT_FALSE(job.isEmpty());
    const Value written = Plist::readFile(job).value;
    EXPECT_EQ(written["exportIndex"].toInt(), 1);
    EXPECT_EQ(written["source"].toString(), MovieFixtures::movMovie());
    EXPECT_EQ(written["chapters"].size(), 1u);

    const QJsonObject p = convert(job, QFileInfo(MovieFixtures::movMovie()).completeBaseName() + ".mov");
    EXPECT_EQ(codec(p, "video"), "h264");
    // The chapter starts where it was made; after some play, an untitled lead-in
    // fills the time before it.
    const double made = double(c->chapterArray().at(0)["time"].toInt64()) / c->movieView()->currentQTTime().scale;
    const int lead = made > 0 ? 1 : 0;
    const QJsonArray chapters = p["chapters"].toArray();
    ASSERT_EQ(chapters.size(), 1 + lead);
    EXPECT_EQ(chapters[0].toObject()["start_time"].toString().toDouble(), 0.0);
    if (lead) EXPECT_EQ(chapters[0].toObject()["tags"].toObject()["title"].toString(), QString());
    EXPECT_EQ(chapters[lead].toObject()["tags"].toObject()["title"].toString(), ZTLocalizedString("untitled"));
    EXPECT_NEAR(chapters[lead].toObject()["start_time"].toString().toDouble(), made, 0.04);
}

// Custom QuickTime settings from the window: the settings dialog's Motion JPEG and PCM
// come out of the conversion; Cancel in the dialog writes nothing.
TEST_F(ProjectExportRoad, CustomSettingsDialogFromTheExportTab) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    controlItem("PlayAndPauseWithShortCut")->trigger();
    ASSERT_NE(exportTab(c, 19), nullptr);

    auto answer = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            QTest::qWaitFor([] { return qobject_cast<ExportSettingsDialog*>(QApplication::activeModalWidget()); }, 5000);
            auto* d = qobject_cast<ExportSettingsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            if (!ok) return d->reject();
            d->mVideoCodecPopup->setCurrentIndex(d->mVideoCodecPopup->findData("mjpeg"));
            d->mAudioCodecPopup->setCurrentIndex(d->mAudioCodecPopup->findData("pcm_s16le"));
            d->mOKButton->click();
        });
    };
    answer(false);
    EXPECT_EQ(pressExport(c), QString());
    EXPECT_TRUE(queue->fileArray().isEmpty());

    answer(true);
    const QString job = pressExport(c);
    ASSERT_FALSE(job.isEmpty());
    const QJsonObject p = convert(job, QFileInfo(MovieFixtures::movMovie()).completeBaseName() + ".mov");
    EXPECT_EQ(codec(p, "video"), "mjpeg");
    EXPECT_EQ(codec(p, "audio"), "pcm_s16le");
}

// The preview strip's adjust button opens the panel; its sliders reach the movie.
TEST_F(ProjectExportRoad, AdjustPanelFromThePreviewStrip) {
    openLibrary({{"M1", MovieFixtures::movMovie()}});
    MovieProjectViewController* c = openProject(QStringLiteral("M1"));
    ASSERT_NE(c, nullptr);
    controlItem("PlayAndPauseWithShortCut")->trigger();
    Button* adjust = c->previewToolView()->adjustButton();
    adjust->click();
    ProjectAdjustPanel* panel = c->adjustPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    Slider* bass = panel->mSoundBassSlider;
    const QPoint at(bass->width() * 9 / 10, bass->height() / 2);
    QTest::mousePress(bass, Qt::LeftButton, {}, at);
    QTest::mouseRelease(bass, Qt::LeftButton, {}, at);
    EXPECT_GT(c->movieView()->bass(), 60);
    // Leaving for the export tab orders the panel out.
    c->tabButton(MovieProjectViewController::ExportMode)->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(adjust->state(), 0);
}

}  // namespace
