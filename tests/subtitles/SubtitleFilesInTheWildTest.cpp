// SubRip and SAMI files as other programs and fansubbers write them: every cue is
// found, its times are right and no markup is left in its text. Each snippet is read
// in UTF-8 and in a legacy code page (Windows Cyrillic for SubRip, Korean for SAMI);
// where the ffmpeg tool reads the snippet the same way, what it reads is compared too.
#include "tests/subtitles/SubtitleFiles.h"
#include "subtitles/ZTSubTitle.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One cue in the form the tests compare: its shown text and its start and end in seconds.
struct Cue {
    QString text;  // lines joined by LF (SAMI line breaks are compared as LF)
    double start;
    double end;
};

// Lets gtest print a Cue, so the whole list of cues read appears in a failed size check through
// PrintToString.
std::ostream& operator<<(std::ostream& os, const Cue& c) {
    return os << '{' << c.text.toStdString() << ", " << c.start << ", " << c.end << '}';
}

// Takes the reader's items by the keys "0", "1", … up to items.size(), so it relies on the reader
// numbering its cues from zero with no gaps.
std::vector<Cue> cuesOf(const Value& items) {
    std::vector<Cue> out;
    for (size_t i = 0; i < items.size(); ++i) {
        const Value e = items.value(QString::number(i));
        QString text = e.value("content").toString();
        // Each CR becomes one LF, so a CR-joined text compares with the LF-joined wanted text; a
        // CRLF pair would become two LFs.
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        out.push_back({text, e.value("startTime").toDouble(), e.value("endTime").toDouble()});
    }
    return out;
}

// The size check is an ASSERT, so a wrong count ends only this helper, after printing every cue
// read, and the cue-by-cue checks are skipped.
void expectCues(const std::vector<Cue>& got, const std::vector<Cue>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what << "\n got: " << ::testing::PrintToString(got);
    for (size_t i = 0; i < want.size(); ++i) {
        // Compared as std::string so a failure prints the UTF-8 text readably.
        EXPECT_EQ(got[i].text.toStdString(), want[i].text.toStdString()) << what << ", cue " << i;
        // Half a millisecond is below the one-millisecond step of the times, so float rounding
        // passes and any real millisecond difference fails.
        EXPECT_NEAR(got[i].start, want[i].start, 0.0005) << what << ", cue " << i;
        EXPECT_NEAR(got[i].end, want[i].end, 0.0005) << what << ", cue " << i;
    }
}

// What the ffmpeg tool reads of a file, written back as SubRip, with the markup it
// keeps (style tags, entities) taken out the way a viewer would show it.
std::vector<Cue> ffmpegCues(const QString& path, const char* format) {
    QProcess ffmpeg;
    // -nostdin keeps ffmpeg from reading the terminal, -f forces the demuxer instead of letting it
    // guess from the content, and "-f srt -" writes SubRip to standard output.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-f", format, "-i", path, "-f", "srt", "-"});
    // The reference: however long a busy machine makes it take, it ends by itself.
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitStatus() != QProcess::NormalExit) {
        // ADD_FAILURE records the failure and lets the test go on; the empty list then fails the
        // count check in expectCues as well.
        ADD_FAILURE() << "the ffmpeg tool did not read " << path.toStdString();
        return {};
    }
    // Line ends become LF so cue blocks split on a blank line whatever ffmpeg writes.
    const QString out = QString::fromUtf8(ffmpeg.readAllStandardOutput()).replace("\r\n", "\n");
    // Hours take any number of digits and milliseconds exactly three, the form of ffmpeg's SubRip
    // output; groups 1 to 4 are the start and 5 to 8 the end.
    static const QRegularExpression time(R"((\d+):(\d\d):(\d\d),(\d{3}) --> (\d+):(\d\d):(\d\d),(\d{3}))");
    // from is the index of the hours group: "00:01:05,500" gives 0·3600 + 1·60 + 5 + 500/1000 =
    // 65.5.
    const auto seconds = [](const QRegularExpressionMatch& m, int from) {
        return m.captured(from).toInt() * 3600 + m.captured(from + 1).toInt() * 60 + m.captured(from + 2).toInt() +
               m.captured(from + 3).toInt() / 1000.0;
    };
    std::vector<Cue> cues;
    for (const QString& block : out.split("\n\n", Qt::SkipEmptyParts)) {
        QStringList lines = block.split('\n');
        // A block needs a number line, a time line and at least one text line; the time is looked
        // for only in the second line.
        if (lines.size() < 3) continue;
        const QRegularExpressionMatch m = time.match(lines[1]);
        if (!m.hasMatch()) continue;
        QString text = lines.mid(2).join('\n');
        // Removes anything from < to the next >, and {\…} override blocks, as a viewer would not
        // show them.
        text.remove(QRegularExpression(R"(<[^>]*>|\{\\[^}]*\})"));
        text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
        text.replace("&nbsp;", " ");
        static const QRegularExpression numeric("&#(x?)([0-9a-fA-F]+);");
        // Matches again from the start after each replacement until no numeric reference is left:
        // "&#1046;&#x416;" gives "ЖЖ" in two passes; only a lowercase x is read as hex.
        for (QRegularExpressionMatch n = numeric.match(text); n.hasMatch(); n = numeric.match(text)) {
            const char32_t c = n.captured(2).toUInt(nullptr, n.captured(1).isEmpty() ? 10 : 16);
            text.replace(n.capturedStart(), n.capturedLength(), QString::fromUcs4(&c, 1));
        }
        // &amp; is decoded last, so "&amp;lt;" ends as "&lt;" rather than "<".
        text.replace("&amp;", "&");
        // Lines are trimmed and the ones left empty are dropped, so a line that held only tags
        // does not count as a line.
        QStringList shown = text.split('\n');
        for (QString& l : shown) l = l.trimmed();
        shown.removeAll(QString());
        cues.push_back({shown.join('\n'), seconds(m, 1), seconds(m, 5)});
    }
    return cues;
}

// One snippet and the cues the reader must find in it.
struct Case {
    const char* name;
    const char* extension;  // srt or smi
    const char* text;       // UTF-8
    std::vector<Cue> want;
    bool ffmpegAgrees;      // the ffmpeg tool reads the same cues
};

// Put in front of every SAMI snippet. It defines the classes KRCC and ENCC, and its Korean title
// and class name mean the cp949 form of the file has non-ASCII bytes in the header too.
const char* kSamiHead =
    "<SAMI>\r\n<HEAD>\r\n<TITLE>시험</TITLE>\r\n<STYLE TYPE=\"text/css\">\r\n<!--\r\nP { margin-left:8pt; }\r\n"
    ".KRCC { Name:한국어; lang:ko-KR; SAMIType:CC; }\r\n.ENCC { Name:English; lang:en-US; SAMIType:CC; }\r\n-->\r\n"
    "</STYLE>\r\n</HEAD>\r\n<BODY>\r\n";

// Times in want are seconds. A fraction is read as a count of milliseconds, not as a decimal part:
// "01.5" is 1.005 and "02,50" is 2.05. A missing or damaged end runs to the next cue's start. The
// last cue, whose end field is damaged, gets three seconds: 12 to 15.
const Case kCases[] = {
    // ---- SubRip ----
    {"time lines: comma or full stop, 1 to 3 digits, any blanks round the arrow, position fields",
     "srt",
     "1\r\n00:00:01.5 --> 00:00:02,50 X1:100 X2:600 Y1:20 Y2:60\r\nОдин\r\n\r\n"
     "2\r\n00:00:03,000-->00:00:04.000\r\nДва\r\n\r\n"
     "3\r\n00:00:05,000   -->   00:00:06,250\r\nТри\r\n\r\n",
     {{"Один", 1.005, 2.05}, {"Два", 3, 4}, {"Три", 5, 6.25}},
     true},
    {"cue numbers: trailing blanks, or none at all",
     "srt",
     "1  \n00:00:01,000 --> 00:00:02,000\nПервый\n\n2\t\n00:00:03,000 --> 00:00:04,000\nВторой\n\n"
     "00:00:05,000 --> 00:00:06,000\nТретий\n\n00:00:07,000 --> 00:00:08,000\nЧетвёртый 42\n",
     {{"Первый", 1, 2}, {"Второй", 3, 4}, {"Третий", 5, 6}, {"Четвёртый 42", 7, 8}},
     true},
    {"a missing blank line or a separator of blanks does not merge cues",
     "srt",
     "1\n00:00:01,000 --> 00:00:02,000\nА\nещё\n2\n00:00:03,000 --> 00:00:04,000\nБ\n \n"
     "3\n00:00:05,000 --> 00:00:06,000\nВ 7\n00:00:07,000 --> 00:00:08,000\nГ\n",
     {{"А\nещё", 1, 2}, {"Б", 3, 4}, {"В 7", 5, 6}, {"Г", 7, 8}},
     true},
    {"an empty cue never takes the next cue as its text",
     "srt",
     "1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> 00:00:04,000\nБ\n\n"
     "3\n00:00:05,000 --> 00:00:06,000\n<i></i>\n\n4\n00:00:07,000 --> 00:00:08,000\nГ\n\n",
     {{"Б", 3, 4}, {"Г", 7, 8}},
     false},
    {"an end time missing or damaged lasts until the next cue; the last one a few seconds",
     "srt",
     "1\n00:00:01,000 -->\nА\n\n2\n00:00:04,000 --> 00:00:0x,000\nБ\n\n3\n00:00:09,000 --> 00:00:10,000\nВ\n\n"
     "4\n00:00:12,000 --> 00:61:00,000\nГ\n\n",
     {{"А", 1, 4}, {"Б", 4, 9}, {"В", 9, 10}, {"Г", 12, 15}},
     false},
    {"a damaged time line is skipped, the cues after it are kept, no arrow on screen",
     "srt",
     "1\n00:00:01,000 --> 00:00:02,000\nА\n\n2\n00:0O:03,000 --> 00:00:04,000\nБ\n\n"
     "3\n00:00:05,000 --> 00:00:06,000\nВ\n4\n00:00:07;000 --> 00:00:08,000\nД\n\n"
     "5\n00:00:09,000 --> 00:00:10,000\nЕ\n",
     {{"А", 1, 2}, {"В", 5, 6}, {"Е", 9, 10}},
     false},
    {"style tags, override blocks and entities never reach the text",
     "srt",
     "1\n00:00:01,000 --> 00:00:02,000\n{\\an8}<I>Курсив</I> &amp; <b>жирный</B>\n"
     "<font color=\"#ff0000\">красный</FONT> <U>x</u> &lt;i&gt; &#1046;&#x416;&quot;&apos;&nbsp;!\n\n"
     "2\n00:00:03,000 --> 00:00:04,000\n{\\pos(10,20)\\c&H00FFFF&}один<br>два</i>\n\n",
     {{"Курсив & жирный\nкрасный x <i> ЖЖ\"' !", 1, 2}, {"один\nдва", 3, 4}},
     true},
    {"kept: times without milliseconds, a line of a blank inside a cue",
     "srt",
     "1\n00:00:01 --> 00:00:02\nА\n \nБ\n\n",
     {{"А\n \nБ", 1, 2}},
     false},

    {"a seconds field of three digits reads as its value",
     "srt",
     "1\n00:00:013,567 --> 00:00:015,000\nА\n\n2\n00:01:005,5 --> 00:01:007,250\nБ\n\n"
     "3\n000:01:09,000 --> 00:01:010.000\nВ\n\n",
     {{"А", 13.567, 15}, {"Б", 65.005, 67.25}, {"В", 69, 70}},
     true},
    {"a cue whose time line is missing is skipped, the cues after it are kept",
     "srt",
     "1\n00:00:01,000 --> 00:00:02,000\nА\n\n2\nБез времени\nи вторая строка\n\n"
     "3\n00:00:05,000 --> 00:00:06,000\nВ\n\n4\nОпять без времени\n\n5\n00:00:07,000 --> 00:00:08,000\nГ\n",
     {{"А", 1, 2}, {"В", 5, 6}, {"Г", 7, 8}},
     false},
    {"a damaged file: blank lines missing or doubled, numbers wrong or missing, stray lines",
     "srt",
     "1\n00:00:01,000 --> 00:00:02,000\nА\n7\n00:00:03,000 --> 00:00:04,000\nБ\n\n\n\n"
     "00:00:05,000 --> 00:00:06,000\nВ\n\nxx мусор\n\n3\n\n00:00:07,000 --> 00:00:08,000\nГ\n\n"
     "5\n00:00:09,000 --> 00:00:10,000\nД\n12\n\n\n00:00:11,000 --> 00:00:12,000\nЕ\n",
     {{"А", 1, 2}, {"Б", 3, 4}, {"В", 5, 6}, {"Г", 7, 8}, {"Д", 9, 10}, {"Е", 11, 12}},
     false},
    {"font tags with unquoted values and override blocks of several commands are markup",
     "srt",
     "1\n00:00:01,000 --> 00:00:02,000\n<font size=30>А</font> <font color=#ff0000 size=9>Б</font>\n"
     "{\\pos(142,120)\\b1}В{\\b0} <FONT COLOR=red>Г</FONT>\n\n"
     "2\n00:00:03,000 --> 00:00:04,000\n{\\an8}{\\fad(200,200)\\blur3\\fs20}Д <font face=Arial size=9 color=#00ff00>Е</font>\n",
     {{"А Б\nВ Г", 1, 2}, {"Д Е", 3, 4}},
     true},

    // ---- SAMI ----
    {"closing tags and comments are not text, BR in any form breaks the line, entities decoded",
     "smi",
     "<SYNC Start=1000><P Class=KRCC>하나<br>둘<BR/>셋<br />넷 &amp; &lt;5&gt;<!-- 메모 --></P></SYNC>\r\n"
     "<SYNC Start=2000><P Class=KRCC>&nbsp;</P></SYNC>\r\n"
     "<SYNC Start=2500><P Class=KRCC><font color=\"#ffff00\">똠방</font>\r\n각하</P></SYNC>\r\n"
     "<SYNC Start=3000><P Class=KRCC>&nbsp;</P></SYNC>\r\n</BODY>\r\n</SAMI>\r\n",
     {{"하나\n둘\n셋\n넷 & <5>", 1, 2}, {"똠방 각하", 2.5, 3}},
     true},
    {"a paragraph of only a blank, or nothing, ends the cue and shows none",
     "smi",
     "<SYNC Start=1000><P Class=KRCC>하나\r\n<SYNC Start=2000><P Class=KRCC>&nbsp;\r\n"
     "<SYNC Start=3000><P Class=KRCC>둘\r\n<SYNC Start=4000><P Class=KRCC></P>\r\n"
     "<SYNC Start=5000><P Class=KRCC>셋\r\n<SYNC Start=6000><P Class=KRCC>&nbsp\r\n</BODY></SAMI>",
     {{"하나", 1, 2}, {"둘", 3, 4}, {"셋", 5, 6}},
     false},
    {"one SYNC with several classes: the chosen class's paragraph is the cue",
     "smi",
     "<SYNC Start=1000><P Class=KRCC>한국어<P Class=ENCC>English\r\n"
     "<SYNC Start=2000><P Class=KRCC >둘째</P><P Class=\"ENCC\">Second</P>\r\n"
     "<SYNC Start=3000><P Class=ENCC>&nbsp;<P Class=krcc>&nbsp;\r\n</BODY></SAMI>",
     {{"한국어", 1, 2}, {"둘째", 2, 3}},
     false},
    {"each class with SYNCs of its own: a cue lasts until the next SYNC of its class",
     "smi",
     "<SYNC Start=1000><P Class=KRCC>첫째\r\n<SYNC Start=1000><P Class=ENCC>First\r\n"
     "<SYNC Start=2500><P Class=ENCC>&nbsp;\r\n<SYNC Start=3000><P Class=KRCC>&nbsp;\r\n"
     "<SYNC Start=4000><P Class=KRCC>위\r\n<SYNC Start=4000><P Class=KRCC>아래\r\n"
     "<SYNC Start=4200><P Class=ENCC>Up\r\n<SYNC Start=5000><P Class=KRCC>&nbsp;\r\n</BODY></SAMI>",
     {{"첫째", 1, 3}, {"위\n아래", 4, 5}},
     false},
    {"font tags with unquoted values and override blocks are markup in SAMI too",
     "smi",
     "<SYNC Start=1000><P Class=KRCC><font size=30>하나</font> <FONT color=#ff0000 size=9>둘</FONT>\r\n"
     "<SYNC Start=2000><P Class=KRCC>{\\pos(142,120)\\b1}셋{\\b0}<br>{\\an8}넷\r\n"
     "<SYNC Start=3000><P Class=KRCC>&nbsp;\r\n</BODY></SAMI>",
     {{"하나 둘", 1, 2}, {"셋\n넷", 2, 3}},
     false},
};

// SubRip snippets are Cyrillic and SAMI snippets Korean, so each goes into the code page its text
// fits; any extension other than srt gets cp949.
QString legacyEncoding(const Case& c) {
    return QLatin1String(c.extension) == QLatin1String("srt") ? QStringLiteral("windows-1251") : QStringLiteral("cp949");
}

// Each snippet is read from UTF-8 and from its legacy form, in the matching encoding, and both
// must give exactly the wanted cues.
TEST(SubtitleFilesInTheWild, EveryCueTimeAndTextReadsRight) {
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : kCases) {
        const bool sami = QLatin1String(c.extension) == QLatin1String("smi");
        // SAMI snippets hold only the body, so the shared header makes each one a whole file.
        const QString text = (sami ? QString::fromUtf8(kSamiHead) : QString()) + QString::fromUtf8(c.text);
        // The running number gives each case its own file names in the one temporary folder.
        const QString base = QStringLiteral("case%1.").arg(++n) + QLatin1String(c.extension);

        const QString utf8 = SubtitleFiles::write(dir, "utf8-" + base, text.toUtf8());
        expectCues(cuesOf(ZTSubTitle(utf8, QStringLiteral("UTF-8")).subTitleItems()), c.want,
                   std::string(c.name) + " (UTF-8)");

        const QByteArray legacy = SubtitleFiles::encoded(text, legacyEncoding(c));
        // Empty bytes mean the text has no form in that code page; the ASSERT stops the whole
        // test.
        ASSERT_FALSE(legacy.isEmpty()) << c.name;
        const QString legacyPath = SubtitleFiles::write(dir, "legacy-" + base, legacy);
        expectCues(cuesOf(ZTSubTitle(legacyPath, legacyEncoding(c)).subTitleItems()), c.want,
                   std::string(c.name) + " (" + legacyEncoding(c).toStdString() + ")");

        // ffmpeg has to be on the PATH for these cases: when it cannot be started, waitForFinished
        // fails and ffmpegCues records a failure.
        if (c.ffmpegAgrees)
            expectCues(ffmpegCues(utf8, sami ? "sami" : "srt"), c.want, std::string(c.name) + " (ffmpeg)");
    }
}

}  // namespace
