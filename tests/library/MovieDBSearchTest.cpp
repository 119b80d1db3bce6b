/*
 * Tests the MovieDB search helpers and the Search object. The helpers are file-name filtering into
 * query words, building the search URL, parsing reply XML into records and cover links, and
 * progress percentages. The network tests run searches against a local HTTP server. The fixture
 * shortens the reply and cover timeouts and restores the shared limits afterwards. A run reports
 * through finished, whose first argument is the record list and whose second is an error flag.
 */
#include "library/MovieDBSearch.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempHome.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace MovieDB;

namespace {

// An 8 by 6 red PNG used wherever a valid cover is needed.
QByteArray png() {
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

// A movie element with ID 7 and genre Drama; extra goes inside movieTags after info, where the
// cover elements belong.
QByteArray movieXml(const QString& title, const QString& extra = QString()) {
    return QStringLiteral("<movie><tagChimpID>7</tagChimpID><movieTags><info><movieTitle>%1</movieTitle>"
                          "<genre>Drama</genre></info>%2</movieTags></movie>")
        .arg(title, extra)
        .toUtf8();
}

QByteArray reply(int total, const QByteArray& movies) {
    return "<items><totalResults>" + QByteArray::number(total) + "</totalResults>" + movies + "</items>";
}

// Tags after the year are dropped together with what follows, and tags between words join the
// words, as Heist2004 shows. An empty input gives an empty but non-null string.
TEST(MovieDBFilter, FileNamesBecomeQueryWords) {
    struct Case { QString in, out; } cases[] = {
        {"Heist.2004.DVDRip.XviD", "Heist 2004 "},
        {"Heist.XviD.2004", "Heist2004"},
        {"Plain Name", "Plain Name"},
        {"", ""},
        {"movie.BRRIP.ac3.5.1CH", "movie "},
    };
    for (const auto& c : cases) EXPECT_EQ(filteringMovieName(c.in), c.out) << c.in.toStdString();
    EXPECT_TRUE(filteringMovieName(QString()).isEmpty());
    EXPECT_FALSE(filteringMovieName(QString()).isNull());
}

// The title is lowercased and split on single spaces, so a double space gives ++. Each word is
// percent-encoded, including &, #, +, /, ?, = and UTF-8 letters. An empty base or a file URL
// yields an invalid URL.
TEST(MovieDBRequest, EachWordEscapedAndJoinedWithPlus) {
    const QString base = "http://127.0.0.1:8080";
    struct Case { QString text, title; } cases[] = {
        {"The  Matrix", "the++matrix"},
        {"to be or not to be", "to+be+or+not+to+be"},
        {"AT&T #1 C++", "at%26t+%231+c%2B%2B"},
        {"Amélie 100%", "am%C3%A9lie+100%25"},
        {"a/b?c=d", "a%2Fb%3Fc%3Dd"},
    };
    for (const auto& c : cases) {
        const QUrl u = searchUrl(base, "TOKEN", c.text);
        ASSERT_TRUE(u.isValid());
        EXPECT_EQ(u.toString(QUrl::FullyEncoded),
                  base + "/ape/search.php?token=TOKEN&type=search&title=" + c.title + "&totalChapters=X")
            << c.text.toStdString();
    }
    EXPECT_FALSE(searchUrl("", "T", "x").isValid());
    EXPECT_FALSE(searchUrl("file:///etc", "T", "x").isValid());
}

// Repeated directors blocks merge into one comma list, cast actors and artist names join into
// actor, and missing fields stay null. Only the first movie's large cover is kept: its small cover
// is a file URL, and the second movie's cover has no image extension.
TEST(MovieDBReply, ReadByPath) {
    const QByteArray body =
        "<items><totalResults>2</totalResults><movie><tagChimpID>1</tagChimpID><movieTags><info>"
        "<movieTitle>Ä &amp; B</movieTitle><directors><director>A</director><director>B</director></directors>"
        "<directors><director>C</director></directors><cast><actor>X</actor></cast>"
        "<artist><artistName>Y</artistName></artist></info>"
        "<coverArtLarge>http://h/c/big.JPG?x=1</coverArtLarge><coverArtSmall>file:///etc/passwd.jpg</coverArtSmall>"
        "</movieTags></movie>"
        "<movie><movieTags><info><artist><artistName>Y</artistName></artist></info>"
        "<coverArtLarge>http://h/noext</coverArtLarge></movieTags></movie></items>";
    const ParsedReply p = parseReply(body);
    ASSERT_TRUE(p.readable);
    EXPECT_FALSE(p.empty);
    ASSERT_EQ(p.records.size(), 2);
    EXPECT_EQ(p.records[0].value("movieTitle").toString(), QString::fromUtf8("Ä & B"));
    EXPECT_EQ(p.records[0].value("director").toString(), "A, B, C");
    EXPECT_EQ(p.records[0].value("actor").toString(), "X, Y");
    EXPECT_EQ(p.records[1].value("actor").toString(), "Y");
    EXPECT_TRUE(p.records[1].value("director").isNull());
    ASSERT_EQ(p.covers.size(), 1);  // no file: covers, no cover without an image extension
    EXPECT_EQ(p.covers[0].key, "coverArtLarge");

    // Non-XML and truncated bodies are unreadable. A reply without a title, or with a no-result
    // message, is readable but empty. The nested entity would expand to 60 characters, yet the
    // parsed title must stay at 10 or fewer.
    struct Bad { QByteArray body; bool readable, empty; } bad[] = {
        {"<html><body>Error 500</body></html>", false, false},
        {"garbage", false, false},
        {"<items><totalResults>3</totalResults><movie>", false, false},
        {"<items><movie><movieTags/></movie></items>", true, true},
        {"<items><message><result>none</result></message><totalResults>1</totalResults>" + movieXml("x") + "</items>",
         true, true},
        {"<!DOCTYPE items [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
         "<items><totalResults>1</totalResults>" + movieXml("&b;") + "</items>", true, false},
    };
    for (const auto& b : bad) {
        const ParsedReply r = parseReply(b.body);
        EXPECT_EQ(r.readable, b.readable) << b.body.constData();
        EXPECT_EQ(r.empty, b.empty) << b.body.constData();
        if (r.readable && !r.empty) EXPECT_LE(r.records[0].value("movieTitle").toString().size(), 10);
    }
}

// The percentage is done over total, capped at 100. A zero total gives 100 once anything is done
// and 0 otherwise; for example, 5 of 20 gives 25.
TEST(MovieDBReply, ProgressNeverDividesByZero) {
    EXPECT_EQ(progressPercent(5, 20), 25);
    EXPECT_EQ(progressPercent(1, 0), 100);
    EXPECT_EQ(progressPercent(3, 2), 100);
    EXPECT_EQ(progressPercent(0, 0), 0);
}

class MovieDBNetwork : public ::testing::Test {
protected:
    TempHome home;
    LocalHttpServer server;
    QString cache = home.file("Cache");
    void SetUp() override {
        Search::limits().replyTimeoutMs = 1500;
        Search::limits().coverTimeoutMs = 1500;
    }
    void TearDown() override { Search::limits() = Search::Limits(); }
    QUrl url(const QString& text) { return searchUrl(server.baseUrl().toString(), "T", text); }
};

// Both movies point at the same server file through a path with dot segments. They must still get
// distinct local files under the cache folder, and each of those files must load as an image.
TEST_F(MovieDBNetwork, ResultsWithCoversNamedByUs) {
    const QString cover = server.baseUrl().toString() + "/covers/../../same.png";
    server.setResponse("/ape/search.php",
                       reply(2, movieXml("One", "<coverArtLarge>" + cover + "</coverArtLarge><coverArtSmall>" +
                                                    server.baseUrl().toString() + "/s.png</coverArtSmall>") +
                                    movieXml("Two", "<coverArtLarge>" + cover + "</coverArtLarge>")));
    server.setResponse("/same.png", png());
    server.setResponse("/s.png", png());
    Search s(url("Heist 2004"), cache);
    QSignalSpy done(&s, &Search::finished);
    QSignalSpy progress(&s, &Search::progress);
    s.start();
    ASSERT_TRUE(done.wait(5000));
    EXPECT_FALSE(done.first().at(1).toBool());
    const auto records = done.first().at(0).value<QList<Value>>();
    ASSERT_EQ(records.size(), 2);
    const QString a = records[0].value("coverArtLarge").toString(), b = records[1].value("coverArtLarge").toString();
    EXPECT_NE(a, b);  // equal names on the server never share a file here
    for (const QString& p : {a, b, records[0].value("coverArtSmall").toString()}) {
        EXPECT_TRUE(p.startsWith(cache + "/")) << p.toStdString();
        EXPECT_FALSE(QImage(p).isNull());
    }
    EXPECT_EQ(progress.size(), 2);
    EXPECT_EQ(server.requestLines().first(), "GET /ape/search.php?token=T&type=search&title=heist+2004&totalChapters=X HTTP/1.1");
}

// A 500 status despite an XML body, a reply that never comes, a body cut mid-way and a 9 MB body
// must all finish with the error flag set. So must a Search given an empty URL, within one second.
TEST_F(MovieDBNetwork, FailuresAreErrorsNotEmptyResults) {
    LocalHttpServer::Response html;
    html.status = 500;
    html.body = "<items><totalResults>0</totalResults></items>";
    LocalHttpServer::Response hang;
    hang.hang = true;
    LocalHttpServer::Response cut;
    cut.body = reply(1, movieXml("x"));
    cut.closeMidBody = true;
    LocalHttpServer::Response huge;
    huge.body = QByteArray(9 * 1024 * 1024, 'a');
    for (const auto& r : {html, hang, cut, huge}) {
        server.setResponse("/ape/search.php", r);
        Search s(url("x"), cache);
        QSignalSpy done(&s, &Search::finished);
        s.start();
        ASSERT_TRUE(done.wait(5000));
        EXPECT_TRUE(done.first().at(1).toBool());
    }
    Search offline(QUrl(), cache);
    QSignalSpy done(&offline, &Search::finished);
    offline.start();
    ASSERT_TRUE(done.wait(1000));
    EXPECT_TRUE(done.first().at(1).toBool());
}

// Stopping a hanging request returns with the search no longer running, and no finished signal
// follows in the next 300 ms. Deleting it and then waiting lets any late callback show itself.
TEST_F(MovieDBNetwork, StopAbortsAtOnceAndPublishesNothing) {
    LocalHttpServer::Response hang;
    hang.hang = true;
    server.setResponse("/ape/search.php", hang);
    auto* s = new Search(url("x"), cache);
    QSignalSpy done(s, &Search::finished);
    s->start();
    QTest::qWait(100);
    s->stop();
    EXPECT_FALSE(s->isRunning());
    QTest::qWait(300);
    EXPECT_EQ(done.size(), 0);
    delete s;  // nothing left to call back into it
    QTest::qWait(100);
}

// A cover that does not decode as an image leaves its field null and leaves no file in the cache.
TEST_F(MovieDBNetwork, BadCoversAreLeftOut) {
    server.setResponse("/ape/search.php",
                       reply(1, movieXml("One", "<coverArtLarge>" + server.baseUrl().toString() +
                                                    "/fake.jpg</coverArtLarge>")));
    server.setResponse("/fake.jpg", QByteArray("not a picture"));
    Search s(url("x"), cache);
    QSignalSpy done(&s, &Search::finished);
    s.start();
    ASSERT_TRUE(done.wait(5000));
    const auto records = done.first().at(0).value<QList<Value>>();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records[0].value("coverArtLarge").isNull());
    EXPECT_TRUE(QDir(cache).entryList(QDir::Files).isEmpty());
}

}  // namespace
