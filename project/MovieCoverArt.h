#pragma once
// Cover art for converted movies: the poster's JPEG bytes become the movie's 'covr'
// item (the iTunes-style metadata the device players show). FFmpeg cannot do this
// for our results (it drops attached pictures when metadata tags are written), so
// TagLib writes the item.
//
// TagLib cannot keep the QuickTime key-list metadata ('mdta') our exporter writes
// in the same place, so the movie's metadata is read first and written again as
// iTunes items beside the cover (title, artist, genre, ... as the device players and
// our own import read them). Chapters are left as they are.
//
// The movie is never changed in place: a copy beside it gets the items and then
// takes the movie's name, so a crash or a full disk leaves the movie as exported.
// Safe to call on a worker thread.
#include <QByteArray>
#include <QString>

namespace MovieCoverArt {

// The iTunes item (four characters, Latin-1) a QuickTime metadata key is written
// as ("com.apple.quicktime.displayname" → "\xA9nam"); empty for keys without one.
QByteArray itunesItemForKey(const QString& key);

// Whether the bytes are a JPEG picture that can be decoded.
bool isUsableJPEG(const QByteArray& bytes);

// Adds the JPEG at `jpegPath` as the cover of the movie. On any doubt (no such
// file, not a JPEG, too big, the movie cannot be read or written) the movie stays
// as it is, a line goes to the log, and the answer is false.
bool addMovieJPEGArtworkMetaData(const QString& moviePath, const QString& jpegPath);

}  // namespace MovieCoverArt
