#include "MovieCoverArt.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <mp4coverart.h>
#include <mp4file.h>
#include <mp4item.h>
#include <mp4tag.h>
#include <tfilestream.h>

namespace MovieCoverArt {

namespace {
// A poster is a few hundred kilobytes; anything far larger is not one.
constexpr qint64 kMaxCoverBytes = 16 * 1024 * 1024;

void logSkip(const QString& movie, const QString& why) {
    std::fprintf(stderr, "Marquetide: no cover art for %s: %s\n", qPrintable(movie), qPrintable(why));
}
}  // namespace

bool isUsableJPEG(const QByteArray& bytes) {
    if (bytes.size() < 4 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8 || uchar(bytes[2]) != 0xFF) return false;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    return !reader.read().isNull();
}

bool addMovieJPEGArtworkMetaData(const QString& moviePath, const QString& jpegPath) {
    QFile jpeg(jpegPath);
    if (!QFileInfo(jpegPath).isFile() || !jpeg.open(QIODevice::ReadOnly)) {
        logSkip(moviePath, QStringLiteral("the poster %1 cannot be read").arg(jpegPath));
        return false;
    }
    if (jpeg.size() > kMaxCoverBytes) {
        logSkip(moviePath, QStringLiteral("the poster %1 is too big").arg(jpegPath));
        return false;
    }
    const QByteArray bytes = jpeg.readAll();
    if (!isUsableJPEG(bytes)) {
        logSkip(moviePath, QStringLiteral("the poster %1 is not a JPEG picture").arg(jpegPath));
        return false;
    }

    const QFileInfo movie(moviePath);
    if (!movie.isFile()) {
        logSkip(moviePath, QStringLiteral("the movie is not there"));
        return false;
    }
    const std::filesystem::path target(QFile::encodeName(moviePath).toStdString());
    const std::filesystem::path copy(
        QFile::encodeName(movie.dir().filePath(QStringLiteral(".%1.cover").arg(movie.fileName()))).toStdString());
    std::error_code ec;
    std::filesystem::remove(copy, ec);
    if (!std::filesystem::copy_file(target, copy, ec)) {
        logSkip(moviePath, QStringLiteral("cannot copy the movie: %1").arg(QString::fromStdString(ec.message())));
        std::filesystem::remove(copy, ec);
        return false;
    }

    bool saved = false;
    {
        TagLib::FileStream stream(copy.c_str());
        TagLib::MP4::File file(&stream, false);
        if (file.isValid() && file.tag()) {
            TagLib::MP4::CoverArtList covers;
            covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG,
                                                TagLib::ByteVector(bytes.constData(), unsigned(bytes.size()))));
            file.tag()->setItem("covr", TagLib::MP4::Item(covers));
            saved = file.save();
        }
    }
    if (!saved) {
        logSkip(moviePath, QStringLiteral("the movie cannot be given a cover"));
        std::filesystem::remove(copy, ec);
        return false;
    }
    std::filesystem::rename(copy, target, ec);
    if (ec) {
        logSkip(moviePath, QStringLiteral("cannot replace the movie: %1").arg(QString::fromStdString(ec.message())));
        std::filesystem::remove(copy, ec);
        return false;
    }
    return true;
}

}  // namespace MovieCoverArt
