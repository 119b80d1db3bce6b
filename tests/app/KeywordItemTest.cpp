// The keyword rows of the several-movie view: several movies selected in the content
// pane, each row's pop-over checklist edits that movie's keywords, checked in the
// library file written to disk.
#include "app/BrowserController.h"
#include "library/BrowserDataSource.h"
#include "views/ImageBrowserView.h"
#include "app/content/ItemsDataSource.h"
#include "library/MetadataLists.h"
#include "platform/Plist.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "library/windows/ZTCodecGuide.h"
#include "app/content/ZTCollectionKeywordViewItem.h"
#include "views/ZTCollectionView.h"
#include "utilities/ZTFunctions.h"
#include "views/ZTHUDTables.h"
#include "controls/ZTMButton.h"
#include "platform/graphics/Animation.h"
#include "controls/ZTCollapsibleButton.h"
#include "views/ZTProToolTipWindow.h"
#include "views/ZTScrollViews.h"
#include "utilities/SettingsKeys.h"

#include <QTableView>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class KeywordItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dropping any earlier controller and the shared lists makes defaultController below build
        // fresh ones that read the library written in SetUp.
        BrowserController::releaseDefaultController();
        MetadataLists::resetShared();
        // The guide is switched off before any controller is built.
        UserDefaults::standard().setBool(SettingsKey::ZTSHOWGUIDE, false);
        QDir().mkpath(ZTArchiveDataPath());
        Value lib = ZTDefaultXML();
        Value master = Value::dict();
        master.set("M1", Value::dict({{"ID", Value("M1")}, {"Name", Value("Alpha")}, {"Keywords", Value("Kids,Nature")}}));
        // M2 has an empty keyword text and M3 has no keyword entry at all; the first test expects
        // them to get different images.
        master.set("M2", Value::dict({{"ID", Value("M2")}, {"Name", Value("Bravo")}, {"Keywords", Value("")}}));
        master.set("M3", Value::dict({{"ID", Value("M3")}, {"Name", Value("Charlie")}}));
        // An imported keyword the library's list lacks, and damaged values elsewhere.
        master.set("M4", Value::dict({{"ID", Value("M4")}, {"Name", Value("Delta <i>x</i>")},
                                      {"Keywords", Value("Imported,acid")}, {"Rating", Value("five")},
                                      {"ReleasedDate", Value("soon")}}));
        lib.set("MasterList", master);
        lib.set("KeywordsList", Value::dict({{"Kids", Value("Kids")}, {"Nature", Value("Nature")}, {"acid", Value("acid")}}));
        // The file must be on disk before defaultController is called, since the controller loads
        // the library from this path.
        Plist::writeFile(ZTCurrentWorkingPath(), lib);
        browser = BrowserController::defaultController();
        browser->window()->resize(1100, 700);
        browser->window()->show();
        pane = browser->itemsDataSource();
        ASSERT_NE(pane, nullptr);
        browser->dataSource()->selectItem(browser->dataSource()->addRootItem(NodeType::Project));
        // The items are built from the data source's own library dictionary rather than from
        // master, so edits made through the rows land in what gets written.
        const Value live = browser->dataSource()->libraryDictionary().value("MasterList");
        pane->setItemArray({ZTItem(live.value("M1")), ZTItem(live.value("M2")), ZTItem(live.value("M3")),
                            ZTItem(live.value("M4"))});
        // Alert text goes into alerts instead of a dialog, so tests can count refusals.
        ZTCollectionKeywordViewItem::alertHook() = [this](const QString& m) { alerts << m; };
        // Selecting all four movies brings up the several-movie view that holds the keyword list
        // found by list().
        pane->grid()->setSelectionIndexes({0, 1, 2, 3}, false);
    }
    void TearDown() override
    {
        // The hook's lambda captures this, so it is cleared before the fixture goes away.
        ZTCollectionKeywordViewItem::alertHook() = nullptr;
        BrowserController::releaseDefaultController();
        MetadataLists::resetShared();
    }
    ZTCollectionView* list() const
    {
        QWidget* view = pane->currentWorkspaceView();
        // Null when there is no workspace view or it has no keyword list; callers assert on it.
        return view ? view->findChild<ZTCollectionView*>(QStringLiteral("keywordCollectionView")) : nullptr;
    }
    ZTCollectionKeywordViewItem* row(int i) const
    {
        ZTCollectionView* l = list();
        return l ? qobject_cast<ZTCollectionKeywordViewItem*>(l->itemAt(i)) : nullptr;
    }
    // Ticks or unticks the keyword's box in the row's checklist, as a click does.
    static void check(ZTCollectionKeywordViewItem* item, const QString& keyword, bool on)
    {
        QStandardItemModel* m = item->checkList();
        // The keyword is matched exactly in the name column, and exactly one match is required;
        // the assert returns only from this helper.
        const auto found = m->findItems(keyword, Qt::MatchExactly, 1);
        ASSERT_EQ(found.size(), 1) << keyword.toStdString();
        // The tick is set through the model's check-state role on the box column, the same path a
        // click on the box takes.
        m->setData(m->index(found.first()->row(), 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    static QStringList checkedRows(ZTCollectionKeywordViewItem* item)
    {
        // Names in checklist order whose box column is ticked; column 1 holds the name.
        QStringList out;
        for (int i = 0; i < item->checkList()->rowCount(); ++i)
            if (item->checkList()->item(i, 0)->checkState() == Qt::Checked) out << item->checkList()->item(i, 1)->text();
        return out;
    }
    // The file is read straight from disk with no save call, so tests see only what the rows have
    // already written.
    Value saved() const { return Plist::readFile(ZTCurrentWorkingPath()).value; }

    TempHome home;
    BrowserController* browser = nullptr;
    ItemsDataSource* pane = nullptr;
    QStringList alerts;
};

}  // namespace

TEST_F(KeywordItemTest, EachSelectedMovieShowsItsKeywordSummary)
{
    ASSERT_NE(list(), nullptr);
    // One row per selected movie.
    ASSERT_EQ(list()->count(), 4);
    struct Case {
        int row;
        const char* image;
        QString text;
        QStringList checked;
    };
    const Case cases[] = {
        {0, "hasKeyword", ZTLocalizedString("KeywordItems").arg(2), {"Kids", "Nature"}},
        {1, "hasNoKeyword", ZTLocalizedString("KeywordItem").arg(0), {}},
        {2, "No", ZTLocalizedString("KeywordItem").arg(0), {}},
        {3, "hasKeyword", ZTLocalizedString("KeywordItems").arg(2), {"acid"}},
    };
    for (const Case& c : cases) {
        ZTCollectionKeywordViewItem* item = row(c.row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->imageName(), c.image) << c.row;
        EXPECT_EQ(item->keywordField()->text(), c.text) << c.row;
        EXPECT_EQ(checkedRows(item), c.checked) << c.row;
        // The count reads ticked over listed, for example 2 of 3 for Alpha and 0 of 3 for Bravo.
        EXPECT_EQ(item->countField()->text(),
                  ZTLocalizedString("CountOfKeyword").arg(QString::number(c.checked.size()), "3"));
    }
    // Names are shown as they stand, never as markup.
    EXPECT_EQ(row(3)->findChild<QLabel*>("name")->textFormat(), Qt::PlainText);
    // This check makes sure the comparisons above use a real translation and not a lookup that
    // fell back to the key.
    EXPECT_NE(ZTLocalizedString("KeywordItems"), QStringLiteral("KeywordItems"));
    // The keyword list heads the sections, each under a header that folds it away: a
    // click on the keyword header hides the list and lifts the encoding list up to it.
    struct ClockGuard {
        // The manual clock lets the test move animation time itself; the destructor puts the clock
        // back even when an assert below leaves the test early.
        ManualAnimationClock clock;
        ClockGuard() { AnimationClock::setCurrent(&clock); }
        ~ClockGuard() { AnimationClock::setCurrent(nullptr); }
    } guard;
    ManualAnimationClock& clock = guard.clock;
    QWidget* view = pane->currentWorkspaceView();
    auto* keywordHeader = view->findChild<ZTCollapsibleButton*>("multipleSelectionKeywordBtn");
    auto* encodingHeader = view->findChild<ZTCollapsibleButton*>("multipleSelectionEncodingBtn");
    auto* encodings = view->findChild<ZTCollectionView*>("encodingCollectionView");
    ASSERT_NE(keywordHeader, nullptr);
    ASSERT_NE(encodingHeader, nullptr);
    ASSERT_NE(encodings, nullptr);
    EXPECT_EQ(keywordHeader->text(), ZTLocalizedString("Keywords"));
    EXPECT_TRUE(list()->isVisibleTo(view));
    EXPECT_TRUE(encodings->isVisibleTo(view));
    // Tops are measured in the view's coordinates, so moving up means a smaller y.
    const auto top = [view](QWidget* w) { return w->mapTo(view, QPoint(0, 0)).y(); };
    const int encodingTop = top(encodingHeader);
    EXPECT_LT(top(keywordHeader), encodingTop);
    QTest::mouseClick(keywordHeader, Qt::LeftButton);
    // Animation time moves on by 300 so the fold has played before visibility and positions are
    // checked.
    clock.advance(300);
    EXPECT_FALSE(list()->isVisibleTo(view));
    EXPECT_TRUE(encodings->isVisibleTo(view));
    // State 0 is folded and 1 is open, as the two clicks show.
    EXPECT_EQ(keywordHeader->state(), 0);
    EXPECT_LT(top(encodingHeader), encodingTop);
    QTest::mouseClick(keywordHeader, Qt::LeftButton);
    clock.advance(300);
    EXPECT_TRUE(list()->isVisibleTo(view));
    EXPECT_EQ(keywordHeader->state(), 1);
    // Opening again puts the encoding header back at exactly its first position.
    EXPECT_EQ(top(encodingHeader), encodingTop);
}

TEST_F(KeywordItemTest, PopoverChecklistEditsSeveralMoviesInTheLibraryFile)
{
    ZTCollectionKeywordViewItem* alpha = row(0);
    ASSERT_NE(alpha, nullptr);
    alpha->showButton()->click();
    ASSERT_NE(alpha->popover(), nullptr);
    EXPECT_TRUE(alpha->popover()->isVisible());
    auto* bubble = qobject_cast<ZTProToolTipWindow*>(alpha->popover());
    ASSERT_NE(bubble, nullptr);
    // The pop-over is the dark tooltip window shown on side 1.
    EXPECT_EQ(bubble->side(), 1);
    // A narrow box column and the names across the rest: nothing scrolls sideways.
    auto* table = alpha->popover()->findChild<QTableView*>(QStringLiteral("keywordTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columnWidth(0), 24);
    // The dark table scrolls with the dark scroller.
    EXPECT_NE(qobject_cast<ZTProHUDScroller*>(table->verticalScrollBar()), nullptr);
    // Together the two columns fill the viewport exactly, so nothing is left to scroll sideways.
    EXPECT_EQ(table->columnWidth(0) + table->columnWidth(1), table->viewport()->width());
    // Opening the pop-over leaves row 0 as the list's only selected row.
    EXPECT_EQ(list()->selectionIndexes(), std::vector<int>{0});
    // A second click while open opens no second pop-over.
    QWidget* first = alpha->popover();
    alpha->showButton()->click();
    EXPECT_EQ(alpha->popover(), first);

    check(alpha, "acid", true);
    // Each tick is written to the file at once: acid joins M1's text, giving "acid,Kids,Nature" in
    // the list's order.
    EXPECT_EQ(saved()["MasterList"]["M1"]["Keywords"].toString(), "acid,Kids,Nature");
    check(alpha, "Kids", false);
    check(alpha, "Nature", false);
    check(alpha, "acid", false);
    // The last one unticked: an empty text, the "none" image.
    EXPECT_EQ(saved()["MasterList"]["M1"]["Keywords"].toString(), "");
    EXPECT_EQ(alpha->imageName(), "hasNoKeyword");
    alpha->closeButton()->click();
    EXPECT_EQ(alpha->popover(), nullptr);
    // Closing gives the row's keyword view back to the row as its parent.
    EXPECT_EQ(alpha->findChild<QWidget*>("keywordView")->parentWidget(), alpha);

    // A second movie: its imported keyword stays when a listed one is ticked.
    ZTCollectionKeywordViewItem* delta = row(3);
    delta->showButton()->click();
    check(delta, "Kids", true);
    delta->closeButton()->click();
    // A movie without keywords gets its first.
    ZTCollectionKeywordViewItem* charlie = row(2);
    charlie->showButton()->click();
    check(charlie, "Nature", true);
    charlie->closeButton()->click();
    const Value lib = saved();
    // The listed keywords come first in list order and the unlisted Imported is kept after them:
    // "Imported,acid" plus Kids becomes "acid,Kids,Imported".
    EXPECT_EQ(lib["MasterList"]["M4"]["Keywords"].toString(), "acid,Kids,Imported");
    EXPECT_EQ(lib["MasterList"]["M3"]["Keywords"].toString(), "Nature");
    // The bad Rating value of M4 is written back as it stood, and M2, never touched, keeps its
    // empty text.
    EXPECT_EQ(lib["MasterList"]["M4"]["Rating"].toString(), "five");
    EXPECT_EQ(lib["MasterList"]["M2"]["Keywords"].toString(), "");
    // One keyword takes the singular text.
    EXPECT_EQ(charlie->keywordField()->text(), ZTLocalizedString("KeywordItem").arg(1));
}

TEST_F(KeywordItemTest, NewKeywordJoinsTheLibraryNotTheMovieAndBadNamesAreRefused)
{
    ZTCollectionKeywordViewItem* bravo = row(1);
    ASSERT_NE(bravo, nullptr);
    bravo->showButton()->click();
    // Typing goes through the field as keystrokes, then the add button is clicked.
    QTest::keyClicks(bravo->newKeywordField(), "Family");
    bravo->addButton()->click();
    EXPECT_TRUE(bravo->newKeywordField()->text().isEmpty());
    Value lib = saved();
    EXPECT_EQ(lib["KeywordsList"]["Family"].toString(), "Family");
    EXPECT_EQ(lib["MasterList"]["M2"]["Keywords"].toString(), "");
    // Every row lists it (the rows hear of the new keyword).
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(row(i)->checkList()->rowCount(), 4) << i;
    // Case is ignored in the order, so lowercase acid comes before Family, Kids and Nature.
    EXPECT_EQ(bravo->checkList()->item(0, 1)->text(), "acid");  // Finder order
    EXPECT_TRUE(alerts.isEmpty());

    // A comma, blanks only, a run of dashes and a newline are each refused with exactly one alert.
    for (const QString& bad : {QString("A,B"), QString("   "), QString("-------"), QString("two\nlines")}) {
        alerts.clear();
        bravo->newKeywordField()->setText(bad);
        bravo->addNewKeywordAction();
        EXPECT_EQ(alerts.size(), 1) << bad.toStdString();
    }
    // Already in the list (ignoring case): nothing new, no alert, the field emptied.
    alerts.clear();
    bravo->newKeywordField()->setText("kids");
    bravo->addNewKeywordAction();
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(bravo->newKeywordField()->text().isEmpty());
    lib = saved();
    // Kids, Nature, acid and Family: "kids" matched Kids with case ignored, so nothing was added.
    EXPECT_EQ(lib["KeywordsList"].keys().size(), 4);
    bravo->closeButton()->click();
}

TEST_F(KeywordItemTest, RowGoneWhileItsPopoverIsOpenTakesThePopoverWithIt)
{
    ZTCollectionKeywordViewItem* alpha = row(0);
    ASSERT_NE(alpha, nullptr);
    alpha->showButton()->click();
    // A QPointer goes null once the pop-over is deleted, so its end can be checked without
    // touching freed memory.
    QPointer<QWidget> bubble = alpha->popover();
    ASSERT_TRUE(bubble);
    // The selection changes under it: the several-movie view and its rows go.
    pane->grid()->setSelectionIndexes({1, 2}, false);
    // Deletions put off with deleteLater only happen when posted DeferredDelete events are sent,
    // so the pointer is checked after this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(bubble);
    ASSERT_NE(row(0), nullptr);
    // With movies 1 and 2 selected, the rebuilt list starts with Bravo, the movie at index 1.
    EXPECT_EQ(row(0)->name(), "Bravo");
}
