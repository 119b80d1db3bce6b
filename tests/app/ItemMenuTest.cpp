// The content pane's item menu through the real main window: right-click a movie in the
// grid or the list, choose an entry, and find the change in the saved library file.
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "views/ImageBrowserView.h"
#include "app/content/ItemsDataSource.h"
#include "controls/ZTProButtonView.h"
#include "app/content/ItemsModel.h"
#include "library/MetadataLists.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTNotifications.h"
#include "views/ZTProTableView.h"
#include "utilities/SettingsKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Fixture for every item-menu test. open() writes a library file (and optionally a metadata file)
// to disk and starts the real browser on it. The helpers then right-click movies, choose entries
// and reread the saved file, so each check sees only what the program wrote out. Each test calls
// open() first. TearDown releases the controller and the shared metadata lists so the next test
// starts from nothing.
class ItemMenuTest : public ::testing::Test {
protected:
    // A library with movies M1..M4 (M2 already registered in trailer T1), two playlists,
    // two trailers and a book, and the given metadata lists file.
    void open(const Value& metadata = Value(), bool withBook = true)
    {
        // Releasing any controller left from an earlier open() lets a test call open() twice, as
        // BadMetadataListsGiveSafeMenus does, and get a controller built from the newly written
        // files.
        BrowserController::releaseDefaultController();
        // Written before defaultController() is called below, so the setting is already stored
        // when the window is created.
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = ZTDefaultXML();
        // Builds one source-list node dictionary. Label -1 and Index 0 are the same for every
        // node, so nodes differ only by ID, Type, Name and KeyList.
        auto node = [](const QString& id, int type, const QString& name, QStringList keys) {
            return Value::dict({{"ID", id}, {"Type", type}, {"Name", name}, {"KeyList", Value(keys)}, {"Label", -1}, {"Index", 0}});
        };
        // Project P's KeyList holds all four movies. showNode loads the pane with M1..M4 whichever
        // node is selected.
        lib["Library"].append(node("P", 0, "Project", {"M1", "M2", "M3", "M4"}));
        lib["Library"].append(node("L1", 1, "Alpha list", {}));
        lib["Library"].append(node("L2", 1, "Beta & list", {}));
        // T1 starts out holding M2, and M2's record below has MovieTrailer true.
        // AddToNodesByPositionAndTheTrailerRule relies on that pair for the refused case.
        lib["Library"].append(node("T1", 2, "First trailer", {"M2"}));
        lib["Library"].append(node("T2", 2, "Second trailer", {}));
        // With withBook false there is no book node at all, which gives the single NoItem entry
        // checked in EntriesFollowTheSelectedNodeAndNoNodesGiveNoItem.
        if (withBook)
            lib["Library"].append(node("B1", 5, "Book", {}));
        // Per movie: M1 gets Rating 3 and Studio "A&B", and the others get Rating 5 and an empty
        // studio (i=3 gives 5 and ""). Only M2 has MovieTrailer true. All four share one fixed
        // DateModified, which tests compare against to tell whether an edit touched the date.
        for (int i = 1; i <= 4; ++i) {
            const QString id = QStringLiteral("M%1").arg(i);
            // Each movie gets its own project directory, <archive>/P/<id>.mqprj, created on disk
            // and stored abbreviated with a tilde.
            const QString project = ZTArchiveDataPath() + QStringLiteral("/P/") + id + QStringLiteral(".mqprj");
            QDir().mkpath(project);
            lib["MasterList"].set(id, Value::dict({{"ID", id}, {"PID", "P"}, {"Type", 0}, {"Name", id},
                                                   {"Rating", i == 1 ? 3 : 5}, {"Studio", i == 1 ? "A&B" : ""},
                                                   {"MoviePath", home.file(id + ".mov")},
                                                   {"ProjectPath", StandardPaths::abbreviateWithTilde(project)},
                                                   {"MovieTrailer", i == 2},
                                                   {"DateModified", Value(QDateTime(QDate(2021, 2, 1), QTime(9, 30)))}}));
        }
        // The library must be on disk before defaultController() below creates the window from it.
        ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), lib));
        // With a null metadata value, no metadata file is written, and the lists are whatever the
        // program uses without one.
        if (!metadata.isNull())
            ASSERT_TRUE(Plist::writeFile(ZTCurrentMetadataPath(), metadata));
        // Drops the cached lists so the shared instance is read again from the file just written,
        // not kept from an earlier open().
        MetadataLists::resetShared();
        browser = BrowserController::defaultController();
        // A fixed size and a shown window give the views a real layout. rightClick needs that,
        // because it clicks at visualRect positions.
        browser->window()->resize(1100, 700);
        browser->window()->show();
        pane = browser->itemsDataSource();
        ASSERT_NE(pane, nullptr);
        ds = browser->dataSource();
        // Every test starts from this state: project P selected and its four movies in the pane.
        showNode(QStringLiteral("P"));
    }
    // The node selected in the source list, and the four movies shown in the pane.
    void showNode(const QString& id)
    {
        // The node is selected in the data source first, so entries that depend on the selected
        // node's type see it. The pane's items are set separately afterwards.
        ds->selectItem(ds->nodeWithID(id));
        QList<ZTItem> items;
        for (int i = 1; i <= 4; ++i)
            items << ZTItem(ds->libraryDictionary()["MasterList"][QStringLiteral("M%1").arg(i)]);
        pane->setItemArray(items);
        ASSERT_EQ(pane->model()->rowCount(), 4);
    }
    void TearDown() override
    {
        BrowserController::releaseDefaultController();
        MetadataLists::resetShared();
    }

    // Linear scan of the pane's model. It returns -1 when the ID is not shown.
    int rowOf(const QString& id) const
    {
        for (int r = 0; r < pane->model()->rowCount(); ++r)
            if (pane->model()->item(r).itemID() == id)
                return r;
        return -1;
    }
    // Selects the movies, then right-clicks the first of them as a user would, in the
    // grid or in the list; the item menu is open afterwards.
    QMenu* rightClick(const QStringList& ids, bool inList = false)
    {
        // Rows follow the order of the given IDs, so rows.first() is the row of the first ID.
        QVector<int> rows;
        for (const QString& id : ids)
            rows << rowOf(id);
        // The selection is set through the grid even when the list is shown next. List-mode tests
        // rely on the table showing that same selection.
        pane->grid()->setSelectionIndexes(rows, false);
        if (inList)
            pane->showAsListAction();
        else
            pane->showAsGridAction();
        // The cast gives both branches of the conditional one type.
        QAbstractItemView* view = inList ? static_cast<QAbstractItemView*>(pane->table()) : pane->grid();
        // Lets the newly shown view lay out before visualRect is read.
        QApplication::processEvents();
        // The click lands on the centre of the first given movie's cell. For example,
        // rightClick({"M1","M3"}) clicks M1 while both are selected.
        const QPoint pos = view->visualRect(pane->model()->index(rows.first(), 0)).center();
        QWidget* vp = view->viewport();
        // A button press followed by a context-menu event at the same viewport point, the order a
        // real right click produces.
        QMouseEvent press(QEvent::MouseButtonPress, pos, vp->mapToGlobal(pos), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &press);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, pos, vp->mapToGlobal(pos));
        QApplication::sendEvent(vp, &menuEvent);
        QApplication::processEvents();
        // Returns the pane's own menu, the same object whose entries itemMenuEntry() hands out.
        return pane->itemMenu();
    }
    // Matches entries by data, not text, because the text doubles '&' ("A&&B") while the data
    // keeps the raw value. It returns null when the parent has no submenu or nothing matches.
    static QAction* entryWithData(QAction* parent, const QVariant& data)
    {
        if (!parent || !parent->menu())
            return nullptr;
        for (QAction* a : parent->menu()->actions())
            if (a->data() == data)
                return a;
        return nullptr;
    }
    // -1 for a missing entry, so it never equals an expected mark. The tests read 0 as none of the
    // selection, 1 as all of it, and 2 as mixed.
    static int mark(QAction* a) { return a ? a->property("markState").toInt() : -1; }
    // Rereads the plist from disk on every call, so checks see the written file, not the data
    // source's memory.
    static Value saved() { return Plist::readFile(ZTCurrentWorkingPath()).value; }
    static Value savedMovie(const QString& id) { return saved()["MasterList"][id]; }
    // Chooses an entry the way the open menu does, then closes the menu.
    void choose(QAction* a)
    {
        // Checking isEnabled first makes a disabled entry fail the test instead of being triggered
        // anyway.
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        // The menu is closed after the trigger, and pending events run so the change is written
        // before the caller reads the file.
        pane->itemMenu()->hide();
        QApplication::processEvents();
    }

    // Declared first, so it is destroyed after the pointers below and after TearDown has released
    // the controller.
    TempHome home;
    // Owned by the controller. They stay valid until the next open() or TearDown releases it.
    BrowserController* browser = nullptr;
    ItemsDataSource* pane = nullptr;
    BrowserDataSource* ds = nullptr;
};

}  // namespace

TEST_F(ItemMenuTest, RightClickShowsFourteenEntriesWithTheSelectionsMarks)
{
    // A studio containing '&' checks that the menu shows it literally and still marks it by value.
    open(Value::dict({{"studio", Value::array({"A&B", "Other"})}, {"genre", Value::array({"Drama"})}, {"videoKind", Value::array({"Movie"})}}));
    // The same checks run once in the grid and once in the list.
    for (bool inList : {false, true}) {
        QMenu* menu = rightClick({"M1"}, inList);
        ASSERT_TRUE(menu->isVisible()) << inList;
        ASSERT_EQ(menu->actions().size(), 14);
        // Separators at 3, 8 and 12 split the 14 entries into groups of 3, 4, 3 and 1 (indexes
        // 0-2, 4-7, 9-11 and 13).
        for (int sep : {3, 8, 12})
            EXPECT_TRUE(menu->actions()[sep]->isSeparator());
        QAction* rating = pane->itemMenuEntry(ItemsDataSource::RatingEntry);
        // Six rating choices. The tests pick data 0, 1, 3 and 5 from among them.
        ASSERT_EQ(rating->menu()->actions().size(), 6);
        // M1 alone is selected with rating 3, so 3 is marked for all (1) and 5 for none (0).
        EXPECT_EQ(mark(entryWithData(rating, 3)), 1);
        EXPECT_EQ(mark(entryWithData(rating, 5)), 0);
        // "A&B" shows as A&B (not a mnemonic) and is marked by its value.
        QAction* studio = entryWithData(pane->itemMenuEntry(ItemsDataSource::StudioEntry), QStringLiteral("A&B"));
        ASSERT_NE(studio, nullptr);
        EXPECT_EQ(studio->text(), QStringLiteral("A&&B"));
        EXPECT_EQ(mark(studio), 1);
        // The Rated submenu follows ZTDefaultRatedList, since the metadata file here gives no
        // rated list.
        EXPECT_EQ(pane->itemMenuEntry(ItemsDataSource::RatedEntry)->menu()->actions().size(), ZTDefaultRatedList().size());
        // The same action pointers are read after hiding. Marks back at 0 show that closing the
        // menu clears them.
        menu->hide();
        QApplication::processEvents();
        EXPECT_EQ(mark(entryWithData(rating, 3)), 0);
        EXPECT_EQ(mark(studio), 0);
    }
    // Two movies rated 3 and 5: both entries mixed.
    rightClick({"M1", "M3"});
    QAction* rating = pane->itemMenuEntry(ItemsDataSource::RatingEntry);
    // M1 is rated 3 and M3 is rated 5, so each of those values is held by part of the selection
    // and marked mixed (2). No movie has 0, so it stays unmarked.
    EXPECT_EQ(mark(entryWithData(rating, 3)), 2);
    EXPECT_EQ(mark(entryWithData(rating, 5)), 2);
    EXPECT_EQ(mark(entryWithData(rating, 0)), 0);
    // Closed so no menu is left open at teardown.
    pane->itemMenu()->hide();
}

TEST_F(ItemMenuTest, RatingOneAndManyIsSavedWithANewModificationDate)
{
    open();
    // Taken a second early, so a saved date rounded down to the second still compares as not
    // earlier.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // Top-level entries are reached by indexing actions() with the entry constant, so the
    // constants are positions in the menu, separators counted.
    choose(entryWithData(rightClick({"M1"})->actions()[ItemsDataSource::RatingEntry], 1));
    EXPECT_EQ(savedMovie("M1")["Rating"].toInt(), 1);
    EXPECT_GE(savedMovie("M1")["DateModified"].toDate(), before);
    // M3 was not selected, so it keeps its rating of 5.
    EXPECT_EQ(savedMovie("M3")["Rating"].toInt(), 5);

    // The same change from the list, on three movies at once.
    choose(entryWithData(rightClick({"M1", "M3", "M4"}, true)->actions()[ItemsDataSource::RatingEntry], 0));
    for (const char* id : {"M1", "M3", "M4"}) {
        EXPECT_EQ(savedMovie(id)["Rating"].toInt(), 0) << id;
        EXPECT_GE(savedMovie(id)["DateModified"].toDate(), before) << id;
    }
    // M2 was left out of the selection and keeps 5.
    EXPECT_EQ(savedMovie("M2")["Rating"].toInt(), 5);
    // The same movies stay selected, and the shown stars follow at once.
    EXPECT_EQ(pane->grid()->selectionIndexes().size(), 3);
    // The model item is updated in memory as well as on disk.
    EXPECT_EQ(pane->model()->item(rowOf("M4")).rating(), 0);
}

TEST_F(ItemMenuTest, ClassifyingManyKeepsTheModificationDateAndTheValueAsIs)
{
    open(Value::dict({{"studio", Value::array({"Marvel & DC"})}, {"genre", Value::array({"Drama", "Comedy"})},
                      {"videoKind", Value::array({"Short Film"})}}));
    // The fixture's DateModified, which classifying is expected to leave untouched.
    const QDateTime old(QDate(2021, 2, 1), QTime(9, 30));
    // One row per classification entry: the top-level entry, the value to choose, and the record
    // key it is saved under.
    const struct {
        int entry;
        QString value;
        QString key;
    } cases[] = {
        {ItemsDataSource::StudioEntry, QStringLiteral("Marvel & DC"), QStringLiteral("Studio")},
        {ItemsDataSource::GenreEntry, QStringLiteral("Comedy"), QStringLiteral("Genre")},
        {ItemsDataSource::RatedEntry, ZTDefaultRatedList().value(2), QStringLiteral("Rated")},
        {ItemsDataSource::VideoKindEntry, QStringLiteral("Short Film"), QStringLiteral("VideoKind")},
    };
    for (const auto& c : cases) {
        // A new right-click for each case, because choose() closed the menu.
        QMenu* menu = rightClick({"M2", "M4"});
        choose(entryWithData(menu->actions()[c.entry], c.value));
        for (const char* id : {"M2", "M4"}) {
            EXPECT_EQ(savedMovie(id)[c.key].toString(), c.value) << id;
            // Unlike rating, classifying keeps the old modification date.
            EXPECT_EQ(savedMovie(id)["DateModified"].toDate(), old) << id;
        }
        // M3 was not selected, so its value differs from the one chosen.
        EXPECT_NE(savedMovie("M3")[c.key].toString(), c.value);
    }
}

TEST_F(ItemMenuTest, BadMetadataListsGiveSafeMenus)
{
    // A thousand studio names, to check that a long list is kept whole.
    Value many = Value::array();
    for (int i = 0; i < 1000; ++i)
        many.append(Value(QStringLiteral("Studio %1").arg(i)));
    // Numbers and dictionaries among names, a list that is no list, a thousand names.
    open(Value::dict({{"studio", many}, {"genre", Value::array({Value(3), Value::dict({{"x", 1}}), Value("A&B")})},
                      {"videoKind", Value(7)}}));
    QMenu* menu = rightClick({"M3"});
    // All 1000 studios become entries; none are dropped.
    EXPECT_EQ(pane->itemMenuEntry(ItemsDataSource::StudioEntry)->menu()->actions().size(), 1000);
    QAction* genre = pane->itemMenuEntry(ItemsDataSource::GenreEntry);
    // Whatever the program does with the number and the dictionary, every genre entry it makes
    // carries a string.
    for (QAction* a : genre->menu()->actions())
        EXPECT_EQ(a->data().typeId(), QMetaType::QString);
    // The last of the thousand can be chosen and is saved as given.
    choose(entryWithData(menu->actions()[ItemsDataSource::StudioEntry], QStringLiteral("Studio 999")));
    EXPECT_EQ(savedMovie("M3")["Studio"].toString(), QStringLiteral("Studio 999"));
    // An empty list disables its entry.
    open(Value::dict({{"studio", Value::array()}, {"genre", Value::array({"Drama"})}, {"videoKind", Value::array()}}));
    rightClick({"M3"});
    // An empty studio list disables its entry, while a genre list with one name keeps its entry
    // on.
    EXPECT_FALSE(pane->itemMenuEntry(ItemsDataSource::StudioEntry)->isEnabled());
    EXPECT_TRUE(pane->itemMenuEntry(ItemsDataSource::GenreEntry)->isEnabled());
    pane->itemMenu()->hide();
}

TEST_F(ItemMenuTest, AddToNodesByPositionAndTheTrailerRule)
{
    open();
    QMenu* menu = rightClick({"M1", "M3"});
    // The playlist submenu lists L1 then L2, in library order.
    QAction* playlists = menu->actions()[ItemsDataSource::AddPlaylistEntry];
    ASSERT_EQ(playlists->menu()->actions().size(), 2);
    // "Beta & list" shows with its '&' doubled, so it is drawn literally.
    EXPECT_EQ(playlists->menu()->actions()[1]->text(), QStringLiteral("Beta && list"));
    // Data 1 is the position among playlists, so it picks the second one, L2.
    choose(entryWithData(playlists, 1));
    // Reads a node's KeyList from the saved file, or an empty list when no node has that ID.
    auto keyList = [](const QString& id) {
        const Value lib = saved()["Library"];
        for (size_t i = 0; i < lib.size(); ++i)
            if (lib.at(i)["ID"].toString() == id)
                return lib.at(i)["KeyList"].toStringList();
        return QStringList();
    };
    // L2 receives M1 and M3 in that order; L1 is untouched.
    EXPECT_EQ(keyList("L2"), QStringList({"M1", "M3"}));
    EXPECT_TRUE(keyList("L1").isEmpty());

    // M2 already belongs to the first trailer: refused with the alert, the others added
    // and registered.
    int alerts = 0;
    // Counts alert requests instead of showing a window.
    ds->hooks().showAlertWindowLater = [&alerts] { ++alerts; };
    menu = rightClick({"M1", "M2", "M4"});
    // Data 1 picks the second trailer, T2.
    choose(entryWithData(menu->actions()[ItemsDataSource::AddTrailerEntry], 1));
    EXPECT_EQ(alerts, 1);
    // M2, already in T1, is refused with one alert. M1 and M4 go into T2 and are flagged
    // MovieTrailer; M3, not selected, stays unflagged.
    EXPECT_EQ(keyList("T2"), QStringList({"M1", "M4"}));
    EXPECT_EQ(keyList("T1"), QStringList({"M2"}));
    EXPECT_TRUE(savedMovie("M1")["MovieTrailer"].toBool());
    EXPECT_TRUE(savedMovie("M4")["MovieTrailer"].toBool());
    EXPECT_FALSE(savedMovie("M3")["MovieTrailer"].toBool());

    // Data 0 picks the first and only book, B1.
    choose(entryWithData(rightClick({"M3"})->actions()[ItemsDataSource::AddBookEntry], 0));
    EXPECT_EQ(keyList("B1"), QStringList({"M3"}));
}

TEST_F(ItemMenuTest, EntriesFollowTheSelectedNodeAndNoNodesGiveNoItem)
{
    // No metadata file and no book node.
    open(Value(), false);
    // Shown from a playlist node, "add to playlist" is off while the others stay on.
    showNode(QStringLiteral("L1"));
    // Confirms the selection took effect before the menu is checked.
    ASSERT_EQ(ds->currentSelectedType(), NodeType::Playlist);
    rightClick({"M1"});
    EXPECT_FALSE(pane->itemMenuEntry(ItemsDataSource::AddPlaylistEntry)->isEnabled());
    EXPECT_TRUE(pane->itemMenuEntry(ItemsDataSource::AddTrailerEntry)->isEnabled());
    EXPECT_TRUE(pane->itemMenuEntry(ItemsDataSource::AddBookEntry)->isEnabled());
    EXPECT_TRUE(pane->itemMenuEntry(ItemsDataSource::GetInfoEntry)->isEnabled());
    pane->itemMenu()->hide();
    // No book in the library: its submenu holds one inert "NoItem" entry.
    QMenu* books = pane->itemMenuEntry(ItemsDataSource::AddBookEntry)->menu();
    // The only entry is NoItem.
    ASSERT_EQ(books->actions().size(), 1);
    EXPECT_EQ(books->actions()[0]->text(), ZTLocalizedString("NoItem"));
    // No check follows; the test only needs the trigger to return.
    books->actions()[0]->trigger();  // does nothing
    // Get info goes to the pane's info hook with the selection.
    QVector<int> asked;
    // The handler receives the selected rows as indexes into the pane's model.
    pane->setGetInfoHandler([&asked](const QVector<int>& rows) { asked = rows; });
    choose(rightClick({"M4"})->actions()[ItemsDataSource::GetInfoEntry]);
    // Only M4 was right-clicked, so only its row is passed.
    EXPECT_EQ(asked, QVector<int>({rowOf("M4")}));
}

TEST_F(ItemMenuTest, ControlMenuInOrderWithTheSeekSecondsAndListsFollowChanges)
{
    open(Value::dict({{"studio", Value::array({"Old"})}, {"genre", Value::array({"Drama"})}, {"videoKind", Value::array({"Movie"})}}));
    QMenu* control = browser->controlMenu();
    ASSERT_NE(control, nullptr);
    // Collects named actions and separators, writing separators as "-". Unnamed actions are
    // skipped.
    QStringList names;
    for (QAction* a : control->actions())
        if (!a->objectName().isEmpty() || a->isSeparator())
            names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    const QString joined = names.join(QLatin1Char(' '));
    // contains() lets other entries come before or after this run; only their order matters.
    EXPECT_TRUE(joined.contains(QStringLiteral("PlayAndPauseWithShortCut EnterFullScreen - GotoBeginning GotoEnding - "
                                               "StepForwardMsg StepBackwardMsg NextFrame PreviousFrame - VolumeUp VolumeDown VolumeMute")))
        << joined.toStdString();
    UserDefaults::standard().setInteger(QStringLiteral("MOVIEDEFAULTSEEKTIME"), 30);
    // Called directly, in place of the window becoming key after preferences change.
    pane->updateControlMenu();  // the main window became key again after the preferences
    // The frame-step entries show the seek seconds, here 30.
    QAction* forward = control->findChild<QAction*>(QStringLiteral("NextFrame"));
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(forward->text(), ZTLocalizedString("ForwardSecMenuMsg").arg(QStringLiteral("30")));
    EXPECT_EQ(control->findChild<QAction*>(QStringLiteral("PreviousFrame"))->text(),
              ZTLocalizedString("BackwardSecMenuMsg").arg(QStringLiteral("30")));
    // A studio appended elsewhere shows in the item menu at once.
    ASSERT_TRUE(MetadataLists::shared().append(MetadataLists::List::Studio, QStringLiteral("New & Co")));
    rightClick({"M1"});
    EXPECT_NE(entryWithData(pane->itemMenuEntry(ItemsDataSource::StudioEntry), QStringLiteral("New & Co")), nullptr);
    pane->itemMenu()->hide();
}

TEST_F(ItemMenuTest, SeveralMoviesPopupsSetTheChosenValueAndTheFirstEntryChangesNothing)
{
    open(Value::dict({{"studio", Value::array({"A&B", "Other"})}, {"genre", Value::array({"Drama"})}, {"videoKind", Value::array({"Movie"})}}));
    // Two selected movies bring up the several-movie view with its pop-ups.
    pane->grid()->setSelectionIndexes({rowOf("M2"), rowOf("M3")}, false);
    QWidget* view = pane->currentWorkspaceView();
    ASSERT_NE(view, nullptr);
    // The pop-ups are found by object name inside the current workspace view.
    QComboBox* studio = view->findChild<QComboBox*>(QStringLiteral("multipleSelectionStudioPopupBtn"));
    QComboBox* rated = view->findChild<QComboBox*>(QStringLiteral("multipleSelectionRatedPopupBtn"));
    ASSERT_NE(studio, nullptr);
    ASSERT_NE(rated, nullptr);
    // The first item is the dashes row, meaning no shared value.
    EXPECT_EQ(studio->itemText(0), QStringLiteral("-------"));
    // One more than the rated list for the dashes row, so pop-up index i is list value i-1. For
    // example, activated(3) gives ZTDefaultRatedList().value(2), as checked below.
    EXPECT_EQ(rated->count(), ZTDefaultRatedList().size() + 1);
    // M2's studio as saved before any choice, which is empty in this fixture.
    const QByteArray before = Plist::readFile(ZTCurrentWorkingPath()).value["MasterList"]["M2"]["Studio"].toString().toUtf8();
    studio->setCurrentIndex(0);
    // Choosing the dashes row leaves the studio as it was.
    emit studio->activated(0);
    EXPECT_EQ(pane->model()->item(rowOf("M2")).studio().toUtf8(), before);
    studio->setCurrentIndex(1);
    // activated is emitted by hand, so setCurrentIndex comes first. The rated pop-up is only sent
    // activated(3).
    emit studio->activated(1);
    emit rated->activated(3);
    for (const char* id : {"M2", "M3"}) {
        EXPECT_EQ(savedMovie(id)["Studio"].toString(), QStringLiteral("A&B")) << id;
        EXPECT_EQ(savedMovie(id)["Rated"].toString(), ZTDefaultRatedList().value(2)) << id;
        // These pop-ups classify, so the modification date stays the fixture's.
        EXPECT_EQ(savedMovie(id)["DateModified"].toDate(), QDateTime(QDate(2021, 2, 1), QTime(9, 30))) << id;
    }
    // The several-movie view is the same object after the edits, not rebuilt.
    EXPECT_EQ(pane->currentWorkspaceView(), view);  // the view that sent the edit stays
}

TEST_F(ItemMenuTest, ControlStripButtonMenusRateAndClassify)
{
    open(Value::dict({{"studio", Value::array({"Old"})}, {"genre", Value::array({"Drama", "Noir"})}, {"videoKind", Value::array({"Movie"})}}));
    pane->grid()->setSelectionIndexes({rowOf("M1"), rowOf("M4")}, false);
    QMenu* rating = pane->ratingMenu();
    ASSERT_NE(rating, nullptr);
    // Emitting aboutToShow fills the menu without opening it.
    emit rating->aboutToShow();
    ASSERT_EQ(rating->actions().size(), 6);
    QAction* three = nullptr;
    for (QAction* a : rating->actions())
        if (a->data() == QVariant(3))
            three = a;
    ASSERT_NE(three, nullptr);
    // Existing mark comment; M4 is rated 5, so 3 is mixed.
    EXPECT_EQ(three->property("markState").toInt(), 2);  // M1 is rated 3 among two movies
    three->trigger();
    // Emitted so the menu does what it does on closing.
    emit rating->aboutToHide();
    EXPECT_EQ(savedMovie("M4")["Rating"].toInt(), 3);

    QMenu* meta = pane->metadataMenu();
    ASSERT_NE(meta, nullptr);
    emit meta->aboutToShow();
    // Genre is the second entry of the metadata menu; studio is the first, used in the last test.
    QAction* genreEntry = meta->actions().value(1);
    ASSERT_NE(genreEntry, nullptr);
    choose(entryWithData(genreEntry, QStringLiteral("Noir")));
    EXPECT_EQ(savedMovie("M1")["Genre"].toString(), QStringLiteral("Noir"));
    EXPECT_EQ(savedMovie("M4")["Genre"].toString(), QStringLiteral("Noir"));
    emit meta->aboutToShow();
    // Shown again, the metadata menu has eight entries.
    EXPECT_EQ(meta->actions().size(), 8);
    EXPECT_TRUE(meta->actions()[5]->isEnabled());  // add to playlist, from a project node
    emit meta->aboutToHide();

    QMenu* extra = pane->controlExtraMenu();
    ASSERT_NE(extra, nullptr);
    // An empty selection turns the extra menu's first entry off.
    pane->grid()->setSelectionIndexes({}, false);
    emit extra->aboutToShow();
    EXPECT_FALSE(extra->actions()[0]->isEnabled());
    EXPECT_EQ(extra->actions()[3]->data().toInt(), 30);
}

// The strip's three menu buttons show pictures of their own, not their tool-tip words.
TEST_F(ItemMenuTest, ControlStripButtonsShowTheirPictures)
{
    // An empty metadata dictionary still yields the strip's menus.
    open(Value::dict({}));
    for (QMenu* menu : {pane->controlExtraMenu(), pane->ratingMenu(), pane->metadataMenu()}) {
        ASSERT_NE(menu, nullptr);
        // Each menu's parent widget is the strip button that opens it.
        auto* button = qobject_cast<QAbstractButton*>(menu->parentWidget());
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
        // The button shows its icon only, with no text.
        EXPECT_TRUE(button->text().isEmpty()) << button->objectName().toStdString();
    }
    QWidget* strip = pane->toolStrip();
    ASSERT_NE(strip, nullptr);
    // The view-mode buttons are drawn from their two pictures and name themselves in the
    // program's own bubble, never in the system's tool tip.
    const std::pair<const char*, const char*> modes[] = {{"gridButton", "GridView"}, {"listButton", "ListView"}};
    for (const auto& [name, tip] : modes) {
        auto* button = strip->findChild<ZTProButtonView*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->tooltipString(), ZTLocalizedString(tip)) << name;
        // Qt's toolTip is empty, so the system tooltip never shows; tooltipString carries the
        // words instead.
        EXPECT_TRUE(button->toolTip().isEmpty()) << name;
        EXPECT_FALSE(button->image().isNull()) << name;
        EXPECT_FALSE(button->alternateImage().isNull()) << name;
    }
}

// The several-movie view's pop-ups show the studio, genre, content rating or kind every
// selected movie has, whichever way it was set (the item menu, the strip's metadata menu,
// the view's own pop-ups, the several-movie inspector), both in the view that is shown
// while the value is set and in one made again by selecting (select one, then Ctrl+A);
// dashes where the movies differ.
TEST_F(ItemMenuTest, SeveralMoviesPopupsShowWhatEverySelectedMovieShares)
{
    open(Value::dict({{"studio", Value::array({"A&B", "Other"})}, {"genre", Value::array({"Drama", "Comedy"})},
                      {"videoKind", Value::array({"Movie"})}}));
    const QStringList all = {"M1", "M2", "M3", "M4"};
    // Fails the expectation when the current view is not the several-movie one. It then returns
    // null, so shown() reports "(no pop-up)" instead of crashing.
    auto popUp = [&](const char* name) {
        QWidget* view = pane->currentWorkspaceView();
        EXPECT_TRUE(view && view->objectName() == QLatin1String("multipleSelectionView"));
        return view ? view->findChild<QComboBox*>(QString::fromLatin1(name)) : nullptr;
    };
    auto shown = [&](const char* name) {
        QComboBox* combo = popUp(name);
        return combo ? combo->currentText() : QStringLiteral("(no pop-up)");
    };
    // Builds the several-movie view again: one movie selected, then Ctrl+A to all four.
    auto selectOneThenAll = [&] {
        pane->grid()->setSelectionIndexes({rowOf("M2")}, false);
        pane->grid()->setFocus();
        // Ctrl+A is sent to the grid after it takes focus.
        QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(pane->grid(), &selectAll);
        QApplication::processEvents();
        EXPECT_EQ(pane->grid()->selectionIndexes().size(), 4);
    };

    // Genre ▸ Comedy from the item menu: the view shown while it is set says so at once.
    QMenu* menu = rightClick(all);
    // Kept to check that choosing does not replace the shown view.
    QWidget* view = pane->currentWorkspaceView();
    choose(entryWithData(menu->actions()[ItemsDataSource::GenreEntry], QStringLiteral("Comedy")));
    for (const QString& id : all)
        ASSERT_EQ(savedMovie(id)["Genre"].toString(), QStringLiteral("Comedy")) << id.toStdString();
    EXPECT_EQ(pane->currentWorkspaceView(), view) << "the view stays";
    EXPECT_EQ(shown("multipleSelectionGenrePopupBtn"), QStringLiteral("Comedy"));
    // M1's studio is A&B, the others have none.
    EXPECT_EQ(shown("multipleSelectionStudioPopupBtn"), QStringLiteral("-------"));
    // No content rating was ever set, so the movies share none.
    EXPECT_EQ(shown("multipleSelectionRatedPopupBtn"), QStringLiteral("-------"));
    // Selected again: the new view shows it too.
    selectOneThenAll();
    EXPECT_EQ(shown("multipleSelectionGenrePopupBtn"), QStringLiteral("Comedy"));
    EXPECT_EQ(shown("multipleSelectionStudioPopupBtn"), QStringLiteral("-------"));

    // The strip's metadata menu: the studio they now share.
    QMenu* meta = pane->metadataMenu();
    // The show and hide signals are emitted around the choice, as the strip's button does.
    emit meta->aboutToShow();
    choose(entryWithData(meta->actions().value(0), QStringLiteral("Other")));
    emit meta->aboutToHide();
    EXPECT_EQ(shown("multipleSelectionStudioPopupBtn"), QStringLiteral("Other"));
    EXPECT_EQ(shown("multipleSelectionGenrePopupBtn"), QStringLiteral("Comedy"));

    // The view's own pop-up keeps what was chosen and the others keep theirs.
    QComboBox* rated = popUp("multipleSelectionRatedPopupBtn");
    ASSERT_NE(rated, nullptr);
    // Index 3 is rated value 2 because of the dashes row.
    rated->setCurrentIndex(3);
    emit rated->activated(3);
    EXPECT_EQ(shown("multipleSelectionRatedPopupBtn"), ZTDefaultRatedList().value(2));
    EXPECT_EQ(shown("multipleSelectionGenrePopupBtn"), QStringLiteral("Comedy"));
    selectOneThenAll();
    EXPECT_EQ(shown("multipleSelectionRatedPopupBtn"), ZTDefaultRatedList().value(2));
    EXPECT_EQ(shown("multipleSelectionStudioPopupBtn"), QStringLiteral("Other"));

    // The several-movie inspector's OK, with a genre the lists do not hold.
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateSelectedItems,
                                                         Value::dict({{"genre", Value("Film noir")}}));
    // Lets the notification's handling finish before the file is read.
    QApplication::processEvents();
    // The notification applies to the selection, which is all four movies; M3 is checked as a
    // sample.
    EXPECT_EQ(savedMovie("M3")["Genre"].toString(), QStringLiteral("Film noir"));
    EXPECT_EQ(shown("multipleSelectionGenrePopupBtn"), QStringLiteral("Film noir"));

    // One movie set apart: dashes for the genre only.
    choose(entryWithData(rightClick({"M1"})->actions()[ItemsDataSource::GenreEntry], QStringLiteral("Drama")));
    selectOneThenAll();
    EXPECT_EQ(shown("multipleSelectionGenrePopupBtn"), QStringLiteral("-------"));
    EXPECT_EQ(shown("multipleSelectionStudioPopupBtn"), QStringLiteral("Other"));
}
