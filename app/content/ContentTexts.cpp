/*
 * Builds the content pane's texts from item records (count line, stars, dates, subtitle line,
 * movie summary) and orders items by a list column. compareItems gives a three-way answer per
 * column, and sortItems turns it into a stable ordering in either direction. subtitleFilesToAsk
 * and subtitleText make the same first test, so a caller asks about files only when subtitleText
 * would consult its isFile callback.
 */
#include "app/content/ContentTexts.h"
#include "subtitles/ZTSubTitle.h"

#include "platform/DateFormat.h"
#include "app/content/ItemsDataSource.h"
#include "app/content/ItemsModel.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTStringExtension.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace ContentTexts {

QString countText(qint64 selected, qint64 total)
{
    // With nothing selected only the total is shown: (0, 7) gives "MoreItems" with 7.
    if (selected <= 0) {
        if (total <= 0)
            return ZTLocalizedString("ItemNone");
        if (total == 1)
            return ZTLocalizedString("ItemOne");
        return ZTLocalizedString("MoreItems").arg(total);
    }
    // A selection against no total shows nothing, e.g. (3, 0).
    if (total <= 0)
        return QString();
    if (total == 1)
        return ZTLocalizedString("ItemOfItem").arg(QString::number(selected), QString::number(total));
    return ZTLocalizedString("ItemOfItems").arg(QString::number(selected), QString::number(total));
}

int clampedStars(double rating)
{
    if (!std::isfinite(rating) || rating <= 0)
        return 0;
    if (rating >= 5)
        return 5;
    // Rounds half up: 3.5 gives int(4.0) = 4, 4.4 gives int(4.9) = 4, and 0.3 gives int(0.8) = 0,
    // which starText shows as unrated.
    return int(rating + 0.5);
}

QString starText(double rating)
{
    const int r = clampedStars(rating);
    return r > 0 ? ZTLocalizedString("StarMark").repeated(r) : ZTLocalizedString("UnMark").repeated(5);
}

QString dateText(const QDateTime& date)
{
    if (!date.isValid())
        return QString();
    return DateFormat::format(date, QStringLiteral("MMM dd, yyyy hh:mm a"));
}

namespace {
// The movie's path without its extension; empty for none.
QString besideMovie(const ZTItem& item)
{
    const QString movie = item.moviePath();
    if (movie.isEmpty())
        return QString();
    const QFileInfo info(movie);  // names only: asks the file system nothing
    // completeBaseName drops only the last suffix: "/m/a.b.mkv" gives "/m/a.b".
    return info.dir().filePath(info.completeBaseName());
}
}  // namespace

QStringList subtitleFilesToAsk(const ZTItem& item)
{
    // Same test as subtitleText: a recorded language means no file is asked about, and
    // subtitleText answers without calling isFile.
    if (item.hasSubtitle() && !item.language().isEmpty())
        return {};
    return ZTSubTitle::filesBesideMovie(item.moviePath());
}

QString subtitleText(const ZTItem& item, const std::function<bool(const QString&)>& isFile)
{
    if (item.hasSubtitle() && !item.language().isEmpty())
        return item.currentLanguage();
    // The file types beside the movie, each once whatever its case (" srt smi").
    const QString beside = ItemsDataSource::checkSubtitleForMovie(besideMovie(item), Value::dict(), isFile).trimmed();
    return beside.isEmpty() ? ZTLocalizedString("None") : beside;
}

Summary movieSummary(const Value& record, const QString& subtitles)
{
    Summary s;
    s.stars = starText(record.value(QStringLiteral("Rating")).toDouble());
    const ZTItem item(record);
    const QString pixels = ZTLocalizedString("PixelsFormat")
                               .arg(QString::number(record.value(QStringLiteral("Width")).toInt64()),
                                    QString::number(record.value(QStringLiteral("Height")).toInt64()));
    // Three lines in the left block; the third holds two pairs, pixel size and last update.
    s.left = {
        {{ZTLocalizedString("TitleLabel"), record.value(QStringLiteral("Name")).toString()}},
        {{ZTLocalizedString("FormatLabel"), record.value(QStringLiteral("Format")).toString()}},
        {{ZTLocalizedString("SizeLabel"), pixels}, {ZTLocalizedString("LastUpdatedLabel"), dateText(item.dateModified())}},
    };
    s.right = {
        {{ZTLocalizedString("DurationLabel"), ZTConvertSecsToString(float(record.value(QStringLiteral("Duration")).toDouble()))}},
        {{ZTLocalizedString("FileSizeLabel"), ZTFormattedFileSizeWithBytes(record.value(QStringLiteral("Size")).toDouble())}},
        {{ZTLocalizedString("SubtitlesLabel"), subtitles}},
    };
    return s;
}

namespace {
// An empty text sorts before any non-empty one; otherwise letters are compared ignoring case.
int ciCompare(const QString& a, const QString& b)
{
    if (a.isEmpty() != b.isEmpty())
        return a.isEmpty() ? -1 : 1;
    return QString::compare(a, b, Qt::CaseInsensitive);
}
template <typename T>
int cmp(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }
int dateCompare(const QDateTime& a, const QDateTime& b)
{
    // An invalid date sorts before any valid one, and two invalid dates tie.
    if (a.isValid() != b.isValid())
        return a.isValid() ? 1 : -1;
    return a.isValid() ? cmp(a.toMSecsSinceEpoch(), b.toMSecsSinceEpoch()) : 0;
}
double number(const Value& v)
{
    const double d = v.toDouble();
    return std::isfinite(d) ? d : 0.0;
}
}

int compareItems(const ZTItem& a, const ZTItem& b, int column)
{
    switch (column) {
    case ItemsModel::Name: {
        // Sorted by the title the views show, in Finder order ("Part 2" before "Part 10").
        const QString x = a.itemName(), y = b.itemName();
        if (x.isEmpty() != y.isEmpty())
            return x.isEmpty() ? -1 : 1;
        return ZTStringExtension::finderStyleCompare(x, y);
    }
    case ItemsModel::Duration: {
        const float x = a.duration(), y = b.duration();
        return cmp(std::isfinite(x) ? x : 0.f, std::isfinite(y) ? y : 0.f);
    }
    case ItemsModel::Rating:
        return cmp(number(a.itemDict().value(QStringLiteral("Rating"))), number(b.itemDict().value(QStringLiteral("Rating"))));
    case ItemsModel::Description: {
        ZTItem x = a, y = b;
        return ciCompare(x.itemDict().value(QStringLiteral("Description")).toString(),
                         y.itemDict().value(QStringLiteral("Description")).toString());
    }
    case ItemsModel::DateCreated: return dateCompare(a.dateCreated(), b.dateCreated());
    case ItemsModel::DateModified: return dateCompare(a.dateModified(), b.dateModified());
    // Only widths are compared; items of equal width tie and keep their order.
    case ItemsModel::FrameSize: return cmp(a.width(), b.width());
    case ItemsModel::Size: return cmp(number(a.size()), number(b.size()));
    case ItemsModel::Format: return ciCompare(a.format(), b.format());
    }
    // A column matched by no case makes every pair equal.
    return 0;
}

void sortItems(QList<ZTItem>& items, int column, bool descending)
{
    // An out-of-range column leaves the list as it is.
    if (column < 0 || column >= ItemsModel::ColumnCount)
        return;
    std::stable_sort(items.begin(), items.end(), [column, descending](const ZTItem& a, const ZTItem& b) {
        const int c = compareItems(a, b, column);
        // Descending tests c > 0 rather than negating the ascending test, so equal items stay in
        // their previous order in both directions.
        return descending ? c > 0 : c < 0;
    });
}

}  // namespace ContentTexts
