#pragma once
// Whether files are there, asked without ever waiting on the caller's thread. A drive that
// stopped answering (a network share whose server went away, a sleeping NAS) holds any
// thread that asks it anything for minutes or for ever; only threads of this module ask,
// and a caller hears "not there now" for a path that did not answer in time.
//
// Paths are asked by drive (the mount each lies on): one drive that does not answer never
// delays the answers for another. A path whose question is still waiting is never asked
// again meanwhile, and the threads one silent drive can hold are few, so a drive that stays
// silent while the program keeps asking cannot pile threads up. Every thread is counted as
// a worker of the quit, and none starts once the quit has begun.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace PathPresence {

struct Found {
    bool answered = false;
    bool exists = false;
    bool isDir = false;
    bool isFile = false;
    bool isSymLink = false;
    qint64 size = -1;
};

// Asks the file system about each path on threads of its own and calls `answer` once, on
// `receiver`'s thread (not at all if receiver is gone), with an entry for every path. A path whose
// drive did not answer within `limit` has answered == false (and exists == false): "not there now".
// Called on `receiver`'s thread; `answer` is never called before ask() returns.
void ask(const QStringList& paths, QObject* receiver,
         std::function<void(const QHash<QString, Found>&)> answer,
         std::chrono::milliseconds limit = std::chrono::seconds(3));

// The same question, for the main thread when what it does next needs the answer (where a
// dialog starts, whether a chosen folder is listed already): an event loop runs until the
// answer comes, at most `limit`, with the user's input held back, so the window keeps
// drawing and a quit is heard. A path left out of the answer (the loop was ended from
// outside) is not answered.
QHash<QString, Found> askAndWait(const QStringList& paths, std::chrono::milliseconds limit);

// The same question for a caller that cannot run its event loop meanwhile (the quit): asked
// as it is made, its answer looked at when the caller likes. A path whose drive is asked
// something it has not answered for `limit` already counts as not answered, and is not
// asked again.
class Polled {
public:
    explicit Polled(const QStringList& paths, std::chrono::milliseconds limit = std::chrono::seconds(3));
    ~Polled();
    Polled(const Polled&) = delete;
    Polled& operator=(const Polled&) = delete;
    // Whether every path's drive has answered (false while one is asked, and for a path
    // not asked at all: stuck on an earlier question, or asked once the quit had begun).
    bool answered() const;

private:
    struct Asked;
    std::shared_ptr<Asked> m_asked;
};

// How many asking threads are alive now, stuck ones included.
int threadsAlive();

}  // namespace PathPresence
