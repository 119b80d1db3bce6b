#include "platform/TerminationSignal.h"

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
#include <fcntl.h>
#include <poll.h>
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
// Wakes the last guard: the handler writes 'T' for a signal, the main thread 'U' when it
// took one up, the guard's owner 'S' to stop it. Made once and never closed, so the
// handler never writes into a descriptor that was closed and perhaps reused.
std::atomic<int> s_guardWrite{-1};
int s_guardRead = -1;

void handler(int) {
    // Only async-signal-safe work here.
    const int savedErrno = errno;
    s_received.fetch_add(1);
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(s_pipe[1], &byte, 1);
    if (const int guard = s_guardWrite.load(); guard >= 0) n = ::write(guard, "T", 1);
    errno = savedErrno;
}

void wakeGuard(char why) {
    if (const int guard = s_guardWrite.load(); guard >= 0) [[maybe_unused]] const ssize_t n = ::write(guard, &why, 1);
}
}  // namespace

void catchEarly() {
    if (s_pipe[0] >= 0) return;
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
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
constexpr unsigned long long kNotClean = ~0ULL;
}

struct LastGuard::State {
    std::chrono::milliseconds limit;
    std::function<bool()> nothingUnsaved;
    std::function<void()> lastStep;
    // The change count at the main thread's last idle moment, when nothing was unsaved
    // then; kNotClean otherwise.
    std::atomic<unsigned long long> cleanAt{kNotClean};
    std::atomic_bool stop{false};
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

    void run() {
        for (;;) {
            if (!allTakenUp() && !guard()) return;
            if (!wait(-1)) return;
        }
    }

    // A SIGTERM the main thread has not taken up. False once the guard is to stop.
    bool guard() {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + limit;
        while (!allTakenUp()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) break;
            if (!wait(int(left))) return false;
        }
        if (allTakenUp()) return true;
        const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
        if (cleanAt.load() == Value::mutationCount()) {
            std::fprintf(stderr,
                         "Marquetide: SIGTERM was not taken up within %lld s (the main thread is held, perhaps by a "
                         "drive that does not answer); nothing is unsaved, so the program ends without it\n",
                         seconds);
            if (lastStep) lastStep();
            std::fflush(stderr);
            std::_Exit(0);
        }
        std::fprintf(stderr,
                     "Marquetide: SIGTERM was not taken up within %lld s (the main thread is held, perhaps by a drive "
                     "that does not answer); it holds unsaved work, so the program keeps waiting for it\n",
                     seconds);
        while (!allTakenUp())
            if (!wait(-1)) return false;
        return true;
    }
};

LastGuard::LastGuard(std::chrono::milliseconds limit, std::function<bool()> nothingUnsaved, std::function<void()> lastStep)
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.limit = limit;
    s.nothingUnsaved = std::move(nothingUnsaved);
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
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &s.context, [&s] {
            const unsigned long long before = Value::mutationCount();
            const bool clean = s.nothingUnsaved && s.nothingUnsaved();
            const unsigned long long after = Value::mutationCount();
            s.cleanAt.store(clean && before == after ? after : kNotClean);
        });
    s.thread = std::thread([&s] { s.run(); });
}

LastGuard::~LastGuard() {
    State& s = *m_state;
    if (!s.thread.joinable()) return;
    s.stop = true;
    wakeGuard('S');
    s.thread.join();
}
}  // namespace TerminationSignal
