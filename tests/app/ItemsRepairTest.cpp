// Repairing a movie from the content pane of the real main window: a movie whose file
// has moved is searched for (only the same movie is taken) or removed; a movie whose
// subtitles cannot be read gets another text encoding. Results are read back from the
// saved library file.
#include "app/BrowserController.h"
#include "tests/app/MovieAnswers.h"
#include "library/BrowserDataSource.h"
#include "views/ImageBrowserView.h"
#include "library/ImportMovie.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"
#include "platform/media/MediaFile.h"
#include "tests/support/MovieFixtures.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "tests/support/TempHome.h"
#include "platform/TextEncoding.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "utilities/SettingsKeys.h"
#include "tests/support/MainThreadCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct AlertLog {
    QStringList messages;
};

// A project pane that opens only movies whose subtitles are stored as windows-1251.
struct EncodingProject : ProjectPane {
    QWidget* view() override { return &widget; }
    void save() override {}
    void transport(TransportCommand) override {}
    void setMovieItem(const ZTItem& item) override { encoding = item.encodingType(); }
    bool canBePlay() const override { return encoding == QStringLiteral("windows-1251"); }
    void playAction() override {}
    void playMovieAction() override {}
    QString encoding;
    QWidget widget;
};

class ItemsRepairTest : public ::testing::Test {
protected:
    // A library whose project node holds M1, imported from `moviePath` with the title
    // `title`, and M2, a second movie that stays where it is.
    void open(const QString& moviePath, const QString& title)
    {
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = ZTDefaultXML();
        lib["Library"].append(Value::dict({{"ID", "P"}, {"Type", 0}, {"Name", "Project"},
                                           {"KeyList", Value(QStringList{"M1", "M2"})}, {"Label", -1}, {"Index", 0}}));
        const ImportMovie::Target target{QStringLiteral("P"), NodeType::Project, ZTArchiveDataPath() + QStringLiteral("/P"),
                                         Value(QStringLiteral("UTF-8"))};
        const std::unique_ptr<MediaFile> movie = MainThreadCheck::directly([&] { return MediaFile::open(moviePath); });
        ASSERT_TRUE(movie);
        Value m1 = ImportMovie::movieRecord(*movie, QStringLiteral("M1"), target);
        m1.set(QStringLiteral("Name"), Value(title));
        lib["MasterList"].set(QStringLiteral("M1"), m1);
        const QString other = home.file(QStringLiteral("Other.mp4"));
        QFile::remove(other);
        ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), other));
        const std::unique_ptr<MediaFile> otherMovie = MainThreadCheck::directly([&] { return MediaFile::open(other); });
        ASSERT_TRUE(otherMovie);
        lib["MasterList"].set(QStringLiteral("M2"), ImportMovie::movieRecord(*otherMovie, QStringLiteral("M2"), target));
        ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), lib));

        browser = BrowserController::defaultController();
        browser->window()->resize(1000, 700);
        browser->window()->show();
        pane = browser->itemsDataSource();
        ASSERT_NE(pane, nullptr);
        ds = browser->dataSource();
        ds->setAlertHook([this](const BrowserDataSource::AlertRequest& r) {
            alerts.messages << r.message;
            return true;
        });
        ds->selectItem(ds->nodeWithID(QStringLiteral("P")));
        pane->setItemArray({ZTItem(ds->libraryDictionary()["MasterList"]["M1"]),
                            ZTItem(ds->libraryDictionary()["MasterList"]["M2"])});
        EXPECT_TRUE(waitForMovieAnswers(pane));
        pane->repairHooks().alert = [this](const QString&, const QString& message) { alerts.messages << message; };
        pane->repairHooks().chooseMovieFile = [this](const QString& message, const QString& ext, const QString& folder) {
            panelAsked << message << ext << folder;
            return chosenFile;
        };
    }
    void TearDown() override { BrowserController::releaseDefaultController(); }

    // The user clicks the movie (after the pane has shown whatever it showed first).
    void selectMovie(const QString& id)
    {
        pane->grid()->setSelectionIndexes({}, false);
        pane->grid()->setSelectionIndexes({rowOf(id)}, false);
    }

    int rowOf(const QString& id) const
    {
        for (int r = 0; r < pane->model()->rowCount(); ++r)
            if (pane->model()->item(r).itemID() == id)
                return r;
        return -1;
    }
    QString workspaceName() const
    {
        QWidget* w = pane->currentWorkspaceView();
        return w ? w->objectName() : QString();
    }
    QAbstractButton* workspaceButton(const QString& name) const
    {
        QWidget* w = pane->currentWorkspaceView();
        return w ? w->findChild<QAbstractButton*>(name) : nullptr;
    }
    // Clicks Search in the missing-movie view and waits for the chosen file's check.
    void search(bool expectCheck)
    {
        // The missing-movie view comes with the drive's answer, asked off the main thread.
        QTest::qWaitFor([this] { return workspaceButton(QStringLiteral("movieSearchButton")) != nullptr; }, 20000);
        QAbstractButton* button = workspaceButton(QStringLiteral("movieSearchButton"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        bool done = !expectCheck;
        QMetaObject::Connection c = QObject::connect(pane, &ItemsDataSource::movieRelocationChecked, [&](bool) { done = true; });
        button->click();
        QElapsedTimer t;
        t.start();
        while (!done && t.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        QObject::disconnect(c);
        ASSERT_TRUE(done);
        QApplication::processEvents();
    }
    static Value savedMovie(const QString& id) { return Plist::readFile(ZTCurrentWorkingPath()).value["MasterList"][id]; }

    TempHome home;
    BrowserController* browser = nullptr;
    ItemsDataSource* pane = nullptr;
    BrowserDataSource* ds = nullptr;
    AlertLog alerts;
    QString chosenFile;
    QStringList panelAsked;
};

}  // namespace

// The movie is moved (and renamed); the user searches for it and picks a file.
TEST_F(ItemsRepairTest, SearchTakesOnlyTheSameMovie)
{
    const QString reencoded = MovieFixtures::make(
        QStringLiteral("h264_aac_reencoded.mov"),
        {QStringLiteral("-i"), MovieFixtures::movMovie(), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-crf"), QStringLiteral("40"), QStringLiteral("-c:a"), QStringLiteral("copy")});
    struct Case {
        const char* what;
        QString title;       // the movie's title before the search
        QString pick;        // the file picked in the panel; empty: cancelled
        bool taken;
        QString alert;       // the alert shown, if any
        QString titleAfter;
    };
    const QString moved = QStringLiteral("Moved/Summer trip.mov");
    const Case cases[] = {
        {"the moved file, a title of the user's own", "Our summer %1", moved, true, {}, "Our summer %1"},
        {"the moved file, titled after the old file", "Holiday", moved, true, {}, "Summer trip"},
        {"a re-encoded copy", "Holiday", QStringLiteral("Moved/copy.mov"), false,
         ZTLocalizedString("RelocatedOriginalFailedMsg"), "Holiday"},
        {"a text file with a movie's extension", "Holiday", QStringLiteral("Moved/notes.mov"), false,
         ZTLocalizedString("InvalidQuickTimeFormat").arg(QStringLiteral("notes.mov")), "Holiday"},
        {"a file of no movie type", "Holiday", QStringLiteral("Moved/notes.txt"), false,
         ZTLocalizedString("InvalidQuickTimeFormat").arg(QStringLiteral("notes.txt")), "Holiday"},
        {"sound without a picture", "Holiday", QStringLiteral("Moved/sound.m4a"), false,
         ZTLocalizedString("InvalidQuickTimeFormat").arg(QStringLiteral("sound.m4a")), "Holiday"},
        {"the panel cancelled", "Holiday", QString(), false, {}, "Holiday"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString original = home.file(QStringLiteral("Movies/Holiday.mov"));
        QDir().mkpath(QFileInfo(original).path());
        QDir().mkpath(home.file(QStringLiteral("Moved")));
        QFile::remove(original);
        ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), original));
        open(original, c.title);
        const Value before = savedMovie(QStringLiteral("M1"));
        // The file goes away behind the program's back, with every other file the user may pick.
        QFile::remove(home.file(moved));
        ASSERT_TRUE(QFile::rename(original, home.file(moved)));
        QFile::remove(home.file(QStringLiteral("Moved/copy.mov")));
        ASSERT_TRUE(QFile::copy(reencoded, home.file(QStringLiteral("Moved/copy.mov"))));
        QFile notes(home.file(QStringLiteral("Moved/notes.mov")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray(4096, 'x'));
        notes.close();
        QFile::remove(home.file(QStringLiteral("Moved/notes.txt")));
        ASSERT_TRUE(QFile::copy(notes.fileName(), home.file(QStringLiteral("Moved/notes.txt"))));
        QFile::remove(home.file(QStringLiteral("Moved/sound.m4a")));
        ASSERT_TRUE(QFile::copy(MovieFixtures::audioOnly(), home.file(QStringLiteral("Moved/sound.m4a"))));

        alerts.messages.clear();
        panelAsked.clear();
        chosenFile = c.pick.isEmpty() ? QString() : home.file(c.pick);
        const int row = rowOf(QStringLiteral("M1"));
        selectMovie(QStringLiteral("M1"));
        // The missing file is told by its drive's answer, asked off the main thread.
        ASSERT_TRUE(QTest::qWaitFor([this] { return workspaceName() == QLatin1String("movieErrorView"); }, 20000)) << workspaceName().toStdString();
        search(!c.pick.isEmpty() && !c.pick.endsWith(QStringLiteral(".txt")));

        // The panel offers only the missing file's extension and starts where it was.
        EXPECT_EQ(panelAsked, (QStringList{ZTLocalizedString("SearchQuickTimeFile").arg(QStringLiteral("Holiday.mov")),
                                           QStringLiteral("mov"), home.file(QStringLiteral("Movies"))}));
        EXPECT_EQ(alerts.messages, c.alert.isEmpty() ? QStringList() : QStringList{c.alert});
        const Value after = savedMovie(QStringLiteral("M1"));
        EXPECT_EQ(after["Name"].toString(), c.titleAfter);
        if (c.taken) {
            EXPECT_EQ(after["MoviePath"].toString(), StandardPaths::abbreviateWithTilde(home.file(moved)));
            // Shown again: the movie view replaces the missing-movie view.
            EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{row}));
            EXPECT_EQ(workspaceName(), QStringLiteral("playView"));
        } else {
            EXPECT_EQ(after["MoviePath"].toString(), before["MoviePath"].toString());
            EXPECT_EQ(workspaceName(), QStringLiteral("movieErrorView"));
        }
        // Everything else of the record stays as it was.
        for (const char* key : {"Width", "Height", "Size", "Duration", "Format", "DateModified"})
            EXPECT_EQ(after[key], before[key]) << key;
    }
}

// The program's own open panel: it starts in the missing file's folder, offers only its
// extension, and the file chosen there is checked.
TEST_F(ItemsRepairTest, OpenPanelStartsAtTheMissingFile)
{
    const QString original = home.file(QStringLiteral("Films/Night.mov"));
    QDir().mkpath(QFileInfo(original).path());
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), original));
    open(original, QStringLiteral("Night"));
    pane->repairHooks().chooseMovieFile = nullptr;
    const QString moved = home.file(QStringLiteral("Films/Night (1).mov"));
    ASSERT_TRUE(QFile::rename(original, moved));
    selectMovie(QStringLiteral("M1"));
    QString folder;
    QStringList filters, labels;
    bool answered = false;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel || answered)
            return;
        answered = true;
        folder = panel->directory().absolutePath();
        filters = panel->nameFilters();
        labels = {panel->windowTitle(), panel->labelText(QFileDialog::Accept)};
        // Typed into the name field, as a user would: selectFile() leaves the field alone
        // while it has the keyboard focus, which depends on what ran before.
        auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(moved);
        static_cast<QDialog*>(panel)->accept();  // the Choose button
    });
    answer.start();
    search(true);
    answer.stop();
    ASSERT_TRUE(answered);
    EXPECT_EQ(folder, QFileInfo(home.file(QStringLiteral("Films"))).absoluteFilePath());
    EXPECT_EQ(labels, (QStringList{ZTLocalizedString("SearchQuickTimeFile").arg(QStringLiteral("Night.mov")),
                                   ZTLocalizedString("Choose")}));
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters[0], ZTLocalizedString("MovieFilesFilter") + QStringLiteral(" (*.mov *.MOV)"));
    EXPECT_EQ(savedMovie(QStringLiteral("M1"))["MoviePath"].toString(), StandardPaths::abbreviateWithTilde(moved));
    EXPECT_TRUE(alerts.messages.isEmpty());
}

// Picture sizes compare as the import stores them: the natural width truncated, so a
// movie 320.9 pixels wide on screen is the record's 320, never 321.
TEST_F(ItemsRepairTest, SearchComparesTheTruncatedPictureSize)
{
    const QString wide = MovieFixtures::make(
        QStringLiteral("anamorphic_320_9.mov"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=size=320x240:rate=25:duration=1"),
         QStringLiteral("-vf"), QStringLiteral("setsar=sar=3209/3200:max=10000"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    {
        const std::unique_ptr<MediaFile> movie = MainThreadCheck::directly([&] { return MediaFile::open(wide); });
        ASSERT_TRUE(movie);
        ASSERT_NEAR(movie->naturalSize().width(), 320.9, 1e-6);
    }
    struct Case {
        int storedWidth;
        bool taken;
    };
    for (const Case c : {Case{320, true}, Case{321, false}}) {
        SCOPED_TRACE(c.storedWidth);
        const QString original = home.file(QStringLiteral("Wide.mov"));
        QFile::remove(original);
        ASSERT_TRUE(QFile::copy(wide, original));
        open(original, QStringLiteral("Wide"));
        ds->libraryDictionary()["MasterList"]["M1"].set(QStringLiteral("Width"), Value(c.storedWidth));
        const QString moved = home.file(QStringLiteral("Wide moved.mov"));
        QFile::remove(moved);
        ASSERT_TRUE(QFile::rename(original, moved));
        chosenFile = moved;
        alerts.messages.clear();
        selectMovie(QStringLiteral("M1"));
        search(true);
        EXPECT_EQ(savedMovie(QStringLiteral("M1"))["MoviePath"].toString() == StandardPaths::abbreviateWithTilde(moved), c.taken);
        EXPECT_EQ(alerts.messages.size(), c.taken ? 0 : 1);
    }
}

TEST_F(ItemsRepairTest, RemoveTakesTheMissingMovieOutOfTheLibrary)
{
    const QString original = home.file(QStringLiteral("Gone.mov"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), original));
    open(original, QStringLiteral("Gone"));
    ASSERT_TRUE(QFile::remove(original));
    selectMovie(QStringLiteral("M1"));
    // The missing file is told by its drive's answer, asked off the main thread.
        ASSERT_TRUE(QTest::qWaitFor([this] { return workspaceName() == QLatin1String("movieErrorView"); }, 20000)) << workspaceName().toStdString();
    QAbstractButton* remove = workspaceButton(QStringLiteral("movieRemoveButton"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    QApplication::processEvents();
    EXPECT_EQ(alerts.messages, QStringList{ZTLocalizedString("RemoveItemMsg")});
    EXPECT_TRUE(savedMovie(QStringLiteral("M1")).isNull());
    EXPECT_FALSE(savedMovie(QStringLiteral("M2")).isNull());
    EXPECT_TRUE(panelAsked.isEmpty());
}

// The project pane cannot read the subtitles in the stored encoding: the encoding view
// offers the subtitle encodings; Save stores the choice and opens the movie again.
TEST_F(ItemsRepairTest, EncodingViewSavesOrCancels)
{
    struct Case {
        const char* what;
        const char* button;
        QString stored;
        bool paneOpen;
        bool selected;  // M1 alone after the click; else nothing
    };
    const Case cases[] = {
        {"Save", "encodingOKButton", QStringLiteral("windows-1251"), true, true},
        {"Cancel", "encodingCancelButton", QStringLiteral("UTF-8"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString original = home.file(QStringLiteral("Subtitled.mov"));
        QFile::remove(original);
        ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), original));
        open(original, QStringLiteral("Subtitled"));
        pane->setPaneFactory({[] { return std::make_unique<EncodingProject>(); }, {}, {}, {}});
        const int row = rowOf(QStringLiteral("M1"));
        selectMovie(QStringLiteral("M1"));
        QAbstractButton* open = workspaceButton(QStringLiteral("openProjectButton"));
        ASSERT_NE(open, nullptr);
        open->click();
        // The movie's drive is asked first, off the main thread.
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceName() == QLatin1String("encodingErrorView"); }, 20000)) << workspaceName().toStdString();
        EXPECT_EQ(pane->openPane(), nullptr);

        // The pop-up: the 37 subtitle encodings in the table's order, the movie's own chosen.
        QComboBox* popup = pane->encodingPopupButton();
        ASSERT_NE(popup, nullptr);
        const auto table = TextEncoding::subtitleEncodings();
        ASSERT_EQ(popup->count(), 37);
        QSet<QString> names;
        for (int i = 0; i < popup->count(); ++i) {
            EXPECT_EQ(popup->itemData(i).toString(), QString::fromLatin1(table[size_t(i)].ianaName));
            EXPECT_EQ(popup->itemText(i), QString::fromLatin1(table[size_t(i)].displayName));
            names << popup->itemData(i).toString();
            EXPECT_TRUE(popup->model()->flags(popup->model()->index(i, 0)) & Qt::ItemIsEnabled);
        }
        EXPECT_EQ(names.size(), 37);
        EXPECT_EQ(popup->currentData().toString(), QStringLiteral("UTF-8"));
        // A name the table lacks selects nothing else.
        pane->changeTextEncoding(QStringLiteral("no-such-encoding"));
        EXPECT_EQ(popup->currentData().toString(), QStringLiteral("UTF-8"));
        // The user picks Cyrillic (Windows).
        const int cyrillic = popup->findData(QStringLiteral("windows-1251"));
        ASSERT_GE(cyrillic, 0);
        popup->setCurrentIndex(cyrillic);
        emit popup->activated(cyrillic);
        EXPECT_EQ(popup->currentIndex(), cyrillic);

        QAbstractButton* button = workspaceButton(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        button->click();
        QApplication::processEvents();
        EXPECT_EQ(savedMovie(QStringLiteral("M1"))["SubtitleEncoding"].toString(), c.stored);
        EXPECT_EQ(pane->grid()->selectionIndexes(), c.selected ? QVector<int>{row} : QVector<int>{});
        if (c.paneOpen)  // the movie's drive is asked first, off the main thread
            QTest::qWaitFor([this] { return pane->openPane() != nullptr; }, 20000);
        EXPECT_EQ(pane->openPane() != nullptr, c.paneOpen);
        EXPECT_EQ(savedMovie(QStringLiteral("M2"))["SubtitleEncoding"].toString(), QStringLiteral("UTF-8"));
    }
}

// With the real project pane: a SubRip file in Windows Cyrillic beside the movie, whose
// record names UTF-8 (as the import records the default). The pane cannot read it, and
// the encoding view proposes the encoding the file reads in; Save opens the movie with
// its subtitles.
TEST_F(ItemsRepairTest, EncodingViewProposesTheEncodingTheFileReadsIn)
{
    const QString original = home.file(QStringLiteral("Cyrillic.mov"));
    QFile::remove(original);
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), original));
    QFile srt(home.file(QStringLiteral("Cyrillic.srt")));
    ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
    srt.write(*TextEncoding::encode(QString::fromUtf8("1\r\n00:00:00,100 --> 00:00:00,900\r\nГде ты? Я не знаю, что сказать.\r\n\r\n"),
                                    "windows-1251"));
    srt.close();
    open(original, QStringLiteral("Cyrillic"));
    ASSERT_EQ(savedMovie(QStringLiteral("M1"))["SubtitleEncoding"].toString(), QStringLiteral("UTF-8"));
    selectMovie(QStringLiteral("M1"));
    QAbstractButton* openButton = workspaceButton(QStringLiteral("openProjectButton"));
    ASSERT_NE(openButton, nullptr);
    openButton->click();
    // The movie's drive is asked first, off the main thread.
    ASSERT_TRUE(QTest::qWaitFor([this] { return workspaceName() == QLatin1String("encodingErrorView"); }, 20000)) << workspaceName().toStdString();
    QComboBox* popup = pane->encodingPopupButton();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->currentData().toString(), QStringLiteral("windows-1251"));
    QAbstractButton* save = workspaceButton(QStringLiteral("encodingOKButton"));
    ASSERT_NE(save, nullptr);
    save->click();
    QApplication::processEvents();
    EXPECT_EQ(savedMovie(QStringLiteral("M1"))["SubtitleEncoding"].toString(), QStringLiteral("windows-1251"));
    // The movie's drive is asked first, off the main thread.
    EXPECT_TRUE(QTest::qWaitFor([this] { return pane->openPane() != nullptr; }, 20000)) << "the movie opens with its subtitles";
    EXPECT_TRUE(alerts.messages.isEmpty()) << alerts.messages.join('\n').toStdString();
}
