#include "ZTMovieFunctions.h"
#include "SafeFile.h"

#include "MediaFile.h"
#include "MediaFormats.h"
#include "ZTFunctions.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <cstdio>
#include <set>

QStringList ZTAvailableVideoFormat() {
    return {QStringLiteral("wmv"), QStringLiteral("m4v"), QStringLiteral("avi"), QStringLiteral("dv"),
            QStringLiteral("flc"), QStringLiteral("flv"), QStringLiteral("3gp"), QStringLiteral("mp4"),
            QStringLiteral("mpg"), QStringLiteral("divx"), QStringLiteral("swf")};
}

QStringList ZTAvailableVideoFormatHFSType() {
    return {QStringLiteral("'MooV'"), QStringLiteral("'M4VH'"), QStringLiteral("'M4VP'"),
            QStringLiteral("'M4V '"), QStringLiteral("'iphE'"), QStringLiteral("'MFLV'"),
            QStringLiteral("'3gpp'"), QStringLiteral("'FLC '"), QStringLiteral("'VfW '")};
}

QStringList ZTCheckQuickTimeFormatList() {
    QStringList list = MediaFormats::importableExtensions();
    for (const QString& e : ZTAvailableVideoFormat())
        if (!list.contains(e)) list << e;
    return list;
}

QString ZTFileTypeCode(const QString& path) { return MediaFormats::typeCodeOfFile(path); }

QStringList ZTMakeImportableMovieList(const QStringList& paths) {
    const QStringList formats = ZTCheckQuickTimeFormatList();
    const std::set<QString> known(formats.begin(), formats.end());
    const QStringList types = ZTAvailableVideoFormatHFSType();
    auto knownExtension = [&](const QFileInfo& info) {
        const QString ext = info.suffix().toLower();
        return !ext.isEmpty() && known.count(ext) > 0;
    };
    auto movieType = [&](const QString& path) { return types.contains(ZTFileTypeCode(path)); };

    QStringList result;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (knownExtension(info) && !info.isDir()) {
            result << path;
        } else if (info.isDir()) {
            // One level only; sorted by name so the same folder always imports in the
            // same order.
            const QFileInfoList entries =
                QDir(path).entryInfoList(QDir::Files | QDir::System, QDir::Name);
            for (const QFileInfo& entry : entries)
                if (knownExtension(entry) || movieType(entry.filePath())) result << entry.filePath();
        } else if (info.suffix().isEmpty() && info.isFile() && movieType(path)) {
            result << path;
        }
    }
    return result;
}

std::optional<QString> ZTReadMetadataInMovie(const MediaFile& movie, const QString& key) {
    return movie.metadata(key);
}

bool ZTCheckPerianInstalled() { return MediaFormats::canReadMatroska(); }
bool ZTCheckWMVInstalled() { return MediaFormats::canReadWindowsMedia(); }
bool ZTCheckDivXInstalled() { return MediaFormats::canReadMpeg4Part2(); }

QString ZTGetFileSizeWithPath(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return QStringLiteral("N/A");
    return ZTFormattedFileSizeWithBytes(double(info.size()));
}

std::function<void(const QString& target)>& ZTDesktopOpenFailedHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

bool ZTOpenWithDesktop(const QUrl& url) {
    if (QDesktopServices::openUrl(url)) return true;
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
    if (ZTDesktopOpenFailedHandler())
        ZTDesktopOpenFailedHandler()(target);
    else
        std::fprintf(stderr, "Marquetide: the desktop could not open %s\n", qPrintable(target));
    return false;
}

void RevealSelectedItemsInFinder(const QStringList& paths) {
    if (paths.isEmpty()) return;
    // GVariant text: an array of quoted URIs, with quotes and backslashes escaped.
    QStringList uris;
    for (const QString& p : paths) {
        QString uri = QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath()).toEncoded());
        uri.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
        uris << QLatin1Char('\'') + uri + QLatin1Char('\'');
    }
    const QStringList args{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                           QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("--object-path"),
                           QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("--method"),
                           QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                           QLatin1Char('[') + uris.join(QStringLiteral(", ")) + QLatin1Char(']'), QStringLiteral("''")};
    const QString folder = QFileInfo(paths.first()).absolutePath();
    auto* gdbus = new QProcess;
    QObject::connect(gdbus, &QProcess::finished, gdbus, [gdbus, folder](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) ZTOpenWithDesktop(QUrl::fromLocalFile(folder));
        gdbus->deleteLater();
    });
    QObject::connect(gdbus, &QProcess::errorOccurred, gdbus, [gdbus, folder](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            ZTOpenWithDesktop(QUrl::fromLocalFile(folder));
            gdbus->deleteLater();
        }
    });
    gdbus->start(QStringLiteral("gdbus"), args);
}

QString ResolveAliasToPath(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? path : target;
}

bool isVisibleFileAtPath(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.startsWith(QLatin1Char('.'))) return false;
    for (const char* hidden : {"/dev", "/etc", "/home", "/net", "/Volumes"})
        if (path == QLatin1String(hidden)) return false;
    if (!info.exists() && !info.isSymLink()) return false;
    const SafeFile::ReadResult list = SafeFile::read(info.absolutePath() + QStringLiteral("/.hidden"), SafeFile::kTextLimit);
    if (list.ok()) {
        const QStringList names = QString::fromUtf8(list.bytes).split(QLatin1Char('\n'));
        if (names.contains(name)) return false;
    }
    return true;
}

bool FileIsInvisible(const QString& path) { return QFileInfo(path).fileName().startsWith(QLatin1Char('.')); }
