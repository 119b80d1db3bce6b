/*
 * Builds the texts of the conversion program's notifications and runs both ends of its channel. A
 * writer puts each notification on standard output as one flushed line, under a lock. A listener
 * thread polls standard input and a wake pipe until the quit request, end of input, or its own
 * destruction. endWithParent sends SIGTERM, SIGINT and the parent's death to one callback.
 */
#include "converter/ConversionProtocol.h"

#include "platform/HelperChannel.h"
#include "platform/ThreadName.h"
#include "utilities/ZTFunctions.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace ConversionProtocol {

QString cancelMarkerPath(const QString& destination) {
    // completeBaseName drops only the last suffix: /Movies/a.b.mov gives /Movies/.a.b.mql.
    const QFileInfo info(destination);
    return info.dir().filePath(QStringLiteral(".%1.mql").arg(info.completeBaseName()));
}

QString completionObject(const QString& jobPath, const QString& destination) {
    return QStringLiteral("%1::%2").arg(jobPath, destination);
}

QString invalidObject(const QString& code, const QString& jobPath) {
    return QStringLiteral("%1-%2").arg(code, jobPath);
}

QString progressObject(double fraction, double elapsedSeconds) {
    // The percentage is formatted once and parsed back, so the remaining time comes from the very
    // number sent: fraction 0.25 after 30 s gives "25.000000" and (100 − 25) × 30 / 25 = 90 s.
    const QString percent = QString::asprintf("%f", fraction * 100.0);
    const double p = percent.toDouble();
    double remaining = (100.0 - p) * elapsedSeconds / p;
    // No progress yet: the remaining time is unknown, sent as an empty text.
    if (std::isinf(remaining)) remaining = 0;
    return QStringLiteral("%1-%2").arg(percent, ZTConvertSecsToString(float(remaining), QString()));
}

Post standardOutputPost() {
    return [](const QString& name, const QString& object) {
        // One static mutex serves every Post returned, so lines written from different threads
        // never interleave.
        static std::mutex mutex;
        const QByteArray line = HelperChannel::encode(name, object);
        std::lock_guard lock(mutex);
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
    };
}

struct QuitListener::Impl {
    std::function<void()> onQuit;
    int wake[2] = {-1, -1};
    std::thread thread;

    void listen() {
        HelperChannel::LineReader reader;
        char buf[512];
        for (;;) {
            // The wake pipe's read end is polled beside standard input so the destructor can end a
            // poll that would otherwise wait forever.
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents) return;  // we are going away
            if (!fds[0].revents) continue;
            const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            // End of input: nobody can ask any more; the parent's death ends us.
            if (n <= 0) return;
            // The reader keeps partial lines between reads, so a message split across two reads
            // still arrives whole.
            reader.feed(QByteArray(buf, int(n)));
            while (reader.hasMessage())
                if (reader.takeMessage().name == HELPERQUIT) {
                    onQuit();
                    return;
                }
        }
    }
};

QuitListener::QuitListener(std::function<void()> onQuit) : d(std::make_unique<Impl>()) {
    d->onQuit = std::move(onQuit);
    // Without a pipe no thread starts, and quit requests are never heard.
    if (pipe(d->wake) != 0) return;
    d->thread = std::thread([this] { ThreadName::set("QuitListener"); d->listen(); });
}

QuitListener::~QuitListener() {
    // The byte wakes the poll; joining before closing keeps the thread from polling a closed
    // descriptor.
    if (d->wake[1] >= 0) {
        const char c = 0;
        [[maybe_unused]] const ssize_t w = write(d->wake[1], &c, 1);
    }
    if (d->thread.joinable()) d->thread.join();
    for (int fd : d->wake)
        if (fd >= 0) close(fd);
}

namespace {
void (*g_onTerminate)() = nullptr;
extern "C" void terminateHandler(int) {
    if (g_onTerminate) g_onTerminate();
}
}  // namespace

void endWithParent(void (*onTerminate)()) {
    g_onTerminate = onTerminate;
    struct sigaction sa = {};
    sa.sa_handler = terminateHandler;
    sigemptyset(&sa.sa_mask);
    // Handlers are installed before the death signal is requested, so an early SIGTERM already
    // reaches `onTerminate`.
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

}  // namespace ConversionProtocol
