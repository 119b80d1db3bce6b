/*
 * Gives a file compiled into the program a real path by copying it into a cache folder.
 * pathForResource looks for "<name>.<type>" among the templates, then the images, then the
 * strings, and reads it within the document size limit. It rewrites the cached copy only when that
 * copy's bytes differ, creating the folder first and writing atomically.
 */
#include "platform/graphics/BundleResources.h"
#include "platform/AtomicFile.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString BundleResources::cacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Marquetide/Resources");
}

QString BundleResources::pathForResource(const QString& name, const QString& type) {
    // A slash is refused in the name or type, so the file cannot lie outside the searched folders
    // or the cache folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || type.contains(QLatin1Char('/'))) return QString();
    const QString file = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    QString source;
    // The first match wins: a template hides an image or string file of the same name.
    for (const char* folder : {":/templates/", ":/images/", ":/strings/"}) {
        const QString candidate = QLatin1String(folder) + file;
        if (QFileInfo::exists(candidate)) {
            source = candidate;
            break;
        }
    }
    if (source.isEmpty()) return QString();

    const QString target = cacheFolder() + QLatin1Char('/') + file;
    const SafeFile::ReadResult in = SafeFile::read(source, SafeFile::kDocumentLimit);
    if (!in.ok()) return QString();
    const QByteArray& bytes = in.bytes;
    // Written again whenever it differs, so a damaged or older copy never stands in
    // for the program's own file.
    const SafeFile::ReadResult existing = SafeFile::read(target, SafeFile::kDocumentLimit);
    // An identical cached copy is returned without being written again.
    if (existing.ok() && existing.bytes == bytes) return target;
    if (!QDir().mkpath(cacheFolder())) return QString();
    // Any failure to create the folder or write the file gives an empty path.
    return AtomicFile::write(target, bytes) ? target : QString();
}
