/*
 * Drives a shown BookPageTextEditor inside a temporary home whose Library folder holds the default
 * paragraph styles, checking that page loading and saving, the tool buttons, menus, style pop-up,
 * picture import and the font and colour panels all act on the text document or follow it. SetUp
 * gives each test a fresh editor, built only after the styles file is written. The helpers select
 * the whole document, tell a pressed button by its image, and write green test pictures into the
 * temporary home.
 */
#include "book/BookPageTextEditor.h"
#include "platform/MainThreadFiles.h"

#include "book/BookEditingTools.h"
#include "book/BookPageDocument.h"
#include "book/ParagraphStyles.h"
#include "book/ZTImageTextView.h"

#include "controls/Button.h"
#include "platform/graphics/NamedImage.h"
#include "platform/Plist.h"
#include "controls/PopUpButton.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "controls/ZTColorBtn.h"
#include "views/ZTProToolTipWindow.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"
#include "utilities/SettingsKeys.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

class BookPageTextEditorTest : public ::testing::Test {
protected:
    // The Library folder and the archive path setting are in place before the styles file is
    // written. The editor is built after that, so its style pop-up starts from the default styles
    // that the later tests count and name.
    void SetUp() override {
        QDir().mkpath(home.file("Library"));
        UserDefaults::standard().setString(SettingsKey::ArchivePath, home.file("Library"));
        ASSERT_TRUE(Plist::writeFile(ZTCurrentParagraphStylesPath(),
                                     Value::dict({{"styles", ZTBookDefaultParagraphStyles()}})));
        editor = std::make_unique<BookPageTextEditor>();
        editor->resize(700, 500);
        editor->show();
    }
    // Installs the selection in the text view as well as returning it, because the editor's
    // actions work on the view's cursor and not on a detached one.
    QTextCursor selectAll() {
        QTextCursor cursor(editor->document());
        cursor.select(QTextCursor::Document);
        editor->textView()->setTextCursor(cursor);
        return cursor;
    }
    // A button counts as pressed when its image has the same name as the image named by the stem
    // plus "_p".
    bool pressed(Button* button, const QString& stem) {
        return button->image().name() == NamedImage::image(stem + "_p").name();
    }
    // QImage::save picks the file format from the suffix, so "p.png" gives PNG bytes; the full
    // path is returned for insertImageFiles.
    QString picture(const QString& name, const QSize& size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::green);
        image.save(home.file(name));
        return home.file(name);
    }

    TempHome home;
    std::unique_ptr<BookPageTextEditor> editor;
};

TEST_F(BookPageTextEditorTest, ThePageRoundTripsThroughItsPackageAndTracksChanges) {
    // The library's own files (its pages, pictures and trailer folder), which the program reads on
    // the main thread, kept here in a folder of the test's own.
    const MainThreadFiles::Allowed libraryFiles;

    // The package starts empty, so the style pop-up shows the page's base style "Body" right after
    // loading, and the load leaves the editor unmodified.
    const QString package = home.file("Data/1/rtfd/A.rtfd");
    ASSERT_TRUE(BookPageDocument::writeEmpty(package));
    QString error;
    ASSERT_TRUE(editor->loadPage(package, &error)) << error.toStdString();
    EXPECT_FALSE(editor->isModified());
    EXPECT_EQ(editor->stylePopup()->titleOfSelectedItem(), "Body");

    QSignalSpy changed(editor.get(), &BookPageEditor::contentsChanged);
    QSignalSpy words(editor.get(), &BookPageEditor::wordCountChanged);
    QTest::keyClicks(editor->textView(), "Hello book");
    EXPECT_TRUE(editor->isModified());
    EXPECT_GT(changed.count(), 0);
    ASSERT_GT(words.count(), 0);
    // The ten typed characters make two words, and the last wordCountChanged signal carries the
    // same text that wordCountText(2) builds.
    EXPECT_EQ(words.last().at(0).toString(), BookEditingTools::wordCountText(2));
    // Typed text carries the page's default font.
    const QTextCharFormat typed = editor->document()->begin().begin().fragment().charFormat();
    EXPECT_EQ(typed.fontPointSize(), 12);

    // The steps that follow pile bold, alignment 2, list tag 6, a 2 by 3 table and a 900 by 100
    // picture onto one selection. The round trip below then has to carry every kind of format.
    selectAll();
    editor->controlFontStyleAction(BookPageTextEditor::Trait::Bold);
    editor->controlAlignmentAction(2);
    editor->makeListAction(6);
    editor->insertTable(2, 3);
    // A table put into a list item holds plain paragraphs.
    QTextTable* table = editor->textView()->textCursor().currentTable();
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->cellAt(0, 0).firstCursorPosition().block().textList());
    EXPECT_FALSE(table->cellAt(1, 2).firstCursorPosition().block().textList());
    ASSERT_TRUE(editor->insertImageFiles({picture("p.png", QSize(900, 100))}, &error));
    // Saving clears the modified flag. The serialized document is kept so it can be compared byte
    // for byte with a second editor that reads the same package.
    ASSERT_TRUE(editor->savePage(package, &error)) << error.toStdString();
    EXPECT_FALSE(editor->isModified());
    const QByteArray saved = BookPageDocument::serialize(*editor->document());

    BookPageTextEditor other;
    ASSERT_TRUE(other.loadPage(package, &error));
    EXPECT_EQ(BookPageDocument::serialize(*other.document()), saved);
    EXPECT_FALSE(other.isModified());
    // Only the inserted picture is listed as an attachment, and it is listed under its file name.
    EXPECT_EQ(other.textView()->usedAttachments().keys(), QStringList({"p.png"}));
    // A page read is not an undo step.
    EXPECT_FALSE(other.document()->isUndoAvailable());

    // Clearing empties the document without marking it modified. Loading a package that does not
    // exist fails and fills the error text.
    other.clearPage();
    EXPECT_TRUE(other.document()->isEmpty());
    EXPECT_FALSE(other.isModified());
    EXPECT_FALSE(other.loadPage(home.file("nowhere.rtfd"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// The heading block keeps the default alignment, because insertBlock gives the right alignment
// only to the new second block. So the cursor in "bold heading" shows left alignment, and the
// cursor at the end shows right alignment.
TEST_F(BookPageTextEditorTest, ToolsFollowTheTextAtTheCursor) {
    QTextCursor cursor(editor->document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(18);
    bold.setForeground(QColor(200, 0, 0));
    cursor.insertText("bold heading", bold);
    QTextBlockFormat right;
    right.setAlignment(BookEditingTools::alignmentFor(1));
    cursor.insertBlock(right);
    QTextCharFormat plain;
    plain.setFontPointSize(14);
    plain.setFontItalic(true);
    plain.setFontUnderline(true);
    cursor.insertText("odd size", plain);

    QTextCursor at(editor->document());
    // Position 3 falls inside "bold heading", so the tools show bold, the red foreground and the
    // 18-point style.
    at.setPosition(3);
    editor->textView()->setTextCursor(at);
    EXPECT_TRUE(pressed(editor->boldButton(), "30_18_btn_bold"));
    EXPECT_FALSE(pressed(editor->italicButton(), "30_18_btn_italic"));
    EXPECT_EQ(editor->colorButton()->selectedColor(), QColor(200, 0, 0));
    EXPECT_EQ(editor->stylePopup()->titleOfSelectedItem(), "Heading 1");  // the first style of size 18
    EXPECT_TRUE(pressed(editor->alignmentButton(0), "30_18_btn_left_align"));

    // The end of the document lies in "odd size", which is italic and underlined. Its 14-point
    // size matches no style, so the pop-up falls back to the unknown-style item.
    at.movePosition(QTextCursor::End);
    editor->textView()->setTextCursor(at);
    EXPECT_FALSE(pressed(editor->boldButton(), "30_18_btn_bold"));
    EXPECT_TRUE(pressed(editor->italicButton(), "30_18_btn_italic"));
    EXPECT_TRUE(pressed(editor->underlineButton(), "30_18_btn_under"));
    EXPECT_EQ(editor->stylePopup()->titleOfSelectedItem(), ZTLocalizedString("UnknownStyle"));
    EXPECT_TRUE(pressed(editor->alignmentButton(1), "30_18_btn_right"));
    EXPECT_FALSE(pressed(editor->alignmentButton(0), "30_18_btn_left_align"));
}

TEST_F(BookPageTextEditorTest, MenusListsStylesAndPicturesReachTheText) {
    // The lists submenu holds the thirteen tags in order; its items make lists.
    QMenu* lists = editor->moreToolsMenu()->actions().first()->menu();
    ASSERT_TRUE(lists);
    ASSERT_EQ(lists->actions().size(), BookEditingTools::kListTagCount);
    for (int tag = 0; tag < BookEditingTools::kListTagCount; ++tag)
        EXPECT_EQ(lists->actions().at(tag)->data().toInt(), tag);
    QTest::keyClicks(editor->textView(), "first");
    // Tag 9 turns the typed paragraph into a list whose first item is labelled "a.".
    lists->actions().at(9)->trigger();
    ASSERT_TRUE(editor->document()->begin().textList());
    EXPECT_EQ(editor->document()->begin().textList()->itemText(editor->document()->begin()), "a.");

    // The style pop-up: eight styles, the unknown item and (after a separator) the manager.
    EXPECT_EQ(editor->stylePopup()->numberOfItems(), 10);
    EXPECT_EQ(editor->stylePopup()->itemAtIndex(9)->text(), ZTLocalizedString("ManageParagraphs"));
    selectAll();
    // Item 0 is the first style. Applied to the whole selection, it sets the text to 36 points.
    QAction* title = editor->stylePopup()->itemAtIndex(0);
    title->trigger();
    EXPECT_EQ(editor->document()->begin().begin().fragment().charFormat().fontPointSize(), 36);

    // A new user style shows up at once.
    Value styles = ParagraphStyles::load();
    // The popup grows from 10 to 11 items after saving, with no further call to the editor. The
    // new style sits at index 8, after the eight built-in styles and before the unknown item.
    styles.append(ParagraphStyles::userStyle("Mine", "DejaVuSans", "20"));
    ASSERT_TRUE(ParagraphStyles::save(styles));
    EXPECT_EQ(editor->stylePopup()->numberOfItems(), 11);
    EXPECT_EQ(editor->stylePopup()->itemAtIndex(8)->text(), "Mine");

    // Importing pictures: the chosen files go in and the folder is remembered.
    QDir().mkpath(home.file("shots"));
    const QString first = picture("shots/first.png", QSize(10, 10));
    const QString second = picture("shots/second.jpg", QSize(20, 10));
    QString askedFolder;
    // The hook stands in for the file dialog. On the first import it is offered the home folder,
    // because nothing has been remembered yet, and afterwards ZTBOOKIMPORTLOCATION holds the
    // folder of the chosen files.
    editor->chooseImageFiles = [&](const QString& folder) {
        askedFolder = folder;
        return QStringList{first, second};
    };
    editor->imageButton()->click();
    EXPECT_EQ(askedFolder, QDir::homePath());
    EXPECT_EQ(UserDefaults::standard().stringForKey("ZTBOOKIMPORTLOCATION"), home.file("shots"));
    const QStringList names = BookPageDocument::imageNames(*editor->document());
    // The pictures go in the order they were chosen, under their own file names.
    EXPECT_EQ(names, QStringList({"first.png", "second.jpg"}));

    QSignalSpy movie(editor.get(), &BookPageEditor::movieToolRequested);
    editor->movieButton()->click();
    EXPECT_EQ(movie.count(), 1);
}

// insertImageFiles on the editor reports a refusal only through its error argument. The same
// refusal coming from the text view reaches the editor's errorOccurred signal exactly once.
TEST_F(BookPageTextEditorTest, RefusedPicturesAreReportedOnce) {
    const QString broken = home.file("broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("nope");
    file.close();
    QSignalSpy errors(editor.get(), &BookPageEditor::errorOccurred);
    QString error;
    EXPECT_FALSE(editor->insertImageFiles({broken}, &error));
    EXPECT_TRUE(error.contains("broken.png"));
    EXPECT_EQ(errors.count(), 0);
    editor->textView()->insertImageFiles({broken});
    EXPECT_EQ(errors.count(), 1);
}

TEST_F(BookPageTextEditorTest, TheStripHidesToolsThatNoLongerFit) {
    QWidget* strip = editor->toolStrip();
    ASSERT_TRUE(strip);
    strip->show();
    // At 2000 pixels every tool fits. At 300 pixels the movie button is hidden, while the style
    // pop-up and the more button stay visible.
    strip->resize(2000, 25);
    EXPECT_TRUE(editor->moreButton()->isVisible());
    strip->resize(300, 25);
    // The more-tools button stays, at the strip's right end: it offers what is hidden.
    EXPECT_TRUE(editor->moreButton()->isVisible());
    EXPECT_FALSE(editor->movieButton()->isVisible());
    EXPECT_TRUE(editor->stylePopup()->isVisible());
    // Each visible direct child must end before x = 300, since geometry().right() + 1 is x plus
    // width.
    for (QWidget* tool : strip->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (tool->isVisible())
            EXPECT_LT(tool->geometry().right() + 1, 300);
    }
}

}  // namespace

namespace {

TEST_F(BookPageTextEditorTest, FontAndColourPanelsChangeTheSelection) {
    QTest::keyClicks(editor->textView(), "colour me");
    selectAll();
    // changeFontAction toggles the font panel: the first call shows it and the second call below
    // hides it.
    editor->changeFontAction();
    ASSERT_TRUE(editor->fontPanel());
    EXPECT_TRUE(editor->fontPanel()->isVisible());
    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setPointSize(20);
    editor->fontPanel()->setCurrentFont(serif);
    const QTextCharFormat after = editor->document()->begin().begin().fragment().charFormat();
    EXPECT_EQ(after.fontPointSize(), 20);
    // QFontInfo gives the family that was actually matched, which may differ from "DejaVu Serif"
    // when that font is not installed.
    EXPECT_EQ(after.fontFamilies().toStringList().value(0), QFontInfo(serif).family());
    editor->changeFontAction();
    EXPECT_FALSE(editor->fontPanel()->isVisible());

    // Clicking the colour button opens the colour panel. Choosing a colour there recolours the
    // selection and updates the button, and the text itself stays the same.
    editor->colorButton()->click();
    ASSERT_TRUE(editor->colorPanel());
    EXPECT_TRUE(editor->colorPanel()->isVisible());
    editor->colorPanel()->setCurrentColor(QColor(0, 128, 0));
    EXPECT_EQ(editor->document()->begin().begin().fragment().charFormat().foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(editor->colorButton()->selectedColor(), QColor(0, 128, 0));
    EXPECT_EQ(editor->document()->toPlainText(), "colour me");
}

}  // namespace
