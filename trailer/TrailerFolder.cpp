/*
 * Holds a movie item's trailer data (shots, scenes, and the web page's theme and elements) and
 * mirrors each change into property-list files under the item's trailer folders. load() reads the
 * three lists, sets aside any file that exists but cannot be read, and keeps a message for each
 * one until takeProblems() takes them. Adding or removing a shot or scene writes or deletes its
 * PNG thumbnail first, keeps the list sorted, then rewrites that list. Shot changes also recompute
 * each shot's place in the reference movie. Time codes and thumbnail sizes use the scale, frame
 * rate and size given to setMovieFacts().
 */
#include "trailer/TrailerFolder.h"

#include "trailer/TrailerPageMarkup.h"

#include "platform/AtomicFile.h"
#include "platform/Plist.h"
#include "utilities/ZTFunctions.h"
#include "player/ZTProMovieSliderView.h"
#include "utilities/ZTWebElements.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Each list file is a dictionary holding its array under this key. readList() and writeList() use
// the same key, so a saved list loads back.
const QString kShots = QStringLiteral("shots");
const QString kScenes = QStringLiteral("scenes");

Value int64Value(int64_t v) { return Value(static_cast<long long>(v)); }

}  // namespace

TrailerFolder::TrailerFolder(const ZTItem& item) : m_item(item) {}

void TrailerFolder::setMovieFacts(int32_t timeScale, double fps, const QSizeF& naturalSize) {
    // A scale of zero or below falls back to 600 units per second.
    m_scale = timeScale > 0 ? timeScale : 600;
    m_fps = fps;
    m_natural = naturalSize;
}

QString TrailerFolder::timeCode(int64_t value) const {
    // Zero and negative times give the all-zero code without using the frame rate.
    if (value <= 0) return QStringLiteral("00:00:00:00");
    return movieTimeString(MediaTime{value, m_scale}, m_fps, true);
}

QString TrailerFolder::shotThumbPath(int64_t start, int64_t end) const {
    // Both ends go into the name. For example, start 600 and end 1800 give "600-1800.png" in the
    // shots folder.
    return m_item.trailerShotPath() + QStringLiteral("/%1-%2.png").arg(QString::number(start), QString::number(end));
}

QString TrailerFolder::sceneThumbPath(int64_t start) const {
    // Uses the same "<start>.png" naming as the thumbnails written by scene detection, e.g. start
    // 6000 gives "6000.png".
    return m_item.trailerScenePath() + QStringLiteral("/%1.png").arg(QString::number(start));
}

// ---- Loading ------------------------------------------------------------------------

QString TrailerFolder::setAsideUnreadable(const QString& path, const QString& why) {
    QString aside = path + QStringLiteral(".unreadable");
    // Takes the first free name (".unreadable", then ".unreadable-2", "-3" and so on), so an
    // earlier set-aside copy is not overwritten.
    for (int n = 2; QFileInfo::exists(aside); ++n) aside = path + QStringLiteral(".unreadable-%1").arg(n);
    const bool moved = AtomicFile::setAside(path, aside);
    // When the move fails, the message names the original path as where the file still lies.
    return ZTLocalizedString("TrailerListUnreadable")
        .arg(QDir::toNativeSeparators(path), why, QDir::toNativeSeparators(moved ? aside : path));
}

void TrailerFolder::setAside(const QString& path, const QString& why) {
    m_problems << setAsideUnreadable(path, why);
}

// A missing file is not a problem and is set aside nothing. A dictionary without an array under
// the key gives an empty Value without setting the file aside.
Value TrailerFolder::readList(const QString& path, const QString& key) {
    const Plist::ReadResult r = Plist::readFile(path);
    if (r.fileMissing) return Value();
    if (!r.ok() || !r.value.isDict()) {
        setAside(path, r.ok() ? QStringLiteral("not a dictionary") : r.error);
        return Value();
    }
    const Value list = r.value.value(key);
    return list.isArray() ? list : Value();
}

void TrailerFolder::load() {
    m_shots.clear();
    m_scenes.clear();
    // Without a trailer path both lists stay empty, while the theme and elements keep whatever
    // they held before.
    if (m_item.trailerPath().isEmpty()) return;

    const Value shots = readList(m_item.trailerShotPath() + QStringLiteral("/shots.plist"), kShots);
    for (size_t i = 0; i < shots.size(); ++i) {
        const Value d = shots.at(i);
        // Records whose times are not integers cannot be placed in the movie.
        if (!d.isDict() || !d["start"].isInteger() || !d["end"].isInteger()) continue;
        m_shots << TrailerItem(d, shotThumbPath(d["start"].toInt64(), d["end"].toInt64()));
    }
    const Value scenes = readList(m_item.trailerScenePath() + QStringLiteral("/scenes.plist"), kScenes);
    for (size_t i = 0; i < scenes.size(); ++i) {
        const Value d = scenes.at(i);
        if (!d.isDict() || !d["start"].isInteger()) continue;
        m_scenes << SceneItem(d, sceneThumbPath(d["start"].toInt64()));
    }

    // The web folder is made even when only loading.
    QDir().mkpath(m_item.trailerWebPath());
    const QString webFile = m_item.trailerWebPath() + QStringLiteral("/web.plist");
    const Plist::ReadResult web = Plist::readFile(webFile);
    // A web.plist that exists but does not parse as a dictionary is set aside. Like a missing
    // file, it then leads to the default page.
    if (!web.fileMissing && (!web.ok() || !web.value.isDict())) setAside(webFile, web.ok() ? QStringLiteral("not a dictionary") : web.error);
    if (web.ok() && web.value.isDict()) {
        m_theme = ZTClampWebTheme(web.value["themeIndex"].toInt64());
        m_elements = Value::array();
        const Value data = web.value["data"];
        for (size_t i = 0; i < data.size(); ++i) {
            Value e = data.at(i);
            if (!e.isDict()) continue;
            // Entries that are not dictionaries are dropped. Each kept element's type goes through
            // ZTClampWebTheme, as the theme index does.
            e.set(QStringLiteral("type"), ZTClampWebTheme(e["type"].toInt64()));
            m_elements.append(e);
        }
    } else {
        m_theme = 0;
        m_elements = defaultPage();
    }
}

// Empties the list as it returns it, so each message is handed out once.
QStringList TrailerFolder::takeProblems() { return std::exchange(m_problems, {}); }

Value TrailerFolder::defaultPage() const {
    Value title = ZTTitleElement(0);
    title.set(QStringLiteral("title"), m_item.itemName());
    if (!m_item.rated().isEmpty()) {
        title.set(QStringLiteral("showRated"), true);
        title.set(QStringLiteral("rated"), m_item.rated());
    }
    if (m_item.releasedDate().isValid()) title.set(QStringLiteral("release"), TrailerPageMarkup::MovieFacts::fromItem(&m_item).releasedDate);
    if (!m_item.copyright().isEmpty()) title.set(QStringLiteral("copyright"), m_item.copyright());
    Value poster = ZTPosterElement(0);
    // The poster path is set to poster.png only when poster_template.png exists in the trailer
    // folder.
    if (!m_item.trailerPath().isEmpty() && QFileInfo(m_item.trailerPath() + QStringLiteral("/poster_template.png")).isFile())
        poster.set(QStringLiteral("posterpath"), m_item.trailerPath() + QStringLiteral("/poster.png"));
    Value movie = ZTMovieBoxElement(0);
    // The exporter's rounding of the size, so the page and the movie agree.
    movie.set(QStringLiteral("width"), static_cast<long long>(std::lround(m_natural.width())));
    // For example, a natural width of 853.33 is stored as 853.
    movie.set(QStringLiteral("height"), static_cast<long long>(std::lround(m_natural.height())));
    return Value::array({ZTHeaderElement(0), title, poster, movie, ZTStoryboardElement(0), ZTFooterElement(0)});
}

// ---- Saving -------------------------------------------------------------------------

bool TrailerFolder::canSave() const {
    // Requires a trailer item, a non-empty trailer path, and an existing folder at that path.
    return m_item.isMovieTrailer() && !m_item.trailerPath().isEmpty() && QFileInfo(m_item.trailerPath()).isDir();
}

bool TrailerFolder::writeList(const QString& folder, const QString& file, const QString& key, const Value& list,
                              QString* error) {
    // When the item cannot be saved, this reports success without writing, so noteWritten() does
    // not mark the list as unwritten.
    if (!canSave()) return true;
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return Plist::writeFile(folder + QLatin1Char('/') + file, Value::dict({{key, list}}), error);
}

namespace {
// One bit per file, combined in m_unwritten.
constexpr unsigned kShotsList = 1, kScenesList = 2, kPageList = 4;
}  // namespace

bool TrailerFolder::noteWritten(unsigned list, bool written) {
    // A success clears the list's bit and a failure sets it. For example, a failed shots write
    // sets bit 1 until a later write succeeds. The result is passed through so callers can return
    // it directly.
    if (written) m_unwritten &= ~list;
    else m_unwritten |= list;
    return written;
}

bool TrailerFolder::saveTrailerShots(QString* error) {
    Value list = Value::array();
    for (const TrailerItem& s : m_shots) list.append(s.itemDict());
    return noteWritten(kShotsList, writeList(m_item.trailerShotPath(), QStringLiteral("shots.plist"), kShots, list, error));
}

bool TrailerFolder::saveTrailerScenes(QString* error) {
    Value list = Value::array();
    for (const SceneItem& s : m_scenes) list.append(s.itemDict());
    return noteWritten(kScenesList, writeList(m_item.trailerScenePath(), QStringLiteral("scenes.plist"), kScenes, list, error));
}

bool TrailerFolder::saveTrailerWebData(QString* error) {
    return noteWritten(kPageList, writePage(error));
}

bool TrailerFolder::writePage(QString* error) {
    if (!canSave()) return true;
    const QString folder = m_item.trailerWebPath();
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // Uses the same two keys that load() reads back.
    const Value page = Value::dict({{QStringLiteral("themeIndex"), m_theme}, {QStringLiteral("data"), m_elements}});
    return Plist::writeFile(folder + QStringLiteral("/web.plist"), page, error);
}

bool TrailerFolder::setElements(const Value& elements, QString* error) {
    // Anything that is not an array is replaced by an empty one before the page is written.
    m_elements = elements.isArray() ? elements : Value::array();
    return saveTrailerWebData(error);
}

bool TrailerFolder::setThemeIndex(int theme, QString* error) {
    m_theme = ZTClampWebTheme(theme);
    return saveTrailerWebData(error);
}

bool TrailerFolder::saveTrailerInformation(QString* error) {
    QString first;
    // All three files are tried even after a failure. Only the first error is reported.
    bool ok = saveTrailerShots(&first);
    QString e;
    if (!saveTrailerScenes(&e) && ok) { ok = false; first = e; }
    if (!saveTrailerWebData(&e) && ok) { ok = false; first = e; }
    if (!ok && error) *error = first;
    return ok;
}

// ---- Thumbnails -------------------------------------------------------------------------

namespace {
QImage scaledToWidth(const QImage& frame, int width, const QSizeF& natural) {
    if (frame.isNull()) return {};
    const QSizeF size = natural.isEmpty() ? QSizeF(frame.size()) : natural;
    // The height follows the natural size's proportions, not the frame's pixels. For example,
    // width 200 with a natural size of 1920 x 1080 gives round(112.5) = 113, and the frame is
    // stretched to that.
    const int h = std::max(1, int(std::lround(width * size.height() / size.width())));
    return frame.scaled(width, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
}  // namespace

QImage TrailerFolder::sceneThumbnail(const QImage& frame) const { return scaledToWidth(frame, kSceneThumbWidth, m_natural); }
QImage TrailerFolder::shotThumbnail(const QImage& frame) const { return scaledToWidth(frame, kShotThumbWidth, m_natural); }

bool TrailerFolder::writePng(const QString& path, const QImage& image, QString* error) {
    if (image.isNull()) {
        if (error) *error = QStringLiteral("There is no picture to write.");
        return false;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded in memory first, so a failed encode leaves any existing file untouched.
    if (!image.save(&buffer, "PNG")) {
        if (error) *error = QStringLiteral("The picture could not be encoded.");
        return false;
    }
    return AtomicFile::write(path, bytes, error);
}

// ---- Shots ------------------------------------------------------------------------------

TrailerFolder::AddResult TrailerFolder::addShot(int64_t in, int64_t out, const QImage& frame, QString* error) {
    const QString startTime = timeCode(in);
    for (const TrailerItem& s : m_shots)
        if (s.start() == in || s.startTime() == startTime) return AddResult::Duplicate;
    if (!QDir().mkpath(m_item.trailerShotPath())) {
        if (error) *error = QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(m_item.trailerShotPath()));
        return AddResult::FileError;
    }
    const QString thumb = shotThumbPath(in, out);
    if (!writePng(thumb, shotThumbnail(frame), error)) return AddResult::FileError;
    // "order" starts as the in point. "shotStart" and "shotStartTime" are placeholders until
    // generateReferenceMovie() fills them.
    Value d = Value::dict({{QStringLiteral("start"), int64Value(in)},
                           {QStringLiteral("startTime"), startTime},
                           {QStringLiteral("end"), int64Value(out)},
                           {QStringLiteral("endTime"), timeCode(out)},
                           {QStringLiteral("duration"), int64Value(out - in)},
                           {QStringLiteral("order"), int64Value(in)},
                           {QStringLiteral("shotStart"), int64Value(0)},
                           {QStringLiteral("shotStartTime"), QString("")}});
    m_shots << TrailerItem(d, thumb);
    // The sort is stable, so shots with equal order keep the order in which they were added.
    std::stable_sort(m_shots.begin(), m_shots.end(), [](const TrailerItem& a, const TrailerItem& b) { return a.order() < b.order(); });
    // When this save fails, the new shot stays in memory and its thumbnail stays on disk.
    if (!generateReferenceMovie(error)) return AddResult::FileError;
    return AddResult::Added;
}

bool TrailerFolder::removeShots(const QVector<int>& rows, QString* error) {
    // Rows are indices into the current list. Repeated rows collapse in the set, and rows outside
    // the list match nothing.
    std::set<int> gone(rows.begin(), rows.end());
    QList<TrailerItem> kept;
    for (int i = 0; i < m_shots.size(); ++i) {
        if (gone.count(i)) {
            if (QFileInfo::exists(m_shots[i].thumbPath())) QFile::remove(m_shots[i].thumbPath());
        } else {
            kept << m_shots[i];
        }
    }
    m_shots = kept;
    return generateReferenceMovie(error);
}

bool TrailerFolder::generateReferenceMovie(QString* error) {
    int64_t running = 0;
    for (TrailerItem& s : m_shots) {
        s.setShotStart(running);
        s.setShotStartTime(timeCode(running));
        // Each shot starts where the previous ones end in the reference movie, and negative
        // lengths count as zero. For example, shots 600–1800 and 3000–3600 get starts 0 and 1200.
        running += std::max<int64_t>(0, s.end() - s.start());
    }
    return saveTrailerShots(error);
}

MovieComposition TrailerFolder::composition() const {
    std::vector<CompositionSpan> spans;
    // Spans follow the list's order, which is the order of the reference movie.
    for (const TrailerItem& s : m_shots) spans.push_back({s.start(), s.end()});
    return MovieComposition(m_item.moviePath(), m_scale, spans);
}

// ---- Scenes ----------------------------------------------------------------------------

TrailerFolder::AddResult TrailerFolder::addScene(int64_t time, const QImage& frame, QString* error) {
    const QString startTime = timeCode(time);
    for (const SceneItem& s : m_scenes)
        if (s.start() == time || s.startTime() == startTime) return AddResult::Duplicate;
    if (!QDir().mkpath(m_item.trailerScenePath())) {
        if (error) *error = QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(m_item.trailerScenePath()));
        return AddResult::FileError;
    }
    const QString thumb = sceneThumbPath(time);
    if (!writePng(thumb, sceneThumbnail(frame), error)) return AddResult::FileError;
    // Scenes made by hand carry no marks until the user sets one.
    const Value d = Value::dict({{QStringLiteral("start"), int64Value(time)},
                                 {QStringLiteral("startTime"), startTime},
                                 {QStringLiteral("comment"), QString("")}});
    m_scenes << SceneItem(d, thumb);
    // Scenes are kept ascending by start time, the order detection also produces.
    std::stable_sort(m_scenes.begin(), m_scenes.end(), [](const SceneItem& a, const SceneItem& b) { return a.start() < b.start(); });
    return saveTrailerScenes(error) ? AddResult::Added : AddResult::FileError;
}

bool TrailerFolder::removeScenes(const QVector<int>& rows, QString* error) {
    std::set<int> gone(rows.begin(), rows.end());
    QList<SceneItem> kept;
    for (int i = 0; i < m_scenes.size(); ++i) {
        if (gone.count(i)) {
            // The thumbnail is deleted before scenes.plist is rewritten.
            if (QFileInfo::exists(m_scenes[i].thumbPath())) QFile::remove(m_scenes[i].thumbPath());
        } else {
            kept << m_scenes[i];
        }
    }
    m_scenes = kept;
    return saveTrailerScenes(error);
}

void TrailerFolder::removeSceneThumbnails() {
    QDir dir(m_item.trailerScenePath());
    if (m_item.trailerScenePath().isEmpty() || !dir.exists()) return;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden))
        if (f.fileName().endsWith(QLatin1String("png"))) QFile::remove(f.filePath());
}

bool TrailerFolder::loadSceneData(const QList<Value>& records, QString* error) {
    QList<SceneItem> scenes;
    // Replaces the whole scene list with the given records, sorts them by start, and writes
    // scenes.plist.
    for (const Value& d : records) scenes << SceneItem(d, sceneThumbPath(d["start"].toInt64()));
    std::stable_sort(scenes.begin(), scenes.end(), [](const SceneItem& a, const SceneItem& b) { return a.start() < b.start(); });
    m_scenes = scenes;
    return saveTrailerScenes(error);
}
