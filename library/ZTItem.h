#pragma once
// One movie of the library, seen through its record in the library's MasterList.
//
// The item holds the record itself (a shared dictionary handle), never a copy: every
// setter writes straight into the library in memory, and the library's next save
// carries the change to disk. A record that is later dropped from the library stays
// alive for as long as an item holds it, so a handle never dangles.
//
// Getters never fail: a missing key, or a value of the wrong type, reads as nothing
// (a null QString, an invalid date, a null Value), NO, 0 or 0.0.

#include "platform/Value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class ZTItem {
public:
    ZTItem();  // an empty record of its own, image version 1
    explicit ZTItem(const Value& record);

    // The record: shared with the library, so callers may read or write keys directly.
    void setItemDictionary(const Value& record);
    Value itemDict() const { return mItemDict; }

    // Online lookup identifiers.
    void setImdbID(const QString& s);
    QString imdbID() const;
    void setTagChimpID(const QString& s);
    QString tagChimpID() const;

    void setVideoKind(const QString& s);
    QString videoKind() const;
    void setRated(const QString& s);
    QString rated() const;
    void setGenre(const QString& s);
    QString genre() const;
    void setStudio(const QString& s);
    QString studio() const;

    // Keywords: one comma-separated string; addKeyword appends one when it is new.
    void addKeyword(const QString& keyword);
    void setKeywords(const QString& s);
    QString keywords() const;

    // Subtitles of the movie.
    QString currentEncodingName() const;  // display name of SubtitleEncoding
    void setEncodingType(const QString& ianaName);
    QString encodingType() const;
    void setLanguage(const QString& s);
    QString currentLanguage() const;  // the language, or the "NotAssigned" text
    QString language() const;
    QStringList availableMarquetideSubtitles() const;  // languages with a store in the project folder
    // The subtitle types beside the movie file ("smi, SRT"), or the text for none. The first
    // form asks the movie's drive (not on the main thread: a drive that stopped answering
    // holds the caller); the second takes the answers it gave a worker (PathPresence) for
    // ZTSubTitle::filesBesideMovie.
    QString availableSubtitleFiles() const;
    QString availableSubtitleFiles(const std::function<bool(const QString& path)>& isFile) const;
    void setHasSubtitle(bool b);
    bool hasSubtitle() const;

    void setHasArtCover(bool b);
    bool hasArtCover() const;
    bool isHD() const;

    // What the image browsers show.
    QString imageSubtitle() const;  // the rating as stars
    QString imageTitle() const;     // the display title
    void setImageVersion(unsigned v) { mImageVersion = v; }
    unsigned imageVersion() const { return mImageVersion; }
    QString imageRepresentation() const;  // the thumbnail path
    static QString imageRepresentationType();  // the representation is a file path
    QString imageUID() const;             // the thumbnail path

    QString chapterPath() const;

    void setDocument(const Value& dict);
    Value document() const;

    void setThumbPath(const QString& path);  // stored with a tilde for the home folder
    QString thumbPath() const;               // tilde expanded

    QString timeAsString() const;
    QString durationAsLocalizedString() const;
    QString durationAsString() const;
    float duration() const;

    // The movie's trailer-page project folder and its parts.
    QString trailerWebPath() const;
    QString trailerScenePath() const;
    QString trailerShotPath() const;
    QString trailerPosterPath() const;
    QString trailerPath() const;
    // NO also discards the Trailer folder (only one inside the library's data folder).
    void setMovieTrailer(bool b);
    bool isMovieTrailer() const;

    Value movieLabel() const;  // the number, null when absent

    QString fileSizeAsLocalizedString() const;
    QString fileSizeAsString() const;
    Value size() const;  // the number, null when absent

    int height() const;
    int width() const;
    int type() const;

    // Kind B setters (a null QString changes nothing); description() never answers nothing.
    void setDescription(const QString& s);
    QString description();
    void setComment(const QString& s);
    QString comment() const;

    void setRating(int stars);
    int rating() const;  // rounded: 2.5 reads as 3

    void setYear(const QString& s);
    QString year() const;
    void setEpisodeNumber(const QString& s);
    QString episodeNumber() const;
    void setEpisodeID(const QString& s);
    QString episodeID() const;
    void setSeasonNumber(const QString& s);
    QString seasonNumber() const;
    void setShowTitle(const QString& s);
    QString showTitle() const;
    void setProducer(const QString& s);
    QString producer() const;
    void setCast(const QString& s);
    QString cast() const;
    void setDirector(const QString& s);
    QString director() const;
    void setSynopsis(const QString& s);
    QString synopsis() const;
    void setCopyright(const QString& s);
    QString copyright() const;

    QDateTime releasedDate() const;

    QString movieSizeAsLocalizedString() const;
    QString movieSizeAsString() const;
    QString format() const;

    // The movie file.
    QString name() const;  // file name without its last extension (not the display title)
    QString projectPath() const;
    QString movieDirectory() const;
    QString movieFileName() const;
    QUrl movieURL() const;
    QString moviePath() const;

    void setDateModified(const QDateTime& d);
    QDateTime dateModified() const;
    QDateTime dateCreated() const;

    void setItemName(const QString& s);  // kind B
    QString itemName() const;
    QString itemPID() const;
    QString itemID() const;

private:
    QString string(const char* key) const;
    QString expandedPath(const char* key) const;
    void setString(const char* key, const QString& s);          // kind A: always stores
    void setStringIfGiven(const char* key, const QString& s);   // kind B: a null string changes nothing
    bool flag(const char* key) const;

    Value mItemDict;
    unsigned mImageVersion = 1;
};
