// Finds a lazily loaded function at its first call (see cmake/LoadLazily.cmake): opens
// its library once, looks the function up and puts it in the stub's slot, so every
// later call jumps straight to it. Calls may come from several threads at once; each
// finds the same answer.
//
// The libraries are opened only now, long after start: one may have gone (removed, or
// replaced by another version) while the program ran. Callers ask mq_lazy_open() before
// their first call into a library (see platform/LazyLibraries.h) and go on without it; a
// call that still finds its library missing has no value to return and ends the program.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <dlfcn.h>

extern "C" {
extern const char* const mq_lazy_sonames[];
extern const unsigned short mq_lazy_library[];
extern const char* const mq_lazy_names[];
extern const std::size_t mq_lazy_count;
extern void* mq_lazy_slots[];

__attribute__((visibility("hidden"))) void* mq_lazy_resolve(std::size_t index);
// Opens the library `mq_lazy_sonames[library]` unless it is open: 1 when it is, else 0
// with the loader's reason in `reason`. A library that could not be opened is not tried
// again: the answer stays the same for the whole run.
int mq_lazy_open(std::size_t library, char* reason, std::size_t size);
}

namespace {
std::mutex& loading() {
    static std::mutex m;
    return m;
}

// As the loader would have refused to start the program without it.
[[noreturn]] void cannotLoad(const char* what, const char* name, const char* reason = dlerror()) {
    std::fprintf(stderr, "Marquetide: cannot load %s %s: %s\n", what, name, reason ? reason : "not found");
    std::abort();
}

constexpr std::size_t kLibraries = 64;
void* handles[kLibraries] = {};
char failures[kLibraries][512] = {};  // the loader's reason, for a library that did not open

// With the lock held.
void* open(std::size_t library) {
    if (!handles[library] && !failures[library][0]) {
        dlerror();
        handles[library] = dlopen(mq_lazy_sonames[library], RTLD_NOW | RTLD_LOCAL);
        if (!handles[library]) {
            const char* reason = dlerror();
            std::snprintf(failures[library], sizeof failures[library], "%s", reason && *reason ? reason : "not found");
        }
    }
    return handles[library];
}
}  // namespace

int mq_lazy_open(std::size_t library, char* reason, std::size_t size) {
    for (std::size_t i = 0; i <= library; ++i)
        if (i >= kLibraries || !mq_lazy_sonames[i]) return 0;
    std::lock_guard<std::mutex> lock(loading());
    if (open(library)) return 1;
    if (reason && size) std::snprintf(reason, size, "%s", failures[library]);
    return 0;
}

void* mq_lazy_resolve(std::size_t index) {
    if (index >= mq_lazy_count) std::abort();
    std::lock_guard<std::mutex> lock(loading());
    const unsigned library = mq_lazy_library[index];
    if (library >= kLibraries) std::abort();
    if (!open(library)) cannotLoad("the library", mq_lazy_sonames[library], failures[library]);
    void* function = dlsym(handles[library], mq_lazy_names[index]);
    if (!function) cannotLoad("the function", mq_lazy_names[index]);
    __atomic_store_n(&mq_lazy_slots[index], function, __ATOMIC_RELEASE);
    return function;
}
