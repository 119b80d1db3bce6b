#include "library/ProjectFolderSweep.h"

#include "library/LibraryKeys.h"
#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kProjectSuffix = QStringLiteral(".mqprj");
const QString kPID = QStringLiteral("PID");
const QString kProjectPath = QStringLiteral("ProjectPath");
const QString kThumbPath = QStringLiteral("ThumbPath");

// Adds the names a record gives besides the key it is filed under (which, for a record
// of ours, they nearly all repeat: comparing first spares most of the set's work).
class RecordNames {
public:
    RecordNames(QSet<QString>& named, const QString& key) : m_named(named), m_key(key) {}

    void add(QStringView name) {
        if (!name.isEmpty() && name != m_key && name != m_last) {
            m_last = name.toString();
            m_named.insert(m_last);
        }
    }
    void add(const Value& v) {
        if (v.isString()) add(QStringView(v.toString()));
    }
    // The last components of a project path name the movie's folder and the node folder
    // above it; of a thumbnail path, the project folder and the node folder.
    void addFolders(const Value& path) {
        if (!path.isString()) return;
        const QString text = path.toString();
        qsizetype end = text.size();
        for (int level = 0; level < 3 && end > 0; ++level) {
            const qsizetype slash = text.lastIndexOf(QLatin1Char('/'), end - 1);
            QStringView name = QStringView(text).mid(slash + 1, end - slash - 1);
            if (name.endsWith(kProjectSuffix)) name.chop(kProjectSuffix.size());
            add(name);
            if (slash < 0) break;
            end = slash;
        }
    }

private:
    QSet<QString>& m_named;
    const QString& m_key;
    QString m_last;
};

// What an import leaves in a project folder it made: nothing, or the thumbnail alone.
bool holdsOnlyItsThumbnail(const QString& folder, const QString& id) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries.isEmpty()) return true;
    if (entries.size() > 1) return false;
    const QFileInfo& only = entries.first();
    return only.fileName() == id + QStringLiteral(".jpg") && !only.isSymLink() && only.isFile();
}

// Removes the thumbnail, then the folder if nothing else came in the meantime.
bool removeProjectFolder(const QString& folder, const QString& id) {
    const QString thumbnail = folder + QLatin1Char('/') + id + QStringLiteral(".jpg");
    if (QFileInfo::exists(thumbnail) && !QFile::remove(thumbnail)) return false;
    return QDir().rmdir(folder);
}

}  // namespace

bool ProjectFolderSweep::isOwnIdentifier(const QString& name) {
    if (name.size() != 36) return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-')) return false;
        } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return false;
        }
    }
    return true;
}

Value ProjectFolderSweep::newLibrary(const QString& dataFolder) {
    Value library = ZTDefaultXML();
    if (dataFolder.isEmpty()) return library;
    // Hidden ones and links too: whatever is there, this library did not make it.
    const QDir::Filters folders = QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList found = QDir(dataFolder).entryList(folders, QDir::Name);
    if (!found.isEmpty()) library.set(kFoldersOfOtherLibraries, Value(found));
    return library;
}

QSet<QString> ProjectFolderSweep::othersIn(const Value& library) {
    QSet<QString> others;
    const Value listed = library.value(kFoldersOfOtherLibraries);
    if (listed.isArray())
        for (const Value& name : *listed.arrayStorage())
            if (name.isString()) others.insert(name.toString());
    return others;
}

QSet<QString> ProjectFolderSweep::namedIn(const Value& library) {
    QSet<QString> named;
    const Value nodes = library.value(LibraryKeys::Library);
    const Value master = library.value(LibraryKeys::MasterList);
    named.reserve(qsizetype(nodes.size() + master.size()));
    if (nodes.isArray())
        for (const Value& node : *nodes.arrayStorage()) {
            const Value id = node.value(LibraryKeys::ID);
            if (id.isString()) named.insert(id.toString());
            const Value keys = node.value(LibraryKeys::KeyList);
            if (keys.isArray())
                for (const Value& key : *keys.arrayStorage())
                    if (key.isString()) named.insert(key.toString());
        }
    if (master.isDict())
        for (const auto& [key, record] : *master.dictStorage()) {
            named.insert(key);
            RecordNames names(named, key);
            names.add(record.value(LibraryKeys::ID));
            names.add(record.value(kPID));
            names.addFolders(record.value(kProjectPath));
            names.addFolders(record.value(kThumbPath));
        }
    return named;
}

QStringList ProjectFolderSweep::sweep(const QString& dataFolder, const QSet<QString>& named,
                                      const std::function<bool()>& stop, const QSet<QString>& others) {
    QStringList removed;
    if (dataFolder.isEmpty()) return removed;
    // Linked folders may lead anywhere, out of the library: they are not entered.
    const QDir::Filters folders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;
    for (const QFileInfo& node : QDir(dataFolder).entryInfoList(folders)) {
        if (stop && stop()) break;
        if (others.contains(node.fileName())) continue;
        // A node folder is the program's when a node of the library has its name, or its
        // name is of the program's form; a folder of the user's is not looked into.
        const bool ownForm = isOwnIdentifier(node.fileName());
        if (!ownForm && !named.contains(node.fileName())) continue;
        int emptied = 0;
        for (const QFileInfo& project : QDir(node.filePath()).entryInfoList({QLatin1Char('*') + kProjectSuffix}, folders)) {
            if (stop && stop()) return removed;
            QString id = project.fileName();
            if (!id.endsWith(kProjectSuffix)) continue;  // the name filter ignores case
            id.chop(kProjectSuffix.size());
            if (!isOwnIdentifier(id) || named.contains(id)) continue;
            if (!holdsOnlyItsThumbnail(project.filePath(), id)) continue;
            if (!removeProjectFolder(project.filePath(), id)) continue;
            removed << project.filePath();
            ++emptied;
        }
        // rmdir takes only an empty folder: whatever came into it meanwhile keeps it.
        if (emptied > 0 && ownForm && !named.contains(node.fileName()) &&
            QDir().rmdir(node.filePath()))
            removed << node.filePath();
    }
    return removed;
}
