/*
 * Checks the string helpers row by row: natural ordering of file names, letter-pair similarity,
 * blank tests and trimming, Unix permission text, encoding display names, and the builders that
 * fill a title's font, colours, shadow and paragraph style. Each table-driven test streams its
 * inputs into the failure message, so a failing row names itself. The font tests go through the
 * system font database, so their results depend on the families installed.
 */
#include "utilities/ZTStringExtension.h"
#include "tests/utilities/Printers.h"

#include "platform/TextEncoding.h"

#include <QFontDatabase>

#include <algorithm>

#include <gtest/gtest.h>

using namespace ZTStringExtension;

// Runs of digits compare by value, so "Movie 9" comes before "Movie 10" although '9' sorts after
// '1' as a character, and "Clip 007" equals "Clip 7". Case, the full-width form and composed
// versus decomposed accents compare equal, but an accent itself does not.
TEST(FinderOrder, NumbersCaseWidthAndAccents) {
    struct Case {
        const char* a;
        const char* b;
        // Must be exactly -1, 0 or 1, since EXPECT_EQ fails on any other negative or positive
        // value.
        int order;
    };
    const Case cases[] = {
        {"Movie 9", "Movie 10", -1},
        {"movie", "Movie", 0},
        {"Movie 2", "movie 10", -1},
        {"Ｍovie", "Movie", 0},           // full-width letter
        {"e\xcc\x81", "\xc3\xa9", 0},     // decomposed and composed é
        {"e", "\xc3\xa9", -1},            // accents count
        {"90", "100", -1},
        {"a-b", "ab", -1},                // punctuation counts (and sorts before letters)
        {"", "a", -1},
        {"Clip 007", "Clip 7", 0},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(finderStyleCompare(a, b), c.order) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign (0 stays 0), which is what lets the comparison
        // drive a sort.
        EXPECT_EQ(finderStyleCompare(b, a), -c.order) << c.b << " vs " << c.a;
    }
    QStringList names = {"Movie 10", "movie 2", "Movie 1"};
    // As a std::sort predicate it puts 1, 2 and 10 in numeric order, while "movie 2" keeps its
    // lower-case spelling.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return finderStyleCompare(a, b) < 0; });
    EXPECT_EQ(names, QStringList({"Movie 1", "movie 2", "Movie 10"}));
}

// The rows agree with twice the shared adjacent letter pairs over the total pair count, ignoring
// case: FRANCE has FR RA AN NC CE and FRENCH has FR RE EN NC CH, so 2×2/(5+5) = 0.4. AA against
// AAAA gives 2×1/(1+3) = 0.5. Single letters and empty strings have no pairs, yet equal ones score
// 1.
TEST(LetterPairs, Similarity) {
    struct Case {
        const char* a;
        const char* b;
        float score;
    };
    const Case cases[] = {
        {"FRANCE", "FRENCH", 0.4f}, {"HEALED", "SEALED", 0.8f}, {"abc", "ABC", 1.0f},
        {"night", "night", 1.0f},   {"abc", "xyz", 0.0f},      {"AA", "AAAA", 0.5f},
        {"a", "a", 1.0f},           {"a", "b", 0.0f},          {"", "", 1.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(similarityWithString(c.a, c.b), c.score) << c.a << " / " << c.b;

    EXPECT_EQ(letterPairs("abcd"), QStringList({"ab", "bc", "cd"}));
    EXPECT_TRUE(letterPairs("a").isEmpty());
    // Words are split on spaces with runs and ends ignored, and a one-letter word such as "e" adds
    // no pair.
    EXPECT_EQ(wordLetterPairs(" ab  cd e "), QStringList({"ab", "cd"}));
}

TEST(StringTests, EmptinessTrimmingAndContains) {
    EXPECT_TRUE(isEmpty(""));
    EXPECT_TRUE(isEmpty("   "));
    EXPECT_TRUE(isEmpty("\t\t"));
    EXPECT_FALSE(isEmpty("\n"));  // line ends are not whitespace here
    EXPECT_TRUE(isEmptyIgnoringWhitespace("", false));
    EXPECT_FALSE(isEmptyIgnoringWhitespace(" ", false));
    EXPECT_FALSE(containsString("abc", ""));
    EXPECT_TRUE(containsString("abc", "bc"));
    EXPECT_FALSE(containsString("abc", "BC"));

    // Only the leading space and tab go. The string ends in a newline, which counts as content
    // here, so trimming from the end stops at once and the inner tab and space stay.
    EXPECT_EQ(stringByTrimmingWhitespace(" \tTitle one\t \n"), "Title one\t \n");
    EXPECT_EQ(stringByTrimmingWhitespace(QString::fromUtf8("\u00a0x\u3000")), "x");
    QString s = "xxhixx";
    trimCharactersInSet(s, [](QChar c) { return c == 'x'; });
    EXPECT_EQ(s, "hi");
    s = "xxxx";
    trimCharactersInSet(s, [](QChar c) { return c == 'x'; });
    EXPECT_EQ(s, "");
    s = "";
    trimWhitespace(s);
    EXPECT_EQ(s, "");
}

// Each text is nine rwx characters and a trailing space. Setuid (04000) shows as 's' in the owner
// execute slot and sticky (01000) as 't' in the others slot. Setgid on a group without execute, as
// in 02644, shows as a capital 'S'.
TEST(StringTests, PermissionStrings) {
    struct Case {
        int mode;
        const char* text;
    };
    const Case cases[] = {{0755, "rwxr-xr-x "}, {0644, "rw-r--r-- "}, {0, "--------- "},
                          {04755, "rwsr-xr-x "}, {01777, "rwxrwxrwt "}, {02644, "rw-r-Sr-- "}};
    for (const Case& c : cases) EXPECT_EQ(stringFromPermissions(c.mode), c.text) << c.mode;
}

// Known IANA names map to a "Script (name)" label, compared exactly. Anything unmatched, including
// a null string, falls back to "UTF-8".
TEST(StringTests, EncodingDisplayNames) {
    EXPECT_EQ(encodingNameFromCodeString("KOI8-R"), "Cyrillic (KOI8-R)");
    EXPECT_EQ(encodingNameFromCodeString("UTF-8"), "Unicode (UTF-8)");
    EXPECT_EQ(encodingNameFromCodeString("koi8-r"), "UTF-8");  // compared exactly
    EXPECT_EQ(encodingNameFromCodeString("x-unknown"), "UTF-8");
    EXPECT_EQ(encodingNameFromCodeString(QString()), "UTF-8");
    // Every entry of the subtitle encoding table must map back to its own display name, which
    // keeps the table and the lookup in step.
    for (const auto& e : TextEncoding::subtitleEncodings())
        EXPECT_EQ(encodingNameFromCodeString(e.ianaName), QString::fromLatin1(e.displayName));
}

TEST(Titles, BuildersFillEveryAttribute) {
    const ZTAttributedTitle plain = attributeTitle(QString(), 12.0f, true, TextAlignment::Center);
    EXPECT_EQ(plain.text, "");
    EXPECT_FALSE(plain.text.isNull());
    EXPECT_TRUE(plain.font.bold());
    EXPECT_DOUBLE_EQ(plain.font.pointSizeF(), 12.0);
    EXPECT_EQ(plain.color, QColor(Qt::black));
    EXPECT_EQ(plain.shadow.color, QColor(Qt::white));
    EXPECT_EQ(plain.shadow.offset, QSizeF(0, -1));
    EXPECT_DOUBLE_EQ(plain.shadow.blurRadius, 1.0);
    EXPECT_EQ(plain.paragraphStyle.alignment, TextAlignment::Center);
    EXPECT_EQ(plain.paragraphStyle.lineBreakMode, LineBreakMode::TruncatingTail);

    const QColor grey(200, 200, 200), dark(20, 20, 20);
    struct Case {
        const char* what;
        ZTAttributedTitle t;
        QColor color, shadow;
        LineBreakMode mode;
        bool bold;
    };
    // Each overload adds parameters, and the rows show the defaults it leaves: black text with a
    // white shadow when no colours are given, tail truncation when no mode is given, and word
    // wrapping for the wrap builder.
    const Case cases[] = {
        {"size, bold, mode", attributeTitle("a", 11.0f, false, LineBreakMode::Clipping, TextAlignment::Left),
         Qt::black, Qt::white, LineBreakMode::Clipping, false},
        {"colour", attributeTitle("a", grey, 11.0f, true, TextAlignment::Left), grey, Qt::white,
         LineBreakMode::TruncatingTail, true},
        {"colour, mode", attributeTitle("a", grey, 11.0f, false, LineBreakMode::TruncatingMiddle, TextAlignment::Left),
         grey, Qt::white, LineBreakMode::TruncatingMiddle, false},
        {"colours", attributeTitle("a", grey, dark, 11.0f, true, TextAlignment::Left), grey, dark,
         LineBreakMode::TruncatingTail, true},
        {"colours, mode", attributeTitle("a", grey, dark, 11.0f, false, LineBreakMode::CharWrapping, TextAlignment::Left),
         grey, dark, LineBreakMode::CharWrapping, false},
        {"wrap", attributeWrapTitle("a", grey, dark, 11.0f, true, TextAlignment::Left), grey, dark,
         LineBreakMode::WordWrapping, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.t.text, "a") << c.what;
        EXPECT_EQ(c.t.color, c.color) << c.what;
        EXPECT_EQ(c.t.shadow.color, c.shadow) << c.what;
        EXPECT_EQ(c.t.shadow.offset, QSizeF(0, -1)) << c.what;
        EXPECT_EQ(c.t.paragraphStyle.lineBreakMode, c.mode) << c.what;
        EXPECT_EQ(c.t.font.bold(), c.bold) << c.what;
        EXPECT_DOUBLE_EQ(c.t.font.pointSizeF(), 11.0) << c.what;
    }
}

// A style-suffixed name is split at the hyphen. The part before it is matched among installed
// families, which inserts the space, and Bold and Oblique in the suffix set weight and italic.
TEST(Titles, NamedFontsAreMatchedAmongInstalledFamilies) {
    const ZTAttributedTitle t =
        attributeTitleWithFontName("a", QStringLiteral("DejaVuSans-BoldOblique"), Qt::red, Qt::black, 14.0f,
                       LineBreakMode::Clipping, TextAlignment::Right);
    EXPECT_EQ(t.font.family(), "DejaVu Sans");
    EXPECT_TRUE(t.font.bold());
    EXPECT_TRUE(t.font.italic());
    EXPECT_DOUBLE_EQ(t.font.pointSizeF(), 14.0);
    EXPECT_EQ(t.paragraphStyle.alignment, TextAlignment::Right);

    const QFont helvetica = ZTFontWithName("Helvetica-Oblique", 11.0);
    EXPECT_EQ(helvetica.family(), "Helvetica");  // left to font matching when not installed
    EXPECT_TRUE(helvetica.italic());
    EXPECT_FALSE(helvetica.bold());
    EXPECT_FALSE(ZTFontWithName("Helvetica", 0).bold());
}
