#include "platform/MainThreadFiles.h"

#include "platform/MainThread.h"

#include <atomic>

namespace {
std::atomic<MainThreadFiles::Watcher> g_watcher{nullptr};
// Touched on the main thread only (the only thread whose entries are told).
int g_allowed = 0;
}  // namespace

void MainThreadFiles::entering(const char* wayIn, const QString& path) {
    const Watcher watcher = g_watcher.load(std::memory_order_relaxed);
    if (!watcher || !MainThread::isMainThread() || g_allowed > 0) return;
    watcher(wayIn, path);
}

void MainThreadFiles::setWatcher(Watcher watcher) { g_watcher.store(watcher); }

MainThreadFiles::Allowed::Allowed() {
    if (MainThread::isMainThread()) ++g_allowed;
}

MainThreadFiles::Allowed::~Allowed() {
    if (MainThread::isMainThread()) --g_allowed;
}
