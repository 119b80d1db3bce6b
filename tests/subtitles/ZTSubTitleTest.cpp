// The subtitle file reader: SubRip and SAMI walks, their clean-up, the encodings and
// the files it refuses.
#include "tests/subtitles/SubtitleFiles.h"
#include "subtitles/ZTSubTitle.h"

#include "platform/TextEncoding.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// One subtitle entry taken from the reader's dictionary: its text, and its start and end in
// seconds as floats.
struct Cue {
    QString content;
    float start;
    float end;
};

// Looks entries up by the string keys "0", "1" and so on, up to items.size(), so the reader must
// key its entries by consecutive position and not by cue number. A missing or non-dict entry fails
// the check, but the loop still goes on and pushes a cue. Each entry must also carry rating 0 and
// a real startTime.
std::vector<Cue> cuesOf(const Value& items) {
    std::vector<Cue> out;
    for (size_t i = 0; i < items.size(); ++i) {
        const Value e = items.value(QString::number(i));
        EXPECT_TRUE(e.isDict()) << "no entry " << i << " in " << items;
        EXPECT_EQ(e.value("rating").toInt(), 0);
        EXPECT_TRUE(e.value("startTime").isReal());
        out.push_back({e.value("content").toString(), e.value("startTime").toFloat(), e.value("endTime").toFloat()});
    }
    return out;
}

std::vector<Cue> readFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes,
                          const QString& encoding = QStringLiteral("UTF-8")) {
    const QString path = SubtitleFiles::write(dir, name, bytes);
    return cuesOf(ZTSubTitle(path, encoding).subTitleItems());
}

// The count check is an ASSERT, so a count mismatch returns before the loop can index past the end
// of either vector. The times are compared with EXPECT_FLOAT_EQ, which allows a few ULPs of
// difference, so a value such as 1.005f can match the reader's float.
void expectCues(const std::vector<Cue>& got, const std::vector<Cue>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].content, want[i].content) << what << " cue " << i;
        EXPECT_FLOAT_EQ(got[i].start, want[i].start) << what << " cue " << i;
        EXPECT_FLOAT_EQ(got[i].end, want[i].end) << what << " cue " << i;
    }
}

// Each test gets a fresh QTemporaryDir, which is removed when the fixture is destroyed.
class ZTSubTitleTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

// Two cues: the first has two text lines and the second has an italic tag. The text ends with a
// blank line.
const char* kPlainSrt =
    "1\n00:00:01,000 --> 00:00:02,500\nHello there.\nSecond line.\n\n"
    "2\n00:00:03,250 --> 00:00:04,000\n<i>Whispered</i> words\n\n";

// Real-world shapes of one SubRip file: every one reads as the plain LF file does.
TEST_F(ZTSubTitleTest, SubRipLineEndsByteOrderMarksAndUtf16ReadTheSame) {
    const QString master = QString::fromUtf8(kPlainSrt);
    // A SubRip line break inside a cue is expected as LF, and the <i> tags are expected to be
    // stripped.
    const std::vector<Cue> want = {{"Hello there.\nSecond line.", 1.0f, 2.5f}, {"Whispered words", 3.25f, 4.0f}};
    QString crlf = master;
    crlf.replace("\n", "\r\n");
    QString cr = master;
    cr.replace("\n", "\r");
    const QByteArray bom("\xEF\xBB\xBF");
    // FF FE is the little-endian byte-order mark. It is put in front of UTF-16LE bytes of the CRLF
    // text, and that file is read under the plain encoding name "UTF-16".
    QByteArray utf16("\xFF\xFE");
    utf16 += SubtitleFiles::encoded(crlf, "UTF-16LE");
    struct Shape {
        const char* name;
        QByteArray bytes;
        const char* encoding;
    };
    // The last shape checks that an upper-case extension and a lower-case encoding name are both
    // accepted.
    const Shape shapes[] = {
        {"lf.srt", master.toUtf8(), "UTF-8"},
        {"crlf-bom.srt", bom + crlf.toUtf8(), "UTF-8"},
        {"cr.srt", cr.toUtf8(), "UTF-8"},
        {"notepad.srt", utf16, "UTF-16"},
        {"UPPER.SRT", master.toUtf8(), "utf-8"},
    };
    for (const Shape& s : shapes) expectCues(readFile(dir, s.name, s.bytes, s.encoding), want, s.name);
}

// The walk's own rules, each on a small file.
TEST_F(ZTSubTitleTest, SubRipWalkRules) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<Cue> want;
    };
    // Worked example for the first case: the digits after the comma are taken as a count of
    // milliseconds, so ",5" is 5 ms and the start is 1 + 0.005 = 1.005 s, not 1.5 s. In the "hours
    // past a hundred" case, the cue with huge hours and the cue with -1 hours are both dropped.
    // The cue whose millisecond field overflows keeps its start of 0 and gets an end of 3 s.
    const Case cases[] = {
        {"a single digit after the comma is milliseconds",
         "1\n00:00:01,5 --> 00:00:02,050\nA\n\n", {{"A", 1.005f, 2.05f}}},
        {"cue numbers are not keys", "7\n00:00:01,000 --> 00:00:02,000\nA\n\n9\n00:00:03,000 --> 00:00:04,000\nB\n\n"
         "12\n00:00:05,000 --> 00:00:06,000\nC\n\n", {{"A", 1, 2}, {"B", 3, 4}, {"C", 5, 6}}},
        {"unordered and overlapping cues stay as written",
         "1\n00:00:05,000 --> 00:00:09,000\nLate\n\n2\n00:00:01,000 --> 00:00:06,000\nEarly\n\n"
         "3\n00:00:04,000 --> 00:00:02,000\nReversed\n\n",
         {{"Late", 5, 9}, {"Early", 1, 6}, {"Reversed", 4, 2}}},
        {"style tags in any case and override blocks go; a br breaks the line",
         "1\n00:00:01,000 --> 00:00:02,000\n{\\an8}<I>Loud</I> <font color=\"#ff0000\">red</font><br><b>x</b>\n\n",
         {{"Loud red\nx", 1, 2}}},
        {"a < that starts no style tag is text", "1\n00:00:01,000 --> 00:00:02,000\nI <3 you, a < b\n\n",
         {{"I <3 you, a < b", 1, 2}}},
        {"a literal backslash n becomes CR", "1\n00:00:01,000 --> 00:00:02,000\nOne\\nTwo\\NThree\n\n",
         {{"One\rTwo\rThree", 1, 2}}},
        {"a blank after the cue number keeps that cue",
         "1 \n00:00:01,000 --> 00:00:02,000\nFirst\n\n2\n00:00:03,000 --> 00:00:04,000\nKept\n\n",
         {{"First", 1, 2}, {"Kept", 3, 4}}},
        {"dot milliseconds", "1\n00:00:01.500 --> 00:00:02.000\nDot\n\n", {{"Dot", 1.5f, 2}}},
        {"an arrow without blanks", "1\n00:00:01,000-->00:00:02,000\nTight\n\n", {{"Tight", 1, 2}}},
        {"last cue without a line end", "1\n00:00:01,000 --> 00:00:02,000\nEnd", {{"End", 1, 2}}},
        {"last cue with one line end", "1\n00:00:01,000 --> 00:00:02,000\nEnd\n", {{"End", 1, 2}}},
        {"blank, nbsp and empty cues add nothing",
         "1\n00:00:01,000 --> 00:00:02,000\n \n\n2\n00:00:02,000 --> 00:00:03,000\n&nbsp;\n\n"
         "3\n00:00:03,000 --> 00:00:04,000\n\n\n4\n00:00:04,000 --> 00:00:05,000\nReal\n\n",
         {{"Real", 4, 5}}},
        {"hours past a hundred are refused, the walk goes on; a damaged end lasts a few seconds",
         "1\n99999999999:00:00,000 --> 99999999999:00:01,000\nAbsurd\n\n2\n00:00:01,000 --> 00:00:02,000\nFine\n\n"
         "3\n-1:00:00,000 --> 00:00:01,000\nNegative\n\n4\n00:00:00,000 --> 00:00:01,99999999999999999999\nHuge ms\n\n",
         {{"Fine", 1, 2}, {"Huge ms", 0, 3}}},
        {"empty text", "", {}},
        {"only the byte-order mark", "\xEF\xBB\xBF", {}},
        {"only line ends", "\r\n\r\n", {}},
    };
    // Every case is written under the same name, walk.srt, and read as UTF-8.
    for (const Case& c : cases) expectCues(readFile(dir, "walk.srt", QByteArray(c.text)), c.want, c.name);
}

// The STYLE block declares KRCC before ENCC, and the lines end in CRLF. Both &nbsp; blocks are
// blank, so they end the cue before them and add none of their own. The final SYNC at 6000 has no
// later SYNC to end it.
const char* kKoreanSami =
    "<SAMI>\r\n<HEAD>\r\n<STYLE TYPE=\"text/css\">\r\n<!--\r\nP { margin-left:8pt; }\r\n"
    ".KRCC { Name:Korean; lang:ko-KR; }\r\n.ENCC { Name:English; lang:en-US; }\r\n-->\r\n</STYLE>\r\n</HEAD>\r\n"
    "<BODY>\r\n"
    "<SYNC Start=1000><P Class=KRCC>첫째<br>똠방각하\r\n"
    "<SYNC Start=1500><P Class=ENCC>First\r\n"
    "<SYNC Start=2000><P Class=KRCC>&nbsp;\r\n"
    "<SYNC Start=3000><P Class=KRCC><font color=\"#ffff00\">셋째</font> <b>줄</b>\r\n"
    "<SYNC Start=4500><P Class=KRCC>&nbsp;\r\n"
    "<SYNC Start=6000><P Class=KRCC>Last block is dropped\r\n"
    "</BODY>\r\n</SAMI>\r\n";

// The ENCC SYNC at 1500 ms does not end the first Korean cue. That cue runs from 1000 to 2000 ms,
// the next KRCC SYNC, which is 1.0 to 2.0 s. The second kept cue runs from 3000 to 4500 ms. The
// <br> becomes CR, and the font and b tags are stripped.
TEST_F(ZTSubTitleTest, SamiReadsTheFirstClassOnly) {
    expectCues(readFile(dir, "korean.smi", QByteArray(kKoreanSami)),
               {{"첫째\r똠방각하", 1.0f, 2.0f}, {"셋째 줄", 3.0f, 4.5f}}, "two classes");
}

TEST_F(ZTSubTitleTest, SamiWalkRules) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<Cue> want;
    };
    // In the classless case, the classed block at 500 ms is skipped entirely, so "Plain" runs from
    // 0 to the next classless SYNC at 900 ms (0.9 s). The SYNC at 1000 ms with no paragraph only
    // closes "Again".
    const Case cases[] = {
        {"no SYNC at all", "<SAMI><BODY><P>Nothing timed</P></BODY></SAMI>", {}},
        {"without any P CLASS, classless paragraphs are read and classed ones are not",
         "<SAMI><BODY><SYNC Start=0><P>Plain<SYNC Start=500><P  Class=X>Classed<SYNC Start=900><P>Again"
         "<SYNC Start=1000></BODY>",
         {{"Plain", 0, 0.9f}, {"Again", 0.9f, 1.0f}}},
        {"quoted attributes, START anywhere, closing tags are not text",
         "<SAMI><BODY><SYNC start=\"1000\"><P Class=\"ENUSCC\">One</P></SYNC>"
         "<SYNC End=3000 Start = '2000'><P Class=\"ENUSCC\">Two<SYNC Start=\"3500\"></BODY></SAMI>",
         {{"One", 1.0f, 2.0f}, {"Two", 2.0f, 3.5f}}},
        {"BR forms all become CR",
         "<SYNC Start=0><P Class=A>a<br>b<BR/>c<br />d</br>e<SYNC Start=1000>",
         {{"a\rb\rc\rd\re", 0, 1}}},
        {"a SYNC without START neither ends nor starts a block",
         "<SYNC Start=0><P Class=A>Kept<SYNC>on<SYNC Start=2000>", {{"Keptón", 0, 2}}},
        {"an empty chosen class matches nothing and does not crash",
         "<SYNC Start=0><P CLASS=>Empty<SYNC Start=1000><P CLASS=>Again<SYNC Start=2000>", {}},
        {"a P CLASS= without a class matches nothing", "<SYNC Start=0><P Class=A>x<SYNC Start=10><P CLASS=>y"
         "<SYNC Start=20><P Class=A>z<SYNC Start=30>", {{"x", 0, 0.02f}, {"z", 0.02f, 0.03f}}},
        {"absurd START values are skipped like a missing one",
         "<SYNC Start=0><P Class=A>Long<SYNC Start=99999999999999><SYNC Start=1000>", {{"Long", 0, 1}}},
        {"text before the P of its block is dropped",
         "<SYNC Start=0>Before<P Class=A>After<SYNC Start=1000>", {{"After", 0, 1}}},
        {"unknown tags are markup; a < that starts no tag is text",
         "<SYNC Start=0><P Class=A><SPAN style=\"x\">I <3 you</SPAN> &lt;3<SYNC Start=1000>", {{"I <3 you <3", 0, 1}}},
        {"the header's own SAMI HEAD is cleaned from entries",
         "<SYNC Start=0><P Class=A>x <SAMI><HEAD><SYNC Start=1000>", {{"x", 0, 1}}},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        // "ón" stands for the word after the START-less SYNC, "on", joined to "Kept".
        std::vector<Cue> want = c.want;
        for (Cue& w : want) w.content.replace(QString::fromUtf8("ón"), QStringLiteral("on"));
        expectCues(readFile(dir, "walk.smi", text.toUtf8()), want, c.name);
    }
}

// .Smi is accepted whatever the case of its extension. .sub is refused even when it holds valid
// SubRip text. A missing path and an empty path both give no entries.
TEST_F(ZTSubTitleTest, ExtensionsAndFilesThatAreRefused) {
    EXPECT_EQ(readFile(dir, "movie.Smi", QByteArray(kKoreanSami)).size(), 2u);
    EXPECT_TRUE(readFile(dir, "movie.sub", QByteArray(kPlainSrt)).empty());
    EXPECT_TRUE(ZTSubTitle(dir.filePath("missing.srt"), QStringLiteral("UTF-8")).subTitleItems().isEmpty());
    EXPECT_TRUE(ZTSubTitle(QString(), QStringLiteral("UTF-8")).subTitleItems().isEmpty());
    // Encoding number 0 (an unknown name) reads nothing rather than guessing.
    const QString path = SubtitleFiles::write(dir, "plain.srt", QByteArray(kPlainSrt));
    // This overload takes an encoding number instead of a name. TextEncoding::nsEncodingForName
    // turns "UTF-8" into a number the reader accepts.
    EXPECT_TRUE(ZTSubTitle(path, uint32_t(0)).subTitleItems().isEmpty());
    EXPECT_EQ(ZTSubTitle(path, TextEncoding::nsEncodingForName("UTF-8")).subTitleItems().size(), 2u);
    EXPECT_TRUE(ZTSubTitle(path, QStringLiteral("no-such-charset")).subTitleItems().isEmpty());
    // Bytes that are not valid in the encoding are a failure, never replacement characters.
    const QString latin = SubtitleFiles::write(dir, "latin.srt", QByteArray("1\n00:00:01,000 --> 00:00:02,000\nCaf\xE9\n\n"));
    EXPECT_TRUE(ZTSubTitle(latin, QStringLiteral("UTF-8")).subTitleItems().isEmpty());

    // A pipe named like a subtitle returns at once instead of waiting for a writer.
    const QString fifo = dir.filePath("pipe.srt");
    // The timer started just below covers both the pipe read and the 4 GiB read, so the 2000 ms
    // bound checked at the end limits the two together.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(ZTSubTitle(fifo, QStringLiteral("UTF-8")).subTitleItems().isEmpty());
    // A (sparse) file far larger than any subtitle file is not read.
    const QString huge = dir.filePath("huge.srt");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kPlainSrt);
        // The size is 4 × 1024³ = 4294967296 bytes. The qint64 cast keeps the product from
        // overflowing int. Everything past the written text is zero-filled.
        ASSERT_TRUE(f.resize(qint64(4) * 1024 * 1024 * 1024));
    }
    EXPECT_TRUE(ZTSubTitle(huge, QStringLiteral("UTF-8")).subTitleItems().isEmpty());
    EXPECT_LT(t.elapsed(), 2000);
}

TEST_F(ZTSubTitleTest, WindowsLatinTextLabelledIsoLatin1KeepsItsQuotesAndEuro) {
    // “Ça coûte 5 €” – in Windows-1252, as files labelled ISO-8859-1 usually are.
    const QByteArray bytes("1\n00:00:01,000 --> 00:00:02,000\n\x93\xC7" "a co\xFBte 5 \x80\x94\x97\n\n");
    // The file is labelled ISO-8859-1, but the expected result is its Windows-1252 reading.
    const std::vector<Cue> got = readFile(dir, "french.srt", bytes, "ISO-8859-1");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].content, QString::fromUtf8("“Ça coûte 5 €”—"));
}

}  // namespace

namespace {

// An end time missing after the arrow: the cue lasts until the next cue starts, the
// last one until the movie ends, or a few seconds when the movie's length is unknown
// (or ends before the cue).
TEST_F(ZTSubTitleTest, CuesWithoutAnEndLastUntilTheNextCueOrTheMoviesEnd) {
    // The first two arrows have no end time, and the second one is followed by a blank. Cue One
    // ends at Two's start (4 s), and Two ends at Three's start (9 s).
    const QString path = SubtitleFiles::write(dir, "open.srt",
                                              "1\n00:00:01,000 -->\nOne\n\n2\n00:00:04,000 --> \nTwo\n\n"
                                              "3\n00:00:09,000 -->\nThree\n");
    struct Case {
        double movieSeconds;
        float lastEnd;
    };
    // Only a movie length of 95.5 s is used as the last cue's end. At 0, -1 and 1e12 s, and at 8 s
    // (which ends before the cue's 9 s start), the last cue ends at 12 s, which is 9 + 3.
    const Case cases[] = {{0.0, 12.0f}, {95.5, 95.5f}, {8.0, 12.0f}, {-1.0, 12.0f}, {1e12, 12.0f}};
    for (const Case& c : cases)
        expectCues(cuesOf(ZTSubTitle(path, QStringLiteral("UTF-8"), c.movieSeconds).subTitleItems()),
                   {{"One", 1.0f, 4.0f}, {"Two", 4.0f, 9.0f}, {"Three", 9.0f, c.lastEnd}},
                   "movie of " + std::to_string(c.movieSeconds) + " s");
}

}  // namespace

namespace {

// Line ends as the reader has always taken them: CR LF pairs first, then LF CR pairs
// of what is left, then lone CRs, each as one LF.
TEST(ZTSubTitleLineEnds, PairsThenLoneCarriageReturns) {
    // The expected text applies the same three replace passes in the same order. QString::replace
    // does not rescan its output, so order matters. For example, "\r\r\n" becomes "\r\n" after the
    // first pass and "\n\n" after the third. The failure message prints the input as hex.
    const char* cases[] = {"a\r\nb", "a\n\rb", "a\rb", "\r\n\r", "\n\r\n", "\r\r\n", "\n\r\r\n\r", "x\r\n\r\ny\r", "plain\n"};
    for (const char* c : cases) {
        QString want = QString::fromLatin1(c);
        want.replace("\r\n", "\n");
        want.replace("\n\r", "\n");
        want.replace('\r', '\n');
        EXPECT_EQ(ZTSubTitle::standardizeStringNewlines(QString::fromLatin1(c)), want) << QByteArray(c).toHex().constData();
    }
}

}  // namespace
