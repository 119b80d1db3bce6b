#pragma once
// What the end of a conversion adds to the movie: the job's metadata items, its
// chapter list, and, for a movie of a published web page, the movie size written
// into the page.
#include "platform/export/MovieExporter.h"
#include "platform/Value.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace ChapterAndMetadata {

// The text of the 'soft' item every movie with metadata carries.
QString softwareText();

// The container metadata for the job's "meta" dictionary: one entry per common key
// the dictionary holds (string values only), in the fixed key order, then 'soft'.
// Nothing at all, not even 'soft', for an empty (or missing) dictionary.
std::vector<std::pair<QByteArray, QString>> metadataEntries(const Value& meta);

// The job's "chapters" list ({"title", "time"}) as chapters of the written movie.
// The times are time values in the source movie's time scale; they travel with that
// scale so each chapter lands on the same second in the result. Entries that are
// not dictionaries or carry no numeric time, negative times, and times at or after
// the movie's end (`durationValue`, in the same scale; 0 when unknown) are left
// out, each with a line in the log; the others keep the list's order.
std::vector<MovieExporter::Chapter> chapters(const Value& list, int32_t sourceTimeScale, int64_t durationValue);

// Sets the size of the page's movie element (the video element and the QuickTime
// object and embed tags inside it in the "moviebox" block, with the table and row
// around them) to the converted movie's: every width attribute there that holds the
// source width gets the new width, every height that holds the source height (or
// that plus the 16-pixel controller bar) the new height. Each attribute changes at most once; nothing
// outside the movie element is touched.
QString fixUpMovieSize(const QString& html, QSize source, QSize converted);
// The same on "index.html" in `folder`, written back atomically when it changed.
// False when the page is missing or cannot be read or written.
bool fixUpWebPage(const QString& folder, QSize source, QSize converted);

}  // namespace ChapterAndMetadata
