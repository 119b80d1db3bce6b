#include "platform/TerminationSignal.h"

#include "platform/ThreadName.h"
#include "platform/Value.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace TerminationSignal {
namespace {
int s_pipe[2] = {-1, -1};
std::function<void()> s_callback;
QSocketNotifier* s_notifier = nullptr;
// Signals caught, and signals the main thread has taken up: the last guard compares them.
std::atomic<unsigned> s_received{0};
std::atomic<unsigned> s_takenUp{0};
// Wakes the last guard: the signal's thread writes 'T' for a signal, the main thread 'U'
// when it took one up, the guard's owner 'S' to stop it. Made once and never closed, so
// nothing ever writes into a descriptor that was closed and perhaps reused.
std::atomic<int> s_guardWrite{-1};
int s_guardRead = -1;

// A SIGTERM came: the main thread and the guard hear of it. Only what is safe in a
// signal handler, which runs it too.
void received() {
    s_received.fetch_add(1);
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(s_pipe[1], &byte, 1);
    if (const int guard = s_guardWrite.load(); guard >= 0) n = ::write(guard, "T", 1);
}

// For a thread that was made before catchEarly() and so does not block the signal (a
// test program's; the program makes none): the signal may be handed to it.
void handler(int) {
    const int savedErrno = errno;
    received();
    errno = savedErrno;
}

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    return set;
}

// The signal's own thread: every SIGTERM sent to the process waits for it, whatever the
// other threads are doing.
void listen() {
    ThreadName::set("SigtermListen");
    const sigset_t set = terminationSet();
    for (;;)
        if (::sigwaitinfo(&set, nullptr) == SIGTERM) received();
}

void wakeGuard(char why) {
    if (const int guard = s_guardWrite.load(); guard >= 0) [[maybe_unused]] const ssize_t n = ::write(guard, &why, 1);
}
}  // namespace

void restoreForChild() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void catchEarly() {
    if (s_pipe[0] >= 0) return;
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    // A child made by fork() (a detached start, system()) gets the signal back before it
    // runs its program.
    ::pthread_atfork(nullptr, nullptr, restoreForChild);
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // It inherits the blocked signal, as every later thread does, and waits for it.
    std::thread(listen).detach();
}

void install(std::function<void()> onTerminate) {
    s_callback = std::move(onTerminate);
    catchEarly();
    if (s_pipe[0] < 0 || s_notifier) return;
    s_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(s_notifier, &QSocketNotifier::activated, [] {
        char buffer[16];
        while (::read(s_pipe[0], buffer, sizeof buffer) > 0) {
        }
        // Taken up: from here the orderly quit is the main thread's.
        s_takenUp.store(s_received.load());
        wakeGuard('U');
        if (s_callback) s_callback();
    });
}

// ---- the last guard ---------------------------------------------------------------------

namespace {
constexpr unsigned long long kNotSeen = ~0ULL;
// How long the last step may take: a lock file on a drive that stopped answering is left
// for the next start, which takes over a lock whose process is gone.
constexpr std::chrono::seconds kLastStepAtMost{2};

void say(const QString& line) { std::fprintf(stderr, "Marquetide: %s\n", qPrintable(line)); }
}  // namespace

struct LastGuard::State {
    std::chrono::milliseconds limit;
    std::chrono::milliseconds heldLimit;
    std::function<QStringList()> unsaved;
    std::function<void()> lastStep;
    // The main thread's last answer, given at its last idle moment, and the change count
    // then (kNotSeen before the first answer, or when the answer itself changed anything).
    std::mutex mutex;
    QStringList lines;
    unsigned long long seenAt = kNotSeen;
    std::atomic_bool stop{false};
    // The signals this guard has bounded (those taken up before it was made are not its own).
    unsigned watched = s_takenUp.load();
    QObject context;
    std::thread thread;

    // Reads what woke the guard; false once it is to stop.
    bool drain() {
        char buffer[64];
        while (::read(s_guardRead, buffer, sizeof buffer) > 0) {
        }
        return !stop.load();
    }
    // Waits at most `ms` (-1: without end) for something to wake the guard.
    bool wait(int ms) {
        pollfd p{s_guardRead, POLLIN, 0};
        while (::poll(&p, 1, ms) < 0 && errno == EINTR) {
        }
        return drain();
    }
    static bool allTakenUp() { return s_takenUp.load() >= s_received.load(); }

    // Notes what ending now would lose, as the main thread sees it this moment.
    void takeStock() {
        const unsigned long long before = Value::mutationCount();
        QStringList answer = unsaved ? unsaved() : QStringList();
        const unsigned long long after = Value::mutationCount();
        std::lock_guard lock(mutex);
        lines = std::move(answer);
        seenAt = before == after ? after : kNotSeen;
    }

    void run() {
        ThreadName::set("SigtermGuard");
        for (;;) {
            // A SIGTERM the guard has not watched yet: it bounds the process from now on,
            // whether the main thread takes it up or not.
            if (const unsigned received = s_received.load(); received != watched) {
                watched = received;
                if (!guard()) return;
            }
            if (!wait(-1)) return;
        }
    }

    // What ending now would lose, as the main thread last saw it.
    QStringList lost() {
        std::lock_guard lock(mutex);
        QStringList out = lines;
        if (seenAt == kNotSeen) out << QStringLiteral("the work the main thread was doing (it was never seen idle)");
        else if (seenAt != Value::mutationCount())
            out << QStringLiteral("the changes the main thread made after it was last idle");
        return out;
    }

    // Waits until `deadline`; false once the guard is to stop (the program ended its quit).
    template <class TimePoint> bool waitUntil(TimePoint deadline) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TimePoint::clock::now()).count();
            if (left <= 0) return true;
            if (!wait(int(left))) return false;
        }
    }

    void end(int status) {
        if (lastStep) {
            auto done = std::make_shared<std::atomic_bool>(false);
            std::thread([step = lastStep, done] {
                ThreadName::set("SigtermLastStep");
                step();
                done->store(true);
            }).detach();
            const auto deadline = std::chrono::steady_clock::now() + kLastStepAtMost;
            while (!done->load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::fflush(stderr);
        std::_Exit(status);
    }

    // A SIGTERM came: the program is to be gone within `limit` where nothing unsaved is lost,
    // else within `heldLimit`, whatever its main thread waits for (a drive that does not
    // answer, before it took the signal up or in the quit after). False once the guard is to stop.
    bool guard() {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point signalled = Clock::now();
        if (!waitUntil(signalled + limit)) return false;
        const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
        // Not taken up: the main thread is held where it was; taken up: the quit is held.
        const QString held =
            (allTakenUp() ? QStringLiteral("the quit did not end within %1 s of SIGTERM (it waits, perhaps for a drive "
                                           "that does not answer)")
                          : QStringLiteral("SIGTERM was not taken up within %1 s (the main thread is held, perhaps by a "
                                           "drive that does not answer)"))
                .arg(seconds);
        QStringList work = lost();
        if (work.isEmpty()) {
            say(held + QStringLiteral("; nothing is unsaved, so the program ends without it"));
            end(0);
        }
        const long long more = std::chrono::duration_cast<std::chrono::seconds>(heldLimit - limit).count();
        say(QStringLiteral("%1; it holds unsaved work, so the program keeps waiting for it at most %2 s more:")
                .arg(held, QString::number(std::max<long long>(0, more))));
        for (const QString& line : work) say(QStringLiteral("  ") + line);
        std::fflush(stderr);
        if (!waitUntil(signalled + heldLimit)) return false;
        // A held program is ended with SIGKILL next, losing the same without a word.
        work = lost();
        std::fprintf(stderr,
                     "Marquetide: the main thread was not free again within %lld s of SIGTERM; the program ends "
                     "without it, and this is lost:\n",
                     (long long)std::chrono::duration_cast<std::chrono::seconds>(heldLimit).count());
        for (const QString& line : work) say(QStringLiteral("  ") + line);
        end(1);
        return false;
    }
};

LastGuard::LastGuard(std::chrono::milliseconds limit, std::function<QStringList()> unsaved,
                     std::function<void()> lastStep, std::chrono::milliseconds heldLimit)
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.limit = limit;
    s.heldLimit = std::max(heldLimit, limit);
    s.unsaved = std::move(unsaved);
    s.lastStep = std::move(lastStep);
    if (s_guardWrite.load() < 0) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
        s_guardRead = fds[0];
        s_guardWrite.store(fds[1]);
    }
    s.drain();  // what woke an earlier guard
    // The state as the main thread last saw it, each time its event loop is about to wait:
    // then nothing is half done.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &s.context, [&s] { s.takeStock(); });
    s.thread = std::thread([&s] { s.run(); });
}

void LastGuard::takeStock() { m_state->takeStock(); }

LastGuard::~LastGuard() {
    State& s = *m_state;
    if (!s.thread.joinable()) return;
    s.stop = true;
    wakeGuard('S');
    s.thread.join();
}
}  // namespace TerminationSignal
