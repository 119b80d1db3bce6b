// Every window, sheet, pop-over and menu a user reaches from the main window, opened and
// drawn the way a user would meet them. A text key without text shows the user the raw
// key, an image name without a picture shows nothing where a picture belongs: the string
// table and the image catalogue remember each such miss, and these tests fail on any.
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "views/ImageBrowserView.h"
#include "library/windows/ImportManager.h"
#include "app/content/InfoInspector.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"
#include "library/MetadataLists.h"
#include "tests/support/MovieFixtures.h"
#include "platform/graphics/NamedImage.h"
#include "platform/Plist.h"
#include "library/windows/MovieDBController.h"
#include "library/windows/SourceList.h"
#include "library/SourceListInterface.h"
#include "platform/StandardPaths.h"
#include "platform/StringTable.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "views/ZTProTableView.h"
#include "utilities/SettingsKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Watches for windows while the test drives the main window: each window that appears
// (a dialog, a sheet, a pop-over, a menu, an alert) is drawn, handed to its visitor if
// it has one (to open what it reaches in turn), and closed again, so modal loops end.
class WindowTour : public QObject {
public:
    using Visitor = std::function<void(QWidget*)>;

    explicit WindowTour(QWidget* mainWindow) : m_main(mainWindow) {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &WindowTour::sweep);
        m_timer.start();
    }
    // What to do inside a window of that class before it is closed.
    void visit(const char* className, Visitor visitor) { m_visitors.insert(QString::fromLatin1(className), std::move(visitor)); }
    // Lets the events of what was just done run, and handles the windows it opened.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            sweep();
        }
    }
    // Every window met so far (class and title), for the failure messages.
    QStringList seen() const { return m_seen; }

    // Opens a menu as a user would (its contents are filled when it is about to show),
    // draws it, and does the same with each of its submenus.
    void openMenu(QMenu* menu, const QPoint& at = QPoint(200, 200)) {
        menu->popup(at);
        QCoreApplication::processEvents();
        menu->grab();
        m_seen << QStringLiteral("menu ") + menu->title();
        const QList<QAction*> actions = menu->actions();
        for (QAction* a : actions)
            if (a->menu()) openMenu(a->menu(), at + QPoint(40, 10));
        menu->hide();
        QCoreApplication::processEvents();
    }
    // Every entry of the menu (and its submenus) chosen in turn, but those `skip` names;
    // `before` runs before each (to put back the selection an entry changed).
    void chooseEveryEntry(QMenu* menu, const std::function<bool(QAction*)>& skip, const std::function<void()>& before = {}) {
        menu->popup(QPoint(200, 200));
        QCoreApplication::processEvents();
        const QList<QPointer<QAction>> actions(menu->actions().cbegin(), menu->actions().cend());
        menu->hide();
        for (const QPointer<QAction>& a : actions) {
            if (!a || a->isSeparator() || skip(a)) continue;
            if (a->menu()) {
                chooseEveryEntry(a->menu(), skip, before);
                continue;
            }
            if (before) before();
            if (!a || !a->isEnabled()) continue;
            m_seen << QStringLiteral("entry ") + a->text();
            a->trigger();
            settle();
        }
    }

private:
    void sweep() {
        for (auto it = m_handled.begin(); it != m_handled.end();)
            it = (!*it || !(*it)->isVisible()) ? m_handled.erase(it) : std::next(it);
        const QWidgetList windows = QApplication::topLevelWidgets();
        QList<QPointer<QWidget>> open;
        for (QWidget* w : windows)
            if (w->isVisible() && w != m_main && !qobject_cast<QMenu*>(w)) open << w;
        for (const QPointer<QWidget>& w : open) {
            if (!w || !w->isVisible() || m_handled.contains(w)) continue;
            m_handled << w;
            const QString cls = QString::fromLatin1(w->metaObject()->className());
            m_seen << cls + QLatin1Char(' ') + w->windowTitle();
            w->grab();
            if (auto v = m_visitors.constFind(cls); v != m_visitors.constEnd()) {
                // The visitor may open modal windows in turn: they are swept from a timer
                // of their own, as this one does not fire while it is busy here.
                QTimer inner;
                inner.setInterval(10);
                connect(&inner, &QTimer::timeout, this, &WindowTour::sweep);
                inner.start();
                (*v)(w);
            }
            if (!w) continue;
            if (auto* dialog = qobject_cast<QDialog*>(w.data()))
                dialog->reject();
            else
                w->close();
            // Alerts close only by their buttons: Escape (Cancel), else Return (OK).
            for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return})
                if (w && w->isVisible()) QTest::keyClick(w.data(), key);
        }
    }

    QWidget* m_main;
    QTimer m_timer;
    QHash<QString, Visitor> m_visitors;
    QList<QPointer<QWidget>> m_handled;
    QStringList m_seen;
};

class EndToEndWindows : public ::testing::Test {
protected:
    void SetUp() override {
        BrowserController::releaseDefaultController();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        QDir().mkpath(ZTArchiveDataPath());
        // A project with two real movies and one whose file is gone, and one node of
        // every other kind.
        Value lib = ZTDefaultXML();
        auto node = [](const QString& id, int type, const QString& name, const QStringList& keys) {
            return Value::dict({{"ID", id}, {"Type", type}, {"Name", name}, {"KeyList", Value(keys)}, {"Label", -1}, {"Index", 0}});
        };
        lib["Library"].append(node("P", 0, "Project", {"M1", "M2", "M3"}));
        lib["Library"].append(node("L", 1, "Playlist", {"M1"}));
        lib["Library"].append(node("T", 2, "Trailer", {"M2"}));
        lib["Library"].append(node("F", 3, "Folder", {}));
        Value smart = node("S", 4, "Smart", {});
        smart.set("Predicate", Value::array());
        lib["Library"].append(smart);
        lib["Library"].append(node("B", 5, "Book", {"M1"}));
        const QString movies[] = {MovieFixtures::movMovie(), MovieFixtures::mp4Movie(), home.file("gone.mov")};
        for (int i = 1; i <= 3; ++i) {
            const QString id = QStringLiteral("M%1").arg(i);
            const QString project = ZTArchiveDataPath() + QStringLiteral("/P/") + id + QStringLiteral(".mqprj");
            QDir().mkpath(project);
            lib["MasterList"].set(id, Value::dict({{"ID", id}, {"PID", "P"}, {"Type", 0}, {"Name", id},
                                                   {"Rating", i}, {"Studio", "Studio"}, {"Genre", "Drama"},
                                                   {"MoviePath", movies[i - 1]}, {"Duration", 3.0},
                                                   {"ProjectPath", StandardPaths::abbreviateWithTilde(project)},
                                                   {"DateModified", Value(QDateTime(QDate(2021, 2, 1), QTime(9, 30)))}}));
        }
        ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), lib));
        MetadataLists::resetShared();
        // Answered headless: the library's own questions are cancelled.
        BrowserController::setLibraryAlertHook([](const QString&, const QString&, bool) { return false; });
        InfoInspector::openUrlHook() = [](const QUrl&) {};
        StringTable::clearMissingKeys();
        NamedImage::clearMissingNames();
        browser = BrowserController::defaultController();
        browser->window()->resize(1200, 760);
        browser->window()->show();
        pane = browser->itemsDataSource();
        ds = browser->dataSource();
        ASSERT_NE(pane, nullptr);
        tour = std::make_unique<WindowTour>(browser->window());
    }
    void TearDown() override {
        tour.reset();
        if (InfoInspector* i = InfoInspector::existingController()) delete i;
        InfoInspector::openUrlHook() = nullptr;
        BrowserController::releaseDefaultController();
        BrowserController::setLibraryAlertHook(nullptr);
        MetadataLists::resetShared();
    }

    // The node shown in the content pane, as a click in the source list shows it.
    void showNode(const QString& id) {
        ds->selectItem(ds->nodeWithID(id));
        tour->settle();
        browser->window()->grab();
    }
    void selectRows(const QVector<int>& rows) {
        pane->grid()->setSelectionIndexes(rows, false);
        tour->settle();
        browser->window()->grab();
    }
    // Nothing the user met showed a raw key or lacked its picture.
    void expectNothingMissing() {
        const std::string met = tour->seen().join(QStringLiteral(" | ")).toStdString();
        if (qEnvironmentVariableIsSet("MQ_TOUR_DEBUG")) fprintf(stderr, "TOUR: %s\n", met.c_str());
        EXPECT_EQ(StringTable::missingKeys().join(QStringLiteral(", ")).toStdString(), "") << "keys without text; met: " << met;
        EXPECT_EQ(NamedImage::missingNames().join(QStringLiteral(", ")).toStdString(), "") << "images not there; met: " << met;
    }
    static bool named(QAction* a, std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            if (a->objectName() == QLatin1String(k) || a->text() == ZTLocalizedString(k)) return true;
        return false;
    }

    TempHome home;
    BrowserController* browser = nullptr;
    ItemsDataSource* pane = nullptr;
    BrowserDataSource* ds = nullptr;
    std::unique_ptr<WindowTour> tour;
};

}  // namespace

// Every node kind shown, one movie, several movies and the missing movie selected, in the
// grid and in the list; every menu of the menu bar and the item menu opened.
TEST_F(EndToEndWindows, EveryViewAndMenuShowsItsTextsAndPictures) {
    for (const char* id : {"B", "T", "L", "F", "S", "P"}) showNode(QString::fromLatin1(id));
    for (const QVector<int>& rows : {QVector<int>{0}, QVector<int>{0, 1}, QVector<int>{2}, QVector<int>{}}) {
        selectRows(rows);
        pane->showAsListAction();
        tour->settle();
        browser->window()->grab();
        pane->showAsGridAction();
        tour->settle();
    }
    selectRows({0});
    for (QMenu* m : browser->mainWindow()->menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        tour->openMenu(m);
    pane->popUpItemMenu(QPoint(300, 300));
    tour->settle();
    if (QMenu* m = pane->itemMenu()) tour->openMenu(m);
    for (QMenu* m : {pane->controlExtraMenu(), pane->ratingMenu(), pane->metadataMenu()})
        if (m) tour->openMenu(m);
    expectNothingMissing();
}

// Every entry of the menu bar and of the source list's action menu chosen with each node
// kind selected: the windows, sheets, pop-overs and alerts they open are drawn and closed.
TEST_F(EndToEndWindows, EveryMenuEntryOpensWindowsWithTheirTextsAndPictures) {
    auto skip = [](QAction* a) { return named(a, {"QuitMarquetide", "CheckForUpdates", "MarquetideHelp", "SendFeedback"}); };
    auto* sourceList = dynamic_cast<SourceList*>(browser->sourceList());
    ASSERT_NE(sourceList, nullptr);
    for (const char* id : {"P", "S", "F", "L", "T", "B"}) {
        const QString node = QString::fromLatin1(id);
        auto again = [&] {
            ds->selectItem(ds->nodeWithID(node));
            if (node == QLatin1String("P")) pane->grid()->setSelectionIndexes({0}, false);
            tour->settle();
        };
        showNode(node);
        for (QMenu* m : browser->mainWindow()->menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
            tour->chooseEveryEntry(m, skip, again);
        again();
        tour->openMenu(sourceList->actionMenu());
        tour->chooseEveryEntry(sourceList->actionMenu(), skip, again);
    }
    expectNothingMissing();
}

// The item menu's entries on one movie and on two, with the inspectors they open and what
// those reach: their pages, the release-date pop-over and the online lookup sheet.
TEST_F(EndToEndWindows, ItemMenuAndInspectorsShowTheirTextsAndPictures) {
    tour->visit("InfoInspector", [this](QWidget* w) {
        auto* inspector = static_cast<InfoInspector*>(w);
        for (int page : {0, 1, 2}) {
            inspector->changeViewAction(page);
            tour->settle();
            inspector->grab();
        }
        inspector->changeViewAction(0);
        inspector->showCalendarAction();
        tour->settle();
        if (QWidget* pop = inspector->calendarPopover()) pop->grab();
        inspector->closeCalendarAction();
        inspector->showMetaQueryPanelAction();
        tour->settle();
    });
    // The lookup sheet, and a search without a service address set up.
    tour->visit("MovieDBController", [this](QWidget* w) {
        auto* sheet = static_cast<MovieDBController*>(w);
        sheet->changeTabAction(true);
        sheet->grab();
        sheet->changeTabAction(false);
        sheet->setSearchKeyword(QStringLiteral("Heat"));
        sheet->searchAction();
        tour->settle();
    });
    auto skip = [](QAction* a) { return named(a, {"ShowOriginal"}); };
    showNode(QStringLiteral("P"));
    for (const QVector<int>& rows : {QVector<int>{0}, QVector<int>{0, 1}}) {
        selectRows(rows);
        pane->popUpItemMenu(QPoint(300, 300));
        tour->settle();
        tour->chooseEveryEntry(pane->itemMenu(), skip);
        pane->getInfoAction();
        tour->settle();
    }
    expectNothingMissing();
}

// The shortcuts the menus show answer wherever the keyboard is, and Delete in the source
// list removes the selected node there (asking first, with a Remove button).
TEST_F(EndToEndWindows, ShortcutsAnswerWhereverTheKeyboardIs) {
    QList<BrowserDataSource::AlertRequest> asked;
    ds->setAlertHook([&](const BrowserDataSource::AlertRequest& r) {
        asked << r;
        return false;
    });
    QStringList chosen;
    browser->importManager()->hooks().choosePaths = [&](bool folders, const QStringList&, const QString&) {
        chosen << QString::fromLatin1(folders ? "folders" : "files");
        return QStringList();
    };
    QApplication::setActiveWindow(browser->window());
    // The user works in the source list: the keyboard stays there.
    QWidget* list = browser->sourceList()->view();
    list->setFocus();
    ds->selectItem(ds->nodeWithID(QStringLiteral("P")));
    tour->settle();
    EXPECT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, ZTLocalizedString("RemoveProject").arg(QStringLiteral("Project")));
    EXPECT_EQ(asked[0].okTitle, ZTLocalizedString("RemoveButton"));
    EXPECT_TRUE(ds->nodeWithID(QStringLiteral("P")).isDict());  // cancelled: still there
    // Import Movies… by its keys, with the grid holding the keyboard and the menu never opened.
    pane->grid()->setFocus();
    QTest::keyClick(pane->grid(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    tour->settle();
    EXPECT_EQ(chosen, QStringList{QStringLiteral("files")});
    expectNothingMissing();
}
