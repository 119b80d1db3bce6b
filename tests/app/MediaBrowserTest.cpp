// The media browser as a user reaches it: Window ▸ Media Browser in the main window,
// a search folder chosen in the pop-up, the grid filled by a listing on a worker.
#include "tests/app/BrowserWindowsFixture.h"
#include "app/browsers/FolderScan.h"
#include "views/ImageBrowserView.h"
#include "app/browsers/MediaBrowser.h"
#include "tests/support/MovieFixtures.h"
#include "controls/PopUpButton.h"
#include "platform/Value.h"
#include "platform/WindowFrame.h"
#include "platform/Workers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <fcntl.h>
#include <unistd.h>

namespace {

class MediaBrowserTest : public BrowserWindowsFixture {
protected:
    QList<QStringList> revealed;
    void SetUp() override {
        BrowserWindowsFixture::SetUp();
        MediaBrowser::revealHook() = [this](const QStringList& paths) { revealed << paths; };
    }
    void TearDown() override {
        if (MediaBrowser* b = MediaBrowser::existingController()) delete b;
        Workers::pool()->waitForDone();
        MediaBrowser::revealHook() = nullptr;
        BrowserWindowsFixture::TearDown();
    }
    MediaBrowser* openFromMenu() {
        QAction* item = windowMenuItem("MediaBrowser");
        EXPECT_TRUE(item && item->isEnabled());
        if (!item) return nullptr;
        item->trigger();
        return MediaBrowser::existingController();
    }
    static QStringList popupTitles(MediaBrowser* b) {
        QStringList out;
        for (QAction* a : b->sourcePopupButton()->itemArray()) out << PopUpButton::titleOfItem(a);
        return out;
    }
    // Chooses a pop-up item the way the menu does and waits for the grid.
    static bool choose(MediaBrowser* b, int index) {
        QSignalSpy loaded(b, &MediaBrowser::itemsLoaded);
        b->sourcePopupButton()->itemAtIndex(index)->trigger();
        return loaded.count() > 0 || loaded.wait(60000);
    }
    static QStringList paths(MediaBrowser* b) {
        QStringList out;
        for (const MovieItem& i : b->itemArray()) out << i.path();
        return out;
    }
    static void setFolders(const QList<QPair<QString, QString>>& folders) {
        Value list = Value::array();
        for (const auto& [name, path] : folders)
            list.append(Value::dict({{QStringLiteral("Name"), Value(name)}, {QStringLiteral("Path"), Value(path)}}));
        UserDefaults::standard().setObject(QStringLiteral("MOVIESEARCHAREA"), list);
    }
};

TEST_F(MediaBrowserTest, WindowMenuOpensTheBrowserWhichListsTheSeededMoviesFolder) {
    start();
    const QString videos = home.file("Videos");
    QDir().mkpath(videos + "/Trip");
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), videos + "/Trip/arrival.mp4"));
    writeFile(videos + "/Trip/notes.txt", "hello");
    writeFile(videos + "/.hidden");

    MediaBrowser* browser = openFromMenu();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->windowTitle(), ZTLocalizedString("MediaBrowser"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(browser->frameGeometry().right(), area.right());
    EXPECT_EQ(browser->frameGeometry().top(), area.top());
    EXPECT_EQ(popupTitles(browser), QStringList{"Movies"});
    EXPECT_TRUE(browser->itemArray().isEmpty());  // nothing listed before a choice

    // The one seeded folder is listed when chosen, although the choice does not change.
    QSignalSpy loaded(browser, &MediaBrowser::itemsLoaded);
    browser->sourcePopupButton()->itemAtIndex(0)->trigger();
    EXPECT_TRUE(browser->isListing());  // the menu returned before the listing ended
    EXPECT_TRUE(browser->itemArray().isEmpty());
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(browser->listedFolder(), videos);
    EXPECT_EQ(paths(browser), (QStringList{videos + "/Trip", videos + "/Trip/arrival.mp4", videos + "/Trip/notes.txt"}));
    QAbstractItemModel* model = browser->movieGridView()->model();
    EXPECT_EQ(model->index(1, 0).data(ImageBrowserRole::Title).toString(), "arrival.mp4");
    EXPECT_EQ(model->index(2, 0).data(ImageBrowserRole::Subtitle).toString(), ZTFormattedFileSizeWithBytes(5));

    // Space on the grid shows the selection in the file manager.
    browser->movieGridView()->setSelectionIndexes({1, 2}, false);
    browser->movieGridView()->setFocus();
    QTest::keyClick(browser->movieGridView(), Qt::Key_Space);
    ASSERT_EQ(revealed.size(), 1);
    EXPECT_EQ(revealed[0], (QStringList{videos + "/Trip/arrival.mp4", videos + "/Trip/notes.txt"}));

    // Closing keeps the frame; the next opening is a new window in the same place.
    browser->setGeometry(QRect(area.left() + 40, area.top() + 60, 500, 380));
    const QRect closedAt = browser->geometry();
    browser->close();
    EXPECT_EQ(UserDefaults::standard().dataForKey(MediaBrowser::kFrameKey).size(), 16);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MediaBrowser::existingController(), nullptr);
    MediaBrowser* again = openFromMenu();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->geometry(), closedAt);
    EXPECT_TRUE(again->itemArray().isEmpty());
}

// Entries a hand edit or an empty list leave behind: only usable ones reach the
// pop-up, and choosing with nothing to choose gives an empty grid.
TEST_F(MediaBrowserTest, DamagedOrEmptyFolderListsGiveUsableEntriesOnly) {
    struct Case {
        const char* name;
        Value stored;
        QStringList titles;
    };
    const Value good = Value::dict({{QStringLiteral("Name"), Value("Good")}, {QStringLiteral("Path"), Value("~/Videos")}});
    const QVector<Case> cases{
        {"empty list", Value::array(), {}},
        {"not a list", Value("~/Videos"), {}},
        {"bad entries around a good one",
         Value::array({Value("~/Videos"), Value::dict({{QStringLiteral("Name"), Value("No path")}}),
                       Value::dict({{QStringLiteral("Path"), Value(5)}}), good,
                       Value::dict({{QStringLiteral("Path"), Value("~/Films")}})}),
         {"Good", "Films"}},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::standard().setObject(QStringLiteral("MOVIESEARCHAREA"), c.stored);
        MediaBrowser* browser = openFromMenu();
        ASSERT_TRUE(browser);
        EXPECT_EQ(popupTitles(browser), c.titles);
        browser->loadItemsAction();
        if (c.titles.isEmpty()) {
            EXPECT_FALSE(browser->isListing());
            EXPECT_TRUE(browser->itemArray().isEmpty());
        }
        browser->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A folder of 100,000 files is listed on the worker while the window goes on taking
// events; choosing another folder meanwhile drops the big listing for good.
TEST_F(MediaBrowserTest, HugeFolderIsListedOffTheMainThreadAndAStaleListingIsDropped) {
    const QString big = home.file("Big");
    for (int d = 0; d < 100; ++d) {
        const QString sub = big + QStringLiteral("/Folder %1").arg(d);
        ASSERT_TRUE(QDir().mkpath(sub));
        for (int f = 0; f < 1000; ++f) {
            const int fd = ::open(QFile::encodeName(sub + QStringLiteral("/clip %1.mp4").arg(f)).constData(),
                                  O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
    writeFile(home.file("Small/one.mov"));
    setFolders({{"Big", "~/Big"}, {"Small", "~/Small"}});
    start();
    MediaBrowser* browser = openFromMenu();
    ASSERT_TRUE(browser);

    ASSERT_TRUE(choose(browser, 0));
    EXPECT_EQ(browser->itemArray().size(), 100 * 1000 + 100);
    EXPECT_EQ(browser->itemArray()[1].path(), big + "/Folder 0/clip 0.mp4");
    EXPECT_EQ(browser->itemArray()[2].path(), big + "/Folder 0/clip 1.mp4");
    // The grid paints only what is visible.
    browser->movieGridView()->grab();

    QSignalSpy loaded(browser, &MediaBrowser::itemsLoaded);
    browser->sourcePopupButton()->itemAtIndex(0)->trigger();
    EXPECT_TRUE(browser->itemArray().isEmpty());
    browser->sourcePopupButton()->itemAtIndex(1)->trigger();
    ASSERT_TRUE(loaded.wait(60000));
    Workers::pool()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(paths(browser), QStringList{home.file("Small/one.mov")});
}

}  // namespace
