/* A preloaded library (LD_PRELOAD) for tests: the main thread's removal of a file whose path
   ends with MQ_HOLD_UNLINK never returns, as a call into a drive that stopped answering
   would not. Any other thread removes it as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int unlink(const char* path) {
    static int (*real)(const char*);
    const char* held = getenv("MQ_HOLD_UNLINK");
    if (held && *held && path && gettid() == getpid()) {
        const size_t length = strlen(path), ending = strlen(held);
        if (length >= ending && strcmp(path + length - ending, held) == 0)
            for (;;) pause();
    }
    if (!real) real = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
    return real(path);
}
