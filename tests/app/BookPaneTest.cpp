// The book pane as a user reaches it in the real main window: the book node's Edit
// button opens it; pages are added, opened, typed into, walked through and left,
// deleted (after the question) and reordered; leaving the book saves it.
#include "tests/app/BookPaneFixture.h"

#include "book/BookEditingTools.h"
#include "book/BookPageDocument.h"
#include "book/BookPageEditor.h"
#include "book/BookPageModel.h"
#include "views/ImageBrowserView.h"
#include "controls/ZTMButton.h"
#include "book/ZTPageBrowserView.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

namespace {

// Emits aboutToShow before looking up the action by object name, so a menu that fills in or
// enables its items only when shown has them ready; the result is nullptr when no child action has
// that name.
QAction* menuItem(QMenu* menu, const char* name) {
    emit menu->aboutToShow();
    return menu->findChild<QAction*>(QLatin1String(name));
}

// Collects each page's "PageIndex" in book order, so a test can check that pages stay numbered 1
// to n after adds, moves and deletes.
QList<int> pageIndexes(const BookFolder& book) {
    QList<int> result;
    for (int i = 0; i < book.pageCount(); ++i) result << book.page(i)["PageIndex"].toInt();
    return result;
}

// Opening the book lays out its working folder, with the shots, rtfd, html and html/images folders
// and metadata.plist, and starts with one page that is selected and counted in the summary.
TEST_F(BookPaneTest, EditButtonOpensTheBookWithItsFolderLaidOut) {
    openLibrary();
    MovieBookViewController* c = openBook();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pane->currentWorkspaceView(), c->view());
    EXPECT_TRUE(c->view()->isVisible());
    EXPECT_TRUE(c->pageBrowser()->isVisible());
    EXPECT_EQ(c->workingPath(), bookFolder());
    // Each folder is checked on its own, with its name streamed into the failure, so a missing one
    // is named.
    for (const char* sub : {"shots", "rtfd", "html", "html/images"})
        EXPECT_TRUE(QFileInfo(bookFolder() + "/" + sub).isDir()) << sub;
    EXPECT_TRUE(QFileInfo::exists(bookFolder() + "/metadata.plist"));
    ASSERT_EQ(c->book()->pageCount(), 1);
    EXPECT_EQ(c->pageModel()->rowCount(), 1);
    EXPECT_EQ(c->pageBrowser()->selectionIndexes(), QVector<int>{0});
    EXPECT_EQ(c->summaryField()->text(), ZTLocalizedString("PageInfo").arg(1));
    EXPECT_TRUE(c->generateButton()->isEnabled());
    EXPECT_EQ(c->bookMovieArray().size(), 1);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
}

// Walks three pages in the editor: the changed first page is written with a thumbnail and chapter
// title, while the unchanged second page is left as it was on disk.
TEST_F(BookPaneTest, PagesAreTypedIntoWalkedThroughAndSavedOnlyWhenChanged) {
    openLibrary();
    MovieBookViewController* c = openBook();
    ASSERT_NE(c, nullptr);
    // Two adds on a book that starts with one page give three pages, numbered 1, 2 and 3.
    menuItem(c->addMenu(), "bookAddPageItem")->trigger();
    menuItem(c->addMenu(), "bookAddPageItem")->trigger();
    ASSERT_EQ(c->book()->pageCount(), 3);
    EXPECT_EQ(pageIndexes(*c->book()), (QList<int>{1, 2, 3}));
    EXPECT_EQ(c->pageBrowser()->selectionIndexes(), QVector<int>{2});  // the new page is selected

    c->pageBrowser()->setSelectionIndexes({0}, false);
    QAction* edit = menuItem(c->editMenu(), "bookEditPageItem");
    ASSERT_TRUE(edit->isEnabled());
    edit->trigger();
    ASSERT_TRUE(c->isShowingPage());
    EXPECT_TRUE(c->pageEditor()->isVisible());
    EXPECT_FALSE(c->prevPageButton()->isVisible());
    EXPECT_TRUE(c->nextPageButton()->isVisible());
    EXPECT_EQ(c->pageIndexField()->text(), ZTLocalizedString("PageIndex").arg("1", "3"));
    EXPECT_EQ(c->chapterTitleField()->text(), ZTLocalizedString("Untitled"));

    auto* text = c->pageEditor()->findChild<QTextEdit*>();
    ASSERT_NE(text, nullptr);
    text->setFocus();
    QTest::keyClicks(text, "Hello movie world");
    // Three words were typed, so the count field shows the text for 3.
    EXPECT_EQ(c->wordCountField()->text(), BookEditingTools::wordCountText(3));
    // The title holds & and <>, so the checks below show it is stored and read back as typed.
    c->chapterTitleField()->setText("Opening & <more>");
    // Read before leaving the page, so the save on leaving shows as exactly one step, before + 1.
    const unsigned before = c->pageModel()->imageVersion(0);
    c->nextPageButton()->click();

    // Page 1 was written with its thumbnail; the browser's picture version moved on.
    const QString first = c->book()->contentPath(0);
    QTextDocument reread;
    ASSERT_TRUE(BookPageDocument::read(first, &reread));
    EXPECT_EQ(reread.toPlainText(), "Hello movie world");
    EXPECT_TRUE(QFileInfo::exists(c->book()->thumbPath(0)));
    EXPECT_EQ(c->pageModel()->imageVersion(0), before + 1);
    EXPECT_EQ(c->book()->chapterTitle(0), "Opening & <more>");
    EXPECT_EQ(c->pageModel()->index(0).data(ImageBrowserRole::Subtitle).toString(), "Opening & <more>");

    // Page 2 of 3: both buttons; page 3: no next button.
    EXPECT_EQ(c->editPageIndex(), 1);
    EXPECT_TRUE(c->prevPageButton()->isVisible());
    EXPECT_TRUE(c->nextPageButton()->isVisible());
    EXPECT_EQ(c->pageIndexField()->text(), ZTLocalizedString("PageIndex").arg("2", "3"));
    // Page 2's document bytes are taken before it is left unchanged, to compare against what is on
    // disk afterwards.
    const QByteArray untouched = [&] {
        QFile f(BookPageDocument::documentPath(c->book()->contentPath(1)));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    c->nextPageButton()->click();
    EXPECT_EQ(c->editPageIndex(), 2);
    EXPECT_FALSE(c->nextPageButton()->isVisible());
    // Leaving an unchanged page writes nothing: no thumbnail, the same document.
    EXPECT_FALSE(QFileInfo::exists(c->book()->thumbPath(1)));
    QFile again(BookPageDocument::documentPath(c->book()->contentPath(1)));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), untouched);

    c->backButton()->click();
    EXPECT_FALSE(c->isShowingPage());
    EXPECT_TRUE(c->pageBrowser()->isVisible());
    EXPECT_EQ(c->pageBrowser()->selectionIndexes(), QVector<int>{2});

    // Leaving the book (another node) saves the page list and the book's thumbnail.
    ds->selectItem(ds->nodeWithID(QStringLiteral("P")));
    // Lets the selection change close the book pane before the saved files are read.
    QApplication::processEvents();
    EXPECT_EQ(pane->openPane(), nullptr);
    const Plist::ReadResult list = Plist::readFile(bookFolder() + "/book.plist");
    ASSERT_TRUE(list.ok());
    // Compared with 3u because the list's size is unsigned; three entries match the three pages.
    ASSERT_EQ(list.value["Book"].size(), 3u);
    EXPECT_EQ(list.value["Book"].at(0)["ChapterTitle"].toString(), "Opening & <more>");
    const QImage thumb(bookFolder() + "/book.jpg");
    EXPECT_FALSE(thumb.isNull());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
}

// A move keeps the pages' order numbers 1 to 5, and Delete removes selected pages only after the
// alert is answered yes.
TEST_F(BookPaneTest, DeletingAsksFirstAndReorderingRenumbers) {
    openLibrary();
    MovieBookViewController* c = openBook();
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < 4; ++i) menuItem(c->addMenu(), "bookAddPageItem")->trigger();
    ASSERT_EQ(c->book()->pageCount(), 5);
    QStringList ids;
    for (int i = 0; i < 5; ++i) ids << c->book()->pageId(i);

    // Moving pages 0 and 2 before page 4 gives 1, 3, 0, 2, 4.
    emit c->pageBrowser()->moveItemsRequested({0, 2}, 4);
    // Page ids are read again after the move and compared with the ids taken before it, so the
    // check tests the order and not the numbering.
    QStringList order;
    for (int i = 0; i < 5; ++i) order << c->book()->pageId(i);
    EXPECT_EQ(order, (QStringList{ids[1], ids[3], ids[0], ids[2], ids[4]}));
    EXPECT_EQ(pageIndexes(*c->book()), (QList<int>{1, 2, 3, 4, 5}));
    // The two moved pages stay selected at their new places, 2 and 3.
    EXPECT_EQ(c->pageBrowser()->selectionIndexes(), (QVector<int>{2, 3}));

    // First the alert is declined and all 5 pages stay; then it is accepted and the two selected
    // pages go, leaving 5 - 2 = 3.
    struct Case {
        bool confirm;
        int pagesAfter;
    } cases[] = {{false, 5}, {true, 3}};
    for (const Case& k : cases) {
        // The fixture's alert handler returns this value as the user's answer.
        confirm = k.confirm;
        alerts.clear();
        // The same two pages are selected on each pass, so the accepted pass deletes what the
        // declined pass kept.
        c->pageBrowser()->setSelectionIndexes({2, 3}, false);
        c->pageBrowser()->setFocus();
        QTest::keyClick(c->pageBrowser(), Qt::Key_Delete);
        // One press raises exactly one alert: the title and message joined by ": ", as the
        // fixture's handler records it.
        EXPECT_EQ(alerts, QStringList{ZTLocalizedString("Alert") + ": " + ZTLocalizedString("RemovePageMsg")});
        EXPECT_EQ(c->book()->pageCount(), k.pagesAfter);
        EXPECT_EQ(c->summaryField()->text(), ZTLocalizedString("PageInfo").arg(k.pagesAfter));
    }
    // The three pages left are numbered again from 1.
    EXPECT_EQ(pageIndexes(*c->book()), (QList<int>{1, 2, 3}));
    // Without a selection, Delete asks nothing.
    alerts.clear();
    c->pageBrowser()->setSelectionIndexes({}, false);
    QTest::keyClick(c->pageBrowser(), Qt::Key_Delete);
    EXPECT_TRUE(alerts.isEmpty());
}

// When saving a page fails on leaving it, the user gets one alert naming the page's path, and the
// editor stays open with the typed text kept.
TEST_F(BookPaneTest, APageThatCannotBeWrittenIsToldAndStaysOpen) {
    openLibrary();
    MovieBookViewController* c = openBook();
    ASSERT_NE(c, nullptr);
    // Opens the selected page, which is page 0 right after the book opens.
    c->editPageAction();
    ASSERT_TRUE(c->isShowingPage());
    auto* text = c->pageEditor()->findChild<QTextEdit*>();
    ASSERT_NE(text, nullptr);
    QTest::keyClicks(text, "Precious words");
    // Something took the page's place on disk: a plain file the package cannot go into.
    const QString package = c->book()->contentPath(0);
    // The page's package folder is removed and a plain file is made at the same path, so writing
    // the page into it must fail.
    QDir(package).removeRecursively();
    QFile blocker(package);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Leaving the page tries to save it; that save is what fails here.
    c->backButton()->click();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains(package)) << alerts[0].toStdString();
    EXPECT_TRUE(c->isShowingPage());
    EXPECT_EQ(text->toPlainText(), "Precious words");
}

}  // namespace
