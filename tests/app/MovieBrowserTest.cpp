// The movie browser as a user reaches it: Window ▸ Movie Browser in the main window,
// a folder chosen in its list, the movies below it found on a worker.
#include "BrowserWindowsFixture.h"
#include "ImageBrowserView.h"
#include "MovieBrowserController.h"
#include "MovieFixtures.h"
#include "SpinningIndicator.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>
#include <QTreeWidget>
#include <QUrl>

#include <sys/stat.h>

namespace {

class MovieBrowserTest : public BrowserWindowsFixture {
protected:
    QList<QUrl> previewed;
    void SetUp() override {
        BrowserWindowsFixture::SetUp();
        MovieBrowserController::previewHook() = [this](const QUrl& u) { previewed << u; };
    }
    void TearDown() override {
        if (MovieBrowserController* b = MovieBrowserController::existingController()) delete b;
        QThreadPool::globalInstance()->waitForDone();
        MovieBrowserController::previewHook() = nullptr;
        BrowserWindowsFixture::TearDown();
    }
    static QStringList names(MovieBrowserController* b) {
        QStringList out;
        for (const MovieItem& i : b->itemArray()) out << i.imageTitle();
        return out;
    }
    static void selectRow(MovieBrowserController* b, int row) {
        b->movieOutlineView()->setCurrentItem(b->movieOutlineView()->topLevelItem(row));
    }
};

TEST_F(MovieBrowserTest, WindowMenuOpensTheBrowserWhichFindsTheMoviesOfTheChosenFolder) {
    const QString videos = home.file("Videos");
    QDir().mkpath(videos + "/Later");
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), videos + "/Trip 10.mp4"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mkvMovie(), videos + "/Later/Trip 9.mkv"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), videos + "/.secret.mov"));
    writeFile(videos + "/broken.mp4", "not a movie");
    writeFile(videos + "/notes.txt", "text");
    ASSERT_EQ(mkfifo(QFile::encodeName(videos + "/pipe.mov").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(videos, videos + "/Later/loop"));
    QDir().mkpath(home.file("Empty"));
    UserDefaults::standard().setObject(QStringLiteral("MOVIESEARCHLOCATION"), Value(QStringList{"~/Videos", "~/Empty"}));
    start();

    QAction* item = windowMenuItem("MovieBrowserWindow");
    ASSERT_TRUE(item);
    item->trigger();
    MovieBrowserController* browser = MovieBrowserController::existingController();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->movieArray(), (QStringList{videos, home.file("Empty")}));
    ASSERT_EQ(browser->movieOutlineView()->topLevelItemCount(), 2);
    EXPECT_EQ(browser->movieOutlineView()->topLevelItem(0)->text(0), "Videos");
    EXPECT_TRUE(browser->mediaCountField()->text().isEmpty());
    EXPECT_EQ(browser->zoomSlider()->value(), browser->zoomSlider()->minimum());

    // Choosing a folder shows the progress page until the movies are found.
    QSignalSpy loaded(browser, &MovieBrowserController::moviesLoaded);
    selectRow(browser, 0);
    EXPECT_TRUE(browser->isSearching());
    EXPECT_EQ(browser->tabView()->currentIndex(), 1);
    EXPECT_TRUE(browser->progressIndicator()->isAnimating());
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(browser->tabView()->currentIndex(), 0);
    EXPECT_FALSE(browser->progressIndicator()->isAnimating());
    // Only files that open as movies, by name; the broken file is neither shown nor counted.
    EXPECT_EQ(names(browser), (QStringList{"Trip 9.mkv", "Trip 10.mp4"}));
    EXPECT_EQ(browser->itemArray()[0].path(), videos + "/Later/Trip 9.mkv");
    EXPECT_EQ(browser->mediaCountField()->text(), MovieBrowserController::countText(2));

    // The same folder chosen again is not searched again.
    browser->outlineViewSelectionDidChange();
    EXPECT_FALSE(browser->isSearching());
    EXPECT_EQ(browser->itemArray().size(), 2);

    // Preview: enabled for exactly one selected movie; double-click and Space preview too.
    ImageBrowserView* grid = browser->movieGridView();
    EXPECT_FALSE(browser->previewButton()->isEnabled());
    grid->setSelectionIndexes({1}, false);
    EXPECT_TRUE(browser->previewButton()->isEnabled());
    browser->previewButton()->click();
    EXPECT_EQ(previewed, QList<QUrl>{QUrl::fromLocalFile(videos + "/Trip 10.mp4")});
    grid->setSelectionIndexes({0, 1}, false);
    EXPECT_FALSE(browser->previewButton()->isEnabled());
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(previewed.size(), 2);
    EXPECT_EQ(previewed.last(), QUrl::fromLocalFile(videos + "/Later/Trip 9.mkv"));

    browser->zoomSlider()->setValue(browser->zoomSlider()->maximum());
    EXPECT_DOUBLE_EQ(grid->zoomValue(), 1.0);

    // Another folder while one is searched: only the last choice reaches the grid.
    selectRow(browser, 1);
    selectRow(browser, 0);
    selectRow(browser, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() >= 2; }, 20000));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded.count(), 2);
    EXPECT_TRUE(browser->itemArray().isEmpty());
    EXPECT_EQ(browser->mediaCountField()->text(), MovieBrowserController::countText(0));

    // No folder chosen: an empty grid without a count.
    browser->movieOutlineView()->clearSelection();
    EXPECT_TRUE(browser->mediaCountField()->text().isEmpty());
    EXPECT_EQ(browser->selectedIndex(), -1);

    browser->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MovieBrowserController::existingController(), nullptr);
}

TEST(MovieBrowserCount, OneFormForFewerThanTwoAnotherForMore) {
    struct Case {
        int count;
        const char* key;
    };
    for (const Case& c : {Case{0, "MediaItem"}, Case{1, "MediaItem"}, Case{2, "MediaItems"}, Case{1000, "MediaItems"}})
        EXPECT_EQ(MovieBrowserController::countText(c.count), ZTLocalizedString(c.key).arg(c.count)) << c.count;
}

}  // namespace
