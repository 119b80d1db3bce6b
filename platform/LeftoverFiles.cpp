/*
 * A writer's WriteHold opens the temporary file, creating it when missing, and takes a
 * non-blocking exclusive flock on it. removeUnheld tries the same flock on each candidate and
 * removes only what it gets. Both sides then compare the open descriptor's device and inode with
 * what the name points to now. That way a name removed and made again between open and lock is
 * noticed: the writer tries again, and the sweep passes the file by.
 */
#include "platform/LeftoverFiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LeftoverFiles {

namespace {
// lstat, so a symbolic link at the name never matches the opened file.
bool sameFile(int fd, const QByteArray& path) {
    struct stat opened;
    struct stat named;
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}
}  // namespace

void WriteHold::hold() {
    m_held = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    // errno is read straight after flock. Any refusal other than "held by another" means the file
    // system refused the hold itself.
    m_unlockable = !m_held && errno != EWOULDBLOCK;
}

WriteHold::WriteHold(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < kHoldAttempts; ++attempt) {
        // The previous round's descriptor belongs to a file a sweep took, so it is let go.
        if (m_fd >= 0) ::close(m_fd);
        m_held = false;
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (m_fd < 0) return;
        hold();
        // Otherwise a sweep removed the file between open and flock, and the next round makes it
        // again. After kHoldAttempts the hold may be left unheld, and keeps() answers false.
        if (m_unlockable || (m_held && sameFile(m_fd, name))) return;
        std::this_thread::yield();
    }
}

// A duplicate of its own, so the caller may close `fd`.
WriteHold::WriteHold(int fd) : m_fd(fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1) {
    if (m_fd >= 0) hold();
}

bool WriteHold::keeps(const QString& path) const {
    return m_fd >= 0 && (m_held || m_unlockable) && sameFile(m_fd, QFile::encodeName(path));
}

WriteHold::~WriteHold() {
    if (m_fd < 0) return;
    if (m_held) ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}

bool isPartialMovieName(const QString& name) {
    static const QString suffix = QStringLiteral(".mov.part");
    // At least one character between the dot and the suffix: ".a.mov.part" (11 > 10) passes,
    // ".mov.part" fails.
    return name.size() > suffix.size() + 1 && name.startsWith(QLatin1Char('.')) && name.endsWith(suffix);
}

int removeUnheld(const QString& folder, const std::function<bool(const QString& name)>& isOurs) {
    if (folder.isEmpty() || !isOurs) return 0;
    const QDir dir(folder);
    int removed = 0;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (!isOurs(name)) continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        // O_NONBLOCK keeps open from waiting on a special file; S_ISREG rejects it afterwards.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened;
        // Held: a write is going on. The name must still be the file that was
        // checked, or another write may have just taken it.
        const bool leftover = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                              ::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, path);
        // Unlinked while the lock is still held; closing the descriptor releases it.
        if (leftover && ::unlink(path.constData()) == 0) ++removed;
        ::close(fd);
    }
    return removed;
}

}  // namespace LeftoverFiles
