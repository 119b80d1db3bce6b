#include "tests/support/GuiWatchdog.h"

#include <cstdio>
#include <cstdlib>

GuiWatchdog::GuiWatchdog(std::string what, std::chrono::seconds limit)
{
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_beats; });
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

void GuiWatchdog::watch(std::string what, std::chrono::seconds limit)
{
    using Clock = std::chrono::steady_clock;
    int seen = m_beats.load();
    Clock::time_point since = Clock::now();
    std::unique_lock lock(m_mutex);
    while (!m_stop.wait_for(lock, std::chrono::milliseconds(200), [this] { return m_stopping; })) {
        const int now = m_beats.load();
        if (now != seen) {
            seen = now;
            since = Clock::now();
        } else if (Clock::now() - since > limit) {
            std::fprintf(stderr, "FAILED: the main thread did not run its timer for %lld s: %s\n",
                         static_cast<long long>(limit.count()), what.c_str());
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
}
