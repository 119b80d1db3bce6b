/*
 * Checks the fixed vocabularies and helpers of ZTDefaultLists: the lists and their order, exact
 * colour label values, language names that follow the StringTable, book paragraph styles, book
 * image MIME types and sizes, and the installed font list. The language test renames an entry
 * through StringTable and calls reset at its end, so later tests see the default names again.
 */
#include "utilities/ZTDefaultLists.h"
#include "tests/utilities/Printers.h"

#include "platform/StringTable.h"
#include "utilities/ZTFunctions.h"

#include <gtest/gtest.h>

TEST(DefaultLists, VocabulariesInTheirOrder) {
    EXPECT_EQ(ZTDefaultRatedList().size(), 12);
    EXPECT_EQ(ZTDefaultRatedList().first(), "G");
    EXPECT_EQ(ZTDefaultRatedList().last(), "TV-MA");
    EXPECT_EQ(ZTDefaultVideoKindList(), QStringList({"Movie", "Music Video", "TV Show"}));
    EXPECT_EQ(ZTDefaultGenreList().size(), 11);
    EXPECT_EQ(ZTDefaultGenreList().first(), "Action / Adventure");
    EXPECT_EQ(ZTDefaultStudioList().size(), 14);
    EXPECT_EQ(ZTDefaultStudioList().last(), "Warner Bros. Pictures");
    EXPECT_EQ(ZTSupportedDateFormat().first(), "M/d/yy");
    EXPECT_EQ(ZTSupportedDateFormat().size(), 6);
    EXPECT_EQ(ZTSupportedSubtitles(), QStringList({"smi", "SMI", "srt", "SRT"}));
    EXPECT_EQ(ZTBookImageAvaliableTypes(), QStringList({"jpg", "jpeg", "gif", "png"}));
}

TEST(DefaultLists, ColourLabelsAreExact255ths) {
    // Each of the seven labels must have exactly the listed 0–255 channels and be fully opaque.
    const QList<QColor> labels = ZTColorLabelArray();
    ASSERT_EQ(labels.size(), 7);
    const int expected[7][3] = {{255, 130, 121}, {246, 170, 62}, {235, 219, 65}, {174, 216, 65},
                                {92, 160, 255},  {194, 138, 217}, {168, 168, 168}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(labels[i].red(), expected[i][0]) << i;
        EXPECT_EQ(labels[i].green(), expected[i][1]) << i;
        EXPECT_EQ(labels[i].blue(), expected[i][2]) << i;
        EXPECT_DOUBLE_EQ(labels[i].alphaF(), 1.0);
    }
}

TEST(DefaultLists, LanguagesFollowTheStringTable) {
    QStringList list = ZTDefaultCountryList();
    ASSERT_EQ(list.size(), 37);
    EXPECT_EQ(list[0], "English");
    EXPECT_EQ(list[19], "Traditional Chinese");
    EXPECT_EQ(list[36], "Albanian");
    // An unknown name yields 0, the same value as English, the first entry.
    EXPECT_EQ(ZTContryCodeFromLang("Klingon"), 0);
    EXPECT_EQ(ZTContryCodeFromLang("Russian"), 32);

    // Once German is renamed, both the list and the code lookup use the new name, and the old name
    // no longer matches.
    StringTable::setText("German", "Deutsch");
    EXPECT_EQ(ZTDefaultCountryList()[2], "Deutsch");
    EXPECT_EQ(ZTContryCodeFromLang("Deutsch"), 2);
    EXPECT_EQ(ZTContryCodeFromLang("German"), 0);
    StringTable::reset();
    EXPECT_EQ(ZTDefaultCountryList()[2], "German");
}

TEST(DefaultLists, BookParagraphStyles) {
    Value styles = ZTBookDefaultParagraphStyles();
    ASSERT_EQ(styles.size(), 8u);
    EXPECT_EQ(styles.at(0)["Title"].toString(), "Title");
    EXPECT_EQ(styles.at(0)["fontName"].toString(), "Helvetica-Bold");
    EXPECT_TRUE(styles.at(0)["fontSize"].isReal());
    EXPECT_DOUBLE_EQ(styles.at(0)["fontSize"].toDouble(), 36.0);
    EXPECT_EQ(styles.at(7)["fontName"].toString(), "Helvetica-Oblique");
    EXPECT_DOUBLE_EQ(styles.at(7)["fontSize"].toDouble(), 11.0);
    // Changing the returned styles does not alter the next call's result: each call gives its own
    // value.
    styles.at(0).set("fontSize", 99.0);
    EXPECT_DOUBLE_EQ(ZTBookDefaultParagraphStyles().at(0)["fontSize"].toDouble(), 36.0);
}

TEST(DefaultLists, BookImages) {
    struct Case {
        const char* path;
        const char* mime;
    };
    const Case mimes[] = {{"a.jpg", "image/jpeg"}, {"/x y/b.JPEG", "image/jpeg"}, {"c.PNG", "image/png"},
                          {"d.gif", "image/gif"},  {"e.tiff", "image/jpeg"},       {"noext", "image/jpeg"}};
    // The type comes from the extension regardless of case. An unlisted extension such as tiff, or
    // none at all, falls back to image/jpeg.
    for (const Case& c : mimes) EXPECT_EQ(ZTBookImageMimeType(c.path), c.mime) << c.path;

    struct Size {
        float w, h, ew, eh;
    };
    // Images are scaled to fit within 761x1000 keeping their aspect ratio, and smaller ones are
    // left as they are. For example, 3000x2000 takes width 761, and its height is 2000*761/3000 =
    // 507.33, expected as 507.
    const Size sizes[] = {{1522, 500, 761, 250}, {500, 2000, 250, 1000}, {761, 1000, 761, 1000},
                          {100, 50, 100, 50},   {1000, 1000, 761, 761}, {3000, 2000, 761, 507}};
    for (const Size& s : sizes) {
        const QSizeF r = ZTBookImageSize(s.w, s.h);
        EXPECT_EQ(r, QSizeF(s.ew, s.eh)) << s.w << "x" << s.h;
        EXPECT_LE(r.width(), 761);
        EXPECT_LE(r.height(), 1000);
    }
}

TEST(DefaultLists, InstalledFontsSortedIgnoringCase) {
    const QStringList fonts = ZTAvailableFontList();
    ASSERT_FALSE(fonts.isEmpty());
    // Neighbours must be in case-insensitive order, and no font name may contain a space.
    for (int i = 1; i < fonts.size(); ++i) EXPECT_LE(fonts[i - 1].compare(fonts[i], Qt::CaseInsensitive), 0);
    for (const QString& f : fonts) EXPECT_FALSE(f.contains(' ')) << f.toStdString();
}
