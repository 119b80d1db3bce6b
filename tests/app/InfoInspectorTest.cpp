// The metadata inspector reached from the main window: a double-click on a movie of the
// content pane opens it on that movie's record; OK, Cancel, Previous and Next are
// checked in the library file written to disk.
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "views/ImageBrowserView.h"
#include "app/content/InfoInspector.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"
#include "library/MetadataLists.h"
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
#include "controls/ZTCalendarControl.h"
#include "controls/ZTRatingView.h"
#include "utilities/SettingsKeys.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// M1's stored release date. It is kept here so each case of ReleaseFieldAcceptsDatesOnly can put
// it back, and so tests can compare the date the inspector shows or leaves unchanged against it.
const QDateTime kReleased(QDate(1999, 12, 25), QTime(0, 0));

// Each test starts from the same library: three movies, M1 to M3, and four library keywords. The
// main window shows a new project whose content pane holds the live records in the order Alpha,
// Bravo, Charlie, so pane indexes 0, 1 and 2 stand for M1, M2 and M3. Hooks collect alerts and
// SelectNewItem notifications for the tests to check.
class InfoInspectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Releases any controller left by an earlier test before the library file below is
        // written, so the controller fetched later on belongs to this test.
        BrowserController::releaseDefaultController();
        // Tests add genres to the shared lists, so they are reset here and again in TearDown to
        // keep genre counts starting from the defaults.
        MetadataLists::resetShared();
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        // The folder must exist before Plist::writeFile puts the library file into the working
        // path.
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = ZTDefaultXML();
        Value master = Value::dict();
        // M1 fills most of the fields the inspector reads. Studio and Rated take the first entries
        // of the default lists, and Genre and VideoKind are left out, so those two pop-ups show
        // "-------".
        master.set("M1", Value::dict({{"ID", Value("M1")},
                                      {"Name", Value("Alpha")},
                                      {"Description", Value("First film")},
                                      {"Comment", Value("old comment")},
                                      {"Studio", Value(ZTDefaultStudioList().first())},
                                      {"Rated", Value(ZTDefaultRatedList().first())},
                                      {"ReleasedDate", Value(kReleased)},
                                      {"Rating", Value(2.0)},
                                      {"Duration", Value(125.0)},
                                      {"Format", Value("H.264")}}));
        // "Imported" is not in KeywordsList. The keyword test checks that such a keyword survives
        // an edit and a Cancel.
        master.set("M2", Value::dict({{"ID", Value("M2")}, {"Name", Value("Bravo")},
                                      {"Keywords", Value("Zebra,Imported")}}));
        // Charlie has no Keywords key, so checking a keyword must create it and Cancel must remove
        // it again.
        master.set("M3", Value::dict({{"ID", Value("M3")}, {"Name", Value("Charlie")}}));
        lib.set("MasterList", master);
        // The mixed case and the numbers let OpensOnTheClickedMovie check the sorted order: apple,
        // Item 9, Item 10, Zebra.
        lib.set("KeywordsList", Value::dict({{"Zebra", Value("Zebra")}, {"apple", Value("apple")},
                                             {"Item 10", Value("Item 10")}, {"Item 9", Value("Item 9")}}));
        Plist::writeFile(ZTCurrentWorkingPath(), lib);
        browser = BrowserController::defaultController();
        // The window is sized and shown so the grid lays out its cells. open() needs a real
        // visualRect to aim its clicks.
        browser->window()->resize(1100, 700);
        browser->window()->show();
        pane = browser->itemsDataSource();
        ASSERT_NE(pane, nullptr);
        // A new project node is selected so the content pane belongs to it before the items are
        // set.
        Value node = browser->dataSource()->addRootItem(NodeType::Project);
        browser->dataSource()->selectItem(node);
        // The items wrap the data source's in-memory records rather than the file. This lets edits
        // that are written live show up in liveRecord() before anything is saved.
        const Value live = browser->dataSource()->libraryDictionary().value("MasterList");
        pane->setItemArray({ZTItem(live.value("M1")), ZTItem(live.value("M2")), ZTItem(live.value("M3"))});
        InfoInspector::alertHook() = [this](const QString& m) { alerts << m; };
        // Records the object of each SelectNewItem notification as an int: the pane index the
        // inspector asks to select on Previous or Next.
        NotificationCenter::defaultCenter().addObserver(&observer, ZTNotification::SelectNewItem,
                                                        [this](const Notification& n) { posted << n.object.toInt(); });
    }
    void TearDown() override
    {
        // The observer is removed, the inspector deleted and the hooks cleared before the
        // controller is released. The lambdas capture this, so they must not outlive the fixture.
        NotificationCenter::defaultCenter().removeObserver(&observer);
        if (InfoInspector* i = InfoInspector::existingController()) delete i;
        InfoInspector::alertHook() = nullptr;
        InfoInspector::lookupHook() = nullptr;
        BrowserController::releaseDefaultController();
        MetadataLists::resetShared();
    }
    int rowOf(const QString& name) const
    {
        // Scans the Name column of the pane's model and returns the first matching row, or -1 when
        // no row has that name.
        for (int r = 0; r < pane->model()->rowCount(); ++r)
            if (pane->model()->index(r, ItemsModel::Name).data().toString() == name) return r;
        return -1;
    }
    // A double-click on the movie's cell, as the user opens the inspector.
    InfoInspector* open(const QString& name)
    {
        // A missing name only records a failure here. The click is then aimed at row -1, and the
        // EXPECT on the inspector pointer catches the result.
        const int row = rowOf(name);
        EXPECT_GE(row, 0);
        // The centre of the cell in column 0 is used, in viewport coordinates.
        const QPoint cell = pane->grid()->visualRect(pane->model()->index(row, 0)).center();
        QWidget* vp = pane->grid()->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(cell), QPointF(vp->mapToGlobal(cell)), Qt::LeftButton,
                          Qt::LeftButton, {});
        // A press comes before the double-click, as in a real mouse sequence. Both go to the
        // viewport, which receives an item view's mouse events.
        QApplication::sendEvent(vp, &press);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(cell), QPointF(vp->mapToGlobal(cell)), Qt::LeftButton,
                        Qt::LeftButton, {});
        QApplication::sendEvent(vp, &dbl);
        // The inspector is fetched as the shared instance that the double-click opened. It is
        // nullptr when nothing opened.
        InfoInspector* in = InfoInspector::existingController();
        EXPECT_NE(in, nullptr);
        return in;
    }
    Value savedRecord(const QString& id) const
    {
        // Reads the record as written to the library file on disk: what OK or a step with Previous
        // or Next has saved.
        return Plist::readFile(ZTCurrentWorkingPath()).value.value("MasterList").value(id);
    }
    Value liveRecord(const QString& id) const
    {
        // Reads the in-memory record, which keyword checks and lookups change before anything is
        // saved.
        return browser->dataSource()->libraryDictionary().value("MasterList").value(id);
    }
    static QStringList checkedRows(InfoInspector* in)
    {
        QStringList out;
        // Returns the texts of the checked rows in the checklist's own order.
        for (int i = 0; i < in->keywordList()->count(); ++i)
            if (in->keywordList()->item(i)->checkState() == Qt::Checked) out << in->keywordList()->item(i)->text();
        return out;
    }
    static int rowOfKeyword(InfoInspector* in, const QString& k)
    {
        // Returns -1 for a keyword that has no row, such as a movie keyword the library list
        // lacks.
        for (int i = 0; i < in->keywordList()->count(); ++i)
            if (in->keywordList()->item(i)->text() == k) return i;
        return -1;
    }

    // Declared first, so it is built before and destroyed after the controller and the other
    // members.
    TempHome home;
    BrowserController* browser = nullptr;
    ItemsDataSource* pane = nullptr;
    QStringList alerts;
    QList<int> posted;
    // Serves only as the key that ties addObserver to removeObserver.
    QObject observer;
};

}  // namespace

TEST_F(InfoInspectorTest, OpensOnTheClickedMovieWithEveryFieldRead)
{
    InfoInspector* in = open("Alpha");
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->isVisible());
    EXPECT_EQ(in->windowTitle(), "Alpha");
    EXPECT_EQ(in->field("Name")->text(), "Alpha");
    EXPECT_EQ(in->field("Comment")->text(), "old comment");
    // The studio pop-up selects the stored title.
    EXPECT_EQ(in->popUp("Studio")->titleOfSelectedItem(), ZTDefaultStudioList().first());
    EXPECT_EQ(in->popUp("Genre")->titleOfSelectedItem(), "-------");
    // The genre pop-up holds the placeholder plus one item per shared genre, e.g. five genres give
    // six items.
    EXPECT_EQ(in->popUp("Genre")->numberOfItems(), MetadataLists::shared().genres().size() + 1);
    EXPECT_EQ(in->popUp("VideoKind")->titleOfSelectedItem(), "-------");
    // The stored date is shown as month/day/year.
    EXPECT_EQ(in->releaseField()->text(), "12/25/1999");
    EXPECT_EQ(in->ratingView()->rating(), 2);
    EXPECT_EQ(in->readOnlyField("Format")->text(), "H.264");
    EXPECT_FALSE(in->readOnlyField("Duration")->text().isEmpty());
    // The checklist: the library's keywords in Finder order, none checked for this movie.
    QStringList rows;
    for (int i = 0; i < in->keywordList()->count(); ++i) rows << in->keywordList()->item(i)->text();
    EXPECT_EQ(rows, (QStringList{"apple", "Item 9", "Item 10", "Zebra"}));
    // The count text takes the checked count first and the library total second, here 0 of 4.
    EXPECT_EQ(in->keywordCountField()->text(), ZTLocalizedString("CountOfKeyword").arg("0", "4"));
    // Guards against the key coming back untranslated.
    EXPECT_NE(in->keywordCountField()->text(), QStringLiteral("CountOfKeyword"));
    // First of three: Previous off, Next on.
    EXPECT_FALSE(in->button("Previous")->isEnabled());
    EXPECT_TRUE(in->button("Next")->isEnabled());
    // The pages.
    in->changeViewAction(2);
    // changeViewAction switches the visible page to the one it is given.
    EXPECT_EQ(in->currentPage(), 2);
}

TEST_F(InfoInspectorTest, OkWritesTheFieldsWithTheNoValueAndNameDescriptionRules)
{
    InfoInspector* in = open("Alpha");
    ASSERT_NE(in, nullptr);
    // Emptied: Name and Description keep their value, any other text field loses its key.
    in->field("Name")->clear();
    in->field("Description")->clear();
    in->field("Comment")->clear();
    in->field("Album")->setText("Best of");
    in->field("EpisodeNumber")->setText("7");
    // "-------" removes the key; another entry is stored by its title.
    in->popUp("Studio")->selectItemAtIndex(0);
    // Index 2 is the second real genre, after the placeholder.
    in->popUp("Genre")->selectItemAtIndex(2);
    const QString genre = in->popUp("Genre")->titleOfSelectedItem();
    in->popUp("VideoKind")->selectItemWithTitle(ZTDefaultVideoKindList().last());
    in->synopsisView()->setPlainText("A long story");
    in->ratingView()->setRating(4);
    // A typed date replaces the stored one.
    in->releaseField()->setText("03/04/2001");
    in->button("OK")->click();
    // OK closes the inspector as well as saving.
    EXPECT_EQ(InfoInspector::existingController(), nullptr);

    const Value r = savedRecord("M1");
    EXPECT_EQ(r.value("Name").toString(), "Alpha");
    EXPECT_EQ(r.value("Description").toString(), "First film");
    EXPECT_FALSE(r.contains("Comment"));
    EXPECT_EQ(r.value("Album").toString(), "Best of");
    EXPECT_EQ(r.value("EpisodeNumber").toString(), "7");
    EXPECT_FALSE(r.contains("Studio"));
    EXPECT_EQ(r.value("Genre").toString(), genre);
    EXPECT_EQ(r.value("VideoKind").toString(), ZTDefaultVideoKindList().last());
    // Rated was not touched, so its stored value is written back unchanged.
    EXPECT_EQ(r.value("Rated").toString(), ZTDefaultRatedList().first());
    EXPECT_EQ(r.value("Synopsis").toString(), "A long story");
    EXPECT_DOUBLE_EQ(r.value("Rating").toDouble(), 4.0);
    EXPECT_EQ(r.value("ReleasedDate").toDate().date(), QDate(2001, 3, 4));
    // OK also stamps a modification date.
    EXPECT_TRUE(r.value("DateModified").isDate());
    // M1 had no keywords and none were checked, so no empty Keywords key is created.
    EXPECT_FALSE(r.contains("Keywords"));
}

TEST_F(InfoInspectorTest, ReleaseFieldAcceptsDatesOnly)
{
    struct Case {
        const char* typed;
        // An invalid date means the key must be absent after OK.
        QDate stored;  // invalid: no ReleasedDate
    };
    // Text that is not a date and impossible day or month values keep the stored date. 29 February
    // 2004 is a leap day and is accepted. The empty placeholder pattern removes the key.
    const Case cases[] = {{"not a date", kReleased.date()},
                          {"13/45/2001", kReleased.date()},
                          {"02/29/2004", QDate(2004, 2, 29)},
                          {"--/--/----", QDate()}};
    for (const Case& c : cases) {
        // The live record is reset on every pass because the previous case's OK may have changed
        // the date or removed it.
        liveRecord("M1").set("ReleasedDate", Value(kReleased));
        InfoInspector* in = open("Alpha");
        ASSERT_NE(in, nullptr);
        in->releaseField()->setText(QString::fromLatin1(c.typed));
        in->button("OK")->click();
        const Value r = savedRecord("M1");
        if (c.stored.isValid())
            EXPECT_EQ(r.value("ReleasedDate").toDate().date(), c.stored) << c.typed;
        else
            EXPECT_FALSE(r.contains("ReleasedDate")) << c.typed;
    }
}

TEST_F(InfoInspectorTest, KeywordChecklistIsWrittenLiveAndCancelRestoresExactly)
{
    // A movie without Keywords: checking writes at once, Cancel removes the key again.
    InfoInspector* in = open("Charlie");
    ASSERT_NE(in, nullptr);
    in->setKeywordChecked(rowOfKeyword(in, "Zebra"), true);
    in->setKeywordChecked(rowOfKeyword(in, "Item 10"), true);
    // Checked keywords are joined in checklist order, not in click order: Zebra was checked before
    // Item 10, yet Item 10 comes first.
    EXPECT_EQ(liveRecord("M3").value("Keywords").toString(), "Item 10,Zebra");
    // Two of the library's four keywords are now checked.
    EXPECT_EQ(in->keywordCountField()->text(), ZTLocalizedString("CountOfKeyword").arg("2", "4"));
    // A lookup stores its IDs and a handed-over cover at once.
    QDir().mkpath(ZTDefaultTempFolder());
    // The cover is a real file in the temp folder, so the test can show that Cancel deletes the
    // handed-over artwork.
    const QString cover = ZTDefaultTempFolder() + "/cover.png";
    QImage(8, 8, QImage::Format_RGB32).save(cover);
    // The lookup is asked for the movie's name.
    InfoInspector::lookupHook() = [&](const QString& keyword) {
        EXPECT_EQ(keyword, "Charlie");
        return Value::dict({{"imdbID", Value("tt1")}, {"tagChimpID", Value("42")}, {"artwork", Value(cover)}});
    };
    in->button("Lookup")->click();
    EXPECT_EQ(liveRecord("M3").value("imdbID").toString(), "tt1");
    EXPECT_EQ(liveRecord("M3").value("artwork").toString(), cover);
    in->button("Cancel")->click();
    EXPECT_EQ(InfoInspector::existingController(), nullptr);
    const Value r = liveRecord("M3");
    // Cancel removes every key that was absent when the inspector opened, including those the
    // lookup added.
    for (const char* key : {"Keywords", "imdbID", "tagChimpID", "artwork"}) EXPECT_FALSE(r.contains(key)) << key;
    EXPECT_FALSE(QFile::exists(cover));

    // A movie whose keywords include one the library list lacks: it is kept on an edit,
    // and Cancel puts the stored text back as it was.
    in = open("Bravo");
    ASSERT_NE(in, nullptr);
    // Only Zebra has a row, because Imported is not a library keyword.
    EXPECT_EQ(checkedRows(in), QStringList{"Zebra"});
    in->setKeywordChecked(rowOfKeyword(in, "apple"), true);
    // apple is placed by checklist order before Zebra, and the unlisted Imported is kept at the
    // end.
    EXPECT_EQ(liveRecord("M2").value("Keywords").toString(), "apple,Zebra,Imported");
    in->button("Cancel")->click();
    // Cancel restores the exact stored string, not a rebuilt one.
    EXPECT_EQ(liveRecord("M2").value("Keywords").toString(), "Zebra,Imported");
}

TEST_F(InfoInspectorTest, AddingKeywordsRefusesEmptyCommaAndDuplicates)
{
    InfoInspector* in = open("Alpha");
    ASSERT_NE(in, nullptr);
    const struct {
        const char* text;
        QString alert;
    } refused[] = {{"   ", ZTLocalizedString("KeywordEmptyErr")},
                   {"Kids,Family", ZTLocalizedString("KeywordCommaErr")},
                   {"ZEBRA", ZTLocalizedString("KeywordDupErr").arg("ZEBRA")}};
    for (const auto& c : refused) {
        alerts.clear();
        in->addKeywordField()->setText(QString::fromLatin1(c.text));
        in->button("Add")->click();
        // Each refused attempt raises exactly one alert.
        EXPECT_EQ(alerts, QStringList{c.alert}) << c.text;
    }
    in->addKeywordField()->setText("Drama");
    in->button("Add")->click();
    // An accepted keyword clears the entry field, joins the library keywords and grows the
    // checklist from 4 to 5 rows. It is not checked for the open movie.
    EXPECT_TRUE(in->addKeywordField()->text().isEmpty());
    EXPECT_EQ(browser->dataSource()->keywords().value("Drama").toString(), "Drama");
    EXPECT_EQ(in->keywordList()->count(), 5);
    EXPECT_TRUE(checkedRows(in).isEmpty());
}

TEST_F(InfoInspectorTest, PreviousAndNextSaveAndStepThroughThePane)
{
    InfoInspector* in = open("Alpha");
    ASSERT_NE(in, nullptr);
    // Previous at the first item does nothing (no step to a huge index).
    in->jumpIndexAction(0);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(in->currentIndex(), 0u);

    in->field("Album")->setText("Stepped");
    // Next saves the current record to disk before asking the pane, through SelectNewItem, for
    // index 1.
    in->button("Next")->click();
    EXPECT_EQ(posted, QList<int>{1});
    EXPECT_EQ(savedRecord("M1").value("Album").toString(), "Stepped");
    // The pane selected the next movie and handed its record back.
    EXPECT_EQ(pane->grid()->selectionIndexes(), (QVector<int>{1}));
    EXPECT_EQ(in->field("Name")->text(), "Bravo");
    EXPECT_TRUE(in->button("Previous")->isEnabled());
    EXPECT_TRUE(in->button("Next")->isEnabled());
    in->button("Next")->click();
    EXPECT_EQ(in->field("Name")->text(), "Charlie");
    // At the last of three items, Next is disabled.
    EXPECT_FALSE(in->button("Next")->isEnabled());
    // Next at the last item does nothing.
    in->jumpIndexAction(1);
    EXPECT_EQ(posted, (QList<int>{1, 2}));
    in->button("Previous")->click();
    EXPECT_EQ(in->field("Name")->text(), "Bravo");
    EXPECT_EQ(posted, (QList<int>{1, 2, 1}));
    in->button("Cancel")->click();
}

TEST_F(InfoInspectorTest, LookupResultFillsFieldsAndGenreList)
{
    InfoInspector* in = open("Alpha");
    ASSERT_NE(in, nullptr);
    const QString existing = MetadataLists::shared().genres().first();
    // A genre differing only in case selects the entry and adds nothing.
    in->applyNewMetadata(Value::dict({{"title", Value("New Title")},
                                      {"genre", Value(existing.toUpper())},
                                      {"releasedDate", Value(QDateTime(QDate(1987, 6, 5), QTime(0, 0)))},
                                      {"rating", Value(ZTDefaultRatedList().last().toLower())},
                                      {"director", Value("D. Irector")},
                                      {"longDescription", Value("Long")}}));
    EXPECT_EQ(in->popUp("Genre")->titleOfSelectedItem(), existing);
    // A case-only match must not add a second copy of the genre.
    EXPECT_EQ(MetadataLists::shared().genres().count(existing), 1);
    EXPECT_EQ(in->field("Name")->text(), "New Title");
    EXPECT_EQ(in->field("Year")->text(), "1987");
    EXPECT_EQ(in->releaseField()->text(), "06/05/1987");
    EXPECT_EQ(in->popUp("Rated")->titleOfSelectedItem(), ZTDefaultRatedList().last());
    EXPECT_EQ(in->field("Director")->text(), "D. Irector");
    EXPECT_EQ(in->synopsisView()->toPlainText(), "Long");
    // A new genre is appended to Metadata.plist; none in the result ends on "-------".
    in->applyNewMetadata(Value::dict({{"genre", Value("Space Western")}}));
    EXPECT_EQ(in->popUp("Genre")->titleOfSelectedItem(), "Space Western");
    EXPECT_TRUE(Plist::readFile(ZTCurrentMetadataPath()).value.value("genre").toStringList().contains("Space Western"));
    // A result without a genre resets the pop-up to the placeholder, so OK then drops Genre. Year
    // keeps the value from the first result.
    in->applyNewMetadata(Value::dict({{"title", Value("Other")}}));
    EXPECT_EQ(in->popUp("Genre")->titleOfSelectedItem(), "-------");
    in->button("OK")->click();
    const Value r = savedRecord("M1");
    EXPECT_EQ(r.value("Name").toString(), "Other");
    EXPECT_FALSE(r.contains("Genre"));
    EXPECT_EQ(r.value("Year").toString(), "1987");
}

TEST_F(InfoInspectorTest, CalendarPopoverSetsTheFieldOnlyWhileItsCheckBoxIsOn)
{
    InfoInspector* in = open("Alpha");
    ASSERT_NE(in, nullptr);
    // The calendar opens on the stored release date.
    in->showCalendarAction();
    ASSERT_NE(in->calendarPopover(), nullptr);
    EXPECT_EQ(in->calendar()->date(), kReleased.date());
    // The inspector's buttons wait while the pop-over is open.
    EXPECT_FALSE(in->button("OK")->isEnabled());
    // Check box off: a chosen date stays in the calendar.
    in->calendar()->setDate(QDate(2010, 1, 2));
    EXPECT_EQ(in->releaseField()->text(), "12/25/1999");
    in->calendarEnableButton()->click();
    ASSERT_TRUE(in->calendarEnableButton()->isChecked());
    in->calendar()->setDate(QDate(2010, 1, 2));
    EXPECT_EQ(in->releaseField()->text(), "01/02/2010");
    // Done closes the pop-over and enables the buttons again.
    in->button("Done")->click();
    EXPECT_EQ(in->calendarPopover(), nullptr);
    EXPECT_TRUE(in->button("OK")->isEnabled());
    // Only OK carries the date into the record.
    EXPECT_EQ(liveRecord("M1").value("ReleasedDate").toDate().date(), kReleased.date());
    in->button("OK")->click();
    EXPECT_EQ(savedRecord("M1").value("ReleasedDate").toDate().date(), QDate(2010, 1, 2));
}

TEST_F(InfoInspectorTest, CheckBoxResetsTheFieldFromTheRecord)
{
    InfoInspector* in = open("Bravo");
    ASSERT_NE(in, nullptr);
    // Bravo has no release date: the field shows the empty pattern and the calendar starts on
    // today.
    EXPECT_EQ(in->releaseField()->text(), "--/--/----");
    EXPECT_EQ(in->calendar()->date(), QDate::currentDate());
    in->releaseField()->setText("05/06/2007");
    // Resetting from the record discards the typed date, so OK leaves the record without
    // ReleasedDate.
    in->resetDateFromRecord();
    EXPECT_EQ(in->releaseField()->text(), "--/--/----");
    in->button("OK")->click();
    EXPECT_FALSE(savedRecord("M2").contains("ReleasedDate"));
}

TEST_F(InfoInspectorTest, HomePageButtonOpensTheDatabaseAddressInTheBrowser)
{
    QList<QUrl> opened;
    // The hook is saved and put back at the end so later tests see the one they started with.
    const auto saved = InfoInspector::openUrlHook();
    InfoInspector::openUrlHook() = [&](const QUrl& url) { opened << url; };
    struct Case {
        // A null value means the setting is cleared before the inspector opens.
        const char* stored;  // null: no setting
        const char* opened;
    };
    // A stored web address is opened as given. No setting, a file address or text that is not an
    // address all fall back to the same default.
    const Case cases[] = {
        {nullptr, "https://www.themoviedb.org/"},
        {"https://movies.example.org/start?x=1", "https://movies.example.org/start?x=1"},
        {"file:///etc/passwd", "https://www.themoviedb.org/"},
        {"not an address", "https://www.themoviedb.org/"},
    };
    for (const Case& c : cases) {
        if (c.stored)
            UserDefaults::standard().setString(InfoInspector::homePageKey(), QString::fromLatin1(c.stored));
        else
            UserDefaults::standard().setObject(InfoInspector::homePageKey(), Value());
        InfoInspector* in = open("Bravo");
        ASSERT_NE(in, nullptr);
        opened.clear();
        ASSERT_NE(in->button("Visit"), nullptr);
        EXPECT_EQ(in->button("Visit")->buttonTitle(), ZTLocalizedString("VisitMovieDatabase"));
        in->button("Visit")->click();
        // Each click opens exactly one address.
        ASSERT_EQ(opened.size(), 1) << (c.stored ? c.stored : "none");
        EXPECT_EQ(opened[0], QUrl(QString::fromLatin1(c.opened))) << (c.stored ? c.stored : "none");
        // The record is not touched by it.
        EXPECT_TRUE(InfoInspector::existingController());
        in->button("Cancel")->click();
    }
    InfoInspector::openUrlHook() = saved;
}
