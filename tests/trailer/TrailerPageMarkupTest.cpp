// The trailer page's fragments and the template filler: user text is escaped and comes
// back whole from the markup, every kind is well-formed in every theme, the movie box
// carries its size, and the style sheet template is checked when it is read.
#include "trailer/TrailerPageFormat.h"
#include "trailer/TrailerPageMarkup.h"

#include "platform/graphics/BundleResources.h"
#include "tests/support/TempHome.h"
#include "utilities/ZTWebElements.h"

#include <QImage>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

using namespace TrailerPageMarkup;

namespace {

// Hostile text: markup characters, a format placeholder, controls XML cannot carry.
const QString kHostile = QStringLiteral("Tom & \"Jerry\" <b>'s</b> %@ %1 100%\x01\x0C\x1F end");
// kHostile with its three control characters removed. Tests compare it with parsed text, where
// entities are decoded back, so the markup characters and placeholders must come back unchanged.
const QString kHostileClean = QStringLiteral("Tom & \"Jerry\" <b>'s</b> %@ %1 100% end");

// The text content of every element carrying an id attribute, and whether the
// fragment parsed as XML.
struct Parsed {
    // Set from the reader only after the whole fragment is read. error is the reader's message,
    // empty when ok is true.
    bool ok = false;
    QString error;
    // Text is added to every enclosing element with an id, so a nested element with an id also
    // adds its text to its ancestors' entries.
    std::map<QString, QString> byId;
    QStringList movieSizes;  // width/height attributes inside the movie box's table
};

// Wrapping the fragment in one body element lets several top-level elements, or bare text, parse
// as a single document. The open list mirrors the element stack, holding each start tag's id or an
// empty string, so character data is credited to every id on the stack. Widths and heights are
// collected in document order as "name.attr=value", from any table, tr, video, object or embed in
// the fragment.
Parsed parse(const QString& fragment) {
    Parsed p;
    QXmlStreamReader r(QStringLiteral("<body>") + fragment + QStringLiteral("</body>"));
    QStringList open;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            open << r.attributes().value(QStringLiteral("id")).toString();
            const QString name = r.name().toString();
            const bool sized = name == QLatin1String("table") || name == QLatin1String("tr") ||
                               name == QLatin1String("video") || name == QLatin1String("object") ||
                               name == QLatin1String("embed");
            for (const char* a : {"width", "height"})
                if (sized && r.attributes().hasAttribute(QLatin1String(a)))
                    p.movieSizes << r.name().toString() + QLatin1Char('.') + QLatin1String(a) + QLatin1Char('=') +
                                        r.attributes().value(QLatin1String(a)).toString();
        } else if (r.isEndElement()) {
            // Pops the entry pushed by the matching start tag, keeping open in step with the
            // nesting.
            open.removeLast();
        } else if (r.isCharacters()) {
            for (const QString& id : open)
                if (!id.isEmpty()) p.byId[id] += r.text().toString();
        }
    }
    // The reader reports atEnd once it meets an error, so the loop stops there and the error is
    // picked up here.
    p.ok = !r.hasError();
    p.error = r.errorString();
    return p;
}

// Maps a kind name to its element builder. Any name not listed, "footer" included, yields the
// footer element.
Value elementOfKind(const QString& kind, int theme) {
    if (kind == QLatin1String("header")) return ZTHeaderElement(theme);
    if (kind == QLatin1String("title")) return ZTTitleElement(theme);
    if (kind == QLatin1String("poster")) return ZTPosterElement(theme);
    if (kind == QLatin1String("movie")) return ZTMovieBoxElement(theme);
    if (kind == QLatin1String("storyboard")) return ZTStoryboardElement(theme);
    if (kind == QLatin1String("custom")) return ZTCustomElement(theme);
    return ZTFooterElement(theme);
}

}  // namespace

// The rows cover the five XML markup characters, which become entities. An entity that is already
// there is escaped again rather than kept. C0 controls other than tab, newline and carriage return
// are dropped, as are a lone high surrogate (0xD800) and the noncharacters U+FFFE and U+FFFF. A
// null string stays null.
TEST(TrailerPageMarkup, EscapeTextEscapesMarkupAndDropsWhatXmlCannotCarry) {
    struct Case {
        QString in, out;
    };
    // A four-byte UTF-8 sequence, so it becomes one surrogate pair in the QString. Its row checks
    // that a lone low surrogate after it is dropped while the pair itself stays.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xAC");
    const Case cases[] = {
        {QStringLiteral("a & b"), QStringLiteral("a &amp; b")},
        {QStringLiteral("<i>\"x\"'y'</i>"), QStringLiteral("&lt;i&gt;&quot;x&quot;&#39;y&#39;&lt;/i&gt;")},
        {QStringLiteral("&amp;"), QStringLiteral("&amp;amp;")},
        {QStringLiteral("a\x01\x08\x0B\x0C\x1F" "b\tc\nd\re"), QStringLiteral("ab\tc\nd\re")},
        {QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xFFFE) + QChar(0xFFFF), QStringLiteral("xy")},
        {emoji + QChar(0xDC00), emoji},
        {QString(), QString()},
    };
    // The input is streamed into the failure message so a failing row can be told apart from the
    // others.
    for (const Case& c : cases) EXPECT_EQ(escapeText(c.in), c.out) << c.in.toStdString();
}

TEST(TrailerPageMarkup, EveryKindInEveryThemeIsWellFormedAndKeepsTheUserText) {
    MovieFacts facts;
    facts.information = kHostile;
    const QStringList kinds{"header", "title", "poster", "movie", "storyboard", "custom", "footer"};
    // The loop runs from one below zero up to kZTWebThemeCount itself, one past the last theme the
    // resource test uses, so out-of-range themes are rendered too.
    for (int theme = -1; theme <= kZTWebThemeCount; ++theme) {
        for (const QString& kind : kinds) {
            Value e = elementOfKind(kind, theme);
            // Only keys the element already has are overwritten, so each kind keeps its own set of
            // fields.
            for (const char* key : {"title", "release", "copyright", "synopsis", "genre", "director", "cast"})
                if (e.contains(QLatin1String(key))) e.set(QLatin1String(key), kHostile);
            // This custom HTML carries a control character. The fragment must still parse, so that
            // character cannot reach the output.
            if (kind == QLatin1String("custom")) e.set(QStringLiteral("html"), QStringLiteral("<p>&amp; \x01ok</p>"));
            const QString fragment = htmlString(e, facts);
            const Parsed p = parse(fragment);
            // ASSERT stops both loops at the first malformed fragment and prints the kind, the
            // theme, the reader's message and the fragment itself.
            ASSERT_TRUE(p.ok) << kind.toStdString() << " theme " << theme << ": " << p.error.toStdString() << "\n"
                              << fragment.toStdString();
            const int clamped = ZTClampWebTheme(theme);
            // A storyboard renders nothing from an element and facts alone. It is checked after
            // parsing because an empty fragment still parses as a bare body.
            if (kind == QLatin1String("storyboard")) {
                EXPECT_TRUE(fragment.isEmpty());
                continue;
            }
            // Image names end in the clamped theme number. For example, with theme
            // kZTWebThemeCount the suffix must be the clamped index, not the out-of-range value.
            EXPECT_TRUE(fragment.contains(QStringLiteral("_%1.png\"").arg(clamped))) << kind.toStdString();
            // XML defines no &nbsp; entity without a DTD, so the markup must not use it.
            EXPECT_FALSE(fragment.contains(QStringLiteral("&nbsp;")));
            if (kind == QLatin1String("title")) {
                // "information" is filled from facts rather than from the element, yet it must
                // come back just as clean as the fields set on the element.
                for (const char* id : {"title", "release", "copyright", "information"})
                    EXPECT_EQ(p.byId.at(QLatin1String(id)), kHostileClean) << id;
            }
            if (kind == QLatin1String("poster")) {
                for (const char* id : {"synopsis", "genre", "director", "cast"})
                    EXPECT_EQ(p.byId.at(QLatin1String(id)), kHostileClean) << id;
                EXPECT_TRUE(fragment.contains(QStringLiteral("src=\"poster.png\"")));
            }
        }
    }
}

TEST(TrailerPageMarkup, MovieBoxCarriesItsSizeAndSettings) {
    struct Case {
        bool controller, protect, autoplay, loop;
        int height;
    };
    // Both rows set height 240. The expected height is 256 when the controller is shown, that is
    // 16 more, and stays 240 when it is hidden.
    const Case cases[] = {{true, false, true, false, 256}, {false, true, false, true, 240}};
    for (const Case& c : cases) {
        Value e = ZTMovieBoxElement(2);
        e.set(QStringLiteral("width"), 320);
        e.set(QStringLiteral("height"), 240);
        e.set(QStringLiteral("showcontroller"), c.controller);
        e.set(QStringLiteral("protectmovie"), c.protect);
        e.set(QStringLiteral("autoplay"), c.autoplay);
        e.set(QStringLiteral("loop"), c.loop);
        const QString fragment = htmlString(e, MovieFacts());
        const Parsed p = parse(fragment);
        ASSERT_TRUE(p.ok) << p.error.toStdString();
        const QString h = QString::number(c.height);
        // The order is document order: an outer table at 90%, then the movie's table and its row,
        // then the video, then the object and the embed inside it. Each carries width 320 and
        // height h.
        EXPECT_EQ(p.movieSizes, (QStringList{"table.width=90%", "table.width=320", "table.height=" + h, "tr.height=" + h,
                                             "video.width=320", "video.height=" + h, "object.width=320",
                                             "object.height=" + h, "embed.width=320", "embed.height=" + h}));
        // Browsers play the video element, with the plug-in markup inside it for those
        // that have none; it names no QuickTime type and shows the poster until it plays.
        const qsizetype video = fragment.indexOf(QStringLiteral("<video "));
        ASSERT_GE(video, 0);
        // Cuts the start tag from "<video " through its first '>', so the attribute checks below
        // cannot see the attributes of the object nested inside.
        const QString videoTag = fragment.mid(video, fragment.indexOf(QLatin1Char('>'), video) - video + 1);
        // The object opens after the video and closes before it, which proves it sits inside the
        // video element.
        EXPECT_LT(video, fragment.indexOf(QStringLiteral("<object ")));
        EXPECT_GT(fragment.indexOf(QStringLiteral("</video>")), fragment.indexOf(QStringLiteral("</object>")));
        EXPECT_TRUE(videoTag.contains(QStringLiteral("src=\"trailer.mov\"")));
        EXPECT_TRUE(videoTag.contains(QStringLiteral("poster=\"poster.png\"")));
        EXPECT_FALSE(videoTag.contains(QStringLiteral("type=")));
        // Boolean attributes use the XML form name="name". Each one appears exactly when its
        // setting is on; protectmovie maps to controlslist.
        EXPECT_EQ(videoTag.contains(QStringLiteral(" controls=\"controls\"")), c.controller);
        EXPECT_EQ(videoTag.contains(QStringLiteral(" autoplay=\"autoplay\"")), c.autoplay);
        EXPECT_EQ(videoTag.contains(QStringLiteral(" loop=\"loop\"")), c.loop);
        EXPECT_EQ(videoTag.contains(QStringLiteral(" controlslist=\"nodownload\"")), c.protect);
        auto tf = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
        // The plug-in parameters appear in a fixed order as true/false text, with protectmovie
        // driving kioskmode.
        EXPECT_TRUE(fragment.contains(QStringLiteral("kioskmode=\"%1\" controller=\"%2\" autoplay=\"%3\" loop=\"%4\"")
                                          .arg(tf(c.protect), tf(c.controller), tf(c.autoplay), tf(c.loop))));
        EXPECT_TRUE(fragment.contains(QStringLiteral("src=\"trailer.mov\"")));
        EXPECT_TRUE(fragment.startsWith(QLatin1Char('\n')));
        // Equal first and last positions mean the moviebox id is never repeated in the fragment.
        EXPECT_EQ(fragment.indexOf(QStringLiteral("id=\"moviebox\"")), fragment.lastIndexOf(QStringLiteral("id=\"moviebox\"")));
    }
}

TEST(TrailerPageMarkup, SynopsisLinesBreakAndFieldsFallBackToTheMovie) {
    MovieFacts facts;
    facts.synopsis = QStringLiteral("from the movie");
    facts.genre = QStringLiteral("Drama");
    facts.releasedDate = QStringLiteral("2001-02-03");
    Value poster = ZTPosterElement(0);
    poster.set(QStringLiteral("synopsis"), QStringLiteral("a\nb & c\nd"));
    const QString fragment = htmlString(poster, facts);
    // Each newline in the element's own synopsis becomes <br />, and the ampersand is escaped.
    EXPECT_TRUE(fragment.contains(QStringLiteral("<div id=\"synopsis\">a<br />b &amp; c<br />d</div>")));
    // The poster sets no genre, so the movie's genre is used.
    EXPECT_TRUE(fragment.contains(QStringLiteral("<div id=\"genre\">Drama</div>")));

    Value title = ZTTitleElement(0);
    // release is unset on a fresh title, so the movie's release date is used. The next two lines
    // show that once the element has its own value, that value wins.
    EXPECT_EQ(fieldText(title, QStringLiteral("release"), facts), QStringLiteral("2001-02-03"));
    title.set(QStringLiteral("release"), QStringLiteral("Soon"));
    EXPECT_EQ(fieldText(title, QStringLiteral("release"), facts), QStringLiteral("Soon"));
    // Neither the element nor these facts give a title, so the result is empty.
    EXPECT_EQ(fieldText(title, QStringLiteral("title"), facts), QString());
    EXPECT_EQ(fieldText(ZTPosterElement(0), QStringLiteral("synopsis"), facts), QStringLiteral("from the movie"));
}

TEST(TrailerPageMarkup, CustomElementGoesInAsWrittenAndIsCheckedAsAFragment) {
    Value custom = ZTCustomElement(3);
    // A custom element without html renders as an empty string.
    EXPECT_EQ(htmlString(custom, MovieFacts()), QString());
    custom.set(QStringLiteral("html"), QStringLiteral("<p class=\"x\">Hi<br/></p>"));
    // The custom HTML is inserted as written; the self-closed <br/> is not rewritten.
    EXPECT_TRUE(htmlString(custom, MovieFacts()).contains(QStringLiteral("<p class=\"x\">Hi<br/></p>")));
    // An unknown kind and a null Value both render as an empty string.
    EXPECT_EQ(htmlString(Value::dict({{QStringLiteral("kind"), QStringLiteral("banner")}}), MovieFacts()), QString());
    EXPECT_EQ(htmlString(Value(), MovieFacts()), QString());

    struct Case {
        QString html;
        bool ok;
    };
    // The check is XML's. It rejects an unclosed <br>, a bare ampersand, the undefined &nbsp;, and
    // closing a tag the fragment never opened. It accepts a numeric character reference and
    // single-quoted attributes.
    const Case cases[] = {{QStringLiteral("plain text"), true},  {QStringLiteral("<b>x</b> &amp; &#160;"), true},
                          {QStringLiteral("<br>"), false},       {QStringLiteral("a & b"), false},
                          {QStringLiteral("&nbsp;"), false},     {QStringLiteral("</div><div>"), false},
                          {QStringLiteral("<a href='x'>y</a>"), true}};
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(isWellFormedFragment(c.html, &error), c.ok) << c.html.toStdString();
        // The error string is filled exactly when the fragment is refused.
        EXPECT_EQ(error.isEmpty(), c.ok) << c.html.toStdString();
    }
}

TEST(TrailerPageFormat, ParsesOnlyItsOwnPlaceholdersAndFillsInOnePass) {
    struct Case {
        const char* text;
        bool ok;
        const char* signature;
    };
    // A signature lists placeholder types in order: d for an integer, @ for text. "%%" is a
    // literal percent, not a placeholder, so "%%d" has an empty signature. A lone or trailing
    // percent and an unknown letter are refused.
    const Case cases[] = {{"a %d b %@ c %% d", true, "d@"}, {"100%", false, ""},  {"%x", false, ""},
                          {"%%d", true, ""},                {"%", false, ""},     {"", true, ""}};
    for (const Case& c : cases) {
        QString error;
        const auto f = TrailerPageFormat::parse(QString::fromUtf8(c.text), &error);
        EXPECT_EQ(bool(f), c.ok) << c.text;
        EXPECT_EQ(error.isEmpty(), c.ok) << c.text;
        if (f) {
            EXPECT_EQ(f->signature(), QString::fromUtf8(c.signature)) << c.text;
        }
    }
    const auto f = TrailerPageFormat::parse(QStringLiteral("%@|%d|%%|%@"));
    ASSERT_TRUE(f);
    // Filling is done in one pass. The text values "%@ %1" and "%d" come out literally instead of
    // being filled again, and "%%" becomes a single percent.
    EXPECT_EQ(f->fill({QStringLiteral("%@ %1"), 7LL, QStringLiteral("%d")}), QStringLiteral("%@ %1|7|%|%d"));
    EXPECT_EQ(f->fill({7LL, 7LL, QStringLiteral("x")}), QString());  // an integer where a text belongs
    EXPECT_EQ(f->fill({QStringLiteral("x"), 7LL}), QString());       // too few
}

TEST(TrailerPageFormat, StyleSheetTemplateHasExactlyItsSeventeenPlaceholders) {
    TempHome home;
    const QString shipped = BundleResources::pathForResource(QStringLiteral("default"), QStringLiteral("css"));
    ASSERT_FALSE(shipped.isEmpty());
    QString error;
    const auto sheet = TrailerStyleSheet::load(shipped, &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    // The shipped style sheet must load and match kSignature exactly.
    EXPECT_EQ(sheet->signature(), TrailerStyleSheet::kSignature);

    struct Case {
        const char* text;
    };
    // These have two placeholders, eighteen, seventeen starting with a text placeholder where the
    // others start with an integer, and a bare percent in "width: 50%;" before seventeen more.
    // Each one must be refused with a reason.
    const Case bad[] = {{"%d %@"}, {"%d%@%@%@%@%@%@%@%@%@%@%@%@%d%@%d%@%@"}, {"%@%@%@%@%@%@%@%@%@%@%@%@%d%@%d%@%@"},
                        {"width: 50%; %d%@%@%@%@%@%@%@%@%@%@%@%d%@%d%@%@"}};
    for (const Case& c : bad) {
        const QString path = home.file(QStringLiteral("bad.css"));
        QFile file(path);
        // Truncate clears the previous row's text, since every row reuses the same path.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        QString why;
        EXPECT_FALSE(TrailerStyleSheet::load(path, &why)) << c.text;
        EXPECT_FALSE(why.isEmpty());
    }
    EXPECT_FALSE(TrailerStyleSheet::load(home.file(QStringLiteral("missing.css"))));
}

TEST(TrailerPageResources, ThemeImagesMarksAndPosterFramesAreThere) {
    TempHome home;
    QStringList names{QStringLiteral("goodshot"), QStringLiteral("goodaudio")};
    for (int t = 0; t < kZTWebThemeCount; ++t) {
        names << QStringLiteral("bg%1").arg(t);
        for (const char* part : {"header_top", "footer_bottom", "body"})
            for (const char* column : {"l", "c", "r"})
                names << QStringLiteral("%1_%2_%3").arg(QLatin1String(part), QLatin1String(column)).arg(t);
    }
    // 82 is the two marks plus ten names per theme (a background and three parts by three
    // columns). So this line holds only while kZTWebThemeCount is 8.
    ASSERT_EQ(names.size(), 82);
    for (const QString& name : names) {
        const QString path = BundleResources::pathForResource(name, QStringLiteral("png"));
        ASSERT_FALSE(path.isEmpty()) << name.toStdString();
        EXPECT_FALSE(QImage(path).isNull()) << name.toStdString();
    }
    // Poster frames: the page shows posters at 135 x 193, and the picture area (given
    // from the bottom left) is see-through so the picture shows.
    for (int i = 0; i < kZTPosterTemplateCount; ++i) {
        const QString name = *ZTPosterNameAtIndex(i);
        const QImage frame(BundleResources::pathForResource(name, QStringLiteral("png")));
        ASSERT_FALSE(frame.isNull()) << name.toStdString();
        EXPECT_NEAR(double(frame.width()) / frame.height(), 135.0 / 193.0, 0.002) << name.toStdString();
        const QRectF r = ZTPosterRectWithNamed(name);
        // The rect is measured from the bottom left and image rows start at the top, so y is
        // flipped against the frame height.
        const QPoint centre(int(r.center().x()), int(frame.height() - r.center().y()));
        EXPECT_EQ(qAlpha(frame.pixel(centre)), 0) << name.toStdString();
        // At the horizontal middle, four rows down, the frame must be fully opaque, so it has a
        // solid border above the see-through area.
        EXPECT_EQ(qAlpha(frame.pixel(frame.width() / 2, 4)), 255) << name.toStdString();
    }
    // The sample movie that the preview copies must also ship.
    EXPECT_FALSE(BundleResources::pathForResource(QStringLiteral("trailer"), QStringLiteral("mov")).isEmpty());
}
