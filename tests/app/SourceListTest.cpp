// The source list in the real main window: nodes created, renamed, moved and removed;
// movies and files dropped; labels; the smart-folder editor; what a restart restores.
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "library/DragTypes.h"
#include "library/ItemsDataSourceInterface.h"
#include "library/LibraryKeys.h"
#include "platform/graphics/NamedImage.h"
#include "controls/PopUpButton.h"
#include "platform/Plist.h"
#include "library/SmartFolderCriteria.h"
#include "library/windows/SmartFolderEditor.h"
#include "library/windows/SourceList.h"
#include "library/windows/SourceListModel.h"
#include "platform/StandardPaths.h"
#include "library/windows/ImportManager.h"
#include "tests/support/GuiWatchdog.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/SilentMount.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "library/windows/ZTLabelView.h"
#include "views/ZTProImageAndLabelCell.h"
#include "views/ZTProOutlineView.h"
#include "controls/ZTRolloverButton.h"
#include "utilities/ZTWindowEffects.h"
#include "utilities/ZTDefaultLists.h"
#include "views/ZTProToolbar.h"
#include "views/ZTProToolTipWindow.h"
#include "utilities/SettingsKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The content pane as the source list sees it, recording what it is handed.
class FakePane : public ItemsDataSourceInterface {
public:
    void setDelegate(BrowserDataSource*) override {}
    void setItemArray(const QList<ZTItem>& items) override {
        ids.clear();
        for (const ZTItem& i : items) ids << i.itemID();
        ++handOvers;
    }
    void setItemPathArray(const QStringList& p) override { path = p; }
    bool isEditingMode() const override { return editing; }
    void stopEditing() override { editing = false; }
    void focusImageBrowser() override {}
    QStringList ids, path;
    int handOvers = 0;
    bool editing = false;
};

void keyClick(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

void mouse(QWidget* w, QEvent::Type type, const QPoint& at) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop until `done` holds (at most 30 s, for a machine busy with other work).
bool pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class SourceListTest : public ::testing::Test {
protected:
    void SetUp() override {
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        ZTWindowEffects::setZoomTimeFactor(0);
        QDir().mkpath(ZTArchiveDataPath());
    }
    void TearDown() override { BrowserController::releaseDefaultController(); }

    // Opens the window on a library of these nodes and records.
    void open(const Value& nodes = Value::array(), const Value& records = Value::dict()) {
        Value lib = ZTDefaultXML();
        for (size_t i = 0; i < nodes.size(); ++i) lib["Library"].append(nodes.at(i));
        for (const QString& k : records.keys()) lib["MasterList"].set(k, records[k]);
        ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), lib));
        browser = BrowserController::defaultController();
        browser->window()->resize(1100, 720);
        browser->window()->show();
        source = browser->dataSource();
        source->setAlertHook([this](const BrowserDataSource::AlertRequest& r) {
            alerts << r.message;
            return true;
        });
        list = dynamic_cast<SourceList*>(browser->sourceList());
        ASSERT_NE(list, nullptr);
        view = list->libraryView();
        model = list->model();
        list->dragSourceOf = [this](QDropEvent*) { return dragSource; };
        dragSource = view;
        source->setItemsDataSource(&pane);
        QCoreApplication::processEvents();
    }

    static Value node(const QString& id, int type, const QString& name, const QString& parent = QString(),
                      const QStringList& keys = {}) {
        Value n = Value::dict({{"ID", id}, {"Type", type}, {"Name", name}, {"KeyList", Value(keys)}, {"Label", -1}});
        if (!parent.isEmpty()) n.set(QStringLiteral("Parent"), Value(parent));
        if (type == 4) n.set(QStringLiteral("Filters"), Value::dict());
        return n;
    }
    // A movie record owned by `pid`, with its project folder and thumbnail on disk.
    Value movie(const QString& id, const QString& pid, const QString& name) {
        const QString project = ZTArchiveDataPath() + "/" + pid + "/" + id + ".mqprj";
        QDir().mkpath(project + "/Chapters");
        QFile thumb(project + "/" + id + ".jpg");
        thumb.open(QIODevice::WriteOnly);
        thumb.write("jpg");
        return Value::dict({{"ID", id}, {"PID", pid}, {"Type", 0}, {"Name", name},
                            {"MoviePath", "/movies/" + name + ".mov"},
                            {"ProjectPath", StandardPaths::abbreviateWithTilde(project)},
                            {"ThumbPath", StandardPaths::abbreviateWithTilde(project + "/" + id + ".jpg")},
                            {"MovieTrailer", false}, {"Keywords", ""}});
    }

    QModelIndex indexOf(const QString& id) const { return model->indexForNode(source->nodeWithID(id)); }
    Value saved() const { return Plist::readFile(ZTCurrentWorkingPath()).value; }
    Value savedNode(const QString& id) const {
        const Value lib = saved()["Library"];
        for (size_t i = 0; i < lib.size(); ++i)
            if (lib.at(i)["ID"].toString() == id) return lib.at(i);
        return Value();
    }
    QLineEdit* openEditor() const {
        for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
            if (!e->isHidden()) return e;
        return nullptr;
    }

    // Drops `data` onto the row of `target` (an invalid index: onto the empty list below
    // the rows). Answers whether the list took it.
    bool drop(QMimeData* data, const QModelIndex& target, bool validateOnly = false) {
        QPoint at = target.isValid() ? view->visualRect(target).center()
                                     : QPoint(20, view->viewport()->height() - 5);
        // Drags reach a view through its enter event first, as the drag machinery does.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        const bool accepted = move.isAccepted();
        if (validateOnly || !accepted) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(view->viewport(), &leave);
            delete data;
            return accepted;
        }
        QDropEvent dropEvent(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &dropEvent);
        delete data;
        return dropEvent.isAccepted();
    }
    QMimeData* mediaDrag(std::initializer_list<QString> ids) const {
        Value records = Value::array();
        const Value master = source->libraryDictionary()["MasterList"];
        for (const QString& id : ids) records.append(master[id].isDict() ? master[id].deepCopy() : Value::dict({{"ID", id}}));
        auto* data = new QMimeData;
        DragTypes::setValue(data, DragTypes::ZTDragAndDropMedia, records);
        return data;
    }
    QMimeData* fileDrag(const QList<QUrl>& urls) const {
        auto* data = new QMimeData;
        data->setUrls(urls);
        return data;
    }

    TempHome home;
    BrowserController* browser = nullptr;
    BrowserDataSource* source = nullptr;
    SourceList* list = nullptr;
    ZTProOutlineView* view = nullptr;
    SourceListModel* model = nullptr;
    QObject* dragSource = nullptr;
    FakePane pane;
    QStringList alerts;
};

}  // namespace

TEST_F(SourceListTest, NodesAreCreatedRenamedMovedAndRemoved) {
    open();
    // An empty library is given a project of its own a moment after the window is up, unless
    // the user made a node first: on a busy machine the test's first click comes later than
    // that. The project is waited for and removed, so the toolbar's buttons make every node.
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->rowCount() == 1; }, 60000)) << "no project of its own";
    view->setCurrentIndex(model->index(0, 0));
    browser->removeAction();
    ASSERT_EQ(model->rowCount(), 0);
    const char* buttons[] = {"NewProject", "NewPlaylist", "NewMovieTrailer", "NewSmartFolder", "NewMovieBook", "NewFolder"};
    for (const char* b : buttons) {
        auto* button = browser->toolbarView()->findChild<QAbstractButton*>(QString::fromLatin1(b));
        ASSERT_NE(button, nullptr) << b;
        button->click();
        // Each new node is selected and open for renaming.
        ASSERT_NE(openEditor(), nullptr) << b;
    }
    const auto rows = [this] {
        QStringList names;
        for (int r = 0; r < model->rowCount(); ++r) names << model->index(r, 0).data().toString();
        return names.join(QStringLiteral(", ")).toStdString();
    };
    ASSERT_EQ(model->rowCount(), 6) << rows();
    QStringList icons;
    for (int r = 0; r < 6; ++r) icons << model->index(r, 0).data(CellRoles::ImageNameRole).toString();
    icons.sort();
    EXPECT_EQ(icons, (QStringList{"18x18_folder", "18x18_movieTrailer", "18x18_moviebook", "18x18_playList",
                                  "18x18_project", "18x18_smartFolder"}));
    for (const QString& name : icons) EXPECT_FALSE(NamedImage::image(name).isNull()) << name;

    // Return ends the rename of the folder; nothing else opens for editing.
    const Value folder = source->selectedItem();
    ASSERT_EQ(folder["Type"].toInt(), 3);
    QLineEdit* editor = openEditor();
    editor->setText(QStringLiteral("Films"));
    keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(folder["Name"].toString(), QStringLiteral("Films"));
    EXPECT_EQ(savedNode(folder["ID"].toString())["Name"].toString(), QStringLiteral("Films"));
    EXPECT_EQ(openEditor(), nullptr);
    EXPECT_TRUE(source->selectedItem().sameObject(folder));

    // Tab ends a rename without opening the next row.
    Value project;
    for (int r = 0; r < 6; ++r)
        if (model->nodeForIndex(model->index(r, 0))["Type"].toInt() == 0) project = model->nodeForIndex(model->index(r, 0));
    view->setCurrentIndex(model->indexForNode(project));
    ASSERT_TRUE(source->selectedItem().sameObject(project));
    browser->renameAction();
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Holidays"));
    keyClick(editor, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(project["Name"].toString(), QStringLiteral("Holidays"));
    EXPECT_EQ(openEditor(), nullptr);

    // Dragged into the folder: the project moves there, on disk as well.
    view->setCurrentIndex(model->indexForNode(project));
    auto* nodeDrag = model->mimeData({model->indexForNode(project)});
    ASSERT_TRUE(drop(nodeDrag, model->indexForNode(folder)));
    EXPECT_EQ(project["Parent"].toString(), folder["ID"].toString());
    EXPECT_TRUE(model->indexForNode(project).parent() == model->indexForNode(folder));
    EXPECT_TRUE(view->isExpanded(model->indexForNode(folder)));
    // Onto itself, into its own parent, or a top-level node to the top level: refused.
    ASSERT_FALSE(drop(model->mimeData({model->indexForNode(folder)}), model->indexForNode(folder)));
    ASSERT_FALSE(drop(model->mimeData({model->indexForNode(project)}), model->indexForNode(folder)));
    ASSERT_FALSE(drop(model->mimeData({model->indexForNode(folder)}), QModelIndex()));
    // A node drag that did not start in this list is refused.
    dragSource = nullptr;
    ASSERT_FALSE(drop(model->mimeData({model->indexForNode(project)}), QModelIndex()));
    dragSource = view;
    ASSERT_TRUE(drop(model->mimeData({model->indexForNode(project)}), QModelIndex()));
    EXPECT_FALSE(project.contains("Parent"));
    ASSERT_TRUE(browser->saveLibraryAction());
    EXPECT_FALSE(savedNode(project["ID"].toString()).contains("Parent"));

    // Removed after the user confirms.
    view->setCurrentIndex(model->indexForNode(folder));
    browser->removeAction();
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_TRUE(savedNode(folder["ID"].toString()).isNull());
}

TEST_F(SourceListTest, MoviesDraggedBetweenProjectsMoveTheirFolders) {
    const QString home = QDir::homePath();
    QDir().mkpath(home + "/Videos/mine");
    Value records = Value::dict();
    for (const char* id : {"M1", "M2", "M3"}) records.set(id, movie(id, "A", QString::fromLatin1(id)));
    // A damaged record names a folder of the user's own: it must stay where it is.
    Value damaged = movie("M4", "A", "M4");
    damaged.set("ProjectPath", "~/Videos/mine");
    records.set("M4", damaged);
    open(Value::array({node("A", 0, "Alpha", "", {"M1", "M2", "M3", "M4"}), node("B", 0, "Beta"),
                       node("P", 1, "List"), node("T", 2, "Trailer"), node("T2", 2, "Other trailer", "", {"M3"})}),
         records);
    source->libraryDictionary()["MasterList"]["M3"].set("MovieTrailer", true);

    // Onto their own project: refused.
    EXPECT_FALSE(drop(mediaDrag({"M1"}), indexOf("A"), true));
    // From another program: refused.
    dragSource = nullptr;
    EXPECT_FALSE(drop(mediaDrag({"M1"}), indexOf("B"), true));
    dragSource = view;

    ASSERT_TRUE(drop(mediaDrag({"M1", "M2", "M4"}), indexOf("B")));
    const QString data = ZTArchiveDataPath();
    for (const char* id : {"M1", "M2"}) {
        const QString moved = data + "/B/" + id + ".mqprj";
        EXPECT_TRUE(QFileInfo(moved).isDir()) << id;
        EXPECT_FALSE(QFileInfo::exists(data + "/A/" + id + ".mqprj")) << id;
        // The library file says so at once.
        const Value r = saved()["MasterList"][id];
        EXPECT_EQ(r["PID"].toString(), QStringLiteral("B"));
        EXPECT_EQ(r["ProjectPath"].toString(), StandardPaths::abbreviateWithTilde(moved));
        EXPECT_EQ(r["ThumbPath"].toString(), StandardPaths::abbreviateWithTilde(moved + "/" + id + ".jpg"));
        EXPECT_TRUE(r["DateModified"].isDate());
    }
    EXPECT_TRUE(QFileInfo(home + "/Videos/mine").isDir());
    EXPECT_EQ(saved()["MasterList"]["M4"]["PID"].toString(), QStringLiteral("A"));
    EXPECT_EQ(savedNode("A")["KeyList"].toStringList(), (QStringList{"M3", "M4"}));
    EXPECT_EQ(savedNode("B")["KeyList"].toStringList(), (QStringList{"M1", "M2"}));

    // A playlist takes known movies only, once each.
    Value withStranger = Value::array({source->libraryDictionary()["MasterList"]["M1"].deepCopy(),
                                       Value::dict({{"ID", "NOPE"}, {"PID", "A"}})});
    auto* data2 = new QMimeData;
    DragTypes::setValue(data2, DragTypes::ZTDragAndDropMedia, withStranger);
    ASSERT_TRUE(drop(data2, indexOf("P")));
    ASSERT_TRUE(drop(mediaDrag({"M1"}), indexOf("P")));
    EXPECT_EQ(source->nodeWithID("P")["KeyList"].toStringList(), QStringList{"M1"});

    // A trailer takes movies not in another trailer; the others bring one alert, later.
    ASSERT_TRUE(drop(mediaDrag({"M2", "M3"}), indexOf("T")));
    EXPECT_EQ(source->nodeWithID("T")["KeyList"].toStringList(), QStringList{"M2"});
    EXPECT_TRUE(alerts.isEmpty());
    pump(450);
    EXPECT_EQ(alerts, QStringList{ZTLocalizedString("TrailerMoveErr")});
}

TEST_F(SourceListTest, FileDropsGoWhereTheyCanImport) {
    const QString folder = home.file("Movies/Set");
    QDir().mkpath(folder);
    const QString file = folder + "/a.mov";
    QFile(file).open(QIODevice::WriteOnly);
    open(Value::array({node("A", 0, "Alpha"), node("F", 3, "Folder"), node("P", 1, "List")}));
    struct Case {
        const char* what;
        QList<QUrl> urls;
        QString target;  // empty: the top level
        bool accepted;
    } cases[] = {
        {"file onto a project", {QUrl::fromLocalFile(file)}, "A", true},
        {"plain file onto a folder node", {QUrl::fromLocalFile(file)}, "F", false},
        {"folder onto a folder node", {QUrl::fromLocalFile(folder)}, "F", true},
        {"plain file onto the top level", {QUrl::fromLocalFile(file)}, "", false},
        {"folder onto the top level", {QUrl::fromLocalFile(folder)}, "", true},
        {"file onto a playlist", {QUrl::fromLocalFile(file)}, "P", false},
        {"remote address", {QUrl("https://example.com/a.mov")}, "A", false},
    };
    for (const Case& c : cases) {
        const QModelIndex target = c.target.isEmpty() ? QModelIndex() : indexOf(c.target);
        // What the dragged paths are is asked on workers as the drag comes; its later
        // moves are answered by what the drives said.
        drop(fileDrag(c.urls), target, true);
        if (c.urls.first().isLocalFile()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->draggedFilesAnswered(); }, 60000)) << c.what;
        }
        EXPECT_EQ(drop(fileDrag(c.urls), target, true), c.accepted) << c.what;
    }
}

// Files dragged from a drive that stopped answering (a network share whose server went
// away) never hold the window: a folder there is never offered to the top level, as its
// drive never says it is one; dropped onto a project with a local movie, the local movie
// is imported and the share's file is named as not imported once its drive has had its
// time. A timer on the main thread keeps firing throughout (else a watchdog ends the
// test program).
TEST_F(SourceListTest, FilesDraggedFromADriveThatDoesNotAnswerHoldNothing) {
    const QString share = home.file("NAS");
    ASSERT_TRUE(QDir().mkpath(share));
    const QString local = home.file("Movies/Local.mov");
    QDir().mkpath(QFileInfo(local).absolutePath());
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), local));
    SilentMount mount(share);
    if (!mount.mounted()) GTEST_SKIP() << "no file system can be mounted here: " << mount.error();
    open(Value::array({node("A", 0, "Alpha")}));
    QStringList importAlerts;
    ImportManager* import = browser->importManager();
    import->hooks().alert = [&importAlerts](const QString&, const QString& m) { importAlerts << m; };
    import->hooks().showImportResult = [](const Value&, const QString&) {};
    GuiWatchdog watchdog("files dragged from a silent share");

    const QList<QUrl> folderOnShare{QUrl::fromLocalFile(share + "/Season 1")};
    EXPECT_FALSE(drop(fileDrag(folderOnShare), QModelIndex(), true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->draggedFilesAnswered(); }, 120000));
    EXPECT_FALSE(drop(fileDrag(folderOnShare), QModelIndex(), true));

    EXPECT_TRUE(drop(fileDrag({QUrl::fromLocalFile(share + "/Lost.mov"), QUrl::fromLocalFile(local)}), indexOf("A")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !importAlerts.isEmpty(); }, 120000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->nodeWithID("A")["KeyList"].size() == 1 && !browser->isImporting(); }, 120000));
    EXPECT_GT(watchdog.beats(), 0);
    EXPECT_EQ(importAlerts, QStringList{ZTLocalizedString("OpenFileIgnored").arg(
                                ZTLocalizedString("OpenFileReason").arg("Lost.mov", ZTLocalizedString("OpenFileNoAnswer")))});
    const Value master = source->libraryDictionary()["MasterList"];
    const QString id = source->nodeWithID("A")["KeyList"].at(0).toString();
    EXPECT_EQ(StandardPaths::expandTilde(master[id]["MoviePath"].toString()), local);
}

TEST_F(SourceListTest, SelectingAFolderHandsItsMoviesOverOnce) {
    Value records = Value::dict();
    records.set("M1", movie("M1", "A", "b movie"));
    records.set("M2", movie("M2", "A", "a movie"));
    open(Value::array({node("A", 0, "Alpha", "", {"M1", "M2"}), node("F", 3, "Folder"),
                       node("P1", 1, "One", "F", {"M1", "GONE"}), node("P2", 1, "Two", "F", {"M1", "M2"}),
                       node("G", 3, "Inner", "F"), node("P3", 1, "Three", "G", {"M2"})}),
         records);
    view->setCurrentIndex(indexOf("F"));
    EXPECT_EQ(source->selectedItem()["ID"].toString(), QStringLiteral("F"));
    EXPECT_EQ(pane.ids, (QStringList{"M2", "M1"}));  // by name, each once
    EXPECT_EQ(pane.path, QStringList{"Folder"});
    view->setCurrentIndex(indexOf("P3"));
    EXPECT_EQ(pane.path, (QStringList{"Folder", "Inner", "Three"}));
    // A node drops the IDs of movies that are gone.
    view->setCurrentIndex(indexOf("P1"));
    EXPECT_EQ(pane.ids, QStringList{"M1"});
    EXPECT_EQ(source->nodeWithID("P1")["KeyList"].toStringList(), QStringList{"M1"});
    // Nothing selected: nothing shown.
    view->selectionModel()->clearSelection();
    EXPECT_TRUE(pane.ids.isEmpty());
    EXPECT_EQ(source->currentSelectedType(), std::nullopt);
}

TEST_F(SourceListTest, LabelsChangeTheirRowOnly) {
    open(Value::array({node("A", 0, "Alpha"), node("B", 1, "Beta")}));
    view->setCurrentIndex(indexOf("B"));
    int resets = 0, layouts = 0;
    QList<QModelIndex> changed;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, [&] { ++layouts; });
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& i) { changed << i; });
    // The library menu's picker, at its place in the menu.
    QAction* item = browser->libraryMenuItem(16);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(list->labelMenuAction(), item);
    list->labelView()->button(3)->click();
    EXPECT_EQ(source->nodeWithID("B")["Label"].toInt(), 3);
    EXPECT_EQ(indexOf("B").data(CellRoles::LabelColorRole).value<QColor>(), ZTColorLabelArray().at(3));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(layouts, 0);
    ASSERT_GE(changed.size(), 1);
    EXPECT_EQ(changed.last(), indexOf("B"));
    EXPECT_EQ(source->selectedItem()["ID"].toString(), QStringLiteral("B"));
    // The action menu's picker shows the same label.
    EXPECT_EQ(list->actionLabelView()->label(), 3);
    // A label outside the colours is stored as none.
    list->labelView()->setLabel(7);
    EXPECT_EQ(source->nodeWithID("B")["Label"].toInt(), -1);
    EXPECT_FALSE(indexOf("B").data(CellRoles::LabelColorRole).isValid());
    // Hovering names the colour in quotes, as plain text; leaving empties it.
    ZTRolloverButton* green = list->labelView()->button(3);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(green, &enter);
    EXPECT_EQ(list->labelView()->colorName(), QStringLiteral("\"%1\"").arg(ZTLocalizedString("Green")));
    EXPECT_TRUE(list->labelView()->toolTip().isEmpty());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(green, &leave);
    EXPECT_TRUE(list->labelView()->colorName().isEmpty());
}

TEST_F(SourceListTest, ArrowButtonEditsItsOwnRowsSmartFolder) {
    Value records = Value::dict();
    Value a = movie("M1", "A", "Star Wars");
    a.set("Duration", 7200);
    a.set("Width", 1920);
    Value b = movie("M2", "A", "Lone star");
    b.set("Duration", 5400);
    b.set("Width", 1280);
    records.set("M1", a);
    records.set("M2", b);
    open(Value::array({node("A", 0, "Alpha", "", {"M1", "M2"}), node("S1", 4, "Smart one"), node("S2", 4, "Smart two")}),
         records);
    view->setCurrentIndex(indexOf("S1"));
    // A click in S2's arrow button selects S2 and opens its editor.
    const QModelIndex s2 = indexOf("S2");
    const QRectF frame = view->visualRect(s2);
    const QRectF textFrame(frame.x() + 23, frame.y(), frame.width() - 23, frame.height());
    const QPoint arrow = view->cell()->buttonRectForBounds(textFrame).center().toPoint();
    ASSERT_EQ(view->cell()->hitTest(arrow, frame, s2), ZTProImageAndLabelCell::HitButton);
    mouse(view->viewport(), QEvent::MouseButtonPress, arrow);
    mouse(view->viewport(), QEvent::MouseButtonRelease, arrow);
    SmartFolderEditor* editor = list->smartFolderEditor();
    ASSERT_TRUE(editor->isOpen());
    EXPECT_EQ(editor->editedNode()["ID"].toString(), QStringLiteral("S2"));
    QWidget* w = editor->window();
    // A new smart folder shows every criterion off.
    EXPECT_FALSE(w->findChild<QAbstractButton*>("mSmartUseNameBtn")->isChecked());
    w->findChild<QAbstractButton*>("mSmartUseNameBtn")->setChecked(true);
    w->findChild<PopUpButton*>("mSmartNamePopupBtn")->selectItemAtIndex(0);
    w->findChild<QLineEdit*>("mSmartNameField")->setText("star");
    w->findChild<QAbstractButton*>("mSmartUseDurationBtn")->setChecked(true);
    w->findChild<PopUpButton*>("mSmartDurationPopupBtn")->itemAtIndex(1)->trigger();
    w->findChild<PopUpButton*>("mSmartDurationTimePopupBtn")->itemAtIndex(SmartFolderCriteria::minuteItems().indexOf(120))->trigger();
    // Meanwhile another node gets selected (an import finishing does that).
    source->selectItem(source->nodeWithID("A"));
    w->findChild<QPushButton*>("mSmartOKBtn")->click();
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(source->nodeWithID("A")["KeyList"].toStringList(), (QStringList{"M1", "M2"}));
    EXPECT_FALSE(source->nodeWithID("A").contains("Filters"));
    const Value s2node = source->nodeWithID("S2");
    EXPECT_EQ(s2node["KeyList"].toStringList(), QStringList{"M1"});
    const Value filters = s2node["Filters"];
    EXPECT_EQ(filters["Query"].toStringList(), (QStringList{"Name like[c] '*star*'", "Duration >= 7200"}));
    EXPECT_EQ(filters["Condition"]["ZTSMARTDURATION_OPTION"]["Mins"].toInt(), SmartFolderCriteria::minuteItems().indexOf(120));
    EXPECT_EQ(filters["Operator"].toInt(), 0);
    // The editor selects its folder again once the window has gone (after a timer).
    EXPECT_TRUE(pumpUntil([&] { return source->selectedItem()["ID"].toString() == QLatin1String("S2"); }))
        << qPrintable(source->selectedItem()["ID"].toString());

    // Reopened, the editor shows what was saved; Cancel (Escape) changes nothing.
    list->editSmartFolderAction();
    ASSERT_TRUE(editor->isOpen());
    w = editor->window();
    EXPECT_TRUE(w->findChild<QAbstractButton*>("mSmartUseNameBtn")->isChecked());
    EXPECT_EQ(w->findChild<QLineEdit*>("mSmartNameField")->text(), QStringLiteral("star"));
    EXPECT_EQ(w->findChild<PopUpButton*>("mSmartDurationTimePopupBtn")->titleOfSelectedItem(), QStringLiteral("120"));
    EXPECT_FALSE(w->findChild<QDateEdit*>("mSmartEndDateField")->isVisibleTo(w));
    w->findChild<PopUpButton*>("mSmartDateOptionBtn")->itemAtIndex(3)->trigger();
    EXPECT_TRUE(w->findChild<QDateEdit*>("mSmartEndDateField")->isVisibleTo(w));
    w->findChild<QLineEdit*>("mSmartNameField")->setText("lone");
    keyClick(w->findChild<QPushButton*>("mSmartCancelBtn"), Qt::Key_Escape);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(source->nodeWithID("S2")["KeyList"].toStringList(), QStringList{"M1"});
}

TEST_F(SourceListTest, RestartRestoresExpansionAfterARenameAndTheSelectedRow) {
    open(Value::array({node("F", 3, "Folder"), node("C", 1, "Child", "F"), node("Z", 0, "Zed")}));
    view->expand(indexOf("F"));
    view->setCurrentIndex(indexOf("F"));
    browser->renameAction();
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText("Renamed");
    keyClick(editor, Qt::Key_Return);
    view->setCurrentIndex(indexOf("Z"));
    ASSERT_TRUE(browser->saveLibraryAction());
    EXPECT_EQ(UserDefaults::standard().integerForKey("LASTSELECTEDINDEX"), 2);
    UserDefaults::standard().synchronize();
    BrowserController::releaseDefaultController();

    UserDefaults::standard().reload();
    browser = BrowserController::defaultController();
    browser->window()->show();
    source = browser->dataSource();
    list = dynamic_cast<SourceList*>(browser->sourceList());
    view = list->libraryView();
    model = list->model();
    EXPECT_EQ(source->nodeWithID("F")["Name"].toString(), QStringLiteral("Renamed"));
    EXPECT_TRUE(view->isExpanded(indexOf("F")));
    EXPECT_EQ(source->selectedItem()["ID"].toString(), QStringLiteral("Z"));
    EXPECT_EQ(list->selectedRow(), 2);

    // A stored row that cannot be used selects the first row.
    for (const Value& stored : {Value(99), Value(-3), Value("2"), Value(1.5)}) {
        UserDefaults::standard().setObject("LASTSELECTEDINDEX", stored);
        BrowserController::releaseDefaultController();
        browser = BrowserController::defaultController();
        browser->window();
        source = browser->dataSource();
        EXPECT_EQ(source->selectedItem()["ID"].toString(), QStringLiteral("F")) << stored;
    }
}

TEST_F(SourceListTest, RenameEditorOpensOnTheBeginningOfTheName) {
    const QString longName = QStringLiteral("Summer holidays in the mountains with the whole family, 2019");
    open(Value::array({node("F", 3, longName), node("P", 1, "untitled playlist"), node("T", 2, "untitled movie trailer"),
                       node("S", 4, longName)}));
    struct Case {
        const char* id;
        bool button;  // the row shows the arrow button, which the editor must leave uncovered
        bool whole;   // the name fits the editor at the window's width
    } cases[] = {{"F", false, false}, {"P", false, true}, {"T", false, true}, {"S", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QModelIndex index = indexOf(QString::fromLatin1(c.id));
        const QString name = index.data(Qt::DisplayRole).toString();
        view->setCurrentIndex(index);
        browser->renameAction();
        QLineEdit* editor = openEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->selectedText(), name);
        EXPECT_EQ(editor->cursorPosition(), 0);
        // The first letter shows: the cursor sits at the editor's left, not scrolled away.
        // (A line edit scrolls its text when it paints.)
        const QImage shot = editor->grab().toImage();
        const int start = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        EXPECT_LT(start, editor->contentsRect().left() + 8);
        // The selection is drawn: behind the selected name lies the platform's selection
        // colour (the list's own palette hides it for its rows), its text in the matching colour.
        const QPalette platform = QApplication::palette(editor);
        const QPalette::ColorGroup group = editor->palette().currentColorGroup();
        const QColor highlight = platform.color(group, QPalette::Highlight);
        ASSERT_GT(highlight.alpha(), 0);
        EXPECT_EQ(editor->palette().color(group, QPalette::HighlightedText), platform.color(group, QPalette::HighlightedText));
        const int selectedEnd = std::min(start + editor->fontMetrics().horizontalAdvance(name), editor->contentsRect().right() - 3);
        int behind = 0, across = 0;
        for (int x = start + 1; x < selectedEnd; ++x) {
            for (const int y : {editor->height() / 2 - 6, editor->height() / 2 + 6}) {
                ++across;
                if (shot.pixelColor(x, y).rgb() == highlight.rgb()) ++behind;
            }
        }
        EXPECT_GT(across, 40);
        EXPECT_GT(behind, across * 3 / 4) << behind << " of " << across;
        // A name the row can show shows whole in the editor too: from its first letter to
        // its end the cursor moves by the name's width, with no scrolling.
        editor->end(false);
        editor->grab();
        const int end = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        const int advance = editor->fontMetrics().horizontalAdvance(name);
        if (c.whole) EXPECT_NEAR(end - start, advance, 1);
        else EXPECT_LT(end - start, advance);
        EXPECT_LT(end, editor->width());

        const QRect row = view->visualRect(index);
        auto* cell = static_cast<ZTProImageAndLabelCell*>(view->itemDelegate());
        if (c.button) EXPECT_LE(editor->geometry().right(), cell->buttonRectForBounds(row).left() + 1);
        else EXPECT_GE(editor->geometry().right(), row.right() - 2);
        keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(source->nodeWithID(QString::fromLatin1(c.id))["Name"].toString(), name);
    }
}

TEST_F(SourceListTest, RowsAreDrawnAsBarsWithTheirLabelsAndDropFrames) {
    Value labelled = node("B", 1, "Beta");
    labelled.set("Label", 0);
    open(Value::array({node("A", 0, "Alpha"), labelled}));
    view->setCurrentIndex(indexOf("A"));
    const QImage shot = view->viewport()->grab().toImage();
    shot.save(QDir::tempPath() + "/srclist-rows.png");
    const QRect a = view->visualRect(indexOf("A"));
    const QRect b = view->visualRect(indexOf("B"));
    // The selected row's bar is white; the red label runs under the other row.
    EXPECT_EQ(shot.pixelColor(view->viewport()->width() - 4, a.center().y()), QColor(255, 255, 255));
    const QColor under = shot.pixelColor(view->viewport()->width() - 30, b.center().y());
    EXPECT_GT(under.red(), under.blue() + 40) << under.name().toStdString();
    // A drag over the empty list frames the visible list.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QDir::homePath())});
    QDragEnterEvent enter(QPoint(20, view->viewport()->height() - 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(QPoint(20, view->viewport()->height() - 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    // The dragged folder is known as one once its drive has answered; the drag's next move
    // shows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->draggedFilesAnswered(); }, 60000));
    QDragMoveEvent moved(QPoint(20, view->viewport()->height() - 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &moved);
    EXPECT_EQ(view->indicatedSpot(), ZTProOutlineView::DropSpot::OnViewport);
    const QImage framed = view->viewport()->grab().toImage();
    EXPECT_EQ(framed.pixelColor(view->viewport()->width() / 2, 2), QColor(0, 0, 0));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(view->viewport(), &leave);
    delete data;
    // The drag image: a dark strip with the node's name.
    const QPixmap drag = view->dragImageForRows({indexOf("A")});
    EXPECT_EQ(drag.height(), 20);
    EXPECT_LT(drag.toImage().pixelColor(drag.width() - 3, 10).lightness(), 120);
}

TEST_F(SourceListTest, SmartFolderEditorSitsInsideTheMainWindowWhereWindowsCannotPlaceThemselves) {
    // As on Wayland: the editor's pop-over is a child widget of the main window.
    ZTProToolTipWindow::setTopLevelsCanPlaceThemselves(false);
    open(Value::array({node("S1", 4, "Smart one")}));
    view->setCurrentIndex(indexOf("S1"));
    list->editSmartFolderAction();
    SmartFolderEditor* editor = list->smartFolderEditor();
    ASSERT_TRUE(editor->isOpen());
    auto* pop = qobject_cast<ZTProToolTipWindow*>(editor->window());
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(pop->isChildOfParentWindow());
    EXPECT_EQ(pop->parentWidget(), browser->window());
    EXPECT_TRUE(pop->isVisible());
    EXPECT_TRUE(browser->window()->rect().contains(pop->geometry()));
    EXPECT_EQ(pop->side(), 2) << "the arrow still points left at the list";
    // The user edits and saves in it as in a window of its own.
    pop->findChild<QAbstractButton*>("mSmartUseNameBtn")->setChecked(true);
    pop->findChild<QLineEdit*>("mSmartNameField")->setText("star");
    pop->findChild<QPushButton*>("mSmartOKBtn")->click();
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(source->nodeWithID("S1")["Filters"]["Query"].toStringList(), QStringList{"Name like[c] '*star*'"});
    ZTProToolTipWindow::setTopLevelsCanPlaceThemselves(std::nullopt);
}

namespace {
// What the list's viewport shows on screen: drawn whole once, then only where it is
// repainted, as a window's backing store keeps it.
class ScreenOf : public QObject {
public:
    explicit ScreenOf(QWidget* viewport) : m_viewport(viewport), m_image(viewport->grab().toImage()) {
        viewport->installEventFilter(this);
    }
    // Takes in what was repainted since the last call.
    const QImage& image() {
        QCoreApplication::processEvents();
        if (!m_dirty.isEmpty()) {
            m_grabbing = true;  // the grab paints the whole view: not a repaint of the list's own
            const QImage now = m_viewport->grab().toImage();
            m_grabbing = false;
            QPainter painter(&m_image);
            painter.setClipRegion(m_dirty);
            painter.drawImage(0, 0, now);
            m_dirty = QRegion();
        }
        return m_image;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_viewport && event->type() == QEvent::Paint && !m_grabbing)
            m_dirty += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QWidget* m_viewport;
    QImage m_image;
    QRegion m_dirty;
    bool m_grabbing = false;
};

// Where a row shows a label's colour, in viewport pixels: pixels of the label's hue,
// well saturated (the bars, the separators and the text are grey, the icons blue,
// green or orange), between `from` and `to`.
struct LabelExtent {
    int left = INT_MAX, right = -1, pixels = 0;
    int width() const { return right < left ? 0 : right - left + 1; }
};
LabelExtent labelExtent(const QImage& shot, const QRect& row, const QColor& label, int from = 0, int to = INT_MAX) {
    LabelExtent e;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = std::max(0, from); x < std::min(to, shot.width()); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const int hue = std::abs(c.hsvHue() - label.hsvHue());
            if (c.hsvSaturation() < 40 || std::min(hue, 360 - hue) > 15) continue;
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            ++e.pixels;
        }
    return e;
}
}  // namespace

// A colour label is drawn whole where the rows' cell puts it: on a selected row a small
// pill left of the node's icon, on the other rows a band under the whole row; at the top
// level and inside a folder alike, and also on screen after the label was
// given to the selected row (the list repaints where the label is, not only the name).
TEST_F(SourceListTest, ALabelIsDrawnWholeLeftOfTheIconOnSelectedAndOtherRows) {
    auto labelled = [&](const QString& id, int type, const QString& name, int label, const QString& parent = QString()) {
        Value n = node(id, type, name, parent);
        n.set("Label", label);
        return n;
    };
    // Red and purple: hues none of the icons has.
    open(Value::array({labelled("A", 0, "Alpha", 0), labelled("F", 3, "Folder", 5), labelled("C", 1, "Child", 0, "F"),
                       labelled("B", 1, "Beta", 5), node("N", 0, "None")}));
    view->expandAll();
    const ZTProImageAndLabelCell* cell = view->cell();
    const auto rowOf = [&](const QModelIndex& index) {
        const QRect r = view->visualRect(index);
        return QRect(0, r.top(), view->viewport()->width(), r.height());
    };
    const auto iconOf = [&](const QModelIndex& index) {
        return cell->imageFrameForCellFrame(view->visualRect(index), index).toAlignedRect();
    };
    // The selected row's pill: about 18 wide, inside the list, ending where the icon begins.
    const auto expectPill = [&](const QImage& shot, const QModelIndex& index) {
        const QColor colour = index.data(CellRoles::LabelColorRole).value<QColor>();
        const QRect icon = iconOf(index);
        ASSERT_FALSE(icon.isEmpty());
        const LabelExtent pill = labelExtent(shot, rowOf(index), colour);
        EXPECT_GE(pill.width(), 17) << pill.left << ".." << pill.right;
        EXPECT_LE(pill.width(), 19) << pill.left << ".." << pill.right;
        EXPECT_LE(pill.right, icon.left()) << "under the icon";
        EXPECT_GE(pill.pixels, 16 * 10) << "a pill cut";
        EXPECT_EQ(labelExtent(shot, rowOf(index), colour, icon.left() + 1).pixels, 0);
    };
    for (const QString& id : {QStringLiteral("A"), QStringLiteral("C")}) {
        SCOPED_TRACE(id.toStdString());
        const QModelIndex index = indexOf(id);
        ASSERT_TRUE(index.isValid());
        view->setCurrentIndex(index);
        QCoreApplication::processEvents();
        const QImage shot = view->viewport()->grab().toImage();
        expectPill(shot, index);
        // Another row's label is a band under its whole row, its icon drawn on it.
        const QModelIndex other = indexOf(id == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A"));
        const LabelExtent band = labelExtent(shot, rowOf(other), other.data(CellRoles::LabelColorRole).value<QColor>());
        EXPECT_LE(band.left, 1);
        EXPECT_GT(band.right, view->viewport()->width() - 20);
        EXPECT_LT(band.left, iconOf(other).left());
    }
    // A label given to the selected row shows whole on screen at once; selecting another
    // row turns it into the band.
    const QModelIndex none = indexOf("N");
    view->setCurrentIndex(none);
    QCoreApplication::processEvents();
    ScreenOf screen(view->viewport());
    list->labelView()->button(0)->click();
    ASSERT_EQ(source->nodeWithID("N")["Label"].toInt(), 0);
    expectPill(screen.image(), none);
    view->setCurrentIndex(indexOf("B"));
    expectPill(screen.image(), indexOf("B"));
    const LabelExtent band = labelExtent(screen.image(), rowOf(none), none.data(CellRoles::LabelColorRole).value<QColor>());
    EXPECT_LE(band.left, 1);
    EXPECT_GT(band.right, view->viewport()->width() - 20);
}
