/*
 * Exercises ZTImageTextView and ZTBookToolView directly: how pictures get in (dropped files,
 * pasted images, rich text and page fragments copied between views), how big pictures are fitted
 * and stored as attachments, how files that are broken or too large are refused, how pictures
 * survive a saved package, how the context menu and Tab key behave in tables, and how a tool strip
 * hides children that do not fit. TestTextView makes the protected mime-data hooks callable. The
 * pictures helper lists every image in document order with its name and size, which the
 * expectations compare.
 */
#include "book/BookPageDocument.h"
#include "platform/MainThreadFiles.h"
#include "book/BookPageImages.h"
#include "book/ZTBookToolView.h"
#include "book/ZTImageTextView.h"

#include "tests/support/TempHome.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A view that exposes the paste/drop entry for tests.
class TestTextView : public ZTImageTextView {
public:
    using ZTImageTextView::ZTImageTextView;
    void paste(const QMimeData* data) { insertFromMimeData(data); }
    QMimeData* copy() const { return createMimeDataFromSelection(); }
    bool canPaste(const QMimeData* data) const { return canInsertFromMimeData(data); }
};

// The save result is checked through a test expectation, but the path is returned either way, so a
// failed write still reaches the code under test.
QString writePicture(const QString& path, const QSize& size, const char* format, const QColor& color = Qt::blue) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(path, format)) << path.toStdString();
    return path;
}

struct Picture {
    QString name;
    QSizeF size;
};

// Every block and every fragment are walked, so the list keeps the order in which the pictures
// appear in the document.
QList<Picture> pictures(const QTextDocument& document) {
    QList<Picture> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                found.append({f.name(), QSizeF(f.width(), f.height())});
            }
    return found;
}

class BookPageViewsTest : public ::testing::Test {
protected:
    TempHome home;
    TestTextView view;
};

// The cursor sits between "a" and "b", the text file in the drop is ignored, and each picture gets
// its own line. The 2000 by 1000 picture is fitted to a width of 761, with the height scaled and
// rounded down: 1000 × 761 / 2000 = 380.5, which gives 380. The 40 by 30 picture stays as it is.
TEST_F(BookPageViewsTest, DroppedPictureFilesArriveFittedEachOnItsOwnLine) {
    const QString sea = writePicture(home.file("sea.png"), QSize(2000, 1000), "PNG", QColor(0, 0, 255, 128));
    const QString small = writePicture(home.file("small.gif"), QSize(40, 30), "PNG");  // PNG bytes, .gif name
    const QString text = home.file("notes.txt");
    QFile(text).open(QIODevice::WriteOnly);
    view.setPlainText("ab");
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(1);
    view.setTextCursor(cursor);

    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(sea), QUrl::fromLocalFile(small)});
    ASSERT_TRUE(view.canPaste(&drop));
    view.paste(&drop);

    const QList<Picture> found = pictures(*view.document());
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].name, "sea.png");
    EXPECT_EQ(found[0].size, QSizeF(761, 380));
    // The name says what the bytes are: a PNG under a .gif name is stored as .png.
    EXPECT_EQ(found[1].name, "small.png");
    EXPECT_EQ(found[1].size, QSizeF(40, 30));
    EXPECT_EQ(view.toPlainText(), QString("a\n") + QChar::ObjectReplacementCharacter + "\n\n" +
                                      QChar::ObjectReplacementCharacter + "\nb");

    // The fitted picture is kept as a PNG, transparency and all.
    const QMap<QString, QByteArray> kept = view.usedAttachments();
    QBuffer buffer;
    buffer.setData(kept.value("sea.png"));
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "png");
    const QImage stored = reader.read();
    EXPECT_EQ(stored.size(), QSize(761, 380));
    EXPECT_EQ(qAlpha(stored.pixel(10, 10)), 128);
    EXPECT_EQ(kept.size(), 2);
}

TEST_F(BookPageViewsTest, PastedPicturesGetUniqueNamesAndRichTextComesWithoutPictures) {
    QImage shot(30, 20, QImage::Format_RGB32);
    shot.fill(Qt::red);
    QMimeData copied;
    copied.setImageData(shot);
    // A pasted image with no file name is named "1.tif", and the second paste of it becomes
    // "1-2.tif", so each one keeps its own attachment.
    view.paste(&copied);
    view.paste(&copied);
    const QList<Picture> found = pictures(*view.document());
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].name, "1.tif");
    EXPECT_EQ(found[1].name, "1-2.tif");
    EXPECT_EQ(view.usedAttachments().size(), 2);

    // A PDF is refused outright and leaves the text unchanged.
    QMimeData pdf;
    pdf.setData("application/pdf", "%PDF-1.4");
    EXPECT_FALSE(view.canPaste(&pdf));
    const QString before = view.toPlainText();
    view.paste(&pdf);
    EXPECT_EQ(view.toPlainText(), before);

    QMimeData rich;
    // Both img tags are dropped, one pointing to a local file and one to a web address. The bold
    // text and the words around the tags still arrive.
    rich.setHtml("<p><b>bold</b><img src=\"file:///etc/hostname\"/> and <img src=\"http://example.com/x.png\"/>more</p>");
    view.paste(&rich);
    EXPECT_EQ(pictures(*view.document()).size(), 2);
    EXPECT_TRUE(view.toPlainText().endsWith("bold and more"));

    // A null image pastes nothing.
    QImage empty;
    QMimeData nothing;
    nothing.setImageData(empty);
    view.paste(&nothing);
    EXPECT_EQ(pictures(*view.document()).size(), 2);
}

TEST_F(BookPageViewsTest, CopiedTextTakesItsPicturesAlongBetweenPages) {
    QImage red(6, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QMimeData copied;
    copied.setImageData(red);
    view.insertPlainText("before ");
    view.paste(&copied);
    view.insertPlainText(" after");
    view.selectAll();
    // The copy carries kPageFragmentType, which takes the picture bytes along with the text.
    std::unique_ptr<QMimeData> clip(view.copy());
    ASSERT_TRUE(clip->hasFormat(ZTImageTextView::kPageFragmentType));

    // Another page that already has a different "1.tif".
    TestTextView other;
    QImage blue(3, 3, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QMimeData own;
    own.setImageData(blue);
    other.paste(&own);
    // The other page already uses "1.tif" for a different picture. The incoming picture is
    // therefore renamed "1-2.tif", keeping its own bytes and its 6 by 4 size.
    other.paste(clip.get());
    EXPECT_EQ(BookPageDocument::imageNames(*other.document()), QStringList({"1.tif", "1-2.tif"}));
    EXPECT_EQ(other.usedAttachments().value("1-2.tif"), view.usedAttachments().value("1.tif"));
    EXPECT_TRUE(other.toPlainText().contains("before"));
    EXPECT_EQ(other.document()->resource(QTextDocument::ImageResource, QUrl("1-2.tif")).value<QImage>().size(),
              QSize(6, 4));

    // Within the same page the picture keeps its name.
    QTextCursor end = view.textCursor();
    end.movePosition(QTextCursor::End);
    view.setTextCursor(end);
    // Pasted back into its own page, the picture keeps its name. The page then shows two pictures
    // but has a single attachment name.
    view.paste(clip.get());
    EXPECT_EQ(BookPageDocument::imageNames(*view.document()), QStringList({"1.tif"}));
    EXPECT_EQ(pictures(*view.document()).size(), 2);
}

TEST_F(BookPageViewsTest, UnreadableOrHugePicturesAreRefusedWithAMessage) {
    const QString broken = home.file("broken.jpg");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    // A PNG header claiming 20000 x 20000 pixels: refused before anything is decoded.
    QByteArray huge = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452") + QByteArray::fromHex("00004E2000004E20") +
                      QByteArray::fromHex("0806000000");
    const QString giant = home.file("giant.png");
    QFile g(giant);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(huge);
    g.close();
    const QString good = writePicture(home.file("good.jpg"), QSize(10, 10), "JPEG");
    // A thin strip would round down to no height at all; it keeps one pixel.
    const QString strip = writePicture(home.file("strip.png"), QSize(4000, 2), "PNG");
    QStringList messages;
    QObject::connect(&view, &ZTImageTextView::pictureRefused, [&](const QString& m) { messages << m; });
    // Two of the four files go in. The refusals arrive one per file in input order, each message
    // naming its file. The 4000 by 2 strip scales to 761 wide, and 2 × 761 / 4000 rounds down to
    // 0, so it is kept at a height of 1.
    EXPECT_EQ(view.insertImageFiles({broken, giant, good, strip}), 2);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains("broken.jpg"));
    EXPECT_TRUE(messages[1].contains("giant.png"));
    ASSERT_EQ(pictures(*view.document()).size(), 2);
    EXPECT_EQ(pictures(*view.document())[1].size, QSizeF(761, 1));
}

// A camera's photos from a drive that answers at once, so many and so large that fitting
// them takes the worker longer than a drive may take to answer: they all go in, none is
// refused for a drive that did not answer.
TEST_F(BookPageViewsTest, ManyLargePicturesFromADriveThatAnswersAllGoIn) {
    // Eleven copies of one 6000 by 4000 JPEG make twelve files, and all of them must be inserted
    // with no refusal. The last one fits to 761 wide by 4000 × 761 / 6000 = 507.33, which rounds
    // down to 507.
    const QString first = writePicture(home.file("photo-00.jpg"), QSize(6000, 4000), "JPEG");
    QStringList photos{first};
    for (int i = 1; i < 12; ++i) {
        photos << home.file(QStringLiteral("photo-%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_TRUE(QFile::copy(first, photos.last()));
    }
    QStringList messages;
    QObject::connect(&view, &ZTImageTextView::pictureRefused, [&](const QString& m) { messages << m; });
    EXPECT_EQ(view.insertImageFiles(photos), photos.size());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    const QList<Picture> found = pictures(*view.document());
    ASSERT_EQ(found.size(), photos.size());
    EXPECT_EQ(found.last().size, QSizeF(761, 507));
}

TEST_F(BookPageViewsTest, PicturesSurviveSavingAndReadingThePage) {
    // The library's own files (its pages, pictures and trailer folder), which the program reads on
    // the main thread, kept here in a folder of the test's own.
    const MainThreadFiles::Allowed libraryFiles;

    writePicture(home.file("a.png"), QSize(12, 8), "PNG");
    view.insertImageFiles({home.file("a.png")});
    const QString package = home.file("rtfd/P.rtfd");
    // The package is written with the view's attachments and read back. The attachment map must
    // come back equal, and the document must resolve "a.png" to the 12 by 8 image.
    ASSERT_TRUE(BookPageDocument::write(package, *view.document(), view.usedAttachments()));
    QTextDocument read;
    QMap<QString, QByteArray> attachments;
    ASSERT_TRUE(BookPageDocument::read(package, &read, nullptr, &attachments));
    EXPECT_EQ(attachments, view.usedAttachments());
    EXPECT_EQ(read.resource(QTextDocument::ImageResource, QUrl("a.png")).value<QImage>().size(), QSize(12, 8));
}

TEST_F(BookPageViewsTest, TableItemsJoinTheContextMenuOnlyInsideTables) {
    view.resize(400, 300);
    view.show();
    view.setPlainText("outside");
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::End);
    QTextTable* table = cursor.insertTable(2, 3);
    // Row 0 joins columns 0 and 1 into one wide cell, which decides whether the menu reads "Delete
    // Columns" or "Delete Column" below.
    table->mergeCells(0, 0, 1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText("wide");
    table->cellAt(1, 0).firstCursorPosition().insertText("narrow");

    // Separators are turned into "-" so that the menu's layout can be compared as a list. Each
    // menu is deleted once its titles have been read.
    const auto titles = [](QMenu* menu) {
        QStringList list;
        for (QAction* a : menu->actions())
            list << (a->isSeparator() ? QString("-") : a->text());
        delete menu;
        return list;
    };
    const QRect outside = view.cursorRect(QTextCursor(view.document()));
    const QStringList plain = titles(view.menuForEvent(outside.center()));
    EXPECT_FALSE(plain.contains("Add Row Above"));

    QTextCursor wide(view.document());
    wide.setPosition(table->cellAt(0, 0).firstPosition() + 1);
    const QStringList inWide = titles(view.menuForEvent(view.cursorRect(wide).center()));
    // Inside a table, nine entries are added to the plain menu, starting at index 2. In the
    // two-column cell the delete entry is plural.
    ASSERT_GE(inWide.size(), plain.size() + 9);
    EXPECT_EQ(inWide.mid(2, 9), QStringList({"Add Row Above", "Add Row Below", "-", "Add Column Before",
                                             "Add Column After", "-", "Delete Row", "Delete Columns", "-"}));

    QTextCursor narrow(view.document());
    narrow.setPosition(table->cellAt(1, 0).firstPosition() + 1);
    EXPECT_TRUE(titles(view.menuForEvent(view.cursorRect(narrow).center())).contains("Delete Column"));
    // Deleting column 0 from the narrow cell leaves the wide cell with a span of 1. A single undo
    // brings back all three columns.
    view.deleteColumn();
    EXPECT_EQ(table->columns(), 2);
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 1);  // the wide cell lost the deleted column
    view.document()->undo();
    EXPECT_EQ(table->columns(), 3);
}

TEST_F(BookPageViewsTest, TabWalksTheTableCellsInReadingOrder) {
    view.show();
    QTextCursor cursor(view.document());
    QTextTable* table = cursor.insertTable(2, 3);
    table->mergeCells(0, 0, 1, 2);  // a wide first cell
    view.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    const auto at = [&] {
        const QTextTableCell cell = table->cellAt(view.textCursor());
        return std::make_pair(cell.row(), cell.column());
    };
    // Tab skips column 1 because the wide cell covers it, and in the last cell Tab stays at (1, 2)
    // and does not add anything. Three Backtabs return to (0, 2), and a fourth returns to the wide
    // cell at (0, 0). No tab character is ever typed.
    const std::pair<int, int> order[] = {{0, 2}, {1, 0}, {1, 1}, {1, 2}, {1, 2}};
    for (const auto& expected : order) {
        QTest::keyClick(&view, Qt::Key_Tab);
        EXPECT_EQ(at(), expected);
    }
    QTest::keyClick(&view, Qt::Key_Backtab);
    QTest::keyClick(&view, Qt::Key_Backtab);
    QTest::keyClick(&view, Qt::Key_Backtab);
    EXPECT_EQ(at(), std::make_pair(0, 2));
    QTest::keyClick(&view, Qt::Key_Backtab);
    EXPECT_EQ(at(), std::make_pair(0, 0));
    EXPECT_FALSE(view.toPlainText().contains('\t'));
}

// A child is hidden while its right edge, x plus width, passes the strip's width: 210 is hidden at
// 200 but shown at 211, and 199 fits in 200. updateSubviewVisibility is called after each resize
// before the result is checked.
TEST(ZTBookToolViewTest, ButtonsReachingTheRightEdgeAreHidden) {
    ZTBookToolView strip;
    strip.resize(300, 25);
    QWidget* cut = new QWidget(&strip);
    cut->setGeometry(180, 0, 30, 20);  // right edge 210
    QWidget* fits = new QWidget(&strip);
    fits->setGeometry(150, 0, 49, 20);  // right edge 199
    strip.show();
    strip.resize(200, 25);
    strip.updateSubviewVisibility();
    EXPECT_FALSE(cut->isVisible());
    EXPECT_TRUE(fits->isVisible());
    strip.resize(211, 25);
    strip.updateSubviewVisibility();
    EXPECT_TRUE(cut->isVisible());
    strip.setBackgroundColor(Qt::red);
    EXPECT_EQ(strip.backgroundColor(), QColor(Qt::red));
}

}  // namespace
