/*
 * Checks BookPageDocument, which stores a QTextDocument in an XML form of its own inside a page
 * package. Builder functions write styled text, alignments, lists, tables, images and awkward
 * characters into a document. A parameterized test then requires serialize, deserialize and
 * serialize again to reproduce the stored bytes, the HTML form, the raw text and the block count.
 * Other tests check list identity and table spans, the formats Qt's HTML form drops, picture
 * attachments, and legacy page.html pages. They also cover damaged, piped, linked and deeply
 * nested documents, which must be refused and copied to damagedCopyPath, and the cleaning of
 * attachment names.
 */
#include "book/BookPageDocument.h"
#include "platform/MainThreadFiles.h"

#include "tests/support/PipeWatchdog.h"
#include "tests/support/TempHome.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Encodes a solid-colour image of the given size as PNG bytes, so tests can compare attachment
// bytes and decoded sizes.
QByteArray png(const QSize& size, const QColor& color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Searches only the root frame's direct children, so a nested table is not found.
QTextTable* firstTable(const QTextDocument& document) {
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    return nullptr;
}

// Writes three runs: one with a font family, fractional size, weight, foreground and translucent
// background; one with italic, a coloured underline and letter spacing; and one with the traits
// named below.
void styledText(QTextCursor& c) {
    QTextCharFormat bold;
    bold.setFontFamilies({"Nimbus Sans"});
    bold.setFontPointSize(18.5);
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(200, 10, 20));
    bold.setBackground(QColor(1, 2, 3, 40));
    c.insertText("Heading ", bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setFontUnderline(true);
    italic.setUnderlineColor(Qt::blue);
    italic.setFontLetterSpacing(110);
    c.insertText("with a tab\tand a soft\x2028line", italic);
    // What Qt's own HTML form of a document drops: wavy underlines, absolute letter
    // spacing and colours finer than 8 bits.
    QTextCharFormat fine;
    fine.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    fine.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    fine.setFontLetterSpacing(2);
    fine.setForeground(QColor::fromRgba64(1000, 2000, 3000));
    c.insertText(" fine", fine);
}

// Writes four paragraphs, one per alignment, each with a left margin and a left and a right tab
// stop. Each paragraph's text contains the alignment's numeric value, so "aligned 1" finds the
// left-aligned one.
void alignments(QTextCursor& c) {
    for (Qt::Alignment a : {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify}) {
        QTextBlockFormat f;
        f.setAlignment(a);
        f.setLeftMargin(3.25);
        f.setTabPositions({QTextOption::Tab(10.92, QTextOption::LeftTab), QTextOption::Tab(35.56, QTextOption::RightTab)});
        c.insertBlock(f);
        c.insertText(QString("aligned %1").arg(int(a)));
    }
}

// Builds a decimal list shown as "(n)" holding "one" and "two", then a roman list holding "roman".
// "back to decimal" is then added back to the first list, so one list is interrupted by another
// and ends with three items. A square list and a paragraph with a checked marker follow.
void lists(QTextCursor& c) {
    QTextListFormat decimal;
    decimal.setStyle(QTextListFormat::ListDecimal);
    decimal.setNumberPrefix("(");
    decimal.setNumberSuffix(")");
    decimal.setIndent(2);
    c.insertBlock();
    c.insertText("one");
    QTextList* list = c.createList(decimal);
    c.insertBlock();
    c.insertText("two");
    QTextListFormat roman;
    roman.setStyle(QTextListFormat::ListUpperRoman);
    roman.setNumberSuffix(".");
    // An empty block format takes the new paragraph out of the decimal list before createList
    // makes the roman one.
    c.insertBlock(QTextBlockFormat());
    c.insertText("roman");
    c.createList(roman);
    c.insertBlock(QTextBlockFormat());
    c.insertText("back to decimal");
    // Adds the current paragraph back to the first list, which numbers it "(3)".
    list->add(c.block());
    QTextListFormat disc;
    disc.setStyle(QTextListFormat::ListSquare);
    c.insertBlock(QTextBlockFormat());
    c.insertList(disc);
    c.insertText("square");
    QTextBlockFormat checked;
    checked.setMarker(QTextBlockFormat::MarkerType::Checked);
    c.insertBlock(checked);
    c.insertText("checked");
}

// Builds a 3×3 table with a border, padding, a border brush, fixed, percentage and variable column
// widths, and centre alignment. Row 0's first two cells are merged, and column 2's last two rows
// are merged. There is text before and after the table.
void spannedTable(QTextCursor& c) {
    c.insertText("before");
    QTextTableFormat tf;
    tf.setBorder(1.5);
    tf.setCellPadding(4);
    tf.setBorderBrush(QBrush(Qt::darkGreen));
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 75), QTextLength(QTextLength::PercentageLength, 30),
                                  QTextLength(QTextLength::VariableLength, 0)});
    tf.setAlignment(Qt::AlignHCenter);
    QTextTable* table = c.insertTable(3, 3, tf);
    table->mergeCells(0, 0, 1, 2);
    table->mergeCells(1, 2, 2, 1);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) {
            QTextTableCell cell = table->cellAt(r, col);
            // cellAt on a covered position returns the spanning cell, whose row and column differ,
            // so each merged cell is formatted and filled once.
            if (cell.row() != r || cell.column() != col)
                continue;
            QTextTableCellFormat cf;
            // The background and right padding come from the position: cell (1,1) gets colour (40,
            // 40, 100) and padding 2.
            cf.setBackground(QColor(r * 40, col * 40, 100));
            cf.setRightPadding(r + col);
            cell.setFormat(cf);
            QTextCursor in = cell.firstCursorPosition();
            in.insertText(QString("cell %1,%2").arg(r).arg(col));
            // Cell (2,0) gets a second paragraph, so a cell holding several blocks is also stored.
            if (r == 2 && col == 0) {
                in.insertBlock();
                in.insertText("second paragraph");
            }
        }
    c.movePosition(QTextCursor::End);
    c.insertText("after");
}

// Puts a 1×2 table after the text in cell (1,1) of a 2×2 table. A 1×1 table follows directly at
// the document end.
void nestedAndAdjacentTables(QTextCursor& c) {
    QTextTable* outer = c.insertTable(2, 2);
    QTextCursor in = outer->cellAt(1, 1).firstCursorPosition();
    in.insertText("outer");
    QTextTable* inner = in.insertTable(1, 2);
    inner->cellAt(0, 1).firstCursorPosition().insertText("inner");
    c.movePosition(QTextCursor::End);
    c.insertTable(1, 1)->cellAt(0, 0).firstCursorPosition().insertText("second table");
}

// Inserts two images by name and size only. No resources are added, so only the names and sizes
// are stored; the second image reuses the first format.
void images(QTextCursor& c) {
    c.insertText("\n");
    QTextImageFormat image;
    image.setName("sea.png");
    image.setWidth(761);
    image.setHeight(380);
    c.insertImage(image);
    c.insertText("\n");
    image.setName("1.tif");
    image.setWidth(5);
    image.setHeight(5);
    c.insertImage(image);
}

// Builds text with backslashes, a literal backslash-u escape, unusual code units, a tab, a
// character given as UTF-8 bytes, and characters special to XML.
void awkwardCharacters(QTextCursor& c) {
    c.insertText(QString("back\\slash \\u0041 ") + QChar(0x01) + QChar(0xFFFF) + QChar(0xD800) + " tab\t emoji " +
                 QString::fromUtf8("\xF0\x9F\x8E\xAC") + " <&>\"'");
}

// Pairs a test-name suffix with a builder that fills an empty document through its cursor.
struct Case {
    const char* name;
    std::function<void(QTextCursor&)> build;
};

class PageRoundTrip : public ::testing::TestWithParam<Case> {};

// Whatever a page holds comes back from its stored form unchanged: the stored form
// of the reloaded page is the same, and so is the text document's own rich-text view
// of it (an independent account of every format Qt knows).
TEST_P(PageRoundTrip, StoredPageReadsBackWithEveryFormat) {
    QTextDocument document;
    QTextCursor cursor(&document);
    GetParam().build(cursor);
    // The stored bytes are compared with a second serialization, so serialize must give identical
    // output for an unchanged document.
    const QByteArray stored = BookPageDocument::serialize(document);

    QTextDocument read;
    QString error;
    ASSERT_TRUE(BookPageDocument::deserialize(stored, &read, &error)) << error.toStdString();
    EXPECT_EQ(QString::fromUtf8(BookPageDocument::serialize(read)).toStdString(), QString::fromUtf8(stored).toStdString());
    EXPECT_EQ(read.toHtml().toStdString(), document.toHtml().toStdString());
    EXPECT_EQ(read.toRawText(), document.toRawText());
    EXPECT_EQ(read.blockCount(), document.blockCount());
}

// Runs every builder on its own, plus an empty page and one combined page. The suffix of each test
// name is the case's name.
INSTANTIATE_TEST_SUITE_P(Pages, PageRoundTrip,
                         ::testing::Values(Case{"Empty", [](QTextCursor&) {}}, Case{"StyledText", styledText},
                                           Case{"Alignments", alignments}, Case{"Lists", lists},
                                           Case{"SpannedTable", spannedTable},
                                           Case{"NestedAndAdjacentTables", nestedAndAdjacentTables},
                                           Case{"Images", images}, Case{"AwkwardCharacters", awkwardCharacters},
                                           Case{"Everything",
                                                [](QTextCursor& c) {
                                                    styledText(c);
                                                    lists(c);
                                                    spannedTable(c);
                                                    images(c);
                                                    alignments(c);
                                                }}),
                         [](const auto& info) { return std::string(info.param.name); });

// After a round trip, "one" and "back to decimal" must share one three-item list, with the last
// marked "(3)". In the table, cellAt(0,1) must belong to the cell at column 0 with span 2, and
// cellAt(2,2) to the cell starting at row 1 with row span 2. Column widths and cell backgrounds
// must also come through.
TEST(BookPageDocumentTest, ListsKeepMarkerStylePrefixAndSuffixAndTablesTheirSpans) {
    QTextDocument document;
    QTextCursor cursor(&document);
    lists(cursor);
    spannedTable(cursor);
    QTextDocument read;
    ASSERT_TRUE(BookPageDocument::deserialize(BookPageDocument::serialize(document), &read));

    const QTextBlock one = read.findBlock(int(read.toPlainText().indexOf("one")));
    const QTextBlock back = read.findBlock(int(read.toPlainText().indexOf("back to decimal")));
    ASSERT_TRUE(one.textList());
    EXPECT_EQ(one.textList(), back.textList());  // one list, interrupted by another
    EXPECT_EQ(one.textList()->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(one.textList()->format().numberPrefix(), "(");
    EXPECT_EQ(one.textList()->format().numberSuffix(), ")");
    EXPECT_EQ(one.textList()->count(), 3);
    EXPECT_EQ(back.textList()->itemText(back), "(3)");

    QTextTable* table = firstTable(read);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->cellAt(0, 1).column(), 0);
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(table->cellAt(2, 2).row(), 1);
    EXPECT_EQ(table->cellAt(1, 2).rowSpan(), 2);
    EXPECT_EQ(table->format().columnWidthConstraints().at(0), QTextLength(QTextLength::FixedLength, 75));
    EXPECT_EQ(table->cellAt(1, 1).format().background().color(), QColor(40, 40, 100));
    const QTextBlock checked = read.findBlock(int(read.toPlainText().indexOf("checked")));
    EXPECT_EQ(checked.blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
    EXPECT_EQ(read.findBlock(int(read.toPlainText().indexOf("roman"))).textList()->format().style(),
              QTextListFormat::ListUpperRoman);
}

// Checks what the stored form keeps beyond Qt's HTML form: tab stop types, wave underlines,
// absolute letter spacing and 16-bit colour channels.
TEST(BookPageDocumentTest, KeepsWhatTheHtmlFormLoses) {
    QTextDocument document;
    QTextCursor cursor(&document);
    styledText(cursor);
    alignments(cursor);
    QTextDocument read;
    ASSERT_TRUE(BookPageDocument::deserialize(BookPageDocument::serialize(document), &read));
    const QTextBlock aligned = read.findBlock(int(read.toPlainText().indexOf("aligned 1")));
    ASSERT_EQ(aligned.blockFormat().tabPositions().size(), 2);
    EXPECT_DOUBLE_EQ(aligned.blockFormat().tabPositions().at(1).position, 35.56);
    EXPECT_EQ(aligned.blockFormat().tabPositions().at(1).type, QTextOption::RightTab);
    QTextCursor at(&read);
    // A cursor's charFormat is that of the character before it, so stepping one past the start of
    // "fine" reads that run's format.
    at.setPosition(int(read.toPlainText().indexOf("fine")) + 1);
    const QTextCharFormat fine = at.charFormat();
    EXPECT_EQ(fine.underlineStyle(), QTextCharFormat::WaveUnderline);
    EXPECT_EQ(fine.fontLetterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_EQ(fine.foreground().color().rgba64(), QRgba64::fromRgba64(1000, 2000, 3000, 65535));
}

class BookPagePackageTest : public ::testing::Test {
protected:
    TempHome home;
    // The package path sits under the temp home and is not created until a test needs it.
    QString package = home.file("Data/7/rtfd/P.rtfd");
};

// write must remove files in the package that are not among the given attachments, such as
// old.jpg, and store each picture under its name. read must return the attachment bytes and
// register the decoded images, so sea.png reports its 8×4 PNG size rather than its 761×380 display
// size. imageNames lists the names in document order.
TEST_F(BookPagePackageTest, PicturesTravelWithThePageAndUnusedOnesAreRemoved) {
    // The library's own files (its pages, pictures and trailer folder), which the program reads on
    // the main thread, kept here in a folder of the test's own.
    const MainThreadFiles::Allowed libraryFiles;

    QTextDocument document;
    QTextCursor cursor(&document);
    images(cursor);
    const QByteArray sea = png(QSize(8, 4), Qt::blue), tif = png(QSize(5, 5), Qt::red);
    QDir().mkpath(package);
    QFile stale(package + "/old.jpg");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_TRUE(BookPageDocument::write(package, document, {{"sea.png", sea}, {"1.tif", tif}}));
    EXPECT_FALSE(QFile::exists(package + "/old.jpg"));

    QTextDocument read;
    QMap<QString, QByteArray> attachments;
    QString error;
    ASSERT_TRUE(BookPageDocument::read(package, &read, &error, &attachments)) << error.toStdString();
    EXPECT_EQ(attachments.value("sea.png"), sea);
    EXPECT_EQ(attachments.value("1.tif"), tif);
    EXPECT_EQ(read.resource(QTextDocument::ImageResource, QUrl("sea.png")).value<QImage>().size(), QSize(8, 4));
    EXPECT_EQ(BookPageDocument::imageNames(read), QStringList({"sea.png", "1.tif"}));

    // Read for writing out: the same page, its pictures named but not decoded, and
    // never looked for on disk by the document itself.
    QTextDocument text;
    ASSERT_TRUE(BookPageDocument::readWithoutPictures(package, &text, &error)) << error.toStdString();
    EXPECT_EQ(text.toPlainText(), read.toPlainText());
    EXPECT_EQ(BookPageDocument::imageNames(text), QStringList({"sea.png", "1.tif"}));
    for (const char* name : {"sea.png", "1.tif"}) {
        // Each named picture is registered as a valid resource holding a null image.
        const QVariant resource = text.resource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(name)));
        EXPECT_TRUE(resource.isValid()) << name;
        EXPECT_TRUE(resource.value<QImage>().isNull()) << name;
    }
}

// A package with no document is an error. A package holding only page.html is read as HTML,
// keeping its centre alignment. A document that is unclosed, not XML, or has another root element
// must fail, give an error and leave the target document empty.
TEST_F(BookPagePackageTest, DamagedOrMissingDocumentIsAnErrorAndOldHtmlPagesStillRead) {
    QTextDocument read;
    QString error;
    EXPECT_FALSE(BookPageDocument::read(package, &read, &error));
    EXPECT_FALSE(error.isEmpty());

    QDir().mkpath(package);
    QFile html(package + "/page.html");
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write("<html><body><p align=\"center\"><b>old page</b></p></body></html>");
    html.close();
    ASSERT_TRUE(BookPageDocument::read(package, &read));
    EXPECT_EQ(read.toPlainText(), "old page");
    EXPECT_EQ(read.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    for (const QByteArray& damaged : {QByteArray("<page><frame><block>"), QByteArray("not xml"), QByteArray("<other/>")}) {
        QFile file(BookPageDocument::documentPath(package));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        error.clear();
        EXPECT_FALSE(BookPageDocument::read(package, &read, &error)) << damaged.constData();
        EXPECT_FALSE(error.isEmpty());
        // The target held the old HTML page beforehand, so a failed read is expected to clear it.
        EXPECT_TRUE(read.isEmpty());
    }
}

// A page document that is a pipe reads as an unreadable page without waiting for a
// writer, and stays as it is with nothing to keep; a link to a damaged document stays a
// link, and the document it leads to is what is kept aside.
TEST_F(BookPagePackageTest, UnreadableDocumentsAreKeptWithoutWaiting) {
    const QByteArray damaged = "<page><frame><block>";
    const QString document = BookPageDocument::documentPath(package);
    const QString elsewhere = home.file("Synced/page.xml");
    const QString kept = BookPageDocument::damagedCopyPath(package);
    ASSERT_TRUE(QDir().mkpath(package));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(elsewhere).path()));
    enum class Kind { Pipe, LinkToDamagedFile };
    const struct Case {
        const char* what;
        Kind kind;
    } cases[] = {{"a pipe", Kind::Pipe}, {"a link to a damaged document", Kind::LinkToDamagedFile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are cleared at the start of each case so the previous case's pipe, link or
        // copy cannot carry over.
        QFile::remove(document);
        QFile::remove(kept);
        if (c.kind == Kind::Pipe) {
            ASSERT_TRUE(PipeWatchdog::makePipe(document));
        }
        if (c.kind == Kind::LinkToDamagedFile) {
            QFile file(elsewhere);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(damaged);
            file.close();
            ASSERT_TRUE(QFile::link(elsewhere, document));
        }
        QTextDocument read;
        // Starting with visible text shows that a failed read empties the document.
        read.setPlainText("shown before");
        bool readable = true;
        QString error;
        EXPECT_TRUE(PipeWatchdog::endsWithoutAWriter({document}, [&] {
            readable = BookPageDocument::read(package, &read, &error);
        })) << "the page waited for a writer";
        EXPECT_FALSE(readable);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(read.isEmpty());
        if (c.kind == Kind::Pipe) {
            EXPECT_TRUE(PipeWatchdog::isPipe(document));
            EXPECT_FALSE(QFileInfo::exists(kept)) << "a pipe holds nothing to keep";
        }
        if (c.kind == Kind::LinkToDamagedFile) {
            EXPECT_EQ(QFileInfo(document).symLinkTarget(), elsewhere);
            QFile original(elsewhere), copy(kept);
            ASSERT_TRUE(original.open(QIODevice::ReadOnly));
            EXPECT_EQ(original.readAll(), damaged);
            EXPECT_FALSE(QFileInfo(kept).isSymLink());
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_EQ(copy.readAll(), damaged);
        }
    }
}

// A page nested far deeper than anything made by hand would take minutes to draw
// (every level costs more than the one above it): it is refused as damaged, quickly,
// and kept aside so that saving the page again does not lose it.
TEST_F(BookPagePackageTest, PagesNestedBeyondAnyRealPageAreRefusedAndKeptAside) {
    // Wraps inner in levels copies of open and close inside the page's own frame.
    const auto nested = [](int levels, const QByteArray& open, const QByteArray& inner, const QByteArray& close) {
        QByteArray x("<?xml version=\"1.0\"?><page version=\"1\"><frame>");
        for (int i = 0; i < levels; ++i) x += open;
        x += inner;
        for (int i = 0; i < levels; ++i) x += close;
        return x + "</frame></page>";
    };
    const QByteArray frame("<frame>"), endFrame("</frame>");
    const QByteArray table("<table rows=\"1\" columns=\"1\"><cell row=\"0\" column=\"0\">"),
        endTable("</cell></table>");
    const QByteArray block("<block><run><text>deep</text></run></block>");
    // Nests a format property's value levels list values deep inside a single run.
    const auto listValue = [&](int levels) {
        QByteArray x("<?xml version=\"1.0\"?><page version=\"1\"><frame><block><run><fmt type=\"2\"><p id=\"4096\" t=\"list\">");
        for (int i = 0; i < levels; ++i) x += "<v t=\"list\">";
        for (int i = 0; i < levels; ++i) x += "</v>";
        return x + "</p></fmt><text>deep</text></run></block></frame></page>";
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        bool readable;
    };
    // Twenty levels must still read. Five thousand frames or tables must be refused, as must
    // 50,000 frame and table pairs (100,000 levels) and a value 100,000 lists deep.
    const Case cases[] = {
        {"frames 20 deep", nested(20, frame, block, endFrame), true},
        {"tables 20 deep", nested(20, table, block, endTable), true},
        {"frames 5,000 deep", nested(5000, frame, block, endFrame), false},
        {"tables 5,000 deep", nested(5000, table, block, endTable), false},
        {"frames and tables 100,000 deep", nested(50000, frame + table, block, endTable + endFrame), false},
        {"a format value 100,000 lists deep", listValue(100000), false},
    };
    QDir().mkpath(package);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy is removed before each case, so its presence is judged per case.
        QFile::remove(BookPageDocument::damagedCopyPath(package));
        QFile file(BookPageDocument::documentPath(package));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        QTextDocument read;
        QString error;
        EXPECT_EQ(BookPageDocument::read(package, &read, &error), c.readable) << error.toStdString();
        if (c.readable) {
            EXPECT_TRUE(read.toPlainText().contains("deep"));
            // A readable page must not leave a damaged copy behind.
            EXPECT_FALSE(QFile::exists(BookPageDocument::damagedCopyPath(package)));
            continue;
        }
        EXPECT_TRUE(error.contains("damaged")) << error.toStdString();
        EXPECT_TRUE(read.isEmpty());
        // The page saved again (as the editor does with what it shows) keeps the copy.
        ASSERT_TRUE(BookPageDocument::write(package, read, {}));
        QFile kept(BookPageDocument::damagedCopyPath(package));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Writing the empty page after a refusal must not overwrite the copy, which must still
        // hold the exact bytes that were refused.
        EXPECT_TRUE(kept.readAll() == c.bytes);
    }
}

// uniqueAttachmentName strips directories given with either slash, leading dots, newlines and
// colons. The reserved page.xml gets an "image-" prefix and an empty name becomes "image". A taken
// name gets -2, -3 and so on before its extension, or at its end when there is none. Every result
// must be a name attachmentPath accepts.
TEST(BookPageDocumentTest, AttachmentNamesAreMadePlainAndUnique) {
    struct Row {
        const char* wanted;
        QSet<QString> taken;
        const char* expected;
    };
    const Row rows[] = {
        {"1.tif", {}, "1.tif"},
        {"1.tif", {"1.tif"}, "1-2.tif"},
        {"1.tif", {"1.tif", "1-2.tif"}, "1-3.tif"},
        {"/home/me/Pictures/sea.png", {}, "sea.png"},
        {"..\\..\\evil.png", {}, "evil.png"},
        {"../../.hidden.png", {}, "hidden.png"},
        {"page.xml", {}, "image-page.xml"},
        {"", {}, "image"},
        {"a\nb:c.png", {}, "abc.png"},
        {"noext", {"noext"}, "noext-2"},
    };
    for (const Row& row : rows) {
        const QString name = BookPageDocument::uniqueAttachmentName(row.wanted, row.taken);
        EXPECT_EQ(name, row.expected) << row.wanted;
        EXPECT_FALSE(BookPageDocument::attachmentPath("/p", name).isEmpty()) << row.wanted;
    }
}

}  // namespace
