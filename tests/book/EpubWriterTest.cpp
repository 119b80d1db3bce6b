/*
 * Writes a book with EpubWriter directly and checks the archive it makes. makeBook fills a book
 * folder with every case at once and turns it into an EpubBook with a fixed identifier. entriesOf
 * reads the archive back in stored order, and runTool runs xmllint and epubcheck on it. The tests
 * cover the first zip header byte by byte, entry names and order, picture renaming and scaling,
 * golden package and contents files, and that failed or cancelled writes leave earlier files
 * alone. They also cover writing through a symlink, warnings for missing pictures, and the helpers
 * destinationFor, xmlSafe and the metadata fallbacks.
 */
#include "book/EpubWriter.h"
#include "platform/MainThreadFiles.h"

#include "book/BookFolder.h"
#include "book/BookPageDocument.h"
#include "book/XhtmlPageWriter.h"

#include "tests/support/TempHome.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>

#include <zip.h>

#include <gtest/gtest.h>

#include <map>

namespace {

// This identifier replaces the generated one, so the package document and table of contents can
// match their golden files.
const QString kIdentifier = QStringLiteral("0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9");
// These are the XML special characters. Every metadata text and the first page contain them, so
// any unescaped output fails xmllint.
const QString kMarks = QStringLiteral("& < > \"");

// Fills an image of the given size and encodes it to bytes in the named Qt image format. The
// result is the content of a cover or a picture in a page package.
QByteArray encoded(const QColor& colour, const QSize& size, const char* format) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so comparing it fails instead of stopping the
    // test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The archive's entries in their stored order.
std::vector<std::pair<QString, QByteArray>> entriesOf(const QString& path) {
    std::vector<std::pair<QString, QByteArray>> entries;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    // An archive that will not open gives no entries, and the name comparisons then fail.
    if (!archive)
        return entries;
    // Entries are read by index, so the list follows the archive's own order, which the test
    // checks.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // stat.size is the uncompressed size, so the buffer holds the whole entry after zip_fread.
        QByteArray bytes(qsizetype(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        entries.emplace_back(QString::fromUtf8(stat.name), bytes);
    }
    zip_close(archive);
    return entries;
}

class EpubWriterTest : public ::testing::Test {
protected:
    TempHome home;
    QString folder = home.file("Data/7");
    QString out = home.file("Desktop");

    // The destination folder must exist before writing. The failure test relies on a destination
    // whose folder does not exist.
    void SetUp() override { QDir().mkpath(out); }

    // A book holding every case at once: marks in every text, a list, a spanned
    // table, pictures named 1.tif, 1.jpeg and cover.png, a second page with another
    // 1.tif, and a page whose package is gone.
    EpubBook makeBook() {
        BookFolder book(folder);
        book.open();
        // With the two added pages the book has three, matching section1.html to section3.html.
        book.addPage();
        book.addPage();
        Value meta = book.metadata();
        for (const char* key : {"title", "creator", "publisher", "copyright", "description"})
            meta.set(key, QStringLiteral("%1 %2").arg(QString::fromLatin1(key), kMarks));
        // genre is left empty, so the writer must cope with an empty field next to the filled
        // ones.
        meta.set("genre", QString());
        meta.set("date", QDateTime(QDate(2024, 3, 5), QTime(0, 30)));
        book.setMetadata(meta);
        book.saveMetadata();
        book.setChapterTitle(0, "Intro " + kMarks);
        book.setChapterTitle(1, "Second");
        // The cover is a transparent 761 x 1000 PNG. Its bytes are later compared with
        // OEBPS/images/cover.png.
        QFile cover(book.coverPath());
        cover.open(QIODevice::WriteOnly);
        cover.write(encoded(Qt::transparent, QSize(761, 1000), "PNG"));
        cover.close();

        QTextDocument first;
        QTextCursor cursor(&first);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setForeground(Qt::red);
        bold.setFontFamilies({"Helvetica"});
        // The bold red run carries the marks and a file URL. section1.html must keep the URL text.
        cursor.insertText("Bold " + kMarks + " file:///home/x", bold);
        cursor.insertList(QTextListFormat::ListDisc);
        cursor.insertText("one");
        cursor.insertBlock();
        cursor.insertText("two");
        // A block with a default format leaves the list, so the table that follows is not a list
        // item.
        cursor.insertBlock(QTextBlockFormat());
        QTextTable* table = cursor.insertTable(3, 3);
        table->mergeCells(0, 0, 1, 2);
        // These merges make one cell span two columns and another span two rows. The test later
        // expects colspan="2" and rowspan="2".
        table->mergeCells(1, 2, 2, 1);
        table->cellAt(0, 0).firstCursorPosition().insertText("wide");
        cursor.movePosition(QTextCursor::End);
        // Pictures are referenced by name and stored in the page package. They come out as
        // page<page>-<position>-<name stem> with a png or jpg extension, for example 1.tif on page
        // 1 at position 1 becomes page1-1-1.png.
        for (const char* name : {"1.tif", "1.jpeg", "cover.png"}) {
            QTextImageFormat image;
            image.setName(name);
            cursor.insertImage(image);
        }
        // The 1600 x 1200 TIFF must come out scaled to 761 wide: 1200 * 761 / 1600 = 570.75, which
        // gives the expected 761 x 570.
        BookPageDocument::write(book.contentPath(0), first,
                                {{"1.tif", encoded(Qt::green, QSize(1600, 1200), "TIFF")},
                                 {"1.jpeg", encoded(Qt::blue, QSize(20, 10), "JPEG")},
                                 {"cover.png", encoded(Qt::yellow, QSize(8, 8), "PNG")}});
        QTextDocument second;
        QTextCursor secondCursor(&second);
        QTextImageFormat image;
        image.setName("1.tif");
        secondCursor.insertImage(image);
        // The second page has its own 1.tif at 5 x 5. It must neither replace page 1's picture nor
        // be scaled.
        BookPageDocument::write(book.contentPath(1), second, {{"1.tif", encoded(Qt::black, QSize(5, 5), "TIFF")}});
        // The third page's package is removed. The test still expects section3.html and no
        // warnings.
        QDir(book.contentPath(2)).removeRecursively();
        book.saveBookList();

        EpubBook epub = EpubBook::fromFolder(book, "Untitled");
        epub.identifier = kIdentifier;
        return epub;
    }

    QString runTool(const QString& program, const QStringList& arguments, int* exitCode) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // The output merges stdout and stderr. A crashed tool reports exit code -1, so it counts
        // as a failure.
        process.waitForFinished(400000);  // the checker takes minutes on a busy machine
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromUtf8(process.readAll());
    }
};

TEST_F(EpubWriterTest, ArchiveHoldsEveryEntryWellFormedAndPassesEpubcheck) {
    // The book is written on a worker in the program; the test calls the writer itself.
    const MainThreadFiles::Allowed direct;

    const EpubBook book = makeBook();
    const QString destination = out + "/Trip.epub";
    QStringList reports;
    // There is no cancel flag, and each progress report is recorded as "key percent".
    const EpubWriter::Result result = EpubWriter::write(book, destination, nullptr, [&](const char* key, int percent) {
        reports << QStringLiteral("%1 %2").arg(QString::fromLatin1(key), QString::number(percent));
    });
    ASSERT_EQ(result.outcome, EpubWriter::Outcome::Finished) << result.error.toStdString();
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join('\n').toStdString();
    EXPECT_EQ(reports.first(), "BookGeneratingBase 10");
    EXPECT_EQ(reports.last(), "BookCreatingFinished 100");
    // Only the finished book remains in the folder, with no temporary files beside it.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Trip.epub"});

    // The first local header: "mimetype", stored, no extra field, its 20 bytes.
    const QByteArray bytes = readAll(destination);
    // 58 bytes is the 30-byte local header, plus the 8-byte name, plus the 20 bytes of stored
    // content.
    ASSERT_GT(bytes.size(), 58);
    EXPECT_EQ(bytes.left(4), QByteArray("PK\x03\x04", 4));
    // Reads a little-endian 16-bit header field. Offset 8 is the compression method (0 means
    // stored), 26 is the name length, and 28 is the extra field length. With no extra field, the
    // name starts at 30 and the data at 38.
    const auto u16 = [&bytes](int at) { return int(uchar(bytes[at])) | int(uchar(bytes[at + 1])) << 8; };
    EXPECT_EQ(u16(8), 0) << "compression method";
    EXPECT_EQ(u16(26), 8);
    EXPECT_EQ(u16(28), 0) << "extra field length";
    EXPECT_EQ(bytes.mid(30, 8), "mimetype");
    EXPECT_EQ(bytes.mid(38, 20), "application/epub+zip");

    const auto entries = entriesOf(destination);
    QStringList names;
    std::map<QString, QByteArray> byName;
    for (const auto& [name, data] : entries) {
        names << name;
        byName[name] = data;
    }
    // The order is fixed: mimetype, container, package, table of contents, cover page and cover
    // picture, the sections, and then each page's pictures.
    EXPECT_EQ(names, (QStringList{"mimetype", "META-INF/container.xml", "OEBPS/content.opf", "OEBPS/toc.ncx",
                                  "OEBPS/cover.html", "OEBPS/images/cover.png", "OEBPS/section1.html",
                                  "OEBPS/section2.html", "OEBPS/section3.html", "OEBPS/images/page1-1-1.png",
                                  "OEBPS/images/page1-2-1.jpg", "OEBPS/images/page1-3-cover.png",
                                  "OEBPS/images/page2-1-1.png"}));
    // Equal names on two pages and a picture named cover.png replace nothing.
    EXPECT_EQ(byName["OEBPS/images/cover.png"], readAll(folder + "/cover.png"));
    EXPECT_EQ(QImage::fromData(byName["OEBPS/images/page1-1-1.png"]).size(), QSize(761, 570));
    EXPECT_EQ(QImage::fromData(byName["OEBPS/images/page2-1-1.png"]).size(), QSize(5, 5));
    const QString page = QString::fromUtf8(byName["OEBPS/section1.html"]);
    EXPECT_TRUE(page.contains("file:///home/x")) << page.toStdString();
    EXPECT_TRUE(page.contains("colspan=\"2\""));
    EXPECT_TRUE(page.contains("rowspan=\"2\""));
    EXPECT_TRUE(page.contains("<ul>"));

    // Every text entry parses; the pages and the cover are valid XHTML 1.1.
    QTemporaryDir unpacked;
    const QString dtd = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-xhtml11-20101123/xhtml11.dtd";
    for (const auto& [name, data] : entries) {
        if (name == "mimetype" || name.startsWith("OEBPS/images/"))
            continue;
        // Slashes become underscores, so every entry lands flat in one temporary folder.
        const QString path = unpacked.filePath(QString(name).replace('/', '_'));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        QStringList arguments{"--noout", "--nonet"};
        // The pages are validated against the XHTML 1.1 DTD only when it is installed. Otherwise
        // only well-formedness is checked.
        if (name.endsWith(".html") && QFile::exists(dtd))
            arguments << "--dtdvalid" << dtd;
        int exitCode = 0;
        const QString output = runTool("xmllint", arguments << path, &exitCode);
        EXPECT_EQ(exitCode, 0) << name.toStdString() << "\n" << output.toStdString();
    }

    const QString epubcheck = "/usr/share/java/epubcheck.jar";
    // Without epubcheck the test stops here instead of passing unchecked.
    ASSERT_TRUE(QFile::exists(epubcheck));
    int exitCode = 0;
    const QString report = runTool("java", {"-jar", epubcheck, destination}, &exitCode);
    EXPECT_EQ(exitCode, 0) << report.toStdString();
    // epubcheck's report must hold no ERROR line even when its exit code is 0.
    EXPECT_FALSE(report.contains("ERROR")) << report.toStdString();
}

TEST_F(EpubWriterTest, PackageAndContentsMatchTheirGoldenFiles) {
    const EpubBook book = makeBook();
    const QStringList images{"page1-1-1.png", "page1-2-1.jpg", "page1-3-cover.png", "page2-1-1.png"};
    // Three is the page count. The image list matches the names the full write produces.
    EXPECT_EQ(QString::fromUtf8(EpubWriter::packageDocument(book, 3, images)),
              QString::fromUtf8(readAll(QStringLiteral(MQ_BOOK_GOLDEN_DIR "/content.opf"))));
    EXPECT_EQ(QString::fromUtf8(EpubWriter::tableOfContents(book)),
              QString::fromUtf8(readAll(QStringLiteral(MQ_BOOK_GOLDEN_DIR "/toc.ncx"))));
}

TEST_F(EpubWriterTest, FailedOrCancelledExportLeavesThePreviousFileAndTheUsersFolder) {
    // The book is written on a worker in the program; the test calls the writer itself.
    const MainThreadFiles::Allowed direct;

    EpubBook book = makeBook();
    const QString destination = out + "/Trip.epub";
    // A folder named like the book holds a file of the user's. No outcome may touch or remove it.
    QDir().mkpath(out + "/Trip");
    QFile mine(out + "/Trip/mine.txt");
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    QFile previous(destination);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("previous book");
    previous.close();
    const QStringList before = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // The flag is already set, so the write must stop as Cancelled.
    std::atomic_bool cancel{true};
    EXPECT_EQ(EpubWriter::write(book, destination, &cancel).outcome, EpubWriter::Outcome::Cancelled);

    // A cover path that does not exist makes the write fail with an error message.
    book.coverPath = folder + "/no-cover.png";
    const EpubWriter::Result noCover = EpubWriter::write(book, destination);
    EXPECT_EQ(noCover.outcome, EpubWriter::Outcome::Failed);
    EXPECT_FALSE(noCover.error.isEmpty());

    book.coverPath = folder + "/cover.png";
    // A destination whose folder does not exist fails as well.
    const EpubWriter::Result badPlace = EpubWriter::write(book, out + "/missing/folder/Trip.epub");
    EXPECT_EQ(badPlace.outcome, EpubWriter::Outcome::Failed);
    EXPECT_FALSE(badPlace.error.isEmpty());

    EXPECT_EQ(readAll(destination), "previous book");
    // The same listing as before shows that none of the three attempts left a temporary file.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(QDir(out + "/Trip").entryList(QDir::Files | QDir::Hidden), QStringList{"mine.txt"});

    // A normal write then replaces the previous file with a zip archive.
    EXPECT_EQ(EpubWriter::write(book, destination).outcome, EpubWriter::Outcome::Finished);
    EXPECT_TRUE(readAll(destination).startsWith("PK"));
}

// A chosen file that is a link (a book kept in a synced folder) is replaced through the
// link: the link stays and the file it leads to is the new book. A link that leads
// nowhere is not written, and nothing is made in its place or where it leads.
TEST_F(EpubWriterTest, AnExportOverALinkGoesThroughIt) {
    // The book is written on a worker in the program; the test calls the writer itself.
    const MainThreadFiles::Allowed direct;

    const EpubBook book = makeBook();
    const QString synced = out + "/Synced";
    QDir().mkpath(synced);
    const QString target = synced + "/Trip.epub";
    QFile previous(target);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("previous book");
    previous.close();
    const QString destination = out + "/Trip.epub";
    // The destination is made a symlink to the file in the synced folder.
    ASSERT_TRUE(QFile::link(target, destination));

    const EpubWriter::Result written = EpubWriter::write(book, destination);
    EXPECT_EQ(written.outcome, EpubWriter::Outcome::Finished) << written.error.toStdString();
    EXPECT_TRUE(QFileInfo(destination).isSymLink());
    EXPECT_TRUE(readAll(target).startsWith("PK"));
    // Only the new book sits in the synced folder, with no temporary files beside it.
    EXPECT_EQ(QDir(synced).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Trip.epub"});

    // Removing the target leaves the destination as a dangling link.
    ASSERT_TRUE(QFile::remove(target));
    const QStringList before = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const EpubWriter::Result nowhere = EpubWriter::write(book, destination);
    EXPECT_EQ(nowhere.outcome, EpubWriter::Outcome::Failed);
    EXPECT_TRUE(nowhere.error.contains(destination)) << nowhere.error.toStdString();
    EXPECT_TRUE(QFileInfo(destination).isSymLink());
    // QFileInfo::exists follows the link, so false here means the link still leads nowhere.
    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_TRUE(QDir(synced).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST_F(EpubWriterTest, MissingOrOutsidePicturesAreLeftOutWithAWarning) {
    // The book is written on a worker in the program; the test calls the writer itself.
    const MainThreadFiles::Allowed direct;

    BookFolder book(folder);
    book.open();
    QImage(10, 10, QImage::Format_ARGB32).save(book.coverPath(), "PNG");
    QTextDocument page;
    QTextCursor cursor(&page);
    // One picture is missing from the package, and the other names a path outside it. Each is left
    // out with one warning, so only the cover reaches the images folder.
    for (const char* name : {"gone.png", "../../cover.png"}) {
        QTextImageFormat image;
        image.setName(name);
        cursor.insertImage(image);
    }
    ASSERT_TRUE(BookPageDocument::write(book.contentPath(0), page, {}));
    const EpubWriter::Result result = EpubWriter::write(EpubBook::fromFolder(book, "Untitled"), out + "/B.epub");
    ASSERT_EQ(result.outcome, EpubWriter::Outcome::Finished) << result.error.toStdString();
    EXPECT_EQ(result.warnings.size(), 2);
    QStringList names;
    for (const auto& entry : entriesOf(out + "/B.epub"))
        names << entry.first;
    EXPECT_EQ(names.filter("images/"), QStringList{"OEBPS/images/cover.png"});
}

TEST(EpubWriterNames, DestinationGetsTheEpubExtensionOnce) {
    // The extension test ignores case. Any other extension, such as .txt, is kept and .epub is
    // added after it.
    const std::vector<std::pair<QString, QString>> cases = {
        {"/d/trip", "/d/trip.epub"}, {"/d/trip.EPUB", "/d/trip.EPUB"}, {"/d/trip.epub", "/d/trip.epub"},
        {"/d/trip.txt", "/d/trip.txt.epub"}};
    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ(EpubWriter::destinationFor(chosen), expected) << chosen.toStdString();
}

TEST(EpubWriterNames, TextIsMadeSafeForXml) {
    // The control character 0x1, 0xFFFC, the noncharacter 0xFFFE and the lone surrogate are
    // dropped. The tab and the astral character, written as a surrogate pair, are kept.
    const QString text = QString("a") + QChar(0x1) + QChar(0xFFFC) + "b\tc" + QChar(0xFFFE) + QChar(0xD800) + "d" +
                         QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(XhtmlPageWriter::xmlSafe(text), "ab\tcd" + QString::fromUcs4(U"\U0001F600"));
}

TEST(EpubWriterNames, UnreadableMetadataStillGivesIdentifierTitleAndLanguage) {
    TempHome home;
    const QString folder = home.file("Data/9");
    QDir().mkpath(folder);
    QFile damaged(folder + "/metadata.plist");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Metadata that cannot be parsed must not stop the book from getting an identifier, a title
    // and a language.
    damaged.write("not a plist");
    damaged.close();
    BookFolder book(folder);
    book.open();
    const EpubBook epub = EpubBook::fromFolder(book, "Untitled");
    const QString opf = QString::fromUtf8(EpubWriter::packageDocument(epub, 1, {}));
    EXPECT_TRUE(opf.contains("<dc:identifier id=\"bookid\">" + epub.identifier + "</dc:identifier>"));
    // The title comes from the "Untitled" passed to fromFolder, and the language falls back to
    // en-US.
    EXPECT_TRUE(opf.contains("<dc:title>Untitled</dc:title>"));
    EXPECT_TRUE(opf.contains("<dc:language>en-US</dc:language>"));
    // The table of contents must carry the same identifier as the package document.
    EXPECT_TRUE(QString::fromUtf8(EpubWriter::tableOfContents(epub)).contains("content=\"" + epub.identifier + "\""));
}

}  // namespace
