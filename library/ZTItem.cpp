/*
 * Every accessor reads or writes one key of mItemDict, the record shared with the library, through
 * a few private helpers. string() and flag() convert whatever is stored, and expandedPath()
 * answers only for string values and expands a leading tilde. setString() always stores a text
 * (null becomes empty), while setStringIfGiven() ignores a null text. The derived folders
 * (chapters, trailer and its parts) are built on projectPath() with appended(), so they stay empty
 * when the record has no project path. The subtitle methods look beside the movie file or in the
 * project folder's store instead of reading the record.
 */
#include "library/ZTItem.h"

#include "subtitles/SubtitleStore.h"
#include "subtitles/ZTSubTitle.h"

#include "library/LibraryFiles.h"
#include "platform/StandardPaths.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// A path below `base`; nothing when there is no base to build on.
QString appended(const QString& base, const char* component) {
    // Returning nothing instead of "/Chapters" keeps a missing base from turning into a path at
    // the file system root, and it chains: with no ProjectPath, trailerPath() is empty, so
    // trailerWebPath() and trailerPosterPath() are empty too.
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + QLatin1String(component);
}
}

ZTItem::ZTItem() : mItemDict(Value::dict()) {}

// A non-dictionary record is replaced by an empty dictionary of the item's own, so the setters
// still have somewhere to write.
ZTItem::ZTItem(const Value& record) : mItemDict(record.isDict() ? record : Value::dict()) {}

void ZTItem::setItemDictionary(const Value& record) {
    // A record is always a dictionary; anything else would make every setter a no-op
    // and lose the user's edits without a word.
    if (record.isDict()) mItemDict = record;
}

QString ZTItem::string(const char* key) const { return mItemDict.value(QLatin1String(key)).toString(); }

QString ZTItem::expandedPath(const char* key) const {
    const Value v = mItemDict.value(QLatin1String(key));
    // Only a stored string counts as a path; a number or date under the key reads as a null
    // QString rather than being converted to text.
    if (!v.isString()) return QString();
    return StandardPaths::expandTilde(v.toString());
}

void ZTItem::setString(const char* key, const QString& s) {
    // Kind A: a null text is stored as "", so after any setter the key exists and holds a string,
    // and setGenre(QString()) leaves Genre as "".
    mItemDict.set(QLatin1String(key), Value(s.isNull() ? QStringLiteral("") : s));
}

void ZTItem::setStringIfGiven(const char* key, const QString& s) {
    // Kind B: a null text leaves the key as it was, but an empty non-null text still overwrites it
    // with "".
    if (!s.isNull()) mItemDict.set(QLatin1String(key), Value(s));
}

bool ZTItem::flag(const char* key) const { return mItemDict.value(QLatin1String(key)).toBool(); }

void ZTItem::setImdbID(const QString& s) { setString("imdbID", s); }
QString ZTItem::imdbID() const { return string("imdbID"); }
void ZTItem::setTagChimpID(const QString& s) { setString("tagChimpID", s); }
QString ZTItem::tagChimpID() const { return string("tagChimpID"); }
void ZTItem::setVideoKind(const QString& s) { setString("VideoKind", s); }
QString ZTItem::videoKind() const { return string("VideoKind"); }
void ZTItem::setRated(const QString& s) { setString("Rated", s); }
QString ZTItem::rated() const { return string("Rated"); }
void ZTItem::setGenre(const QString& s) { setString("Genre", s); }
QString ZTItem::genre() const { return string("Genre"); }
void ZTItem::setStudio(const QString& s) { setString("Studio", s); }
QString ZTItem::studio() const { return string("Studio"); }

void ZTItem::addKeyword(const QString& keyword) {
    const Value stored = mItemDict.value(QStringLiteral("Keywords"));
    // Nothing is added when Keywords is absent or not a string, or when the keyword is empty, so
    // this never creates the key.
    if (!stored.isString() || keyword.isEmpty()) return;
    const QString text = stored.toString();
    const QStringList parts = text.split(QLatin1Char(','));
    // Entries are compared exactly as split, so with "drama, comedy" stored, "comedy" is not found
    // (the entry is " comedy") and is appended again.
    if (parts.contains(keyword)) return;
    // split() always yields at least one part, so first() is defined. An empty stored text gives
    // [""], and "drama" is stored alone rather than as ",drama"; with "drama" stored, adding
    // "comedy" gives "drama,comedy".
    if (parts.first().isEmpty()) mItemDict.set(QStringLiteral("Keywords"), Value(text + keyword));
    else mItemDict.set(QStringLiteral("Keywords"), Value(text + QLatin1Char(',') + keyword));
}

void ZTItem::setKeywords(const QString& s) { setString("Keywords", s); }
QString ZTItem::keywords() const { return string("Keywords"); }

QString ZTItem::currentEncodingName() const { return ZTEncodingNameFromNSStringEncoding(ZTConvertCFEncodingToEncodingName(encodingType())); }
void ZTItem::setEncodingType(const QString& ianaName) { setString("SubtitleEncoding", ianaName); }
QString ZTItem::encodingType() const { return string("SubtitleEncoding"); }
void ZTItem::setLanguage(const QString& s) { setString("SubtitleLang", s); }
QString ZTItem::language() const { return string("SubtitleLang"); }

QString ZTItem::currentLanguage() const {
    const QString lang = language();
    // A missing key and an empty one both read as the localized "NotAssigned" text.
    return lang.isEmpty() ? ZTLocalizedString(QStringLiteral("NotAssigned")) : lang;
}

QStringList ZTItem::availableMarquetideSubtitles() const { return SubtitleStore::languages(projectPath()); }

QString ZTItem::availableSubtitleFiles() const {
    // Without a probe each candidate is checked on disk with QFileInfo, which blocks while the
    // movie's drive is slow to answer.
    return availableSubtitleFiles([](const QString& path) { return QFileInfo(path).isFile(); });
}

QString ZTItem::availableSubtitleFiles(const std::function<bool(const QString& path)>& isFile) const {
    QStringList found;
    // In the supported list's order (smi, SMI, srt, SRT), which is also the order in which
    // playback and the encoding check look for the file: both then use the same one when a
    // movie has several.
    for (const QString& file : ZTSubTitle::filesBesideMovie(moviePath())) {
        const QString ext = QFileInfo(file).suffix();
        // The suffix comparison is case-sensitive, so a movie with both Film.smi and Film.SMI
        // lists "smi, SMI". A suffix already found is never probed again.
        if (!found.contains(ext) && isFile(file)) found << ext;
    }
    // When no candidate exists, the localized "SubtitleNotFound" text is returned in place of an
    // empty list.
    if (found.isEmpty()) return ZTLocalizedString(QStringLiteral("SubtitleNotFound"));
    return found.join(QStringLiteral(", "));
}

void ZTItem::setHasSubtitle(bool b) { mItemDict.set(QStringLiteral("HasCaption"), Value(b)); }
bool ZTItem::hasSubtitle() const { return flag("HasCaption"); }
void ZTItem::setHasArtCover(bool b) { mItemDict.set(QStringLiteral("hasArtCover"), Value(b)); }
bool ZTItem::hasArtCover() const { return flag("hasArtCover"); }
bool ZTItem::isHD() const { return flag("isHD"); }

// The stars are generated from the rounded rating, so a stored 2.5 shows three stars.
QString ZTItem::imageSubtitle() const { return ZTGenerateRating(rating()); }
QString ZTItem::imageTitle() const { return itemName(); }
QString ZTItem::imageRepresentation() const { return thumbPath(); }
QString ZTItem::imageRepresentationType() { return QStringLiteral("ZTImageBrowserPathRepresentationType"); }
QString ZTItem::imageUID() const { return thumbPath(); }

QString ZTItem::chapterPath() const { return appended(projectPath(), "Chapters"); }

void ZTItem::setDocument(const Value& dict) { mItemDict.set(QStringLiteral("Document"), dict); }
Value ZTItem::document() const { return mItemDict.value(QStringLiteral("Document")); }

// The home folder is stored as a tilde, and thumbPath() expands it again against the current home
// folder.
void ZTItem::setThumbPath(const QString& path) { setString("ThumbPath", StandardPaths::abbreviateWithTilde(path)); }
QString ZTItem::thumbPath() const { return expandedPath("ThumbPath"); }

QString ZTItem::timeAsString() const {
    return QStringLiteral("%1 %2").arg(ZTLocalizedString(QStringLiteral("TimeMsg")), durationAsString());
}

QString ZTItem::durationAsLocalizedString() const {
    return QStringLiteral("%1 %2").arg(ZTLocalizedString(QStringLiteral("DurationMsg")), durationAsString());
}

QString ZTItem::durationAsString() const { return ZTConvertSecsToString(duration()); }
// Duration is read as seconds, and durationAsString() formats it with ZTConvertSecsToString.
float ZTItem::duration() const { return mItemDict.value(QStringLiteral("Duration")).toFloat(); }

QString ZTItem::trailerPath() const { return appended(projectPath(), "Trailer"); }

QString ZTItem::trailerWebPath() const { return appended(trailerPath(), "Web"); }

QString ZTItem::trailerScenePath() const { return appended(trailerPath(), "Scenes"); }

QString ZTItem::trailerShotPath() const { return appended(trailerPath(), "Shots"); }

QString ZTItem::trailerPosterPath() const { return appended(trailerPath(), "poster.png"); }

void ZTItem::setMovieTrailer(bool b) {
    mItemDict.set(QStringLiteral("MovieTrailer"), Value(b));
    // Switching the trailer off also deletes the Trailer folder under the project path, not only
    // the flag.
    if (!b) LibraryFiles::removeDirectory(trailerPath());
}

bool ZTItem::isMovieTrailer() const { return flag("MovieTrailer"); }

Value ZTItem::movieLabel() const {
    const Value v = mItemDict.value(QStringLiteral("MovieLabel"));
    // A non-number reads as a null Value, so callers can tell a missing label from a label of 0.
    return v.isNumber() ? v : Value();
}

QString ZTItem::fileSizeAsLocalizedString() const {
    return QStringLiteral("%1 %2").arg(ZTLocalizedString(QStringLiteral("FileSizeMsg")), fileSizeAsString());
}

QString ZTItem::fileSizeAsString() const { return ZTFormattedFileSizeWithBytes(size().toDouble()); }

Value ZTItem::size() const {
    const Value v = mItemDict.value(QStringLiteral("Size"));
    // As with movieLabel(), a missing or non-numeric Size reads as a null Value instead of 0.
    return v.isNumber() ? v : Value();
}

int ZTItem::height() const { return mItemDict.value(QStringLiteral("Height")).toInt(); }
int ZTItem::width() const { return mItemDict.value(QStringLiteral("Width")).toInt(); }
int ZTItem::type() const { return mItemDict.value(QStringLiteral("Type")).toInt(); }

void ZTItem::setDescription(const QString& s) { setStringIfGiven("Description", s); }

// Not const: the first read of a record without Description adds the key as "". A non-string value
// present under the key is left in place but still reads as "".
QString ZTItem::description() {
    // Readers get a text they can edit in place, so the key is made when absent.
    const Value v = mItemDict.value(QStringLiteral("Description"));
    if (v.isNull()) mItemDict.set(QStringLiteral("Description"), Value(QStringLiteral("")));
    return v.isString() ? v.toString() : QStringLiteral("");
}

void ZTItem::setComment(const QString& s) { setStringIfGiven("Comment", s); }
QString ZTItem::comment() const { return string("Comment"); }

void ZTItem::setRating(int stars) { mItemDict.set(QStringLiteral("Rating"), Value(stars)); }

int ZTItem::rating() const {
    // Ratings arrive both as integers and as the inspector's float level; both are
    // read rounded half up.
    const double r = mItemDict.value(QStringLiteral("Rating")).toDouble() + 0.5;
    // A NaN, infinite or huge value reads as 0, because casting a double outside int's range to
    // int is undefined.
    if (!std::isfinite(r) || std::fabs(r) > 1e9) return 0;
    return static_cast<int>(std::trunc(r));
}

void ZTItem::setYear(const QString& s) { setStringIfGiven("Year", s); }
QString ZTItem::year() const { return string("Year"); }
void ZTItem::setEpisodeNumber(const QString& s) { setStringIfGiven("EpisodeNumber", s); }
QString ZTItem::episodeNumber() const { return string("EpisodeNumber"); }
void ZTItem::setEpisodeID(const QString& s) { setStringIfGiven("EpisodeID", s); }
QString ZTItem::episodeID() const { return string("EpisodeID"); }
void ZTItem::setSeasonNumber(const QString& s) { setStringIfGiven("SeasonNumber", s); }
QString ZTItem::seasonNumber() const { return string("SeasonNumber"); }
void ZTItem::setShowTitle(const QString& s) { setStringIfGiven("Show", s); }
QString ZTItem::showTitle() const { return string("Show"); }
void ZTItem::setProducer(const QString& s) { setStringIfGiven("Producer", s); }
QString ZTItem::producer() const { return string("Producer"); }
void ZTItem::setCast(const QString& s) { setStringIfGiven("Artist", s); }
QString ZTItem::cast() const { return string("Artist"); }
void ZTItem::setDirector(const QString& s) { setStringIfGiven("Director", s); }
QString ZTItem::director() const { return string("Director"); }
void ZTItem::setSynopsis(const QString& s) { setStringIfGiven("Synopsis", s); }
QString ZTItem::synopsis() const { return string("Synopsis"); }
void ZTItem::setCopyright(const QString& s) { setStringIfGiven("Copyright", s); }
QString ZTItem::copyright() const { return string("Copyright"); }

QDateTime ZTItem::releasedDate() const { return mItemDict.value(QStringLiteral("ReleasedDate")).toDate(); }

QString ZTItem::movieSizeAsLocalizedString() const {
    return ZTLocalizedString(QStringLiteral("SizeLabel")) + movieSizeAsString();
}

// With Width 1920 and Height 1080 this reads "1920 x 1080"; missing keys read as "0 x 0".
QString ZTItem::movieSizeAsString() const { return QStringLiteral("%1 x %2").arg(width()).arg(height()); }
QString ZTItem::format() const { return string("Format"); }

QString ZTItem::name() const {
    const QString p = moviePath();
    // completeBaseName() drops only the last extension, so "Film.part1.mov" gives "Film.part1".
    return p.isEmpty() ? QString() : QFileInfo(p).completeBaseName();
}

QString ZTItem::projectPath() const { return expandedPath("ProjectPath"); }

QString ZTItem::movieDirectory() const {
    const QString p = moviePath();
    // QFileInfo::path() is the folder that holds the movie file, without a trailing slash.
    return p.isEmpty() ? QString() : QFileInfo(p).path();
}

QString ZTItem::movieFileName() const {
    const QString p = moviePath();
    return p.isEmpty() ? QString() : QFileInfo(p).fileName();
}

QUrl ZTItem::movieURL() const {
    const QString p = moviePath();
    // An empty path gives an invalid QUrl rather than a file URL that points at nothing.
    return p.isEmpty() ? QUrl() : QUrl::fromLocalFile(p);
}

QString ZTItem::moviePath() const { return expandedPath("MoviePath"); }

void ZTItem::setDateModified(const QDateTime& d) { mItemDict.set(QStringLiteral("DateModified"), Value(d)); }
QDateTime ZTItem::dateModified() const { return mItemDict.value(QStringLiteral("DateModified")).toDate(); }
QDateTime ZTItem::dateCreated() const { return mItemDict.value(QStringLiteral("DateCreated")).toDate(); }

// Kind B, like the other metadata setters: a null name leaves the stored Name untouched.
void ZTItem::setItemName(const QString& s) { setStringIfGiven("Name", s); }
QString ZTItem::itemName() const { return string("Name"); }
QString ZTItem::itemPID() const { return string("PID"); }
QString ZTItem::itemID() const { return string("ID"); }
