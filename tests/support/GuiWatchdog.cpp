#include "tests/support/GuiWatchdog.h"

#include "platform/LazyLibraries.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// With MQ_HOLD_STACKS set, the held main thread prints its own stack when the watchdog
// signals it: a thread waiting for a lock or another thread takes the signal at once. (A
// debugger would wait to attach for as long as a thread sits in a request to a sleeping
// drive, and hold the test with it.)
std::atomic<bool> s_stackShown{false};

int stackSignal() { return SIGRTMIN + 7; }

void showStack(int)
{
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    static const char head[] = "the held main thread's stack:\n";
    [[maybe_unused]] const ssize_t w = ::write(STDERR_FILENO, head, sizeof head - 1);
    ::backtrace_symbols_fd(frames, n, STDERR_FILENO);
    s_stackShown = true;
}

bool showsStacks()
{
    static const bool shows = [] {
        if (!std::getenv("MQ_HOLD_STACKS"))
            return false;
        void* frames[4];
        ::backtrace(frames, 4);  // loads what backtrace needs before a handler calls it
        struct sigaction action {};
        action.sa_handler = showStack;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        return ::sigaction(stackSignal(), &action, nullptr) == 0;
    }();
    return shows;
}

}  // namespace

GuiWatchdog::GuiWatchdog(std::string what, std::chrono::seconds limit)
{
    // The decoders and the player are opened at their first use, on the thread that uses
    // them first, often the window's: a hundred libraries loaded and linked, which on a busy
    // machine holds that thread for seconds. That is not what a road with a watchdog
    // measures: they are open before it starts.
    LazyLibraries::ready(LazyLibraries::Set::FFmpeg);
    LazyLibraries::ready(LazyLibraries::Set::Player);
    m_mainThread = pid_t(::syscall(SYS_gettid));
    showsStacks();
    m_lastBeatMs = nowMs();
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const long long now = nowMs();
        const long long pause = now - m_lastBeatMs.exchange(now);
        if (pause > m_longestMs.load()) m_longestMs = pause;
        ++m_beats;
    });
    m_timer.start();
    m_thread = std::thread(&GuiWatchdog::watch, this, std::move(what), limit);
}

GuiWatchdog::~GuiWatchdog()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stop.notify_all();
    m_thread.join();
}

long long GuiWatchdog::nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::chrono::milliseconds GuiWatchdog::longestPause() const
{
    return std::chrono::milliseconds(std::max(m_longestMs.load(), nowMs() - m_lastBeatMs.load()));
}

void GuiWatchdog::resetPauses()
{
    m_lastBeatMs = nowMs();
    m_longestMs = 0;
}

void GuiWatchdog::onHeld(std::chrono::milliseconds after, std::function<void()> release)
{
    const std::lock_guard lock(m_mutex);
    m_heldAfter = after;
    m_release = std::move(release);
}

void GuiWatchdog::watch(std::string what, std::chrono::seconds limit)
{
    using Clock = std::chrono::steady_clock;
    int seen = m_beats.load();
    Clock::time_point since = Clock::now();
    bool released = false;
    std::unique_lock lock(m_mutex);
    while (!m_stop.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stopping; })) {
        const int now = m_beats.load();
        if (now != seen) {
            seen = now;
            since = Clock::now();
            released = false;
        } else if (m_release && !released && Clock::now() - since > m_heldAfter) {
            released = true;
            std::fprintf(stderr, "the main thread has been held for %lld ms: %s\n",
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count()),
                         what.c_str());
            if (showsStacks()) {
                std::fflush(stderr);
                s_stackShown = false;
                ::syscall(SYS_tgkill, ::getpid(), m_mainThread, stackSignal());
                for (int i = 0; i < 100 && !s_stackShown; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            m_release();
        } else if (Clock::now() - since > limit) {
            std::fprintf(stderr, "FAILED: the main thread did not run its timer for %lld s: %s\n",
                         static_cast<long long>(limit.count()), what.c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
}
