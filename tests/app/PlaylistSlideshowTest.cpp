// The playlist's poster slideshow in the real main window: selecting a playlist shows
// the posters of its movies one after another, with a page curl between them.
#include "platform/graphics/Animation.h"
#include "tests/app/MovieAnswers.h"
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "app/content/ItemsDataSource.h"
#include "platform/Plist.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTTransitionImageView.h"
#include "utilities/SettingsKeys.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a library for each test with one playlist of four movies on disk, installs a manual
// animation clock and shows the real main window; TearDown releases the controller and removes the
// clock.
class PlaylistSlideshowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the window is built, so the slideshow's timing moves only when the test
        // calls clock.advance.
        AnimationClock::setCurrent(&clock);
        // Drops a controller left by an earlier test, so defaultController() below builds one over
        // the library written here.
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = ZTDefaultXML();
        lib["Library"].append(Value::dict({{"ID", "L1"}, {"Type", 1}, {"Name", "Evening"},
                                           {"KeyList", Value(QStringList{"M1", "M2", "M3", "M4"})}, {"Label", -1}, {"Index", 0}}));
        // M1 and M2 are whole; M3's movie file is gone, M4 has no poster.
        const QColor colours[] = {QColor(200, 0, 0), QColor(0, 0, 200), QColor(0, 180, 0), QColor(200, 200, 0)};
        // Movie i gets colours[i - 1]; i == 3 skips the movie file and i == 4 skips the poster, so
        // only M1 (red) and M2 (blue) end up with both files.
        for (int i = 1; i <= 4; ++i) {
            const QString id = QStringLiteral("M%1").arg(i);
            const QString movie = home.file(id + ".mov"), poster = home.file(id + ".png");
            if (i != 3) {
                QFile f(movie);
                f.open(QIODevice::WriteOnly);
                f.write("movie");
            }
            if (i != 4) {
                QImage img(320, 240, QImage::Format_RGB32);
                img.fill(colours[i - 1]);
                img.save(poster);
            }
            // Every record names both paths whether or not the file was written, so only the files
            // on disk set the four movies apart.
            lib["MasterList"].set(id, Value::dict({{"ID", id}, {"PID", "P"}, {"Type", 0}, {"Name", id},
                                                   {"MoviePath", movie}, {"ThumbPath", poster}}));
        }
        // Written before the controller is created, so the window opens on this library.
        ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), lib));
        browser = BrowserController::defaultController();
        // A fixed size gives the slideshow room for the width and height checks in the test.
        browser->window()->resize(1100, 700);
        browser->window()->show();
        pane = browser->itemsDataSource();
        ASSERT_NE(pane, nullptr);
    }
    void TearDown() override
    {
        BrowserController::releaseDefaultController();
        AnimationClock::setCurrent(nullptr);
    }

    TempHome home;
    ManualAnimationClock clock;
    BrowserController* browser = nullptr;
    ItemsDataSource* pane = nullptr;
};

}  // namespace

TEST_F(PlaylistSlideshowTest, PostersTurnOverInThePlaylistView)
{
    BrowserDataSource* ds = browser->dataSource();
    ds->selectItem(ds->nodeWithID(QStringLiteral("L1")));
    QList<ZTItem> items;
    for (int i = 1; i <= 4; ++i)
        items << ZTItem(ds->libraryDictionary()["MasterList"][QStringLiteral("M%1").arg(i)]);
    pane->setItemArray(items);
    ASSERT_TRUE(waitForMovieAnswers(pane));
    ASSERT_NE(pane->currentWorkspaceView(), nullptr);
    ASSERT_EQ(pane->currentWorkspaceView()->objectName(), QStringLiteral("playlistView"));
    auto* slides = pane->currentWorkspaceView()->findChild<ZTTransitionImageView*>(QStringLiteral("playlistImageView"));
    ASSERT_NE(slides, nullptr);
    // Only the movies whose poster and movie file are both there.
    EXPECT_EQ(slides->imageArray(), QStringList({home.file("M1.png"), home.file("M2.png")}));
    QApplication::processEvents();
    ASSERT_GT(slides->width(), 20);
    ASSERT_GT(slides->height(), 20);
    slides->waitForPictures();

    // A quarter of the way across and halfway down, e.g. (100, 150) in a 400 by 300 view.
    const QPoint middle(slides->width() / 4, slides->height() / 2);
    auto shown = [&] { return slides->grab().toImage().pixelColor(middle); };
    EXPECT_EQ(shown(), QColor(200, 0, 0));
    // At 2000 ms the slideshow moves to index 1 and starts curling, and 1000 ms later blue shows.
    // The same steps again wrap it back to index 0, because only two posters are in the list.
    clock.advance(2000);
    slides->waitForPictures();
    EXPECT_EQ(slides->currentIndex(), 1);
    EXPECT_TRUE(slides->isCurling());
    clock.advance(1000);
    EXPECT_EQ(shown(), QColor(0, 0, 200));
    clock.advance(2000);
    slides->waitForPictures();
    clock.advance(1000);
    EXPECT_EQ(slides->currentIndex(), 0);
    EXPECT_EQ(shown(), QColor(200, 0, 0));
}
