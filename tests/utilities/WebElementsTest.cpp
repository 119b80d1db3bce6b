// The trailer page's element records, theme colours and poster templates.
#include "utilities/ZTWebElements.h"

#include <gtest/gtest.h>

namespace {

// Each builder returns a record holding "kind", "type" and its own fields. The size check of
// fields plus two means no key beyond those listed may appear.
TEST(WebElements, BuildersGiveEveryFieldWithItsTypeAndFirstValue) {
    struct Case {
        // Every builder shares the signature Value(int), and the int becomes the record's "type".
        Value (*make)(int);
        const char* kind;
        std::vector<std::pair<const char*, Value>> fields;
    };
    const std::vector<Case> cases = {
        {ZTHeaderElement, "header", {}},
        {ZTFooterElement, "footer", {}},
        {ZTTitleElement, "title", {{"title", ""}, {"showRated", false}, {"rated", ""}, {"release", ""}, {"copyright", ""}}},
        {ZTPosterElement, "poster", {{"posterpath", ""}, {"synopsis", ""}, {"genre", ""}, {"director", ""}, {"cast", ""}}},
        {ZTMovieBoxElement, "movie", {{"width", 0}, {"height", 0}, {"protectmovie", false}, {"showcontroller", true},
                                      {"autoplay", true}, {"loop", false}, {"size", 0}}},
        {ZTStoryboardElement, "storyboard", {{"showTime", true}, {"showComment", true}, {"showGoodShot", true},
                                             {"showGoodAudio", true}, {"width", 200}, {"framestyle", 0}}},
        {ZTCustomElement, "custom", {{"html", ""}, {"useExternalCSS", false}, {"csspath", ""}}},
    };
    // SCOPED_TRACE tags each failure with the record kind and the key being checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Value e = c.make(5);
        EXPECT_EQ(e["kind"].toString(), QLatin1String(c.kind));
        // The type must be stored as an integer, not a real.
        EXPECT_TRUE(e["type"].isInteger());
        EXPECT_EQ(e["type"].toInt(), 5);
        EXPECT_EQ(e.size(), c.fields.size() + 2);
        for (const auto& [key, want] : c.fields) {
            SCOPED_TRACE(key);
            const Value got = e[key];
            // Booleans stay booleans and integers integers (a width of 200 is no real).
            EXPECT_EQ(got.type(), want.type());
            EXPECT_EQ(got, want);
        }
    }
    // Each call makes a new record.
    EXPECT_FALSE(ZTTitleElement(0).sameObject(ZTTitleElement(0)));
}

// Themes run from 0 to 7. A theme outside that range gives no colour at all, while ZTClampWebTheme
// pins a value into range: 42 becomes 7 and -3 becomes 0.
TEST(WebElements, ThemeColoursAndOutOfRangeThemes) {
    // Turns a missing colour into "none" so the comparison still prints something readable.
    const auto hex = [](const std::optional<QColor>& c) { return c ? c->name() : QStringLiteral("none"); };
    EXPECT_EQ(hex(ZTWebElementColor("release", 1)), hex(ZTWebElementColor("synopsis", 1)));
    // Channels are compared as fractions within 1e-3.
    EXPECT_NEAR(ZTWebElementColor("release", 1)->redF(), 0.427, 1e-3);
    EXPECT_NEAR(ZTWebElementColor("title", 1)->greenF(), 0.835, 1e-3);
    const QColor other3 = *ZTWebElementColor("cast", 3);
    EXPECT_NEAR(other3.redF(), 0.395, 1e-3);
    EXPECT_NEAR(other3.greenF(), 0.288, 1e-3);
    EXPECT_NEAR(other3.blueF(), 0.303, 1e-3);
    // Colours come fully opaque, checked here on the last theme.
    EXPECT_EQ(ZTWebElementColor("title", 7)->alphaF(), 1.0f);
    for (int bad : {8, -1, 42}) EXPECT_FALSE(ZTWebElementColor("title", bad)) << bad;
    EXPECT_EQ(ZTClampWebTheme(42), 7);
    EXPECT_EQ(ZTClampWebTheme(-3), 0);
    EXPECT_EQ(ZTClampWebTheme(4), 4);
}

// There are six templates, and index i and name names[i] must agree. Unknown or empty names give
// "N/A" and an empty rectangle, and HDDVDPoster shares the BluRayPoster frame.
TEST(WebElements, PosterTemplatesByIndexAndName) {
    const char* names[] = {"GeneralPoster", "BluRayPoster", "HDDVDPoster", "DVDPoster", "iTunesFlatPoster", "iTunesRoundPoster"};
    const char* human[] = {"General", "Blu-ray", "HD DVD", "DVD", "iTunes Flat", "iTunes Round"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(*ZTPosterNameAtIndex(i), QLatin1String(names[i]));
        EXPECT_EQ(ZTPosterHumanName(names[i]), QLatin1String(human[i]));
    }
    // A negative index never reads before the table.
    for (int bad : {6, -1, -100000}) EXPECT_FALSE(ZTPosterNameAtIndex(bad)) << bad;
    EXPECT_EQ(ZTPosterHumanName("Poster"), "N/A");
    EXPECT_EQ(ZTPosterHumanName(""), "N/A");
    EXPECT_EQ(ZTPosterRectWithNamed("HDDVDPoster"), ZTPosterRectWithNamed("BluRayPoster"));
    EXPECT_EQ(ZTPosterRectWithNamed("GeneralPoster"), QRectF(38, 42, 284, 435));
    EXPECT_EQ(ZTPosterRectWithNamed("iTunesRoundPoster"), QRectF(34, 35, 292, 450));
    EXPECT_EQ(ZTPosterRectWithNamed("nothing"), QRectF());
}

}  // namespace
