// Movies on a drive that stopped answering (a network share whose server went away): the
// window keeps answering while it shows them, they are marked missing once their drive
// has had its time, and the movies beside them on a drive that answers are shown as there.
#include "tests/app/LibraryWindowFixture.h"

#include "app/content/ItemsDragDrop.h"
#include "app/content/ItemsModel.h"
#include "app/content/ZTPlaylistCollectionViewItem.h"
#include "app/content/ProjectPaneHost.h"
#include "library/ImportMovie.h"
#include "platform/media/MediaFile.h"
#include "tests/support/GuiWatchdog.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/SilentMount.h"
#include "views/ImageBrowserView.h"
#include "views/ZTProTableView.h"
#include "tests/support/MainThreadCheck.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QImage>

#include <memory>

namespace {

class SilentDriveTest : public LibraryWindowTest {
protected:
    void SetUp() override
    {
        const QString share = home.file(QStringLiteral("Share"));
        ASSERT_TRUE(QDir().mkpath(share + QStringLiteral("/Series")));
        // A local movie, and two on the share, in two of its folders.
        const QString local = MovieFixtures::movMovie();
        Value lib = newLibrary();
        lib["Library"].append(node(QStringLiteral("P"), 0, QStringLiteral("Project"),
                                   {QStringLiteral("Here"), QStringLiteral("Far"), QStringLiteral("Farther")}));
        lib["Library"].append(node(QStringLiteral("L"), 1, QStringLiteral("Evening"),
                                   {QStringLiteral("Far"), QStringLiteral("Here"), QStringLiteral("Farther")}));
        const ImportMovie::Target target{QStringLiteral("P"), NodeType::Project, ZTArchiveDataPath() + QStringLiteral("/P"),
                                         Value(QStringLiteral("UTF-8"))};
        const std::unique_ptr<MediaFile> movie = MainThreadCheck::directly([&] { return MediaFile::open(local); });
        ASSERT_TRUE(movie);
        const std::pair<QString, QString> movies[] = {{QStringLiteral("Here"), local},
                                                      {QStringLiteral("Far"), share + QStringLiteral("/far.mov")},
                                                      {QStringLiteral("Farther"), share + QStringLiteral("/Series/farther.mov")}};
        for (const auto& [id, path] : movies) {
            Value record = ImportMovie::movieRecord(*movie, id, target);
            record.set(QStringLiteral("Name"), Value(id));
            record.set(QStringLiteral("MoviePath"), Value(path));
            QImage poster(160, 120, QImage::Format_RGB32);
            poster.fill(Qt::darkCyan);
            const QString thumb = home.file(id + QStringLiteral(".png"));
            ASSERT_TRUE(poster.save(thumb));
            record.set(QStringLiteral("ThumbPath"), Value(thumb));
            QDir().mkpath(record.value(QStringLiteral("ProjectPath")).toString().replace(QLatin1Char('~'), home.path()));
            lib["MasterList"].set(id, record);
        }
        // The share stops answering before the program starts.
        this->share = share;
        mount = std::make_unique<SilentMount>(share);
        if (!mount->mounted())
            GTEST_SKIP() << "no file system can be mounted here: " << mount->error();
        dog = std::make_unique<GuiWatchdog>(::testing::UnitTest::GetInstance()->current_test_info()->name());
        openWindow(lib);
        if (HasFatalFailure())
            return;
        ds->selectItem(ds->nodeWithID(QStringLiteral("P")));
        QList<ZTItem> items;
        for (const auto& m : movies)
            items << ZTItem(ds->libraryDictionary()["MasterList"][m.first]);
        pane->setItemArray(items);
        pane->grid()->setSelectionIndexes({}, false);
    }
    void TearDown() override
    {
        LibraryWindowTest::TearDown();
        mount.reset();  // the threads held in it come back
        dog.reset();
    }
    int rowOf(const QString& id) const
    {
        for (int r = 0; r < pane->model()->rowCount(); ++r)
            if (pane->model()->item(r).itemID() == id)
                return r;
        return -1;
    }
    QString label(const QString& id) const
    {
        return pane->model()->index(rowOf(id), 0).data(ImageBrowserRole::LabelText).toString();
    }
    QString workspaceName() const
    {
        return pane->currentWorkspaceView() ? pane->currentWorkspaceView()->objectName() : QString();
    }
    // Generous: the drive has a few seconds, and the machine may be loaded.
    static bool waitLong(const std::function<bool()>& done) { return waitFor(done, 120000); }

    QString share;
    std::unique_ptr<SilentMount> mount;
    std::unique_ptr<GuiWatchdog> dog;
};

}  // namespace

// The grid and the list (the same model) are drawn while the share does not answer: the
// main thread goes on (its timer fires throughout), the two movies there get the missing
// badge, the local one keeps its time, and selecting each shows what its file allows.
TEST_F(SilentDriveTest, TheGridAndTheListShowMoviesOnASilentDriveAsMissingAndKeepAnswering)
{
    struct Case {
        const char* kind;
        std::function<void()> show;
        std::function<QWidget*()> view;
    };
    const Case cases[] = {
        {"grid", [&] { pane->showAsGridAction(); }, [&] { return static_cast<QWidget*>(pane->grid()); }},
        {"list", [&] { pane->showAsListAction(); }, [&] { return static_cast<QWidget*>(pane->table()); }},
    };
    const QString missing = ZTLocalizedString("MovieMissingBadge");
    const QString time = pane->model()->item(rowOf(QStringLiteral("Here"))).durationAsString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        c.show();
        const int before = dog->beats();
        const QImage drawn = c.view()->grab().toImage();  // every visible cell painted
        EXPECT_FALSE(drawn.isNull());
        ASSERT_TRUE(waitLong([&] { return label(QStringLiteral("Far")) == missing && label(QStringLiteral("Farther")) == missing; }))
            << label(QStringLiteral("Far")).toStdString();
        // The main thread's timer fires after the cells were drawn (were it held, the
        // watchdog would have ended the program).
        EXPECT_TRUE(waitLong([&] { return dog->beats() > before + 3; }));
        EXPECT_EQ(label(QStringLiteral("Here")), time);
        EXPECT_TRUE(pane->model()->movieIsHere(rowOf(QStringLiteral("Here"))));
        c.view()->grab();  // drawn again with the badges

        // The selected movie's view: "cannot be found" for one on the share, its info for the local one.
        pane->grid()->setSelectionIndexes({rowOf(QStringLiteral("Farther"))}, false);
        EXPECT_TRUE(waitLong([&] { return workspaceName() == QLatin1String("movieErrorView"); })) << workspaceName().toStdString();
        pane->grid()->setSelectionIndexes({rowOf(QStringLiteral("Here"))}, false);
        EXPECT_TRUE(waitLong([&] { return workspaceName() == QLatin1String("playView"); })) << workspaceName().toStdString();
        // Both together: the totals count the local movie only.
        pane->grid()->setSelectionIndexes({rowOf(QStringLiteral("Here")), rowOf(QStringLiteral("Far"))}, false);
        EXPECT_TRUE(waitLong([&] { return !pane->multipleSelectionText().isEmpty(); }));
        pane->grid()->setSelectionIndexes({}, false);
    }
}

// Opening a movie of the share in the project pane: the window keeps answering, the movie
// is shown as one that cannot be found, and no pane opens; the local movie opens.
TEST_F(SilentDriveTest, OpeningAMovieOnASilentDriveShowsItMissingAndTheLocalOneOpens)
{
    struct Case {
        const char* id;
        bool opens;
    };
    for (const Case& c : {Case{"Far", false}, Case{"Here", true}}) {
        SCOPED_TRACE(c.id);
        pane->grid()->setSelectionIndexes({}, false);
        pane->grid()->setSelectionIndexes({rowOf(QLatin1String(c.id))}, false);
        QApplication::processEvents();
        // Not answered yet: shown as there, with its Open button.
        QWidget* view = pane->currentWorkspaceView();
        ASSERT_NE(view, nullptr);
        auto* open = view->findChild<QAbstractButton*>(QStringLiteral("openProjectButton"));
        if (!c.opens && !open) {
            // The answer came first: the view already says the movie cannot be found.
            EXPECT_EQ(workspaceName(), QStringLiteral("movieErrorView"));
            pane->clickToPlayAction();
        } else {
            ASSERT_NE(open, nullptr);
            open->click();
        }
        if (c.opens) {
            ASSERT_TRUE(waitLong([&] { return pane->openPane() != nullptr; }));
            EXPECT_NE(dynamic_cast<ProjectPaneHost*>(pane->openPane()), nullptr);
        } else {
            EXPECT_TRUE(waitLong([&] { return workspaceName() == QLatin1String("movieErrorView"); })) << workspaceName().toStdString();
            EXPECT_EQ(pane->openPane(), nullptr);
        }
    }
}

// The share answered, and its movies are known to be there, then it stops answering (a NAS
// gone to sleep while the program runs): the playlist's entries are made for them, and each
// asks its drive what stands beside its movie off the main thread. The window keeps
// answering, and each entry says what its drive answered once it has had its time.
TEST_F(SilentDriveTest, APlaylistsEntriesWhoseDriveStoppedAnsweringKeepTheWindowAnswering)
{
    mount.reset();
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), share + QStringLiteral("/far.mov")));
    ASSERT_TRUE(QFile::copy(MovieFixtures::movMovie(), share + QStringLiteral("/Series/farther.mov")));
    QFile subtitle(share + QStringLiteral("/far.srt"));
    ASSERT_TRUE(subtitle.open(QIODevice::WriteOnly));
    subtitle.write("1\n00:00:01,000 --> 00:00:02,000\nHi\n\n");
    subtitle.close();
    pane->model()->checkMoviesAgain();
    ASSERT_TRUE(waitLong([&] {
        return pane->model()->moviePresence(rowOf(QStringLiteral("Far"))) == ItemsModel::Presence::Here &&
               pane->model()->moviePresence(rowOf(QStringLiteral("Farther"))) == ItemsModel::Presence::Here;
    }));
    mount = std::make_unique<SilentMount>(share);
    ASSERT_TRUE(mount->mounted()) << mount->error();

    ds->selectItem(ds->nodeWithID(QStringLiteral("L")));
    QList<ZTItem> items;
    for (const char* id : {"Far", "Here", "Farther"})
        items << ZTItem(ds->libraryDictionary()["MasterList"][QLatin1String(id)]);
    const int before = dog->beats();
    pane->setItemArray(items);
    pane->grid()->setSelectionIndexes({}, false);  // the node's own view, not a movie's
    // The view is made again as the movies' answers come: each look takes the one shown now.
    const auto list = [&] { return pane->dragDrop()->playlistView(); };
    auto row = [&](int r) {
        QListWidget* shown = list();
        return shown ? qobject_cast<ZTPlaylistCollectionViewItem*>(shown->itemWidget(shown->item(r))) : nullptr;
    };
    // Made for the three while the share is known to be there.
    ASSERT_TRUE(waitLong([&] { return list() && list()->count() == 3; })) << workspaceName().toStdString();
    list()->grab();
    EXPECT_TRUE(waitLong([&] { return dog->beats() > before + 3; }));
    // Each entry says what its drive answered: nothing stands beside a movie on the silent
    // share (its subtitle file included) and its menu offers no choice; the local one says.
    const QString none = ZTLocalizedString("SubtitleNotFound");
    const auto subtitles = [&](int r) { return row(r) ? row(r)->subtitleField()->text() : QString(); };
    EXPECT_TRUE(waitLong([&] { return subtitles(0) == none && subtitles(2) == none && !subtitles(1).isEmpty(); }))
        << subtitles(0).toStdString() << " / " << subtitles(1).toStdString() << " / " << subtitles(2).toStdString();
    ZTPlaylistCollectionViewItem* far = row(0);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->representedObject().itemID(), QStringLiteral("Far"));
    emit far->toolMenu()->aboutToShow();
    EXPECT_FALSE(far->languageMenu()->menuAction()->isEnabled());
    EXPECT_FALSE(far->textEncodingMenu()->menuAction()->isEnabled());
    emit far->toolMenu()->aboutToHide();
}
