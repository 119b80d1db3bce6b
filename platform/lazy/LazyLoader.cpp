// Finds a lazily loaded function at its first call (see cmake/LoadLazily.cmake): opens
// its library once, looks the function up and puts it in the stub's slot, so every
// later call jumps straight to it. Calls may come from several threads at once; each
// finds the same answer.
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
}

namespace {
std::mutex& loading() {
    static std::mutex m;
    return m;
}

[[noreturn]] void cannotLoad(const char* what, const char* name) {
    // As the loader would have refused to start the program without it.
    const char* reason = dlerror();
    std::fprintf(stderr, "Marquetide: cannot load %s %s: %s\n", what, name, reason ? reason : "not found");
    std::abort();
}
}  // namespace

void* mq_lazy_resolve(std::size_t index) {
    if (index >= mq_lazy_count) std::abort();
    std::lock_guard<std::mutex> lock(loading());
    static void* handles[64] = {};
    const unsigned library = mq_lazy_library[index];
    if (library >= sizeof handles / sizeof handles[0]) std::abort();
    if (!handles[library]) {
        handles[library] = dlopen(mq_lazy_sonames[library], RTLD_NOW | RTLD_LOCAL);
        if (!handles[library]) cannotLoad("the library", mq_lazy_sonames[library]);
    }
    void* function = dlsym(handles[library], mq_lazy_names[index]);
    if (!function) cannotLoad("the function", mq_lazy_names[index]);
    __atomic_store_n(&mq_lazy_slots[index], function, __ATOMIC_RELEASE);
    return function;
}
