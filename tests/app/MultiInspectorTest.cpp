// The inspector for several movies, reached from the main window: several movies
// selected in the content pane, Get Info from the item menu; the ticked fields are
// checked in the library file written to disk.
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "views/ImageBrowserView.h"
#include "app/content/InfoInspector.h"
#include "app/content/ItemsDataSource.h"
#include "library/MetadataLists.h"
#include "app/content/MultipleInfoInspector.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "controls/PopUpButton.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"
#include "utilities/ZTNotifications.h"
#include "controls/ZTProCheckboxButton.h"
#include "views/ZTScaleImageView.h"
#include "utilities/SettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A fixed modification date long past: a record that OK rewrote has a DateModified at or after the
// test's start, while a record left alone still equals this value.
const QDateTime kOld(QDate(2001, 1, 1), QTime(12, 0));

// Each test starts from a fresh library file holding three movies, M1 to M3, shown in the content
// pane as rows 0, 1 and 2 in that order. The row indexes in the tests rely on that order. Every
// UpdateSelectedItems post is also recorded in `posted`.
class MultiInspectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The controller and the shared lists are released before the library file is written, so
        // the controller obtained further down is made after the file exists.
        BrowserController::releaseDefaultController();
        MetadataLists::resetShared();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        // The archive folder must exist before the thumbnails are saved into it, because
        // QImage::save creates no folders.
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = ZTDefaultXML();
        Value master = Value::dict();
        const char* names[] = {"Alpha", "Bravo", "Charlie"};
        // With 1-based ids, i = 0 gives M1 "Alpha", i = 1 gives M2 "Bravo" and i = 2 gives M3
        // "Charlie".
        for (int i = 0; i < 3; ++i) {
            const QString id = QStringLiteral("M%1").arg(i + 1);
            // Each movie has a thumbnail of its own (a red picture), so a cover hand-over shows.
            const QString thumb = ZTArchiveDataPath() + QLatin1Char('/') + id + QStringLiteral(".png");
            // Tests later read pixel (1, 1) of an unselected movie's thumbnail and expect it to
            // still be this red.
            QImage red(4, 4, QImage::Format_RGB32);
            red.fill(Qt::red);
            red.save(thumb);
            // All three records share Director and Genre, and none has Studio, Rated or Kind. So
            // on opening, the genre pop-up shows "Drama" and those three pop-ups show "-------".
            master.set(id, Value::dict({{"ID", Value(id)},
                                        {"Name", Value(names[i])},
                                        {"Director", Value("Old Director")},
                                        {"Genre", Value("Drama")},
                                        {"ThumbPath", Value(thumb)},
                                        {"DateModified", Value(kOld)}}));
        }
        // Damaged values in the third record: text where a number and a date belong.
        master["M3"].set("Rating", Value("five"));
        // The OK test expects these two text values to survive a save untouched.
        master["M3"].set("ReleasedDate", Value("yesterday"));
        lib.set("MasterList", master);
        // savedRecord reads this same file back, so the tests check what was saved to disk, not
        // what is held in memory.
        Plist::writeFile(ZTCurrentWorkingPath(), lib);
        browser = BrowserController::defaultController();
        browser->window()->resize(1100, 700);
        browser->window()->show();
        pane = browser->itemsDataSource();
        ASSERT_NE(pane, nullptr);
        browser->dataSource()->selectItem(browser->dataSource()->addRootItem(NodeType::Project));
        const Value live = browser->dataSource()->libraryDictionary().value("MasterList");
        // Rows 0, 1 and 2 are M1, M2 and M3, taken from the library as the controller loaded it.
        pane->setItemArray({ZTItem(live.value("M1")), ZTItem(live.value("M2")), ZTItem(live.value("M3"))});
        // Each post appends its object. The tests read that object as a dictionary of the keys
        // that OK applied.
        NotificationCenter::defaultCenter().addObserver(&observer, ZTNotification::UpdateSelectedItems,
                                                        [this](const Notification& n) { posted << n.object; });
    }
    void TearDown() override
    {
        // The observer is removed first, so its lambda, which captures `this`, cannot run once the
        // fixture is gone.
        NotificationCenter::defaultCenter().removeObserver(&observer);
        delete MultipleInfoInspector::existingController();
        delete InfoInspector::existingController();
        // The hook is shared across tests, and one test sets a lambda that captures locals by
        // reference. It is cleared here so no later test calls it.
        MultipleInfoInspector::lookupHook() = nullptr;
        BrowserController::releaseDefaultController();
        MetadataLists::resetShared();
    }
    // Rows selected in the grid, then Get Info from the item menu, as the user does.
    MultipleInfoInspector* open(const QVector<int>& rows)
    {
        pane->grid()->setSelectionIndexes(rows, false);
        pane->itemMenuEntry(ItemsDataSource::GetInfoEntry)->trigger();
        // This is null when the selection opened something else, for example the one-movie
        // inspector for a single row. Callers assert on it right after.
        MultipleInfoInspector* in = MultipleInfoInspector::existingController();
        EXPECT_NE(in, nullptr);
        return in;
    }
    Value savedRecord(const QString& id) const
    {
        return Plist::readFile(ZTCurrentWorkingPath()).value.value("MasterList").value(id);
    }
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened yields an empty array rather than a failure.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempHome home;
    BrowserController* browser = nullptr;
    ItemsDataSource* pane = nullptr;
    QList<Value> posted;
    QObject observer;
};

}  // namespace

TEST_F(MultiInspectorTest, GetInfoOnSeveralMoviesOpensItWithNoChangeEverywhere)
{
    // Rows 0 and 2 are M1 and M3.
    MultipleInfoInspector* in = open({0, 2});
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->isVisible());
    EXPECT_EQ(InfoInspector::existingController(), nullptr);
    EXPECT_EQ(in->windowTitle(), ZTLocalizedString("MultipleItemInfo"));
    // The count is one more than the list, for the "-------" entry; that entry sits at index 0, as
    // the OK test relies on.
    EXPECT_EQ(in->popUp("genre")->numberOfItems(), MetadataLists::shared().genres().size() + 1);
    EXPECT_EQ(in->popUp("rated")->numberOfItems(), ZTDefaultRatedList().size() + 1);
    // The genre both movies have is shown; the fields they do not share show "-------".
    EXPECT_EQ(in->popUp("genre")->titleOfSelectedItem(), "Drama");
    for (const char* key : {"studio", "rated", "kind"})
        EXPECT_EQ(in->popUp(key)->titleOfSelectedItem(), "-------") << key;
    for (const QString& key : MultipleInfoInspector::resultKeys())
        EXPECT_FALSE(in->checkBox(key)->isChecked()) << key.toStdString();
    in->button("Cancel")->click();
    // Mixed genres: dashes.
    browser->dataSource()->libraryDictionary()["MasterList"]["M2"].set("Genre", Value("Comedy"));
    in = open({0, 1, 2});
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->popUp("genre")->titleOfSelectedItem(), "-------");
    // One movie still opens the one-movie inspector.
    in->button("Cancel")->click();
    // A single row goes through the same menu entry but must open the one-movie inspector instead.
    pane->grid()->setSelectionIndexes({1}, false);
    pane->itemMenuEntry(ItemsDataSource::GetInfoEntry)->trigger();
    EXPECT_EQ(MultipleInfoInspector::existingController(), nullptr);
    EXPECT_NE(InfoInspector::existingController(), nullptr);
}

TEST_F(MultiInspectorTest, OkWritesOnlyTheTickedValuesIntoEverySelectedMovie)
{
    // The date is set one second back to leave slack, so a saved date rounded to whole seconds
    // still compares as at or after it.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    MultipleInfoInspector* in = open({0, 2});
    ASSERT_NE(in, nullptr);
    // Typing ticks a field's box, emptying it unticks it again.
    QTest::keyClicks(in->field("director"), "Jane Roe");
    EXPECT_TRUE(in->checkBox("director")->isChecked());
    QTest::keyClicks(in->field("comment"), "gone");
    // After typing, the field is emptied again, so its box must end unticked.
    in->field("comment")->clear();
    EXPECT_FALSE(in->checkBox("comment")->isChecked());
    // The ampersand and angle brackets must reach the file exactly as typed, as checked below.
    QTest::keyClicks(in->field("show"), "Night & Day <b>");
    in->synopsisView()->setPlainText("A story");
    EXPECT_TRUE(in->checkBox("synopsis")->isChecked());
    // Pop-ups tick nothing themselves; a ticked "-------" changes nothing.
    in->popUp("studio")->selectItemAtIndex(2);
    const QString studio = in->popUp("studio")->titleOfSelectedItem();
    EXPECT_FALSE(in->checkBox("studio")->isChecked());
    in->checkBox("studio")->setChecked(true);
    // Index 0 is "-------". Ticking it must leave Genre "Drama" and keep genre out of the post.
    in->popUp("genre")->selectItemAtIndex(0);
    in->checkBox("genre")->setChecked(true);
    // A ticked field that is unticked by the user is left out.
    QTest::keyClicks(in->field("producer"), "Nobody");
    in->checkBox("producer")->setChecked(false);
    in->button("OK")->click();
    EXPECT_EQ(MultipleInfoInspector::existingController(), nullptr);

    ASSERT_EQ(posted.size(), 1);
    // The four keys are director, show, synopsis and studio. Comment was emptied, producer was
    // unticked and genre was dashes.
    EXPECT_EQ(posted[0].keys().size(), 4);
    for (const char* id : {"M1", "M3"}) {
        const Value r = savedRecord(id);
        EXPECT_EQ(r.value("Director").toString(), "Jane Roe") << id;
        EXPECT_EQ(r.value("Show").toString(), "Night & Day <b>") << id;
        EXPECT_EQ(r.value("Synopsis").toString(), "A story") << id;
        EXPECT_EQ(r.value("Studio").toString(), studio) << id;
        EXPECT_EQ(r.value("Genre").toString(), "Drama") << id;
        EXPECT_FALSE(r.contains("Comment")) << id;
        EXPECT_FALSE(r.contains("Producer")) << id;
        // Only the selected movies get a fresh DateModified. M2 below keeps kOld.
        EXPECT_GE(r.value("DateModified").toDate(), before) << id;
    }
    // The damaged values of the third movie are left as they were.
    EXPECT_EQ(savedRecord("M3").value("Rating").toString(), "five");
    EXPECT_EQ(savedRecord("M3").value("ReleasedDate").toString(), "yesterday");
    // The movie not selected is untouched.
    const Value other = savedRecord("M2");
    EXPECT_EQ(other.value("Director").toString(), "Old Director");
    EXPECT_EQ(other.value("DateModified").toDate(), kOld);
    // The selection stays and shows the several-movie view.
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{0, 2}));
}

TEST_F(MultiInspectorTest, YearFieldKeepsDigitsOnly)
{
    // A case is typed first, then pasted at the end, with the text shown and the tick state
    // expected.
    struct Case {
        const char* typed;  // typed key by key
        const char* pasted; // then pasted at the end
        const char* shown;
        bool ticked;
    };
    // Non-digits are dropped: "19a" becomes "19", and "20" with "x0 1" pasted becomes "2001". A
    // lone "0" stays and is ticked, but "0a" and "00x" both end empty and unticked.
    const Case cases[] = {
        {"1995", "", "1995", true},  {"19a", "", "19", true},      {"a", "", "", false},
        {"0", "", "0", true},        {"0a", "", "", false},        {"", "19a5", "195", true},
        {"", "(1995)", "1995", true}, {"20", "x0 1", "2001", true}, {"", "abc", "", false},
        {"", "00x", "", false},
    };
    for (const Case& c : cases) {
        // Each case opens a fresh inspector on M1 and M2. OK closes it again, ticked or not.
        MultipleInfoInspector* in = open({0, 1});
        ASSERT_NE(in, nullptr);
        QLineEdit* year = in->field("year");
        QTest::keyClicks(year, QString::fromLatin1(c.typed));
        // QLineEdit::insert puts the text at the cursor, which keyClicks left at the end.
        year->insert(QString::fromLatin1(c.pasted));
        EXPECT_EQ(year->text(), QString::fromLatin1(c.shown)) << c.typed << " + " << c.pasted;
        EXPECT_EQ(in->checkBox("year")->isChecked(), c.ticked) << c.typed << " + " << c.pasted;
        // The list is cleared so each case sees only the post made by its own OK.
        posted.clear();
        in->button("OK")->click();
        if (c.ticked) {
            ASSERT_EQ(posted.size(), 1) << c.typed << " + " << c.pasted;
            EXPECT_EQ(posted[0].value("year").toString(), QString::fromLatin1(c.shown));
            // M2 is one of the two selected movies, so its saved Year must equal the shown text.
            EXPECT_EQ(savedRecord("M2").value("Year").toString(), QString::fromLatin1(c.shown));
        } else {
            EXPECT_TRUE(posted.isEmpty()) << c.typed << " + " << c.pasted;
        }
    }
    // The cases show leading zeros are accepted, while an empty string, a sign, a decimal point or
    // digits outside ASCII are all rejected.
    EXPECT_TRUE(MultipleInfoInspector::checkSignedNumber("0123"));
    for (const char* bad : {"", "-1", "+1", "1.5", "١٢"})
        EXPECT_FALSE(MultipleInfoInspector::checkSignedNumber(QString::fromUtf8(bad))) << bad;
}

TEST_F(MultiInspectorTest, CancelAndEmptyTicksChangeNothing)
{
    // The whole file is kept so it can be compared byte for byte: nothing in this test may rewrite
    // it.
    const QByteArray file = bytes(ZTCurrentWorkingPath());
    // Cancel with values typed and ticked.
    MultipleInfoInspector* in = open({0, 1, 2});
    ASSERT_NE(in, nullptr);
    QTest::keyClicks(in->field("director"), "Someone");
    // Index 1 is a real rating, ticked, so Cancel is tested with a value that OK would have
    // applied.
    in->popUp("rated")->selectItemAtIndex(1);
    in->checkBox("rated")->setChecked(true);
    in->button("Cancel")->click();
    EXPECT_EQ(MultipleInfoInspector::existingController(), nullptr);
    // OK with only "-------" and empty fields ticked.
    in = open({0, 1, 2});
    ASSERT_NE(in, nullptr);
    for (const char* key : {"studio", "kind", "synopsis", "copyright", "artwork"}) in->checkBox(key)->setChecked(true);
    in->button("OK")->click();
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(bytes(ZTCurrentWorkingPath()), file);
    EXPECT_EQ(savedRecord("M1").value("Director").toString(), "Old Director");
}

TEST_F(MultiInspectorTest, LookupFillsTicksAndItsCoverReplacesTheThumbnails)
{
    // M2 and M3 get the lookup, and M1 is kept as the unselected control.
    MultipleInfoInspector* in = open({1, 2});
    ASSERT_NE(in, nullptr);
    // The metadata file is kept so the test can show that a genre matching only but for case
    // leaves it unchanged.
    const QString metadataFile = bytes(MetadataLists::shared().path());
    // The lookup's cover handed over through Temp (a green picture).
    const QString cover = QDir(ZTDefaultTempFolder()).filePath("lookup.png");
    QImage green(16, 16, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(cover));
    // The hook stands in for the lookup. It captures `cover` by reference, which is why TearDown
    // clears it.
    MultipleInfoInspector::lookupHook() = [&] {
        return Value::dict({{"rating", Value("Not A Rating")},
                            {"genre", Value("drama")},
                            {"showName", Value("The Show")},
                            {"releasedDate", Value(QDateTime(QDate(1987, 6, 5), QTime(0, 0)))},
                            {"longDescription", Value("Long")},
                            {"title", Value("Ignored")},
                            {"artwork", Value(cover)}});
    };
    in->button("Lookup")->click();
    // A rating the list lacks: "-------", ticked, and OK adds no value for it.
    EXPECT_EQ(in->popUp("rated")->titleOfSelectedItem(), "-------");
    EXPECT_TRUE(in->checkBox("rated")->isChecked());
    // A genre equal but for case: the list's entry, the file unchanged.
    EXPECT_EQ(in->popUp("genre")->titleOfSelectedItem(), "Drama");
    EXPECT_EQ(QString(bytes(MetadataLists::shared().path())), metadataFile);
    EXPECT_EQ(in->field("show")->text(), "The Show");
    // The year comes from releasedDate: 5 June 1987 gives "1987".
    EXPECT_EQ(in->field("year")->text(), "1987");
    EXPECT_TRUE(in->checkBox("artwork")->isChecked());
    EXPECT_FALSE(in->imageView()->image().isNull());
    // The well holds the picture; the lookup's file in Temp is gone.
    EXPECT_FALSE(QFile::exists(cover));

    in->button("OK")->click();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_FALSE(posted[0].contains("rated"));
    EXPECT_EQ(posted[0].value("genre").toString(), "Drama");
    const QString handedOver = posted[0].value("artwork").toString();
    // OK hands the cover on as artwork.jpg in the Temp folder, and the file is deleted once
    // applied.
    EXPECT_TRUE(handedOver.endsWith("/Temp/artwork.jpg")) << handedOver.toStdString();
    // Applied and then removed.
    EXPECT_FALSE(QFile::exists(handedOver));
    for (const char* id : {"M2", "M3"}) {
        const Value r = savedRecord(id);
        EXPECT_EQ(r.value("Show").toString(), "The Show") << id;
        EXPECT_EQ(r.value("Year").toString(), "1987") << id;
        // The synopsis is filled from longDescription.
        EXPECT_EQ(r.value("Synopsis").toString(), "Long") << id;
        EXPECT_TRUE(r.value("hasArtCover").toBool()) << id;
        const QImage thumb(ZTArchiveDataPath() + "/" + QString::fromLatin1(id) + ".png");
        ASSERT_FALSE(thumb.isNull()) << id;
        // The thumbnail was red and is now the green cover. Thresholds are used rather than exact
        // colours, which leaves room for lossy encoding.
        EXPECT_GT(thumb.pixelColor(8, 8).green(), 200) << id;
        EXPECT_LT(thumb.pixelColor(8, 8).red(), 60) << id;
    }
    const QImage untouched(ZTArchiveDataPath() + "/M1.png");
    // M1 was not selected, so its red thumbnail and its record stay as they were.
    EXPECT_EQ(untouched.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_FALSE(savedRecord("M1").contains("hasArtCover"));
}

TEST_F(MultiInspectorTest, LookupGenreNotInTheListIsAppendedAndAnnounced)
{
    MultipleInfoInspector* in = open({0, 1});
    ASSERT_NE(in, nullptr);
    int announced = 0;
    // This counts UpdateMetadata posts, expected once, when the new genre is added to the list.
    NotificationCenter::defaultCenter().addObserver(&observer, ZTNotification::UpdateMetadata,
                                                    [&](const Notification&) { ++announced; });
    // A cover path that does not exist: the box is ticked, the well stays empty, OK
    // posts no artwork.
    MultipleInfoInspector::lookupHook() = [] {
        // "Zydeco" is not in the genre list, and the cover path points to no file.
        return Value::dict({{"genre", Value("Zydeco")}, {"artwork", Value("/nonexistent/cover.jpg")}});
    };
    in->button("Lookup")->click();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(in->popUp("genre")->titleOfSelectedItem(), "Zydeco");
    const Value onDisk = Plist::readFile(MetadataLists::shared().path()).value;
    // The new genre is written to the metadata file on disk, not just added to the pop-up.
    EXPECT_TRUE(onDisk.value("genre").toStringList().contains("Zydeco"));
    EXPECT_TRUE(in->checkBox("artwork")->isChecked());
    EXPECT_TRUE(in->imageView()->image().isNull());
    in->button("OK")->click();
    ASSERT_EQ(posted.size(), 1);
    // Only genre is posted. Artwork is ticked but the well is empty, so it is left out.
    EXPECT_EQ(posted[0].keys(), QStringList{"genre"});
    EXPECT_EQ(savedRecord("M1").value("Genre").toString(), "Zydeco");
}

TEST_F(MultiInspectorTest, PictureDroppedOnTheWellTicksItsBoxAndBecomesTheThumbnails)
{
    MultipleInfoInspector* in = open({0, 1});
    ASSERT_NE(in, nullptr);
    // Replacing a picture in the well is confirmed at once, so a drop never waits on a question.
    in->imageView()->setReplaceConfirmation([] { return true; });
    // An enter event is sent before the drop, as a real drag would send them.
    auto drop = [&](const QString& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at = in->imageView()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(in->imageView(), &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(in->imageView(), &dropped);
    };
    const QString blue = home.file("blue.png");
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(blue));
    // The file has a .jpg name but holds text, so it cannot be read as a picture.
    const QString broken = home.file("broken.jpg");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();

    // An unreadable picture leaves the well empty and the box unticked.
    drop(broken);
    EXPECT_TRUE(in->imageView()->image().isNull());
    EXPECT_FALSE(in->checkBox("artwork")->isChecked());
    drop(blue);
    EXPECT_FALSE(in->imageView()->image().isNull());
    EXPECT_TRUE(in->checkBox("artwork")->isChecked());
    in->button("OK")->click();
    ASSERT_EQ(posted.size(), 1);
    for (const char* id : {"M1", "M2"}) {
        const QImage thumb(ZTArchiveDataPath() + "/" + QString::fromLatin1(id) + ".png");
        ASSERT_FALSE(thumb.isNull()) << id;
        EXPECT_GT(thumb.pixelColor(5, 5).blue(), 200) << id;
        EXPECT_TRUE(savedRecord(id).value("hasArtCover").toBool()) << id;
    }
    // M3 was not selected, so its thumbnail stays red.
    EXPECT_EQ(QImage(ZTArchiveDataPath() + "/M3.png").pixelColor(1, 1), QColor(Qt::red));
    // The source picture is the user's: never deleted.
    EXPECT_TRUE(QFile::exists(blue));
}

TEST(MultiInspectorValues, APopUpShowsAValueOnlyWhenEveryMovieHasIt)
{
    // A null argument leaves that key out of the record entirely.
    auto rec = [](const char* studio, const char* genre, const char* rated = nullptr) {
        Value r = Value::dict();
        if (studio) r.set("Studio", Value(studio));
        if (genre) r.set("Genre", Value(genre));
        if (rated) r.set("Rated", Value(rated));
        return r;
    };
    // Result keys are lower case while stored keys are capitalised. No records give an empty
    // result, a value missing from one record drops the key, a case difference drops it, and empty
    // or "-------" values are never shown as shared.
    const struct {
        QList<Value> records;
        Value shared;
    } cases[] = {
        {{}, Value::dict()},
        {{rec("Ghibli", "Drama"), rec("Ghibli", "Drama")}, Value::dict({{"studio", Value("Ghibli")}, {"genre", Value("Drama")}})},
        {{rec("Ghibli", "Drama"), rec("Pixar", "Drama"), rec(nullptr, "Drama")}, Value::dict({{"genre", Value("Drama")}})},
        {{rec(nullptr, "Drama"), rec(nullptr, "drama")}, Value::dict()},  // as stored: the case differs
        {{rec(nullptr, nullptr, "PG"), rec(nullptr, nullptr, "PG")}, Value::dict({{"rated", Value("PG")}})},
        {{rec("", "-------"), rec("", "-------")}, Value::dict()},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(MultipleInfoInspector::sharedPopUpValues(cases[i].records), cases[i].shared) << "case " << i;
}
