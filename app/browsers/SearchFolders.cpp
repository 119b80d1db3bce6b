/*
 * Reads and writes the stored search folder list in the standard defaults and compares folders by
 * path. fromValue drops unusable entries and fills in missing names, and toValue writes Name and
 * Path back. indexOfFolder first asks the folders' drives within a time limit, then resolves links
 * only for paths whose drive answered.
 */
#include "app/browsers/SearchFolders.h"

#include "platform/PathPresence.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"
#include "utilities/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

const QString SearchFolders::kDefaultsKey = SettingsKey::MOVIESEARCHAREA;

QVector<SearchFolders::Folder> SearchFolders::fromValue(const Value& stored) {
    QVector<Folder> out;
    if (!stored.isArray()) return out;
    for (size_t i = 0; i < stored.size(); ++i) {
        const Value entry = stored.at(i);
        if (!entry.isDict()) continue;
        const Value path = entry[QStringLiteral("Path")];
        // A path that is blank after trimming is dropped, but a kept path is stored untrimmed.
        if (!path.isString() || path.toString().trimmed().isEmpty()) continue;
        const Value name = entry[QStringLiteral("Name")];
        QString shown = name.isString() ? name.toString() : QString();
        // A missing or empty name falls back to the cleaned, expanded path's last component, so
        // ~/Movies/ is named Movies.
        if (shown.isEmpty()) shown = QFileInfo(QDir::cleanPath(StandardPaths::expandTilde(path.toString()))).fileName();
        out.push_back({shown, path.toString()});
    }
    return out;
}

Value SearchFolders::toValue(const QVector<Folder>& folders) {
    Value array = Value::array();
    for (const Folder& f : folders)
        array.append(Value::dict({{QStringLiteral("Name"), Value(f.name)}, {QStringLiteral("Path"), Value(f.path)}}));
    return array;
}

QVector<SearchFolders::Folder> SearchFolders::read() {
    return fromValue(UserDefaults::standard().arrayForKey(kDefaultsKey));
}

void SearchFolders::write(const QVector<Folder>& folders) {
    UserDefaults& d = UserDefaults::standard();
    d.setObject(kDefaultsKey, toValue(folders));
    d.synchronize();
}

namespace {

// Tilde expanded, made absolute, "."/".." resolved and a trailing separator dropped: the
// spelling alone, without asking the file system.
QString absoluteFolder(const QString& path) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(StandardPaths::expandTilde(path)));
}

QString resolved(const QString& absolute) {
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so a missing folder keeps its
    // absolute spelling.
    return canonical.isEmpty() ? absolute : canonical;
}

// How long a folder's drive may take to answer before the folder is compared as spelled.
constexpr std::chrono::milliseconds kAnswerLimit{1500};

}  // namespace

QString SearchFolders::canonicalFolder(const QString& path) { return resolved(absoluteFolder(path)); }

int SearchFolders::indexOfFolder(const QVector<Folder>& folders, const QString& path) {
    // The sought path sits at index 0, so list entry i is at i + 1.
    QStringList spelled{absoluteFolder(path)};
    for (const Folder& f : folders) spelled << absoluteFolder(f.path);
    // Links are followed only where the drive answers: a listed folder on a drive that
    // stopped answering (a sleeping NAS) is compared as it is spelled.
    const QHash<QString, PathPresence::Found> found = PathPresence::askAndWait(spelled, kAnswerLimit);
    const auto folder = [&found](const QString& absolute) {
        return found.value(absolute).answered ? resolved(absolute) : absolute;
    };
    const QString wanted = folder(spelled.first());
    for (int i = 0; i < folders.size(); ++i)
        if (folder(spelled.at(i + 1)) == wanted) return i;
    return -1;
}

SearchFolders::Folder SearchFolders::folderForPath(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    QString name = QFileInfo(clean).fileName();
    // The root folder "/" has no last component, so the path itself becomes its name.
    if (name.isEmpty()) name = clean;  // the root folder
    return {name, StandardPaths::abbreviateWithTilde(clean)};
}

SearchFolders::NameEdit SearchFolders::checkRename(const QString& current, const QString& edited) {
    // Compared before trimming, so text that differs only in spaces is a rename.
    if (edited == current) return NameEdit::Unchanged;
    if (edited.trimmed().isEmpty()) return NameEdit::Refused;
    return NameEdit::Rename;
}
