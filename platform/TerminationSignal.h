#pragma once
// SIGTERM (the session ending, `kill`, a service manager) turned into a call on the
// main thread's event loop, so the program can quit in order instead of dying with
// unsaved work. The signal handler only writes a byte into a pipe; everything else
// happens on the main thread.
#include <functional>

namespace TerminationSignal {
// Installs the handler; `onTerminate` runs on the main thread for each SIGTERM.
// Installing again replaces the callback.
void install(std::function<void()> onTerminate);
}
