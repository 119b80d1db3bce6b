/*
 * Checks BookFolder, which keeps a book as a folder. The folder holds a page list in book.plist,
 * metadata in metadata.plist, shots, html and html/images subfolders, and one rtfd package per
 * page under rtfd. The tests open new, saved, damaged and unreadable folders and then reorder,
 * delete and add pages. They check that PageIndex stays 1-based and consecutive, that broken files
 * are reported and copied aside as .damaged, and that failed writes return an error message. A
 * final test writes a page package through BookPageDocument and reads it back. Each test gets a
 * TempHome with the book path Data/42 under it.
 */
#include "book/BookFolder.h"
#include "platform/MainThreadFiles.h"

#include "book/BookPageDocument.h"

#include "platform/Plist.h"
#include "tests/support/PipeWatchdog.h"
#include "tests/support/TempHome.h"
#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QTextCursor>
#include <QBuffer>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class BookFolderTest : public ::testing::Test {
protected:
    TempHome home;
    // The folder is not created here. Tests that skip mkpath still expect open to succeed.
    QString folder = home.file("Data/42");

    // Collects each page's PageIndex in page order. After every change, the tests expect this to
    // read 1, 2, 3 and so on.
    QList<int> pageIndexes(const BookFolder& book) {
        QList<int> result;
        for (int i = 0; i < book.pageCount(); ++i)
            result << book.page(i)["PageIndex"].toInt();
        return result;
    }
};

// Opening an empty folder must create the subfolders and a single untitled page with PageIndex 1.
// That page's package must hold a document file and be named after pageId under rtfd. Open must
// also write metadata.plist with every metadata key, a date and an empty title.
TEST_F(BookFolderTest, OpeningAnEmptyFolderLaysOutTheBookWithOnePage) {
    QDir().mkpath(folder);
    BookFolder book(folder);
    EXPECT_TRUE(book.open()) << book.errors().join('\n').toStdString();
    for (const char* sub : {"shots", "rtfd", "html", "html/images"})
        EXPECT_TRUE(QFileInfo(folder + "/" + sub).isDir()) << sub;
    ASSERT_EQ(book.pageCount(), 1);
    EXPECT_EQ(book.chapterTitle(0), ZTLocalizedString("Untitled"));
    EXPECT_FALSE(book.page(0)["IsChapter"].toBool());
    EXPECT_EQ(book.page(0)["PageIndex"].toInt(), 1);
    EXPECT_TRUE(QFileInfo(book.contentPath(0)).isDir());
    EXPECT_TRUE(QFileInfo(BookPageDocument::documentPath(book.contentPath(0))).isFile());
    EXPECT_EQ(book.contentPath(0), folder + "/rtfd/" + book.pageId(0) + ".rtfd");

    const Plist::ReadResult meta = Plist::readFile(folder + "/metadata.plist");
    ASSERT_TRUE(meta.ok());
    for (const QString& key : BookFolder::metadataKeys())
        EXPECT_TRUE(meta.value.contains(key)) << key.toStdString();
    EXPECT_TRUE(meta.value["date"].isDate());
    EXPECT_EQ(meta.value["title"].toString(), QString());
}

TEST_F(BookFolderTest, PageListSavesAndReopensInOrder) {
    BookFolder book(folder);
    book.open();
    ASSERT_TRUE(book.addPage());
    ASSERT_TRUE(book.addPage());
    // The ampersand and angle brackets must survive the plist, and an empty title must come back
    // as the localized Untitled.
    book.setChapterTitle(1, "Second & <last>");
    book.setChapterTitle(2, QString());
    ASSERT_TRUE(book.saveBookList());

    BookFolder again(folder);
    EXPECT_TRUE(again.open());
    ASSERT_EQ(again.pageCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(again.pageId(i), book.pageId(i));
    EXPECT_EQ(again.chapterTitle(1), "Second & <last>");
    EXPECT_EQ(again.chapterTitle(2), ZTLocalizedString("Untitled"));
    EXPECT_EQ(pageIndexes(again), (QList<int>{1, 2, 3}));
}

// orderAfterMove gives the new order as a list of old indexes. The moved pages go in ascending
// order, placed after as many unmoved pages as stood before index to. For example, moving {3, 1}
// to 1 leaves 0, 2, 4; one unmoved page (0) stood before index 1, so the result is 0, 1, 3, 2, 4.
TEST_F(BookFolderTest, MovesAndDeletesKeepPageIndexesInOrder) {
    struct Case {
        QList<int> moved;
        int to;
        QList<int> order;
    };
    const std::vector<Case> cases = {
        {{0, 2}, 4, {1, 3, 0, 2, 4}},
        {{4}, 0, {4, 0, 1, 2, 3}},
        {{1}, 5, {0, 2, 3, 4, 1}},
        {{3, 1}, 1, {0, 1, 3, 2, 4}},
        {{2}, 2, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BookFolder::orderAfterMove(5, c.moved, c.to), c.order) << c.to;

    BookFolder book(folder);
    book.open();
    for (int i = 0; i < 4; ++i)
        book.addPage();
    QStringList ids;
    for (int i = 0; i < 5; ++i)
        ids << book.pageId(i);
    // movePages applies that same order to the real pages and renumbers PageIndex.
    book.movePages({0, 2}, 4);
    EXPECT_EQ((QStringList{book.pageId(0), book.pageId(1), book.pageId(2), book.pageId(3), book.pageId(4)}),
              (QStringList{ids[1], ids[3], ids[0], ids[2], ids[4]}));
    EXPECT_EQ(pageIndexes(book), (QList<int>{1, 2, 3, 4, 5}));

    // An empty thumbnail file for page 0 lets the test see that removal deletes it.
    QFile thumb(book.thumbPath(0));
    ASSERT_TRUE(thumb.open(QIODevice::WriteOnly));
    thumb.close();
    const QString package = book.contentPath(0);
    // Removing pages deletes their thumbnails but keeps their packages on disk, and the remaining
    // pages are renumbered 1 to 3.
    book.removePages({0, 3});
    EXPECT_FALSE(QFile::exists(thumb.fileName()));
    EXPECT_TRUE(QFileInfo(package).isDir());  // the package stays
    EXPECT_EQ(book.pageCount(), 3);
    EXPECT_EQ(pageIndexes(book), (QList<int>{1, 2, 3}));
}

// Both plists are written as unclosed XML. Open must fail with one error each, mark the metadata
// unreadable and fall back to a single page. Each broken file must be copied beside itself with a
// .damaged suffix.
TEST_F(BookFolderTest, DamagedFilesAreReportedAndKept) {
    QDir().mkpath(folder);
    for (const char* name : {"/book.plist", "/metadata.plist"}) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<plist>not closed");
    }
    BookFolder book(folder);
    EXPECT_FALSE(book.open());
    EXPECT_EQ(book.errors().size(), 2);
    EXPECT_FALSE(book.metadataReadable());
    EXPECT_EQ(book.pageCount(), 1);
    EXPECT_TRUE(QFile::exists(folder + "/book.plist.damaged"));
    EXPECT_TRUE(QFile::exists(folder + "/metadata.plist.damaged"));
    // With a copy kept aside, the user's edits may now replace the damaged file.
    EXPECT_TRUE(book.saveMetadata());
    EXPECT_TRUE(Plist::readFile(folder + "/metadata.plist").ok());
}

// A page list or metadata that is a pipe is reported and left as it is, with nothing to
// keep, and the book opens without waiting for a writer; a link to a damaged file stays
// a link, and the file it leads to is what is copied.
TEST_F(BookFolderTest, UnreadableFilesAreKeptWithoutWaiting) {
    const QByteArray damaged = "<plist>not closed";
    enum class Kind { Pipe, LinkToDamagedFile };
    const struct Case {
        const char* name;
        Kind kind;
    } cases[] = {{"book.plist", Kind::Pipe},
                 {"metadata.plist", Kind::Pipe},
                 {"book.plist", Kind::LinkToDamagedFile},
                 {"metadata.plist", Kind::LinkToDamagedFile}};
    // The row counter gives each case its own book folder (Data/1 to Data/4) and its own link
    // target under Synced.
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.kind == Kind::Pipe ? " as a pipe" : " as a link to a damaged file"));
        const QString book = home.file(QStringLiteral("Data/%1").arg(++row));
        const QString path = book + "/" + c.name;
        const QString elsewhere = home.file(QStringLiteral("Synced/%1/%2").arg(QString::number(row), QLatin1String(c.name)));
        ASSERT_TRUE(QDir().mkpath(book));
        if (c.kind == Kind::Pipe) {
            ASSERT_TRUE(PipeWatchdog::makePipe(path));
        }
        if (c.kind == Kind::LinkToDamagedFile) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(elsewhere).path()));
            QFile file(elsewhere);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(damaged);
            file.close();
            ASSERT_TRUE(QFile::link(elsewhere, path));
        }
        // Inside the loop, this BookFolder named folder hides the fixture's path member of the
        // same name.
        BookFolder folder(book);
        bool opened = true;
        // endsWithoutAWriter must return true, meaning open finished without anything writing to
        // the path; its failure message says the book waited.
        EXPECT_TRUE(PipeWatchdog::endsWithoutAWriter({path}, [&] { opened = folder.open(); }))
            << "the book waited for a writer";
        EXPECT_FALSE(opened);
        EXPECT_TRUE(folder.errors().join('\n').contains(path + " could not be read")) << folder.errors().join('\n').toStdString();
        EXPECT_EQ(folder.pageCount(), 1);
        // The metadata counts as readable only when the broken file is the page list.
        EXPECT_EQ(folder.metadataReadable(), QLatin1String(c.name) != QLatin1String("metadata.plist"));
        EXPECT_EQ(folder.metadata()["title"].toString(), QString());
        if (c.kind == Kind::Pipe) {
            EXPECT_TRUE(PipeWatchdog::isPipe(path));
            EXPECT_FALSE(QFileInfo::exists(path + ".damaged")) << "a pipe holds nothing to keep";
        }
        if (c.kind == Kind::LinkToDamagedFile) {
            // The path must still be a link to its target. The .damaged copy is a regular file
            // holding the target's bytes.
            EXPECT_EQ(QFileInfo(path).symLinkTarget(), elsewhere);
            QFile original(elsewhere), kept(path + ".damaged");
            ASSERT_TRUE(original.open(QIODevice::ReadOnly));
            EXPECT_EQ(original.readAll(), damaged);
            EXPECT_FALSE(QFileInfo(kept.fileName()).isSymLink());
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), damaged);
        }
    }
}

TEST_F(BookFolderTest, WriteFailuresAreReported) {
    BookFolder book(folder);
    ASSERT_TRUE(book.open());
    // A folder in the way of each file makes every write fail.
    QDir().mkpath(folder + "/book.plist");
    // The existing metadata file is removed first so that a folder can be made in its place.
    QFile::remove(folder + "/metadata.plist");
    QDir().mkpath(folder + "/metadata.plist");
    QString error;
    EXPECT_FALSE(book.saveBookList(&error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(book.saveMetadata(&error));
    EXPECT_FALSE(error.isEmpty());
    // Replacing rtfd with a plain file means addPage cannot create a package. It must report an
    // error and leave the page count at 1.
    QDir(folder + "/rtfd").removeRecursively();
    QFile file(folder + "/rtfd");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    error.clear();
    EXPECT_FALSE(book.addPage(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(book.pageCount(), 1);
}

// saveMetadata writes the in-memory metadata and recreates the file even after it has been
// deleted.
TEST_F(BookFolderTest, MissingMetadataIsRecreatedOnSave) {
    BookFolder book(folder);
    ASSERT_TRUE(book.open());
    Value meta = book.metadata();
    meta.set("title", "Trip");
    book.setMetadata(meta);
    QFile::remove(folder + "/metadata.plist");
    ASSERT_TRUE(book.saveMetadata());
    EXPECT_EQ(Plist::readFile(folder + "/metadata.plist").value["title"].toString(), "Trip");
}

// Writes a page with bold coloured text, a numbered list with a prefix and suffix, an image named
// a.png, a centred paragraph, and a 2×3 table whose top-left 2×2 cells are merged. It then reads
// the page back and compares each of these.
TEST_F(BookFolderTest, PagePackageRoundTripsFormattingAndRefusesOutsideNames) {
    // The library's own files (its pages, pictures and trailer folder), which the program reads on
    // the main thread, kept here in a folder of the test's own.
    const MainThreadFiles::Allowed libraryFiles;

    const QString package = folder + "/rtfd/P.rtfd";
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(200, 10, 20));
    cursor.insertText("Bold red", bold);
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDecimal);
    list.setNumberPrefix("(");
    list.setNumberSuffix(")");
    cursor.insertList(list);
    cursor.insertText("item");
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    QTextImageFormat image;
    image.setName("a.png");
    cursor.insertImage(image);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(centred);
    cursor.insertText("centred");
    QTextTable* table = cursor.insertTable(2, 3);
    table->mergeCells(0, 0, 2, 2);
    // The image bytes are passed as an attachment under the same name the image format uses.
    ASSERT_TRUE(BookPageDocument::write(package, doc, {{"a.png", png}}));

    QTextDocument read;
    ASSERT_TRUE(BookPageDocument::read(package, &read));
    EXPECT_EQ(read.toPlainText(), doc.toPlainText());
    const QTextBlock first = read.begin();
    EXPECT_EQ(first.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(first.begin().fragment().charFormat().foreground().color(), QColor(200, 10, 20));
    ASSERT_TRUE(first.next().textList());
    EXPECT_EQ(first.next().textList()->format().numberPrefix(), "(");
    EXPECT_EQ(first.next().textList()->format().numberSuffix(), ")");
    const QTextBlock centredBlock = read.findBlock(read.toPlainText().indexOf("centred"));
    EXPECT_EQ(centredBlock.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QTextTable* readTable = nullptr;
    for (QTextFrame* frame : read.rootFrame()->childFrames())
        readTable = readTable ? readTable : qobject_cast<QTextTable*>(frame);
    ASSERT_TRUE(readTable);
    // Cell (1,1) lies inside the merged block, so it reports that block's spans of 2 by 2.
    EXPECT_EQ(readTable->cellAt(1, 1).rowSpan(), 2);
    EXPECT_EQ(readTable->cellAt(1, 1).columnSpan(), 2);
    EXPECT_EQ(read.resource(QTextDocument::ImageResource, QUrl("a.png")).value<QImage>().size(), QSize(4, 3));

    // attachmentPath gives an empty path for names that climb out, absolute paths, hidden names,
    // the empty name and page.html.
    for (const char* name : {"../x.png", "/etc/passwd", ".hidden", "", "page.html"})
        EXPECT_TRUE(BookPageDocument::attachmentPath(package, name).isEmpty()) << name;
    // Writing with such a name must fail, and no file may appear outside the package.
    EXPECT_FALSE(BookPageDocument::write(package, doc, {{"../escape.png", png}}));
    EXPECT_FALSE(QFile::exists(folder + "/rtfd/escape.png"));
}

}  // namespace
