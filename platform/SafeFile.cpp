#include "platform/SafeFile.h"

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

SafeFile::ReadResult SafeFile::read(const QString& path, qint64 limit) {
    ReadResult r;
    const QByteArray name = QFile::encodeName(path);
    if (path.isEmpty()) {
        r.fileMissing = true;
        r.error = QStringLiteral("no file was named");
        return r;
    }
    if (path.startsWith(QLatin1Char(':'))) return readResource(path, limit);
    // Looked at before opening: opening some devices has effects of its own.
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        const int err = errno;
        r.fileMissing = err == ENOENT || err == ENOTDIR;
        r.error = r.fileMissing ? QStringLiteral("%1 does not exist").arg(path) : failure(path, errnoText(err));
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.error = failure(path, kindOf(st.st_mode));
        return r;
    }
    // Without blocking, and checked again once open: the path may have been swapped
    // for a pipe in between, and opening a pipe's reading end would otherwise wait
    // for a writer.
    int fd;
    do fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        r.error = failure(path, errnoText(errno));
        return r;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0) {
        r.error = failure(path, errnoText(errno));
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.error = failure(path, kindOf(st.st_mode));
        return r;
    }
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
