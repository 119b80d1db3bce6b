#pragma once
// For tests of code that must never hold the main thread on a drive that stopped
// answering: if it does, the test fails instead of hanging. A timer on the main thread
// beats while its event loop runs; a watchdog thread that misses the beat for long
// (`heldMs`, far beyond any wait on a busy machine) ends the connection of the mount at
// `mountFolder` (every request waiting there fails at once), which frees the main thread,
// and remembers that it had to.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

class QTimer;

class MainThreadWatchdog {
public:
    explicit MainThreadWatchdog(const QString& mountFolder, int heldMs = 20000);
    ~MainThreadWatchdog();
    MainThreadWatchdog(const MainThreadWatchdog&) = delete;
    MainThreadWatchdog& operator=(const MainThreadWatchdog&) = delete;

    // Whether the main thread was held until the watchdog freed it.
    bool hadToFreeTheMainThread() const { return m_freed.load(); }
    // How often the timer has fired on the main thread so far.
    int beats() const { return m_beats.load(); }

private:
    QByteArray m_folder;
    int m_heldMs;
    std::unique_ptr<QTimer> m_timer;
    std::atomic<long long> m_lastBeatMs;
    std::atomic<int> m_beats{0};
    std::atomic_bool m_freed{false};
    std::atomic_bool m_stop{false};
    std::thread m_thread;
};
