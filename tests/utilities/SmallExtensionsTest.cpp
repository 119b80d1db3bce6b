/*
 * Tests the small extension helpers: sorting and building value arrays, hex text, colour parsing
 * and arithmetic, file and folder sizes, the relaunch command, and date formatting and arithmetic.
 * Tests that write files use a TempHome, and the date tests pass a fixed now, so day counts and
 * display choices do not depend on the clock. Locale-dependent texts are compared against
 * DateFormat output rather than fixed strings, except where a locale is named.
 */
#include "utilities/ZTSmallExtensions.h"
#include "tests/utilities/Printers.h"

#include "platform/DateFormat.h"
#include "platform/StringTable.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(ArrayExtension, SortedCopiesInFinderOrder) {
    // Finder order compares numbers inside names by value and ignores case, so Movie 1 < movie 2 =
    // MOVIE 2 < Movie 10. The Name 7 is not a string and sorts as empty, so it comes first, and
    // the two equal movie 2 names keep their input order, giving n = 3, 4, 2, 5, 1.
    Value items = Value::array({Value::dict({{"Name", "Movie 10"}, {"n", 1}}), Value::dict({{"Name", "movie 2"}, {"n", 2}}),
                                Value::dict({{"Name", 7}, {"n", 3}}), Value::dict({{"Name", "Movie 1"}, {"n", 4}}),
                                Value::dict({{"Name", "MOVIE 2"}, {"n", 5}})});
    const Value sorted = ZTArrayExtension::sortedArray(items, "Name");
    ASSERT_EQ(sorted.size(), 5u);
    QList<int> order;
    for (size_t i = 0; i < sorted.size(); ++i) order << sorted.at(i)["n"].toInt();
    EXPECT_EQ(order, QList<int>({3, 4, 2, 5, 1}));  // a non-string sorts as "", equal names keep their order
    // The result is a new array whose elements are the same objects as the input's.
    EXPECT_FALSE(sorted.sameObject(items));
    EXPECT_TRUE(sorted.at(0).sameObject(items.at(2)));  // the elements themselves are shared
    EXPECT_EQ(items.at(0)["n"].toInt(), 1);             // the original is untouched
    EXPECT_EQ(ZTArrayExtension::sortedArrayWithSortKey(items, "Name"), sorted);
    // Input that is not an array gives an empty result.
    EXPECT_TRUE(ZTArrayExtension::sortedArray(Value("x"), "Name").isEmpty());
    // Without a key, a list of keywords sorts by the words themselves.
    EXPECT_EQ(ZTArrayExtension::sortedArray(Value(QStringList{"Movie 10", "movie 2", "Kids", "Movie 1"}), QString()),
              Value(QStringList({"Kids", "Movie 1", "movie 2", "Movie 10"})));
}

TEST(ArrayExtension, NumbersLettersAndReversal) {
    // Counts from the second argument to the first, both included, going down when the second is
    // larger; equal ends give a null Value, not a one-element array.
    EXPECT_EQ(ZTArrayExtension::arrayWithNumbersTo(5, 2), Value::array({2, 3, 4, 5}));
    EXPECT_EQ(ZTArrayExtension::arrayWithNumbersTo(2, 5), Value::array({5, 4, 3, 2}));
    EXPECT_TRUE(ZTArrayExtension::arrayWithNumbersTo(3, 3).isNull());
    const QStringList an = ZTArrayExtension::alphaNumericArray();
    // 36 entries: the ten digits, then the lower-case letters, so index 10 is a.
    ASSERT_EQ(an.size(), 36);
    EXPECT_EQ(an.first(), "0");
    EXPECT_EQ(an[10], "a");
    EXPECT_EQ(an.last(), "z");
    EXPECT_EQ(ZTArrayExtension::reversedArray(Value::array({1, "b", 3})), Value::array({3, "b", 1}));
}

TEST(HexText, EncodeDecodeAndData) {
    // Each character's code is written in lower-case hex without zero padding, so the newline
    // gives the single digit a; a non-ASCII character such as é makes the whole result empty.
    EXPECT_EQ(Hex::encodedHexString("AZ\n"), "415aa");
    EXPECT_EQ(Hex::encodedHexString(QString::fromUtf8("é")), "");
    EXPECT_EQ(Hex::decodedHexString("414243"), "ABC");
    EXPECT_EQ(Hex::decodedHexString("4142434"), "ABC");  // odd digit ignored
    // Non-hex digits give an empty string, and so does the byte ff.
    EXPECT_EQ(Hex::decodedHexString("zz"), "");
    EXPECT_EQ(Hex::decodedHexString("ff"), "");
    // Longer than any fixed buffer.
    EXPECT_EQ(Hex::decodedHexString(QString("41").repeated(100)), QString("A").repeated(100));
    // Unlike encodedHexString, asHex pads each byte to two digits.
    EXPECT_EQ(ZTDataExtension::asHex(QByteArray("\x0a\xff", 2)), "0aff");
    EXPECT_EQ(ZTDataExtension::asHex(QByteArray()), "");
}

TEST(ColorExtension, HexadecimalForms) {
    using namespace ZTColorExtension;
    // Covers 0 to 15 with upper-case letters; anything else gives a null string.
    EXPECT_EQ(hexForInt(9), "9");
    EXPECT_EQ(hexForInt(10), "A");
    EXPECT_EQ(hexForInt(15), "F");
    EXPECT_TRUE(hexForInt(16).isNull());
    EXPECT_TRUE(hexForInt(-1).isNull());
    // Six upper-case digits without #; hexToInt gives -1 for any non-hex digit but 0 for empty
    // text.
    EXPECT_EQ(hexadecimalString(QColor::fromRgbF(1.0f, 0.5f, 0.0f)), "FF7F00");
    EXPECT_EQ(hexadecimalString(QColor::fromRgbF(16 / 255.0f, 0, 0)), "100000");
    EXPECT_EQ(hexToInt("ff"), 255);
    EXPECT_EQ(hexToInt(""), 0);
    EXPECT_EQ(hexToInt("1G"), -1);

    struct Case {
        const char* text;
        bool valid;
        int r, g, b;
    };
    // One leading # is optional, and three digits are each doubled (abc gives aa bb cc); four
    // digits, a non-hex digit, empty text or a second # give an invalid colour.
    const Case cases[] = {{"#FFF", true, 255, 255, 255}, {"ffffff", true, 255, 255, 255},
                          {"#10ab7F", true, 16, 171, 127}, {"abc", true, 0xaa, 0xbb, 0xcc},
                          {"#FFFF", false, 0, 0, 0},       {"GG0000", false, 0, 0, 0},
                          {"", false, 0, 0, 0},            {"##FFFFFF", false, 0, 0, 0}};
    for (const Case& c : cases) {
        const QColor col = colorWithHexadecimalString(c.text);
        EXPECT_EQ(col.isValid(), c.valid) << c.text;
        if (!c.valid) continue;
        EXPECT_EQ(col.red(), c.r) << c.text;
        EXPECT_EQ(col.green(), c.g) << c.text;
        EXPECT_EQ(col.blue(), c.b) << c.text;
    }
}

TEST(ColorExtension, StringsDarkerAndLighter) {
    using namespace ZTColorExtension;
    const QColor c = QColor::fromRgbF(0.25f, 0.5f, 0.75f, 1.0f);
    // Each component keeps 16-bit precision: 0.25 × 65535 = 16383.75 is held as 16384, which reads
    // back as 16384 / 65535 ≈ 0.250004.
    EXPECT_EQ(colorToString(c).left(8), "0.250004");  // 16-bit components, as stored
    const QColor back = colorWithString(colorToString(c));
    EXPECT_NEAR(back.redF(), c.redF(), 1e-5);
    EXPECT_NEAR(back.blueF(), c.blueF(), 1e-5);
    EXPECT_EQ(colorWithString("garbage").alphaF(), 0.0f);  // what the numbers read as

    // darkerColourBy subtracts the amount from each component and lighterColourBy adds it, with no
    // clamping, so 0.2 − 0.3 = −0.1 and 0.9 + 0.2 = 1.1; a negative amount gives an invalid
    // colour.
    const QColor d = darkerColourBy(QColor::fromRgbF(0.2f, 0.5f, 0.9f), 0.3f);
    EXPECT_NEAR(d.redF(), -0.1, 1e-3);
    EXPECT_NEAR(d.greenF(), 0.15, 1e-3);
    EXPECT_NEAR(d.blueF(), 0.55, 1e-3);
    EXPECT_FALSE(darkerColourBy(c, -0.1f).isValid());
    const QColor l = lighterColourBy(QColor::fromRgbF(0.9f, 0.5f, 0.2f), 0.2f);
    EXPECT_NEAR(l.redF(), 1.1, 1e-3);
    EXPECT_NEAR(l.greenF(), 0.75, 1e-3);
    EXPECT_NEAR(l.blueF(), 0.45, 1e-3);
    EXPECT_FALSE(lighterColourBy(c, -1.0f).isValid());

    // initWithColor copies colour, offset and blur radius into the Shadow unchanged.
    const Shadow s = ZTShadowExtension::initWithColor(Qt::white, QSizeF(0, -1), 1.0f);
    EXPECT_EQ(s.color, QColor(Qt::white));
    EXPECT_EQ(s.offset, QSizeF(0, -1));
    EXPECT_DOUBLE_EQ(s.blurRadius, 1.0);
}

TEST(FileSizes, FilesFoldersAndTheDiskUsageTool) {
    TempHome home;
    // The folder name has spaces and non-ASCII characters, so the size functions are run on such
    // paths.
    const QString dir = home.file(QString::fromUtf8("Movies en été/a b"));
    QDir().mkpath(dir + "/sub");
    // A failed ASSERT inside the lambda returns only from the lambda; the test records it and
    // carries on.
    auto write = [](const QString& p, int n) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(n, 'x'));
    };
    write(dir + "/one.mov", 5000);
    write(dir + "/sub/two.srt", 3000);
    QFile::link(dir + "/one.mov", dir + "/link");
    // A missing path gives 0, and a symbolic link is measured itself rather than the file it
    // points to.
    EXPECT_EQ(ZTFileManagerAdditions::sizeOfFile(dir + "/one.mov"), 5000u);
    EXPECT_EQ(ZTFileManagerAdditions::sizeOfFile(dir + "/missing"), 0u);
    EXPECT_LT(ZTFileManagerAdditions::sizeOfFile(dir + "/link"), 1000u);  // the link, not its target
    // Files in subfolders are counted too, so the 5000 + 3000 = 8000 bytes written set the lower
    // bound.
    const uint64_t total = ZTFileManagerAdditions::sizeOfDirectory(home.file(QString::fromUtf8("Movies en été")));
    EXPECT_GE(total, 8000u);
    EXPECT_LT(total, 8000u + 4 * 65536u);  // plus the folders' own entries

    // Disk usage comes in whole kilobytes, so the result is a multiple of 1024 and at least 8 KB
    // for the 8000 bytes written; a missing folder gives 0.
    const uint64_t du = NSTaskExtension::sizeOfFolder(dir);
    EXPECT_GE(du, 8u * 1024u);
    EXPECT_EQ(du % 1024, 0u);
    EXPECT_EQ(NSTaskExtension::sizeOfFolder(dir + "/missing"), 0u);
}

TEST(Relaunch, WaitsForTheOldProcessThenStartsTheProgram) {
    // Five parts, run through /bin/sh, with the program path and the old process id as the last
    // two arguments.
    const QStringList cmd = Relaunch::relaunchCommand("/opt/Mar quetide/Marquetide", 4242);
    ASSERT_EQ(cmd.size(), 5);
    EXPECT_EQ(cmd[0], "/bin/sh");
    EXPECT_EQ(cmd[3], "/opt/Mar quetide/Marquetide");  // passed as an argument, never spliced into the script
    EXPECT_EQ(cmd[4], "4242");
}

TEST(DateExtension, FormatsAndParsing) {
    using namespace ZTDateExtension;
    const QDateTime when(QDate(2009, 8, 28), QTime(14, 5, 9));
    // The plain form is yyyy-MM-dd HH:mm:ss, which dateFromString reads back exactly; trailing
    // text or empty text gives an invalid date, and a format without a time gives midnight.
    EXPECT_EQ(string(when), "2009-08-28 14:05:09");
    EXPECT_EQ(stringWithFormat(when, dateFormatString()), "2009-08-28");
    EXPECT_EQ(stringWithFormat(when, timeFormatString()), "14:05:09");
    EXPECT_EQ(dbFormatString(), timestampFormatString());
    EXPECT_EQ(dateFromString("2009-08-28 14:05:09"), when);
    EXPECT_EQ(dateFromString("28/08/2009", "dd/MM/yyyy"), QDateTime(QDate(2009, 8, 28), QTime(0, 0)));
    EXPECT_FALSE(dateFromString("not a date").isValid());
    EXPECT_FALSE(dateFromString("2009-08-28 14:05:09 trailing").isValid());
    EXPECT_FALSE(dateFromString("").isValid());
    EXPECT_EQ(stringFromDate(when, "MMM d, yyyy"), DateFormat::format(when, "MMM d, yyyy"));
    // Date style 1 gives some text, but both styles 0 give empty text.
    EXPECT_FALSE(stringWithDateStyle(when, 1, 0).isEmpty());
    EXPECT_TRUE(stringWithDateStyle(when, 0, 0).isEmpty());

    // The date formats offered to the user, in a fixed locale.
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {{"M/d/yy", "8/28/09"},         {"MMM d, yyyy", "Aug 28, 2009"},
                          {"MMMM d, yyyy", "August 28, 2009"}, {"d/M/yy", "28/8/09"},
                          {"d MMM yyyy", "28 Aug 2009"},  {"dd MMMM yyyy", "28 August 2009"}};
    // Each pattern must format the date in en_US and parse that text back to the same day.
    for (const Case& c : cases) {
        EXPECT_EQ(DateFormat::format(when, c.pattern, "en_US"), c.text) << c.pattern;
        EXPECT_EQ(DateFormat::parse(c.text, c.pattern, "en_US").date(), when.date()) << c.pattern;
    }
}

TEST(DateExtension, CalendarArithmetic) {
    using namespace ZTDateExtension;
    const QDateTime friday(QDate(2009, 8, 28), QTime(14, 5, 9));  // a Friday
    // Weekdays count from Sunday as 1, so a Friday gives 6; endOfWeek gives the following Saturday
    // at the same time of day, not midnight.
    EXPECT_EQ(weekday(friday), 6);
    EXPECT_EQ(beginningOfDay(friday), QDateTime(QDate(2009, 8, 28), QTime(0, 0)));
    EXPECT_EQ(endOfWeek(friday), QDateTime(QDate(2009, 8, 29), QTime(14, 5, 9)));
    const QDateTime start = beginningOfWeek(friday);
    EXPECT_EQ(start.time(), QTime(0, 0));
    EXPECT_LE(start.date().daysTo(friday.date()), 6);
    EXPECT_GE(start.date().daysTo(friday.date()), 0);
    // Only the weekday is compared: beginningOfWeek must start on the same day of the week that
    // DateFormat gives for a date three days earlier.
    EXPECT_EQ(DateFormat::weekday(start), DateFormat::weekday(DateFormat::startOfWeek(friday.addDays(-3))));
}

TEST(DateExtension, DaysAgoTexts) {
    using namespace ZTDateExtension;
    const QDateTime now(QDate(2010, 3, 10), QTime(9, 30));
    struct Case {
        QDateTime date;
        int againstMidnight;
        int days;
        const char* text;
    };
    // againstMidnight counts calendar days, daysAgo whole 24-hour spans: 3/9 23:59 is 9 h 31 min
    // before now, so 0 spans but 1 calendar day; 3/9 00:01 is 33 h 29 min back, so 1; 3/7 12:00 is
    // 69 h 30 min back, so 2 spans but 3 calendar days. The text follows the calendar count.
    const Case cases[] = {
        {QDateTime(QDate(2010, 3, 10), QTime(1, 0)), 0, 0, "Today"},
        {QDateTime(QDate(2010, 3, 9), QTime(23, 59)), 1, 0, "Yesterday"},
        {QDateTime(QDate(2010, 3, 9), QTime(0, 1)), 1, 1, "Yesterday"},
        {QDateTime(QDate(2010, 3, 7), QTime(12, 0)), 3, 2, "3 days ago"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(daysAgoAgainstMidnight(c.date, now), c.againstMidnight) << c.text;
        EXPECT_EQ(daysAgo(c.date, now), c.days) << c.text;
        EXPECT_EQ(stringDaysAgo(c.date, now), c.text);
    }
    // The days-ago text comes from the string table with %d replaced by the count (5 either way
    // for 3/5 8:00); reset restores the table so later tests see the usual text.
    StringTable::setText("%d days ago", "il y a %d jours");
    EXPECT_EQ(stringDaysAgo(QDateTime(QDate(2010, 3, 5), QTime(8, 0)), now), "il y a 5 jours");
    StringTable::reset();
    // With false the count is by 24-hour spans: 23:00 the day before is 10 h 30 min earlier, so it
    // reads Today rather than Yesterday.
    EXPECT_EQ(stringDaysAgoAgainstMidnight(QDateTime(QDate(2010, 3, 9), QTime(23, 0)), false, now), "Today");
}

TEST(DateExtension, DisplayStrings) {
    using namespace ZTDateExtension;
    const QDateTime now(QDate(2010, 3, 10), QTime(9, 30));  // a Wednesday
    const QDateTime earlier(QDate(2010, 3, 10), QTime(8, 15));
    const QDateTime monday(QDate(2010, 3, 8), QTime(20, 0));
    const QDateTime january(QDate(2010, 1, 2), QTime(8, 0));
    const QDateTime lastYear(QDate(2009, 12, 30), QTime(8, 0));
    // The form depends on how far back the date is: the same day gives the time, a day two days
    // back its weekday name, an earlier date this year month and day, and another year the full
    // date. With true, at or on is put in front.
    EXPECT_EQ(stringForDisplayFromDate(earlier, false, now), DateFormat::format(earlier, "h:mm a"));
    EXPECT_EQ(stringForDisplayFromDate(earlier, true, now), DateFormat::format(earlier, "'at' h:mm a"));
    EXPECT_EQ(stringForDisplayFromDate(monday, true, now), "on " + DateFormat::format(monday, "EEEE"));
    EXPECT_EQ(stringForDisplayFromDate(monday, false, now), DateFormat::format(monday, "EEEE"));
    EXPECT_EQ(stringForDisplayFromDate(january, false, now), DateFormat::format(january, "MMM d"));
    EXPECT_EQ(stringForDisplayFromDate(lastYear, true, now), "on " + DateFormat::format(lastYear, "MMM d, yyyy"));
    // Without a now argument the current time is used, so only non-empty text is checked.
    EXPECT_FALSE(stringForDisplayFromDate(QDateTime::currentDateTime()).isEmpty());
}
