// The main window's content pane and source-list header as a user meets them: the
// view-mode buttons with their hover bubble, the zoom slider, the search field, the
// path bar over a movie, the posters and the several-movie view's folding sections.
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "views/ImageBrowserView.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"
#include "tests/support/MovieFixtures.h"
#include "platform/Plist.h"
#include "controls/SearchField.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "views/ZTBackgroundView.h"
#include "library/windows/ZTCodecGuide.h"
#include "views/ZTCollapsibleBoxView.h"
#include "controls/ZTCollapsibleButton.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTImageView.h"
#include "views/ZTPathNavView.h"
#include "controls/ZTProButtonView.h"
#include "views/ZTProToolTipWindow.h"
#include "views/ZTProTableView.h"
#include "utilities/SettingsKeys.h"
#include "platform/Workers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// Each test gets a temporary home with a library file written from the default XML before the
// shared browser controller is built. The window is shown at 1100x700, with tooltips on and the
// guide off. Tests add items to the items pane and then look up widgets by object name in whatever
// workspace the pane shows.
class ContentKitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        UserDefaults::standard().setBool(QStringLiteral("TURNONTOOLTIP"), true);
        QDir().mkpath(ZTArchiveDataPath());
        // Written before defaultController() runs, so the controller opens this library and not
        // one left in the home.
        Plist::writeFile(ZTCurrentWorkingPath(), ZTDefaultXML());
        browser = BrowserController::defaultController();
        browser->window()->resize(1100, 700);
        browser->window()->show();
        pane = browser->itemsDataSource();
        ASSERT_NE(pane, nullptr);
        movie = MovieFixtures::movMovie();
    }
    void TearDown() override { BrowserController::releaseDefaultController(); }

    // A movie record over the fixture movie, with a poster `posterWidth` wide (none for 0).
    ZTItem makeItem(const QString& name, int posterWidth = 160)
    {
        // The counter gives every record its own ID (M1, M2, ...) plus its own project and poster
        // paths. The poster hue is n*40 mod 360, so the third item gets hue 120 and items next to
        // each other differ in colour.
        const int n = ++m_counter;
        Value r = Value::dict();
        r.set(QStringLiteral("ID"), Value(QStringLiteral("M%1").arg(n)));
        r.set(QStringLiteral("PID"), Value(QStringLiteral("P1")));
        r.set(QStringLiteral("Name"), Value(name));
        r.set(QStringLiteral("Duration"), Value(3.0));
        r.set(QStringLiteral("MoviePath"), Value(movie));
        r.set(QStringLiteral("ProjectPath"), Value(home.file(QStringLiteral("project%1").arg(n))));
        const QString poster = home.file(QStringLiteral("poster%1.png").arg(n));
        if (posterWidth > 0) {
            // The height is three quarters of the width: 160 gives 160x120, 1280 gives 1280x960
            // and 3000 gives 3000x2250, which are the sizes the tests below expect.
            QImage img(posterWidth, posterWidth * 3 / 4, QImage::Format_RGB32);
            img.fill(QColor::fromHsv((n * 40) % 360, 200, 200));
            img.save(poster);
        }
        // ThumbPath is set even when posterWidth is 0 and no file was written. The record then
        // points at a missing file, and the fallback checks depend on that.
        r.set(QStringLiteral("ThumbPath"), Value(poster));
        return ZTItem(r);
    }
    QString selectNode(NodeType type)
    {
        // Adds a new root node of the given type and selects it. The node's Name is returned so
        // the path-bar test can look for it.
        Value node = browser->dataSource()->addRootItem(type);
        browser->dataSource()->selectItem(node);
        return node.value(QStringLiteral("Name")).toString();
    }
    QWidget* workspace() const { return pane->currentWorkspaceView(); }
    template <class T>
    T* inWorkspace(const char* name) const
    {
        // Gives nullptr when the pane has no workspace yet, so callers can ASSERT on the result
        // instead of crashing.
        return workspace() ? workspace()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // The poster view of the workspace once its picture was read (on a worker thread).
    ZTImageView* posterRead(const char* name) const
    {
        auto* poster = inWorkspace<ZTImageView>(name);
        // Waits up to 20 s for the worker-thread read to finish. On timeout it returns nullptr so
        // the caller's ASSERT_NE fails; a missing view is passed through as nullptr.
        if (poster && !QTest::qWaitFor([&] { return !poster->isLoading(); }, 20000)) return nullptr;
        return poster;
    }
    static void drag(QWidget* w, const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        // One move event with the left button held and no button change, sent straight to the
        // widget so it sees a drag before the release at `to`.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    }

    // Declared in the class body, so it is built before SetUp writes into it and destroyed only
    // after TearDown has released the controller.
    TempHome home;
    BrowserController* browser = nullptr;
    ItemsDataSource* pane = nullptr;
    QString movie;
    int m_counter = 0;
};

}  // namespace

TEST_F(ContentKitTest, ViewModeButtonsSwitchOnAClickReleasedInside)
{
    selectNode(NodeType::Project);
    pane->setItemArray({makeItem(QStringLiteral("One")), makeItem(QStringLiteral("Two"))});
    ZTProButtonView* grid = pane->gridButton();
    ZTProButtonView* list = pane->listButton();
    ASSERT_TRUE(pane->isThumbnailMode());
    // Pressed inside, dragged out and released: nothing changes.
    drag(list, QPoint(5, 5), QPoint(list->width() + 30, 5));
    EXPECT_TRUE(pane->isThumbnailMode());
    QTest::mouseClick(list, Qt::LeftButton);
    EXPECT_FALSE(pane->isThumbnailMode());
    // The chosen mode is stored as 1 for the list; switching back to the grid stores 0 below.
    EXPECT_EQ(UserDefaults::standard().integerForKey(QStringLiteral("LASTSAVEDVIEWMODE")), 1);
    // The chosen mode's button shows its pressed picture at rest.
    EXPECT_EQ(list->image().size(), NamedImage::image(QStringLiteral("26x15_list_p")).size());
    // The images are rendered at the button's 26x15 size so their pixels are compared, not just
    // their sizes.
    EXPECT_EQ(list->image().toImage(QSize(26, 15)), NamedImage::image(QStringLiteral("26x15_list_p")).toImage(QSize(26, 15)));
    EXPECT_EQ(grid->image().toImage(QSize(26, 15)), NamedImage::image(QStringLiteral("26x15_grid_n")).toImage(QSize(26, 15)));
    QTest::mouseClick(grid, Qt::LeftButton);
    EXPECT_TRUE(pane->isThumbnailMode());
    EXPECT_EQ(grid->image().toImage(QSize(26, 15)), NamedImage::image(QStringLiteral("26x15_grid_p")).toImage(QSize(26, 15)));
    EXPECT_EQ(UserDefaults::standard().integerForKey(QStringLiteral("LASTSAVEDVIEWMODE")), 0);
}

TEST_F(ContentKitTest, ViewModeButtonNamesItselfInTheBubbleWhileThePointerRests)
{
    QApplication::setActiveWindow(browser->window());
    // Hover bubbles are only checked when the window can become active, so platforms that never
    // activate a window skip the test rather than fail it.
    if (!browser->window()->isActiveWindow())
        GTEST_SKIP() << "this platform makes no window active";
    ZTProButtonView* grid = pane->gridButton();
    const QPoint inside(grid->width() / 2, grid->height() / 2);
    // A synthesized enter event at the button's centre, with local, window and global positions
    // given separately.
    QEnterEvent enter(inside, grid->mapTo(grid->window(), inside), grid->mapToGlobal(inside));
    QApplication::sendEvent(grid, &enter);
    ASSERT_NE(grid->attachedWindow(), nullptr);
    auto* label = qobject_cast<QLabel*>(grid->attachedWindow()->heldView());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), ZTLocalizedString("GridView"));
    // Leaving takes it away; a press does too.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid, &leave);
    EXPECT_EQ(grid->attachedWindow(), nullptr);
}

TEST_F(ContentKitTest, SearchFieldTypedIntoSelectsTheMatches)
{
    selectNode(NodeType::Project);
    pane->setItemArray({makeItem(QStringLiteral("Heat")), makeItem(QStringLiteral("Sleepless")), makeItem(QStringLiteral("The Big Sleep"))});
    ZTProSearchField* field = pane->searchField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText(), ZTLocalizedString("Search"));
    field->setFocus();
    // "sleep" matches Sleepless and The Big Sleep but not Heat, so the expected count of 2 also
    // checks that matching ignores case.
    QTest::keyClicks(field, QStringLiteral("sleep"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(pane->grid()->selectionIndexes().size(), 2);
    ASSERT_NE(pane->toolWindow(), nullptr);
    EXPECT_TRUE(pane->toolWindow()->isVisible());
}

TEST_F(ContentKitTest, PathBarNamesTheNodeAndTheSelectedMovie)
{
    // withName says whether the path bar ends with the selected movie's name; view is the
    // workspace's expected object name.
    struct Case {
        NodeType type;
        int selected;
        bool withName;
        const char* view;
    };
    const Case cases[] = {
        {NodeType::Project, 1, true, "playView"},
        {NodeType::Project, 2, false, "multipleSelectionView"},
        {NodeType::Trailer, 1, true, "movieTrailerView"},
        {NodeType::Playlist, 1, false, "playlistView"},
    };
    for (const Case& c : cases) {
        const QString node = selectNode(c.type);
        // A name that looks like markup or a format stays as it is.
        const QString name = QStringLiteral("100%1 <b>Heat</b>");
        pane->setItemArray({makeItem(name), makeItem(QStringLiteral("Other"))});
        // A Case with selected == 1 selects only the first item; 2 selects both items, which gives
        // the several-movie view.
        pane->grid()->setSelectionIndexes(c.selected == 1 ? QVector<int>{0} : QVector<int>{0, 1}, false);
        // The node type together with the number of selected movies decides which workspace the
        // pane shows; both are checked before the path bar is read.
        ASSERT_EQ(workspace()->objectName(), QString::fromLatin1(c.view)) << int(c.type);
        auto* bar = inWorkspace<ZTPathNavView>("pathControl");
        ASSERT_NE(bar, nullptr) << int(c.type);
        const QStringList shown = bar->pathArray();
        ASSERT_FALSE(shown.isEmpty()) << int(c.type);
        EXPECT_EQ(shown.contains(node), true) << int(c.type);
        if (c.withName)
            EXPECT_EQ(shown.last(), name) << int(c.type);
        else
            EXPECT_FALSE(shown.contains(name)) << int(c.type);
    }
}

TEST_F(ContentKitTest, PostersAreDrawnByTheImageView)
{
    selectNode(NodeType::Project);
    // Shown in name order: the wide poster first.
    ZTItem wide = makeItem(QStringLiteral("A wide one"), 1280);
    pane->setItemArray({wide, makeItem(QStringLiteral("B without poster"), 0)});
    auto* poster = posterRead("playImageView");
    ASSERT_NE(poster, nullptr);
    EXPECT_EQ(poster->imagePath(), wide.thumbPath());
    EXPECT_EQ(poster->imageSize(), QSize(1280, 960));
    EXPECT_FALSE(poster->property("fallback").toBool());
    // Drawn into the window: the view paints the picture (not the dark ground) at its centre.
    QImage shot = poster->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QColor centre = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    // The poster was filled with saturation 200, so a centre above 100 shows the picture was
    // painted and not the dark background.
    EXPECT_GT(centre.saturation(), 100);
    // A movie whose poster is gone shows the no-poster picture.
    pane->grid()->setSelectionIndexes({1}, false);
    poster = posterRead("playImageView");
    ASSERT_NE(poster, nullptr);
    EXPECT_TRUE(poster->property("fallback").toBool());

    // A trailer node frames the movie's poster; the trailer's own poster is shown bare.
    selectNode(NodeType::Trailer);
    ZTItem trailerMovie = makeItem(QStringLiteral("Trailer"));
    pane->setItemArray({trailerMovie});
    auto* trailerPoster = inWorkspace<ZTImageView>("movieTrailerImageView");
    ASSERT_NE(trailerPoster, nullptr);
    EXPECT_EQ(trailerPoster->imagePath(), trailerMovie.thumbPath());
    EXPECT_TRUE(trailerPoster->drawBorder());
    // The trailer path must exist before its poster file can be written beside it.
    ASSERT_FALSE(trailerMovie.trailerPath().isEmpty());
    QImage own(200, 100, QImage::Format_RGB32);
    own.fill(Qt::red);
    ASSERT_TRUE(own.save(trailerMovie.trailerPosterPath(), "PNG"));
    // Setting another array and then this one again makes the pane rebuild the trailer view and
    // read the poster paths afresh.
    pane->setItemArray({makeItem(QStringLiteral("Other"))});
    pane->setItemArray({trailerMovie});
    trailerPoster = inWorkspace<ZTImageView>("movieTrailerImageView");
    ASSERT_NE(trailerPoster, nullptr);
    EXPECT_EQ(trailerPoster->imagePath(), trailerMovie.trailerPosterPath());
    EXPECT_FALSE(trailerPoster->drawBorder());
}

// A large poster is read off the main thread: choosing another movie at once shows
// that movie's poster, and the large one never lands in the view after it.
TEST_F(ContentKitTest, ALargePosterDoesNotHoldTheWindowOrLandLate)
{
    selectNode(NodeType::Project);
    // 3000 wide gives a 3000x2250 image, large enough that its decode is still running when
    // setSelectionIndexes returns.
    ZTItem large = makeItem(QStringLiteral("A large one"), 3000);
    ZTItem plain = makeItem(QStringLiteral("B plain"));
    ZTItem none = makeItem(QStringLiteral("C without poster"), 0);
    pane->setItemArray({large, plain, none});
    struct Case {
        int next;        // the movie chosen right after the large one
        QSize shown;     // what its poster view shows in the end
        bool fallback;   // the no-poster picture
    } cases[] = {{1, QSize(160, 120), false}, {2, QSize(0, 0), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        pane->grid()->setSelectionIndexes({0}, false);
        auto* poster = inWorkspace<ZTImageView>("playImageView");
        ASSERT_NE(poster, nullptr);
        EXPECT_EQ(poster->imagePath(), large.thumbPath());
        // The selection returned before the picture was decoded.
        EXPECT_TRUE(poster->isLoading());
        EXPECT_TRUE(poster->currentCGImage().isNull());
        pane->grid()->setSelectionIndexes({c.next}, false);
        // Every picture read so far lands (or is thrown away) now.
        Workers::pool()->waitForDone();
        QCoreApplication::processEvents();
        poster = posterRead("playImageView");
        ASSERT_NE(poster, nullptr);
        EXPECT_EQ(poster->imagePath(), c.next == 1 ? plain.thumbPath() : none.thumbPath());
        EXPECT_EQ(poster->imageSize(), c.shown);
        EXPECT_EQ(poster->property("fallback").toBool(), c.fallback);
    }
}

TEST_F(ContentKitTest, LibraryHeaderIsTheDrawnHeaderBar)
{
    ZTHeaderView* header = browser->headerView();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->headerTitle(), ZTLocalizedString("Library"));
    EXPECT_TRUE(header->isVisible());
    EXPECT_GT(header->height(), 0);
}

TEST_F(ContentKitTest, SeveralMoviesShowFoldingSectionsWithTheExtras)
{
    selectNode(NodeType::Project);
    pane->setItemArray({makeItem(QStringLiteral("A")), makeItem(QStringLiteral("B")), makeItem(QStringLiteral("C"))});
    pane->grid()->selectAll();
    ASSERT_EQ(workspace()->objectName(), QStringLiteral("multipleSelectionView"));
    struct Section {
        const char* button;
        const char* title;
        bool divider;
    };
    const Section sections[] = {
        {"multipleSelectionKeywordBtn", "Keywords", false},
        {"multipleSelectionEncodingBtn", "SubtitleEncoding", true},
        {"multipleSelectionExtraBtn", "Extras", true},
    };
    // Starts at -1 so the first header passes at any top of 0 or more; after that each header must
    // sit lower than the one before.
    int lastTop = -1;
    for (const Section& s : sections) {
        auto* header = inWorkspace<ZTCollapsibleButton>(s.button);
        ASSERT_NE(header, nullptr) << s.button;
        EXPECT_EQ(header->text(), ZTLocalizedString(s.title)) << s.button;
        EXPECT_EQ(header->drawsDivider(), s.divider) << s.button;
        // State 1 means expanded: every section starts open.
        EXPECT_EQ(header->state(), 1) << s.button;  // expanded
        const int top = header->mapTo(workspace(), QPoint(0, 0)).y();
        EXPECT_GT(top, lastTop) << s.button;  // stacked from the top in this order
        lastTop = top;
    }
    // The Extras section holds the four pop-ups, and they still set the movies' fields.
    auto* extras = inWorkspace<ZTCollapsibleButton>("multipleSelectionExtraBtn")->parentWidget();
    for (const char* name : {"multipleSelectionStudioPopupBtn", "multipleSelectionGenrePopupBtn",
                             "multipleSelectionRatedPopupBtn", "multipleSelectionVideoKindPopupBtn"}) {
        auto* popup = extras->findChild<QComboBox*>(QString::fromLatin1(name));
        ASSERT_NE(popup, nullptr) << name;
        // Checked against the workspace rather than the screen, so the check does not depend on
        // the window being mapped.
        EXPECT_TRUE(popup->isVisibleTo(workspace())) << name;
        EXPECT_GT(popup->width(), 40) << name;
    }
    auto* rated = extras->findChild<QComboBox*>(QStringLiteral("multipleSelectionRatedPopupBtn"));
    ASSERT_GT(rated->count(), 1);
    const QString value = rated->itemText(1);
    rated->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
    // emitted here by hand to run the same path a user's pick would.
    emit rated->activated(1);
    // Every movie in the model, not only the first, must take the chosen rating.
    for (const ZTItem& item : pane->model()->items())
        EXPECT_EQ(item.rated(), value);
}
