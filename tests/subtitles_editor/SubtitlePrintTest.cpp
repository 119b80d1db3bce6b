// The printed list: its text (summary head, time codes, indent, blank lines), the
// indent rule, that the window never changes the editor's entries, and the pages as
// printed to PDF and read back with pdftotext.
#include "subtitles/editor/SubtitlePrintController.h"
#include "subtitles/editor/SubtitlePrintText.h"

#include "tests/support/TempHome.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTableView>

#include "controls/ZTMButton.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Print entries carry only time values, content and an id made from the start, with no frame
// numbers. At 25 fps in 600, 3600 is 6 s, printed as 00:00:06:00, and 3900 is 6.5 s, printed as
// 00:00:06:12.
Value printEntry(int64_t start, int64_t end, const QString& text) {
    return Value::dict({{"startTimeValue", Value::integer(start)},
                        {"endTimeValue", Value::integer(end)},
                        {"content", Value(text)},
                        {"id", Value(QString::number(start))}});
}

Value sample() {
    // The three entries are a two-line text separated by "\r", an empty text, and a five-word
    // text.
    return Value::array({printEntry(3600, 3900, "First line\rsecond line"), printEntry(6000, 6600, ""),
                         printEntry(9000, 9600, "Hello, world. It's 2 o'clock")});
}

TEST(SubtitlePrintText, TextWithTimeCodesIndentAndSummary) {
    SubtitlePrintText::Options o;
    o.indent = 2;
    o.title = "The Movie";
    o.language = "English";
    o.fps = 25.0;
    o.timeScale = 600;
    Value entries = SubtitlePrintText::preparedEntries(sample());
    // The third entry is unticked after preparedEntries. It is left out of the body and of WORDS,
    // which counts only "First line second line" as 4, while SUBTITLES still counts all 3.
    entries.at(2).set("isUse", Value(false));
    const QString text = SubtitlePrintText::buildText(entries, o);
    const QString expected = QStringLiteral(
        "\t\tTITLE: THE MOVIE\n"
        "\t\tLANGUAGE: ENGLISH\n"
        "\t\tSUBTITLES: 3\n"
        "\t\tWORDS: 4\n"
        "\n"
        "\t\t00:00:06:00 ~ 00:00:06:12\n"
        "\t\tFirst line\n"
        "\t\tsecond line\n"
        "\n"
        "\t\t00:00:10:00 ~ 00:00:11:00\n"
        "\t\t\n"
        "\n");
    EXPECT_EQ(text.toStdString(), expected.toStdString());
    o.summary = false;
    o.time = false;
    o.indent = 1;
    // Without the summary and time codes, each entry is its lines behind one tab per indent level,
    // followed by a blank line. The empty entry still gets its tab.
    EXPECT_EQ(SubtitlePrintText::buildText(entries, o), "\tFirst line\n\tsecond line\n\n\t\n\n");
    // The apostrophes keep "It's" and "o'clock" whole, and "2" counts as a word.
    EXPECT_EQ(SubtitlePrintText::wordCount("Hello, world. It's 2 o'clock"), 5);
    EXPECT_EQ(SubtitlePrintText::groupedNumber(1234567), "1,234,567");
    EXPECT_EQ(SubtitlePrintText::groupedNumber(999), "999");
}

TEST(SubtitlePrintText, IndentIsKeptBetweenOneAndFive) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    for (const Case c : {Case{"3a", "3"}, Case{"9", "5"}, Case{"0", "1"}, Case{"", "1"}, Case{"12ab", "5"},
                         Case{"4", "4"}, Case{"-2", "2"}})
        EXPECT_EQ(SubtitlePrintText::validIndentText(c.typed), c.kept) << c.typed;
    EXPECT_EQ(SubtitlePrintText::steppedIndent(5, true), 5);
    EXPECT_EQ(SubtitlePrintText::steppedIndent(1, false), 1);
    // A step stops at the ends of the range: up from 5 stays 5 and down from 1 stays 1.
    EXPECT_EQ(SubtitlePrintText::steppedIndent(2, true), 3);
}

TEST(SubtitlePrintController, WorksOnCopiesAndPrintsToPdf) {
    TempHome home;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("list.pdf");
    // The printer hook sends printing to a PDF file in the temporary folder, and the ask hook
    // answers yes to every question.
    SubtitlePrintController::setPrinterSetup([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    SubtitlePrintController::setAskFunction([](const QString&, const QString&) { return true; });
    const Value editorEntries = sample();
    SubtitlePrintController* w = SubtitlePrintController::sharedController();
    w->setSubtitleArray(editorEntries, "The Movie", "English", 25.0, 600);
    // Ticking, removing and normalising happen on the window's own copies.
    w->setUse(0, false);
    EXPECT_FALSE(editorEntries.at(0).contains("isUse"));
    EXPECT_EQ(editorEntries.at(0)["content"].toString(), "First line\rsecond line");
    w->setUse(0, true);
    w->tableView()->selectRow(1);
    // Row 1 is the empty entry. It leaves the window's list, while the editor's three entries stay
    // untouched.
    w->deleteAction();
    EXPECT_EQ(w->subtitleArray().size(), 2u);
    EXPECT_EQ(editorEntries.size(), 3u);
    EXPECT_EQ(w->countField()->text(), "Total: 2");
    // The indent field corrects what is typed.
    w->marginField()->setText("7x");
    w->indentTextDidChange();
    EXPECT_EQ(w->marginField()->text(), "5");
    w->controlMarginAction(false);
    EXPECT_EQ(w->marginField()->text(), "4");
    w->previewAction();
    QApplication::processEvents();
    EXPECT_EQ(w->currentFace(), 1);
    EXPECT_TRUE(w->previewTextView()->toPlainText().contains("TITLE: THE MOVIE"));

    w->printAction();
    QProcess text;
    // pdftotext with -layout keeps each printed line on a line of its own, which the checks below
    // rely on.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("TITLE: THE MOVIE")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("00:00:06:00 ~ 00:00:06:12"));
    EXPECT_TRUE(printed.contains("second line"));
    EXPECT_TRUE(printed.contains("Hello, world."));
    EXPECT_FALSE(printed.contains("00:00:10:00"));  // the removed entry
    // Header (the movie title) and footer (the page number).
    EXPECT_GE(printed.count("The Movie"), 1);
    // The page number stands alone on its line.
    EXPECT_TRUE(printed.contains(QRegularExpression("\\n\\s*1\\s*\\n")));
    w->close();
    QApplication::processEvents();
    // Closing the window drops the shared controller, so the next sharedController call builds a
    // fresh one.
    EXPECT_EQ(SubtitlePrintController::existingController(), nullptr);
    // The hooks are reset so that later tests get the default printer setup and questions.
    SubtitlePrintController::setPrinterSetup({});
    SubtitlePrintController::setAskFunction({});
}

TEST(SubtitlePrintText, EachLineIsPrintedOnOnePageOnly) {
    // Enough entries for several pages, each line its own numbered text, in fonts and
    // sizes whose lines meet the page end at different heights.
    Value entries = Value::array();
    for (int i = 1; i <= 160; ++i)
        entries.append(printEntry(i * 600, i * 600 + 300,
                                  QStringLiteral("Line %1 upper\nLine %1 lower").arg(QString::number(i).rightJustified(3, QLatin1Char('0')))));
    SubtitlePrintText::Options o;
    o.title = QStringLiteral("The Movie");
    o.fps = 25.0;
    o.timeScale = 600;
    const QString text = SubtitlePrintText::buildText(SubtitlePrintText::preparedEntries(entries), o);
    struct Case {
        const char* family;
        qreal size;
    };
    const Case cases[] = {{"DejaVu Serif", 13.0}, {"DejaVu Sans", 11.0}, {"DejaVu Sans Mono", 12.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("list.pdf");
        int pages = 0;
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            QFont font(QLatin1String(c.family));
            font.setPointSizeF(c.size);
            font.setBold(true);
            pages = SubtitlePrintText::print(printer, text, font, o.title);
        }
        ASSERT_GE(pages, 4);
        QProcess p;
        p.start("pdftotext", {pdf, "-"});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString printed = QString::fromUtf8(p.readAllStandardOutput());
        QStringList notOnce;
        for (int i = 1; i <= 160; ++i)
            for (const char* which : {"upper", "lower"}) {
                const QString line = QStringLiteral("Line %1 %2").arg(QString::number(i).rightJustified(3, QLatin1Char('0')),
                                                                        QLatin1String(which));
                // A count of 0 or of 2 or more means a line was lost or repeated across a page
                // break. Every such line is collected so the failure lists them all.
                const qsizetype n = printed.count(line);
                if (n != 1) notOnce << QStringLiteral("%1 (%2 times)").arg(line, QString::number(n));
            }
        EXPECT_TRUE(notOnce.isEmpty()) << notOnce.join(QStringLiteral(", ")).toStdString() << " in " << pages << " pages";
        // Every page has its header and its number.
        EXPECT_EQ(printed.count(QStringLiteral("The Movie")), pages);
    }
}

TEST(SubtitlePrintText, EachIndentLevelIsFourBlanksOnPaper) {
    // On a printer of high resolution too: the indent is measured in the PDF's points.
    for (int level : {1, 3}) {
        SCOPED_TRACE(level);
        SubtitlePrintText::Options o;
        o.summary = false;
        o.time = false;
        o.indent = level;
        const QString text = SubtitlePrintText::buildText(
            SubtitlePrintText::preparedEntries(Value::array({printEntry(600, 900, "Indented")})), o);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("indent.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPointSizeF(13.0);
        font.setBold(true);
        // Four spaces' advance in printer dots, converted to points through 72 divided by the
        // printer's resolution.
        const double blanks = QFontMetricsF(font, &printer).horizontalAdvance(QStringLiteral("    ")) * 72.0 /
                              printer.resolution();
        ASSERT_EQ(SubtitlePrintText::print(printer, text, font, QStringLiteral("Header")), 1);
        // Word boxes in points: the header starts at the left of the printable area.
        QProcess p;
        p.start("pdftotext", {"-bbox", pdf, "-"});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString boxes = QString::fromUtf8(p.readAllStandardOutput());
        auto left = [&](const QString& word) {
            // Finds the xMin of the word's box in pdftotext's -bbox output. It answers -1 when the
            // word is not found.
            const QRegularExpression box(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*>%1<").arg(word));
            const QRegularExpressionMatch m = box.match(boxes);
            return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
        };
        ASSERT_GE(left(QStringLiteral("Header")), 0.0) << boxes.toStdString();
        ASSERT_GE(left(QStringLiteral("Indented")), 0.0) << boxes.toStdString();
        // The body text should start level × four blanks to the right of the header, within 1.5
        // points.
        EXPECT_NEAR(left(QStringLiteral("Indented")) - left(QStringLiteral("Header")), level * blanks, 1.5);
    }
}

TEST(SubtitlePrintController, NothingToPrintDisablesPrinting) {
    TempHome home;
    SubtitlePrintController* w = SubtitlePrintController::sharedController();
    // With an empty list, both print and preview start out disabled. The window is then deleted
    // directly.
    w->setSubtitleArray(Value::array(), "", "", 25.0, 600);
    EXPECT_FALSE(w->printButton()->isEnabled());
    EXPECT_FALSE(w->previewButton()->isEnabled());
    delete w;
}

}  // namespace
