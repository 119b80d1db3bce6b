/*
 * Checks small pure helpers in process, without running the converter: the cancel-marker path and
 * notification texts of the conversion protocol, the export preset table and its lookups, the
 * building of metadata entries, the filtering of chapters against a movie's length, and the
 * rewriting of a web page for a new movie size. Each case compares exact output, so a change to a
 * format, an order or a separator shows up here.
 */
#include "converter/ChapterAndMetadata.h"
#include "converter/ConversionProtocol.h"
#include "converter/ExportPresets.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ConversionProtocol, MarkerAndNotificationObjects) {
    // The marker is the movie's folder, a dot, the file name without its extension, then ".mql";
    // "a.b.mov" shows that only the last extension is dropped.
    EXPECT_EQ(ConversionProtocol::cancelMarkerPath("/Movies/Holiday.mov"), "/Movies/.Holiday.mql");
    EXPECT_EQ(ConversionProtocol::cancelMarkerPath("/Movies/a.b.mov"), "/Movies/.a.b.mql");
    EXPECT_EQ(ConversionProtocol::cancelMarkerPath("/Movies/Holiday - 1.mov"), "/Movies/.Holiday - 1.mql");
    // The code and the object are joined by "-" even when the object is empty, and a "-" in the
    // path is kept as it is, so the code ends at the first "-".
    EXPECT_EQ(ConversionProtocol::invalidObject("ZTREEL_ERR_NOPARAMETERS", QString()), "ZTREEL_ERR_NOPARAMETERS-");
    EXPECT_EQ(ConversionProtocol::invalidObject("ZTREEL_ERR_SOURCE", "/a-b/c.plist"), "ZTREEL_ERR_SOURCE-/a-b/c.plist");
    EXPECT_EQ(ConversionProtocol::completionObject("/j.plist", "/m/x.mov"), "/j.plist::/m/x.mov");

    struct Case {
        double fraction, elapsed;
        const char* expected;
    };
    // The object is the percent with six decimals, a "-", then the time left, worked out as
    // elapsed / fraction − elapsed: 30 s at 0.25 gives 120 s in all and 90 s, "1:30", to go. With
    // 1 s at 0.123456789 it is about 8.1 − 1 = 7.1 s, shown as "0:07". A fraction of 0 or 1 leaves
    // the time empty.
    const Case cases[] = {
        {0.0, 0.0, "0.000000-"},         // nothing done yet: no time
        {0.0, 5.0, "0.000000-"},         // infinite: no time
        {0.25, 30.0, "25.000000-1:30"},  // 90 s to go
        {0.5, 3600.0, "50.000000-1:00:00"},
        {1.0, 12.0, "100.000000-"},      // nothing left
        {0.123456789, 1.0, "12.345679-0:07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConversionProtocol::progressObject(c.fraction, c.elapsed), c.expected) << c.fraction;
}

// The table's indices have gaps; each gap, 0, negatives and indices past the end return no setting
// rather than a nearby row.
TEST(ExportPresets, TableRowsAndGaps) {
    std::set<int> listed;
    for (const ExportPreset& p : ExportPresets::all()) listed.insert(p.index);
    EXPECT_EQ(listed, (std::set<int>{1, 2, 3, 4, 7, 8, 9, 10, 13, 14, 15, 22, 23, 24, 25, 26, 27, 28}));
    for (int i : {-1, 0, 5, 6, 11, 12, 16, 17, 18, 19, 20, 21, 29, 1000})
        EXPECT_FALSE(ExportPresets::settingAtIndex(i).has_value()) << i;

    EXPECT_STREQ(ExportPresets::settingAtIndex(13)->entry, "QT_WebLarge");
    EXPECT_STREQ(ExportPresets::settingAtIndex(13)->operation, "webLargeSetting");
    const auto iphone = *ExportPresets::settingAtIndex(24);
    EXPECT_EQ(iphone.type, ExportPresets::fourCC("Turb"));
    EXPECT_EQ(iphone.manufacturer, ExportPresets::fourCC("ElGt"));
    EXPECT_EQ(ExportPresets::settingAtIndex(4)->type, 0x4D345620u);  // 'M4V ' with its blank
    EXPECT_EQ(ExportPresets::settingAtIndex(2)->manufacturer, ExportPresets::kApple);
    EXPECT_EQ(ExportPresets::settingAtIndex(1)->manufacturer, 0u);

    // A row's hardware flag must agree with isHardwarePreset, and its settings, turned to data and
    // read back, must compare equal.
    for (const ExportPreset& p : ExportPresets::all()) {
        EXPECT_EQ(p.settings.hardware, ExportPresets::isHardwarePreset(p.index)) << p.index;
        // Every row is settings this program can write (they survive their own check).
        EXPECT_EQ(ExportSettings::fromData(p.settings.toData()), p.settings) << p.index;
    }
}

// An empty dictionary and a null value give no entries, not even the software line.
TEST(ChapterAndMetadata, MetadataInKeyOrderWithSoftwareLast) {
    using Entries = std::vector<std::pair<QByteArray, QString>>;
    EXPECT_EQ(ChapterAndMetadata::metadataEntries(Value::dict()), Entries{});
    EXPECT_EQ(ChapterAndMetadata::metadataEntries(Value()), Entries{});
    EXPECT_EQ(ChapterAndMetadata::metadataEntries(
                  Value::dict({{"kQTMetaDataCommonKeyGenre", "Drama"}})),
              (Entries{{"com.apple.quicktime.genre", "Drama"},
                       {"com.apple.quicktime.software", ChapterAndMetadata::softwareText()}}));
    const Value meta = Value::dict({{"kQTMetaDataCommonKeyGenre", "Drama"},
                                    {"kQTMetaDataCommonKeyArtist", "Ann"},
                                    {"kQTMetaDataCommonKeyDisplayName", "Holiday"},
                                    {"kQTMetaDataCommonKeyKeywords", Value::array({1})},  // no text: left out
                                    {"Unknown", "x"}});
    // Entries come sorted by key, not in the order given, with the software entry last; unknown
    // keys and values that are not text are dropped.
    EXPECT_EQ(ChapterAndMetadata::metadataEntries(meta),
              (Entries{{"com.apple.quicktime.artist", "Ann"},
                       {"com.apple.quicktime.displayname", "Holiday"},
                       {"com.apple.quicktime.genre", "Drama"},
                       {"com.apple.quicktime.software", ChapterAndMetadata::softwareText()}}));
    EXPECT_TRUE(ChapterAndMetadata::softwareText().startsWith("Encoded by Marquetide ("));
}

// With scale 12800 and length 38400, only "One" (0) and "Two" (19200) are kept. The rest are left
// out: no time, a time given as text, a negative time, an entry that is not a dictionary, a time
// equal to the length, and a time past it.
TEST(ChapterAndMetadata, ChaptersKeepTheSourceTimeScale) {
    const Value list = Value::array({
        Value::dict({{"title", "One"}, {"time", 0}, {"image", "x.png"}}),
        Value::dict({{"title", "Two"}, {"time", Value::integer(19200)}}),
        Value::dict({{"title", "No time"}}),
        Value::dict({{"title", "Text time"}, {"time", "12"}}),
        Value::dict({{"title", "Negative"}, {"time", -5}}),
        Value("not a chapter"),
        Value::dict({{"title", "At the end"}, {"time", Value::integer(38400)}}),
        Value::dict({{"title", "After the end"}, {"time", Value::integer(768000)}}),
    });
    // The left-out entries are reported on stderr, numbered from 1, so the log is captured to
    // check them.
    testing::internal::CaptureStderr();
    const auto chapters = ChapterAndMetadata::chapters(list, 12800, 38400);
    const std::string log = testing::internal::GetCapturedStderr();
    // Each entry left out is named in the log.
    for (const char* n : {"chapter 3 left out", "chapter 4 left out", "chapter 5 left out", "chapter 6 left out",
                          "chapter 7 left out", "chapter 8 left out"})
        EXPECT_NE(log.find(n), std::string::npos) << n;
    // Kept entries are not named in the log.
    EXPECT_EQ(log.find("chapter 2 "), std::string::npos);
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[1].title, "Two");
    EXPECT_EQ(chapters[1].start, 19200);
    EXPECT_EQ(chapters[1].scale, 12800);
    // A dictionary instead of a list gives no chapters.
    EXPECT_TRUE(ChapterAndMetadata::chapters(Value::dict(), 600, 6000).empty());
    // A movie of unknown length keeps every chapter.
    EXPECT_EQ(ChapterAndMetadata::chapters(list, 12800, 0).size(), 4u);
    // The list's own order is kept.
    const auto reversed = ChapterAndMetadata::chapters(
        Value::array({Value::dict({{"title", "Late"}, {"time", 900}}), Value::dict({{"title", "Early"}, {"time", 0}})}), 600,
        6000);
    ASSERT_EQ(reversed.size(), 2u);
    EXPECT_EQ(reversed[0].title, "Late");
}

// Sizes equal to the source's are changed only in the movie's table, its row, and the video,
// object and embed elements; the cell, image and paragraph around it keep theirs. A height 16
// above the source's keeps that extra, so 496 becomes 376 for 360.
TEST(ChapterAndMetadata, WebPageFixUpChangesOnlyTheMovieElement) {
    auto page = [](int w, int h, int other) {
        return QStringLiteral("<td width=\"%3\"><img width=\"%3\"></td>\n"
                              "<table border=\"0\" width=\"%1\" height=\"%2\"><tr height=\"%2\"><td>"
                              "<div id=\"moviebox\"><video src=\"trailer.mov\" width=\"%1\" height=\"%2\" controls=\"controls\">"
                              "<object classid=\"clsid:02BF\" width=\"%1\" height=\"%2\">"
                              "<embed src=\"trailer.mov\" width=\"%1\" height=\"%2\" cache=\"false\"></embed></object>"
                              "</video></div></td></tr></table><p width=\"%1\">")
            .arg(w)
            .arg(h)
            .arg(other);
    };
    struct Case {
        const char* what;
        QString before;
        QSize source, converted;
        QString after;
    };
    const Case cases[] = {
        {"plain", page(640, 480, 480), {640, 480}, {320, 240}, page(320, 240, 480).replace("<p width=\"320\">", "<p width=\"640\">")},
        // Width 640 → 480 must not then become 360 through the height's pass.
        {"no chain", page(640, 480, 640), {640, 480}, {480, 360}, page(480, 360, 640).replace("<p width=\"480\">", "<p width=\"640\">")},
        {"controller bar", page(640, 496, 480), {640, 480}, {480, 360}, page(480, 376, 480).replace("<p width=\"480\">", "<p width=\"640\">")},
        {"same size", page(640, 480, 640), {640, 480}, {640, 480}, page(640, 480, 640)},
        {"other sizes stay", page(500, 300, 640), {640, 480}, {320, 240}, page(500, 300, 640)},
        {"no movie element", QStringLiteral("<img width=\"640\" height=\"480\">"), {640, 480}, {320, 240},
         QStringLiteral("<img width=\"640\" height=\"480\">")},
        // Every movie element of the page shows the converted movie.
        {"two movie elements", page(640, 496, 480) + page(640, 480, 640), {640, 480}, {480, 360},
         page(480, 376, 480).replace("<p width=\"480\">", "<p width=\"640\">") +
             page(480, 360, 640).replace("<p width=\"480\">", "<p width=\"640\">")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChapterAndMetadata::fixUpMovieSize(c.before, c.source, c.converted), c.after) << c.what;
}

}  // namespace
