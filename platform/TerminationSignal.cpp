#include "platform/TerminationSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace TerminationSignal {
namespace {
int s_pipe[2] = {-1, -1};
std::function<void()> s_callback;
QSocketNotifier* s_notifier = nullptr;

void handler(int) {
    const char byte = 1;
    // Only async-signal-safe work here.
    [[maybe_unused]] const ssize_t n = ::write(s_pipe[1], &byte, 1);
}
}

void catchEarly() {
    if (s_pipe[0] >= 0) return;
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}

void install(std::function<void()> onTerminate) {
    s_callback = std::move(onTerminate);
    catchEarly();
    if (s_pipe[0] < 0 || s_notifier) return;
    s_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(s_notifier, &QSocketNotifier::activated, [] {
        char buffer[16];
        while (::read(s_pipe[0], buffer, sizeof buffer) > 0) {
        }
        if (s_callback) s_callback();
    });
}
}
