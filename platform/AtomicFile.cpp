#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString sysError(const char* what, const QString& path) {
    return QStringLiteral("%1 %2: %3").arg(QString::fromUtf8(what), path, QString::fromLocal8Bit(std::strerror(errno)));
}
}

bool AtomicFile::write(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    QByteArray tmpl = QFile::encodeName(dir + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        if (error) *error = sysError("cannot create a temporary file beside", path);
        return false;
    }
    // Keep the permissions of the file being replaced; new files get the usual 0644.
    struct stat st;
    mode_t mode = 0644;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) mode = st.st_mode & 07777;
    fchmod(fd, mode);

    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = sysError("cannot write", path);
            ::close(fd);
            ::unlink(tmpl.constData());
            return false;
        }
        p += n;
        left -= n;
    }
    if (::fsync(fd) != 0) {
        if (error) *error = sysError("cannot flush", path);
        ::close(fd);
        ::unlink(tmpl.constData());
        return false;
    }
    if (::close(fd) != 0) {
        if (error) *error = sysError("cannot close", path);
        ::unlink(tmpl.constData());
        return false;
    }
    if (::rename(tmpl.constData(), QFile::encodeName(path).constData()) != 0) {
        if (error) *error = sysError("cannot replace", path);
        ::unlink(tmpl.constData());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}
