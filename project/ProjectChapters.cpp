/*
 * Implements the chapter list's rules on a Value array of dictionaries. load reads and checks
 * Chapters.plist, keeps only the sound entries, sorts them by time and moves a damaged file aside;
 * save writes the whole list back under one "chapters" key. insertSorted and sorted keep the list
 * ordered by time. Pictures are named from the time alone, so imagePath, makeEntry and removeRows
 * all agree on one file per time. intervalPoints turns a period in seconds into times in the
 * movie's own scale.
 */
#include "project/ProjectChapters.h"

#include "platform/AtomicFile.h"
#include "platform/Plist.h"
#include "platform/StandardPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace ProjectChapters {

namespace {
const QString kChapters = QStringLiteral("chapters");
const QString kTitle = QStringLiteral("title");
const QString kTime = QStringLiteral("time");
const QString kImage = QStringLiteral("image");

QString listPath(const QString& folder) { return QDir(folder).filePath(kListName); }

// The first "Chapters.plist.damaged", "Chapters.plist 2.damaged", ... that is free, so an
// older damaged copy is never replaced by a newer one.
QString asidePath(const QString& folder) {
    QString candidate = listPath(folder) + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = listPath(folder) + QStringLiteral(" %1.damaged").arg(n);
    return candidate;
}
}  // namespace

bool isValidEntry(const Value& entry) {
    return entry.isDict() && entry.value(kTime).isInteger() && entry.value(kTime).toInt64() >= 0 &&
           entry.value(kTitle).isString();
}

// A missing file answers Status::Missing with an empty array and nothing is moved.
LoadResult load(const QString& chapterFolder) {
    LoadResult result;
    const QString path = listPath(chapterFolder);
    if (!QFileInfo::exists(path)) return result;
    const Plist::ReadResult read = Plist::readFile(path);
    const Value list = read.value.isDict() ? read.value.value(kChapters) : Value();
    // A read error, a top level that is not a dictionary, or a "chapters" value that is not an
    // array each mark the file damaged.
    bool damaged = !read.error.isEmpty() || !list.isArray();
    Value chapters = Value::array();
    for (size_t i = 0; i < list.size(); ++i) {
        const Value entry = list.at(i);
        // Example: entries with times 5, -1 and "x" keep only the first; the other two make the
        // file damaged, so it is moved aside.
        if (isValidEntry(entry)) chapters.append(entry);
        else damaged = true;
    }
    result.chapters = sorted(chapters);
    result.status = damaged ? LoadResult::Status::Damaged : LoadResult::Status::Ok;
    if (damaged) {
        const QString aside = asidePath(chapterFolder);
        // Moved, not copied: the next write then starts a fresh list beside it (a link
        // to the list stays, its file is copied, and the write goes through the link).
        if (AtomicFile::setAside(path, aside)) result.keptAside = aside;
    }
    return result;
}

bool save(const QString& chapterFolder, const Value& chapters, QString* error) {
    return Plist::writeFile(listPath(chapterFolder), Value::dict({{kChapters, chapters}}), error);
}

QString imagePath(const QString& chapterFolder, int64_t time) {
    return QDir(chapterFolder).filePath(QStringLiteral("%1.jpg").arg(qlonglong(time)));
}

Value makeEntry(const QString& title, int64_t time, const QString& chapterFolder) {
    return Value::dict({{kTitle, Value(title)},
                        {kTime, Value(static_cast<long long>(time))},
                        {kImage, Value(StandardPaths::abbreviateWithTilde(imagePath(chapterFolder, time)))}});
}

bool containsTime(const Value& chapters, int64_t time) {
    for (size_t i = 0; i < chapters.size(); ++i)
        if (chapters.at(i).value(kTime).toInt64() == time) return true;
    return false;
}

std::vector<int64_t> times(const Value& chapters) {
    std::vector<int64_t> out;
    out.reserve(chapters.size());
    for (size_t i = 0; i < chapters.size(); ++i) out.push_back(chapters.at(i).value(kTime).toInt64());
    return out;
}

int insertSorted(Value& chapters, const Value& entry) {
    const int64_t t = entry.value(kTime).toInt64();
    size_t row = 0;
    while (row < chapters.size() && chapters.at(row).value(kTime).toInt64() <= t) ++row;
    chapters.insert(row, entry);
    return int(row);
}

Value sorted(const Value& chapters) {
    std::vector<Value> entries;
    for (size_t i = 0; i < chapters.size(); ++i) entries.push_back(chapters.at(i));
    // stable_sort keeps entries of equal time in their stored order, matching where insertSorted
    // puts them.
    std::stable_sort(entries.begin(), entries.end(), [](const Value& a, const Value& b) {
        return a.value(kTime).toInt64() < b.value(kTime).toInt64();
    });
    Value out = Value::array();
    for (const Value& e : entries) out.append(e);
    return out;
}

void removeRows(Value& chapters, std::vector<int> rows, const QString& chapterFolder) {
    // Sorting and dropping duplicates means a row listed twice is removed only once: [2, 0, 2]
    // becomes [0, 2].
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::set<int64_t> removedTimes;
    // Removing from the highest row down keeps the lower row numbers valid; rows outside the list
    // are skipped.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < 0 || size_t(*it) >= chapters.size()) continue;
        removedTimes.insert(chapters.at(size_t(*it)).value(kTime).toInt64());
        chapters.removeAt(size_t(*it));
    }
    const std::vector<int64_t> remaining = times(chapters);
    // A time still held by a remaining entry keeps its picture, since that entry names the same
    // file.
    for (int64_t t : removedTimes) {
        if (std::find(remaining.begin(), remaining.end(), t) != remaining.end()) continue;
        // Failures are ignored: the entry goes anyway, a stray picture harms nothing.
        QFile::remove(imagePath(chapterFolder, t));
    }
}

int64_t intervalStep(int seconds, int32_t timeScale) {
    if (seconds <= 0 || timeScale <= 0) return 0;
    // Multiplied in 64 bits, so a long period in a fine time scale cannot overflow an int.
    return int64_t(seconds) * int64_t(timeScale);
}

std::vector<int64_t> intervalPoints(int64_t start, int64_t maxValue, int seconds, int32_t timeScale) {
    std::vector<int64_t> points;
    const int64_t step = intervalStep(seconds, timeScale);
    if (step <= 0 || maxValue <= start) return points;
    // Points strictly before the end: a chapter starting at the end would have no
    // picture to show, and the converted movie could not hold it.
    const int64_t count = (maxValue - start - 1) / step;
    // A count above the limit answers no points at all rather than a shortened list.
    if (count <= 0 || count > kMaxIntervalPoints) return points;
    points.reserve(size_t(count));
    for (int64_t k = 1; k <= count; ++k) points.push_back(start + k * step);
    return points;
}

}  // namespace ProjectChapters
