#include "library/LibraryFiles.h"

#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

// The path with ".." resolved and, where the folders exist, symbolic links followed;
// the part that does not exist yet is appended as it stands.
QString resolved(const QString& path) {
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString tail;
    while (!p.isEmpty() && p != QStringLiteral("/")) {
        const QFileInfo info(p);
        if (info.exists()) {
            const QString canonical = info.canonicalFilePath();
            if (!canonical.isEmpty()) return QDir::cleanPath(canonical + tail);
            break;
        }
        tail = QLatin1Char('/') + info.fileName() + tail;
        p = info.absolutePath();
    }
    return QDir::cleanPath(p + tail);
}

bool exists(const QString& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(std::filesystem::path(path.toStdString()), ec).type() !=
           std::filesystem::file_type::not_found;
}

}  // namespace

bool LibraryFiles::isUsableID(const QString& id) {
    return !id.isEmpty() && id != QStringLiteral(".") && id != QStringLiteral("..") &&
           !id.contains(QLatin1Char('/')) && !id.contains(QChar(0));
}

QString LibraryFiles::nodeFolder(const QString& nodeID) {
    if (!isUsableID(nodeID)) return QString();
    return ZTArchiveDataPath() + QLatin1Char('/') + nodeID;
}

bool LibraryFiles::liesInDataFolder(const QString& path) { return liesInFolder(path, ZTArchiveDataPath()); }

bool LibraryFiles::liesInFolder(const QString& path, const QString& folder) {
    if (path.isEmpty() || path.contains(QChar(0)) || folder.isEmpty()) return false;
    const QString data = resolved(folder);
    // Resolve the folder that holds the path, not the path itself: a link inside
    // Data is removed as a link, so where it points does not matter.
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString name = info.fileName();
    if (name.isEmpty() || name == QStringLiteral("..") || name == QStringLiteral(".")) return false;
    const QString full = resolved(info.absolutePath()) + QLatin1Char('/') + name;
    return full.startsWith(data + QLatin1Char('/'));
}

bool LibraryFiles::createDirectory(const QString& path) {
    if (path.isEmpty() || exists(path)) return false;
    return QDir().mkpath(path);
}

bool LibraryFiles::removeDirectory(const QString& path) {
    if (path.isEmpty()) return false;
    if (!exists(path)) return true;
    if (!liesInDataFolder(path)) return false;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(path.toStdString()), ec);
    return !exists(path);
}
