#include "platform/HeapReturn.h"

#include "platform/MainThread.h"
#include "platform/Workers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
std::atomic<bool> g_tried{false};
std::atomic<bool> g_giving{false};
std::atomic<quint64> g_givenBack{0};

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnHeap = true;
#else
constexpr bool kOwnHeap = false;
#endif

// Walks every heap, so never on the GUI thread. One at a time: a give-back asked for
// while one runs finds little left.
void giveBackNow() {
    if (Workers::quitHasBegun() || g_giving.exchange(true)) return;
    Workers::pool()->start([] {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        g_giving = false;
        ++g_givenBack;
    });
}

// Main thread only: movies and decoders opening now, and whether a close left memory
// to give back.
int g_opening = 0;
bool g_owed = false;

// The main thread's timer that waits for the quiet; made on first use, it goes with
// the application object.
QTimer* quietTimer() {
    static QPointer<QTimer> timer;
    if (!timer && QCoreApplication::instance()) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] {
            g_owed = false;
            giveBackNow();
        });
    }
    return timer;
}

// The quiet is counted from the last close or the end of the last open, and only while
// nothing opens: on a busy machine an open outlasts kQuietMs, and a give-back in its
// middle made its pictures fresh memory again.
void waitForQuiet() {
    QTimer* timer = quietTimer();
    if (!timer) return;
    if (!g_owed) timer->stop();
    else timer->start(g_opening == 0 ? HeapReturn::kQuietMs : HeapReturn::kLongestOpeningMs);
}
}  // namespace

namespace HeapReturn {

void install() {
    if (g_tried.exchange(true)) return;
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    mallopt(M_ARENA_MAX, kHeaps);
    // Fixed sizes: the library would otherwise raise both as larger blocks are freed,
    // up to 64 MiB kept free at the top of every heap.
    mallopt(M_MMAP_THRESHOLD, int(kMappedFromBytes));
    mallopt(M_TRIM_THRESHOLD, int(kKeptAtTopBytes));
#endif
}

void movieClosed() {
    if (!kOwnHeap || !QCoreApplication::instance()) return;
    MainThread::post([] {
        g_owed = true;
        waitForQuiet();
    });
}

void movieOpening() {
    if (!kOwnHeap || !QCoreApplication::instance()) return;
    MainThread::post([] {
        ++g_opening;
        waitForQuiet();
    });
}

void movieOpened() {
    if (!kOwnHeap || !QCoreApplication::instance()) return;
    MainThread::post([] {
        if (g_opening > 0) --g_opening;
        waitForQuiet();
    });
}

quint64 givenBack() { return g_givenBack.load(); }

}  // namespace HeapReturn
