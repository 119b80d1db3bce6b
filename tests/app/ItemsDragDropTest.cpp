// Dragging and dropping in the content pane and its keys, through the real main window:
// movies dragged to source-list nodes, files dropped to import, keywords dropped on one
// or several movies, playlist entries reordered, list cells edited. Every change is
// looked for in the saved library file.
#include "app/BrowserController.h"
#include "tests/app/MovieAnswers.h"
#include "library/BrowserDataSource.h"
#include "library/DragTypes.h"
#include "app/content/HostedPanes.h"
#include "views/ImageBrowserView.h"
#include "library/windows/ImportManager.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsDragDrop.h"
#include "app/content/ItemsModel.h"
#include "library/windows/KeywordController.h"
#include "library/MetadataLists.h"
#include "tests/support/MovieFixtures.h"
#include "platform/Plist.h"
#include "library/windows/SourceList.h"
#include "library/windows/SourceListModel.h"
#include "platform/StandardPaths.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "app/content/ZTCollectionKeywordViewItem.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTProOutlineView.h"
#include "views/ZTHUDTables.h"
#include "views/ZTProTableView.h"
#include "utilities/SettingsKeys.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Project pane that counts playAction and playMovieAction calls through a shared int, so
// KeysOfGridAndList can tell whether a key started playback. Its other overrides do nothing. The
// counter it points to must outlive the pane.
struct RecordingProject : ProjectPane {
    explicit RecordingProject(int* plays) : plays(plays) {}
    QWidget* view() override { return &widget; }
    void save() override {}
    void transport(TransportCommand) override {}
    void setMovieItem(const ZTItem&) override {}
    bool canBePlay() const override { return true; }
    void playAction() override { ++*plays; }
    void playMovieAction() override { ++*plays; }
    QWidget widget;
    int* plays;
};

// Fixture for drag, drop, key and edit tests. SetUp writes a five-movie library with files and
// posters on disk and opens the real window. It replaces alerts and drop confirmations with hooks,
// and shows project P. Tests check results by rereading the saved library file.
class ItemsDragDropTest : public ::testing::Test {
protected:
    // A library: project P with movies M1..M5 (files and posters on disk; M1's record has
    // no Keywords key, M2 has "old"), playlists L1 (M1..M5) and L2 (empty), trailer T1.
    void SetUp() override
    {
        // Releases any controller left over so this one is built from the file written below.
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = ZTDefaultXML();
        auto node = [](const QString& id, int type, const QString& name, QStringList keys) {
            return Value::dict({{"ID", id}, {"Type", type}, {"Name", name}, {"KeyList", Value(keys)}, {"Label", -1}, {"Index", 0}});
        };
        // P and L1 both hold all five movies, in the same order.
        const QStringList all{"M1", "M2", "M3", "M4", "M5"};
        lib["Library"].append(node("P", 0, "Project", all));
        lib["Library"].append(node("L1", 1, "List one", all));
        lib["Library"].append(node("L2", 1, "List two", {}));
        lib["Library"].append(node("T1", 2, "Trailer", {}));
        for (const QString& id : all) {
            const QString project = ZTArchiveDataPath() + QStringLiteral("/P/") + id + QStringLiteral(".mqprj");
            QDir().mkpath(project);
            // Poster and movie files are written with one byte each, so they exist on disk.
            const QString thumb = project + QLatin1Char('/') + id + QStringLiteral(".jpg");
            touch(thumb);
            touch(home.file(id + ".mov"));
            Value record = Value::dict({{"ID", id}, {"PID", "P"}, {"Type", 0}, {"Name", id},
                                        {"MoviePath", home.file(id + ".mov")},
                                        {"ProjectPath", StandardPaths::abbreviateWithTilde(project)},
                                        {"ThumbPath", StandardPaths::abbreviateWithTilde(thumb)},
                                        {"MovieTrailer", false},
                                        {"DateModified", Value(QDateTime(QDate(2021, 2, 1), QTime(9, 30)))}});
            // The remaining movies get an empty Keywords string; for example, M3's is "".
            if (id != QLatin1String("M1"))
                record.set(QStringLiteral("Keywords"), Value(id == QLatin1String("M2") ? "old" : ""));
            lib["MasterList"].set(id, record);
        }
        // Two known keywords; the keyword window later offers Sea.
        lib.set("KeywordsList", Value::dict({{"Beach", "Beach"}, {"Sea", "Sea"}}));
        ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), lib));
        MetadataLists::resetShared();
        browser = BrowserController::defaultController();
        browser->window()->resize(1100, 760);
        browser->window()->show();
        pane = browser->itemsDataSource();
        ASSERT_NE(pane, nullptr);
        ds = browser->dataSource();
        // Every alert request is answered true without showing anything.
        ds->setAlertHook([](const BrowserDataSource::AlertRequest&) { return true; });
        // Records each confirmation message and answers with the `answer` field, so a test sets
        // `answer` before a drop that asks.
        ItemsDragDrop::confirmHook() = [this](const QString&, const QString& message) {
            asked << message;
            return answer;
        };
        showNode(QStringLiteral("P"));
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is cleared before the fixture goes away. The
        // keyword controller is released before the browser whose data source it was given.
        ItemsDragDrop::confirmHook() = nullptr;
        KeywordController::releaseSharedController();
        BrowserController::releaseDefaultController();
        MetadataLists::resetShared();
    }
    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    void showNode(const QString& id)
    {
        // Unlike ItemMenuTest, the pane shows the node's own KeyList in order.
        const Value n = ds->nodeWithID(id);
        ds->selectItem(n);
        QList<ZTItem> items;
        for (const QString& key : n["KeyList"].toStringList())
            items << ZTItem(ds->libraryDictionary()["MasterList"][key]);
        pane->setItemArray(items);
        // Waits for the pane's movie answers, so later cell positions and records are settled.
        EXPECT_TRUE(waitForMovieAnswers(pane));
        QApplication::processEvents();
    }
    int rowOf(const QString& id) const
    {
        for (int r = 0; r < pane->model()->rowCount(); ++r)
            if (pane->model()->item(r).itemID() == id)
                return r;
        return -1;
    }
    void select(const QStringList& ids)
    {
        QVector<int> rows;
        for (const QString& id : ids)
            rows << rowOf(id);
        // Rows are sorted ascending, so select({"M5","M2"}) sets M2's row then M5's.
        std::sort(rows.begin(), rows.end());
        pane->grid()->setSelectionIndexes(rows, false);
        QApplication::processEvents();
    }
    static Value saved() { return Plist::readFile(ZTCurrentWorkingPath()).value; }
    static Value savedMovie(const QString& id) { return saved()["MasterList"][id]; }
    static QStringList savedKeyList(const QString& nodeID)
    {
        const Value lib = saved()["Library"];
        for (size_t i = 0; i < lib.size(); ++i)
            if (lib.at(i)["ID"].toString() == nodeID)
                return lib.at(i)["KeyList"].toStringList();
        return {};
    }
    // Centre of a movie's cell in the grid viewport.
    QPoint gridCell(const QString& id) const { return pane->grid()->visualRect(pane->model()->index(rowOf(id), 0)).center(); }
    // A spot near the viewport's bottom-left that the tests use as empty space between movies.
    QPoint belowGridCells() const { return QPoint(6, pane->grid()->viewport()->height() - 6); }
    QPoint tableRow(const QString& id) const { return pane->table()->visualRect(pane->model()->index(rowOf(id), 0)).center(); }

    // Sends a drag over `target` at `at` the way the drag machinery does (enter, move,
    // then drop unless refused). Answers whether it was accepted; `data` is deleted.
    static bool dropOn(QWidget* target, const QPoint& at, QMimeData* data, bool validateOnly = false)
    {
        // Both actions are offered, so the target picks copy or move.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        // Accepted only when the move was accepted with a real action, not IgnoreAction.
        bool accepted = move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
        // validateOnly stops after the move, which checks acceptance without changing the library.
        // A refused or validate-only drag gets a leave event so the view clears its drag state.
        if (accepted && !validateOnly) {
            QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            accepted = drop.isAccepted();
        } else {
            QDragLeaveEvent leave;
            QApplication::sendEvent(target, &leave);
        }
        // The caller's data is always deleted here, whether the drag was accepted or not.
        delete data;
        QApplication::processEvents();
        return accepted;
    }
    static QMimeData* keywordDrag(const QStringList& words)
    {
        auto* data = new QMimeData;
        // Encoded through DragTypes, as a real keyword drag is; rawKeywordDrag below puts
        // arbitrary bytes under the same type instead.
        DragTypes::setValue(data, DragTypes::ZTDragAndDropKeyword, Value(words));
        return data;
    }
    static QMimeData* rawKeywordDrag(const QByteArray& bytes)
    {
        auto* data = new QMimeData;
        data->setData(DragTypes::ZTDragAndDropKeyword, bytes);
        return data;
    }
    static QMimeData* fileDrag(const QList<QUrl>& urls)
    {
        auto* data = new QMimeData;
        data->setUrls(urls);
        return data;
    }
    void waitForImport()
    {
        QElapsedTimer clock;
        clock.start();
        // A drop's files are listed on workers before its import starts.
        while ((browser->isImporting() || browser->importManager()->isListingDrops()) && clock.elapsed() < 60000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        // Fails the test if the import is still running after the wait.
        ASSERT_FALSE(browser->isImporting());
        QApplication::processEvents();
    }
    static void key(QWidget* w, int k)
    {
        // Sends only a press, with no release.
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::processEvents();
    }

    TempHome home;
    BrowserController* browser = nullptr;
    ItemsDataSource* pane = nullptr;
    BrowserDataSource* ds = nullptr;
    QStringList asked;
    bool answer = true;
};

TEST_F(ItemsDragDropTest, MoviesDraggedFromGridAndListLandInNodes)
{
    // The concrete source list is needed for its dragSourceOf hook and its views.
    auto* list = dynamic_cast<SourceList*>(browser->sourceList());
    ASSERT_NE(list, nullptr);
    QWidget* from = pane->grid();
    // Synthetic drop events carry no source, so the source list is told the drag comes from
    // `from`, which is changed to the table later.
    list->dragSourceOf = [&from](QDropEvent*) { return static_cast<QObject*>(from); };
    // Centre of a node's row in the source list's library view.
    auto nodePoint = [&](const QString& id) { return list->libraryView()->visualRect(list->model()->indexForNode(ds->nodeWithID(id))).center(); };
    // What a drag of the selection carries: the movies in ascending order, each only
    // with what the source list reads.
    auto dragOfSelection = [&] {
        QModelIndexList rows;
        for (int r : pane->grid()->selectionIndexes())
            rows << pane->model()->index(r, 0);
        // The model is given the rows in descending order. The records below still come out M2
        // then M5, so mimeData orders them itself.
        std::reverse(rows.begin(), rows.end());
        return pane->model()->mimeData(rows);
    };
    select({"M5", "M2"});
    QMimeData* data = dragOfSelection();
    ASSERT_NE(data, nullptr);
    const Value records = DragTypes::mediaRecords(data);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.at(0)["ID"].toString(), "M2");
    EXPECT_EQ(records.at(1)["ID"].toString(), "M5");
    EXPECT_EQ(records.at(0)["PID"].toString(), "P");
    EXPECT_TRUE(records.at(0)["Name"].isNull()) << "only what the source list reads travels";
    ASSERT_TRUE(dropOn(list->libraryView()->viewport(), nodePoint("L2"), data));
    // Saves explicitly so the file reflects the drop before it is read.
    ASSERT_TRUE(browser->saveLibraryAction());
    EXPECT_EQ(savedKeyList("L2"), (QStringList{"M2", "M5"}));

    // From the list, onto the trailer node.
    pane->showAsListAction();
    from = pane->table();
    select({"M3"});
    ASSERT_TRUE(dropOn(list->libraryView()->viewport(), nodePoint("T1"), dragOfSelection()));
    ASSERT_TRUE(browser->saveLibraryAction());
    EXPECT_EQ(savedKeyList("T1"), (QStringList{"M3"}));
}

TEST_F(ItemsDragDropTest, DragOfTenThousandMoviesStaysSmall)
{
    // A bare model, without the window, to measure the drag payload alone.
    ItemsModel model;
    QList<ZTItem> items;
    // 2000 characters across 10000 items is about 20 MB of descriptions. The 3 MiB limit below
    // shows that they do not travel.
    const QString longText(2000, QLatin1Char('d'));
    for (int i = 0; i < 10000; ++i)
        items << ZTItem(Value::dict({{"ID", QStringLiteral("00000000-0000-0000-0000-%1").arg(i, 12, 10, QLatin1Char('0'))},
                                     {"PID", "11111111-1111-1111-1111-111111111111"}, {"Type", 0}, {"Name", "A movie"},
                                     {"Description", longText}, {"MovieTrailer", false}}));
    model.setItems(items);
    QModelIndexList rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows << model.index(r, 0);
    std::unique_ptr<QMimeData> data(model.mimeData(rows));
    ASSERT_TRUE(data);
    EXPECT_LT(data->data(DragTypes::ZTDragAndDropMedia).size(), 3 * 1024 * 1024);
    const Value records = DragTypes::mediaRecords(data.get());
    ASSERT_EQ(records.size(), 10000u);
    // The last record keeps the last item's ID, so order is kept across all 10000.
    EXPECT_EQ(records.at(9999)["ID"].toString(), items.last().itemID());
}

TEST_F(ItemsDragDropTest, FileDropsImportOnlyMoviesIntoTheLibraryNode)
{
    // A no-op replaces the import result window, so nothing waits for it.
    browser->importManager()->hooks().showImportResult = [](const Value&, const QString&) {};
    const QString text = home.file("notes.txt");
    touch(text);
    QDir().mkpath(home.file("folder"));
    // The folder holds one real movie beside a text file.
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), home.file("folder/one.mp4")));
    touch(home.file("folder/readme.txt"));
    const QUrl textUrl = QUrl::fromLocalFile(text);
    const QUrl folderUrl = QUrl::fromLocalFile(home.file("folder"));

    struct Case {
        const char* what;
        QString node;
        std::function<QMimeData*()> data;
        bool inList;
    };
    // Each case must be refused and must start no import: non-file data, a drop on a playlist's
    // grid, or a drop onto a list row.
    const std::vector<Case> refused = {
        {"a web address", "P", [] { return fileDrag({QUrl("http://example.com/movie.mp4")}); }, false},
        {"plain text", "P", [] { auto* d = new QMimeData; d->setText("/tmp/movie.mp4"); return d; }, false},
        {"another program's data", "P", [] { auto* d = new QMimeData; d->setData("application/x-other", "x"); return d; }, false},
        {"a movie onto a playlist", "L2", [&] { return fileDrag({folderUrl}); }, false},
        {"a movie onto a row of the list", "P", [&] { return fileDrag({folderUrl}); }, true},
    };
    for (const Case& c : refused) {
        showNode(c.node);
        if (c.inList)
            pane->showAsListAction();
        else
            pane->showAsGridAction();
        QWidget* target = c.inList ? pane->table()->viewport() : pane->grid()->viewport();
        // In the list, the drop point is a row's centre; in the grid, it is the empty space below
        // the cells.
        const QPoint at = c.inList ? pane->table()->visualRect(pane->model()->index(0, 0)).center() : belowGridCells();
        EXPECT_FALSE(dropOn(target, at, c.data())) << c.what;
        EXPECT_FALSE(browser->isImporting()) << c.what;
    }
    // A text file alone is taken, and once it is known to be no movie nothing happens.
    showNode("P");
    pane->showAsGridAction();
    // A text file on its own is accepted at the drop, but the import adds nothing, so P keeps 5
    // movies.
    EXPECT_TRUE(dropOn(pane->grid()->viewport(), belowGridCells(), fileDrag({textUrl})));
    waitForImport();
    EXPECT_EQ(ds->nodeWithID("P")["KeyList"].toStringList().size(), 5);
    // While an import runs, nothing more is taken.
    showNode("P");
    pane->showAsGridAction();
    // Marks an import as running without starting one.
    browser->importManager()->setIsImporting(true);
    EXPECT_FALSE(dropOn(pane->grid()->viewport(), belowGridCells(), fileDrag({folderUrl})));
    browser->importManager()->setIsImporting(false);

    // A text file and a folder holding one movie: one import of one movie.
    const size_t before = saved()["MasterList"].size();
    ASSERT_TRUE(dropOn(pane->grid()->viewport(), belowGridCells(), fileDrag({textUrl, folderUrl})));
    waitForImport();
    ASSERT_TRUE(browser->saveLibraryAction());
    EXPECT_EQ(saved()["MasterList"].size(), before + 1);
    // 6 is the five movies plus the imported one.
    EXPECT_EQ(savedKeyList("P").size(), 6);
    // The movie it brought is what is selected.
    const QVector<int> selected = pane->grid()->selectionIndexes();
    ASSERT_EQ(selected.size(), 1);
    // The imported movie is last in P's KeyList and is the only selected item.
    EXPECT_EQ(pane->model()->item(selected.first()).itemID(), savedKeyList("P").last());

    // Between the rows of the list the same drop is taken.
    pane->showAsListAction();
    const QRect firstRow = pane->table()->visualRect(pane->model()->index(0, 0));
    // One pixel below a row's top counts as between rows. validateOnly checks acceptance without a
    // second import.
    EXPECT_TRUE(dropOn(pane->table()->viewport(), QPoint(firstRow.center().x(), firstRow.top() + 1), fileDrag({folderUrl}), true));
}

TEST_F(ItemsDragDropTest, KeywordsDroppedOnMoviesOfGridAndList)
{
    // On an unselected movie in the grid while two others are selected: all three.
    pane->showAsGridAction();
    select({"M1", "M2"});
    // Dropped on unselected M4 while M1 and M2 are selected, so all three get the keywords.
    ASSERT_TRUE(dropOn(pane->grid()->viewport(), gridCell("M4"), keywordDrag({"Beach", "Summer"})));
    // Keywords are joined with commas after any existing ones, so M2 keeps "old" first.
    EXPECT_EQ(savedMovie("M1")["Keywords"].toString(), "Beach,Summer") << "a record without keywords starts empty";
    EXPECT_EQ(savedMovie("M2")["Keywords"].toString(), "old,Beach,Summer");
    EXPECT_EQ(savedMovie("M4")["Keywords"].toString(), "Beach,Summer");
    EXPECT_EQ(savedMovie("M3")["Keywords"].toString(), "");
    EXPECT_EQ(pane->grid()->selectionIndexes().size(), 2) << "the selection stays";
    // Between movies: refused.
    EXPECT_FALSE(dropOn(pane->grid()->viewport(), belowGridCells(), keywordDrag({"Night"})));
    // Items stop taking drops a moment after a keyword drop.
    QElapsedTimer clock;
    clock.start();
    // Polls for up to two seconds until items stop taking drops.
    while (pane->grid()->allowsDroppingOnItems() && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(pane->grid()->allowsDroppingOnItems());

    // In the list: onto a row, the selected row and that one; between rows refused.
    pane->showAsListAction();
    select({"M5"});
    // M5 is selected and the drop is on M3's row, so both get the keywords.
    ASSERT_TRUE(dropOn(pane->table()->viewport(), tableRow("M3"), keywordDrag({"Beach", "Rain"})));
    EXPECT_EQ(savedMovie("M3")["Keywords"].toString(), "Beach,Rain");
    EXPECT_EQ(savedMovie("M5")["Keywords"].toString(), "Beach,Rain");
    const QRect row = pane->table()->visualRect(pane->model()->index(rowOf("M2"), 0));
    // One pixel below M2's top counts as between rows and is refused.
    EXPECT_FALSE(dropOn(pane->table()->viewport(), QPoint(row.center().x(), row.top() + 1), keywordDrag({"Night"})));
    EXPECT_FALSE(savedMovie("M2")["Keywords"].toString().contains("Night"));

    // While a keyword is held over a row, that row is marked; leaving takes the mark away.
    std::unique_ptr<QMimeData> held(keywordDrag({"Held"}));
    QWidget* vp = pane->table()->viewport();
    QDragEnterEvent enter(tableRow("M4"), Qt::CopyAction, held.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &enter);
    QDragMoveEvent move(tableRow("M4"), Qt::CopyAction, held.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    // The marker is a viewport child named dropIndicator.
    auto* mark = vp->findChild<QWidget*>("dropIndicator");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    // The marker's top matches M4's row.
    EXPECT_EQ(mark->geometry().top(), pane->table()->visualRect(pane->model()->index(rowOf("M4"), 0)).top());
    // The drop handler's target is M4's row while the keyword is held there.
    EXPECT_EQ(pane->dragDrop()->targetIndex(), rowOf("M4"));
    QDragLeaveEvent leave;
    QApplication::sendEvent(vp, &leave);
    EXPECT_FALSE(mark->isVisible());
}

TEST_F(ItemsDragDropTest, KeywordWindowDragReachesMoviesOfAnyNode)
{
    // A playlist's grid takes no files, but a keyword from the keyword window goes onto
    // its movies.
    showNode("L1");
    pane->showAsGridAction();
    // Nothing is selected, so only the movie under the drop gets the keyword.
    select({});
    KeywordController* window = KeywordController::sharedController(ds);
    // The keyword window's table model, searched for the Sea row.
    QAbstractItemModel* words = window->tableView()->model();
    QModelIndex sea;
    for (int r = 0; r < words->rowCount(); ++r)
        if (words->index(r, 0).data().toString() == "Sea")
            sea = words->index(r, 0);
    ASSERT_TRUE(sea.isValid());
    // dropOn takes ownership of this data and deletes it.
    QMimeData* drag = words->mimeData({sea});  // starting the drag tells the pane
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(pane->grid()->allowsDroppingOnItems());
    ASSERT_TRUE(dropOn(pane->grid()->viewport(), gridCell("M3"), drag));
    EXPECT_EQ(savedMovie("M3")["Keywords"].toString(), "Sea");
    EXPECT_EQ(savedMovie("M4")["Keywords"].toString(), "");
    // A file drag is still refused in a playlist's grid, even while items take keyword drops.
    EXPECT_FALSE(dropOn(pane->grid()->viewport(), belowGridCells(), fileDrag({QUrl::fromLocalFile(home.file("M1.mov"))})));

    // A keyword drag that ended elsewhere leaves no movie marked for a later file drag.
    delete words->mimeData({sea});
    showNode("P");
    QMimeData* files = fileDrag({QUrl::fromLocalFile(home.file("M1.mov"))});
    QDragEnterEvent enter(gridCell("M2"), Qt::CopyAction, files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->grid()->viewport(), &enter);
    // A file drag entering over M2's cell is not treated as a drop onto that movie.
    EXPECT_FALSE(pane->grid()->currentDropLocation().onItem);
    QDragLeaveEvent leave;
    QApplication::sendEvent(pane->grid()->viewport(), &leave);
    delete files;
}

TEST_F(ItemsDragDropTest, BadKeywordPayloadsAreRefused)
{
    pane->showAsGridAction();
    select({"M3"});
    // Keeps adding the same keyword until the plist passes 10 MiB.
    QByteArray huge = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>";
    while (huge.size() < 10 * 1024 * 1024)
        huge += "<string>keyword</string>";
    huge += "</array></plist>";
    auto plist = [](const Value& v) { return Plist::toXml(v); };
    Value many = Value::array();
    // 1001 keywords, one more than a thousand.
    for (int i = 0; i < 1001; ++i)
        many.append(Value(QStringLiteral("k%1").arg(i)));
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"a dictionary", plist(Value::dict({{"a", "b"}}))},
        {"numbers", plist(Value::array({Value(1), Value(2)}))},
        {"a string alone", plist(Value("Beach"))},
        {"a string and a number", plist(Value::array({Value("Beach"), Value(2)}))},
        {"an empty array", plist(Value::array())},
        {"a blank keyword", plist(Value::array({Value("  ")}))},
        {"a comma", plist(Value::array({Value("Beach,Sea")}))},
        {"a line break", plist(Value::array({Value("Beach\nSea")}))},
        {"a keyword of 300 characters", plist(Value::array({Value(QString(300, QLatin1Char('k')))}))},
        {"a thousand and one keywords", plist(many)},
        {"ten megabytes", huge},
        {"not a property list", QByteArray("Beach")},
    };
    // Every payload is dropped on M4's cell with M3 selected, and every one must be refused.
    for (const Case& c : cases)
        EXPECT_FALSE(dropOn(pane->grid()->viewport(), gridCell("M4"), rawKeywordDrag(c.bytes))) << c.what;
    // Neither the saved file nor the data source's memory changed.
    EXPECT_EQ(savedMovie("M3")["Keywords"].toString(), "");
    EXPECT_EQ(savedMovie("M4")["Keywords"].toString(), "");
    EXPECT_EQ(ds->libraryDictionary()["MasterList"]["M4"]["Keywords"].toString(), "");
}

TEST_F(ItemsDragDropTest, KeywordsDroppedOnTheSeveralMovieList)
{
    select({"M1", "M3", "M4"});
    // The several-movie list shows one row per selected movie: M1, M3, M4.
    ZTCollectionView* view = pane->dragDrop()->keywordView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->count(), 3);
    QApplication::processEvents();
    // A point 1 px into row `before`'s top, which counts as between that row and the one above it.
    auto between = [&](int before) { return view->itemAt(before)->mapTo(view->viewport(), QPoint(10, 1)); };
    // 3 px above the viewport's bottom.
    const QPoint afterLast(10, view->viewport()->height() - 3);
    // Confirms the last row ends above afterLast, so that point lies past every row.
    ASSERT_LT(view->itemAt(2)->mapTo(view->viewport(), QPoint(0, view->itemAt(2)->height())).y(), afterLast.y());

    // After the last row: asked, and refused when the user says no.
    answer = false;
    // The confirmation answers no, so the drop is refused after asking once.
    EXPECT_FALSE(dropOn(view->viewport(), afterLast, keywordDrag({"All"})));
    ASSERT_EQ(asked, QStringList{ZTLocalizedString("ApplyKeywordforAllItems")});
    EXPECT_EQ(savedMovie("M3")["Keywords"].toString(), "");
    answer = true;
    // Accepted, "All" reaches every movie in the pane, M5 and M2 included, not only the three
    // listed.
    EXPECT_TRUE(dropOn(view->viewport(), afterLast, keywordDrag({"All"})));
    for (const char* id : {"M1", "M3", "M4", "M5"})
        EXPECT_EQ(savedMovie(id)["Keywords"].toString(), "All") << id << " is in the pane";
    EXPECT_EQ(savedMovie("M2")["Keywords"].toString(), "old,All");

    // Before the second row with none chosen among the rows: asked about that movie.
    asked.clear();
    // No rows are chosen in the list, so the drop asks about the movie of the row below the point,
    // M3, named in the message.
    EXPECT_TRUE(dropOn(view->viewport(), between(1), keywordDrag({"One"})));
    ASSERT_EQ(asked, QStringList{ZTLocalizedString("AppleKeywordforItem").arg("M3")});
    EXPECT_EQ(savedMovie("M3")["Keywords"].toString(), "All,One");
    EXPECT_EQ(savedMovie("M1")["Keywords"].toString(), "All");

    // With rows chosen: their movies, without asking.
    asked.clear();
    // Rows 0 and 2 are M1 and M4.
    view->setSelectionIndexes({0, 2});
    EXPECT_TRUE(dropOn(view->viewport(), between(1), keywordDrag({"Two"})));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(savedMovie("M1")["Keywords"].toString(), "All,Two");
    EXPECT_EQ(savedMovie("M4")["Keywords"].toString(), "All,Two");
    EXPECT_EQ(savedMovie("M3")["Keywords"].toString(), "All,One");
    auto* first = qobject_cast<ZTCollectionKeywordViewItem*>(view->itemAt(0));
    ASSERT_NE(first, nullptr);
    // M1 now holds two keywords, All and Two, so its row shows 2.
    EXPECT_EQ(first->keywordField()->text(), ZTLocalizedString("KeywordItems").arg(2)) << "the row shows the new count";

    // Onto a row, or no keywords: refused.
    EXPECT_FALSE(dropOn(view->viewport(), view->itemAt(1)->mapTo(view->viewport(), view->itemAt(1)->rect().center()),
                        keywordDrag({"On"})));
    // File drags and payloads holding non-strings are refused even past the last row.
    EXPECT_FALSE(dropOn(view->viewport(), afterLast, fileDrag({QUrl::fromLocalFile(home.file("M1.mov"))})));
    EXPECT_FALSE(dropOn(view->viewport(), afterLast, rawKeywordDrag("<plist><array><integer>1</integer></array></plist>")));
}

TEST_F(ItemsDragDropTest, PlaylistEntriesReorderByTheListsSelection)
{
    showNode("L1");
    // The playlist list shows L1's five entries.
    QListWidget* view = pane->dragDrop()->playlistView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->count(), 5);
    QApplication::processEvents();
    // The drop is reported as coming from the list itself, which makes it an internal reorder.
    pane->dragDrop()->dragSourceOf = [view](const QDropEvent*) { return static_cast<QObject*>(view); };
    auto names = [&] {
        QStringList out;
        for (int i = 0; i < view->count(); ++i)
            out << view->item(i)->text();
        return out;
    };
    // Rows 1 and 3 (M2 and M4) are selected.
    view->item(1)->setSelected(true);
    view->item(3)->setSelected(true);
    // What is dragged names the entries, but the drop moves the list's own selection.
    auto* data = new QMimeData;
    DragTypes::setValue(data, DragTypes::ZTDragAndDropPlaylist, Value(QStringList{"M5"}));
    const QRect r4 = view->visualRect(view->model()->index(4, 0));
    // One pixel into row 4 inserts before M5. Taking M2 and M4 from M1..M5 leaves M1, M3, M5, and
    // inserting them before M5 gives M1, M3, M2, M4, M5, with the moved pair selected at rows 2
    // and 3.
    ASSERT_TRUE(dropOn(view->viewport(), QPoint(r4.center().x(), r4.top() + 1), data));
    EXPECT_EQ(names(), (QStringList{"M1", "M3", "M2", "M4", "M5"}));
    QList<int> selected;
    for (const QModelIndex& i : view->selectionModel()->selectedRows())
        selected << i.row();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (QList<int>{2, 3}));
    // The player gets the ticked entries in that order.
    view->item(0)->setCheckState(Qt::Unchecked);
    QStringList played;
    for (const ZTItem& it : pane->dragDrop()->playlistMovies())
        played << it.itemID();
    EXPECT_EQ(played, (QStringList{"M3", "M2", "M4", "M5"}));
    // The order is not stored in the library.
    EXPECT_EQ(ds->nodeWithID("L1")["KeyList"].toStringList(), (QStringList{"M1", "M2", "M3", "M4", "M5"}));

    // Onto an entry, from elsewhere, or keywords: refused.
    EXPECT_FALSE(dropOn(view->viewport(), view->visualRect(view->model()->index(1, 0)).center(),
                        [] { auto* d = new QMimeData; DragTypes::setValue(d, DragTypes::ZTDragAndDropPlaylist, Value::array()); return d; }()));
    EXPECT_FALSE(dropOn(view->viewport(), QPoint(r4.center().x(), r4.top() + 1), keywordDrag({"Beach"})));
    // With no source, the next drag counts as coming from elsewhere.
    pane->dragDrop()->dragSourceOf = [](const QDropEvent*) { return static_cast<QObject*>(nullptr); };
    auto* stranger = new QMimeData;
    DragTypes::setValue(stranger, DragTypes::ZTDragAndDropPlaylist, Value::array());
    EXPECT_FALSE(dropOn(view->viewport(), QPoint(r4.center().x(), r4.top() + 1), stranger));
    // None of the refused drops changed the order.
    EXPECT_EQ(names(), (QStringList{"M1", "M3", "M2", "M4", "M5"}));
}

TEST_F(ItemsDragDropTest, KeysOfGridAndList)
{
    int plays = 0;
    // The first slot makes a RecordingProject sharing `plays`; the other three slots are empty.
    pane->setPaneFactory({[&] { return std::make_unique<RecordingProject>(&plays); }, {}, {}, {}});
    struct Case {
        const char* what;
        bool inList;
        int key;
        QString selected;
        // Expected: the movie removed from the project, played, or the selection emptied.
        bool removed, played, deselected;
    };
    const std::vector<Case> cases = {
        {"grid Delete", false, Qt::Key_Delete, "M1", true, false, false},
        {"grid Backspace", false, Qt::Key_Backspace, "M2", true, false, false},
        {"list Space", true, Qt::Key_Space, "M3", false, true, false},
        {"list Backspace", true, Qt::Key_Backspace, "M3", true, false, false},
        {"list Delete", true, Qt::Key_Delete, "M4", true, false, false},
        {"list Escape", true, Qt::Key_Escape, "M5", false, false, true},
    };
    for (const Case& c : cases) {
        if (c.inList)
            pane->showAsListAction();
        else
            pane->showAsGridAction();
        select({c.selected});
        const int playsBefore = plays;
        key(c.inList ? static_cast<QWidget*>(pane->table()) : pane->grid(), c.key);
        // Removed means absent both from the saved file and from the data source's memory.
        EXPECT_EQ(!savedKeyList("P").contains(c.selected) && !ds->nodeWithID("P")["KeyList"].toStringList().contains(c.selected),
                  c.removed)
            << c.what;
        if (c.played)  // the movie's drive is asked first, off the main thread
            QTest::qWaitFor([&] { return plays > playsBefore; }, 20000);
        EXPECT_EQ(plays > playsBefore, c.played) << c.what;
        if (!c.removed)  // after a removal the pane shows the node again, its first movie selected
            EXPECT_EQ(pane->grid()->selectionIndexes().isEmpty(), c.deselected) << c.what;
        // Reloads P so the next case starts from its current KeyList; removed movies stay gone.
        showNode("P");
    }
    // Without a selection the delete keys do nothing.
    select({});
    // Kept to show the key changes nothing.
    const QStringList before = ds->nodeWithID("P")["KeyList"].toStringList();
    key(pane->grid(), Qt::Key_Delete);
    EXPECT_EQ(ds->nodeWithID("P")["KeyList"].toStringList(), before);
}

TEST_F(ItemsDragDropTest, NameAndDescriptionEditedInTheList)
{
    pane->showAsListAction();
    ZTProTableView* table = pane->table();
    // F2 on a cell, the text typed, Return: as a user edits.
    auto edit = [&](const QString& id, int column, const QString& text) {
        select({id});
        const QModelIndex cell = pane->model()->index(rowOf(id), column);
        table->setCurrentIndex(cell);
        table->setFocus();
        key(table, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        // The last visible line edit in the viewport is taken as the editor.
        for (QLineEdit* e : table->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        if (!editor)
            return false;
        EXPECT_TRUE(pane->isEditingMode());
        if (column == ItemsModel::Name)  // typed beside the thumbnail, not over it
            EXPECT_GT(editor->geometry().left(), table->visualRect(cell).left() + 44);
        editor->setText(text);
        key(editor, Qt::Key_Return);
        return true;
    };
    // Every movie has the same starting date, so M1's date stands for all.
    const QDateTime old = savedMovie("M1")["DateModified"].toDate();
    struct Case {
        const char* what;
        QString id;
        int column;
        QString text;
        QString nameAfter, descriptionAfter;
        bool modified;
    };
    // A blank name or the same name saves nothing and keeps the date. A description equal to the
    // name is still a change.
    const std::vector<Case> cases = {
        {"a new name", "M1", ItemsModel::Name, "Holiday", "Holiday", "", true},
        {"a single space", "M2", ItemsModel::Name, " ", "M2", "", false},
        {"the same name", "M3", ItemsModel::Name, "M3", "M3", "", false},
        {"a description", "M4", ItemsModel::Description, "By the sea", "M4", "By the sea", true},
        {"a description equal to the name", "M5", ItemsModel::Description, "M5", "M5", "M5", true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(edit(c.id, c.column, c.text)) << c.what;
        const Value m = savedMovie(c.id);
        EXPECT_EQ(m["Name"].toString(), c.nameAfter) << c.what;
        EXPECT_EQ(m["Description"].toString(), c.descriptionAfter) << c.what;
        EXPECT_EQ(m["DateModified"].toDate() != old, c.modified) << c.what;
    }
    // Other columns are not editable.
    EXPECT_FALSE(pane->model()->flags(pane->model()->index(0, ItemsModel::Rating)) & Qt::ItemIsEditable);
}

TEST_F(ItemsDragDropTest, SubtitleNoteOfTheSummary)
{
    // The movie's path without an extension; subtitle files are created beside it.
    const QString base = home.file("film");
    struct Case {
        const char* what;
        QStringList files;
        Value record;
        QString path;
        QString expected;
    };
    // HasCaption true gives SubtitleLang; no path gives ""; no files gives the localized None.
    // Otherwise extensions are listed lowercase with a leading space, each once, so film.srt and
    // film.SRT give " srt".
    const std::vector<Case> cases = {
        {"captions", {"film.srt"}, Value::dict({{"HasCaption", true}, {"SubtitleLang", "French"}}), base, "French"},
        {"no path", {}, Value::dict(), QString(), ""},
        {"nothing beside", {}, Value::dict(), base, ZTLocalizedString("None")},
        {"srt in both cases", {"film.srt", "film.SRT"}, Value::dict(), base, " srt"},
        {"smi and srt", {"film.srt", "film.smi"}, Value::dict({{"HasCaption", false}}), base, " smi srt"},
    };
    for (const Case& c : cases) {
        for (const QString& f : c.files)
            touch(home.file(f));
        // The file check is passed in, so only the files touched here count.
        EXPECT_EQ(ItemsDataSource::checkSubtitleForMovie(c.path, c.record, [](const QString& p) { return QFileInfo(p).isFile(); }),
                  c.expected)
            << c.what;
        // The files are removed so one case does not leak into the next.
        for (const QString& f : c.files)
            QFile::remove(home.file(f));
    }
}

}  // namespace

// The window torn down (as at quit): the drop handler goes while the grid and the list it
// serves still stand, and leaves the grid without a drop delegate; gone after them, it
// read the pane's pointers to views already deleted.
TEST_F(ItemsDragDropTest, TheDropHandlerGoesBeforeTheViewsItServesAtTeardown)
{
    // QPointer goes null when its widget is deleted, so the handler below can tell whether the
    // views still exist.
    QPointer<ImageBrowserView> grid = pane->grid();
    QPointer<QWidget> listViewport = pane->table()->viewport();
    // The grid's drop delegate is the pane's drag-drop object.
    ASSERT_EQ(grid->dropDelegate(), static_cast<ImageBrowserDropDelegate*>(pane->dragDrop()));
    int gone = 0;
    bool viewsStood = false;
    bool delegateLeft = true;
    // At the moment the drop handler is destroyed, records whether the grid and list viewport
    // still exist and whether the grid still points at a delegate.
    QObject::connect(pane->dragDrop(), &QObject::destroyed, [&] {
        ++gone;
        viewsStood = grid && listViewport;
        delegateLeft = grid && grid->dropDelegate() != nullptr;
    });
    // Tears down the whole window, as at quit.
    BrowserController::releaseDefaultController();
    // The pane was deleted with the window.
    pane = nullptr;
    EXPECT_EQ(gone, 1);
    EXPECT_TRUE(viewsStood);
    EXPECT_FALSE(delegateLeft);
}
