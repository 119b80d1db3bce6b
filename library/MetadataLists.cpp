/*
 * Keeps the three name lists in memory, read lazily from one property-list file, and routes every
 * change through a write of the whole file. append, rename and remove each copy all three lists,
 * edit the copy and hand it to write, which replaces the members only after the file is written;
 * notifications follow only then. ensureLoaded runs before any read or edit and falls back to the
 * default lists when the file is missing or unreadable.
 */
#include "library/MetadataLists.h"

#include "platform/AtomicFile.h"
#include "platform/NotificationCenter.h"
#include "platform/Plist.h"
#include "platform/Value.h"
#include "utilities/ZTDefaultLists.h"
#include "utilities/ZTFunctions.h"
#include "utilities/ZTNotifications.h"

#include <algorithm>

#include <memory>

namespace {

const QString kStudio = QStringLiteral("studio");
const QString kGenre = QStringLiteral("genre");
const QString kVideoKind = QStringLiteral("videoKind");
const QString kNoValue = QStringLiteral("-------");

// A function-local static holds the pointer, so shared() can build the object on first use and
// resetShared() can drop it; the next shared() then reads ZTCurrentMetadataPath() afresh.
std::unique_ptr<MetadataLists>& sharedSlot() {
    static std::unique_ptr<MetadataLists> s;
    return s;
}

// The strings of a stored list; anything else in it (numbers, dictionaries) is skipped.
// `ok` turns false when the key holds something other than an array.
QStringList stringsOf(const Value& v, bool* ok) {
    QStringList out;
    if (v.isNull()) return out;
    if (!v.isArray()) {
        *ok = false;
        return out;
    }
    // Non-string entries are dropped but still mark the file as damaged, so the strings around
    // them stay in the loaded list.
    for (int i = 0; i < int(v.size()); ++i)
        if (v.at(i).isString()) out << v.at(i).toString();
        else *ok = false;
    return out;
}

}  // namespace

MetadataLists& MetadataLists::shared() {
    auto& s = sharedSlot();
    if (!s) s = std::make_unique<MetadataLists>(ZTCurrentMetadataPath());
    return *s;
}

void MetadataLists::resetShared() { sharedSlot().reset(); }

MetadataLists::MetadataLists(const QString& path) : m_path(path) {}

void MetadataLists::reload() {
    m_loaded = false;
    m_loadProblem.clear();
    ensureLoaded();
}

void MetadataLists::ensureLoaded() const {
    if (m_loaded) return;
    // The flag is set before reading, so a failed read is tried once per reload, not on every
    // access.
    m_loaded = true;
    const Plist::ReadResult r = Plist::readFile(m_path);
    bool ok = r.ok() && r.value.isDict();
    QStringList studio, genre, kind;
    if (ok) {
        studio = stringsOf(r.value.value(kStudio), &ok);
        genre = stringsOf(r.value.value(kGenre), &ok);
        kind = stringsOf(r.value.value(kVideoKind), &ok);
    }
    const bool missing = r.fileMissing;
    // A missing file is not damage: it starts from the defaults with no copy and no load problem.
    if (!ok && !missing) {
        // Keep the user's bytes: a copy beside the file, which our next write replaces.
        AtomicFile::keepCopy(m_path, m_path + QStringLiteral(".damaged"));
        m_loadProblem = r.ok() ? QStringLiteral("wrong contents") : r.error;
    }
    // An unreadable file or a root that is not a dictionary gives all three defaults. A dictionary
    // with a bad entry keeps the strings read from it.
    if (missing || !r.ok() || !r.value.isDict()) {
        studio = ZTDefaultStudioList();
        genre = ZTDefaultGenreList();
        kind = ZTDefaultVideoKindList();
    } else {
        // A list that was missing or held no names at all falls back to its defaults.
        if (studio.isEmpty() && !r.value.value(kStudio).isArray()) studio = ZTDefaultStudioList();
        // The test looks at the stored key, not the names. An empty array is an empty list and
        // stays empty, while a missing key or a non-array value brings the defaults.
        if (genre.isEmpty() && !r.value.value(kGenre).isArray()) genre = ZTDefaultGenreList();
        if (kind.isEmpty() && !r.value.value(kVideoKind).isArray()) kind = ZTDefaultVideoKindList();
    }
    m_studio = studio;
    m_genre = genre;
    m_videoKind = kind;
}

QStringList& MetadataLists::ref(List which) const {
    ensureLoaded();
    switch (which) {
    case List::Studio: return m_studio;
    case List::Genre: return m_genre;
    case List::VideoKind: break;
    }
    return m_videoKind;
}

QStringList MetadataLists::list(List which) const { return ref(which); }

bool MetadataLists::holdsSeparator(const QString& name) {
    for (QChar c : name)
        if (c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) ||
            c == QChar(0x2029) || c == QChar(0x85))
            return true;
    return false;
}

MetadataLists::NameCheck MetadataLists::checkName(const QStringList& current, const QString& name) {
    const QString t = name.trimmed();
    if (t.isEmpty()) return NameCheck::Empty;
    if (t == kNoValue) return NameCheck::NoValue;
    if (holdsSeparator(t)) return NameCheck::Comma;
    // The comparison ignores case, so "drama" is a duplicate of "Drama". The entries of current
    // are compared as they are stored, untrimmed.
    for (const QString& e : current)
        if (e.compare(t, Qt::CaseInsensitive) == 0) return NameCheck::Duplicate;
    return NameCheck::Ok;
}

QString MetadataLists::generateUniqueItemInArray(const QStringList& list, const QString& base) {
    const int n = list.size();
    if (n == 0) return base;
    QStringList candidates{base};
    // Take the list ["Genre", "Genre (1)"] with base "Genre". "Genre" splits into one part and
    // removes "Genre". "Genre (1)" splits into "" and "(1)" and removes "Genre (1)". No candidate
    // is left, so "Genre (2)" comes back.
    for (int i = 1; i < n; ++i) candidates << QStringLiteral("%1 (%2)").arg(base).arg(i);
    const QString sep = base + QLatin1Char(' ');
    for (const QString& e : list) {
        const QStringList parts = e.split(sep);
        if (parts.size() == 2) {
            if (parts.at(0).isEmpty() || parts.at(0) == base) candidates.removeAll(sep + parts.at(1));
        } else {
            candidates.removeAll(e);
        }
    }
    return candidates.isEmpty() ? QStringLiteral("%1 (%2)").arg(base).arg(n) : candidates.first();
}

bool MetadataLists::write(const QStringList& studio, const QStringList& genre, const QStringList& kind,
                          QString* error) {
    const Value root = Value::dict({{kStudio, Value(studio)}, {kGenre, Value(genre)}, {kVideoKind, Value(kind)}});
    QString why;
    if (!Plist::writeFile(m_path, root, &why)) {
        if (error) *error = why;
        return false;
    }
    // The members are replaced only after a successful write, which also clears the load problem.
    m_studio = studio;
    m_genre = genre;
    m_videoKind = kind;
    m_loadProblem.clear();
    return true;
}

bool MetadataLists::append(List which, const QString& name, QString* error) {
    ensureLoaded();
    QStringList s = m_studio, g = m_genre, k = m_videoKind;
    QStringList& target = which == List::Studio ? s : which == List::Genre ? g : k;
    target << name.trimmed();
    if (!write(s, g, k, error)) return false;
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateMetadata);
    return true;
}

bool MetadataLists::appendGenreIfMissing(const QString& genre, QString* error) {
    ensureLoaded();
    // A name that fails checkName for any reason, not only as a duplicate, answers true with
    // nothing written.
    if (checkName(m_genre, genre) != NameCheck::Ok) return true;  // present already, or not storable
    return append(List::Genre, genre, error);
}

bool MetadataLists::rename(List which, int row, const QString& newName, QString* error) {
    ensureLoaded();
    QStringList s = m_studio, g = m_genre, k = m_videoKind;
    QStringList& target = which == List::Studio ? s : which == List::Genre ? g : k;
    // A row out of range answers false without setting error and without writing.
    if (row < 0 || row >= target.size()) return false;
    const QString old = target.at(row);
    target[row] = newName.trimmed();
    if (!write(s, g, k, error)) return false;
    auto& center = NotificationCenter::defaultCenter();
    if (which == List::Studio)
        center.postNotification(ZTNotification::ChangedStudio, Value(QStringList{old, newName.trimmed()}));
    else if (which == List::Genre)
        center.postNotification(ZTNotification::ChangedGenre, Value(QStringList{old, newName.trimmed()}));
    // Video kinds get only UpdateMetadata. Studio and genre renames first post their own notice
    // with the old and new names.
    center.postNotification(ZTNotification::UpdateMetadata);
    return true;
}

bool MetadataLists::remove(List which, const QList<int>& rows, QString* error) {
    ensureLoaded();
    QStringList s = m_studio, g = m_genre, k = m_videoKind;
    QStringList& target = which == List::Studio ? s : which == List::Genre ? g : k;
    QList<int> sorted = rows;
    // Rows are sorted high to low without duplicates, so each removeAt leaves the lower rows still
    // to remove at their indices; rows out of range are skipped.
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int r : sorted)
        if (r >= 0 && r < target.size()) target.removeAt(r);
    if (!write(s, g, k, error)) return false;
    NotificationCenter::defaultCenter().postNotification(ZTNotification::UpdateMetadata);
    return true;
}
