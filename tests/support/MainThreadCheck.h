#pragma once
// The test main fails any test whose main thread takes a way into a user's file (see
// platform/MainThreadFiles.h). A test program whose tests are all unit tests of the
// workers' own functions, called on the main thread as the test's thread, says so once
// for the whole program with the reason, in one of its sources:
//
//     const MainThreadCheck::WorkersCalledDirectly directly("...why...");
//
// Never in a program that drives a window or a controller: such a test says it with a
// MainThreadFiles::Allowed around the very call instead.
#include "platform/MainThreadFiles.h"

namespace MainThreadCheck {

// A worker's function called by the test itself on its (main) thread, or the test's own
// reading of its fixtures: not told, and only that call.
template <class Call>
decltype(auto) directly(Call&& call) {
    const MainThreadFiles::Allowed allowed;
    return call();
}

struct WorkersCalledDirectly {
    explicit WorkersCalledDirectly(const char* reason);
};

// Whether the running program said so (read by the test main).
bool workersCalledDirectly();

}  // namespace MainThreadCheck
