// What the content pane does when other parts of the program announce a change: through
// the real main window on a small library, the test posts each announcement as its
// sender would and reads the saved library file for exactly the keys that changed.
#include "app/BrowserController.h"
#include "tests/app/MovieAnswers.h"
#include "controls/ZTMButton.h"
#include "library/BrowserDataSource.h"
#include "app/content/HostedPanes.h"
#include "views/ImageBrowserView.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"
#include "library/MetadataLists.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTNotifications.h"
#include "utilities/SettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace {

using Keys = std::set<QString>;

// Builds a small library on disk, opens the main window on it and fills the content pane with the
// four movies. The helpers then post announcements and compare the library file saved at the end
// of SetUp with the file as it is afterwards. Tests read the results from disk through saved(), so
// a change counts only once it has been written out.
class ItemsNotificationsTest : public ::testing::Test {
public:
    // Movies M1..M4 in project P, each with its movie file and a grey poster in its
    // project folder; M2 is registered in trailer T1; T2 is an empty trailer.
    void SetUp() override
    {
        // Released before the library files below are written, so the controller fetched later in
        // SetUp is not one left over from an earlier test.
        BrowserController::releaseDefaultController();
        // Set before the controller is fetched, so the setting is already in place when the window
        // starts.
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = ZTDefaultXML();
        // Builds one entry of the "Library" array. The calls below pass Type 0 for project P, 2
        // for the trailers T1 and T2, and 1 for list L1.
        auto node = [](const QString& id, int type, const QString& name, QStringList keys) {
            return Value::dict({{"ID", id}, {"Type", type}, {"Name", name}, {"KeyList", Value(keys)}, {"Label", -1}, {"Index", 0}});
        };
        lib["Library"].append(node("P", 0, "Project", {"M1", "M2", "M3", "M4"}));
        lib["Library"].append(node("T1", 2, "First trailer", {"M2"}));
        lib["Library"].append(node("T2", 2, "Second trailer", {}));
        // L1 holds every movie. The playlist test selects it to get a list view over all four.
        lib["Library"].append(node("L1", 1, "List", {"M1", "M2", "M3", "M4"}));
        // Each movie i gets Duration 60*i and Size 1000*i. That makes M1 60 s and 1000 bytes, and
        // M3 180 s and 3000 bytes. The playlist totals are checked against these numbers.
        for (int i = 1; i <= 4; ++i) {
            const QString id = QStringLiteral("M%1").arg(i);
            const QString project = ZTArchiveDataPath() + QStringLiteral("/P/") + id + QStringLiteral(".mqprj");
            QDir().mkpath(project);
            // Opening for writing creates an empty movie file inside the temporary home. The QFile
            // closes when it goes out of scope at the end of each pass.
            const QString movie = home.file(id + QStringLiteral(".mov"));
            QFile f(movie);
            f.open(QIODevice::WriteOnly);
            writePicture(project + QStringLiteral("/poster.png"), Qt::gray);
            // MovieTrailer is true only for M2, which matches T1's KeyList. The fixed DateModified
            // gives every record the same known starting date.
            lib["MasterList"].set(id, Value::dict({{"ID", id}, {"PID", "P"}, {"Type", 0}, {"Name", id}, {"Rating", 3},
                                                   {"Year", "1980"}, {"MoviePath", movie}, {"Duration", 60.0 * i}, {"Size", 1000 * i},
                                                   {"ProjectPath", StandardPaths::abbreviateWithTilde(project)},
                                                   {"ThumbPath", StandardPaths::abbreviateWithTilde(project + "/poster.png")},
                                                   {"MovieTrailer", i == 2},
                                                   {"DateModified", Value(QDateTime(QDate(2021, 2, 1), QTime(9, 30)))}}));
        }
        // Written to the working path before the controller is fetched, so the window opens this
        // library.
        ASSERT_TRUE(Plist::writeFile(ZTCurrentWorkingPath(), lib));
        // The studio list starts with "Old" and the genre list with "Drama". The pop-up test
        // expects these entries, each after a placeholder.
        ASSERT_TRUE(Plist::writeFile(ZTCurrentMetadataPath(),
                                     Value::dict({{"studio", Value::array({"Old"})}, {"genre", Value::array({"Drama"})},
                                                  {"videoKind", Value::array({"Movie"})}})));
        // Reset after the metadata file is written, so shared() does not keep lists from before
        // it.
        MetadataLists::resetShared();
        browser = BrowserController::defaultController();
        // Resized and shown before items are set, so the pane builds its views in a visible window
        // of known size.
        browser->window()->resize(1100, 700);
        browser->window()->show();
        pane = browser->itemsDataSource();
        ASSERT_NE(pane, nullptr);
        ds = browser->dataSource();
        // Selects project P and then hands the pane the records the controller loaded. The rows
        // therefore come from the library dictionary, not from the local Value built above.
        ds->selectItem(ds->nodeWithID(QStringLiteral("P")));
        QList<ZTItem> items;
        for (int i = 1; i <= 4; ++i)
            items << ZTItem(ds->libraryDictionary()["MasterList"][QStringLiteral("M%1").arg(i)]);
        pane->setItemArray(items);
        // EXPECT rather than ASSERT: a timeout is reported but the row count is still checked.
        EXPECT_TRUE(waitForMovieAnswers(pane));
        ASSERT_EQ(pane->model()->rowCount(), 4);
        // What the file holds now: each case compares with it.
        ASSERT_TRUE(ds->saveLibrary());
    }
    // Releases the controller and the shared lists so that neither carries into the next test. The
    // temporary home is destroyed with the fixture afterwards.
    void TearDown() override
    {
        BrowserController::releaseDefaultController();
        MetadataLists::resetShared();
    }

    // Writes an 8×8 picture of one colour. Posters are grey, hand-overs red and the user's own
    // pictures blue, so comparing bytes tells which source a file came from.
    static void writePicture(const QString& path, Qt::GlobalColor colour)
    {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(path, "PNG"));
    }
    // Returns an empty array when the file cannot be opened, so a missing file compares equal only
    // to another missing file.
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Reads the working file afresh on each call, so it shows what was written to disk, not the
    // pane's in-memory state.
    static Value saved() { return Plist::readFile(ZTCurrentWorkingPath()).value; }
    // The same path SetUp builds for each movie's poster.
    static QString posterOf(const QString& id)
    {
        return ZTArchiveDataPath() + QStringLiteral("/P/") + id + QStringLiteral(".mqprj/poster.png");
    }
    // A picture handed over by an editor, written into the program's Temp folder.
    static QString handedOver(const QString& name = QStringLiteral("cover.png"))
    {
        // Every call writes the same file name unless told otherwise. The default cover.png is
        // therefore rewritten red each time, even after a handler has removed it.
        const QString path = QDir(ZTDefaultTempFolder()).filePath(name);
        writePicture(path, Qt::red);
        return path;
    }
    // The keys of each movie's saved record whose value differs between two saves.
    static std::map<QString, Keys> changedKeys(const Value& before, const Value& after)
    {
        std::map<QString, Keys> out;
        for (int i = 1; i <= 4; ++i) {
            const QString id = QStringLiteral("M%1").arg(i);
            const Value a = before["MasterList"][id], b = after["MasterList"][id];
            Keys keys;
            QStringList all = a.keys() + b.keys();
            for (const QString& k : all)
                if (a.value(k) != b.value(k))
                    keys.insert(k);
            out[id] = keys;
        }
        return out;
    }
    // std::set keeps the keys sorted, so two sets with the same keys give the same string, and a
    // failure prints a readable list.
    static std::string joined(const Keys& keys)
    {
        QStringList list(keys.begin(), keys.end());
        return list.join(QLatin1Char(' ')).toStdString();
    }
    // Linear search over the model. Returns -1 when no row holds the id.
    int rowOf(const QString& id) const
    {
        for (int r = 0; r < pane->model()->rowCount(); ++r)
            if (pane->model()->item(r).itemID() == id)
                return r;
        return -1;
    }
    // Sorted ascending, the order in which the tests compare the result with selectionIndexes().
    QVector<int> rowsOf(const QStringList& ids) const
    {
        QVector<int> rows;
        for (const QString& id : ids)
            rows << rowOf(id);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    Value record(const QString& id) const { return ds->libraryDictionary()["MasterList"][id]; }
    // The image version of the row's item. A rise of one marks one reload of the movie's picture.
    unsigned versionOf(const QString& id) const { return pane->model()->item(rowOf(id)).imageVersion(); }
    // Processing events after the post lets any work the handlers queued run before the test reads
    // the file.
    static void post(const char* name, const Value& object = Value())
    {
        NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name), object);
        QApplication::processEvents();
    }

    // home.file() gives paths inside the temporary home for movie files and the user's pictures.
    TempHome home;
    // Set in SetUp from the controller and not deleted here.
    BrowserController* browser = nullptr;
    ItemsDataSource* pane = nullptr;
    BrowserDataSource* ds = nullptr;
};

// A playlist player that only notes the movies it was given.
struct NotedPlaylist : PlaylistPane {
    // Stores the caller's list pointer. The caller's list must outlive the pane that holds this
    // player.
    explicit NotedPlaylist(QList<ZTItem>* given) : given(given) {}
    QWidget* view() override { return &widget; }
    void save() override {}
    void transport(TransportCommand) override {}
    // Records the movies it was asked to play and ignores the second argument.
    void setPlaylist(const QList<ZTItem>& items, const QString&) override { *given = items; }
    void playListAction() override {}
    QList<ZTItem>* given;
    QWidget widget;
};

// A project pane that plays nothing.
struct IdleProject : ProjectPane {
    // A project pane that reports it can be played, so the click-to-play path opens it.
    QWidget* view() override { return &widget; }
    void save() override {}
    void transport(TransportCommand) override {}
    void setMovieItem(const ZTItem&) override {}
    bool canBePlay() const override { return true; }
    void playAction() override {}
    void playMovieAction() override {}
    QWidget widget;
};

}  // namespace

// With M2 open in a project pane, a rating and a snapshot are applied without closing the pane. A
// saved-item announcement then closes it and keeps M2 selected.
TEST_F(ItemsNotificationsTest, RatingAndSnapshotFromAnOpenProjectPaneKeepItOpen)
{
    // Only the first slot of the factory is filled, so this pane is made as the project pane.
    pane->setPaneFactory({[] { return std::make_unique<IdleProject>(); }, {}, {}, {}});
    pane->grid()->setSelectionIndexes(rowsOf({"M2"}), false);
    pane->clickToPlayAction();
    // The movie's drive is asked first, off the main thread.
    ASSERT_TRUE(QTest::qWaitFor([this] { return pane->openPane() != nullptr; }, 20000));
    HostedPane* open = pane->openPane();
    ASSERT_NE(open, nullptr);
    // Taken before the snapshot post, so a rise of exactly one shows a single reload.
    const unsigned version = versionOf("M2");
    post(ZTNotification::UpdateRating, Value(1));
    post(ZTNotification::UpdatePosterImage);
    EXPECT_EQ(pane->openPane(), open);
    // Read from the file, so this proves the rating of 1 was saved, not just shown.
    EXPECT_EQ(saved()["MasterList"]["M2"]["Rating"].toInt(), 1);
    EXPECT_EQ(pane->model()->item(rowOf("M2")).rating(), 1);
    EXPECT_EQ(versionOf("M2"), version + 1);
    // The inspector's save shows the record afresh, which ends the pane (as a new
    // selection does).
    post(ZTNotification::UpdateSavedItem);
    EXPECT_EQ(pane->openPane(), nullptr);
    EXPECT_EQ(pane->grid()->selectionIndexes(), rowsOf({"M2"}));
}

// Ticking playlist entries updates the totals and the play button, and stores the unticked ids on
// node L1. The ticks survive the view being rebuilt.
TEST_F(ItemsNotificationsTest, PlaylistTicksAreKeptWithTheNodeAndTheTotalsFollow)
{
    QList<ZTItem> given;
    // Only the second slot is filled, so the play button hands its movies to NotedPlaylist.
    pane->setPaneFactory({{}, [&given] { return std::make_unique<NotedPlaylist>(&given); }, {}, {}});
    // Removed before L1 is shown, which leaves three entries (M1, M2, M3) in the list.
    QFile::remove(posterOf("M4"));  // cannot play: no entry
    ds->selectItem(ds->nodeWithID(QStringLiteral("L1")));
    QList<ZTItem> items;
    for (const char* id : {"M1", "M2", "M3", "M4"})
        items << ZTItem(record(id));
    pane->setItemArray(items);
    ASSERT_TRUE(waitForMovieAnswers(pane));
    // Returns "(none)" when no label has that name, so a missing field shows as a failed
    // comparison instead of a crash.
    auto field = [this](const char* name) {
        auto* label = pane->currentWorkspaceView()->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text().toStdString() : std::string("(none)");
    };
    auto list = [this] { return pane->currentWorkspaceView()->findChild<QListWidget*>(QStringLiteral("playlistCollectionView")); };
    auto play = [this] { return pane->currentWorkspaceView()->findChild<ZTMButton*>(QStringLiteral("playlistPlayButton")); };
    ASSERT_EQ(pane->currentWorkspaceView()->objectName(), QStringLiteral("playlistView"));
    ASSERT_NE(list(), nullptr);
    ASSERT_EQ(list()->count(), 3);

    // Worked example of the totals. With M2 off, M1 and M3 remain: count 2, 60+180 = 240 s and
    // 1000+3000 = 4000 bytes. With M1 off too, only M3 remains: 180 s and 3000 bytes. The rows are
    // entry positions in the three-entry list.
    const struct {
        const char* what;
        int row;           // the entry ticked on or off
        bool use;
        const char* count;
        const char* label;
        float seconds;     // of the ticked movies
        double bytes;
        const char* button;
        // The keys of L1's "PlaylistUse" in the saved file, in the order they are read there.
        QStringList unticked;  // kept with the node
    } steps[] = {
        {"M2 off", 1, false, "2", "FilesMsg", 240, 4000, "PlayItems", {"M2"}},
        {"M1 off", 0, false, "1", "FileMsg", 180, 3000, "PlayItem", {"M1", "M2"}},
        {"M3 off", 2, false, "0", "FileMsg", 0, 0, "PlayItem", {"M1", "M2", "M3"}},
        {"M3 on", 2, true, "1", "FileMsg", 180, 3000, "PlayItem", {"M1", "M2"}},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        list()->item(st.row)->setCheckState(st.use ? Qt::Checked : Qt::Unchecked);
        EXPECT_EQ(field("playlistFilesField"), st.count);
        EXPECT_EQ(field("playlistFilesMsgField"), ZTLocalizedString(st.label).toStdString());
        // With nothing ticked the expected text is given literally, not formatted from zero
        // seconds.
        EXPECT_EQ(field("playlistTimeField"),
                  (st.seconds > 0 ? ZTConvertSecsToString(st.seconds) : QStringLiteral("0:00, 0KB")).toStdString());
        EXPECT_EQ(field("playlistSizeField"), ZTFormattedFileSizeWithBytes(st.bytes).toStdString());
        EXPECT_EQ(play()->buttonTitle(), ZTLocalizedString(st.button));
        // The button is enabled exactly when at least one entry is ticked.
        EXPECT_EQ(play()->isEnabled(), std::string(st.count) != "0");
        QStringList kept;
        // Finds L1 by id in the saved "Library" array instead of assuming its position.
        const Value nodes = saved()["Library"];
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes.at(i)["ID"].toString() == QLatin1String("L1"))
                kept = nodes.at(i)["PlaylistUse"].keys();
        EXPECT_EQ(kept, st.unticked);
    }
    // Another movie selected makes the view again: the ticks stay, and only the ticked
    // movie plays.
    pane->grid()->setSelectionIndexes({1}, false);
    ASSERT_EQ(list()->count(), 3);
    EXPECT_EQ(list()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list()->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(field("playlistFilesField"), "1");
    // Only M3 is ticked at this point, so the player should receive just that one movie.
    play()->click();
    ASSERT_EQ(given.size(), 1);
    EXPECT_EQ(given.first().itemID(), QStringLiteral("M3"));
}

// Runs each announcement on a chosen selection and checks which keys change in each saved record.
// It also checks that the selection and the rows match the file afterwards.
TEST_F(ItemsNotificationsTest, EachAnnouncementChangesExactlyItsKeysAndKeepsTheSelection)
{
    // Field names as the several-movie announcement receives them.
    const Value allFields = Value::dict({
        {"studio", "S"}, {"genre", "G"}, {"rated", "R"}, {"kind", "K"}, {"synopsis", "Syn"}, {"year", "2001"},
        {"director", "D"}, {"actor", "A"}, {"producer", "Pr"}, {"show", "Sh"}, {"seasonNumber", "2"},
        {"episodeID", "E7"}, {"episodeNumber", "7"}, {"comment", "C"}, {"copyright", "(c)"}, {"description", "De"},
    });
    // The record keys these fields should change: actor lands in "Artist" and kind in "VideoKind".
    // DateModified is added because any edit updates it.
    const Keys allKeys = {"Studio",       "Genre",     "Rated",         "VideoKind", "Synopsis",  "Year",
                          "Director",     "Artist",    "Producer",      "Show",      "SeasonNumber", "EpisodeID",
                          "EpisodeNumber", "Comment",  "Copyright",     "Description", "DateModified"};
    const struct Case {
        const char* what;
        QStringList selection;
        const char* name;
        // Made only when the case runs, so handedOver() writes a fresh cover after earlier cases
        // have removed it.
        std::function<Value(ItemsNotificationsTest&)> object;  // made when the case runs
        std::map<QString, Keys> changed;                       // movies not named: nothing
    } cases[] = {
        {"several: year only", {"M1", "M3"}, ZTNotification::UpdateSelectedItems,
         [](auto&) { return Value::dict({{"year", "1999"}}); },
         {{"M1", {"Year", "DateModified"}}, {"M3", {"Year", "DateModified"}}}},
        {"several: every field", {"M2", "M4"}, ZTNotification::UpdateSelectedItems,
         [&](auto&) { return allFields; }, {{"M2", allKeys}, {"M4", allKeys}}},
        {"several: a number and a list among the fields", {"M4"}, ZTNotification::UpdateSelectedItems,
         [](auto&) { return Value::dict({{"year", 2002}, {"genre", Value::array({"x"})}}); },
         {{"M4", {"DateModified"}}}},
        {"several: a poster", {"M1", "M2"}, ZTNotification::UpdateSelectedItems,
         [](auto&) { return Value::dict({{"artwork", handedOver()}}); },
         {{"M1", {"DateModified", "hasArtCover"}}, {"M2", {"DateModified", "hasArtCover"}}}},
        {"several: no fields at all", {"M1"}, ZTNotification::UpdateSelectedItems, [](auto&) { return Value(); }, {}},
        {"one: saved without poster", {"M3"}, ZTNotification::UpdateSavedItem, [](auto&) { return Value(); },
         {{"M3", {"DateModified"}}}},
        {"one: saved with a poster", {"M3"}, ZTNotification::UpdateSavedItem,
         [](auto& t) {
             // The poster goes into the in-memory record's "artwork" key before the post, as an
             // inspector save would leave it.
             t.record("M3").set("artwork", Value(handedOver()));
             return Value();
         },
         {{"M3", {"DateModified", "hasArtCover"}}}},
        {"project pane rating", {"M2", "M3"}, ZTNotification::UpdateRating, [](auto&) { return Value(5); },
         {{"M2", {"Rating"}}}},
        {"rating out of range", {"M1"}, ZTNotification::UpdateRating, [](auto&) { return Value(1000000); },
         {{"M1", {"Rating"}}}},
        {"rating that is no number", {"M1"}, ZTNotification::UpdateRating, [](auto&) { return Value("4"); }, {}},
        {"snapshot poster", {"M4"}, ZTNotification::UpdatePosterImage, [](auto&) { return Value(); }, {}},
        {"trailer registration of other movies", {"M1"}, ZTNotification::RegisteredTrailerItem,
         [](auto&) { return Value::array({"M3", "M4", "nobody", Value(7)}); },
         {{"M3", {"MovieTrailer"}}, {"M4", {"MovieTrailer"}}}},
        {"trailer registration without movies", {"M1"}, ZTNotification::RegisteredTrailerItem,
         [](auto&) { return Value(); }, {}},
        {"playlist tick", {"M1"}, ZTNotification::UpdatePlaylistItem, [](auto&) { return Value(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every movie last changed long ago, so a change now shows in the file.
        for (const char* id : {"M1", "M2", "M3", "M4"})
            record(id).set("DateModified", Value(QDateTime(QDate(2021, 2, 1), QTime(9, 30))));
        ASSERT_TRUE(ds->saveLibrary());
        const Value before = saved().deepCopy();
        const QVector<int> rows = rowsOf(c.selection);
        pane->grid()->setSelectionIndexes(rows, false);
        // One second back, so a date stored with less precision than the clock still compares no
        // earlier than start.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
        post(c.name, c.object(*this));
        const Value after = saved();
        const std::map<QString, Keys> changed = changedKeys(before, after);
        for (int i = 1; i <= 4; ++i) {
            const QString id = QStringLiteral("M%1").arg(i);
            const auto expected = c.changed.find(id);
            // Movies not named in the case must show no changed key at all.
            EXPECT_EQ(joined(changed.at(id)), joined(expected == c.changed.end() ? Keys() : expected->second))
                << id.toStdString();
            if (changed.at(id).count(QStringLiteral("DateModified")))
                EXPECT_GE(after["MasterList"][id]["DateModified"].toDate(), start);
            // "artwork" is used to hand over a picture and must never reach the saved file.
            EXPECT_FALSE(after["MasterList"][id].contains(QStringLiteral("artwork")));
        }
        // The rows show the saved values, and the selection is what it was (the single-movie
        // announcements act on the first selected movie and select it alone).
        const bool single = QByteArray(c.name) == ZTNotification::UpdateRating ||
                            QByteArray(c.name) == ZTNotification::UpdatePosterImage;
        EXPECT_EQ(pane->grid()->selectionIndexes(), single ? QVector<int>{rows.first()} : rows);
        for (int r = 0; r < 4; ++r) {
            const ZTItem shown = pane->model()->item(r);
            // Each row's year matches the saved year, so the rows show what was written.
            EXPECT_EQ(Value(shown.year()), after["MasterList"][shown.itemID()]["Year"]);
        }
    }
    // Every poster handed over was copied and then removed from Temp.
    EXPECT_EQ(bytes(posterOf("M1")), bytes(posterOf("M3")));
    EXPECT_FALSE(QFile::exists(QDir(ZTDefaultTempFolder()).filePath("cover.png")));
    // An out-of-range rating is stored as the most stars.
    EXPECT_EQ(saved()["MasterList"]["M1"]["Rating"].toInt(), 5);
}

// One cover reaches every selected movie, including one whose poster is missing. Unselected movies
// keep their picture and version. A snapshot bumps only the version.
TEST_F(ItemsNotificationsTest, PostersHandedOverReachEveryMovieWithANewPictureVersion)
{
    const QByteArray grey = bytes(posterOf("M1"));
    // Several movies: one picture copied to each, the hand-over file removed once.
    pane->grid()->setSelectionIndexes(rowsOf({"M1", "M2", "M4"}), false);
    // Removed after the grey bytes were taken from M1, so the copy has to create M4's poster file.
    QFile::remove(posterOf("M4"));  // a missing poster is made
    const unsigned v1 = versionOf("M1"), v3 = versionOf("M3");
    const QString cover = handedOver();
    const QByteArray red = bytes(cover);
    post(ZTNotification::UpdateSelectedItems, Value::dict({{"artwork", cover}}));
    for (const char* id : {"M1", "M2", "M4"}) {
        EXPECT_EQ(bytes(posterOf(id)), red) << id;
        EXPECT_TRUE(record(id)["hasArtCover"].toBool()) << id;
    }
    EXPECT_EQ(bytes(posterOf("M3")), grey);
    EXPECT_FALSE(QFile::exists(cover));
    EXPECT_EQ(versionOf("M1"), v1 + 1);
    EXPECT_EQ(versionOf("M3"), v3);
    // The grid's model exposes the same version through its role, so the view sees the reload.
    EXPECT_EQ(pane->grid()->model()->index(rowOf("M1"), 0).data(int(ImageBrowserRole::ImageVersion)).toUInt(), v1 + 1);

    // A snapshot written over the poster: a new version of the same path, no record change.
    pane->grid()->setSelectionIndexes(rowsOf({"M3"}), false);
    const unsigned before = versionOf("M3");
    post(ZTNotification::UpdatePosterImage);
    EXPECT_EQ(versionOf("M3"), before + 1);
}

// Copies that cannot succeed leave the grey poster, the cover mark and the version unchanged. This
// holds both for the several-movie announcement and for a saved record.
TEST_F(ItemsNotificationsTest, AFailedPosterCopyKeepsTheOldPosterAndNoCoverMark)
{
    const QByteArray grey = bytes(posterOf("M1"));
    const QString temp = ZTDefaultTempFolder();
    const struct {
        const char* what;
        std::function<QString()> make;
    } cases[] = {
        {"a folder", [&] {
             // A folder with a picture name, so only its type rules it out.
             QDir().mkpath(temp + "/folder.png");
             return temp + "/folder.png";
         }},
        {"a file too large to be a picture", [&] {
             QFile big(temp + "/huge.png");
             big.open(QIODevice::WriteOnly);
             // 200 × 1024 × 1024 = 209715200 bytes.
             big.resize(200LL * 1024 * 1024);  // sparse: no disk space used
             return big.fileName();
         }},
        {"a file that is gone", [&] { return temp + "/gone.png"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // true hands the path over in the announcement's dictionary; false puts it in the record's
        // "artwork" key before a save.
        for (bool several : {true, false}) {
            pane->grid()->setSelectionIndexes(rowsOf({"M1"}), false);
            const unsigned version = versionOf("M1");
            const QString artwork = c.make();
            if (several) {
                post(ZTNotification::UpdateSelectedItems, Value::dict({{"artwork", artwork}}));
            } else {
                record("M1").set("artwork", Value(artwork));
                post(ZTNotification::UpdateSavedItem);
                // The key is cleared from the record even though the copy failed.
                EXPECT_FALSE(record("M1").contains("artwork"));
            }
            EXPECT_EQ(bytes(posterOf("M1")), grey);
            EXPECT_FALSE(saved()["MasterList"]["M1"]["hasArtCover"].toBool());
            EXPECT_EQ(versionOf("M1"), version);
            // Nothing but the poster itself is left beside it.
            EXPECT_EQ(QDir(QFileInfo(posterOf("M1")).path()).entryList(QDir::Files), QStringList({"poster.png"}));
        }
    }
}

// A record whose thumbnail names a file outside the library's own folder (a damaged or
// hand-edited library) never has that file written over by a poster hand-over.
TEST_F(ItemsNotificationsTest, APosterIsNeverWrittenOverAFileOutsideTheLibrary)
{
    // A blue picture in the user's Pictures folder that a record's thumbnail is then pointed at.
    QDir().mkpath(home.file("Pictures"));
    const QString mine = home.file("Pictures/holiday.png");
    writePicture(mine, Qt::blue);
    const QByteArray blue = bytes(mine);
    // The second form starts with the library folder's path but climbs out with "..", so it names
    // the same blue file.
    for (const QString& thumb : {mine, ZTArchiveDataPath() + "/" + QDir(ZTArchiveDataPath()).relativeFilePath(mine)}) {
        SCOPED_TRACE(thumb.toStdString());
        for (bool several : {true, false}) {
            pane->grid()->setSelectionIndexes(rowsOf({"M1"}), false);
            record("M1").set("ThumbPath", Value(thumb));
            const QString cover = handedOver();
            if (several) {
                post(ZTNotification::UpdateSelectedItems, Value::dict({{"artwork", cover}}));
            } else {
                record("M1").set("artwork", Value(cover));
                post(ZTNotification::UpdateSavedItem);
            }
            EXPECT_EQ(bytes(mine), blue);
            EXPECT_FALSE(record("M1")["hasArtCover"].toBool());
            // Removed so the next pass begins without a leftover cover.
            QFile::remove(cover);
        }
    }
}

// After a saved item's picture is copied, the source is removed only when it really lies in Temp
// or Cache. Links and ".." paths that lead to the user's files leave those files in place.
TEST_F(ItemsNotificationsTest, OnlyTheProgramsScratchFilesAreRemovedAfterTheCopy)
{
    QDir().mkpath(ZTDefaultImageCacheFolder());
    QDir().mkpath(home.file("Pictures"));
    const QString temp = ZTDefaultTempFolder();
    const struct {
        const char* what;
        QString path;       // named by the record's "artwork"
        QString link;       // made a link to `path` and handed over instead, when set
        bool removed;
    } cases[] = {
        {"in Temp", temp + "/a.png", {}, true},
        {"in Cache", ZTDefaultImageCacheFolder() + "/b.png", {}, true},
        {"the user's own picture", home.file("Pictures/mine.png"), {}, false},
        {"out of Temp by ..", home.file("Pictures/up.png"), {}, false},
        {"a link in Temp to the user's picture", home.file("Pictures/linked.png"), temp + "/link.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writePicture(c.path, Qt::blue);
        const QByteArray blue = bytes(c.path);
        QString named = c.path;
        // The named path starts with Temp but resolves to the user's picture.
        if (QByteArray(c.what) == "out of Temp by ..")
            named = temp + QLatin1Char('/') + QDir(temp).relativeFilePath(c.path);
        if (!c.link.isEmpty()) {
            // Makes c.link a link to the user's picture and hands the link over instead.
            ASSERT_TRUE(QFile::link(c.path, c.link));
            named = c.link;
        }
        ASSERT_TRUE(QFileInfo::exists(named));
        pane->grid()->setSelectionIndexes(rowsOf({"M2"}), false);
        record("M2").set("artwork", Value(named));
        // Rewritten grey each pass, so a blue poster proves this pass's copy.
        writePicture(posterOf("M2"), Qt::gray);
        post(ZTNotification::UpdateSavedItem);
        EXPECT_EQ(bytes(posterOf("M2")), blue);  // copied from anywhere
        EXPECT_EQ(QFileInfo::exists(c.path), !c.removed);
        if (!c.link.isEmpty())
            EXPECT_FALSE(QFileInfo(c.link).isSymLink());  // the link itself went
    }
    // The same through a Temp folder that is itself a link to the user's pictures.
    QDir(temp).removeRecursively();
    ASSERT_TRUE(QFile::link(home.file("Pictures"), temp));
    const QString mine = home.file("Pictures/mine.png");
    pane->grid()->setSelectionIndexes(rowsOf({"M1", "M2"}), false);
    post(ZTNotification::UpdateSelectedItems, Value::dict({{"artwork", temp + "/mine.png"}}));
    EXPECT_TRUE(QFile::exists(mine));
    EXPECT_EQ(bytes(posterOf("M1")), bytes(mine));
}

// Dropping movies on a trailer marks the dropped movies as trailers, not the selected one.
// Dropping them again on another trailer raises one alert.
TEST_F(ItemsNotificationsTest, ADropOnATrailerRegistersTheDroppedMoviesNotTheSelection)
{
    pane->grid()->setSelectionIndexes(rowsOf({"M4"}), false);
    // The source list's drag check clears the pane's selection first.
    pane->stopEditing();
    BrowserDataSource::Drop drop;
    drop.kind = BrowserDataSource::DragKind::Media;
    drop.target = ds->nodeWithID(QStringLiteral("T2"));
    // The dragged records are M1 and M3 in project P.
    drop.media = Value::array({Value::dict({{"ID", "M1"}, {"PID", "P"}, {"Type", 0}}),
                               Value::dict({{"ID", "M3"}, {"PID", "P"}, {"Type", 0}})});
    ASSERT_TRUE(ds->acceptDrop(drop));
    QApplication::processEvents();
    for (const char* id : {"M1", "M3"})
        EXPECT_TRUE(saved()["MasterList"][id]["MovieTrailer"].toBool()) << id;
    EXPECT_FALSE(saved()["MasterList"]["M4"]["MovieTrailer"].toBool());
    // The selection stays empty after the drop.
    EXPECT_TRUE(pane->grid()->selectionIndexes().isEmpty());
    // Registered now, they are refused by the next trailer like M2.
    int alerts = 0;
    // Counts alerts instead of showing a window.
    ds->hooks().showAlertWindowLater = [&alerts] { ++alerts; };
    drop.target = ds->nodeWithID(QStringLiteral("T1"));
    ASSERT_TRUE(ds->acceptDrop(drop));
    // One alert for the whole refused drop.
    EXPECT_EQ(alerts, 1);
}

// A list change refills the pop-ups in place. A rename rebuilds the view, and the rebuilt pop-ups
// still write to every selected movie. The item menu's studio list follows too.
TEST_F(ItemsNotificationsTest, ChangedListsRefillTheSeveralMoviePopupsAndTheItemMenu)
{
    pane->grid()->setSelectionIndexes(rowsOf({"M1", "M2"}), false);
    QWidget* view = pane->currentWorkspaceView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->objectName(), QStringLiteral("multipleSelectionView"));
    auto* studio = view->findChild<QComboBox*>(QStringLiteral("multipleSelectionStudioPopupBtn"));
    auto* genre = view->findChild<QComboBox*>(QStringLiteral("multipleSelectionGenrePopupBtn"));
    ASSERT_NE(studio, nullptr);
    ASSERT_NE(genre, nullptr);
    // The placeholder and "Old".
    EXPECT_EQ(studio->count(), 2);
    // Moved off the placeholder, so the refill's return to index 0 can be seen.
    studio->setCurrentIndex(1);

    auto texts = [](QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out.join(QLatin1Char('|')).toStdString();
    };
    // A name appended: the pop-ups shown are refilled in place.
    ASSERT_TRUE(MetadataLists::shared().append(MetadataLists::List::Studio, QStringLiteral("New & Co")));
    QApplication::processEvents();
    ASSERT_EQ(pane->currentWorkspaceView(), view);
    EXPECT_EQ(texts(studio), "-------|Old|New & Co");
    EXPECT_EQ(studio->currentIndex(), 0);
    // A rename rewrites the records as well, and the view is made again from them.
    ASSERT_TRUE(MetadataLists::shared().rename(MetadataLists::List::Genre, 0, QStringLiteral("Noir")));
    QApplication::processEvents();
    // Fetched again because the rename rebuilds the view, so the earlier pointers may no longer
    // belong to it.
    view = pane->currentWorkspaceView();
    ASSERT_NE(view, nullptr);
    genre = view->findChild<QComboBox*>(QStringLiteral("multipleSelectionGenrePopupBtn"));
    studio = view->findChild<QComboBox*>(QStringLiteral("multipleSelectionStudioPopupBtn"));
    ASSERT_NE(genre, nullptr);
    ASSERT_NE(studio, nullptr);
    EXPECT_EQ(texts(genre), "-------|Noir");
    // The refilled pop-ups still set their value on every selected movie.
    emit studio->activated(2);
    for (const char* id : {"M1", "M2"})
        EXPECT_EQ(saved()["MasterList"][id]["Studio"].toString(), QStringLiteral("New & Co")) << id;
    // The item menu's studio list follows as well.
    QAction* entry = pane->itemMenuEntry(ItemsDataSource::StudioEntry);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->menu(), nullptr);
    QStringList menuStudios;
    for (QAction* a : entry->menu()->actions())
        menuStudios << a->data().toString();
    EXPECT_EQ(menuStudios, QStringList({"Old", "New & Co"}));
}
