// The markup taken out of subtitle text, and what is left alone because it only
// looks like markup.
#include "subtitles/SubtitleMarkup.h"

#include <gtest/gtest.h>

namespace {

// Known tags (i, b, u, s, font with any attributes) are removed in any case and with blanks before
// ">" or after "</"; {\…} blocks are removed; every form of br becomes LF, and a br at the end
// adds no empty line. Unknown names, tags or blocks broken over a line, and an unclosed tag stay
// as written.
TEST(SubtitleMarkup, SubRipTagsAndOverrideBlocks) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"<i>a</i> <B>b</B> <u >c</ U> <s>d</s>", "a b c d"},
        {"<font color=\"#ff0000\" face='Arial'>red</font> <FONT>x</FONT>", "red x"},
        {"{\\an8}top {\\i1}{\\pos(10,20)\\c&H00FFFF&}x", "top x"},
        {"one<br>two<BR/>three<br />\nfour<br>", "one\ntwo\nthree\nfour"},
        // Not markup: kept as written.
        {"I <3 you, a < b, <span>s</span>, <fontsize>, {an8}, {a\\b}", "I <3 you, a < b, <span>s</span>, <fontsize>, {an8}, {a\\b}"},
        {"<font color=red\n>x {\\an8\n}y", "<font color=red\n>x {\\an8\n}y"},
        {"<i", "<i"},
    };
    for (const Case& c : cases) EXPECT_EQ(SubtitleMarkup::stripSubRipTags(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}

// Entity names match in any case, and &nbsp without a semicolon still becomes a space. References
// naming no character (zero, a surrogate, above U+10FFFF, no digits, overflowing) stay as written,
// and so does a bare &.
TEST(SubtitleMarkup, Entities) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"&amp; &lt; &gt; &quot; &apos; &AMP; &Nbsp;", "& < > \" ' &  "},
        {"&#65;&#x42;&#X43;&#1046;&#x1F600;", "ABCЖ😀"},
        {"a&nbspb", "a b"},
        // Unknown or naming no character: kept.
        {"&copy; &#0; &#xD800; &#x110000; &#; &#x; &amp &#99999999999;", "&copy; &#0; &#xD800; &#x110000; &#; &#x; &amp &#99999999999;"},
        {"&&amp;;", "&&;"},
        {"Tom & Jerry", "Tom & Jerry"},
    };
    for (const Case& c : cases) EXPECT_EQ(SubtitleMarkup::decodeEntities(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}

// A no-break space counts as blank. With false, only blank lines at the ends go: the blank line
// inside and the space after B stay. With true, each line is trimmed as well.
TEST(SubtitleMarkup, BlankTextAndLineTrimming) {
    EXPECT_TRUE(SubtitleMarkup::isBlank(QString::fromUtf8(" \t\r\n\u00A0")));
    EXPECT_FALSE(SubtitleMarkup::isBlank(QStringLiteral(" x ")));
    EXPECT_EQ(SubtitleMarkup::trimLines(QStringLiteral("\n \nA\n \nB \n\t\n"), u'\n', false), QStringLiteral("A\n \nB "));
    EXPECT_EQ(SubtitleMarkup::trimLines(QStringLiteral(" \r A \r B\r "), u'\r', true), QStringLiteral("A\rB"));
}

}  // namespace
