#include "app/LibraryInstance.h"

#include "platform/AtomicFile.h"
#include "platform/SafeFile.h"
#include "utilities/ZTFunctions.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLocale>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// "MQL1": the first word of a hand-over, so a stray client is told apart.
constexpr quint32 kMagic = 0x4d514c31;
constexpr quint8 kTaken = 1;
constexpr quint8 kBusy = 2;
// A hand-over is a list of paths; anything larger is not one of ours.
constexpr qint64 kRequestLimit = 4 * 1024 * 1024;
constexpr int kRequestTimeoutMs = 10000;
// A program that listens accepts at once: asking whether one does takes no longer.
constexpr int kProbeTimeoutMs = 1000;

QString runtimeFolder() {
    // The user's private runtime folder when the session has one; else the temporary
    // folder (the socket itself is then made accessible to this user only).
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable()) return runtime;
    return QDir::tempPath();
}

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// The system's own words for why no lock file can be made in `folder`: it tries what
// making one takes (the folder, a new file in it, the bytes of a lock on the disk).
QString whyNoLockCanBeMade(const QString& folder) {
    const QByteArray dir = QFile::encodeName(folder);
    struct stat st;
    if (::stat(dir.constData(), &st) != 0) {
        if (::mkdir(dir.constData(), 0777) != 0) return errnoText(errno);
    } else if (!S_ISDIR(st.st_mode)) {
        return errnoText(ENOTDIR);
    }
    QByteArray probe = AtomicFile::temporaryTemplate(folder + QLatin1Char('/') + LibraryInstance::lockFileName());
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return errnoText(errno);
    const QByteArray bytes(512, '\n');
    int err = 0;
    errno = 0;
    if (::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size()) err = errno ? errno : ENOSPC;
    else if (::fdatasync(fd) != 0) err = errno;
    ::close(fd);
    ::unlink(probe.constData());
    // Written after all: the trouble passed, or lies with the lock file's own name.
    return errnoText(err ? err : EIO);
}

// A lock file holds the process, the program's file name, the machine's name and its
// machine and boot ids, a line each: a few hundred bytes. Anything larger at the lock's
// name was not made by a lock, and reading it whole could take minutes and gigabytes.
constexpr qint64 kMostLockBytes = 4096;

// The name a start takes while it removes a lock whose holder is gone (Qt's own removal
// of a stale lock takes the same name).
QString removalGuardPath(const QString& lockPath) { return lockPath + QStringLiteral(".rmlock"); }

// What stands at a name a lock takes when it cannot be a lock made by this program, told
// from the name alone (nothing is opened: a pipe would wait for a writer for ever, a
// device would give bytes without end); empty when the name is free or holds a plain file
// of a lock's size. A link is not taken for a lock either, whatever it leads to: a lock
// is made at its name, never followed anywhere.
QString whatIsNoLockAt(const QString& path) {
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QString();
    switch (st.st_mode & S_IFMT) {
    case S_IFREG:
        // The size as the user's language writes numbers (1,073,741,824 or 1.073.741.824).
        return st.st_size > kMostLockBytes
                   ? ZTLocalizedString("LockNameHoldsLargeFile").arg(QLocale().toString(qlonglong(st.st_size)))
                   : QString();
    case S_IFDIR: return ZTLocalizedString("LockNameHoldsFolder");
    case S_IFIFO: return ZTLocalizedString("LockNameHoldsPipe");
    case S_IFSOCK: return ZTLocalizedString("LockNameHoldsSocket");
    case S_IFCHR:
    case S_IFBLK: return ZTLocalizedString("LockNameHoldsDevice");
    case S_IFLNK: return ZTLocalizedString("LockNameHoldsLink").arg(QDir::toNativeSeparators(QFile::symLinkTarget(path)));
    default: return ZTLocalizedString("LockNameHoldsDevice");
    }
}

// Whether the process a lock names is gone from this machine, judged as the lock itself
// judges it: no such process, or one that runs another program under a reused number.
bool lockHolderIsGone(qint64 pid, const QString& program) {
    if (pid <= 0) return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return true;
    QByteArray exe(4096, '\0');
    const ssize_t n = ::readlink(QByteArray("/proc/" + QByteArray::number(pid) + "/exe").constData(), exe.data(),
                                 size_t(exe.size()));
    if (n <= 0 || program.isEmpty()) return false;  // nothing to compare: taken as running
    exe.truncate(n);
    if (exe.endsWith(" (deleted)")) exe.chop(10);
    return QFileInfo(QFile::decodeName(exe)).fileName() != QFileInfo(program).fileName();
}

// A lock file made only this long ago may belong to a start under way that has not yet
// written it.
constexpr qint64 kSettleMs = 1000;

// What can be told of the holder of a lock file that does not name it. The lock holds a
// file lock on its file for as long as its program runs (taken before its details are
// written); nothing else tells whether the file is still in use.
enum class Holder {
    Running,   // a program holds the file lock
    Settling,  // nobody holds it, but it was made just now
    None,      // nobody holds it
    Unknown,   // no file lock can be tried here (a file system without them, an unreadable file)
    Gone,      // the file is not there any more
};

Holder holderOf(const QString& lockPath) {
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Holder::Gone : Holder::Unknown;
    Holder holder = Holder::Unknown;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        holder = Holder::None;
    } else if (errno == EWOULDBLOCK) {
        holder = Holder::Running;
    }
    struct stat st;
    if (holder != Holder::Running && ::fstat(fd, &st) == 0) {
        const qint64 madeMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        if (std::abs(QDateTime::currentMSecsSinceEpoch() - madeMs) < kSettleMs) holder = Holder::Settling;
    }
    ::close(fd);
    return holder;
}

enum class Removal { Removed, NotNow, Impossible };

// Removes a lock file that does not name its holder, once nobody holds it.
Removal removeLockThatTellsNothing(const QString& lockPath) {
    // Two starts may find the same dead lock: the removal by one must never take the lock
    // the other made in the meantime. Qt's own removal of stale locks takes the same guard.
    QLockFile guard(removalGuardPath(lockPath));
    if (!guard.tryLock(0)) return guard.error() == QLockFile::LockFailedError ? Removal::NotNow : Removal::Impossible;
    // Looked at again under the guard: another start may have taken it over by now.
    qint64 pid = 0;
    QString host, app;
    if (QLockFile(lockPath).getLockInfo(&pid, &host, &app)) return Removal::NotNow;
    switch (holderOf(lockPath)) {
    case Holder::Gone: return Removal::Removed;
    case Holder::Running:
    case Holder::Settling: return Removal::NotNow;
    case Holder::None:
    case Holder::Unknown: break;
    }
    if (::unlink(QFile::encodeName(lockPath).constData()) == 0 || errno == ENOENT) return Removal::Removed;
    return Removal::Impossible;
}
}  // namespace

LibraryInstance::LibraryInstance(const QString& libraryFolder, QObject* parent)
    : QObject(parent), m_folder(libraryFolder) {}

LibraryInstance::~LibraryInstance() {
    // The socket goes before the lock: a later start that finds no lock finds no
    // socket answering for a program that is ending either.
    delete m_server;
    m_server = nullptr;
    if (m_lock) m_lock->unlock();
}

QString LibraryInstance::lockFileName() { return QStringLiteral(".Marquetide.lock"); }

QString LibraryInstance::unreachableText(const QString& libraryFolder, const QString& link) {
    return ZTLocalizedString("LibraryLinkLeadsNowhere")
        .arg(QDir::toNativeSeparators(libraryFolder), QDir::toNativeSeparators(link),
             QDir::toNativeSeparators(QFileInfo(link).symLinkTarget()));
}

QString LibraryInstance::serverName(const QString& libraryFolder) {
    const QFileInfo info(libraryFolder);
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    // A socket path is limited to about a hundred bytes: the name stays short.
    return runtimeFolder() + QStringLiteral("/marquetide-%1-%2").arg(QString::number(::getuid()), QString::fromLatin1(hash));
}

LibraryInstance::Claim LibraryInstance::claim(const QStringList& files) {
    // A library folder reached through a link that leads nowhere is on a drive that is
    // not connected: nothing is made in its place, and the user hears why.
    if (const QString link = SafeFile::linkLeadingNowhere(m_folder); !link.isEmpty()) {
        m_refusal = unreachableText(m_folder, link);
        return Claim::Unlockable;
    }
    // The library folder is made here on a first start (it would be made next anyway).
    QDir().mkpath(m_folder);
    m_serverName = serverName(m_folder);
    const QString lockPath = m_folder + QLatin1Char('/') + lockFileName();
    QStringList absolute;
    for (const QString& f : files)
        if (!f.isEmpty()) absolute << QFileInfo(f).absoluteFilePath();
    const QString library = QDir::toNativeSeparators(m_folder);
    const QString lockFile = QDir::toNativeSeparators(lockPath);
    // Nothing can be written in the library folder (read-only, full, or it cannot even be
    // made): no lock can keep a second program out, and this one could not save the
    // library either. It is not opened.
    const auto unlockable = [&] {
        m_refusal = ZTLocalizedString("LibraryCannotBeLocked").arg(library, lockFile, whyNoLockCanBeMade(m_folder));
        return Claim::Unlockable;
    };
    QDeadlineTimer deadline(m_answerTimeoutMs);
    for (;;) {
        // The lock reads the file at its name whole and waits for it to open: what
        // cannot be a lock is refused before the lock looks at it, and left as it is.
        for (const QString& name : {lockPath, removalGuardPath(lockPath)}) {
            if (const QString what = whatIsNoLockAt(name); !what.isEmpty()) {
                m_refusal = ZTLocalizedString("LibraryLockNameTaken").arg(library, QDir::toNativeSeparators(name), what);
                return Claim::Unlockable;
            }
        }
        m_lock = std::make_unique<QLockFile>(lockPath);
        // The program holds its lock for hours and never touches the file again, so a
        // lock is never judged stale by its age (Qt's default of 30 s would hand a
        // running program's library to the next start): only a lock whose process is
        // gone from this machine is taken over.
        m_lock->setStaleLockTime(0);
        if (m_lock->tryLock(0)) {
            listen();
            return Claim::Owner;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            m_lock.reset();
            return unlockable();
        }
        qint64 pid = 0;
        QString host, app;
        const bool named = m_lock->getLockInfo(&pid, &host, &app);
        m_lock.reset();
        const QFileInfo lockInfo(lockPath);
        const bool ours = !lockInfo.exists() || lockInfo.ownerId() == uint(::getuid());
        if (named && !host.isEmpty() && host != QSysInfo::machineHostName()) {
            m_refusal = ZTLocalizedString("LibraryOpenOnOtherMachine").arg(library, host, QString::number(pid), lockFile);
            return Claim::HeldElsewhere;
        }
        if (named && !ours) {
            m_refusal =
                ZTLocalizedString("LibraryOpenByOtherUser").arg(library, lockInfo.owner(), QString::number(pid), lockFile);
            return Claim::HeldElsewhere;
        }
        // The lock takes over the lock of a program that is gone by itself, unless the
        // folder cannot be written: then no answer can come for it, and none is waited for.
        if (named && lockHolderIsGone(pid, app) && ::access(QFile::encodeName(m_folder).constData(), W_OK) != 0) {
            const QString why = errnoText(errno);
            m_refusal = ZTLocalizedString("LibraryLockLeftInReadOnlyFolder").arg(library, why, lockFile, QString::number(pid));
            return Claim::Unlockable;
        }
        if (!named) {
            // The lock file says nothing of its holder: left empty by a crash or a power
            // cut between making and writing it, or damaged. Whether a program still
            // holds it, or answers for the library, decides.
            const Holder holder = holderOf(lockPath);
            if (holder == Holder::Gone) continue;
            if (holder != Holder::Running && !someoneListens()) {
                if (holder == Holder::None || (holder == Holder::Unknown && ours)) {
                    const Removal removal = removeLockThatTellsNothing(lockPath);
                    if (removal == Removal::Removed) continue;
                    if (removal == Removal::Impossible) return unlockable();
                } else if (holder == Holder::Unknown) {
                    // Another user's, and nothing tells whether a program of theirs holds it.
                    m_refusal = ZTLocalizedString("LibraryLockTellsNothing").arg(library, lockFile);
                    return Claim::HeldElsewhere;
                }
                // Made just now (its maker may be a start under way), or being looked at
                // by another start: looked at again in a moment.
                if (!deadline.hasExpired()) {
                    QThread::msleep(100);
                    continue;
                }
                m_refusal = ZTLocalizedString("LibraryLockTellsNothing").arg(library, lockFile);
                return Claim::NoAnswer;
            }
            // A program holds it (one starting this very moment has not written it yet)
            // or answers for the library: it takes this start's files as ever.
        }
        switch (handOver(absolute, int(qMax<qint64>(1, deadline.remainingTime())))) {
        case Answer::Taken: return Claim::HandedOver;
        case Answer::Busy:
        case Answer::None:
            // A holder that is quitting (or just went) lets go of its lock in a moment,
            // and this start takes it; one that stays silent to the end is reported.
            if (!deadline.hasExpired()) {
                QThread::msleep(100);
                continue;
            }
            m_refusal = named ? ZTLocalizedString("LibraryOpenNoAnswer").arg(library, QString::number(pid), lockFile)
                              : ZTLocalizedString("LibraryLockTellsNothing").arg(library, lockFile);
            return Claim::NoAnswer;
        }
    }
}

bool LibraryInstance::someoneListens() const {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    const bool connected = socket.waitForConnected(kProbeTimeoutMs);
    socket.abort();
    return connected;
}

bool LibraryInstance::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a program that died: this program holds the lock now, so no
    // other program is behind it.
    if (!m_server->listen(m_serverName)) {
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName)) {
            std::fprintf(stderr, "Marquetide: later starts cannot reach this one (%s)\n",
                         qPrintable(m_server->errorString()));
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            // A client that never finishes its request is dropped.
            QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
            if (socket->bytesAvailable() > 0) readRequest(socket);
        }
    });
    return true;
}

void LibraryInstance::readRequest(QLocalSocket* socket) {
    if (socket->bytesAvailable() > kRequestLimit) {
        socket->abort();
        return;
    }
    QDataStream in(socket);
    in.setVersion(QDataStream::Qt_6_4);
    in.startTransaction();
    quint32 magic = 0;
    QStringList files;
    in >> magic >> files;
    if (!in.commitTransaction()) return;  // the rest is still on its way
    if (magic != kMagic) {
        socket->abort();
        return;
    }
    // Answered before the files are opened: the later start ends at once, whatever the
    // import asks of the user.
    const bool taken = !m_accepting || m_accepting();
    QDataStream out(socket);
    out.setVersion(QDataStream::Qt_6_4);
    out << (taken ? kTaken : kBusy);
    socket->flush();
    socket->disconnectFromServer();
    if (taken) emit filesHandedOver(files);
}

LibraryInstance::Answer LibraryInstance::handOver(const QStringList& files, int timeoutMs) {
    QLocalSocket socket;
    // The holder may be starting this very moment (it listens right after locking):
    // try again for a while.
    QDeadlineTimer deadline(timeoutMs);
    auto remaining = [&deadline] { return int(qMax<qint64>(1, deadline.remainingTime())); };
    for (;;) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(qMin(1000, remaining()))) break;
        if (deadline.hasExpired()) return Answer::None;
        QThread::msleep(100);
    }
    QByteArray request;
    QDataStream out(&request, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kMagic << files;
    socket.write(request);
    if (!socket.waitForBytesWritten(remaining())) return Answer::None;
    while (socket.bytesAvailable() < qint64(sizeof(quint8)))
        if (!socket.waitForReadyRead(remaining())) return Answer::None;
    QDataStream in(&socket);
    in.setVersion(QDataStream::Qt_6_4);
    quint8 answer = 0;
    in >> answer;
    if (answer == kTaken) return Answer::Taken;
    if (answer == kBusy) return Answer::Busy;
    return Answer::None;
}
