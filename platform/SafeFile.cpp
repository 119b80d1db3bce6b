#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString failure(const QString& path, const QString& reason) {
    return QStringLiteral("%1 cannot be read: %2").arg(path, reason);
}

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("it is a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("it is a pipe, not a file");
    if (S_ISSOCK(mode)) return QStringLiteral("it is a socket, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("it is a device, not a file");
    return QStringLiteral("it is not a regular file");
}

QString tooLarge(qint64 limit) {
    return QStringLiteral("it is larger than %1 MB, far more than a file of its kind holds").arg(limit >> 20);
}
// The program's own files built into it (":/strings/..."): no pipe or device can
// stand there, but the limit holds all the same.
SafeFile::ReadResult readResource(const QString& path, qint64 limit) {
    SafeFile::ReadResult r;
    QFile f(path);
    if (!f.exists()) {
        r.fileMissing = true;
        r.error = QStringLiteral("%1 does not exist").arg(path);
    } else if (f.size() > limit) {
        r.error = failure(path, tooLarge(limit));
    } else if (!f.open(QIODevice::ReadOnly)) {
        r.error = failure(path, f.errorString());
    } else {
        r.bytes = f.readAll();
    }
    return r;
}
}  // namespace

bool SafeFile::isRegularFile(const QString& path) {
    if (path.startsWith(QLatin1Char(':'))) return QFileInfo(path).isFile();
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {
// Opens the regular file at `path` for reading, or answers why not. Looked at before
// opening (opening some devices has effects of its own), opened without blocking and
// checked again once open: the path may have been swapped for a pipe in between, and
// opening a pipe's reading end would otherwise wait for a writer.
int openRegularFile(const QString& path, struct stat& st, QString* error, bool* missing) {
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0) {
        const int err = errno;
        *missing = err == ENOENT || err == ENOTDIR;
        *error = *missing ? QStringLiteral("%1 does not exist").arg(path) : failure(path, errnoText(err));
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = failure(path, kindOf(st.st_mode));
        return -1;
    }
    int fd;
    do fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *error = failure(path, errnoText(errno));
        return -1;
    }
    const bool statted = ::fstat(fd, &st) == 0;
    const int err = errno;
    if (!statted || !S_ISREG(st.st_mode)) {
        *error = failure(path, statted ? kindOf(st.st_mode) : errnoText(err));
        ::close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

namespace {
// A file opened from its descriptor has no name of its own; this one answers the path it
// was opened at, so readers that go by the name's suffix (pictures) read it as from the path.
class NamedFile : public QFile {
public:
    explicit NamedFile(const QString& name) : m_name(name) {}
    QString fileName() const override { return m_name; }

private:
    QString m_name;
};
}  // namespace

std::unique_ptr<QFile> SafeFile::openRegular(const QString& path, QString* error) {
    QString reason;
    std::unique_ptr<QFile> file;
    if (path.isEmpty()) {
        reason = QStringLiteral("no file was named");
    } else if (path.startsWith(QLatin1Char(':'))) {
        file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly)) {
            reason = failure(path, file->errorString());
            file.reset();
        }
    } else {
        struct stat st;
        bool missing = false;
        const int fd = openRegularFile(path, st, &reason, &missing);
        if (fd >= 0) {
            file = std::make_unique<NamedFile>(path);
            if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                reason = failure(path, file->errorString());
                ::close(fd);
                file.reset();
            }
        }
    }
    if (error) *error = reason;
    return file;
}

SafeFile::ReadResult SafeFile::read(const QString& path, qint64 limit) {
    ReadResult r;
    if (path.isEmpty()) {
        r.fileMissing = true;
        r.error = QStringLiteral("no file was named");
        return r;
    }
    if (path.startsWith(QLatin1Char(':'))) return readResource(path, limit);
    struct stat st;
    const int fd = openRegularFile(path, st, &r.error, &r.fileMissing);
    if (fd < 0) return r;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (st.st_size > limit) {
        r.error = failure(path, tooLarge(limit));
        return r;
    }
    // The size may change while reading; never read past the limit whatever it says.
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(st.st_size) + 1);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > limit) {
                r.error = failure(path, tooLarge(limit));
                return r;
            }
            bytes.resize(static_cast<qsizetype>(std::min<qint64>(limit + 1, qint64(bytes.size()) * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, bytes.data() + used, static_cast<size_t>(bytes.size() - used));
        if (n < 0) {
            if (errno == EINTR) continue;
            r.error = failure(path, errnoText(errno));
            return r;
        }
        if (n == 0) break;
        used += n;
    }
    if (used > limit) {
        r.error = failure(path, tooLarge(limit));
        return r;
    }
    bytes.resize(used);
    r.bytes = std::move(bytes);
    return r;
}

QString SafeFile::linkLeadingNowhere(const QString& path) {
    for (QString at = QDir::cleanPath(path);;) {
        const QFileInfo info(at);
        if (info.isSymLink()) return info.exists() ? QString() : at;
        if (info.exists()) return QString();
        const QString up = info.path();
        if (up == at) return QString();
        at = up;
    }
}
