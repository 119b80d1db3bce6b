#include "app/LibraryInstance.h"

#include "utilities/ZTFunctions.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {
// "MQL1": the first word of a hand-over, so a stray client is told apart.
constexpr quint32 kMagic = 0x4d514c31;
constexpr quint8 kTaken = 1;
constexpr quint8 kBusy = 2;
// A hand-over is a list of paths; anything larger is not one of ours.
constexpr qint64 kRequestLimit = 4 * 1024 * 1024;
constexpr int kRequestTimeoutMs = 10000;

QString runtimeFolder() {
    // The user's private runtime folder when the session has one; else the temporary
    // folder (the socket itself is then made accessible to this user only).
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable()) return runtime;
    return QDir::tempPath();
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

QString LibraryInstance::serverName(const QString& libraryFolder) {
    const QFileInfo info(libraryFolder);
    const QString canonical = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    // A socket path is limited to about a hundred bytes: the name stays short.
    return runtimeFolder() + QStringLiteral("/marquetide-%1-%2").arg(QString::number(::getuid()), QString::fromLatin1(hash));
}

LibraryInstance::Claim LibraryInstance::claim(const QStringList& files) {
    // The library folder is made here on a first start (it would be made next anyway).
    QDir().mkpath(m_folder);
    m_serverName = serverName(m_folder);
    const QString lockPath = m_folder + QLatin1Char('/') + lockFileName();
    QStringList absolute;
    for (const QString& f : files)
        if (!f.isEmpty()) absolute << QFileInfo(f).absoluteFilePath();
    const QString library = QDir::toNativeSeparators(m_folder);
    QDeadlineTimer deadline(m_answerTimeoutMs);
    for (;;) {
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
            // Nothing can be written in the library folder (a read-only drive): no second
            // program can lock it either. The library's own load and save report the rest.
            std::fprintf(stderr, "Marquetide: the library folder %s cannot be locked\n", qPrintable(m_folder));
            m_lock.reset();
            return Claim::Owner;
        }
        qint64 pid = 0;
        QString host, app;
        m_lock->getLockInfo(&pid, &host, &app);
        m_lock.reset();
        const QFileInfo lockInfo(lockPath);
        if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
            m_refusal = ZTLocalizedString("LibraryOpenOnOtherMachine").arg(library, host, QString::number(pid));
            return Claim::HeldElsewhere;
        }
        if (lockInfo.exists() && lockInfo.ownerId() != uint(::getuid())) {
            m_refusal = ZTLocalizedString("LibraryOpenByOtherUser").arg(library, lockInfo.owner(), QString::number(pid));
            return Claim::HeldElsewhere;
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
            m_refusal = ZTLocalizedString("LibraryOpenNoAnswer").arg(library, QString::number(pid));
            return Claim::NoAnswer;
        }
    }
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
