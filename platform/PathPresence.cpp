#include "platform/PathPresence.h"

#include "platform/ThreadName.h"
#include "platform/Workers.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <system_error>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using PathPresence::Found;

// A drive whose every asking thread is stuck gets another one only while it has fewer than
// this many: a path that leads onto a silent drive through a link is grouped with the
// drive the link lies on, and must not keep the other paths there waiting for good.
constexpr int kThreadsPerDrive = 3;
// And never more than this many at once, stuck or not.
constexpr int kThreadsInAll = 16;

class Courier;

struct Request {
    QHash<QString, Found> results;
    QSet<QString> waitingFor;
    Courier* courier = nullptr;  // null once answered or once the receiver went
};
using RequestPtr = std::shared_ptr<Request>;

struct Question {
    QString drive;
    std::vector<std::weak_ptr<Request>> requests;
    bool asking = false;
    Clock::time_point since;
};

struct Drive {
    std::deque<QString> queue;
    int threads = 0;
    // When each of the drive's threads took up the question it is asking now.
    QHash<int, Clock::time_point> asking;
};

// The mount points, longest first, read again whenever the kernel says the table changed.
// Reading the table asks no mounted file system anything.
class MountTable {
public:
    QString driveOf(const QString& path) {
        refreshIfChanged();
        const QString clean = QDir::cleanPath(path);
        if (!clean.startsWith(QLatin1Char('/'))) return QString();
        for (const QString& point : m_points) {
            if (point == QLatin1String("/")) return point;
            if (clean.size() == point.size() ? clean == point
                                             : clean.startsWith(point) && clean.at(point.size()) == QLatin1Char('/'))
                return point;
        }
        // No table: the first two folders stand in for the drive.
        return clean.section(QLatin1Char('/'), 0, 2);
    }

private:
    void refreshIfChanged() {
        if (m_fd < 0) {
            m_fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
            if (m_fd < 0) return;
        } else {
            pollfd p{m_fd, POLLPRI, 0};
            if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLPRI | POLLERR))) return;
        }
        QByteArray text;
        ::lseek(m_fd, 0, SEEK_SET);
        char buffer[8192];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        m_points.clear();
        for (const QByteArray& line : text.split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() > 4) m_points.append(unescape(fields.at(4)));
        }
        std::sort(m_points.begin(), m_points.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    }
    // The table writes a space, tab, newline and backslash in a mount point as \ooo.
    static QString unescape(const QByteArray& field) {
        QByteArray out;
        for (int i = 0; i < field.size(); ++i) {
            if (field.at(i) == '\\' && i + 3 < field.size()) {
                bool ok = false;
                const int code = field.mid(i + 1, 3).toInt(&ok, 8);
                if (ok) {
                    out.append(char(code));
                    i += 3;
                    continue;
                }
            }
            out.append(field.at(i));
        }
        return QFile::decodeName(out);
    }

    int m_fd = -1;
    QStringList m_points;
};

struct State {
    std::mutex mutex;
    MountTable mounts;
    QHash<QString, Question> questions;  // queued or being asked
    QHash<QString, Drive> drives;
    int threads = 0;
    int nextThread = 0;
};

State& state() {
    // Never destroyed: a stuck thread may still leave after static destruction began.
    static State* s = new State;
    return *s;
}

void deliverLater(Request& request);

Found look(const QString& path) {
    const QFileInfo info(path);
    Found found;
    found.answered = true;
    found.isSymLink = info.isSymLink();
    found.exists = info.exists();
    if (found.exists) {
        found.isDir = info.isDir();
        found.isFile = info.isFile();
        found.size = info.size();
    }
    return found;
}

void startThread(State& s, const QString& driveName);

// Gives `drive` another thread when it has paths waiting and each of its threads has been
// asking one question for longer than `limit` (or it has none). Called with the lock held.
void wake(State& s, const QString& driveName, std::chrono::milliseconds limit) {
    auto it = s.drives.find(driveName);
    if (it == s.drives.end() || it->queue.empty() || Workers::quitHasBegun()) return;
    const Clock::time_point now = Clock::now();
    int free = it->threads;
    for (const Clock::time_point since : std::as_const(it->asking))
        if (now - since >= limit) --free;
    if (free > 0 || it->threads >= kThreadsPerDrive || s.threads >= kThreadsInAll) return;
    startThread(s, driveName);
}

void askOnThisThread(const QString& driveName, int id) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    for (;;) {
        Drive& drive = s.drives[driveName];
        if (drive.queue.empty() || Workers::quitHasBegun()) {
            --drive.threads;
            --s.threads;
            if (drive.threads == 0 && drive.queue.empty()) s.drives.remove(driveName);
            return;
        }
        const QString path = drive.queue.front();
        drive.queue.pop_front();
        auto question = s.questions.find(path);
        if (question == s.questions.end()) continue;
        question->asking = true;
        question->since = Clock::now();
        drive.asking.insert(id, question->since);
        lock.unlock();
        const Found found = look(path);
        lock.lock();
        s.drives[driveName].asking.remove(id);
        question = s.questions.find(path);
        if (question == s.questions.end()) continue;
        for (const std::weak_ptr<Request>& weak : question->requests) {
            const RequestPtr request = weak.lock();
            if (!request || !request->waitingFor.remove(path)) continue;
            request->results.insert(path, found);
            if (request->waitingFor.isEmpty()) deliverLater(*request);
        }
        s.questions.erase(question);
    }
}

void startThread(State& s, const QString& driveName) {
    const int id = s.nextThread++;
    ++s.drives[driveName].threads;
    ++s.threads;
    // Counted before it starts, so the quit cannot miss it; a thread stuck for good ends
    // with the process.
    try {
        std::thread([running = Workers::running(), driveName, id] {
            ThreadName::set("PathPresence");
            askOnThisThread(driveName, id);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the paths stay queued and are not there now when their time is up.
        --s.drives[driveName].threads;
        --s.threads;
    }
}

// Lives on the receiver's thread as its child: goes with it, and then nothing is answered.
class Courier : public QObject {
public:
    Courier(QObject* receiver, RequestPtr request, std::function<void(const QHash<QString, Found>&)> answer,
            std::chrono::milliseconds limit)
        : QObject(receiver), m_request(std::move(request)), m_answer(std::move(answer)), m_limit(limit) {
        m_request->courier = this;
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &Courier::giveUp);
    }
    ~Courier() override {
        const std::lock_guard lock(state().mutex);
        if (m_request->courier == this) m_request->courier = nullptr;
    }
    void startTimer() { m_timer.start(m_limit); }

    void finish() {
        QHash<QString, Found> results;
        {
            const std::lock_guard lock(state().mutex);
            if (m_finished) return;
            m_finished = true;
            m_request->courier = nullptr;
            results = std::move(m_request->results);
        }
        m_timer.stop();
        deleteLater();
        m_answer(results);
    }

private:
    // The paths not answered in time are not there now; the drives they wait on get a
    // fresh thread for the paths queued behind a stuck one.
    void giveUp() {
        {
            State& s = state();
            const std::lock_guard lock(s.mutex);
            QSet<QString> drives;
            for (const QString& path : std::as_const(m_request->waitingFor)) {
                m_request->results.insert(path, Found{});
                const auto question = s.questions.constFind(path);
                if (question != s.questions.cend()) drives.insert(question->drive);
            }
            m_request->waitingFor.clear();
            for (const QString& drive : std::as_const(drives)) wake(s, drive, m_limit);
        }
        finish();
    }

    RequestPtr m_request;
    std::function<void(const QHash<QString, Found>&)> m_answer;
    std::chrono::milliseconds m_limit;
    QTimer m_timer;
    bool m_finished = false;
};

// Called with the lock held, from any thread.
void deliverLater(Request& request) {
    if (request.courier) QMetaObject::invokeMethod(request.courier, &Courier::finish, Qt::QueuedConnection);
}

// Puts `request`'s questions about `paths` to their drives. Called with the lock held.
void enqueue(State& s, const RequestPtr& request, const QStringList& paths, std::chrono::milliseconds limit) {
    const Clock::time_point now = Clock::now();
    QSet<QString> drives;
    for (const QString& path : paths) {
        if (request->results.contains(path) || request->waitingFor.contains(path)) continue;
        if (path.isEmpty() || Workers::quitHasBegun()) {
            request->results.insert(path, Found{});
            continue;
        }
        auto question = s.questions.find(path);
        if (question != s.questions.end()) {
            // Still stuck on an earlier question: not there now, and not asked again.
            if (question->asking && now - question->since >= limit) {
                request->results.insert(path, Found{});
                continue;
            }
        } else {
            question = s.questions.insert(path, Question{s.mounts.driveOf(path), {}, false, {}});
            s.drives[question->drive].queue.push_back(path);
        }
        question->requests.push_back(request);
        request->waitingFor.insert(path);
        drives.insert(question->drive);
    }
    for (const QString& drive : std::as_const(drives)) wake(s, drive, limit);
}

}  // namespace

void PathPresence::ask(const QStringList& paths, QObject* receiver,
                       std::function<void(const QHash<QString, Found>&)> answer, std::chrono::milliseconds limit) {
    if (!receiver) return;
    Q_ASSERT(receiver->thread() == QThread::currentThread());
    const auto request = std::make_shared<Request>();
    auto* courier = new Courier(receiver, request, std::move(answer), limit);
    State& s = state();
    {
        const std::lock_guard lock(s.mutex);
        enqueue(s, request, paths, limit);
        if (request->waitingFor.isEmpty()) deliverLater(*request);
    }
    courier->startTimer();
}

QHash<QString, Found> PathPresence::askAndWait(const QStringList& paths, std::chrono::milliseconds limit) {
    QEventLoop loop;
    QHash<QString, Found> answer;
    // The loop is the receiver: if it ends early (the program quits), its answer is never
    // delivered, and nothing counts as answered.
    ask(paths, &loop, [&](const QHash<QString, Found>& found) {
        answer = found;
        loop.quit();
    }, limit);
    // Without the user's input: a second click on what asked cannot ask again meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return answer;
}

struct PathPresence::Polled::Asked {
    RequestPtr request = std::make_shared<Request>();
};

PathPresence::Polled::Polled(const QStringList& paths, std::chrono::milliseconds limit)
    : m_asked(std::make_shared<Asked>()) {
    State& s = state();
    const std::lock_guard lock(s.mutex);
    enqueue(s, m_asked->request, paths, limit);
}

PathPresence::Polled::~Polled() = default;

bool PathPresence::Polled::answered() const {
    const std::lock_guard lock(state().mutex);
    const Request& request = *m_asked->request;
    return request.waitingFor.isEmpty() &&
           std::all_of(request.results.cbegin(), request.results.cend(), [](const Found& f) { return f.answered; });
}

int PathPresence::threadsAlive() {
    State& s = state();
    const std::lock_guard lock(s.mutex);
    return s.threads;
}
