#pragma once
// One library is open in one program at a time. Two programs holding the same library
// would each write it at quit, the last one silently throwing away the other's changes.
//
// The first start locks the library folder (a lock file recording the process, the user
// and the machine) and listens on a local socket named from the user and the library's
// canonical path. A later start of the same user on the same machine finds the lock,
// hands its command-line files to the running program over that socket, waits for the
// answer and ends; the running program brings its window forward and imports the files
// as if they had been named on its own command line. A lock held by another user or on
// another machine (a library on a shared drive) is reported, and the later start quits
// without writing anything. A lock left by a program that died (a crash, a kill) is
// taken over, and so is a lock file that says nothing of its holder (empty after a crash
// or a power cut between making and writing it, or damaged) once no running program holds
// it or answers for it. A library folder in which no lock can be made (read-only, full)
// is not opened at all: without the lock a second program could open it too. Every
// refusal names the lock file.
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

class LibraryInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Owner,          // this program holds the library
        HandedOver,     // the running program took this start's files
        HeldElsewhere,  // another user or another machine holds it: refusal() says so
        NoAnswer,       // a program of this user holds it but does not answer: refusal() says so
        Unlockable,     // no lock can be made in the library folder: refusal() says why
    };

    explicit LibraryInstance(const QString& libraryFolder, QObject* parent = nullptr);
    ~LibraryInstance() override;

    // Locks the library, or hands `files` to the program that holds it. `files` are
    // made absolute here: the running program has its own working folder.
    Claim claim(const QStringList& files);
    // What to tell the user when claim() answered HeldElsewhere, NoAnswer or Unlockable.
    QString refusal() const { return m_refusal; }

    // The lock file's name inside the library folder (a library move leaves it behind).
    static QString lockFileName();
    // What the user is told of a library reached through `link`, a link that leads
    // nowhere (a drive that is not connected).
    static QString unreachableText(const QString& libraryFolder, const QString& link);
    // The local socket the holder of `libraryFolder` listens on.
    static QString serverName(const QString& libraryFolder);

    // How long a later start tries to reach the holder, and waits for its answer.
    void setAnswerTimeout(int ms) { m_answerTimeoutMs = ms; }
    // Whether the holder takes files now; a holder that is quitting answers no, and the
    // later start waits for the lock instead (its files would be lost otherwise).
    void setAccepting(std::function<bool()> accepting) { m_accepting = std::move(accepting); }

signals:
    // Files a later start handed over (possibly none: it only asked for the window).
    void filesHandedOver(const QStringList& files);

private:
    enum class Answer { Taken, Busy, None };
    bool listen();
    Answer handOver(const QStringList& files, int timeoutMs);
    // Whether a program answers on the socket at this moment (no waiting for one that is
    // only starting).
    bool someoneListens() const;
    void readRequest(QLocalSocket* socket);

    QString m_folder;
    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QString m_refusal;
    int m_answerTimeoutMs = 30000;
    std::function<bool()> m_accepting;
};
