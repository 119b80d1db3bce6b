#include "app/browsers/SearchFolders.h"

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
        if (!path.isString() || path.toString().trimmed().isEmpty()) continue;
        const Value name = entry[QStringLiteral("Name")];
        QString shown = name.isString() ? name.toString() : QString();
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

QString SearchFolders::canonicalFolder(const QString& path) {
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(StandardPaths::expandTilde(path)));
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    return canonical.isEmpty() ? absolute : canonical;
}

int SearchFolders::indexOfFolder(const QVector<Folder>& folders, const QString& path) {
    const QString wanted = canonicalFolder(path);
    for (int i = 0; i < folders.size(); ++i)
        if (canonicalFolder(folders[i].path) == wanted) return i;
    return -1;
}

SearchFolders::Folder SearchFolders::folderForPath(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    QString name = QFileInfo(clean).fileName();
    if (name.isEmpty()) name = clean;  // the root folder
    return {name, StandardPaths::abbreviateWithTilde(clean)};
}

SearchFolders::NameEdit SearchFolders::checkRename(const QString& current, const QString& edited) {
    if (edited == current) return NameEdit::Unchanged;
    if (edited.trimmed().isEmpty()) return NameEdit::Refused;
    return NameEdit::Rename;
}
