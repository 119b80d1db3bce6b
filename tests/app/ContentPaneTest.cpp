#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "app/content/ContentTexts.h"
#include "views/ImageBrowserView.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"
#include "controls/SearchField.h"
#include "tests/support/MovieFixtures.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "library/windows/SourceList.h"
#include "library/windows/SourceListModel.h"
#include "views/ZTProOutlineView.h"
#include "platform/StandardPaths.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTNotifications.h"
#include "views/ZTImageView.h"
#include "views/ZTProTableView.h"
#include "controls/ZTSlider.h"
#include "utilities/SettingsKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// One fixture movie: a record as the import writes it, over a generated movie file and
// a poster of our own; either file may be left missing.
struct MovieShape {
    QString name;
    QString pid = QStringLiteral("P1");
    double duration = 3;
    double rating = 0;
    double size = 1000;
    int width = 320;
    int height = 240;
    QString format = QStringLiteral("H.264");
    QString description;
    int createdDay = 1;
    int modifiedDay = 1;
    bool movieMissing = false;
    bool posterMissing = false;
};

class ContentPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        QDir().mkpath(ZTArchiveDataPath());
        Plist::writeFile(ZTCurrentWorkingPath(), ZTDefaultXML());
        browser = BrowserController::defaultController();
        browser->window()->resize(1100, 700);
        browser->window()->show();
        pane = browser->itemsDataSource();
        ASSERT_NE(pane, nullptr);
        movie = MovieFixtures::movMovie();
    }
    void TearDown() override { BrowserController::releaseDefaultController(); }

    ZTItem makeItem(const MovieShape& s)
    {
        const int n = ++m_counter;
        Value r = Value::dict();
        r.set(QStringLiteral("ID"), Value(QStringLiteral("M%1").arg(n)));
        r.set(QStringLiteral("PID"), Value(s.pid));
        r.set(QStringLiteral("Name"), Value(s.name));
        r.set(QStringLiteral("Duration"), Value(s.duration));
        r.set(QStringLiteral("Rating"), Value(s.rating));
        r.set(QStringLiteral("Size"), Value(s.size));
        r.set(QStringLiteral("Width"), Value((long long)s.width));
        r.set(QStringLiteral("Height"), Value((long long)s.height));
        r.set(QStringLiteral("Format"), Value(s.format));
        r.set(QStringLiteral("Description"), Value(s.description));
        r.set(QStringLiteral("DateCreated"), Value(QDateTime(QDate(2020, 1, s.createdDay), QTime(10, 0))));
        r.set(QStringLiteral("DateModified"), Value(QDateTime(QDate(2021, 2, s.modifiedDay), QTime(9, 30))));
        r.set(QStringLiteral("MoviePath"), Value(s.movieMissing ? home.file(QStringLiteral("gone%1.mov").arg(n)) : movie));
        const QString poster = home.file(QStringLiteral("poster%1.png").arg(n));
        if (!s.posterMissing) {
            QImage img(160, 120, QImage::Format_RGB32);
            img.fill(QColor::fromHsv((n * 40) % 360, 200, 200));
            img.save(poster);
        }
        r.set(QStringLiteral("ThumbPath"), Value(poster));
        return ZTItem(r);
    }
    // A node of `type` selected in the library, as the source list would before it
    // hands the node's movies over.
    void selectNode(NodeType type)
    {
        Value node = browser->dataSource()->addRootItem(type);
        browser->dataSource()->selectItem(node);
    }
    QStringList shownNames() const
    {
        QStringList out;
        for (int r = 0; r < pane->model()->rowCount(); ++r)
            out << pane->model()->index(r, ItemsModel::Name).data().toString();
        return out;
    }
    QString workspaceName() const { return pane->currentWorkspaceView() ? pane->currentWorkspaceView()->objectName() : QString(); }
    static void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, m);
        QApplication::sendEvent(w, &press);
    }

    TempHome home;
    BrowserController* browser = nullptr;
    ItemsDataSource* pane = nullptr;
    QString movie;
    int m_counter = 0;
};

// Panes that only record what the content pane asks of them.
struct PaneLog {
    QStringList calls;
};
template <typename Base>
struct FakePane : Base {
    explicit FakePane(PaneLog* log, QString name) : log(log), name(std::move(name)) { widget.setObjectName(this->name); }
    QWidget* view() override { return &widget; }
    void save() override { log->calls << name + ":save"; }
    PaneLog* log;
    QString name;
    QWidget widget;
};
struct FakeProject : FakePane<ProjectPane> {
    using FakePane::FakePane;
    void setMovieItem(const ZTItem& item) override { log->calls << "project:set " + item.itemName(); }
    bool canBePlay() const override { return playable; }
    void playAction() override { log->calls << QStringLiteral("project:play"); }
    void playMovieAction() override { log->calls << QStringLiteral("project:toggle"); }
    void transport(TransportCommand c) override { log->calls << QStringLiteral("project:transport %1").arg(int(c)); }
    bool playable = true;
};
struct FakeTrailer : FakePane<TrailerPane> {
    using FakePane::FakePane;
    void setItem(const ZTItem&, const TrailerOpeningFacts&) override { log->calls << QStringLiteral("trailer:set"); }
    void playTrailerAction() override { log->calls << QStringLiteral("trailer:play"); }
    void gotoBeginTrailerAction() override { log->calls << QStringLiteral("trailer:begin"); }
    void gotoEndTrailerAction() override { log->calls << QStringLiteral("trailer:end"); }
};
struct FakeBook : FakePane<BookPane> {
    using FakePane::FakePane;
    void setWorkingPath(const QString&) override { log->calls << QStringLiteral("book:path"); }
    void setBookMovieArray(const QList<ZTItem>& items) override { log->calls << QStringLiteral("book:items %1").arg(items.size()); }
};

}  // namespace

TEST(ContentTexts, CountTextsAndStars)
{
    struct Case { qint64 selected, total; QString text; };
    const Case cases[] = {
        {0, 0, ZTLocalizedString("ItemNone")},
        {0, 1, ZTLocalizedString("ItemOne")},
        {0, 7, ZTLocalizedString("MoreItems").arg(7)},
        {1, 1, ZTLocalizedString("ItemOfItem").arg(QStringLiteral("1"), QStringLiteral("1"))},
        {3, 7, ZTLocalizedString("ItemOfItems").arg(QStringLiteral("3"), QStringLiteral("7"))},
        {2, 0, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContentTexts::countText(c.selected, c.total), c.text) << c.selected << "/" << c.total;
    const QString star = ZTLocalizedString("StarMark"), dot = ZTLocalizedString("UnMark");
    struct StarCase { double rating; QString text; };
    const StarCase stars[] = {
        {2.5, star.repeated(3)}, {2.4, star.repeated(2)}, {0.4, dot.repeated(5)}, {5, star.repeated(5)},
        {1e9, star.repeated(5)},  // a damaged record cannot build a huge text
        {-3, dot.repeated(5)}, {std::numeric_limits<double>::quiet_NaN(), dot.repeated(5)},
    };
    for (const StarCase& s : stars)
        EXPECT_EQ(ContentTexts::starText(s.rating), s.text) << s.rating;
}

TEST_F(ContentPaneTest, NodeItemsShowInGridAndListWithOneSelection)
{
    selectNode(NodeType::Project);
    QList<ZTItem> items;
    for (const char* n : {"Delta", "alpha", "Charlie", "bravo"})
        items << makeItem({QString::fromUtf8(n)});
    pane->setItemArray(items);
    // Arrives in title order, nothing marked as sorted, the first movie selected.
    EXPECT_EQ(shownNames(), (QStringList{"alpha", "bravo", "Charlie", "Delta"}));
    EXPECT_EQ(pane->table()->proHeader()->highlightedColumn(), -1);
    EXPECT_EQ(pane->grid()->model(), pane->table()->model());
    EXPECT_EQ(pane->grid()->selectionModel(), pane->table()->selectionModel());
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{0}));
    EXPECT_EQ(pane->countField()->text(), ContentTexts::countText(1, 4));
    EXPECT_EQ(workspaceName(), QStringLiteral("playView"));
    // Choosing rows in the list selects them in the grid.
    pane->showAsListAction();
    pane->table()->selectionModel()->select(QItemSelection(pane->model()->index(1, 0), pane->model()->index(2, ItemsModel::ColumnCount - 1)),
                                            QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{1, 2}));
    EXPECT_EQ(pane->countField()->text(), ContentTexts::countText(2, 4));
    EXPECT_EQ(workspaceName(), QStringLiteral("multipleSelectionView"));
    // Escape in the list deselects; the workspace empties.
    key(pane->table(), Qt::Key_Escape);
    EXPECT_TRUE(pane->grid()->selectionIndexes().isEmpty());
    EXPECT_EQ(pane->currentWorkspaceView(), nullptr);
    // The same movies handed again keep the selection.
    pane->grid()->setSelectionIndexes({3}, false);
    pane->setItemArray(pane->model()->items());
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{3}));
    // Another node: new movies, the first selected, in the order the user chose last.
    pane->headerClicked(ItemsModel::Duration);
    ASSERT_EQ(pane->table()->proHeader()->highlightedColumn(), ItemsModel::Duration);
    const bool descending = pane->isSortDescending();
    pane->setItemArray({makeItem({"Yankee", "P", 30}), makeItem({"Zulu", "P", 10}), makeItem({"Xray", "P", 20})});
    EXPECT_EQ(shownNames(), descending ? (QStringList{"Yankee", "Xray", "Zulu"}) : (QStringList{"Zulu", "Xray", "Yankee"}));
    EXPECT_EQ(pane->table()->proHeader()->highlightedColumn(), ItemsModel::Duration);
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{0}));
    // The choice outlives the run: a new pane (as after a restart) sorts the same way.
    EXPECT_EQ(UserDefaults::standard().integerForKey(QStringLiteral("MQCONTENTSORTCOLUMN")), ItemsModel::Duration);
    // No items: "ItemNone", zoom hidden.
    pane->setItemArray({});
    EXPECT_EQ(pane->countField()->text(), ZTLocalizedString("ItemNone"));
    EXPECT_FALSE(pane->zoomSlider()->isVisible());
}

TEST_F(ContentPaneTest, NineSortKeysBothWaysAndFinderOrder)
{
    selectNode(NodeType::Project);
    // Three movies whose order differs for every key.
    QList<ZTItem> items = {
        makeItem({"Movie 10", "P", 30, 1, 500, 640, 480, "mpeg4", "beta", 3, 1}),
        makeItem({"movie 2", "P", 10, 5, 100, 320, 240, "H.264", "Alpha", 1, 3}),
        makeItem({"Movie 1", "P", 20, 3, 300, 1920, 1080, "ProRes", "gamma", 2, 2}),
    };
    pane->setItemArray(items);
    struct Case { int column; QStringList ascending; };
    const Case cases[] = {
        {ItemsModel::Name, {"Movie 1", "movie 2", "Movie 10"}},  // numbers by value, case ignored
        {ItemsModel::Duration, {"movie 2", "Movie 1", "Movie 10"}},
        {ItemsModel::Rating, {"Movie 10", "Movie 1", "movie 2"}},
        {ItemsModel::Description, {"movie 2", "Movie 10", "Movie 1"}},
        {ItemsModel::DateCreated, {"movie 2", "Movie 1", "Movie 10"}},
        {ItemsModel::DateModified, {"Movie 10", "Movie 1", "movie 2"}},
        {ItemsModel::FrameSize, {"movie 2", "Movie 10", "Movie 1"}},
        {ItemsModel::Size, {"movie 2", "Movie 1", "Movie 10"}},
        {ItemsModel::Format, {"movie 2", "mpeg4", "ProRes"}},
    };
    for (const Case& c : cases) {
        QStringList ascending = c.ascending;
        if (c.column == ItemsModel::Format)
            ascending = {"movie 2", "Movie 10", "Movie 1"};
        QStringList descending(ascending.rbegin(), ascending.rend());
        // Header click: a new column keeps the direction; the same column reverses.
        pane->headerClicked(c.column);
        const bool desc = pane->isSortDescending();
        EXPECT_EQ(shownNames(), desc ? descending : ascending) << c.column;
        EXPECT_EQ(pane->table()->proHeader()->highlightedColumn(), c.column);
        EXPECT_EQ(pane->table()->proHeader()->highlightedDescending(), desc);
        pane->headerClicked(c.column);
        EXPECT_EQ(shownNames(), desc ? ascending : descending) << c.column;
        // The sort list reverses on every choice; the sort button reverses the same column.
        pane->sortListChosen(c.column);
        EXPECT_EQ(shownNames(), desc ? descending : ascending) << c.column;
        EXPECT_EQ(pane->sortList()->currentIndex(), c.column);
        pane->sortButtonAction();
        EXPECT_EQ(shownNames(), desc ? ascending : descending) << c.column;
        EXPECT_EQ(pane->sortButton()->property("sortImage").toString(),
                  pane->isSortDescending() ? QStringLiteral("sortDown") : QStringLiteral("sortUp"));
    }
    // Sorting hands a new order: the first row is selected again.
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{0}));
}

TEST_F(ContentPaneTest, SearchSelectsLiteralMatchesAndClearsBack)
{
    selectNode(NodeType::Project);
    pane->setItemArray({makeItem({"The Big Sleep"}), makeItem({"Sleepless"}), makeItem({"Heat"}), makeItem({"a.b*c"})});
    QLineEdit* field = pane->searchField();
    auto search = [&](const QString& text) {
        field->setText(text);
        pane->searchAction();
    };
    search(QStringLiteral("SLEEP"));
    ASSERT_NE(pane->toolWindow(), nullptr);
    EXPECT_TRUE(pane->toolWindow()->isVisible());
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{2, 3}));  // after "a.b*c" and "Heat" in title order
    EXPECT_EQ(pane->searchResults()->count(), 2);
    EXPECT_EQ(pane->toolWindow()->findChild<QLabel*>(QStringLiteral("searchCountField"))->text(),
              ZTLocalizedString("SubtitleFoundCount").arg(2));
    // A result row selects that movie alone.
    pane->searchResults()->setCurrentRow(1);
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{3}));
    // Literal text, not a pattern.
    search(QStringLiteral("b*c"));
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{0}));
    search(QStringLiteral("zzz"));  // no hits: selection left as it was
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{0}));
    // Empty text: results gone, first movie selected.
    pane->grid()->setSelectionIndexes({3}, false);
    search(QString());
    EXPECT_EQ(pane->toolWindow(), nullptr);
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{0}));
}

TEST_F(ContentPaneTest, FolderNodesGroupRunsOfTheSameNode)
{
    auto names = [](const char* pids) {
        QList<MovieShape> shapes;
        int i = 0;
        for (const char* p = pids; *p; ++p)
            shapes.push_back({QStringLiteral("M%1").arg(++i), QString(QChar::fromLatin1(*p))});
        return shapes;
    };
    struct Case { NodeType type; const char* pids; QVector<QPair<int, int>> groups; };
    const Case cases[] = {
        {NodeType::Folder, "AABAA", {{0, 2}, {3, 2}}},
        {NodeType::Folder, "ABC", {}},
        {NodeType::Project, "AABAA", {}},  // only folders group
    };
    for (const Case& c : cases) {
        selectNode(c.type);
        QList<ZTItem> items;
        for (const MovieShape& s : names(c.pids))
            items << makeItem(s);
        pane->setItemArray(items);
        QVector<QPair<int, int>> got;
        for (const ImageBrowserGroup& g : pane->grid()->layout().groups())
            got.push_back({g.first, g.count});
        EXPECT_EQ(got, c.groups) << c.pids << " type " << int(c.type);
        for (const ImageBrowserGroup& g : pane->grid()->layout().groups())
            EXPECT_EQ(g.title, QString::number(g.count));
    }
}

// A movie whose file is gone is marked on its thumbnail before anyone selects it. The grid
// follows the files of the movies it shows: when one comes back (relinked, or the disk
// mounted again) or goes away, its row is reported changed and its label follows, with
// nothing else done; so does every drawn movie when the program becomes active again.
TEST_F(ContentPaneTest, MissingMoviesAreMarkedInTheGridUnselected)
{
    selectNode(NodeType::Project);
    // One movie on a disk that is not there: not even its folder exists.
    ZTItem offline = makeItem({"Offline", "P1", 3, 0, 1, 1, 1, "", "", 1, 1, true});
    const QString offlinePath = home.file(QStringLiteral("Volume/Movies/offline.mov"));
    offline.itemDict().set(QStringLiteral("MoviePath"), Value(offlinePath));
    ASSERT_EQ(offline.moviePath(), offlinePath);
    pane->setItemArray({makeItem({"Here"}), makeItem({"Gone", "P1", 3, 0, 1, 1, 1, "", "", 1, 1, true}), offline});
    pane->grid()->setSelectionIndexes({}, false);
    ItemsModel* model = pane->model();
    auto rowOf = [&](const QString& name) {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->item(r).itemName() == name)
                return r;
        return -1;
    };
    auto badge = [&](const QString& name) { return model->index(rowOf(name), 0).data(ImageBrowserRole::LabelText).toString(); };
    const QString gone = ZTLocalizedString("MovieMissingBadge");
    // Asked off the main thread as the cells are first drawn: shown as there until the
    // answer comes.
    EXPECT_EQ(badge(QStringLiteral("Gone")), QStringLiteral("0:03"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return badge(QStringLiteral("Gone")) == gone && badge(QStringLiteral("Offline")) == gone; }, 20000));
    EXPECT_EQ(badge(QStringLiteral("Here")), QStringLiteral("0:03"));
    EXPECT_EQ(model->moviePresence(rowOf(QStringLiteral("Here"))), ItemsModel::Presence::Here);
    // The grid is told of each row that changes, and draws the new label.
    QList<int> reported;
    QObject::connect(model, &QAbstractItemModel::dataChanged, model, [&](const QModelIndex& from, const QModelIndex& to) {
        for (int r = from.row(); r <= to.row(); ++r)
            reported << r;
    });
    auto waitForBadge = [&](const QString& name, const QString& label) {
        QDeadlineTimer deadline(20000);  // a bound for a loaded machine, not a speed
        while (badge(name) != label && !deadline.hasExpired())
            QTest::qWait(10);
        return badge(name).toStdString();
    };
    const int row = rowOf(QStringLiteral("Gone"));
    const QString path = model->item(row).moviePath();
    struct Step {
        const char* what;
        std::function<void()> act;
        QString label;
    };
    const Step steps[] = {
        {"file copied back", [&] { ASSERT_TRUE(QFile::copy(movie, path)); }, QStringLiteral("0:03")},
        {"file removed", [&] { ASSERT_TRUE(QFile::remove(path)); }, gone},
        {"file moved back in", [&] {
             const QString aside = home.file(QStringLiteral("aside/moved.mov"));
             QDir().mkpath(QFileInfo(aside).path());
             ASSERT_TRUE(QFile::copy(movie, aside));
             ASSERT_TRUE(QFile::rename(aside, path));
         }, QStringLiteral("0:03")},
    };
    for (const Step& s : steps) {
        reported.clear();
        s.act();
        EXPECT_EQ(waitForBadge(QStringLiteral("Gone"), s.label), s.label.toStdString()) << s.what;
        EXPECT_TRUE(reported.contains(row)) << s.what;
        EXPECT_FALSE(reported.contains(rowOf(QStringLiteral("Here")))) << s.what << ": an unchanged row is not redrawn";
    }
    // The disk is mounted again while the program is in the background; coming back to
    // it checks every drawn movie again.
    QDir().mkpath(QFileInfo(offlinePath).path());
    ASSERT_TRUE(QFile::copy(movie, offlinePath));
    reported.clear();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(waitForBadge(QStringLiteral("Offline"), QStringLiteral("0:03")), "0:03");
    EXPECT_TRUE(reported.contains(rowOf(QStringLiteral("Offline"))));
    EXPECT_EQ(badge(QStringLiteral("Gone")), QStringLiteral("0:03"));
}

TEST_F(ContentPaneTest, WorkspaceViewForEachSelection)
{
    struct Case { NodeType type; MovieShape shape; QString view; };
    const Case cases[] = {
        {NodeType::Project, {"Here"}, "playView"},
        {NodeType::Project, {"Gone", "P1", 3, 0, 1, 1, 1, "", "", 1, 1, true}, "movieErrorView"},
        {NodeType::Project, {"NoPoster", "P1", 3, 0, 1, 1, 1, "", "", 1, 1, false, true}, "playView"},  // poster remade view, not "missing movie"
        {NodeType::Folder, {"GoneInFolder", "P1", 3, 0, 1, 1, 1, "", "", 1, 1, true}, "playView"},
        {NodeType::SmartFolder, {"Smart"}, "playView"},
        {NodeType::Playlist, {"Listed"}, "playlistView"},
        {NodeType::Trailer, {"Trailer"}, "movieTrailerView"},
        {NodeType::Book, {"Book"}, "movieBookView"},
    };
    for (const Case& c : cases) {
        selectNode(c.type);
        pane->setItemArray({makeItem(c.shape)});
        // A missing movie's view comes with its drive's answer, asked off the main thread.
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceName() == c.view; }, 20000))
            << c.shape.name.toStdString() << ": " << workspaceName().toStdString();
    }
    // The missing poster shows the fallback picture in the movie view.
    selectNode(NodeType::Project);
    pane->setItemArray({makeItem({"NoPoster", "P1", 3, 0, 1, 1, 1, "", "", 1, 1, false, true})});
    auto* poster = pane->currentWorkspaceView()->findChild<ZTImageView*>(QStringLiteral("playImageView"));
    ASSERT_NE(poster, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !poster->isLoading(); }, 20000));
    EXPECT_TRUE(poster->property("fallback").toBool());
    // A movie trailer node allows one selected movie only.
    selectNode(NodeType::Trailer);
    pane->setItemArray({makeItem({"T1"}), makeItem({"T2"})});
    pane->grid()->setSelectionIndexes({0, 1}, false);
    EXPECT_EQ(pane->grid()->selectionIndexes().size(), 1);
}

// The selected movie's workspace follows its file: "cannot be found" gives way to the
// movie's info as soon as the file is back, and the other way round, without the movie
// being selected again. A folder's movie shows its info either way.
TEST_F(ContentPaneTest, TheSelectedMoviesViewFollowsItsFileComingAndGoing)
{
    struct Case { NodeType type; QString afterBack; QString afterGone; };
    const Case cases[] = {
        {NodeType::Project, "playView", "movieErrorView"},
        {NodeType::SmartFolder, "playView", "movieErrorView"},
        {NodeType::Folder, "playView", "playView"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        selectNode(c.type);
        pane->setItemArray({makeItem({"Other"}), makeItem({"Moved", "P1", 3, 0, 1, 1, 1, "", "", 1, 1, true})});
        const int row = shownNames().indexOf(QStringLiteral("Moved"));
        ASSERT_GE(row, 0);
        pane->grid()->setSelectionIndexes({row}, false);
        const QString path = pane->model()->item(row).moviePath();
        ASSERT_FALSE(QFileInfo::exists(path));
        const QString first = c.type == NodeType::Folder ? "playView" : "movieErrorView";
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceName() == first; }, 20000)) << workspaceName().toStdString();
        // Drawn once by the grid: from then on its file is followed.
        pane->model()->index(row, 0).data(ImageBrowserRole::LabelText);
        auto waitForView = [&](const QString& name) {
            QDeadlineTimer deadline(20000);  // a bound for a loaded machine, not a speed
            while (workspaceName() != name && !deadline.hasExpired())
                QTest::qWait(10);
            return workspaceName().toStdString();
        };
        auto waitForBadge = [&](bool gone) {
            const QString missing = ZTLocalizedString("MovieMissingBadge");
            QDeadlineTimer deadline(20000);
            while ((pane->model()->index(row, 0).data(ImageBrowserRole::LabelText).toString() == missing) != gone && !deadline.hasExpired())
                QTest::qWait(10);
        };
        ASSERT_TRUE(QFile::copy(movie, path));
        waitForBadge(false);
        EXPECT_EQ(waitForView(c.afterBack), c.afterBack.toStdString());
        EXPECT_EQ(pane->currentWorkspaceView()->findChild<QLabel*>(QStringLiteral("movieErrorMsgField")), nullptr);
        EXPECT_EQ(pane->grid()->selectionIndexes(), QList<int>{row});
        ASSERT_TRUE(QFile::remove(path));
        waitForBadge(true);
        EXPECT_EQ(waitForView(c.afterGone), c.afterGone.toStdString());
    }
}

TEST_F(ContentPaneTest, SummaryAndMultipleSelectionTexts)
{
    selectNode(NodeType::Project);
    // A title holding "%1" is shown as it is, in plain text.
    pane->setItemArray({makeItem({"100%1 <b>Pure</b>", "P1", 5999.0 / 600, 2.5, 2048, 640, 360})});
    QWidget* view = pane->currentWorkspaceView();
    ASSERT_NE(view, nullptr);
    QLabel* stars = view->findChild<QLabel*>(QStringLiteral("playRatingAndOtherField"));
    EXPECT_EQ(stars->text(), ZTLocalizedString("StarMark").repeated(3));
    QStringList values;
    for (QLabel* l : view->findChildren<QLabel*>(QStringLiteral("value"))) {
        values << l->text();
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
    }
    EXPECT_TRUE(values.contains(QStringLiteral("100%1 <b>Pure</b>")));
    EXPECT_TRUE(values.contains(ZTLocalizedString("PixelsFormat").arg(QStringLiteral("640"), QStringLiteral("360"))));
    EXPECT_TRUE(values.contains(ZTConvertSecsToString(float(5999.0 / 600))));
    EXPECT_TRUE(values.contains(ZTFormattedFileSizeWithBytes(2048)));
    // The subtitle files beside the movie are asked about off the main thread: the line
    // says what is there once the answer came.
    const QString subtitles =
        ContentTexts::subtitleText(pane->model()->item(0), [](const QString& path) { return QFileInfo(path).isFile(); });
    const QList<QLabel*> valueLabels = view->findChildren<QLabel*>(QStringLiteral("value"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return valueLabels.last()->text() == subtitles; }, 20000)) << valueLabels.last()->text().toStdString();

    // Several movies: all counted, time and size only of those whose files exist.
    pane->setItemArray({makeItem({"A", "P", 60, 0, 1000}), makeItem({"B", "P", 120, 0, 3000}),
                        makeItem({"C", "P", 600, 0, 9000, 1, 1, "", "", 1, 1, true})});
    bool ready = false;
    QObject::connect(pane, &ItemsDataSource::multipleSelectionTotalsReady, [&] { ready = true; });
    pane->grid()->selectAll();
    EXPECT_EQ(workspaceName(), QStringLiteral("multipleSelectionView"));
    QElapsedTimer t;
    t.start();
    while (!ready && t.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(ready);
    EXPECT_EQ(pane->multipleSelectionText(),
              ZTLocalizedString("ItemWithTimeMsg").arg(QStringLiteral("3"), ZTConvertSecsToTimeString(180), ZTFormattedFileSizeWithBytes(4000)));
}

TEST_F(ContentPaneTest, ZoomAndViewModePersist)
{
    // The user drags the zoom knob from the left end to six tenths of the slider.
    Slider* slider = pane->zoomSlider();
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(2, y));
    EXPECT_NEAR(pane->grid()->zoomValue(), 0.0, 1e-9);
    const QPointF to(slider->width() * 0.6, y);
    QMouseEvent move(QEvent::MouseMove, to, slider->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to.toPoint());
    const double zoom = slider->doubleValue();
    EXPECT_GT(zoom, 0.5);
    EXPECT_LT(zoom, 0.7);
    EXPECT_NEAR(pane->grid()->zoomValue(), zoom, 1e-9);
    EXPECT_NEAR(pane->zoomValue(), float(zoom), 1e-6);
    EXPECT_NEAR(UserDefaults::standard().objectForKey(QStringLiteral("LASTSAVEDTHUMBVALUE")).toDouble(), zoom, 1e-6);
    browser->showAsListAction();  // the View menu's road
    EXPECT_FALSE(pane->isThumbnailMode());
    EXPECT_EQ(UserDefaults::standard().objectForKey(QStringLiteral("LASTSAVEDVIEWMODE")).toInt(), 1);
    // A new window comes back in the same mode and zoom.
    BrowserController::releaseDefaultController();
    browser = BrowserController::defaultController();
    browser->window();
    pane = browser->itemsDataSource();
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->isThumbnailMode());
    EXPECT_NEAR(pane->grid()->zoomValue(), zoom, 1e-6);
    EXPECT_NEAR(pane->zoomSlider()->doubleValue(), zoom, 1e-6);
}

// Full-screen play swaps the grid for the list only for its time: the stored view mode
// stays the user's, so a window made while the movie is still in full screen (the
// program quit and started again) shows the mode the user chose.
TEST_F(ContentPaneTest, FullScreenSwapsTheGridForTheListWithoutStoringIt)
{
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    for (bool grid : {true, false}) {
        SCOPED_TRACE(grid);
        if (grid)
            browser->showAsGridAction();
        else
            browser->showAsListAction();
        nc.postNotification(ZTNotification::UpdateFullScreen, Value(true));
        EXPECT_EQ(pane->itemContentView()->property("currentIndex").toInt(), 1);
        EXPECT_EQ(UserDefaults::standard().objectForKey(QStringLiteral("LASTSAVEDVIEWMODE")).toInt(), grid ? 0 : 1);
        BrowserController::releaseDefaultController();
        browser = BrowserController::defaultController();
        browser->window();
        pane = browser->itemsDataSource();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->isThumbnailMode(), grid);
    }
}

TEST_F(ContentPaneTest, PanesStoreTheirStateWhenClosedAndReceiveTransport)
{
    PaneLog log;
    pane->setPaneFactory({[&] { return std::make_unique<FakeProject>(&log, "project"); }, {},
                          [&] { return std::make_unique<FakeTrailer>(&log, "trailer"); },
                          [&] { return std::make_unique<FakeBook>(&log, "book"); }});
    selectNode(NodeType::Project);
    pane->setItemArray({makeItem({"One"}), makeItem({"Two"})});
    // Double-click asks for the inspector of the selection.
    QVector<int> infoRows;
    pane->setGetInfoHandler([&](const QVector<int>& rows) { infoRows = rows; });
    const QPoint cell = pane->grid()->visualRect(pane->model()->index(1, 0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(cell), QPointF(pane->grid()->viewport()->mapToGlobal(cell)), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(pane->grid()->viewport(), &press);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(cell), QPointF(pane->grid()->viewport()->mapToGlobal(cell)), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(pane->grid()->viewport(), &dbl);
    EXPECT_EQ(infoRows, (QVector<int>{1}));
    // The movie view's open button opens the project pane for the selected movie.
    QAbstractButton* open = pane->currentWorkspaceView()->findChild<QAbstractButton*>(QStringLiteral("openProjectButton"));
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isEnabled());
    open->click();
    // The movie's drive is asked first, off the main thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->openPane() != nullptr; }, 20000));
    EXPECT_EQ(log.calls, (QStringList{"project:set Two", "project:play"}));
    EXPECT_EQ(workspaceName(), QStringLiteral("project"));
    EXPECT_TRUE(pane->isEditingMode());
    // The Control menu reaches the open pane; play toggles it instead of opening another.
    QMenu* control = browser->controlMenu();
    ASSERT_NE(control, nullptr);
    emit control->aboutToShow();
    QAction* begin = control->findChild<QAction*>(QStringLiteral("GotoBeginning"));
    ASSERT_NE(begin, nullptr);
    ASSERT_TRUE(begin->isEnabled());
    begin->trigger();
    pane->playAction();
    EXPECT_EQ(log.calls.mid(2), (QStringList{QStringLiteral("project:transport %1").arg(int(TransportCommand::GotoBegin)), "project:toggle"}));
    // A library-wide rewrite redraws the rows without a reset: selection and pane stay.
    browser->dataSource()->hooks().updateMuliSeletionViewContents();
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{1}));
    EXPECT_NE(pane->openPane(), nullptr);
    // A library save lets it store its state and keeps it open.
    browser->dataSource()->saveLibrary();
    EXPECT_EQ(log.calls.last(), QStringLiteral("project:save"));
    EXPECT_NE(pane->openPane(), nullptr);
    // Another node (adding it saves the library first): the pane stores its state, then goes.
    log.calls.clear();
    selectNode(NodeType::Project);
    pane->setItemArray({makeItem({"Three"})});
    ASSERT_FALSE(log.calls.isEmpty());
    EXPECT_EQ(log.calls.filter(QStringLiteral("project:save")).size(), log.calls.size());
    EXPECT_EQ(pane->openPane(), nullptr);
    EXPECT_EQ(workspaceName(), QStringLiteral("playView"));
    EXPECT_FALSE(begin->isEnabled());
    // A project whose subtitles cannot be read shows the encoding view, no pane.
    pane->setPaneFactory({[&] {
        auto p = std::make_unique<FakeProject>(&log, "project");
        p->playable = false;
        return p;
    }, {}, {}, {}});
    pane->clickToPlayAction();
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceName() == QLatin1String("encodingErrorView"); }, 20000));
    EXPECT_EQ(pane->openPane(), nullptr);
    // Book node: play opens the editor once; the trailer builder gets begin/end.
    pane->setPaneFactory({{}, {}, [&] { return std::make_unique<FakeTrailer>(&log, "trailer"); },
                          [&] { return std::make_unique<FakeBook>(&log, "book"); }});
    log.calls.clear();
    selectNode(NodeType::Book);
    pane->setItemArray({makeItem({"Page"})});
    pane->playAction();
    pane->playAction();
    EXPECT_EQ(log.calls, (QStringList{"book:path", "book:items 1"}));
    selectNode(NodeType::Trailer);
    pane->setItemArray({makeItem({"Cut"})});
    EXPECT_TRUE(log.calls.contains(QStringLiteral("book:save")));
    pane->playAction();
    // The pane comes once its movie was read, off the main thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->openPane() != nullptr; }, 20000));
    pane->transportAction(TransportCommand::GotoEnd);
    pane->transportAction(TransportCommand::VolumeUp);
    EXPECT_EQ(log.calls.mid(log.calls.size() - 2), (QStringList{"trailer:set", "trailer:end"}));
}

TEST_F(ContentPaneTest, NotificationsAndDragPayload)
{
    selectNode(NodeType::Project);
    pane->setItemArray({makeItem({"A"}), makeItem({"B"}), makeItem({"C"})});
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    nc.postNotification(ZTNotification::SelectNewItem, Value(2));
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{2}));
    for (long long bad : {-1LL, 3LL, 1LL << 40})
        nc.postNotification(ZTNotification::SelectNewItem, Value(bad));
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{2}));
    // A new poster: the same selection, a new picture version.
    const unsigned before = pane->model()->item(2).imageVersion();
    nc.postNotification(ZTNotification::UpdatePosterImage);
    EXPECT_EQ(pane->model()->item(2).imageVersion(), before + 1);
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{2}));
    // Full screen from the grid shows the list, and the grid comes back after it.
    nc.postNotification(ZTNotification::UpdateFullScreen, Value(true));
    EXPECT_EQ(pane->itemContentView()->property("currentIndex").toInt(), 1);
    EXPECT_TRUE(pane->table()->isVisible());
    // Dragged movies carry only what the source list reads, in row order.
    std::unique_ptr<QMimeData> data(pane->model()->mimeData({pane->model()->index(2, 0), pane->model()->index(0, 0)}));
    ASSERT_NE(data, nullptr);
    const Value records = Plist::parse(data->data(pane->model()->mimeTypes().first())).value;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.at(0).value(QStringLiteral("ID")).toString(), pane->model()->item(0).itemID());
    EXPECT_FALSE(records.at(0).contains(QStringLiteral("Name")));
}

// The whole road: the library on disk, the window opened on it, a node chosen in the
// source list, its movies in the grid and the list.
TEST_F(ContentPaneTest, ChoosingANodeInTheSourceListShowsItsMovies)
{
    BrowserController::releaseDefaultController();
    Value lib = ZTDefaultXML();
    auto record = [&](const QString& id, const QString& pid, const QString& name) {
        ZTItem it = makeItem({name, pid});
        Value r = it.itemDict();
        r.set(QStringLiteral("ID"), Value(id));
        r.set(QStringLiteral("Type"), Value(0));
        lib["MasterList"].set(id, r);
    };
    record("M1", "A", "Part 10");
    record("M2", "A", "Part 2");
    record("M3", "B", "Other");
    auto node = [](const QString& id, int type, const QString& name, const QStringList& keys, const QString& parent = {}) {
        Value n = Value::dict({{"ID", id}, {"Type", type}, {"Name", name}, {"KeyList", Value(keys)}, {"Label", -1}});
        if (!parent.isEmpty())
            n.set(QStringLiteral("Parent"), Value(parent));
        return n;
    };
    lib["Library"].append(node("A", 0, "Alpha", {"M1", "M2"}));
    lib["Library"].append(node("F", 3, "Folder", {}));
    lib["Library"].append(node("B", 0, "Beta", {"M3", "M1"}, "F"));
    ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), lib));
    browser = BrowserController::defaultController();
    browser->window()->resize(1100, 700);
    browser->window()->show();
    pane = browser->itemsDataSource();
    auto* list = dynamic_cast<SourceList*>(browser->sourceList());
    ASSERT_NE(list, nullptr);
    auto select = [&](const QString& id) {
        list->libraryView()->setCurrentIndex(list->model()->indexForNode(browser->dataSource()->nodeWithID(id)));
    };
    select("A");
    EXPECT_EQ(shownNames(), (QStringList{"Part 2", "Part 10"}));  // Finder order
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{0}));
    EXPECT_EQ(workspaceName(), QStringLiteral("playView"));
    pane->showAsListAction();
    EXPECT_EQ(pane->table()->model()->rowCount(), 2);
    EXPECT_TRUE(pane->table()->selectionModel()->isRowSelected(0, {}));
    select("F");
    EXPECT_EQ(shownNames(), (QStringList{"Other", "Part 10"}));
    EXPECT_EQ(pane->countField()->text(), ContentTexts::countText(1, 2));
}

// A new list of the same movies (after another one was removed, say) is made of fresh
// copies: a replaced picture keeps its newer version, or the grid would be handed what
// the thumbnail cache held for the old one (a relinked movie went blank that way).
TEST_F(ContentPaneTest, AReplacedPictureKeepsItsVersionInANewList)
{
    selectNode(NodeType::Project);
    pane->setItemArray({makeItem({"A"}), makeItem({"B"}), makeItem({"C"})});
    pane->grid()->setSelectionIndexes({2}, false);
    const unsigned before = pane->model()->item(2).imageVersion();
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdatePosterImage);
    ASSERT_EQ(pane->model()->item(2).imageVersion(), before + 1);
    const ZTItem movieA = pane->model()->item(0), movieC = pane->model()->item(2);
    pane->setItemArray({ZTItem(movieA.itemDict()), ZTItem(movieC.itemDict())});
    EXPECT_EQ(pane->model()->item(1).imageVersion(), before + 1);
    EXPECT_EQ(pane->model()->item(0).imageVersion(), movieA.imageVersion());
}
