#include "tests/support/GuiWatchdog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

GuiWatchdog::GuiWatchdog(std::string what, std::chrono::seconds limit)
{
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
            if (std::getenv("MQ_HOLD_STACKS")) {
                char cmd[256];
                std::snprintf(cmd, sizeof cmd, "gdb -p %d -batch -ex 'thread apply all bt 30' >&2 2>/dev/null", int(::getpid()));
                std::fflush(stderr);
                [[maybe_unused]] int rc = std::system(cmd);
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
