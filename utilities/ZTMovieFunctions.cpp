#include "utilities/ZTMovieFunctions.h"
#include "platform/TerminationSignal.h"
#include "platform/SafeFile.h"
#include "platform/MainThreadFiles.h"
#include "platform/PathPresence.h"
#include "platform/WorkerCall.h"

#include "platform/media/MediaFile.h"
#include "platform/media/MediaFormats.h"
#include "utilities/ZTFunctions.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <functional>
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
    for (const QString& path : paths) MainThreadFiles::entering("ZTMakeImportableMovieList", path);
    const QStringList formats = ZTCheckQuickTimeFormatList();
    const std::set<QString> known(formats.begin(), formats.end());
    const QStringList types = ZTAvailableVideoFormatHFSType();
    auto knownExtension = [&](const QFileInfo& info) {
        const QString ext = info.suffix().toLower();
        return !ext.isEmpty() && known.count(ext) > 0;
    };
    auto movieType = [&](const QString& path) { return types.contains(ZTFileTypeCode(path)); };

    QStringList result;
    // A folder is searched through, whoever names it (the import panel, the command line,
    // a drop): its own movies first, then each sub-folder's, all sorted by name so the
    // same folder always imports in the same order. Hidden entries are left out, as the
    // file manager hides them, and linked folders are not followed (a link to a folder
    // above would never end); the depth bound stops a pathological tree.
    constexpr int kMaxDepth = 32;
    std::function<void(const QString&, int)> searchFolder = [&](const QString& folder, int depth) {
        const QDir dir(folder);
        for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::System, QDir::Name))
            if (knownExtension(entry) || movieType(entry.filePath())) result << entry.filePath();
        if (depth >= kMaxDepth) return;
        for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (!sub.isSymLink()) searchFolder(sub.filePath(), depth + 1);
    };
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (knownExtension(info) && !info.isDir()) {
            result << path;
        } else if (info.isDir()) {
            searchFolder(path, 0);
        } else if (info.suffix().isEmpty() && info.isFile() && movieType(path)) {
            result << path;
        }
    }
    return result;
}

void ZTMakeImportableMovieListLater(const QStringList& paths, QObject* receiver,
                                    std::function<void(const QStringList&, const QStringList&)> done,
                                    std::chrono::milliseconds limit) {
    // A folder is listed once its drive has answered, so a drive that sleeps before the
    // question holds only the asking threads; one that falls asleep while a folder of it
    // is walked holds the walk's worker, which is counted and left to the quit's bound.
    PathPresence::ask(paths, receiver, [paths, receiver, done = std::move(done)](const QHash<QString, PathPresence::Found>& found) {
        QStringList answered, silent;
        for (const QString& p : paths) (found.value(p).answered ? answered : silent) << p;
        if (answered.isEmpty() || Workers::quitHasBegun()) {
            done({}, silent);
            return;
        }
        Workers::runThen<QStringList>(
            receiver, [answered] { return ZTMakeImportableMovieList(answered); },
            [silent, done](QStringList movies) { done(movies, silent); });
    }, limit);
}

std::optional<QString> ZTReadMetadataInMovie(const MediaFile& movie, const QString& key) {
    return movie.metadata(key);
}

bool ZTCheckPerianInstalled() { return MediaFormats::canReadMatroska(); }
bool ZTCheckWMVInstalled() { return MediaFormats::canReadWindowsMedia(); }
bool ZTCheckDivXInstalled() { return MediaFormats::canReadMpeg4Part2(); }

QString ZTGetFileSizeWithPath(const QString& path) {
    MainThreadFiles::entering("ZTGetFileSizeWithPath", path);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return QStringLiteral("N/A");
    return ZTFormattedFileSizeWithBytes(double(info.size()));
}

std::function<void(const QString& target)>& ZTDesktopOpenFailedHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

namespace {
void reportDesktopOpenFailed(const QString& target) {
    if (ZTDesktopOpenFailedHandler())
        ZTDesktopOpenFailedHandler()(target);
    else
        std::fprintf(stderr, "Marquetide: the desktop could not open %s\n", qPrintable(target));
}
}  // namespace

void ZTRunDesktopOpener(const QString& opener, const QString& argument, const QString& target, QObject* owner) {
    // The opener runs in the background of a shell that waits for it and ends with its
    // status. A player the opener starts may run as long as the opener does (a desktop
    // without its own opening service runs it in the foreground): when this program
    // quits, only the waiting shell ends, never the player.
    auto* shell = new QProcess(owner);
    // The player it starts ends on SIGTERM, which this program blocks, like any other.
    shell->setChildProcessModifier(TerminationSignal::restoreForChild);
    shell->setProcessChannelMode(QProcess::ForwardedChannels);
    shell->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(shell, &QProcess::finished, shell, [shell, target](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) reportDesktopOpenFailed(target);
        shell->deleteLater();
    });
    QObject::connect(shell, &QProcess::errorOccurred, shell, [shell, target](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;
        reportDesktopOpenFailed(target);
        shell->deleteLater();
    });
    shell->start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("\"$0\" \"$1\" & wait $!"), opener, argument});
}

bool ZTOpenWithDesktop(const QUrl& url) {
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
    // On X11 and Wayland Qt hands the address to xdg-open and answers only whether
    // xdg-open started, not whether it found a program: run it here and hear its end.
    const QString platform = QGuiApplication::platformName();
    const bool desktop = platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
    const QString opener = desktop ? QStandardPaths::findExecutable(QStringLiteral("xdg-open")) : QString();
    if (!opener.isEmpty()) {
        ZTRunDesktopOpener(opener, url.isLocalFile() ? url.toLocalFile() : QString::fromUtf8(url.toEncoded()), target,
                           QCoreApplication::instance());
        return true;
    }
    if (QDesktopServices::openUrl(url)) return true;
    reportDesktopOpenFailed(target);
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
    gdbus->setChildProcessModifier(TerminationSignal::restoreForChild);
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
