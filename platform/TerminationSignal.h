#pragma once
// SIGTERM (the session ending, `kill`, a service manager) turned into a call on the
// main thread's event loop, so the program can quit in order instead of dying with
// unsaved work. The signal handler only writes a byte into a pipe; everything else
// happens on the main thread.
#include <functional>

namespace TerminationSignal {
// Catches SIGTERM from now on, before there is an application object: a signal that
// arrives before install() waits in the pipe and is delivered once install() has run.
// Call it first thing in main(), so start-up is never cut short by the default action.
void catchEarly();
// Installs the handler (catching early if not done yet); `onTerminate` runs on the main
// thread's event loop for each SIGTERM. Installing again replaces the callback.
void install(std::function<void()> onTerminate);
}
