#pragma once
// Hand-off from worker threads to the main (GUI) thread.
#include <functional>

namespace MainThread {
bool isMainThread();
// Runs fn on the main thread's event loop later (also when called on the main thread).
void post(std::function<void()> fn);
// Runs fn on the main thread and waits for it; runs it at once when already there.
void runAndWait(const std::function<void()>& fn);
}
