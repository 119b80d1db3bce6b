#pragma once
// The texts of the content pane: count line, rating stars, the movie summary, and the
// orders the list can be sorted in.
#include "platform/Value.h"
#include "library/ZTItem.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace ContentTexts {

// "ItemNone", "ItemOne", "MoreItems", "ItemOfItem", "ItemOfItems" by selected/total.
QString countText(qint64 selected, qint64 total);
// The rating kept to 0..5 and rounded half up; a stored value out of range (negative,
// huge, not a number) cannot produce a long text.
int clampedStars(double rating);
// "StarMark" r times, or "UnMark" five times for 0.
QString starText(double rating);

// The movie view's summary of one record: the star line and two blocks of
// (label, value) lines; a line may hold two pairs.
struct Summary {
    QString stars;
    QList<QList<QPair<QString, QString>>> left;
    QList<QList<QPair<QString, QString>>> right;
};
Summary movieSummary(const Value& record, const QString& subtitles);
// What subtitles a movie has: its subtitle language, else the subtitle file types
// beside the movie, else "None". `isFile` says whether a path is a file; the movie's
// drive may not answer, so the content pane asks it off the main thread (see
// subtitleFilesToAsk) and passes the answers.
QString subtitleText(const ZTItem& item, const std::function<bool(const QString&)>& isFile);
// The files beside the movie that subtitleText asks about; none when the record says.
QStringList subtitleFilesToAsk(const ZTItem& item);
// The stored date as shown in the list and the summary.
QString dateText(const QDateTime& date);

// Sorting by a column's key, stable; unknown or empty values come first.
void sortItems(QList<ZTItem>& items, int column, bool descending);
// The order of two items by a column: <0, 0, >0.
int compareItems(const ZTItem& a, const ZTItem& b, int column);

}  // namespace ContentTexts
