// Editing a book page in the real main window: the book node's page opened from the
// pane, formatted with the tool strip (alignment, bold, a numbered list, a table, a
// picture), left and opened again, and the paragraph styles window reached from the
// style pop-up.
#include "tests/app/BookPaneFixture.h"

#include "book/BookPageDocument.h"
#include "book/BookPageTextEditor.h"
#include "book/ParagraphController.h"
#include "book/ZTImageTextView.h"
#include "controls/ZTMButton.h"
#include "book/ZTPageBrowserView.h"

#include "controls/BezelButtons.h"
#include "controls/Button.h"
#include "controls/PopUpButton.h"
#include "controls/ZTColorBtn.h"
#include "views/ZTProToolTipWindow.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QTimer>

namespace {

class BookPageEditingTest : public BookPaneTest {
protected:
    QAction* menuItem(QMenu* menu, const char* name) {
        emit menu->aboutToShow();
        return menu->findChild<QAction*>(QLatin1String(name));
    }
    // The book opened and its first page in the editor, as the user opens it.
    BookPageTextEditor* openFirstPage() {
        MovieBookViewController* c = openBook();
        EXPECT_NE(c, nullptr);
        if (!c) return nullptr;
        c->pageBrowser()->setSelectionIndexes({0}, false);
        menuItem(c->editMenu(), "bookEditPageItem")->trigger();
        EXPECT_TRUE(c->isShowingPage());
        return dynamic_cast<BookPageTextEditor*>(c->pageEditor());
    }
    // Answers the next modal dialog (the table's rows and columns) with OK.
    void acceptNextDialog(int rows, int columns) {
        QTimer::singleShot(0, [rows, columns] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            const QList<QSpinBox*> boxes = dialog->findChildren<QSpinBox*>();
            ASSERT_EQ(boxes.size(), 2);
            boxes[0]->setValue(rows);
            boxes[1]->setValue(columns);
            dialog->accept();
        });
    }
};

TEST_F(BookPageEditingTest, APageFormattedWithTheToolStripIsSavedAndReadBackAsItWas) {
    openLibrary();
    MovieBookViewController* c = openBook();
    ASSERT_NE(c, nullptr);
    c->pageBrowser()->setSelectionIndexes({0}, false);
    menuItem(c->editMenu(), "bookEditPageItem")->trigger();
    ASSERT_TRUE(c->isShowingPage());
    auto* editor = dynamic_cast<BookPageTextEditor*>(c->pageEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->toolStrip());
    EXPECT_TRUE(editor->toolStrip()->isVisible());
    EXPECT_TRUE(editor->boldButton()->isVisible());

    ZTImageTextView* text = editor->textView();
    text->setFocus();
    QTest::keyClicks(text, "Our movie");
    editor->alignmentButton(2)->click();
    QTextCursor line = text->textCursor();
    line.select(QTextCursor::BlockUnderCursor);
    text->setTextCursor(line);
    editor->boldButton()->click();
    line.movePosition(QTextCursor::End);
    text->setTextCursor(line);
    QTest::keyClick(text, Qt::Key_Return);
    editor->alignmentButton(0)->click();
    QTest::keyClicks(text, "first scene");

    // Lists and tables come from the tool strip's menu.
    QMenu* more = editor->moreToolsMenu();
    QMenu* lists = more->actions().at(0)->menu();
    ASSERT_NE(lists, nullptr);
    lists->actions().at(5)->trigger();  // "1."
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "second scene");
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClick(text, Qt::Key_Return);  // an empty item ends the list
    acceptNextDialog(2, 3);
    more->actions().at(1)->trigger();
    QTest::keyClicks(text, "cell");

    // A picture from a file, as the import panel hands it over.
    QImage picture(1522, 500, QImage::Format_ARGB32);
    picture.fill(QColor(20, 90, 200));
    ASSERT_TRUE(picture.save(home.file("still.png")));
    editor->chooseImageFiles = [this](const QString&) { return QStringList{home.file("still.png")}; };
    QTextCursor end = text->textCursor();
    end.movePosition(QTextCursor::End);
    text->setTextCursor(end);
    editor->imageButton()->click();
    EXPECT_TRUE(editor->isModified());
    const QByteArray shown = BookPageDocument::serialize(*editor->document());

    c->backButton()->click();
    ASSERT_FALSE(c->isShowingPage());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();

    // The saved page holds everything the user made.
    QTextDocument saved;
    QString error;
    ASSERT_TRUE(BookPageDocument::read(c->book()->contentPath(0), &saved, &error)) << error.toStdString();
    EXPECT_EQ(BookPageDocument::serialize(saved), shown);
    const QTextBlock title = saved.begin();
    EXPECT_EQ(title.text(), "Our movie");
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_GE(title.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    const QTextBlock second = saved.findBlock(int(saved.toPlainText().indexOf("second scene")));
    ASSERT_TRUE(second.textList());
    EXPECT_EQ(second.textList()->itemText(second), "2.");
    QTextTable* table = nullptr;
    for (QTextFrame* frame : saved.rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable*>(frame);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(BookPageDocument::imageNames(saved), QStringList{"still.png"});
    EXPECT_EQ(saved.resource(QTextDocument::ImageResource, QUrl("still.png")).value<QImage>().size(), QSize(761, 250));

    // Opened again, the page is the same and unchanged.
    c->pageBrowser()->setSelectionIndexes({0}, false);
    menuItem(c->editMenu(), "bookEditPageItem")->trigger();
    ASSERT_TRUE(c->isShowingPage());
    EXPECT_EQ(BookPageDocument::serialize(*c->pageEditor()->document()), shown);
    EXPECT_FALSE(c->pageEditor()->isModified());

    // The style pop-up's last item opens the paragraph styles window.
    PopUpButton* styles = editor->stylePopup();
    QAction* manage = styles->itemAtIndex(styles->numberOfItems() - 1);
    ASSERT_NE(manage, nullptr);
    manage->trigger();
    ASSERT_TRUE(ParagraphController::hasSharedController());
    QWidget* window = ParagraphController::sharedController()->window();
    EXPECT_TRUE(window->isVisible());
    window->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ParagraphController::hasSharedController());
}

}  // namespace

// At the window's first size (and at its smallest) every tool of the page's strip can be
// reached: shown in the strip, or offered by the more-tools button, which stays in view.
TEST_F(BookPageEditingTest, EveryPageToolIsReachableAtTheDefaultWindowSize) {
    openLibrary();
    BookPageTextEditor* editor = openFirstPage();
    ASSERT_NE(editor, nullptr);
    QWidget* window = browser->window();
    for (const QSize size : {QSize(1100, 720), window->minimumSize()}) {
        window->resize(size);
        QApplication::processEvents();
        ASSERT_TRUE(editor->moreButton()->isVisible()) << size.width();
        EXPECT_LE(editor->moreButton()->geometry().right(), editor->toolStrip()->width()) << size.width();
        emit editor->moreToolsMenu()->aboutToShow();
        QStringList offered;
        for (QAction* a : editor->moreToolsMenu()->actions()) offered << a->text();
        const QList<QAbstractButton*> tools = {editor->fontButton(),         editor->colorButton(),       editor->boldButton(),
                                               editor->italicButton(),       editor->underlineButton(),   editor->alignmentButton(0),
                                               editor->alignmentButton(2),   editor->alignmentButton(1),  editor->alignmentButton(3),
                                               editor->imageButton(),        editor->movieButton()};
        for (QAbstractButton* tool : tools)
            EXPECT_TRUE(tool->isVisible() || offered.contains(tool->toolTip()))
                << size.width() << ": " << tool->toolTip().toStdString() << " neither shown nor offered";
        EXPECT_TRUE(offered.contains(ZTLocalizedString("BookInsertTable")));
        EXPECT_TRUE(offered.contains(ZTLocalizedString("BookListMenu")));
    }
    // A hidden tool's entry does what the tool does.
    ASSERT_FALSE(editor->alignmentButton(3)->isVisible());
    emit editor->moreToolsMenu()->aboutToShow();
    QAction* justify = nullptr;
    for (QAction* a : editor->moreToolsMenu()->actions())
        if (a->text() == editor->alignmentButton(3)->toolTip()) justify = a;
    ASSERT_NE(justify, nullptr);
    editor->textView()->setFocus();
    QTest::keyClicks(editor->textView(), "Wide");
    justify->trigger();
    EXPECT_EQ(editor->textView()->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
}
