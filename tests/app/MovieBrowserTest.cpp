// The movie browser as a user reaches it: Window ▸ Movie Browser in the main window,
// a folder chosen in its list, the movies below it listed on a worker and shown at
// once, then opened on the probes' workers.
#include "library/BrowserDataSource.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"
#include "tests/app/BrowserWindowsFixture.h"
#include "views/ImageBrowserView.h"
#include "app/browsers/MovieBrowserController.h"
#include "tests/support/MovieFixtures.h"
#include "app/browsers/MovieProbes.h"
#include "platform/Plist.h"
#include "library/windows/SourceList.h"
#include "library/windows/SourceListModel.h"
#include "views/SpinningIndicator.h"
#include "platform/Workers.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

namespace {

// Holds the probes' workers before each file until the test opens it, and records the
// order the files were taken in.
struct ProbeGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    QStringList taken;
    void install() {
        MovieProbes::probingHook() = [this](const QString& path) {
            std::unique_lock<std::mutex> lock(mutex);
            taken << path;
            opened.wait(lock, [this] { return open; });
        };
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
    QStringList takenSoFar() {
        std::lock_guard<std::mutex> lock(mutex);
        return taken;
    }
};

class MovieBrowserTest : public BrowserWindowsFixture {
protected:
    QList<QUrl> previewed;
    void SetUp() override {
        BrowserWindowsFixture::SetUp();
        MovieBrowserController::previewHook() = [this](const QUrl& u) { previewed << u; };
    }
    void TearDown() override {
        gate.release();
        if (MovieBrowserController* b = MovieBrowserController::existingController()) delete b;
        Workers::pool()->waitForDone();
        MovieProbes::probingHook() = nullptr;
        MovieBrowserController::previewHook() = nullptr;
        BrowserWindowsFixture::TearDown();
    }
    ProbeGate gate;
    // `count` names for one movie file (hard links: no copying), "clip 001.mp4" on.
    void linkMovies(const QString& folder, int count) {
        QDir().mkpath(folder);
        for (int i = 1; i <= count; ++i)
            ASSERT_EQ(::link(QFile::encodeName(MovieFixtures::mp4Movie()).constData(),
                             QFile::encodeName(folder + QString::asprintf("/clip %03d.mp4", i)).constData()),
                      0);
    }
    MovieBrowserController* openBrowserOn(const QString& tildeFolder) {
        UserDefaults::standard().setObject(QStringLiteral("MOVIESEARCHLOCATION"), Value(QStringList{tildeFolder}));
        start();
        QAction* item = windowMenuItem("MovieBrowserWindow");
        if (!item) return nullptr;
        item->trigger();
        return MovieBrowserController::existingController();
    }
    // The length of the movie as the ffprobe tool reads it, in milliseconds.
    static qint64 probedLength(const QString& path) {
        QProcess p;
        p.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
        p.waitForFinished(30000);
        return qRound64(p.readAllStandardOutput().trimmed().toDouble() * 1000.0);
    }
    // Sizes the browser and waits until the window has taken the size: on a busy machine
    // the window system's answer can come after the rows are listed, and the grid laid
    // out anew then shows other rows than the test looked at.
    static void resizeAndSettle(MovieBrowserController* b, const QSize& size) {
        b->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return b->windowHandle() && b->windowHandle()->geometry().size() == size && b->size() == size;
        }, 20000)) << "the browser never took its size";
    }
    static QStringList names(MovieBrowserController* b) {
        QStringList out;
        for (const MovieItem& i : b->itemArray()) out << i.imageTitle();
        return out;
    }
    // The library file, holding one empty project "P".
    static void writeLibraryWithOneProject() {
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = ZTDefaultXML();
        lib["Library"].append(Value::dict({{"ID", "P"}, {"Type", 0}, {"Name", "Project"}, {"KeyList", Value(QStringList{})},
                                           {"Label", -1}, {"Index", 0}}));
        ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), lib));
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
    // The folders the preferences name follow, each folder once.
    UserDefaults::standard().setObject(
        QStringLiteral("MOVIESEARCHAREA"),
        Value(Value::array({Value::dict({{"Name", "Holiday clips"}, {"Path", "~/Clips"}}),
                            Value::dict({{"Name", "Videos again"}, {"Path", "~/Videos/"}})})));

    QAction* item = windowMenuItem("MovieBrowserWindow");
    ASSERT_TRUE(item);
    item->trigger();
    MovieBrowserController* browser = MovieBrowserController::existingController();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->movieArray(), (QStringList{videos, home.file("Empty"), home.file("Clips")}));
    ASSERT_EQ(browser->movieOutlineView()->topLevelItemCount(), 3);
    EXPECT_EQ(browser->movieOutlineView()->topLevelItem(2)->text(0), "Clips");
    EXPECT_EQ(browser->movieOutlineView()->topLevelItem(0)->text(0), "Videos");
    EXPECT_TRUE(browser->mediaCountField()->text().isEmpty());
    EXPECT_EQ(browser->zoomSlider()->value(), browser->zoomSlider()->minimum());

    // Choosing a folder shows the progress page until the movies are found.
    QSignalSpy loaded(browser, &MovieBrowserController::moviesLoaded);
    QSignalSpy probed(browser, &MovieBrowserController::moviesProbed);
    selectRow(browser, 0);
    EXPECT_TRUE(browser->isSearching());
    EXPECT_EQ(browser->tabView()->currentIndex(), 1);
    EXPECT_TRUE(browser->progressIndicator()->isAnimating());
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(browser->tabView()->currentIndex(), 0);
    EXPECT_FALSE(browser->progressIndicator()->isAnimating());
    ASSERT_TRUE(probed.count() > 0 || probed.wait(20000));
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
    Workers::pool()->waitForDone();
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

// A big folder shows its rows as soon as it is listed, before any file is opened; the
// rows on screen are opened first, a movie's length then joins its size, and a file
// that is no movie leaves the grid and the count.
TEST_F(MovieBrowserTest, RowsShowAtOnceAndTheProbesFillThemInRowsOnScreenFirst) {
    const QString folder = home.file("Many");
    linkMovies(folder, 300);
    writeFile(folder + "/zz broken.mp4", "not a movie");
    gate.install();
    MovieBrowserController* browser = openBrowserOn("~/Many");
    ASSERT_TRUE(browser);
    ASSERT_NO_FATAL_FAILURE(resizeAndSettle(browser, QSize(640, 420)));
    QSignalSpy loaded(browser, &MovieBrowserController::moviesLoaded);
    QSignalSpy probed(browser, &MovieBrowserController::moviesProbed);
    selectRow(browser, 0);
    ASSERT_TRUE(loaded.wait(20000));

    // Listed and shown while every worker still waits before its first file.
    ASSERT_EQ(browser->itemArray().size(), 301);
    EXPECT_EQ(browser->itemArray().last().imageTitle(), "zz broken.mp4");
    EXPECT_EQ(browser->mediaCountField()->text(), MovieBrowserController::countText(301));
    EXPECT_EQ(browser->tabView()->currentIndex(), 0);
    EXPECT_TRUE(browser->isProbing());
    EXPECT_EQ(browser->itemArray()[0].durationMs(), -1);
    // The listing reads no file: the size comes with the probe, never a false zero before.
    EXPECT_EQ(browser->itemArray()[0].imageSubtitle(), QString());
    EXPECT_EQ(probed.count(), 0);

    // The user scrolls to the end: those rows are opened next.
    ImageBrowserView* grid = browser->movieGridView();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    QStringList shown;
    const QRect visible(0, grid->verticalScrollBar()->value(), grid->viewport()->width(), grid->viewport()->height());
    for (const QPair<int, int>& r : grid->layout().rangesIn(visible))
        for (int row = r.first; row <= r.second; ++row) shown << browser->itemArray()[row].path();
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_LT(shown.size(), 100);
    ASSERT_TRUE(shown.contains(folder + "/zz broken.mp4"));
    gate.release();
    ASSERT_TRUE(probed.wait(60000));

    // The rows on screen came right after the files the workers (four at most) held
    // when the user scrolled; each may have taken one more file at that very moment.
    const QStringList taken = gate.takenSoFar();
    ASSERT_EQ(taken.size(), 301);
    const QStringList first = taken.mid(0, int(shown.size()) + 8);
    for (const QString& path : shown) EXPECT_TRUE(first.contains(path)) << path.toStdString();

    // Every movie has its length (as ffprobe reads it, to the tenth of a second); the
    // file that is no movie is gone.
    ASSERT_EQ(browser->itemArray().size(), 300);
    EXPECT_EQ(browser->mediaCountField()->text(), MovieBrowserController::countText(300));
    const qint64 length = probedLength(MovieFixtures::mp4Movie());
    ASSERT_GT(length, 0);
    for (const MovieItem& item : browser->itemArray()) {
        ASSERT_NEAR(double(item.durationMs()), double(length), 100.0) << item.path().toStdString();
        EXPECT_TRUE(item.imageSubtitle().startsWith(
            ZTFormattedFileSizeWithBytes(double(QFileInfo(MovieFixtures::mp4Movie()).size()))));
        EXPECT_NE(item.imageSubtitle(), ZTFormattedFileSizeWithBytes(double(QFileInfo(MovieFixtures::mp4Movie()).size())));
    }
    EXPECT_FALSE(browser->isProbing());
}

// A user who scrolls the moment the rows show, before the probes have started, still gets
// the rows on screen opened first: the workers' very first files are those rows.
TEST_F(MovieBrowserTest, RowsScrolledToBeforeTheProbesStartAreOpenedFirst) {
    const QString folder = home.file("Early");
    linkMovies(folder, 300);
    // The gate only records the order: nothing holds the workers.
    gate.install();
    gate.release();
    MovieBrowserController* browser = openBrowserOn("~/Early");
    ASSERT_TRUE(browser);
    ASSERT_NO_FATAL_FAILURE(resizeAndSettle(browser, QSize(640, 420)));
    ImageBrowserView* grid = browser->movieGridView();
    QStringList shown;
    // Right as the rows show, before the event loop gets to start the probes.
    QObject::connect(browser, &MovieBrowserController::moviesLoaded, browser, [&] {
        grid->doItemsLayout();
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        const QRect visible(0, grid->verticalScrollBar()->value(), grid->viewport()->width(), grid->viewport()->height());
        for (const QPair<int, int>& r : grid->layout().rangesIn(visible))
            for (int row = r.first; row <= r.second; ++row) shown << browser->itemArray()[row].path();
    });
    QSignalSpy probed(browser, &MovieBrowserController::moviesProbed);
    selectRow(browser, 0);
    ASSERT_TRUE(probed.wait(60000));
    ASSERT_GE(shown.size(), 4);
    ASSERT_FALSE(shown.contains(folder + "/clip 001.mp4"));
    const QStringList taken = gate.takenSoFar();
    ASSERT_EQ(taken.size(), 300);
    // Each worker's first file is on screen (four workers at most).
    for (const QString& path : taken.mid(0, 4)) EXPECT_TRUE(shown.contains(path)) << path.toStdString();
}

// The listing reads names only; each row's size (a link's file's) comes with its probe,
// with the length, row by row: nothing shows for a size before, and no answer lands on
// another row.
TEST_F(MovieBrowserTest, EachRowsSizeComesWithItsOwnProbe) {
    const QString folder = home.file("Sizes");
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), folder + "/a.mp4"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mkvMovie(), folder + "/b.mkv"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), folder + "/c.mov"));
    ASSERT_TRUE(QFile::link(folder + "/b.mkv", folder + "/d link.mkv"));
    writeFile(folder + "/e.mp4", QByteArray(3000, 'x'));
    gate.install();
    MovieBrowserController* browser = openBrowserOn("~/Sizes");
    ASSERT_TRUE(browser);
    QSignalSpy loaded(browser, &MovieBrowserController::moviesLoaded);
    QSignalSpy probed(browser, &MovieBrowserController::moviesProbed);
    selectRow(browser, 0);
    ASSERT_TRUE(loaded.wait(20000));
    ASSERT_EQ(names(browser), (QStringList{"a.mp4", "b.mkv", "c.mov", "d link.mkv", "e.mp4"}));
    for (const MovieItem& item : browser->itemArray()) EXPECT_EQ(item.imageSubtitle(), QString()) << item.path().toStdString();

    gate.release();
    ASSERT_TRUE(probed.wait(60000));
    ASSERT_EQ(names(browser), (QStringList{"a.mp4", "b.mkv", "c.mov", "d link.mkv"}));
    QSet<qint64> sizes;
    for (const MovieItem& item : browser->itemArray()) {
        const qint64 size = QFileInfo(item.path()).size();  // follows the link
        sizes << size;
        EXPECT_EQ(item.size(), size) << item.path().toStdString();
        const QString sizeThenLength = ZTLocalizedString("SizeAndLength").arg(ZTFormattedFileSizeWithBytes(double(size)), QString());
        EXPECT_TRUE(item.imageSubtitle().startsWith(sizeThenLength)) << item.imageSubtitle().toStdString();
        EXPECT_GT(item.durationMs(), 0) << item.path().toStdString();
    }
    EXPECT_EQ(sizes.size(), 3);  // three different files: a row with another's size shows
}

// Closing the window while its files are being opened stops the workers without waiting
// for them: each ends after the file it has taken, none takes another, and nothing is
// delivered afterwards.
TEST_F(MovieBrowserTest, ClosingWhileProbingStopsTheWorkers) {
    const int workersBefore = MovieProbes::workersAlive();
    linkMovies(home.file("Many"), 400);
    gate.install();
    MovieBrowserController* browser = openBrowserOn("~/Many");
    ASSERT_TRUE(browser);
    QSignalSpy loaded(browser, &MovieBrowserController::moviesLoaded);
    QSignalSpy answered(browser->probes(), &MovieProbes::answered);
    selectRow(browser, 0);
    ASSERT_TRUE(loaded.wait(20000));
    ASSERT_TRUE(browser->isProbing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gate.takenSoFar().isEmpty(); }, 20000));
    const int workers = MovieProbes::workersAlive() - workersBefore;
    ASSERT_GT(workers, 0);

    // The workers go on the moment the window closes.
    gate.release();
    browser->close();
    const int taken = int(gate.takenSoFar().size());
    EXPECT_LT(taken, 400);
    EXPECT_FALSE(browser->isProbing());
    const int delivered = int(answered.count());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(MovieBrowserController::existingController(), nullptr);
    // Each worker ends by itself, after at most the one file it had already taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return MovieProbes::workersAlive() == workersBefore; }, 20000));
    EXPECT_LE(gate.takenSoFar().size(), taken + workers);
    EXPECT_EQ(answered.count(), delivered);
}

// A movie dragged out of the grid is a file drag: dropped on a project of the main
// window's source list, it is imported into it.
TEST_F(MovieBrowserTest, MoviesDraggedOutOfTheGridAreImportedWhereTheyAreDropped) {
    const QString videos = home.file("Videos");
    QDir().mkpath(videos);
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), videos + "/Trip 10.mp4"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::mkvMovie(), videos + "/Trip 9.mkv"));
    writeLibraryWithOneProject();
    MovieBrowserController* browser = openBrowserOn("~/Videos");
    ASSERT_TRUE(browser);
    QSignalSpy probed(browser, &MovieBrowserController::moviesProbed);
    selectRow(browser, 0);
    ASSERT_TRUE(probed.wait(30000));
    ASSERT_EQ(names(browser), (QStringList{"Trip 9.mkv", "Trip 10.mp4"}));

    // What a drag of the selection carries (the grid starts it with its model's data).
    ImageBrowserView* grid = browser->movieGridView();
    EXPECT_TRUE(grid->dragEnabled());
    grid->setSelectionIndexes({0, 1}, false);
    QModelIndexList rows;
    for (int r : grid->selectionIndexes()) {
        rows << grid->model()->index(r, 0);
        EXPECT_TRUE(grid->model()->flags(rows.last()) & Qt::ItemIsDragEnabled);
    }
    EXPECT_TRUE(grid->model()->supportedDragActions() & Qt::CopyAction);
    QMimeData* data = grid->model()->mimeData(rows);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(videos + "/Trip 9.mkv"),
                                         QUrl::fromLocalFile(videos + "/Trip 10.mp4")}));

    auto* list = dynamic_cast<SourceList*>(app->browser()->sourceList());
    ASSERT_TRUE(list);
    BrowserDataSource* ds = app->browser()->dataSource();
    const QPoint at = list->libraryView()->visualRect(list->model()->indexForNode(ds->nodeWithID("P"))).center();
    QWidget* target = list->libraryView()->viewport();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    delete data;

    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !app->browser()->isImporting() && ds->nodeWithID("P")["KeyList"].toStringList().size() == 2;
    }, 60000));
    QStringList imported;
    for (const QString& key : ds->nodeWithID("P")["KeyList"].toStringList())
        imported << ds->libraryDictionary()["MasterList"][key]["Name"].toString();
    imported.sort();
    EXPECT_EQ(imported, (QStringList{"Trip 10", "Trip 9"}));
}

// Movies dragged out of the browser onto the movies the main window shows, or onto their
// project in the source list, are selected once imported, as the movies an import brings
// always are, though the project held a movie before whose name comes first.
TEST_F(MovieBrowserTest, MoviesDroppedFromTheBrowserAreSelectedOnceImported) {
    const QString videos = home.file("Videos");
    QDir().mkpath(videos);
    ASSERT_TRUE(QFile::copy(MovieFixtures::mp4Movie(), videos + "/Trip 10.mp4"));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), videos + "/Trip 9.mov"));
    const QString earlier = home.file("Earlier/Arrival.mov");
    QDir().mkpath(QFileInfo(earlier).path());
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), earlier));
    writeLibraryWithOneProject();
    MovieBrowserController* browser = openBrowserOn("~/Videos");
    ASSERT_TRUE(browser);
    BrowserDataSource* ds = app->browser()->dataSource();
    ItemsDataSource* pane = app->browser()->itemsDataSource();
    const auto selected = [&] {
        QStringList out;
        for (int row : pane->grid()->selectionIndexes()) out << QFileInfo(pane->model()->item(row).moviePath()).fileName();
        out.sort();
        return out;
    };
    const auto inProject = [&] { return ds->nodeWithID("P")["KeyList"].toStringList().size(); };
    ds->selectItem(ds->nodeWithID("P"));
    app->openFiles({earlier});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->browser()->isImporting() && inProject() == 1; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return selected() == QStringList{"Arrival.mov"}; }, 20000)) << selected().join(", ").toStdString();

    QSignalSpy probed(browser, &MovieBrowserController::moviesProbed);
    selectRow(browser, 0);
    ASSERT_TRUE(probed.wait(30000));
    ASSERT_EQ(names(browser), (QStringList{"Trip 9.mov", "Trip 10.mp4"}));
    ImageBrowserView* grid = browser->movieGridView();
    const auto drag = [&](int row) { return grid->model()->mimeData({grid->model()->index(row, 0)}); };
    const auto drop = [](QWidget* target, const QPoint& at, QMimeData* data) {
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        delete data;
        return dropped.isAccepted();
    };

    // Onto the movies shown in the main window.
    QWidget* items = pane->grid()->viewport();
    ASSERT_TRUE(drop(items, QPoint(6, items->height() - 6), drag(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->browser()->isImporting() && inProject() == 2; }, 60000));
    QTest::qWaitFor([&] { return selected() == QStringList{"Trip 10.mp4"}; }, 20000);
    EXPECT_EQ(selected().join(", ").toStdString(), "Trip 10.mp4") << "dropped onto the movies shown";

    // Onto the project in the source list.
    auto* list = dynamic_cast<SourceList*>(app->browser()->sourceList());
    ASSERT_TRUE(list);
    const QPoint at = list->libraryView()->visualRect(list->model()->indexForNode(ds->nodeWithID("P"))).center();
    ASSERT_TRUE(drop(list->libraryView()->viewport(), at, drag(0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->browser()->isImporting() && inProject() == 3; }, 60000));
    QTest::qWaitFor([&] { return selected() == QStringList{"Trip 9.mov"}; }, 20000);
    EXPECT_EQ(selected().join(", ").toStdString(), "Trip 9.mov") << "dropped onto the project in the source list";
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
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
