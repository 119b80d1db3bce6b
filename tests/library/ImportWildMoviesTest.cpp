// Importing movies as they come from phones, broadcasts and streams: the record holds
// the size the picture is seen at and the length the packets span, the thumbnail is
// upright and a real frame of the movie.
#include "tests/library/ImportTestSupport.h"

#include "library/ImportMovie.h"
#include "tests/support/WildMovieFixtures.h"
#include "tests/support/MainThreadCheck.h"

#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

namespace {

// The movie's first picture as the ffmpeg tool shows it (rotation applied).
QImage firstPicture(const QString& path) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("first.png"));
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                       QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-y"), out});
    p.waitForFinished(60000);
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

double difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 255.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < x.height(); ++y)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, y), q = b.pixel(c, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

}  // namespace

TEST_F(ImportTest, WildMoviesImportUprightWithTheirLength) {
    start({node("P", 0, "Project")});
    const ImportMovie::Target target = ImportMovie::targetForNode(QStringLiteral("P"), NodeType::Project);
    const struct {
        QString path;
        int width, height;
        double seconds;
    } cases[] = {
        {WildMovieFixtures::rotated(90), 240, 320, 3.0},
        {WildMovieFixtures::rotated(180), 320, 240, 3.0},
        {WildMovieFixtures::hevcTs(), 320, 240, 4.0},
        {WildMovieFixtures::h264Joined(), 320, 240, 3.0},
        {WildMovieFixtures::fragmentedPlaceholder(), 320, 240, 4.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const ImportMovie::Result r = MainThreadCheck::directly([&] { return ImportMovie::importFile(c.path, target); });
        ASSERT_TRUE(r.imported()) << r.error.toStdString();
        EXPECT_EQ(r.record["Width"].toInt(), c.width);
        EXPECT_EQ(r.record["Height"].toInt(), c.height);
        EXPECT_NEAR(r.record["Duration"].toDouble(), c.seconds, 1.0);
        // Taken a tenth into the movie, before its second key frame: the first picture.
        const QString thumbPath = StandardPaths::expandTilde(r.record["ThumbPath"].toString());
        const QImage thumb = QImageReader(thumbPath).read();
        ASSERT_EQ(thumb.size(), QSize(c.width, c.height));
        if (c.path != WildMovieFixtures::h264Joined()) {  // (its first pictures are not whole)
            EXPECT_LT(difference(thumb, firstPicture(c.path)), 4.0);
        }
    }
}
