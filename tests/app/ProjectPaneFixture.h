#pragma once
// The project pane in the real main window (offscreen): a library whose project node
// holds the given movies, the window shown, and a movie opened the way a user opens
// it (selected in the content pane, then its Open button). Shared by the tests of the
// pane and of the parts it hosts.
#include "tests/app/LibraryWindowFixture.h"

#include "views/ImageBrowserView.h"
#include "library/ImportMovie.h"
#include "app/content/ItemsModel.h"
#include "platform/media/MediaFile.h"
#include "project/MovieProjectViewController.h"
#include "app/content/ProjectPaneHost.h"
#include "subtitles/editor/SubtitleController.h"
#include "app/content/TrailerPaneHost.h"
#include "player/ZTQTMovieView.h"
#include "tests/support/MainThreadCheck.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>

class ProjectPaneTest : public LibraryWindowTest {
protected:
    // The Add Chapter button, and the wait for its picture (decoded off the main thread):
    // the chapter is in the list once it is written.
    static void addChapter(MovieProjectViewController* c) {
        c->addChapterAction();
        EXPECT_TRUE(waitFor([c] { return !c->movieView()->isGrabbingPicture(); })) << "the chapter's picture never came";
    }

    // A library whose project node "P" holds the given movies (id → movie file), each with
    // its record made as an import makes it; then the real main window. `nodeType` makes
    // "P" another kind of node (2: a movie trailer).
    void openLibrary(const std::vector<std::pair<QString, QString>>& movies, const Value& extra = Value(),
                     int nodeType = 0) {
        Value lib = newLibrary();
        QStringList ids;
        for (const auto& m : movies) ids << m.first;
        lib["Library"].append(node(QStringLiteral("P"), nodeType, QStringLiteral("Project"), ids));
        const ImportMovie::Target target{QStringLiteral("P"), NodeType::Project, ZTArchiveDataPath() + QStringLiteral("/P"),
                                         Value(QStringLiteral("UTF-8"))};
        for (const auto& m : movies) {
            const std::unique_ptr<MediaFile> movie = MainThreadCheck::directly([&] { return MediaFile::open(m.second); });
            ASSERT_TRUE(movie) << m.second.toStdString();
            Value record = ImportMovie::movieRecord(*movie, m.first, target);
            if (nodeType == 2) record.set(QStringLiteral("MovieTrailer"), true);
            if (extra.isDict() && extra.value(m.first).isDict())
                for (const QString& k : extra.value(m.first).keys()) record.set(k, extra.value(m.first).value(k));
            QDir().mkpath(record.value(QStringLiteral("ProjectPath")).toString().replace(QLatin1Char('~'), home.path()));
            lib["MasterList"].set(m.first, record);
        }
        openWindow(lib);
        if (HasFatalFailure()) return;
        ds->selectItem(ds->nodeWithID(QStringLiteral("P")));
        QList<ZTItem> items;
        for (const auto& m : movies) items << ZTItem(ds->libraryDictionary()["MasterList"][m.first]);
        pane->setItemArray(items);
    }
    int rowOf(const QString& id) const {
        for (int r = 0; r < pane->model()->rowCount(); ++r)
            if (pane->model()->item(r).itemID() == id) return r;
        return -1;
    }
    void selectMovie(const QString& id) {
        pane->grid()->setSelectionIndexes({}, false);
        pane->grid()->setSelectionIndexes({rowOf(id)}, false);
        QApplication::processEvents();
    }
    // The user selects the movie of a trailer node and clicks Edit Trailer; answers the trailer pane's controller.
    MovieTrailerViewController* clickEditTrailer(const QString& id) {
        selectMovie(id);
        QWidget* w = pane->currentWorkspaceView();
        auto* edit = w ? w->findChild<QAbstractButton*>(QStringLiteral("movieTrailerPlayButton")) : nullptr;
        EXPECT_NE(edit, nullptr);
        if (!edit) return nullptr;
        EXPECT_TRUE(edit->isEnabled());
        edit->click();
        // The movie's drive is asked and the movie read first, off the main thread.
        waitFor([this] {
            const QString shown = pane->currentWorkspaceView() ? pane->currentWorkspaceView()->objectName() : QString();
            return pane->openPane() || shown == QLatin1String("movieErrorView");
        });
        auto* host = dynamic_cast<TrailerPaneHost*>(pane->openPane());
        EXPECT_NE(host, nullptr);
        return host ? host->controller() : nullptr;
    }
    // The user selects the movie and clicks Open; answers the pane once its movie is set up.
    MovieProjectViewController* openProject(const QString& id) {
        selectMovie(id);
        QWidget* w = pane->currentWorkspaceView();
        auto* open = w ? w->findChild<QAbstractButton*>(QStringLiteral("openProjectButton")) : nullptr;
        EXPECT_NE(open, nullptr);
        if (!open) return nullptr;
        open->click();
        // The movie's drive is asked first, off the main thread.
        waitFor([this] {
            const QString shown = pane->currentWorkspaceView() ? pane->currentWorkspaceView()->objectName() : QString();
            return pane->openPane() || shown == QLatin1String("encodingErrorView") || shown == QLatin1String("movieErrorView");
        });
        auto* host = dynamic_cast<ProjectPaneHost*>(pane->openPane());
        if (!host) return nullptr;
        MovieProjectViewController* c = host->controller();
        c->setEnvironment({[this](const QString& title, const QString& message, bool) {
            alerts << title + QStringLiteral(": ") + message;
            return confirm;
        }});
        loadedAt = -1;
        QObject::connect(c, &MovieProjectViewController::movieDidLoad, c,
                         [this, c](bool) { loadedAt = c->movieView()->currentTime().value; });
        EXPECT_TRUE(waitFor([c] { return c->movieView()->isMovieLoaded() && c->movieView()->hasFrameIndex(); }));
        return c;
    }
    // The user clicks the open pane's subtitle tab; answers the editor open afterwards.
    SubtitleController* clickSubtitleTab() {
        auto* tab = pane->openPane()->view()->findChild<QAbstractButton*>(QStringLiteral("mSubtitleTabBtn"));
        EXPECT_NE(tab, nullptr);
        if (!tab) return nullptr;
        tab->click();
        QApplication::processEvents();
        return SubtitleController::existingController();
    }
    QAction* controlItem(const char* name) const {
        QMenu* menu = browser->controlMenu();
        emit menu->aboutToShow();
        return menu->findChild<QAction*>(QLatin1String(name));
    }
    static bool waitMove(ZTQTMovieView* view, const std::function<void()>& move) {
        bool moved = false;
        QMetaObject::Connection c = QObject::connect(view, &ZTQTMovieView::moveFinished, [&] { moved = true; });
        move();
        const bool ok = waitFor([&] { return moved; });
        QObject::disconnect(c);
        return ok;
    }
    static Value savedMovie(const QString& id) { return Plist::readFile(ZTCurrentWorkingPath()).value["MasterList"][id]; }
    Value record(const QString& id) const { return ds->libraryDictionary()["MasterList"][id]; }

    int64_t loadedAt = -1;  // the position when the opened movie was set up
};
