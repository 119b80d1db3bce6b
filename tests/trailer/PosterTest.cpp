// The trailer poster without a window: composing in each kind's frame, the settings
// file, the three files of the trailer folder, reading dropped pictures safely, and the
// addresses of the poster searches.
#include "trailer/PosterComposer.h"
#include "trailer/PosterSearch.h"

#include "platform/Plist.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTWebElements.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Makes an ARGB image of one colour; the alpha channel lets the frame tests below tell clear
// pixels from drawn ones.
QImage solid(const QSize& size, const QColor& color) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(color);
    return img;
}

// Top half red, bottom half green: shows whether a picture ends up upside down.
QImage redOverGreen(const QSize& size) {
    // Fills green, then paints red over the top half; with an odd height the extra row stays
    // green, since height / 2 rounds down.
    QImage img = solid(size, Qt::green);
    QPainter(&img).fillRect(QRect(0, 0, size.width(), size.height() / 2), Qt::red);
    return img;
}

// Each channel may differ by up to 12 (JPEG loss and smoothed edges), and the pixel must be nearly
// opaque, so a colour seen through a clear hole of the frame does not count as a match.
bool near(QRgb c, const QColor& want, int tolerance = 12) {
    return std::abs(qRed(c) - want.red()) <= tolerance && std::abs(qGreen(c) - want.green()) <= tolerance &&
           std::abs(qBlue(c) - want.blue()) <= tolerance && qAlpha(c) > 240;
}

// Encodes in memory, so tests can hand PNG bytes to a file under any name, or straight to the byte
// reader.
QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Bitwise CRC starting from all ones and inverted at the end; PNG needs it over each chunk's type
// and data, so hugeDeclaredPng must recompute it after editing the header.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xffffffffu;
    for (char ch : data) {
        crc ^= quint8(ch);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only on a carried bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A real PNG whose header claims 20000 x 20000 pixels.
QByteArray hugeDeclaredPng() {
    // Starts from a valid 4 x 4 PNG: only the header's size is changed, so a reader that judges
    // size from the header alone sees a picture far too large while the pixel data stays small.
    QByteArray bytes = pngBytes(solid(QSize(4, 4), Qt::blue));
    // Signature (8), length (4), "IHDR" (4), then width and height, then the chunk's CRC.
    auto put32 = [&](int at, quint32 v) {
        // Big-endian, as PNG stores integers: i = 0 shifts by 24, so the most significant byte
        // goes first.
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    // The signature (8 bytes), chunk length (4) and "IHDR" (4) end at byte 16, where the width
    // starts; the height follows at 20.
    put32(16, 20000);
    put32(20, 20000);
    // The chunk's type and 13 data bytes span 12 to 28 (17 bytes), so its CRC sits at 29; without
    // it a decoder rejects the file as corrupt instead of as too large.
    put32(29, crc32(bytes.mid(12, 17)));
    return bytes;
}

// ASSERT in a void helper only leaves this function, so a failed open shows as a test failure but
// the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// Checks every kind by index, so a new kind added to the table must ship a frame image with a
// clear hole over its picture area.
TEST(PosterComposerTest, EveryKindHasAFrameWithAHoleExactlyOverItsPictureArea) {
    for (int i = 0; i < kZTPosterTemplateCount; ++i) {
        const QString kind = *ZTPosterNameAtIndex(i);
        SCOPED_TRACE(kind.toStdString());
        const QImage frame = Poster::frameImage(kind);
        ASSERT_FALSE(frame.isNull());
        // The page shows posters at 135 x 193; other shapes would be distorted there.
        EXPECT_NEAR(double(frame.width()) / frame.height(), 135.0 / 193.0, 0.01);
        // The area is asked for at the frame's own height, so the area and the frame share one
        // scale.
        const QRectF area = Poster::pictureArea(kind, frame.height());
        ASSERT_TRUE(QRectF(frame.rect()).contains(area));
        // Clear inside the area (a little in from its edges and round corners) ...
        for (const QPointF& p : {area.center(), area.topLeft() + QPointF(6, 6), area.bottomRight() - QPointF(6, 6)})
            EXPECT_EQ(qAlpha(frame.pixel(p.toPoint())), 0) << p.x() << "," << p.y();
        // ... and drawn around it.
        for (const QPoint& p : {QPoint(frame.width() / 2, int(area.top()) - 3), QPoint(frame.width() / 2, int(area.bottom()) + 4),
                                QPoint(int(area.left()) - 3, int(area.center().y())), QPoint(int(area.right()) + 4, int(area.center().y()))})
            EXPECT_GT(qAlpha(frame.pixel(p)), 200) << p.x() << "," << p.y();
    }
}

// Each row picks a kind, a picture shape and stretch or fit; fillsArea says whether red and green
// reach the area's top and bottom edges.
TEST(PosterComposerTest, PicturesAreStretchedOrFittedIntoTheAreaTheRightWayUp) {
    struct Case {
        const char* kind;
        QSize picture;
        bool stretch;
        bool fillsArea;  // else a band of background above and below
    };
    const Case cases[] = {
        {"GeneralPoster", {100, 50}, true, true},   {"GeneralPoster", {100, 50}, false, false},
        {"BluRayPoster", {30, 20}, false, false},   {"DVDPoster", {279, 415}, false, true},
        {"iTunesFlatPoster", {50, 80}, true, true}, {"HDDVDPoster", {2000, 100}, false, false},
    };
    // The same grey serves as background for every row, so the bands beside a fitted picture can
    // be checked against it.
    const QColor grey = Poster::defaultBackground();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.stretch ? " stretched" : " fitted"));
        const QImage poster = Poster::compose(redOverGreen(c.picture), c.kind, c.stretch, grey);
        // Whatever the picture's size, the poster takes the frame's size.
        ASSERT_EQ(poster.size(), Poster::frameImage(c.kind).size());
        const QRectF area = Poster::pictureArea(c.kind, poster.height());
        // Sampled 4 px inside the area's top and bottom edges, away from the frame's drawn border.
        const QPointF top(area.center().x(), area.top() + 4), bottom(area.center().x(), area.bottom() - 4);
        if (c.fillsArea) {
            EXPECT_TRUE(near(poster.pixel(top.toPoint()), Qt::red));
            EXPECT_TRUE(near(poster.pixel(bottom.toPoint()), Qt::green));
        } else {
            // Centred: background above and below, red over green about the middle.
            EXPECT_TRUE(near(poster.pixel(top.toPoint()), grey));
            EXPECT_TRUE(near(poster.pixel(bottom.toPoint()), grey));
            // The fitted picture's size, computed the same way; e.g. 100 x 50 into an area W wide
            // comes out W x W/2, so bands of background are left above and below.
            const QSizeF fitted = QSizeF(c.picture).scaled(area.size(), Qt::KeepAspectRatio);
            // A quarter of the fitted height above the centre lies in the red half and a quarter
            // below in the green, whatever the band sizes.
            const QPointF quarter(0, fitted.height() / 4);
            EXPECT_TRUE(near(poster.pixel((area.center() - quarter).toPoint()), Qt::red));
            EXPECT_TRUE(near(poster.pixel((area.center() + quarter).toPoint()), Qt::green));
        }
    }
}

// Stretching a 50 x 80 picture makes it as tall as the area, so its corners should be cut to the
// 13 px radius; a fitted wide picture is not.
TEST(PosterComposerTest, RoundArtworkRoundsTheAreaAndOnlyPicturesAsTallAsIt) {
    const QString kind = QStringLiteral("iTunesRoundPoster");
    EXPECT_EQ(Poster::cornerRadius(kind), 13.0);
    EXPECT_EQ(Poster::cornerRadius(QStringLiteral("iTunesFlatPoster")), 0.0);
    const QImage tall = Poster::compose(solid({50, 80}, Qt::blue), kind, true, Poster::defaultBackground());
    const QRectF area = Poster::pictureArea(kind, tall.height());
    // One pixel in from the area's top-left lies outside a 13 px rounded corner, so blue must not
    // show there.
    const QPoint corner = (area.topLeft() + QPointF(1, 1)).toPoint();
    EXPECT_FALSE(near(tall.pixel(corner), Qt::blue)) << "a picture as tall as the area has round corners";
    // 14 px along the top edge is just past the 13 px radius, so the picture shows there.
    EXPECT_TRUE(near(tall.pixel((area.topLeft() + QPointF(14, 2)).toPoint()), Qt::blue));
    // A wide picture is lower than the area: its own corners stay square.
    const QImage wide = Poster::compose(solid({400, 100}, Qt::blue), kind, false, Poster::defaultBackground());
    // A 400 x 100 picture fitted by width is a quarter as high as the area is wide; picCorner is
    // one pixel inside its top-left.
    const double h = area.width() * 100 / 400;
    const QPoint picCorner(int(area.left()) + 1, int(area.center().y() - h / 2) + 1);
    EXPECT_TRUE(near(wide.pixel(picCorner), Qt::blue));
    // The flat artwork keeps square corners even when the picture fills the area.
    const QImage flat = Poster::compose(solid({50, 80}, Qt::blue), QStringLiteral("iTunesFlatPoster"), true, Qt::black);
    const QRectF flatArea = Poster::pictureArea(QStringLiteral("iTunesFlatPoster"), flat.height());
    EXPECT_TRUE(near(flat.pixel((flatArea.topLeft() + QPointF(1, 1)).toPoint()), Qt::blue));
}

// A null picture leaves the area showing only the background colour given, here magenta.
TEST(PosterComposerTest, WithoutAPictureThePosterIsBackgroundAndFrame) {
    const QImage poster = Poster::compose(QImage(), QStringLiteral("DVDPoster"), false, Qt::magenta);
    const QRectF area = Poster::pictureArea(QStringLiteral("DVDPoster"), poster.height());
    EXPECT_TRUE(near(poster.pixel(area.center().toPoint()), Qt::magenta));
}

// First a full round trip through XML, then plists with missing or unusable values, each of which
// must come back with the defaults.
TEST(PosterSettingsTest, TheSettingsFileKeepsEveryValueAndRepairsWhatItCannotUse) {
    Poster::Settings s;
    s.stretch = true;
    s.kind = QStringLiteral("HDDVDPoster");
    s.filters = Value::array({Value("sepia")});
    const Value plist = Poster::settingsToPlist(s);
    // Exactly these four keys, in this order; the stretch flag goes out as a real boolean, not a
    // number or string.
    EXPECT_EQ(plist.keys(), (QStringList{"backgroundColor", "filters", "isStretch", "posterType"}));
    EXPECT_TRUE(plist["isStretch"].isBool());
    // Four components (red, green, blue, alpha) of the default grey, each written with six
    // decimals and joined by "--".
    EXPECT_EQ(plist["backgroundColor"].toString(), "0.109000--0.109000--0.109000--1.000000");
    // Written to XML text and parsed back, so the test covers the file's form, not only the
    // in-memory value.
    const Poster::Settings back = Poster::settingsFromPlist(Plist::parse(Plist::toXml(plist)).value);
    EXPECT_TRUE(back.stretch);
    EXPECT_EQ(back.kind, "HDDVDPoster");
    EXPECT_EQ(back.filters, s.filters);
    EXPECT_EQ(back.background.rgba(), s.background.rgba());

    struct Case {
        Value plist;
        QString kind;
        bool stretch;
        QColor background;
    };
    const QColor grey = Poster::defaultBackground();
    // Rows: no plist at all; a kind not in the list and "yes" as a string in place of a boolean; a
    // number as the kind and a colour of three parts; a fully valid row; a NaN colour part.
    const Case cases[] = {
        {Value(), "GeneralPoster", false, grey},
        {Value::dict({{"posterType", Value("Nonsense")}, {"isStretch", Value("yes")}}), "GeneralPoster", false, grey},
        {Value::dict({{"posterType", Value(3)}, {"backgroundColor", Value("1--0--0")}}), "GeneralPoster", false, grey},
        {Value::dict({{"posterType", Value("DVDPoster")}, {"isStretch", Value(true)}, {"backgroundColor", Value("1--0--0--1")}}),
         "DVDPoster", true, QColor(255, 0, 0)},
        {Value::dict({{"backgroundColor", Value("nan--0--0--1")}}), "GeneralPoster", false, grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plist.debugString().toStdString());
        const Poster::Settings read = Poster::settingsFromPlist(c.plist);
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(read.stretch, c.stretch);
        EXPECT_EQ(read.background.rgba(), c.background.rgba());
        // Filters read back as an array in every row, even when the plist has none.
        EXPECT_TRUE(read.filters.isArray());
    }
    // A kind never goes out unset, whatever the caller holds.
    s.kind.clear();
    // With the kind cleared the plist still says GeneralPoster, the same default the reader falls
    // back to.
    EXPECT_EQ(Poster::settingsToPlist(s)["posterType"].toString(), "GeneralPoster");
}

// Saves twice in a folder that exists, then once with no picture, then in a folder that does not
// exist.
TEST(PosterFilesTest, SavingReplacesThePosterAndTemplateAndNeverRecreatesAMissingFolder) {
    QTemporaryDir dir;
    const Poster::Files files(dir.path());
    Poster::Settings s;
    s.kind = QStringLiteral("BluRayPoster");
    QString error;
    // Written again over the first ones: the newer files replace the older.
    for (const QColor& c : {QColor(Qt::red), QColor(Qt::blue)}) {
        ASSERT_TRUE(files.saveTemplate(solid({40, 60}, c), &error)) << error.toStdString();
        ASSERT_TRUE(files.save(s, Poster::compose(solid({40, 60}, c), s.kind, true, Qt::black), &error)) << error.toStdString();
        QImageReader templ(files.templatePath());
        // QImageReader judges the format from the bytes, so this checks the content is PNG, not
        // just the name.
        EXPECT_EQ(templ.format(), "png") << "the template is PNG data under its .png name";
        EXPECT_TRUE(near(templ.read().pixel(5, 5), c));
        const QImage poster(files.posterPath());
        ASSERT_EQ(poster.size(), Poster::frameImage(s.kind).size());
        EXPECT_TRUE(near(poster.pixel(Poster::pictureArea(s.kind, poster.height()).center().toPoint()), c));
    }
    bool found = false;
    // found tells whether a settings file was there; the kind read back comes from the last save.
    EXPECT_EQ(files.readSettings(&found).kind, "BluRayPoster");
    EXPECT_TRUE(found);
    // Without a picture only the settings are written.
    QFile::remove(files.posterPath());
    ASSERT_TRUE(files.save(s, QImage(), &error));
    EXPECT_FALSE(QFile::exists(files.posterPath()));

    // A subfolder of the temporary folder that was never made.
    const Poster::Files gone(dir.filePath("Trailer"));
    EXPECT_FALSE(gone.save(s, solid({4, 4}, Qt::red), &error));
    EXPECT_FALSE(gone.saveTemplate(solid({4, 4}, Qt::red), &error));
    EXPECT_FALSE(error.isEmpty());
    // Both saves failed with a message, and neither created the folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Trailer")));
}

namespace {
// A flat, uncompressed RGB layered picture file of one colour, as image editors write it.
QByteArray flatLayeredPicture(QSize size, QColor colour, QSize declared = QSize()) {
    // An invalid declared size means the header states the true size; huge.psd passes a larger one
    // over 30 x 20 pixel data.
    if (!declared.isValid()) declared = size;
    QByteArray b("8BPS");
    // Integers go out big-endian; be32 writes its high 16 bits first.
    auto be16 = [&b](int v) { b.append(char((v >> 8) & 0xff)).append(char(v & 0xff)); };
    auto be32 = [&](quint32 v) { be16(int(v >> 16)); be16(int(v & 0xffff)); };
    be16(1);                  // version
    // Six reserved bytes, all zero.
    b.append(QByteArray(6, '\0'));
    be16(3);                  // channels
    // Height is written before width, in that order.
    be32(quint32(declared.height()));
    be32(quint32(declared.width()));
    be16(8);                  // bits per channel
    be16(3);                  // RGB
    be32(0);                  // colour mode data
    be32(0);                  // image resources
    be32(0);                  // layers and masks
    be16(0);                  // raw planes follow
    // Raw planes one channel after another, each width x height bytes: for 30 x 20 that is 600
    // bytes a plane, 1,840 bytes with the 40-byte header.
    for (int channel : {colour.red(), colour.green(), colour.blue()}) b.append(QByteArray(size.width() * size.height(), char(channel)));
    return b;
}
}  // namespace

// Each file stresses one rule: content rather than extension decides the format, the size in a
// header is judged, and non-files such as pipes, folders and missing paths are refused.
TEST(PosterPictureTest, OnlyDecodablePictureFilesOfReasonableSizeAreTaken) {
    QTemporaryDir dir;
    const QImage picture = solid({30, 20}, Qt::red);
    picture.save(dir.filePath("ok.png"));
    picture.save(dir.filePath("photo.JPG"), "JPEG");
    // The explicit length keeps all 26 bytes: a few bytes shaped like a JPEG start, then text.
    writeFile(dir.filePath("broken.jpg"), QByteArray("\xff\xd8\xff\xe0 this is not a picture", 26));
    // Only a signature and version followed by zeros, so the header claims no channels and no
    // size.
    writeFile(dir.filePath("layers.psd"), QByteArray("8BPS\x00\x01", 6) + QByteArray(40, '\0'));
    writeFile(dir.filePath("flat.PSD"), flatLayeredPicture({30, 20}, Qt::red));
    writeFile(dir.filePath("huge.psd"), flatLayeredPicture({30, 20}, Qt::red, {30000, 30000}));
    // Valid PNG bytes under a .txt name: the test expects the reader to refuse them.
    writeFile(dir.filePath("notes.txt"), pngBytes(picture));
    writeFile(dir.filePath("huge.png"), hugeDeclaredPng());
    // A named pipe: opening it for reading would wait for a writer, and the test expects an error
    // returned instead.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("pipe.jpg")).constData(), 0600), 0);
    QDir(dir.path()).mkdir("folder.png");

    const QString unreadable = ZTLocalizedString("PosterPictureUnreadable");
    struct Case {
        const char* file;
        bool ok;
        const char* messageKey;
    };
    const Case cases[] = {
        {"ok.png", true, nullptr},
        {"photo.JPG", true, nullptr},
        {"broken.jpg", false, "PosterPictureUnreadable"},
        {"layers.psd", false, "PosterPictureUnreadable"},
        {"flat.PSD", true, nullptr},
        {"huge.psd", false, "PosterPictureTooLarge"},
        {"notes.txt", false, "PosterPictureUnreadable"},
        {"huge.png", false, "PosterPictureTooLarge"},
        {"pipe.jpg", false, "PosterPictureUnreadable"},
        {"folder.png", false, "PosterPictureUnreadable"},
        {"missing.png", false, "PosterPictureUnreadable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The error for each refused file is the localized message with the file's name filled in.
        const Poster::Picture p = Poster::readPicture(dir.filePath(QLatin1String(c.file)));
        EXPECT_EQ(p.ok(), c.ok) << p.error.toStdString();
        if (c.ok) {
            EXPECT_EQ(p.image.size(), QSize(30, 20));
            // Red throughout (the JPEG within its loss).
            const QColor c = p.image.pixelColor(15, 10);
            EXPECT_GT(c.red(), 240);
            EXPECT_LT(std::max(c.green(), c.blue()), 16);
        } else {
            EXPECT_TRUE(p.image.isNull());
            EXPECT_EQ(p.error, ZTLocalizedString(c.messageKey).arg(QLatin1String(c.file)));
        }
    }
    // The byte overload reads from memory under the name "x"; junk bytes and a null image both
    // fail.
    EXPECT_TRUE(Poster::readPicture(pngBytes(picture), "x").ok());
    EXPECT_FALSE(Poster::readPicture(QByteArray("junk"), "x").ok());
    EXPECT_FALSE(Poster::fromImage(QImage(), "x").ok());
    // Large pictures are composed from a reduced copy.
    EXPECT_EQ(Poster::workingCopy(solid({4000, 2000}, Qt::red)).size(), QSize(Poster::kWorkingSide, Poster::kWorkingSide / 2));
    EXPECT_EQ(Poster::workingCopy(picture).size(), picture.size());
}

class PosterSearchTest : public ::testing::Test {
protected:
    // Clears any host override after each test, so later tests search the hosts of the table
    // again.
    void TearDown() override { PosterSearch::setHosts({}); }
};

// The keyword is form-encoded into each site's fixed address: spaces become +, while &, %, #, +
// and non-ASCII text become percent escapes (é as its two UTF-8 bytes, %C3%A9).
TEST_F(PosterSearchTest, TheKeywordIsPercentEncodedIntoEachSitesAddress) {
    struct Case {
        const char* site;
        const char* keyword;
        const char* url;
    };
    const Case cases[] = {
        {"IMDB", "Blade Runner", "https://www.imdb.com/find?s=all&q=Blade+Runner"},
        {"IMDB", "Tom & Jerry", "https://www.imdb.com/find?s=all&q=Tom+%26+Jerry"},
        {"IMDB", "50% #1 a+b", "https://www.imdb.com/find?s=all&q=50%25+%231+a%2Bb"},
        {"IMDB", "Amélie", "https://www.imdb.com/find?s=all&q=Am%C3%A9lie"},
        {"Amazon", "Up", "https://www.amazon.com/s/ref=nb_ss?url=search-alias%3Ddvd&field-keywords=Up&x=0&y=0"},
        {"IMPAwards", "Up",
         "http://www.impawards.com/googlesearch.html?cx=snbcxuw-snw-7977898960726593%1Di4j4tb7uw6f&cof=FORID%3A9&ie=ISO-8859-1&q=Up&sa=Search"},
        {"MovieGoods", "Up", "https://www.moviegoods.com/search/search.asp?keywords=Up&Go2=%A0"},
        {"MoviePoster", "Up", "https://www.movieposter.com/cgi-bin/mpw/search.pl?acode=7e04b9a1c3d85f26&pl=kb&title=Up"},
        {"MoviePosterShop", "Up",
         "https://www.moviepostershop.com/movie_index.php?keywords=Up&osCsid=0b7a2c9e41f5d38a6e0c17b2f94d5a83&x=0&y=0"},
        {"TheTVDB", "%@ %%", "https://thetvdb.com/?string=%25%40+%25%25&searchseriesid=&tab=listseries&function=Search"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.site) + " " + c.keyword);
        // Compared as the encoded string, so every escape and the order of parameters must match
        // exactly.
        EXPECT_EQ(PosterSearch::searchUrl(c.site, QString::fromUtf8(c.keyword)).toEncoded().toStdString(), c.url);
    }
}

// Results come in the table's order, not the order asked for, and an empty keyword gives no
// addresses.
TEST_F(PosterSearchTest, ChosenSitesAreSearchedInTheirOrderOnTheHostsOfTheTable) {
    const QStringList all = {"TheTVDB", "Amazon", "IMDB", "IMPAwards", "MovieGoods", "MoviePoster", "MoviePosterShop"};
    EXPECT_EQ(PosterSearch::sites().size(), 7);
    EXPECT_TRUE(PosterSearch::searchUrls(QString(), all).isEmpty());
    EXPECT_EQ(PosterSearch::searchUrls("x", all).size(), 7);
    // Asked as TheTVDB, IMDB but returned IMDB first, following the table.
    const QList<QUrl> two = PosterSearch::searchUrls("two words", {"TheTVDB", "IMDB"});
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].host(), "www.imdb.com");
    EXPECT_EQ(two[1].host(), "thetvdb.com");

    // Once hosts are overridden, sites missing from the override or given an unusable host ("not a
    // host") are left out; IMDB's path and query go onto the local host.
    PosterSearch::setHosts({{"IMDB", "http://127.0.0.1:8123"}, {"Amazon", "not a host"}});
    const QList<QUrl> local = PosterSearch::searchUrls("two words", all);
    ASSERT_EQ(local.size(), 1) << "sites without a usable host open nothing";
    EXPECT_EQ(local[0].toEncoded(), "http://127.0.0.1:8123/find?s=all&q=two+words");
}
