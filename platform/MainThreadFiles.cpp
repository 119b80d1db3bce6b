/*
 * entering tells the watcher of main-thread calls, except while an Allowed object stands on the
 * main thread or when the path lies inside a folder the OwnFolders callback lists. Both callbacks
 * are plain function pointers kept in atomics, so any thread may read them.
 */
#include "platform/MainThreadFiles.h"

#include "platform/MainThread.h"

#include <QDir>

#include <atomic>

namespace {
std::atomic<MainThreadFiles::Watcher> g_watcher{nullptr};
std::atomic<MainThreadFiles::OwnFolders> g_ownFolders{nullptr};

bool inOwnFolder(const QString& path) {
    const MainThreadFiles::OwnFolders folders = g_ownFolders.load(std::memory_order_relaxed);
    if (!folders) return false;
    const QString clean = QDir::cleanPath(path);
    for (const QString& folder : folders()) {
        const QString own = QDir::cleanPath(folder);
        // The added '/' keeps "/lib/pics" from covering "/lib/pics2"; the folder's own path is not
        // counted.
        if (!own.isEmpty() && clean.startsWith(own + QLatin1Char('/'))) return true;
    }
    return false;
}
// Touched on the main thread only (the only thread whose entries are told).
int g_allowed = 0;
}  // namespace

void MainThreadFiles::entering(const char* wayIn, const QString& path) {
    const Watcher watcher = g_watcher.load(std::memory_order_relaxed);
    if (!watcher || !MainThread::isMainThread() || g_allowed > 0 || inOwnFolder(path)) return;
    watcher(wayIn, path);
}

void MainThreadFiles::setWatcher(Watcher watcher) { g_watcher.store(watcher); }

void MainThreadFiles::setOwnFolders(OwnFolders folders) { g_ownFolders.store(folders); }

MainThreadFiles::Allowed::Allowed() {
    // Counted on the main thread only, the one thread whose entries are checked; nesting adds up.
    if (MainThread::isMainThread()) ++g_allowed;
}

MainThreadFiles::Allowed::~Allowed() {
    if (MainThread::isMainThread()) --g_allowed;
}
