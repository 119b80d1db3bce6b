/*
 * Writes a JPEG poster into a movie file as its MP4 cover and carries the movie's own metadata
 * over under MP4 item names. The work is done on a hidden copy beside the movie: FFmpeg reads the
 * copy's metadata, TagLib strips the copy's tag and then writes the mapped entries and the cover,
 * and only a saved copy is renamed over the movie. Each failure logs one line to standard error,
 * removes the copy and returns false, leaving the movie as it was.
 */
#include "project/MovieCoverArt.h"

#include "platform/LazyLibraries.h"
#include "platform/LeftoverFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>
#include <system_error>

extern "C" {
#include <libavformat/avformat.h>
}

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

// The container metadata of the movie, in the order FFmpeg lists it; nothing when
// the movie cannot be read.
std::optional<std::vector<std::pair<QString, QString>>> readMetadata(const QString& path) {
    // Returns nothing while the lazily loaded FFmpeg libraries are not ready, which makes the
    // cover step fail too.
    if (!LazyLibraries::ready(LazyLibraries::Set::FFmpeg)) return std::nullopt;
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return std::nullopt;
    std::vector<std::pair<QString, QString>> entries;
    const AVDictionaryEntry* e = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, so the loop walks the whole
    // container dictionary.
    while ((e = av_dict_get(ctx->metadata, "", e, AV_DICT_IGNORE_SUFFIX)))
        entries.emplace_back(QString::fromUtf8(e->key), QString::fromUtf8(e->value));
    avformat_close_input(&ctx);
    return entries;
}

// The string is built from UTF-8 bytes, so metadata outside Latin-1 survives.
TagLib::String tagString(const QString& s) { return TagLib::String(s.toUtf8().constData(), TagLib::String::UTF8); }
}  // namespace

// A key not in the table gives an empty array, which the caller skips.
QByteArray itunesItemForKey(const QString& key) {
    // "\xA9" stands alone before the letters: a hex escape runs on through every hex
    // digit after it, so a single literal "\xA9ART" would be one out-of-range character and "RT".
    static const std::pair<const char*, const char*> table[] = {
        {"com.apple.quicktime.displayname", "\xA9" "nam"}, {"com.apple.quicktime.title", "\xA9" "nam"},
        {"com.apple.quicktime.artist", "\xA9" "ART"},      {"com.apple.quicktime.album", "\xA9" "alb"},
        {"com.apple.quicktime.author", "\xA9" "aut"},      {"com.apple.quicktime.comment", "\xA9" "cmt"},
        {"com.apple.quicktime.copyright", "cprt"},      {"com.apple.quicktime.description", "desc"},
        {"com.apple.quicktime.director", "\xA9" "dir"},    {"com.apple.quicktime.genre", "\xA9" "gen"},
        {"com.apple.quicktime.information", "\xA9" "inf"}, {"com.apple.quicktime.keywords", "keyw"},
        {"com.apple.quicktime.producer", "\xA9" "prd"},    {"com.apple.quicktime.software", "\xA9" "too"},
    };
    for (const auto& [k, item] : table)
        if (key == QLatin1String(k)) return QByteArray(item);
    return {};
}

bool isUsableJPEG(const QByteArray& bytes) {
    // Checks the JPEG start-of-image marker and the first byte of the next marker, then requires a
    // full decode to produce a picture.
    if (bytes.size() < 4 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8 || uchar(bytes[2]) != 0xFF) return false;
    // QBuffer needs a modifiable array, hence the copy.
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
    // The size is checked before readAll, so an oversized file is never read into memory.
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
    // A dot-prefixed name in the movie's own folder that carries the LeftoverFiles temporary
    // marker.
    const QString copyName = QStringLiteral(".%1.%2-cover").arg(movie.fileName(), LeftoverFiles::kTemporaryMarker);
    const std::filesystem::path copy(QFile::encodeName(movie.dir().filePath(copyName)).toStdString());
    std::error_code ec;
    // copy_file without options fails when the target exists, so a copy left by an earlier attempt
    // is removed first; the error of this removal is ignored.
    std::filesystem::remove(copy, ec);
    if (!std::filesystem::copy_file(target, copy, ec)) {
        logSkip(moviePath, QStringLiteral("cannot copy the movie: %1").arg(QString::fromStdString(ec.message())));
        std::filesystem::remove(copy, ec);
        return false;
    }

    // The metadata is read from the copy before strip removes it; if nothing can be read, no cover
    // is written.
    const auto metadata = readMetadata(QString::fromStdString(copy.string()));
    bool saved = false;
    if (metadata) {
        {
            // The exporter's own metadata box goes first: TagLib would keep only
            // what it can read of it.
            TagLib::FileStream stream(copy.c_str());
            TagLib::MP4::File file(&stream, false);
            saved = file.isValid() && file.tag() && file.tag()->strip();
        }
        // The first file object and its stream are gone by here, so the copy is reopened with its
        // stripped tag.
        if (saved) {
            TagLib::FileStream stream(copy.c_str());
            TagLib::MP4::File file(&stream, false);
            saved = file.isValid() && file.tag();
            if (saved) {
                for (const auto& [key, value] : *metadata) {
                    const QByteArray item = itunesItemForKey(key);
                    if (item.isEmpty()) continue;  // the muxer's own entries (brand, encoder)
                    // Item names are raw bytes, so Latin-1 keeps the 0xA9 prefix as a single
                    // character.
                    file.tag()->setItem(TagLib::String(item.constData(), TagLib::String::Latin1),
                                        TagLib::MP4::Item(TagLib::StringList(tagString(value))));
                }
                TagLib::MP4::CoverArtList covers;
                covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG,
                                                    TagLib::ByteVector(bytes.constData(), unsigned(bytes.size()))));
                // The cover list holds only this poster and replaces any earlier covr item.
                file.tag()->setItem("covr", TagLib::MP4::Item(covers));
                saved = file.save();
            }
        }
    }
    if (!saved) {
        logSkip(moviePath, QStringLiteral("the movie cannot be given a cover"));
        std::filesystem::remove(copy, ec);
        return false;
    }
    // The copy sits in the movie's folder, so this rename replaces the movie with the finished
    // copy; if it fails, the movie stays and the copy is removed.
    std::filesystem::rename(copy, target, ec);
    if (ec) {
        logSkip(moviePath, QStringLiteral("cannot replace the movie: %1").arg(QString::fromStdString(ec.message())));
        std::filesystem::remove(copy, ec);
        return false;
    }
    return true;
}

}  // namespace MovieCoverArt
