// The project pane's export tab: the preset menu, what each preset shows, the
// subtitle languages, the custom settings dialog, and exports that the real
// conversion program turns into movies (checked with ffprobe).
#include "project/ExportSettingsDialog.h"
#include "tests/support/MovieFixtures.h"
#include "tests/platform_export/Probe.h"
#include "project/ProjectExportPresets.h"
#include "project/ProjectExportView.h"
#include "tests/project/QueueFixture.h"

#include "controls/PopUpButton.h"
#include "platform/graphics/Text.h"
#include "controls/ZTProCheckboxButton.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QWidgetAction>

namespace {

class ProjectExportViewTest : public QueueFixture {
protected:
    QString project = home.file("Holiday.mqprj");
    Value record;
    Value chapters = Value::array();
    std::vector<Value> announced;

    void SetUp() override {
        QueueFixture::SetUp();
        QDir().mkpath(project);
        record = Value::dict({{"MoviePath", home.file("Holiday.mp4")},
                              {"ProjectPath", project},
                              {"Name", "Holiday at the sea"},
                              {"Genre", "Drama"}});
        NotificationCenter::defaultCenter().addObserver(this, "ZTREEL_ADDJOB",
                                                        [this](const Notification& n) { announced.push_back(n.object); });
    }
    void TearDown() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        QueueFixture::TearDown();
    }

    std::unique_ptr<ProjectExportView> makeView(ProjectExportContext context = {}) {
        if (!context.record) context.record = [this] { return record; };
        if (!context.chapters) context.chapters = [this] { return chapters; };
        auto view = std::make_unique<ProjectExportView>(std::move(context));
        view->resize(169, 420);
        return view;
    }
    // Chooses a preset the way the user does: its menu item.
    static void choose(ProjectExportView& view, int tag) {
        QAction* item = view.mExportSettingPopupBtn->itemAtIndex(view.mExportSettingPopupBtn->indexOfItemWithTag(tag));
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_EQ(view.mExportSettingPopupBtn->selectedTag(), tag);
    }
    void writeStore(const QString& language) {
        Value store = Value::dict();
        store.set("10", Value::dict({{"content", language}, {"startTime", 10}}));
        ASSERT_TRUE(Plist::writeFile(project + "/" + language + ".mqsubtitle", store));
    }
    QString holiday() {
        const QString path = home.file("Holiday.mp4");
        if (!QFile::exists(path)) EXPECT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), path));
        return path;
    }
    QStringList jobLists() const {
        return QDir(ZTDefaultAppSupportFolder()).entryList({"*.plist"}, QDir::Files, QDir::Name);
    }
    // Runs the queue on what was exported and answers ffprobe's view of the result.
    QJsonObject convert(const QString& job, const QString& result) {
        if (!queue) makeQueue(QStringLiteral(MQ_HELPER_EXECUTABLE));
        EXPECT_TRUE(queue->fileArray().contains(job));
        pressButton();
        EXPECT_TRUE(waitUntil([&] { return idleAndSettled() && queue->fileArray().isEmpty(); }, 60000));
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join("; ").toStdString();
        return Probe::movie(exportFolder + "/" + result);
    }
    // Answers the settings dialog the export opens: `fill` sets its fields, then OK
    // (or Cancel when `accept` is false).
    static void answerDialog(std::function<void(ExportSettingsDialog&)> fill, bool accept, bool* seen) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, fill, accept, seen] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<ExportSettingsDialog*>(w);
                if (!dialog || !dialog->isVisible()) continue;
                timer->stop();
                timer->deleteLater();
                *seen = true;
                if (fill) fill(*dialog);
                if (accept) dialog->mOKButton->click();
                else dialog->reject();
                return;
            }
        });
        timer->start();
    }
};

// The menu: its items in order with their titles' keys and tags, the headers bold
// 9 pt dark grey and never enabled, four separators, and the hardware encoder's
// presets disabled on this machine.
TEST_F(ProjectExportViewTest, PresetMenuItemsTagsAndEnabling) {
    auto view = makeView();
    QMenu* menu = view->mExportSettingPopupBtn->menu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 29);
    struct Case {
        int item;
        const char* key;
        int tag;
        bool enabled;
    };
    const Case cases[] = {
        {0, "AppleHardware", -1, false}, {1, "AppleTV", 1, true},        {2, "iPad", 2, true},
        {3, "iPhoneAndtouch", 3, true},  {4, "iPodVideo", 4, true},      {6, "VideoGameSystem", -1, false},
        {7, "NintendoWii", 7, true},     {8, "ps3480", 8, true},         {9, "ps3720", 9, true},
        {10, "psp", 10, true},           {12, "Web", -1, false},         {13, "WebLarge", 13, true},
        {14, "WebMedium", 14, true},     {15, "WebSmall", 15, true},     {17, "Custom", -1, false},
        {18, "MPEG4", 18, true},         {19, "CustomSetting", 19, true}, {21, "ElgatoTurbo264HD", -1, false},
        {22, "ElgatoiPodSmall", 22, false}, {23, "ElgatoiPodBest", 23, false}, {24, "ElgatoiPhone", 24, false},
        {25, "ElgatoAppleTV", 25, false}, {26, "ElgatoPSP", 26, false},  {27, "Elgato720pHD", 27, false},
        {28, "Elgato1080pHD", 28, false},
    };
    for (int separator : {5, 11, 16, 20}) EXPECT_TRUE(actions[separator]->isSeparator()) << separator;
    emit menu->aboutToShow();  // the menu is validated as it opens
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QAction* a = actions[c.item];
        EXPECT_EQ(PopUpButton::titleOfItem(a), ZTLocalizedString(c.key));
        EXPECT_EQ(PopUpButton::tagOfItem(a), c.tag);
        EXPECT_EQ(a->isEnabled(), c.enabled);
        if (c.tag == -1) {
            auto* header = qobject_cast<QWidgetAction*>(a);
            ASSERT_NE(header, nullptr);
            auto* label = qobject_cast<QLabel*>(header->defaultWidget());
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->font(), Fonts::boldSystem(9.0));
            EXPECT_EQ(label->palette().color(QPalette::WindowText).name(), QStringLiteral("#555555"));
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
    EXPECT_TRUE(ProjectExportPresets::checkElgatoIsActive(601));
    EXPECT_FALSE(ProjectExportPresets::checkElgatoIsActive(600));
    EXPECT_TRUE(ProjectExportPresets::isEnabled(22, true));
}

// The stored choice selects its preset; anything that is not an enabled preset
// (never stored, a separator's place, a header's -1, a hardware preset, nonsense)
// selects the first preset, so an export never carries -1.
TEST_F(ProjectExportViewTest, StoredPresetOrTheFirstOne) {
    struct Case {
        Value stored;
        int selected;
    };
    const Case cases[] = {{Value(), 1}, {13, 13}, {19, 19}, {4, 4}, {5, 1}, {-1, 1}, {0, 1}, {22, 1}, {28, 1}, {99, 1}};
    for (const Case& c : cases) {
        UserDefaults::standard().setObject("EXPORTPRESETORDER", c.stored);
        auto view = makeView();
        EXPECT_EQ(view->mExportSettingPopupBtn->selectedTag(), c.selected) << c.stored.toInt();
        EXPECT_EQ(UserDefaults::standard().integerForKey("EXPORTPRESETORDER"), c.selected);
        EXPECT_TRUE(view->mExportSettingPopupBtn->selectedItem()->isEnabled());
    }
}

// Each preset shows its picture and description; the chapter box is enabled and on
// only for presets that keep chapters, and only when the project has chapters.
TEST_F(ProjectExportViewTest, PresetLookAndTheChapterBoxRule) {
    auto view = makeView();
    struct Case {
        int tag;
        const char* image;
        const char* description;
        bool chapters;
    };
    const Case cases[] = {
        {1, "appletv", "appletvdesc", true},    {2, "iPad", "iPaddesc", true},         {3, "iphone", "iphonedesc", true},
        {4, "ipod", "ipodedesc", true},         {7, "wii", "wiidesc", false},          {8, "ps3", "ps3480desc", false},
        {9, "ps3", "ps3720desc", false},        {10, "psp", "pspdesc", false},         {13, "web", "weblargedesc", false},
        {14, "web", "webmediumdesc", false},    {15, "web", "websmalldesc", false},    {18, "quicktime", "mpeg4desc", false},
        {19, "quicktime", "quicktimedesc", true},
    };
    for (bool withChapters : {false, true}) {
        chapters = withChapters ? Value::array({Value::dict({{"title", "One"}, {"time", 0}})}) : Value::array();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.tag);
            choose(*view, c.tag);
            EXPECT_EQ(UserDefaults::standard().integerForKey("EXPORTPRESETORDER"), c.tag);
            EXPECT_EQ(view->targetImageName(), QString::fromLatin1(c.image));
            EXPECT_FALSE(view->mExportTargetImageView->pixmap().isNull());
            EXPECT_EQ(view->mExportTargetField->text(), ZTLocalizedString(c.description));
            EXPECT_EQ(view->mExportChapterBtn->isEnabled(), c.chapters && withChapters);
            EXPECT_EQ(view->mExportChapterBtn->state(), c.chapters && withChapters ? 1 : 0);
        }
    }
    // With chapters: from "psp" to "CustomSetting" the box goes from off to on.
    choose(*view, 10);
    EXPECT_FALSE(view->mExportChapterBtn->isEnabled());
    choose(*view, 19);
    EXPECT_TRUE(view->mExportChapterBtn->isEnabled());
    EXPECT_EQ(view->mExportChapterBtn->state(), 1);
    // The labels are titled from the string table.
    EXPECT_EQ(view->mExportSettingMsgField->text(), ZTLocalizedString("Settings"));
    EXPECT_EQ(view->mExportTargetMsgField->text(), ZTLocalizedString("Profile"));
    EXPECT_NE(view->mExportSettingField->text(), QStringLiteral("ExportFor"));
}

// The language pop-up lists the project's subtitle stores in Finder order, selects
// the record's language (the first for a one-letter one), and is refilled on every
// visit of the tab.
TEST_F(ProjectExportViewTest, SubtitleLanguagesRefilledOnEachVisit) {
    auto view = makeView();
    view->enterExportTab();
    EXPECT_EQ(view->mExportSubtitleLangPopupBtn->numberOfItems(), 0);
    EXPECT_FALSE(view->mExportSubtitleLangPopupBtn->isEnabled());
    EXPECT_FALSE(view->mExportSubtitleBtn->isEnabled());
    EXPECT_EQ(view->mExportSubtitleBtn->state(), 0);

    writeStore("French");
    writeStore("English");
    writeStore("Track 10");
    writeStore("Track 9");
    QFile(project + "/notes.txt").open(QIODevice::WriteOnly);
    struct Case {
        const char* recordLanguage;
        const char* selected;
    };
    const Case cases[] = {{"French", "French"}, {"F", "English"}, {"", "English"}, {"German", "English"}, {"Track 10", "Track 10"}};
    for (const Case& c : cases) {
        record.set("SubtitleLang", QString::fromLatin1(c.recordLanguage));
        view->enterExportTab();
        QStringList titles;
        for (QAction* a : view->mExportSubtitleLangPopupBtn->itemArray()) titles << PopUpButton::titleOfItem(a);
        EXPECT_EQ(titles, (QStringList{"English", "French", "Track 9", "Track 10"}));
        EXPECT_EQ(view->mExportSubtitleLangPopupBtn->titleOfSelectedItem(), QString::fromLatin1(c.selected));
        EXPECT_TRUE(view->mExportSubtitleBtn->isEnabled());
        EXPECT_EQ(view->mExportSubtitleBtn->state(), 1);
    }
    EXPECT_EQ(ProjectExportPresets::languageIndex({}, "French"), -1);
}

// The settings dialog offers only what the container and encoders accept and hands
// back bytes that read back as the same settings.
TEST_F(ProjectExportViewTest, CustomSettingsRules) {
    using namespace ExportSettingsChoices;
    auto with = [](int index, const std::function<void(ExportSettings&)>& change) {
        ExportSettings s = initialSettings(index);
        change(s);
        return s;
    };
    struct Case {
        const char* what;
        int index;
        ExportSettings settings;
        bool accepted;
    };
    const Case cases[] = {
        {"MPEG-4 defaults", 18, initialSettings(18), true},
        {"movie defaults", 19, initialSettings(19), true},
        {"Motion JPEG with PCM in a movie", 19,
         with(19, [](ExportSettings& s) { s.videoCodec = "mjpeg"; s.profile.clear(); s.level.clear(); s.cabac = false; s.quality = 4; s.audioCodec = "pcm_s16le"; }), true},
        {"Motion JPEG in an .mp4", 18,
         with(18, [](ExportSettings& s) { s.videoCodec = "mjpeg"; s.profile.clear(); s.level.clear(); s.quality = 4; }), false},
        {"PCM in an .mp4", 18, with(18, [](ExportSettings& s) { s.audioCodec = "pcm_s16le"; }), false},
        {"baseline with CABAC", 19, with(19, [](ExportSettings& s) { s.profile = "baseline"; }), false},
        {"baseline without CABAC", 19, with(19, [](ExportSettings& s) { s.profile = "baseline"; s.cabac = false; }), true},
        {"cap below the rate", 19, with(19, [](ExportSettings& s) { s.videoBitRate = 2000; s.maxBitRate = 1000; }), false},
        {"odd size", 19, with(19, [](ExportSettings& s) { s.maxWidth = 641; s.maxHeight = 480; }), false},
        {"wrong container", 19, with(19, [](ExportSettings& s) { s.container = "mp4"; }), false},
        {"quantiser beyond MPEG-4's", 18,
         with(18, [](ExportSettings& s) { s.videoCodec = "mpeg4"; s.profile.clear(); s.level.clear(); s.quality = 40; }), false},
        {"not a custom preset", 4, initialSettings(4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QByteArray> data = checkedData(c.settings, c.index);
        EXPECT_EQ(data.has_value(), c.accepted) << problem(c.settings, c.index).toStdString();
        if (data) EXPECT_EQ(ExportSettings::fromData(*data), c.settings);
    }

    // The dialog: what it offers per preset, and OK only for what can be written.
    ExportSettingsDialog mpeg4(18);
    EXPECT_EQ(mpeg4.mVideoCodecPopup->findData("mjpeg"), -1);
    EXPECT_EQ(mpeg4.mAudioCodecPopup->findData("pcm_s16le"), -1);
    EXPECT_EQ(mpeg4.settings().container, "mp4");
    ExportSettingsDialog movie(19);
    EXPECT_EQ(movie.settings().container, "mov");
    movie.mVideoCodecPopup->setCurrentIndex(movie.mVideoCodecPopup->findData("mjpeg"));
    EXPECT_FALSE(movie.mProfilePopup->isEnabled());
    EXPECT_EQ(movie.mQualityField->maximum(), 31);
    EXPECT_TRUE(movie.mOKButton->isEnabled());
    movie.mVideoCodecPopup->setCurrentIndex(movie.mVideoCodecPopup->findData("h264"));
    movie.mBitRateField->setValue(2000);
    movie.mMaxBitRateField->setValue(1000);
    EXPECT_FALSE(movie.mOKButton->isEnabled());
    EXPECT_FALSE(movie.mProblemField->text().isEmpty());
    movie.mMaxBitRateField->setValue(4000);
    EXPECT_TRUE(movie.mOKButton->isEnabled());
    const auto data = movie.settingsData();
    ASSERT_TRUE(data);
    const auto back = ExportSettings::fromData(*data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->videoBitRate, 2000);
    EXPECT_EQ(back->maxBitRate, 4000);
    EXPECT_EQ(back->bufferSize, 8000);
}

#ifdef MQ_HELPER_EXECUTABLE

// Export with the first preset: the job list names the preset and the chapters, and
// the conversion program makes an .m4v-style movie with the chapters and tags.
TEST_F(ProjectExportViewTest, ExportWithTheFirstPresetIsConverted) {
    holiday();
    makeQueue(QStringLiteral(MQ_HELPER_EXECUTABLE));
    chapters = Value::array({Value::dict({{"title", "Arrival"}, {"time", 0}}),
                             Value::dict({{"title", "Beach"}, {"time", Value::integer(1200)}})});
    auto view = makeView();
    view->enterExportTab();
    choose(*view, 1);
    ASSERT_EQ(view->mExportChapterBtn->state(), 1);
    const QString job = view->exportAction();
    ASSERT_FALSE(job.isEmpty());
    ASSERT_EQ(announced.size(), 1u);
    const Value written = Plist::readFile(job).value;
    EXPECT_EQ(written.value("exportIndex").toInt(), 1);
    EXPECT_EQ(written.value("chapters").size(), 2u);

    const QJsonObject p = convert(job, "Holiday.mov");
    ASSERT_FALSE(p.isEmpty());
    const QJsonArray probed = p["chapters"].toArray();
    ASSERT_EQ(probed.size(), 2);
    EXPECT_EQ(probed[0].toObject()["tags"].toObject()["title"].toString(), "Arrival");
    EXPECT_EQ(probed[1].toObject()["tags"].toObject()["title"].toString(), "Beach");
    // The record's metadata as the movie's QuickTime tags.
    EXPECT_EQ(Probe::tag(p, "com.apple.quicktime.displayname"), "Holiday at the sea");
    EXPECT_EQ(Probe::tag(p, "com.apple.quicktime.genre"), "Drama");
    EXPECT_EQ(Probe::firstStream(p, "video")["codec_name"].toString(), "h264");
}

// Custom QuickTime settings: the dialog's Motion JPEG with PCM sound travels in the
// job and comes out of the conversion program as chosen.
TEST_F(ProjectExportViewTest, CustomMovieSettingsAreConverted) {
    holiday();
    makeQueue(QStringLiteral(MQ_HELPER_EXECUTABLE));
    auto view = makeView();
    choose(*view, 19);
    bool seen = false;
    answerDialog(
        [](ExportSettingsDialog& d) {
            d.mVideoCodecPopup->setCurrentIndex(d.mVideoCodecPopup->findData("mjpeg"));
            d.mAudioCodecPopup->setCurrentIndex(d.mAudioCodecPopup->findData("pcm_s16le"));
            d.mSampleRatePopup->setCurrentIndex(d.mSampleRatePopup->findData(44100));
        },
        true, &seen);
    const QString job = view->exportAction();
    ASSERT_TRUE(seen);
    ASSERT_FALSE(job.isEmpty());
    const Value written = Plist::readFile(job).value;
    EXPECT_EQ(written.value("exportIndex").toInt(), 19);
    EXPECT_EQ(written.value("subtype").toInt64(), 0x4D6F6F56);
    EXPECT_EQ(written.value("manufacturer").toInt64(), 0x6170706C);
    const auto settings = ExportSettings::fromData(written.value("setting").toData());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->videoCodec, "mjpeg");

    const QJsonObject p = convert(job, "Holiday.mov");
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(Probe::firstStream(p, "video")["codec_name"].toString(), "mjpeg");
    EXPECT_EQ(Probe::firstStream(p, "audio")["codec_name"].toString(), "pcm_s16le");
    EXPECT_EQ(Probe::firstStream(p, "audio")["sample_rate"].toString(), "44100");
}

#endif

// Cancel in the settings dialog writes no job and announces nothing.
TEST_F(ProjectExportViewTest, CancelledSettingsWriteNoJob) {
    holiday();
    auto view = makeView();
    for (int tag : {18, 19}) {
        choose(*view, tag);
        bool seen = false;
        answerDialog(nullptr, false, &seen);
        EXPECT_EQ(view->exportAction(), QString());
        EXPECT_TRUE(seen);
    }
    EXPECT_TRUE(jobLists().isEmpty());
    EXPECT_TRUE(announced.empty());
    // Without a movie nothing is written either.
    record = Value();
    choose(*view, 4);
    EXPECT_EQ(view->exportAction(), QString());
    EXPECT_TRUE(jobLists().isEmpty());
}

// Two movies with one base name, exported while the first job is still queued, get
// job lists of their own: neither export replaces the other.
TEST_F(ProjectExportViewTest, MoviesWithOneBaseNameGetTheirOwnJobLists) {
    auto view = makeView();
    choose(*view, 13);
    record.set("MoviePath", home.file("a/Holiday.avi"));
    const QString first = view->exportAction();
    record.set("MoviePath", home.file("b/Holiday.mkv"));
    const QString second = view->exportAction();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(jobLists(), (QStringList{"Holiday - 1.mov.plist", "Holiday.mov.plist"}));
    EXPECT_EQ(Plist::readFile(first).value.value("source").toString(), home.file("a/Holiday.avi"));
    EXPECT_EQ(Plist::readFile(second).value.value("source").toString(), home.file("b/Holiday.mkv"));
}

}  // namespace
