// The written trailer page: well-formed for every kind and theme with hostile text,
// every link resolves to a file of the folder, the folder holds exactly the page's
// files, writing again replaces what changed, and a destination that cannot hold a
// page is refused.
#include "tests/trailer/TrailerFixtures.h"
#include "trailer/TrailerFolder.h"
#include "trailer/TrailerPageWriter.h"

#include "platform/Plist.h"
#include "tests/support/TempHome.h"
#include "utilities/ZTWebElements.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

using namespace TrailerPageWriter;

namespace {

// Markup characters, placeholders and two control characters. It is used as the item name and in
// every text field.
const QString kHostile = QStringLiteral("R&D <i>\"Q\"</i> 'x' %@ %1\x02\x0C");

// Runs xmllint on a file, without network access, and returns its merged output for failure
// messages. exitCode is -1 when the process did not exit normally.
QString xmllint(const QString& file, int* exitCode) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), file});
    p.waitForFinished(-1);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// Lists relative paths of files and directories, hidden ones included, at every depth. That is why
// the expected sets name the image, media and shots folders themselves.
std::set<QString> filesUnder(const QString& root) {
    std::set<QString> out;
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out.insert(QDir(root).relativeFilePath(it.next()));
    return out;
}

// Every address the page refers to (attributes and style sheet), without the outside
// addresses of the movie plug-in.
QStringList links(const QString& html) {
    QStringList out;
    // The attribute names cover where the page refers to files. url() catches the style sheet's
    // images.
    static const QRegularExpression attr(QStringLiteral("\\b(src|data|href|background|poster)=\"([^\"]*)\""));
    static const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    for (auto it = attr.globalMatch(html); it.hasNext();) out << it.next().captured(2);
    for (auto it = url.globalMatch(html); it.hasNext();) out << it.next().captured(1);
    return out;
}

QString readText(const QString& path) {
    QFile f(path);
    // An unreadable file yields an empty string, which the content checks then fail on.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class TrailerPageWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        item = TrailerFixtures::trailerItem(home.path(), home.file(QStringLiteral("movie.mov")));
        // The item name is hostile, so the page title must escape it.
        item.setItemName(kHostile);
        folder = TrailerFolder(item);
        folder.setMovieFacts(600, 25.0, QSizeF(320, 240));
        folder.load();
        writePoster(Qt::red);
        QImage frame(320, 240, QImage::Format_RGB32);
        frame.fill(Qt::green);
        // Scenes at 600, 1800 and 3000 get thumbnails named shots/600.png, shots/1800.png and
        // shots/3000.png in the written page.
        for (int64_t t : {600, 1800, 3000}) ASSERT_EQ(folder.addScene(t, frame), TrailerFolder::AddResult::Added);
        folder.scenes()[0].setComment(kHostile);
        // The middle scene carries both marks, so each storyboard shows the goodshot and goodaudio
        // images once.
        folder.scenes()[1].setGoodShot(true);
        folder.scenes()[1].setGoodAudio(true);
        ASSERT_TRUE(folder.saveTrailerScenes());
    }

    void writePoster(Qt::GlobalColor colour) {
        QImage poster(135, 193, QImage::Format_RGB32);
        poster.fill(colour);
        ASSERT_TRUE(poster.save(item.trailerPath() + QStringLiteral("/poster.png")));
    }

    // Every kind with hostile text, two storyboards of different sizes, in one theme.
    void setPage(int theme, Value elements = Value()) {
        // With no elements given, the page is built from every kind, with two storyboards so that
        // sizes can differ between them.
        if (elements.isNull()) {
            elements = Value::array({ZTHeaderElement(theme), ZTTitleElement(theme), ZTPosterElement(theme),
                                     ZTMovieBoxElement(theme), ZTStoryboardElement(theme), ZTStoryboardElement(theme),
                                     ZTCustomElement(theme), ZTFooterElement(theme)});
            for (size_t i = 0; i < elements.size(); ++i) {
                Value e = elements.at(i);
                for (const char* key : {"title", "release", "copyright", "synopsis", "genre", "director", "cast"})
                    if (e.contains(QLatin1String(key))) e.set(QLatin1String(key), kHostile + QStringLiteral("\nline 2"));
            }
            elements.at(3).set(QStringLiteral("width"), 320);
            elements.at(3).set(QStringLiteral("height"), 240);
            // Only the second storyboard gets its own width. The first keeps the default taken
            // from the movie.
            elements.at(5).set(QStringLiteral("width"), 100.0);
            // The link to poster.png must also resolve in the written folder.
            elements.at(6).set(QStringLiteral("html"), QStringLiteral("<p>Mine &amp; <a href=\"poster.png\">yours</a></p>"));
        }
        const Value web = Value::dict({{QStringLiteral("themeIndex"), theme}, {QStringLiteral("data"), elements}});
        // The page comes from web.plist. Reloading the folder picks up the new theme and elements,
        // and the theme is asserted to match.
        ASSERT_TRUE(Plist::writeFile(item.trailerWebPath() + QStringLiteral("/web.plist"), web));
        folder.load();
        ASSERT_EQ(folder.themeIndex(), theme);
    }

    TempHome home;
    ZTItem item;
    TrailerFolder folder;
    TrailerPageMarkup::MovieFacts facts;
};

}  // namespace

TEST_F(TrailerPageWriterTest, EveryThemeGivesAWellFormedPageWhoseLinksAllResolve) {
    for (int theme = 0; theme < kZTWebThemeCount; ++theme) {
        setPage(theme);
        const QString out = home.file(QStringLiteral("page%1").arg(theme));
        QString error;
        ASSERT_TRUE(generateHTMLInPath(folder, facts, out, &error)) << error.toStdString();

        int exitCode = 0;
        const QString report = xmllint(out + QStringLiteral("/index.html"), &exitCode);
        EXPECT_EQ(exitCode, 0) << "theme " << theme << "\n" << report.toStdString();

        const QString html = readText(out + QStringLiteral("/index.html"));
        QStringList unresolved;
        for (const QString& link : links(html))
            if (!QFileInfo(QDir(out).filePath(link)).isFile()) unresolved << link;
        // The movie comes later, from the conversion; the video element and the plug-in
        // markup inside it both name it.
        EXPECT_EQ(unresolved, (QStringList{QStringLiteral("trailer.mov"), QStringLiteral("trailer.mov")})) << "theme " << theme;
        EXPECT_TRUE(html.contains(QStringLiteral("image/bg%1.png").arg(theme)));
        // The item name shows up in the title escaped like escapeText, with the control characters
        // dropped and " - Trailer" appended.
        EXPECT_TRUE(html.contains(QStringLiteral("<title>R&amp;D &lt;i&gt;&quot;Q&quot;&lt;/i&gt; &#39;x&#39; %@ %1 - Trailer</title>")));

        std::set<QString> expected{QStringLiteral("index.html"), QStringLiteral("poster.png"), QStringLiteral("image"),
                                   QStringLiteral("media"),      QStringLiteral("shots"),      QStringLiteral("image/goodshot.png"),
                                   QStringLiteral("image/goodaudio.png"), QStringLiteral("shots/600.png"),
                                   QStringLiteral("shots/1800.png"), QStringLiteral("shots/3000.png")};
        // The theme's own images join the fixed set, so the folder holds exactly the page's files
        // and nothing left over.
        for (const QString& name : themeImageNames(theme)) expected.insert(QStringLiteral("image/") + name);
        EXPECT_EQ(filesUnder(out), expected) << "theme " << theme;
    }
}

TEST_F(TrailerPageWriterTest, StoryboardsKeepTheirOwnSizeAndSurviveAMissingThumbnail) {
    setPage(0);
    // Removing the first scene's thumbnail must not fail the write; that scene is simply left out.
    ASSERT_TRUE(QFile::remove(folder.scenes()[0].thumbPath()));
    const QString out = home.file(QStringLiteral("page"));
    ASSERT_TRUE(generateHTMLInPath(folder, facts, out));
    const QString html = readText(out + QStringLiteral("/index.html"));
    // 200 wide from the movie's 4:3, then 100 wide from the first storyboard's size.
    EXPECT_EQ(html.count(QStringLiteral("<div class=\"thumb\" style=\"width: 200px\"><img src=\"shots/")), 2);
    EXPECT_EQ(html.count(QStringLiteral("<div class=\"thumb\" style=\"width: 100px\"><img src=\"shots/")), 2);
    EXPECT_EQ(html.count(QStringLiteral("width=\"200\" height=\"150\"")), 2);
    EXPECT_EQ(html.count(QStringLiteral("width=\"100\" height=\"75\"")), 2);
    EXPECT_FALSE(html.contains(QStringLiteral("shots/600.png")));
    // The marked middle scene appears once in each of the two storyboards.
    EXPECT_EQ(html.count(QStringLiteral("src=\"image/goodshot.png\"")), 2);
    EXPECT_EQ(html.count(QStringLiteral("src=\"image/goodaudio.png\"")), 2);
    EXPECT_EQ(html.count(QStringLiteral("<div class=\"storyboardTitle\">Scenes</div>")), 2);
}

TEST_F(TrailerPageWriterTest, WritingAgainReplacesPosterAndThumbnails) {
    setPage(4);
    const QString out = home.file(QStringLiteral("page"));
    ASSERT_TRUE(generateHTMLInPath(folder, facts, out));
    writePoster(Qt::blue);
    // Index 0 is the scene at 600, so its thumbnail must leave the written shots folder.
    ASSERT_TRUE(folder.removeScenes({0}));
    QImage frame(320, 240, QImage::Format_RGB32);
    frame.fill(Qt::yellow);
    ASSERT_EQ(folder.addScene(4200, frame), TrailerFolder::AddResult::Added);
    ASSERT_TRUE(generateHTMLInPath(folder, facts, out));
    EXPECT_EQ(QImage(out + QStringLiteral("/poster.png")).pixelColor(5, 5), QColor(Qt::blue));
    // Only RGB values are compared, so any difference in the colours' alpha or colour spec does
    // not matter.
    EXPECT_EQ(QImage(out + QStringLiteral("/shots/4200.png")).pixelColor(5, 5).rgb(), QColor(Qt::yellow).rgb());
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/shots/600.png")));
    EXPECT_FALSE(readText(out + QStringLiteral("/index.html")).contains(QStringLiteral("shots/600.png")));

    // A page without elements still has its title and style.
    setPage(4, Value::array());
    ASSERT_TRUE(generateHTMLInPath(folder, facts, out));
    const QString html = readText(out + QStringLiteral("/index.html"));
    EXPECT_TRUE(html.contains(QStringLiteral("<body>\n</body>")));
    EXPECT_TRUE(html.contains(QStringLiteral("url(image/bg4.png)")));
    EXPECT_TRUE(isOurPage(out));
}

TEST_F(TrailerPageWriterTest, RefusesAFileAsDestinationAndSaysWhy) {
    setPage(0);
    const QString file = home.file(QStringLiteral("taken"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mine");
    f.close();
    QString error;
    // The file is refused with a reason, and its contents stay unchanged.
    EXPECT_FALSE(generateHTMLInPath(folder, facts, file, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readText(file), QStringLiteral("mine"));
    // Nor a folder below a file.
    EXPECT_FALSE(generateHTMLInPath(folder, facts, file + QStringLiteral("/sub"), &error));
}

TEST_F(TrailerPageWriterTest, OnlyAForeignFolderWithFilesNeedsTheUsersWord) {
    setPage(0);
    const QString ours = home.file(QStringLiteral("ours"));
    ASSERT_TRUE(generateHTMLInPath(folder, facts, ours));
    const QString foreign = home.file(QStringLiteral("foreign"));
    QDir().mkpath(foreign);
    QFile f(foreign + QStringLiteral("/index.html"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html>someone else's</html>");
    f.close();
    const QString empty = home.file(QStringLiteral("empty"));
    QDir().mkpath(empty);
    struct Case {
        QString path;
        bool ask;
    };
    // Only a folder that already has files and was not written by us needs the user's consent. Our
    // earlier output, an empty folder and a path that does not exist yet do not.
    const Case cases[] = {{ours, false}, {foreign, true}, {empty, false}, {home.file(QStringLiteral("new")), false}};
    for (const Case& c : cases) EXPECT_EQ(needsConfirmation(c.path), c.ask) << c.path.toStdString();
}

TEST(TrailerPageNames, FolderNameFromTheDisplayTitle) {
    struct Case {
        QString title, fallback, name;
    };
    // Slashes and newlines become hyphens and upward path parts are dropped, while accents stay.
    // An empty title falls back to the given name, and a blank title with no fallback becomes
    // "Trailer".
    const Case cases[] = {{QStringLiteral("AC/DC Live"), QStringLiteral("f"), QStringLiteral("AC-DC Live")},
                          {QStringLiteral("../../etc"), QStringLiteral("f"), QStringLiteral("etc")},
                          {QStringLiteral(""), QStringLiteral("holiday"), QStringLiteral("holiday")},
                          {QStringLiteral("  "), QString(), QStringLiteral("Trailer")},
                          {QStringLiteral("a\nb"), QStringLiteral("f"), QStringLiteral("a-b")},
                          {QStringLiteral("Été"), QStringLiteral("f"), QStringLiteral("Été")}};
    for (const Case& c : cases) EXPECT_EQ(folderNameForTitle(c.title, c.fallback), c.name) << c.title.toStdString();

    Value page = Value::array({ZTHeaderElement(0), ZTCustomElement(0), ZTCustomElement(0)});
    // Custom elements without html count as well-formed, so the result is 0.
    EXPECT_EQ(malformedCustomElement(page), 0);
    page.at(1).set(QStringLiteral("html"), QStringLiteral("<b>ok</b>"));
    page.at(2).set(QStringLiteral("html"), QStringLiteral("<br>"));
    QString error;
    // The second custom element is at index 2, so the 1-based position 3 is returned, and error is
    // filled.
    EXPECT_EQ(malformedCustomElement(page, &error), 3);
    EXPECT_FALSE(error.isEmpty());
}
