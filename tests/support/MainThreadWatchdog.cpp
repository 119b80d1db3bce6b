/*
 * A 20 ms timer on the main thread stamps the time of its last beat and counts the beats. A
 * separate thread checks that stamp every 100 ms. Once the stamp is older than heldMs, the thread
 * force-unmounts the folder and sets the freed flag. The destructor stops that thread and joins
 * it.
 */
#include "tests/support/MainThreadWatchdog.h"

#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <sys/mount.h>

namespace {
long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

MainThreadWatchdog::MainThreadWatchdog(const QString& mountFolder, int heldMs)
    : m_folder(QFile::encodeName(mountFolder)), m_heldMs(heldMs), m_timer(std::make_unique<QTimer>()), m_lastBeatMs(nowMs()) {
    m_timer->setInterval(20);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        m_lastBeatMs = nowMs();
        ++m_beats;
    });
    m_timer->start();
    m_thread = std::thread([this] {
        while (!m_stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // m_freed makes the unmount happen at most once. With the default heldMs of 20000, the
            // first check that finds no beat for 20 s unmounts, and every later pass only sleeps
            // until the destructor sets m_stop.
            if (m_freed.load() || nowMs() - m_lastBeatMs.load() < m_heldMs) continue;
            // A forced unmount aborts a FUSE mount's connection even where the mount
            // itself stays (busy): the requests waiting in it fail.
            std::fprintf(stderr, "the main thread was held for %d ms: the watchdog ends the mount's connection\n", m_heldMs);
            ::umount2(m_folder.constData(), MNT_FORCE);
            m_freed = true;
        }
    });
}

MainThreadWatchdog::~MainThreadWatchdog() {
    m_stop = true;
    m_thread.join();
}
