/*
 * Turns one movie file on disk into a library record. importFile opens the file, rejects folders,
 * unopenable files and files without video, then decodes a thumbnail and encodes it as JPEG. Next
 * it creates a project folder named after a fresh identifier under the target node's folder and
 * writes the JPEG there. movieRecord assembles the record from movieFacts and the movie's
 * metadata. targetForNode prepares the per-node values that every file of an import shares.
 * discard deletes the folder of a result that was imported, and quit checks sit between the costly
 * picture steps.
 */
#include "library/ImportMovie.h"

#include "platform/AtomicFile.h"
#include "library/BrowserDataSource.h"
#include "platform/media/MediaFile.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"
#include "platform/Workers.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTImageExtension.h"
#include "utilities/ZTMovieFunctions.h"
#include "utilities/SettingsKeys.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <climits>
#include <cmath>

namespace {

// The metadata items copied into the record when present, in the order they are read.
const std::pair<const char*, const char*> kMetadataKeys[] = {
    {"Artist", "arts"}, {"Album", "albm"},       {"Author", "auth"},   {"Comment", "cmmt"},
    {"Copyright", "cprt"}, {"Description", "desc"}, {"Director", "dtor"}, {"Genre", "genr"},
    {"Information", "info"}};

// The user's words for why a file could not be opened as a movie.
QString openFailure(MediaError failure, const QString& name) {
    // Every failure not named here, including any MediaError added later, is reported with the
    // not-a-movie wording.
    switch (failure) {
    case MediaError::NotFound: return ZTLocalizedString("ImportErrNotFound").arg(name);
    case MediaError::IsFolder: return ZTLocalizedString("ImportErrIsFolder").arg(name);
    case MediaError::Unreadable: return ZTLocalizedString("ImportErrUnreadable").arg(name);
    case MediaError::Empty: return ZTLocalizedString("ImportErrEmpty").arg(name);
    default: return ZTLocalizedString("ImportErrNotAMovie").arg(name);
    }
}

// The quit waits for the import's threads: the picture's decoding and encoding are left
// undone once it has begun (the image formats go with the application object).
bool stoppedForQuit(ImportMovie::Result& result, const QString& name) {
    // Fills the error and returns true only once quitting has begun. Callers then return the
    // result with no record.
    if (!Workers::quitHasBegun()) return false;
    result.error = ZTLocalizedString("ImportErrQuitting").arg(name);
    return true;
}

}  // namespace

// Only the last path component is named: "/Volumes/A/Clips" gives "Clips".
QString ImportMovie::noMoviesIn(const QString& folder) {
    return ZTLocalizedString("ImportErrNoMoviesInFolder").arg(QDir(folder).dirName());
}

ImportMovie::Target ImportMovie::targetForNode(const QString& nodeID, NodeType nodeType) {
    Target t;
    t.nodeID = nodeID;
    t.nodeType = nodeType;
    // The node folder is the archive data path plus the node ID, for example "<archive>/N1". The
    // ID is not checked here.
    t.nodeFolder = ZTArchiveDataPath() + QLatin1Char('/') + nodeID;
    // The setting is read once, when the target is built, and every record made from this target
    // gets that value.
    t.subtitleEncoding = UserDefaults::standard().objectForKey(SettingsKey::ZTSUBTITLEENCODING);
    return t;
}

Value ImportMovie::movieFacts(const MediaFile& movie) {
    const QSizeF size = movie.naturalSize();
    const MediaTime duration = movie.duration();
    // The duration is packed as timeValue and timeScale under the attribute keys that
    // convertTimeValueToFloat reads.
    const Value attributes = Value::dict(
        {{QStringLiteral("QTMovieHasDurationAttribute"), Value(movie.hasDuration())},
         {QStringLiteral("QTMovieDurationAttribute"),
          Value::dict({{QStringLiteral("timeValue"), Value(static_cast<long long>(duration.value))},
                       {QStringLiteral("timeScale"), Value(duration.scale)}})}});
    // A damaged header may claim any size; what does not fit the stored integer is not a picture.
    const auto side = [](double v) { return v > 0 && v < double(INT_MAX) ? static_cast<int>(std::trunc(v)) : 0; };
    // side truncates towards zero, so 1920.7 gives 1920. Zero, negative values, NaN and anything
    // at or above INT_MAX all give 0.
    return Value::dict({{QStringLiteral("Width"), Value(side(size.width()))},
                        {QStringLiteral("Height"), Value(side(size.height()))},
                        {QStringLiteral("Size"), Value(static_cast<long long>(movie.dataSize()))},
                        {QStringLiteral("Duration"), Value(BrowserDataSource::convertTimeValueToFloat(attributes))},
                        {QStringLiteral("Format"), Value(movie.formatString())}});
}

Value ImportMovie::movieRecord(const MediaFile& movie, const QString& movieID, const Target& target) {
    // With nodeFolder "<archive>/N1" and movieID "M1", the project is "<archive>/N1/M1.mqprj" and
    // the thumbnail is "<archive>/N1/M1.mqprj/M1.jpg".
    const QString projectPath = target.nodeFolder + QStringLiteral("/%1.mqprj").arg(movieID);
    const QString thumbPath = projectPath + QStringLiteral("/%1.jpg").arg(movieID);
    // The movie path is made absolute before it is abbreviated, so a relative path still gives a
    // usable stored location.
    const QString moviePath = StandardPaths::abbreviateWithTilde(QFileInfo(movie.path()).absoluteFilePath());
    const QSizeF size = movie.naturalSize();
    const Value facts = movieFacts(movie);
    const QDateTime now = QDateTime::currentDateTimeUtc();

    Value record = Value::dict();
    record.set(QStringLiteral("ID"), Value(movieID));
    record.set(QStringLiteral("PID"), Value(target.nodeID));
    record.set(QStringLiteral("DateCreated"), Value(now));
    record.set(QStringLiteral("DateModified"), Value(now));
    record.set(QStringLiteral("MoviePath"), Value(moviePath));
    record.set(QStringLiteral("Rating"), Value(0));
    // The record's Type comes from the target node, not from anything in the movie.
    record.set(QStringLiteral("Type"), nodeTypeValue(target.nodeType));
    record.set(QStringLiteral("Width"), facts.value(QStringLiteral("Width")));
    record.set(QStringLiteral("Height"), facts.value(QStringLiteral("Height")));
    record.set(QStringLiteral("Size"), facts.value(QStringLiteral("Size")));
    record.set(QStringLiteral("Duration"), facts.value(QStringLiteral("Duration")));
    record.set(QStringLiteral("ThumbPath"), Value(StandardPaths::abbreviateWithTilde(thumbPath)));
    record.set(QStringLiteral("ProjectPath"), Value(StandardPaths::abbreviateWithTilde(projectPath)));
    record.set(QStringLiteral("Document"), Value::dict());
    record.set(QStringLiteral("HasCaption"), Value(false));
    record.set(QStringLiteral("SubtitleLang"), Value(QStringLiteral("")));
    record.set(QStringLiteral("SubtitleEncoding"), target.subtitleEncoding);
    record.set(QStringLiteral("LastPlayedFrame"), Value(static_cast<long long>(0)));
    record.set(QStringLiteral("Format"), facts.value(QStringLiteral("Format")));
    record.set(QStringLiteral("MovieLabel"), Value(-1));
    record.set(QStringLiteral("MovieTrailer"), Value(false));
    // isHD tests the raw natural width, not the truncated Width: 1279.9 is false and 1280 is true.
    record.set(QStringLiteral("isHD"), Value(size.width() >= 1280.0));

    // Falls back to the file name without its last extension: "trip.final.mov" gives "trip.final".
    const std::optional<QString> name = ZTReadMetadataInMovie(movie, QStringLiteral("name"));
    record.set(QStringLiteral("Name"),
               Value(name && !name->isEmpty() ? *name : QFileInfo(moviePath).completeBaseName()));
    // Metadata items that are absent or empty leave their key out of the record, whereas Keywords
    // below is always set, to an empty string if need be.
    for (const auto& [recordKey, item] : kMetadataKeys) {
        const std::optional<QString> text = ZTReadMetadataInMovie(movie, QLatin1String(item));
        if (text && !text->isEmpty()) record.set(QLatin1String(recordKey), Value(*text));
    }
    const std::optional<QString> keywords = ZTReadMetadataInMovie(movie, QStringLiteral("keyw"));
    record.set(QStringLiteral("Keywords"), Value(keywords && !keywords->isEmpty() ? *keywords : QStringLiteral("")));
    const std::optional<QString> producer = ZTReadMetadataInMovie(movie, QStringLiteral("prod"));
    if (producer && !producer->isEmpty()) record.set(QStringLiteral("Producer"), Value(*producer));
    return record;
}

// The steps run from cheapest to costliest: folder check, open, video check, decode, encode, then
// the disk writes. result.record is set only at the very end, so every early return leaves it
// default-constructed.
ImportMovie::Result ImportMovie::importFile(const QString& path, const Target& target, int decoderThreads) {
    Result result;
    result.path = path;
    const QString name = QFileInfo(path).fileName();

    // A folder reaching this point gets the no-movies-in-folder message instead of being opened.
    if (QFileInfo(path).isDir()) {
        result.error = noMoviesIn(path);
        return result;
    }
    MediaError failure = MediaError::None;
    // open reports why it failed through failure, which openFailure turns into the message.
    const std::unique_ptr<MediaFile> movie = MediaFile::open(path, nullptr, &failure);
    if (!movie) {
        result.error = openFailure(failure, name);
        return result;
    }
    // A file with sound only opens fine but is refused here.
    if (!movie->hasVideo()) {
        result.error = ZTLocalizedString("ImportErrNoPicture").arg(name);
        return result;
    }

    if (stoppedForQuit(result, name)) return result;
    // The picture comes first: a movie whose frames cannot be decoded is damaged, and
    // an entry that can neither show a thumbnail nor play helps nobody.
    const QImage thumbnail = ZTImageExtension::movieThumbnail(path, QSizeF(), decoderThreads);
    if (thumbnail.isNull()) {
        result.error = ZTLocalizedString("ImportErrUndecodable").arg(name);
        return result;
    }
    if (stoppedForQuit(result, name)) return result;
    // The thumbnail is stored as JPEG at quality 0.9.
    const QByteArray jpeg = ZTImageExtension::representationForFileType(thumbnail, ZTImageExtension::JPEG, 0.9);
    if (jpeg.isEmpty()) {
        result.error = ZTLocalizedString("ImportErrThumbnail").arg(name);
        return result;
    }

    const QString movieID = ZTUUID();
    Value record = movieRecord(*movie, movieID, target);
    // The record stores tilde-abbreviated paths, so they are expanded again before the folder and
    // file are written.
    const QString projectPath = StandardPaths::expandTilde(record.value(QStringLiteral("ProjectPath")).toString());
    const QString thumbPath = StandardPaths::expandTilde(record.value(QStringLiteral("ThumbPath")).toString());
    // The identifier is new, so the project folder is too: whatever goes wrong below,
    // removing it takes nothing that was there before.
    if (!QDir().mkpath(projectPath)) {
        result.error = ZTLocalizedString("ImportErrProjectFolder").arg(name, QDir::toNativeSeparators(target.nodeFolder));
        return result;
    }
    QString writeError;
    if (!AtomicFile::write(thumbPath, jpeg, &writeError)) {
        // The folder made just above is removed again, so a failed thumbnail write leaves no empty
        // project behind.
        QDir(projectPath).removeRecursively();
        result.error = ZTLocalizedString("ImportErrThumbnailSave").arg(name, writeError);
        return result;
    }
    result.record = record;
    return result;
}

void ImportMovie::discard(const Result& result) {
    // Results that carry no record own no folder, so there is nothing to delete.
    if (!result.imported()) return;
    const QString projectPath = StandardPaths::expandTilde(result.record.value(QStringLiteral("ProjectPath")).toString());
    // Only ever a folder named after the record's own identifier, made by importFile.
    const QString id = result.record.value(QStringLiteral("ID")).toString();
    // A record with an empty ID, or whose ProjectPath ends in anything other than "<ID>.mqprj", is
    // left alone. Such a path could point at a folder that importFile did not create.
    if (!id.isEmpty() && QFileInfo(projectPath).fileName() == id + QStringLiteral(".mqprj"))
        QDir(projectPath).removeRecursively();
}
