#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// A folder in which nothing can be created, not even by the superuser (who passes over
// permission bits): made immutable where the file system allows it.
class UnwritableFolder {
public:
    // Made where missing; writable again when the object goes.
    explicit UnwritableFolder(const QString& path) : m_path(QFile::encodeName(path)) {
        QDir().mkpath(path);
        ::chmod(m_path.constData(), 0555);
        if (!canCreateIn()) return;
        setImmutable(true);
    }
    ~UnwritableFolder() {
        if (m_immutable) setImmutable(false);
        ::chmod(m_path.constData(), 0755);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;
    bool unwritable() const { return !canCreateIn(); }

private:
    bool canCreateIn() const {
        const QByteArray probe = m_path + "/.probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return false;
        ::close(fd);
        ::unlink(probe.constData());
        return true;
    }
    void setImmutable(bool on) {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            m_immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && on;
        }
        ::close(fd);
    }

    QByteArray m_path;
    bool m_immutable = false;
};
