/*
 * Drives the MovieDB search sheet against a local HTTP server that answers with a two-movie reply
 * and a small JPEG cover. The tests cover keyword cleanup and the request line, the result list
 * and detail fields, the confirmation before results are handed over, cancelling and destroying
 * the sheet, and a stop followed by a new search. A last test checks the result cell's rectangles,
 * line texts and drawing.
 */
#include "library/windows/MovieDBController.h"

#include "tests/support/LocalHttpServer.h"
#include "library/MovieDBSearch.h"
#include "controls/SpecialCells.h"
#include "tests/support/TempHome.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"
#include "controls/ZTMButton.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "library/windows/MovieDBCell.h"
#include "utilities/SettingsKeys.h"

namespace {

// A 40 by 60 blue JPEG; the artwork size check later compares against these dimensions.
QByteArray jpeg() {
    QImage img(40, 60, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG");
    return bytes;
}

class MovieDBSheet : public ::testing::Test {
protected:
    TempHome home;
    LocalHttpServer server;
    // Points the service at the local server with a fixed token and shortens the reply timeout.
    // TearDown restores the limits and clears the confirm hook because both are static and would
    // otherwise carry into later tests.
    void SetUp() override {
        UserDefaults::standard().setString(SettingsKey::ZTMovieDBServiceAddress, server.baseUrl().toString());
        UserDefaults::standard().setString(SettingsKey::ZTMovieDBServiceToken, "TOK");
        MovieDB::Search::limits().replyTimeoutMs = 1500;
        const QString cover = server.baseUrl().toString() + "/c.jpg";
        // The first movie has a title with escaped markup, a path-like ID and a cover on the local
        // server; the second has only a title.
        server.setResponse("/ape/search.php",
                           "<items><totalResults>2</totalResults>"
                           "<movie><tagChimpID>../../x</tagChimpID><imdbID>tt1</imdbID><movieTags><info>"
                           "<movieTitle>&lt;b&gt;Heist&lt;/b&gt;</movieTitle><releaseDate>2004-05-06</releaseDate>"
                           "<genre>Crime</genre><directors><director>D</director></directors></info>"
                           "<coverArtLarge>" + cover.toUtf8() + "</coverArtLarge></movieTags></movie>"
                           "<movie><movieTags><info><movieTitle>Other</movieTitle></info></movieTags></movie></items>");
        server.setResponse("/c.jpg", jpeg());
    }
    void TearDown() override {
        MovieDB::Search::limits() = MovieDB::Search::Limits();
        MovieDBController::confirmHook() = nullptr;
    }
    static bool waitIdle(MovieDBController& c) {
        return QTest::qWaitFor([&] { return !c.isSearching(); }, 5000);
    }
};

TEST_F(MovieDBSheet, SearchShowsResultsAndOkHandsOverTheConfirmedChoice) {
    MovieDBController sheet;
    sheet.setSearchKeyword("Heist.2004.DVDRip.XviD");
    // The scene tags after the year are dropped, leaving a trailing space, which the request line
    // shows lowercased and encoded as a plus.
    EXPECT_EQ(sheet.searchField()->text(), "Heist 2004 ");
    sheet.searchAction();
    EXPECT_TRUE(sheet.isSearching());
    EXPECT_TRUE(sheet.cancelButton()->isEnabled());  // a search never traps the user
    ASSERT_TRUE(waitIdle(sheet));
    ASSERT_EQ(sheet.movieArray().size(), 2);
    EXPECT_EQ(server.requestLines().first(),
              "GET /ape/search.php?token=TOK&type=search&title=heist+2004+&totalChapters=X HTTP/1.1");
    EXPECT_EQ(sheet.countField()->text(), ZTLocalizedString("TotalCount").arg(2));
    // OK stays disabled until a result row becomes current.
    EXPECT_FALSE(sheet.okButton()->isEnabled());

    sheet.movieTableView()->setCurrentIndex(sheet.movieTableView()->model()->index(0, 0));
    EXPECT_TRUE(sheet.okButton()->isEnabled());
    // The unescaped markup is shown as literal text, not rendered.
    EXPECT_EQ(sheet.detailField("movieTitle")->text(), "<b>Heist</b>");
    EXPECT_EQ(sheet.detailField("movieTitle")->textFormat(), Qt::PlainText);
    EXPECT_EQ(sheet.artworkImage().size(), QSize(40, 60));

    // Refused once: nothing is kept for a later Cancel; confirmed: the result goes over.
    MovieDBController::confirmHook() = [] { return false; };
    // Code 1 takes the OK path, gated by the confirm hook. The handed-over result maps movieTitle
    // to title, parses releaseDate into a date, keeps the ID as given, and places the cover in the
    // default temp folder.
    sheet.closeControllerAction(1);
    EXPECT_EQ(sheet.metaDictionary().size(), 0u);
    MovieDBController::confirmHook() = [] { return true; };
    sheet.closeControllerAction(1);
    const Value d = sheet.metaDictionary();
    EXPECT_EQ(d.value("title").toString(), "<b>Heist</b>");
    EXPECT_EQ(d.value("director").toString(), "D");
    EXPECT_EQ(d.value("releasedDate").toDate().date(), QDate(2004, 5, 6));
    EXPECT_EQ(d.value("tagChimpID").toString(), "../../x");
    const QString artwork = d.value("artwork").toString();
    EXPECT_EQ(QFileInfo(artwork).absolutePath(), QDir(ZTDefaultTempFolder()).absolutePath());
    EXPECT_FALSE(QImage(artwork).isNull());
}

TEST_F(MovieDBSheet, CancelAndDestructionLeaveNothingBehind) {
    // The search never gets an answer, so closing with code 0 must end it. Deleting the sheet
    // afterwards empties the image cache, including a file placed there after the cancel.
    LocalHttpServer::Response hang;
    hang.hang = true;
    server.setResponse("/ape/search.php", hang);
    auto* sheet = new MovieDBController;
    sheet->setSearchKeyword("x");
    sheet->searchAction();
    ASSERT_TRUE(sheet->isSearching());
    sheet->closeControllerAction(0);
    EXPECT_FALSE(sheet->isSearching());
    EXPECT_EQ(sheet->metaDictionary().size(), 0u);
    QDir().mkpath(ZTDefaultImageCacheFolder());
    QFile f(ZTDefaultImageCacheFolder() + "/left.jpg");
    f.open(QIODevice::WriteOnly);
    f.close();
    delete sheet;
    EXPECT_TRUE(QDir(ZTDefaultImageCacheFolder()).entryList(QDir::Files).isEmpty());
}

// After the stop, the second search's two results stay at two through a further 200 ms wait, so
// nothing from the first search arrives late.
TEST_F(MovieDBSheet, StopThenSearchPublishesOnlyTheNewSearch) {
    MovieDBController sheet;
    sheet.setSearchKeyword("first");
    sheet.searchAction();
    sheet.stopSearchAction();
    EXPECT_FALSE(sheet.isSearching());
    sheet.searchField()->setText("second");
    sheet.searchAction();
    ASSERT_TRUE(waitIdle(sheet));
    EXPECT_EQ(sheet.movieArray().size(), 2);
    QTest::qWait(200);
    EXPECT_EQ(sheet.movieArray().size(), 2);
}

// The frame is 200 by 74 at (10,20). The title is inset by 2 with a height of 74*0.35-10, about
// 15.9. The certification line sits at y 66 and is 12 high. The overview starts 4 below the top of
// the bottom quarter, at 79.5.
TEST(MovieDBCellTest, LinesAndRectangles) {
    const QRectF r(10, 20, 200, 74);
    EXPECT_EQ(MovieDBCell::titleInRect(r), QRectF(12, 22, 196, 74 * 0.35 - 10));
    EXPECT_EQ(MovieDBCell::certiInRect(r), QRectF(12, 66, 196, 12));
    EXPECT_EQ(MovieDBCell::overviewInRect(r).y(), 20 + (74 - 74 * 0.25) + 4);
    const QStringList lines = MovieDBCell::lineTexts(Value::dict({{"genre", Value("Crime")}, {"releaseDate", Value("")}}));
    EXPECT_EQ(lines[1], ZTLocalizedString("MovieDBReleaseDate") + ZTLocalizedString("N/A"));
    EXPECT_EQ(lines[2], ZTLocalizedString("GenreMsg") + "Crime");
    EXPECT_EQ(lines[3], ZTLocalizedString("MovieDBRated") + ZTLocalizedString("N/A"));
    MovieDBCell cell;
    // Without an image the frame is null; a 70 by 50 thumbnail with a border sits at (13,32).
    EXPECT_TRUE(cell.imageFrameForCellFrame(r).isNull());
    QImage thumb(70, 50, QImage::Format_RGB32);
    thumb.fill(Qt::red);
    cell.setImage(thumb);
    cell.setImageBorder(true);
    EXPECT_EQ(cell.imageFrameForCellFrame(r), QRectF(13, 32, 70, 50));
    QImage canvas(300, 120, QImage::Format_RGB32);
    canvas.fill(Qt::green);
    {
        QPainter p(&canvas);
        cell.drawWithFrame(p, r, Value::dict({{"movieTitle", Value("T")}}), 300);
    }
    // A pixel inside the cover must be red, and one on the separator must be the gray drawn at
    // 0.451.
    EXPECT_EQ(QColor(canvas.pixel(40, 55)), QColor(Qt::red));                      // the cover
    EXPECT_EQ(canvas.pixel(250, 93), QColor::fromRgbF(0.451f, 0.451f, 0.451f).rgb());  // the separator
}

}  // namespace
