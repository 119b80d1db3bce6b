/*
 * Replaces files atomically by writing a temporary file beside the target, flushing it and
 * renaming it over the target, and sweeps up temporary files that killed writes left behind.
 * writeTarget resolves a symbolic link first, so the temporary file, the rename and the sweep all
 * work beside the file the link leads to. Each temporary file is named from temporaryTemplate and
 * held by a LeftoverFiles::WriteHold from creation until the rename, which keeps removeUnheld from
 * taking it. setAside and keepCopy reuse write for their copies. Messages are built from errno, so
 * each failure path records its message before anything else can change errno.
 */
#include "platform/AtomicFile.h"

#include "platform/LeftoverFiles.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// What follows the file's name in its temporary file's name, before mkstemp's six.
QString temporarySuffix() { return QLatin1Char('.') + LeftoverFiles::kTemporaryMarker + QLatin1Char('-'); }

// Reads errno at the call, so it must come before any close or unlink that may reset it.
QString sysError(const char* what, const QString& path) {
    return QStringLiteral("%1 %2: %3").arg(QString::fromUtf8(what), path, QString::fromLocal8Bit(std::strerror(errno)));
}
}  // namespace

QString AtomicFile::writeTarget(const QString& path, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // A path that is missing, or present and not a link, is its own target.
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    // Every link on the way is followed, the last one included.
    if (char* real = ::realpath(name.constData(), nullptr)) {
        const QString target = QFile::decodeName(real);
        std::free(real);
        return target;
    }
    const int why = errno;
    if (error) {
        const QString leadsTo = QFileInfo(path).symLinkTarget();
        *error = why == ENOENT ? QStringLiteral("%1 is a link to %2, which is not there (is its drive connected?); "
                                               "nothing was written")
                                     .arg(path, leadsTo)
                               : QStringLiteral("cannot follow the link %1 to %2: %3")
                                     .arg(path, leadsTo, QString::fromLocal8Bit(std::strerror(why)));
    }
    // Restored because symLinkTarget and the string work may have changed errno, and callers read
    // it.
    errno = why;
    return QString();
}

QByteArray AtomicFile::temporaryTemplate(const QString& path) {
    const QFileInfo info(path);
    // For "/data/lib.db" this gives "/data/.lib.db", then the suffix, then six X's for mkstemp to
    // replace. The absolute folder keeps the temporary file on the target's filesystem, so the
    // rename stays atomic.
    return QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + temporarySuffix() +
                             QStringLiteral("XXXXXX"));
}

bool AtomicFile::write(const QString& path, const QByteArray& bytes, QString* error) {
    return write(path, [&bytes](const Sink& sink) { return sink(bytes.constData(), bytes.size()); }, error);
}

bool AtomicFile::write(const QString& linkOrFile, const std::function<bool(const Sink& sink)>& produce,
                       QString* error) {
    // A link is written through: what follows works on the file it leads to, and the
    // messages name both.
    const QString path = writeTarget(linkOrFile, error);
    if (path.isEmpty()) return false;
    if (path != linkOrFile) {
        QString why;
        // The resolved path contains no links, so this recursion goes only one level deep and
        // writeTarget returns the path unchanged.
        const bool written = write(path, produce, &why);
        if (!written && error) *error = QStringLiteral("%1 (through the link %2)").arg(why, linkOrFile);
        return written;
    }
    const QString dir = QFileInfo(path).absolutePath();
    const QByteArray pattern = temporaryTemplate(path);
    QByteArray tmpl;
    int fd = -1;
    // Held until it has become the file, so removeStaleTemporaries leaves it alone. A
    // sweep may take the new file before the hold does: then another one is made.
    std::optional<LeftoverFiles::WriteHold> hold;
    // A failed mkstemp ends the write at once; a lost hold closes the descriptor and tries a fresh
    // name, up to kHoldAttempts times.
    for (int attempt = 0; attempt < LeftoverFiles::WriteHold::kHoldAttempts; ++attempt) {
        tmpl = pattern;
        fd = mkstemp(tmpl.data());
        if (fd < 0) {
            if (error) *error = sysError("cannot create a temporary file beside", path);
            return false;
        }
        hold.emplace(fd);
        if (hold->keeps(QFile::decodeName(tmpl))) break;
        hold.reset();
        ::close(fd);
        fd = -1;
        std::this_thread::yield();
    }
    // Every attempt lost its hold; EBUSY gives sysError a reason to name.
    if (fd < 0) {
        errno = EBUSY;
        if (error) *error = sysError("cannot hold a temporary file beside", path);
        return false;
    }
    // Keep the permissions of the file being replaced; new files get the usual 0644.
    struct stat st;
    mode_t mode = 0644;
    // mkstemp creates the file with mode 0600; masking with 07777 carries over the permission,
    // setuid, setgid and sticky bits.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) mode = st.st_mode & 07777;
    fchmod(fd, mode);

    // Writes the message first, while errno still says why, then discards the temporary file.
    auto fail = [&](const char* what) {
        if (error) *error = sysError(what, path);
        ::close(fd);
        ::unlink(tmpl.constData());
        return false;
    };

    int writeErrno = 0;
    const Sink sink = [fd, &writeErrno](const char* p, qsizetype left) {
        // Short writes advance and loop, and EINTR retries. Any other error is latched in
        // writeErrno, after which every later sink call writes nothing and answers false.
        while (left > 0 && writeErrno == 0) {
            const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
            if (n < 0) {
                if (errno != EINTR) writeErrno = errno;
                continue;
            }
            p += n;
            left -= n;
        }
        return writeErrno == 0;
    };
    const bool produced = produce(sink);
    // A write error is reported ahead of produce's own answer, because it names the real cause.
    if (writeErrno != 0) {
        errno = writeErrno;
        return fail("cannot write");
    }
    if (!produced) {
        errno = ECANCELED;
        return fail("nothing complete to write to");
    }
    // The data must be on disk before the rename makes it the file.
    if (::fdatasync(fd) != 0) return fail("cannot flush");
    // Not fail(): the descriptor is already released, and closing it again could close an
    // unrelated file.
    if (::close(fd) != 0) {
        if (error) *error = sysError("cannot close", path);
        ::unlink(tmpl.constData());
        return false;
    }
    // A rename within one folder replaces the target in one step: readers see the old file or the
    // new one, never part of either.
    if (::rename(tmpl.constData(), QFile::encodeName(path).constData()) != 0) {
        if (error) *error = sysError("cannot replace", path);
        ::unlink(tmpl.constData());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    // Best effort: the new contents are already in place, so a folder that cannot be opened or
    // synced does not fail the write.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool AtomicFile::setAside(const QString& path, const QString& aside, QString* error) {
    const QString target = writeTarget(path);
    struct stat st;
    // True only when path is a link whose target resolves to a regular file; a dangling link, or a
    // link to anything else, is itself moved below.
    const bool linkToFile = !target.isEmpty() && target != path &&
                            ::stat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode);
    // Refuses when anything, even a dangling link, is at aside, or when lstat fails for another
    // reason, so nothing is ever overwritten.
    if (::lstat(QFile::encodeName(aside).constData(), &st) == 0 || errno != ENOENT) {
        if (error) *error = QStringLiteral("%1 is taken").arg(aside);
        return false;
    }
    if (!linkToFile) {
        QFile file(path);
        if (file.rename(aside)) return true;
        if (error) *error = file.errorString();
        return false;
    }
    return keepCopy(target, aside, error);
}

bool AtomicFile::keepCopy(const QString& path, const QString& copy, QString* error) {
    const std::unique_ptr<QFile> source = SafeFile::openRegular(path, error);
    if (!source) return false;
    // Piece by piece: the file may be large (too large may be why it was not read).
    QByteArray piece(qsizetype(1) << 20, Qt::Uninitialized);
    return write(
        copy,
        [&](const Sink& sink) {
            for (;;) {
                const qint64 n = source->read(piece.data(), piece.size());
                // End of file answers true. A read error answers false, so write discards the copy
                // with ECANCELED.
                if (n <= 0) return n == 0;
                if (!sink(piece.constData(), qsizetype(n))) return false;
            }
        },
        error);
}

namespace {
// ".<file name>.marquetide-temp-XXXXXX", the X's as mkstemp puts them in place.
bool isTemporaryName(const QString& name, const QString& fileName) {
    static const QString suffix = temporarySuffix();
    // At least one character of file name is required: for ".a" plus the suffix plus six
    // characters, suffixAt is 2, the smallest value accepted.
    const qsizetype suffixAt = name.size() - 6 - suffix.size();
    if (suffixAt < 2 || !name.startsWith(QLatin1Char('.')) || QStringView(name).mid(suffixAt, suffix.size()) != suffix)
        return false;
    const QStringView of = QStringView(name).mid(1, suffixAt - 1);
    // An empty fileName accepts the temporary file of any file.
    if (!fileName.isEmpty() && of != fileName) return false;
    // The last six characters must be ASCII letters or digits, as mkstemp fills them.
    for (qsizetype i = name.size() - 6; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return false;
    }
    return true;
}

int removeStaleTemporariesOf(const QString& path) {
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    return LeftoverFiles::removeUnheld(info.absolutePath(),
                                       [&fileName](const QString& name) { return isTemporaryName(name, fileName); });
}

// The regular files that the links directly in `folder` lead to.
QStringList linkedFilesIn(const QString& folder) {
    QStringList found;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const QString path = folder + QLatin1Char('/') + QFile::decodeName(entry->d_name);
        struct stat st;
        // Filesystems that do not report entry types give DT_UNKNOWN, so lstat decides there; the
        // dot entries are not links and drop out.
        const bool link = entry->d_type == DT_LNK ||
                          (entry->d_type == DT_UNKNOWN && ::lstat(QFile::encodeName(path).constData(), &st) == 0 &&
                           S_ISLNK(st.st_mode));
        if (!link) continue;
        const QString target = AtomicFile::writeTarget(path);
        // Dangling links and links to anything but a regular file are skipped.
        if (!target.isEmpty() && ::stat(QFile::encodeName(target).constData(), &st) == 0 && S_ISREG(st.st_mode))
            found << target;
    }
    ::closedir(dir);
    return found;
}
}  // namespace

int AtomicFile::removeStaleTemporaries(const QString& path) {
    int removed = removeStaleTemporariesOf(path);
    // A write through a link leaves its temporary file beside the file the link leads to.
    const QString target = writeTarget(path);
    // Also sweeps beside the link's target, where writes through the link put their temporary
    // files.
    if (!target.isEmpty() && target != path) removed += removeStaleTemporariesOf(target);
    return removed;
}

int AtomicFile::removeStaleTemporariesIn(const QString& folder) {
    int removed =
        LeftoverFiles::removeUnheld(folder, [](const QString& name) { return isTemporaryName(name, QString()); });
    const QString here = QFileInfo(folder).canonicalFilePath();
    for (const QString& target : linkedFilesIn(folder))
        if (QFileInfo(target).absolutePath() != here) removed += removeStaleTemporariesOf(target);
    return removed;
}
