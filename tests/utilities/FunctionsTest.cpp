/*
 * Checks the utility functions in ZTFunctions against a throwaway home folder: where the library
 * and support files live and how they are made, text lookup and identifiers, and the formatters
 * and converters. The tests that read settings or write files open a TempHome first, so stored
 * settings and created folders start from nothing. Expected strings and numbers are the exact
 * output the functions must keep, so a change in format shows up here as a failure.
 */
#include "utilities/ZTFunctions.h"
#include "tests/utilities/Printers.h"

#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "platform/StringTable.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "tests/support/MainThreadCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cmath>

#include <gtest/gtest.h>

namespace {
// Creates the parent folders first, so a file can be put where no folder exists yet; the default
// content is one byte, enough for a non-empty file. Opening write-only replaces what an existing
// file held, which the book-styles loop relies on when it writes each bad case over the same path.
void touch(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed ASSERT here returns only from this helper; the calling test records the failure but
    // keeps running.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

// ---- folders and library files -----------------------------------------------------

TEST(LibraryPaths, FollowTheArchivePathKeyOnEveryCall) {
    TempHome home;
    UserDefaults& d = UserDefaults::standard();
    // A leading ~ is expanded to the home folder, and spaces and non-ASCII characters pass through
    // unchanged.
    d.setString("Archive Path", QStringLiteral("~/Videos/Mes films é/Lib.mqlib"));
    const QString lib = home.file(QStringLiteral("Videos/Mes films é/Lib.mqlib"));
    // The key is read at each call rather than kept, so the same functions give the new folder
    // once the key changes below.
    EXPECT_EQ(ZTCurrentArchivePath(), lib);
    EXPECT_EQ(ZTCurrentWorkingPath(), lib + "/Marquetide.plist");
    EXPECT_EQ(ZTCurrentWorkingDataPath(), lib + "/Marquetide.plist");
    EXPECT_EQ(ZTCurrentMetadataPath(), lib + "/Metadata.plist");
    EXPECT_EQ(ZTCurrentParagraphStylesPath(), lib + "/styles.plist");
    EXPECT_EQ(ZTArchiveDataPath(), lib + "/Data");
    // The default XML keeps the ~ form of the stored path and appends /Data, unlike
    // ZTArchiveDataPath, which gives the expanded form.
    EXPECT_EQ(ZTDefaultXML()["Archive Path"].toString(), QStringLiteral("~/Videos/Mes films é/Lib.mqlib/Data"));

    // A moved library takes effect at the next call; absolute paths outside home stay.
    d.setString("Archive Path", QStringLiteral("/srv/shared lib/"));
    // The trailing slash of the stored path does not double up: '/srv/shared lib/' plus the file
    // name gives one separator.
    EXPECT_EQ(ZTCurrentWorkingPath(), QStringLiteral("/srv/shared lib/Marquetide.plist"));
    EXPECT_EQ(ZTDefaultXML()["Archive Path"].toString(), QStringLiteral("/srv/shared lib/Data"));
}

// Three cases reach the fallback: no key, a key holding an integer, and a string of only spaces;
// each gives Documents/Marquetide.mqlib under the home folder.
TEST(LibraryPaths, MissingOrWrongTypedKeyFallsBackToTheDefaultLibrary) {
    TempHome home;
    const QString fallback = home.file("Documents/Marquetide.mqlib");
    EXPECT_EQ(ZTDefaultArchivePath(), fallback);
    EXPECT_EQ(ZTCurrentWorkingPath(), fallback + "/Marquetide.plist");  // key missing
    UserDefaults::standard().setInteger("Archive Path", 12);
    EXPECT_EQ(ZTCurrentArchivePath(), fallback);
    UserDefaults::standard().setString("Archive Path", "  ");
    EXPECT_EQ(ZTCurrentArchivePath(), fallback);
}

TEST(SupportFolders, CreatedOnDemandAndPlainFilesBlockCreation) {
    TempHome home;
    const QString support = StandardPaths::appSupportFolder();
    // The test must start with no support folder, so each call below shows whether it creates one.
    ASSERT_FALSE(QFileInfo::exists(support));

    // The cache folder path is only a name; emptying a cache never made does nothing.
    EXPECT_EQ(ZTDefaultImageCacheFolder(), support + "/Cache");
    ZTEmptyImageCacheFolder();
    EXPECT_FALSE(QFileInfo::exists(support));

    // Asking for the temp folder path creates the folder, unlike the cache path above.
    EXPECT_EQ(ZTDefaultTempFolder(), support + "/Temp");
    EXPECT_TRUE(QFileInfo(support + "/Temp").isDir());
    EXPECT_EQ(ZTDefaultAppSupportFolder(), support);

    // Creation succeeds because nothing sits at the Cache path yet; a file and a nested folder are
    // then added to show that emptying removes the whole tree, the folder included.
    EXPECT_TRUE(ZTCreateImageCacheFolder());
    touch(support + "/Cache/poster 1.jpg");
    touch(support + "/Cache/sub/deep.jpg");
    ZTEmptyImageCacheFolder();
    EXPECT_FALSE(QFileInfo::exists(support + "/Cache"));
    EXPECT_TRUE(QFileInfo(support + "/Temp").isDir());  // only the cache goes

    // A plain file where a folder belongs is left alone and reported.
    touch(support + "/Cache", "keep me");
    // With a plain file in the Cache place, creation returns false instead of replacing it, and
    // the bytes are read back to show the file was not touched.
    EXPECT_FALSE(ZTCreateImageCacheFolder());
    QFile f(support + "/Cache");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

TEST(SupportFolders, EmptyingTheCacheNeverFollowsALink) {
    TempHome home;
    const QString precious = home.file("Pictures/precious.jpg");
    touch(precious);
    ZTMakeAppSupportFolder();
    // The cache path is made a symbolic link to the Pictures folder; emptying may remove the link
    // but must leave the file inside its target, and afterwards the cache path is no longer a
    // link.
    ASSERT_TRUE(QFile::link(home.file("Pictures"), ZTDefaultImageCacheFolder()));
    ZTEmptyImageCacheFolder();
    EXPECT_TRUE(QFileInfo::exists(precious));
    EXPECT_FALSE(QFileInfo(ZTDefaultImageCacheFolder()).isSymLink());
}

// ZTDefaultXML gives the first contents of a new library file: version 1.0 with an integer major
// version, the default Archive Path with /Data, an empty Library array, a MasterList dictionary,
// and seven keywords each mapped to itself, which keys() returns in this alphabetical order.
TEST(LibraryFiles, FirstContentsAreFreshDictionaries) {
    TempHome home;
    Value xml = ZTDefaultXML();
    EXPECT_EQ(xml["Major Version"].toInt(), 1);
    EXPECT_TRUE(xml["Major Version"].isInteger());
    EXPECT_EQ(xml["Minor Version"].toInt(), 0);
    EXPECT_EQ(xml["Archive Path"].toString(), QStringLiteral("~/Documents/Marquetide.mqlib/Data"));
    EXPECT_TRUE(xml["Library"].isArray());
    EXPECT_TRUE(xml["Library"].isEmpty());
    EXPECT_TRUE(xml["MasterList"].isDict());
    EXPECT_EQ(xml["KeywordsList"].keys(),
              QStringList({"Family", "Favorite", "Holiday", "Kids", "Nature", "Sports", "Vacation"}));
    for (const QString& k : xml["KeywordsList"].keys()) EXPECT_EQ(xml["KeywordsList"][k].toString(), k);

    // Each call makes new containers: editing one leaves the next untouched.
    xml["Library"].append(Value::dict());
    // Appending to the earlier Library array must not show up here; it would if the defaults
    // shared one container between calls.
    EXPECT_TRUE(ZTDefaultXML()["Library"].isEmpty());
    EXPECT_TRUE(ZTDefaultDataModel().isDict());
    EXPECT_TRUE(ZTDefaultDataModel().isEmpty());
    EXPECT_TRUE(ZTDefaultChapterXML()["Chapters"].isArray());
}

// Reads the array under the styles key of the library's styles.plist; a file that is missing,
// unreadable or of the wrong shape gives a null Value rather than a partial result.
TEST(LibraryFiles, BookStylesReadBackOrNothing) {
    TempHome home;
    const QString path = ZTCurrentParagraphStylesPath();
    EXPECT_TRUE(ZTBookAvailableStyles().isNull());  // missing file

    QDir().mkpath(QFileInfo(path).path());
    Value styles = Value::array({Value::dict({{"Title", "Body"}, {"fontName", "Helvetica"}, {"fontSize", 12.0}})});
    // The write is asserted because the read-back check means nothing if the file was never made.
    ASSERT_TRUE(Plist::writeFile(path, Value::dict({{"styles", styles}})));
    EXPECT_EQ(ZTBookAvailableStyles(), styles);

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each case is written over the same file: the first 120 bytes of valid XML cut the document
    // short, a string under styles has the wrong type, and a top-level array has no styles key at
    // all.
    const Case bad[] = {
        {"empty file", ""},
        {"truncated", Plist::toXml(Value::dict({{"styles", styles}})).left(120)},
        {"wrong type under styles", Plist::toXml(Value::dict({{"styles", "Body"}}))},
        {"not a dictionary", Plist::toXml(styles)},
    };
    for (const Case& c : bad) {
        touch(path, c.bytes);
        EXPECT_TRUE(ZTBookAvailableStyles().isNull()) << c.what;
    }
}

// The helper path is MarquetideHelper in the program's own folder; ZTCheckHelper is true exactly
// when that path is an executable regular file, so the test holds whether or not the helper is
// present.
TEST(Helper, FoundOnlyWhenAnExecutableSitsBesideTheProgram) {
    const QString path = ZTHelperExecutablePath();
    EXPECT_EQ(path, QCoreApplication::applicationDirPath() + "/MarquetideHelper");
    EXPECT_EQ(ZTCheckHelper(), QFileInfo(path).isExecutable() && QFileInfo(path).isFile());
}

// ---- text lookup and identifiers ---------------------------------------------------

TEST(TextLookup, AnswersTheTableTextOrTheKey) {
    // A known key gives the table's text (key and text may be the same, as for N/A), an unknown
    // key gives the key itself, and an empty key gives an empty string.
    EXPECT_EQ(ZTLocalizedString("N/A"), "N/A");
    EXPECT_EQ(ZTLocalizedString("SimplefiedChinese"), "Simplified Chinese");
    EXPECT_EQ(ZTLocalizedString("NoSuchKey_42"), "NoSuchKey_42");
    EXPECT_EQ(ZTLocalizedString(QString()), QString());
    // A key without text is remembered until cleared: the window tests fail on it.
    StringTable::clearMissingKeys();
    ZTLocalizedString("N/A");
    ZTLocalizedString("NoSuchKey_42");
    ZTLocalizedString("NoSuchKey_42");
    EXPECT_EQ(StringTable::missingKeys(), QStringList{QStringLiteral("NoSuchKey_42")});
    StringTable::clearMissingKeys();
    EXPECT_TRUE(StringTable::missingKeys().isEmpty());
}

TEST(Identifiers, UpperCaseUuidsThatDiffer) {
    // Each of 100 identifiers must be upper-case hex in 8-4-4-4-12 groups, and the set must end
    // with 100 members, so no value repeats.
    const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString id = ZTUUID();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100);
}

// ---- formatters --------------------------------------------------------------------

TEST(Formatters, ClockText) {
    struct Case {
        float seconds;
        const char* clock;
        const char* words;
    };
    // Values are rounded to whole seconds before splitting: 3725 s is 1 hour (3600), 2 minutes
    // (120) and 5 seconds, and 59.6 s becomes 60, shown as 1:00. Hours appear only when non-zero,
    // zero parts drop out of the worded form, and a count of 1 takes the singular. Values as small
    // as 0.01, negatives and NaN give N/A in both forms.
    const Case cases[] = {
        {3725.0f, "1:02:05", "1 hour 2 minutes 5 seconds"},
        {65.0f, "1:05", "1 minute 5 seconds"},
        {0.4f, "0:00", "0 seconds"},
        {0.5f, "0:01", "1 second"},  // halves away from zero
        {59.6f, "1:00", "1 minute"},
        {26.0f, "0:26", "26 seconds"},
        {3600.0f, "1:00:00", "1 hour"},
        {3605.0f, "1:00:05", "1 hour 5 seconds"},
        {3661.0f, "1:01:01", "1 hour 1 minute 1 second"},
        {7322.0f, "2:02:02", "2 hours 2 minutes 2 seconds"},
        {61.0f, "1:01", "1 minute 1 second"},
        {0.005f, "N/A", "N/A"},
        {0.01f, "N/A", "N/A"},
        {-5.0f, "N/A", "N/A"},
        {NAN, "N/A", "N/A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZTConvertSecsToString(c.seconds), QString::fromUtf8(c.clock)) << c.seconds;
        EXPECT_EQ(ZTConvertSecsToTimeString(c.seconds), QString::fromUtf8(c.words)) << c.seconds;
    }
    // The second argument replaces N/A as the text for values with no clock, so empty text can be
    // asked for; a valid value ignores it.
    EXPECT_EQ(ZTConvertSecsToString(0.0f, QString()), QString());
    EXPECT_EQ(ZTConvertSecsToString(65.0f, QString()), "1:05");
    EXPECT_FALSE(ZTConvertSecsToString(INFINITY).isEmpty());  // no crash, some text
}

TEST(Formatters, FileSizesAndRates) {
    struct Size {
        double bytes;
        const char* text;
    };
    // Units step by 1024: 1536 / 1024 = 1.5 gives 1.50 KB, and TB is the largest unit, so 1024^5
    // bytes reads 1024 TB. A result that comes out whole shows no decimals, as do 1034 (about
    // 1.0098) and 1025, while 1050 (about 1.0254) keeps two as 1.03 KB.
    const Size sizes[] = {
        {0, "0 B"}, {1023, "1023 B"}, {1024, "1 KB"}, {1536, "1.50 KB"},
        {1048576, "1 MB"}, {1.5 * 1073741824.0, "1.50 GB"}, {std::pow(1024.0, 4), "1 TB"},
        {std::pow(1024.0, 5), "1024 TB"}, {1034, "1 KB"}, {1050, "1.03 KB"}, {1025, "1 KB"},
    };
    for (const Size& s : sizes) EXPECT_EQ(ZTFormattedFileSizeWithBytes(s.bytes), s.text) << s.bytes;

    struct Rate {
        double bits;
        const char* text;
    };
    // Below 1023 a rate shows whole bits with the fraction dropped, so 1022.9 gives 1022; from
    // 1023 it is divided by 1024 with two decimals always shown, so 1023 gives 1.00 kbits/sec, and
    // 1024 × 1536 gives 1536 kbits, which is 1.50 mbits/sec.
    const Rate rates[] = {
        {1022.0, "1022 bits/sec"}, {1022.9, "1022 bits/sec"}, {2048.0, "2.00 kbits/sec"},
        {1023.0, "1.00 kbits/sec"}, {1024.0 * 1536.0, "1.50 mbits/sec"}, {0, "0 bits/sec"},
    };
    for (const Rate& r : rates) EXPECT_EQ(ZTBitRateInMovie(r.bits), r.text) << r.bits;
}

TEST(Formatters, RatingsAndNames) {
    // Ratings are built from the StarMark text, so the test follows whatever the string table
    // holds; only 1 to 5 give stars, while 0, 6 and -1 give an empty string.
    const QString star = ZTLocalizedString("StarMark");
    EXPECT_EQ(ZTGenerateRating(3), star + star + star);
    EXPECT_EQ(ZTGenerateRating(5), star.repeated(5));
    for (int bad : {0, 6, -1}) EXPECT_EQ(ZTGenerateRating(bad), QString("")) << bad;
    // The rating-string form gives a single space for 0, and otherwise the digit followed by one
    // star.
    EXPECT_EQ(ZTGrenerateRatingString(0), " ");
    EXPECT_EQ(ZTGrenerateRatingString(4), "4" + star);

    // Type -1 gives empty text, 0 Project and 3 Folder, and both 4 and 9 give SmartFolder.
    EXPECT_EQ(ZTDocumentStringFromType(-1), "");
    EXPECT_EQ(ZTDocumentStringFromType(0), ZTLocalizedString("Project"));
    EXPECT_EQ(ZTDocumentStringFromType(3), ZTLocalizedString("Folder"));
    EXPECT_EQ(ZTDocumentStringFromType(4), ZTLocalizedString("SmartFolder"));
    EXPECT_EQ(ZTDocumentStringFromType(9), ZTLocalizedString("SmartFolder"));

    // Only string elements are joined, with a comma and a space; numbers are skipped, duplicates
    // are kept in order, and a null Value gives empty text.
    EXPECT_EQ(ZTGenerateSequenceStringFromArray(Value()), "");
    EXPECT_EQ(ZTGenerateSequenceStringFromArray(Value::array({"a", 5, "b", "a"})), "a, b, a");
    EXPECT_EQ(ZTGenerateSequenceStringFromArray(Value::array({"a", 5})), "a");
}

TEST(Conversions, FourCharacterAndTimeCodes) {
    // Up to four characters are packed in order into one 32-bit code; a shorter string is padded
    // with spaces, so empty text is all spaces, and a string longer than four gives 0.
    EXPECT_EQ(ZTStringToInt("mp4v"), 0x6d703476u);
    EXPECT_EQ(ZTStringToInt("M4V"), 0x4d345620u);  // padded with a space
    EXPECT_EQ(ZTStringToInt(""), 0x20202020u);
    EXPECT_EQ(ZTStringToInt("toolong"), 0u);
    EXPECT_EQ(ZTConvertIntFromOSTypeString("MooV"), ZTStringToInt("MooV"));

    struct Case {
        const char* code;
        double fps;
        long long frames;
    };
    // A code needs H:M:S.F; frames = (H × 3600 + M × 60 + S) × fps + F, so 01:00:00.05 at 25 fps
    // is 3600 × 25 + 5 = 90005, and 00:01:02.03 at 30 fps is 62 × 30 + 3 = 1863. Missing parts,
    // empty text or non-digits give 0.
    const Case cases[] = {
        {"01:00:00.05", 25, 90005}, {"00:01:02.03", 30, 1863}, {"0:0:1.0", 24, 24},
        {"00:01:02", 25, 0}, {"01:02.03", 25, 0}, {"", 25, 0}, {"aa:bb:cc.dd", 25, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ZTConvertStringToClosedCaptionValue(c.code, c.fps), c.frames) << c.code;
    EXPECT_EQ(ZTConvertStringToClosedCaptionValue(QString(), 25), 0);
}

TEST(Conversions, HtmlColourCodes) {
    // The 0.5 green comes out as 7F, not 80; a QColor made from 8-bit numbers gives back the same
    // digits.
    EXPECT_EQ(htmlCodeFromNSColor(QColor::fromRgbF(1.0f, 0.5f, 0.0f)), "#FF7F00");
    EXPECT_EQ(htmlCodeFromNSColor(QColor(Qt::white)), "#FFFFFF");
    EXPECT_EQ(htmlCodeFromNSColor(colorFromRed(16, 171, 0)), "#10AB00");
    const QColor c = htmlCodeToNSColor("#10ab7f");
    EXPECT_EQ(c.red(), 0x10);
    EXPECT_EQ(c.green(), 0xab);
    EXPECT_EQ(c.blue(), 0x7f);
    EXPECT_EQ(htmlCodeToNSColor("#1").red(), 1);  // short codes read what is there
    EXPECT_EQ(htmlCodeToNSColor("").red(), 0);

    // An optional 0x and either case are accepted; leading spaces are skipped and reading stops at
    // the first non-hex character, so ' 7g' gives 7. No digits give 0, and a value too large for
    // 32 bits holds at 0xffffffff.
    EXPECT_EQ(hexStringToInt("0x1F"), 31u);
    EXPECT_EQ(hexStringToInt("ff"), 255u);
    EXPECT_EQ(hexStringToInt(" 7g"), 7u);
    EXPECT_EQ(hexStringToInt("zz"), 0u);
    EXPECT_EQ(hexStringToInt("123456789abcdef"), 0xffffffffu);
}

TEST(Conversions, EncodingNumbers) {
    // Names are matched without regard to case, and an unknown name gives 0; a number with no name
    // gives an empty string.
    EXPECT_EQ(ZTConvertCFEncodingToEncodingName("UTF-8"), 4u);
    EXPECT_EQ(ZTConvertCFEncodingToEncodingName("utf-8"), 4u);
    EXPECT_EQ(ZTConvertCFEncodingToEncodingName("windows-1251"), 11u);
    EXPECT_EQ(ZTConvertCFEncodingToEncodingName("KOI8-R"), 0x80000A02u);
    EXPECT_EQ(ZTConvertCFEncodingToEncodingName("no-such-set"), 0u);
    EXPECT_EQ(ZTConvertCFEncodingToNSStringEncoding(0x0201), 5u);
    EXPECT_EQ(ZTConvertCFEncodingToNSStringEncoding(0x0000), 30u);
    EXPECT_EQ(ZTConvertCFEncodingToNSStringEncoding(0x0A01), 0x80000A01u);
    EXPECT_EQ(ZTConvertCFEncodingToNSStringEncoding(0x0600), 1u);
    EXPECT_EQ(ZTEncodingNameFromNSStringEncoding(4), "Unicode (UTF-8)");
    EXPECT_EQ(ZTEncodingNameFromNSStringEncoding(12345), "");
}

TEST(Resources, NamedImagesOrNothing) {
    // An unknown name, an empty name and a name that climbs out with ../ toward a non-image file
    // all give a null image.
    EXPECT_TRUE(createImageWithName("no-such-image.png").isNull());
    EXPECT_TRUE(createImageWithName("").isNull());
    EXPECT_TRUE(createImageWithName("../strings/utilities.plist").isNull());
}

// The utilities' picture functions are read on the test's thread, as the workers that
// call them do; no window is driven here.
const MainThreadCheck::WorkersCalledDirectly utilitiesTests("unit tests of the picture functions the workers call");
