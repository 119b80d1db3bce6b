#pragma once
// A test of something that must never hold the main thread (a drive that stopped
// answering) fails instead of hanging the suite: a timer on the main thread beats, and a
// thread of its own ends the test program with a message when the beats stop for `limit`.
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

class GuiWatchdog {
public:
    explicit GuiWatchdog(std::string what, std::chrono::seconds limit = std::chrono::seconds(60));
    ~GuiWatchdog();
    GuiWatchdog(const GuiWatchdog&) = delete;
    GuiWatchdog& operator=(const GuiWatchdog&) = delete;

    // How often the main thread's timer fired so far.
    int beats() const { return m_beats.load(); }

    // The longest the main thread went without running its timer since the last
    // resetPauses(), a pause still going on included.
    std::chrono::milliseconds longestPause() const;
    void resetPauses();
    // Once the main thread has been held for `after`, `release` runs on the watchdog's
    // own thread (once per pause): a test wakes the drive that holds it there, so a held
    // window ends as a failed check instead of a hung test. With MQ_HOLD_STACKS set in the
    // environment, the main thread's stack is printed first, to find what held it.
    void onHeld(std::chrono::milliseconds after, std::function<void()> release);

private:
    static long long nowMs();
    void watch(std::string what, std::chrono::seconds limit);

    QTimer m_timer;
    std::atomic<int> m_beats{0};
    std::atomic<long long> m_lastBeatMs{0};
    std::atomic<long long> m_longestMs{0};
    std::chrono::milliseconds m_heldAfter{0};
    std::function<void()> m_release;
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopping = false;
    std::thread m_thread;
    pid_t m_mainThread = 0;
};
