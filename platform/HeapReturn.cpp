#include "platform/HeapReturn.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
std::atomic<bool> g_tried{false};
}  // namespace

namespace HeapReturn {

void install() {
    if (g_tried.exchange(true)) return;
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    // Setting the sizes stops the C library from raising them, for every thread's heap,
    // now and later. The size a heap keeps free at its top may have been raised by a
    // block freed before this call: it goes back to the library's own first value.
    mallopt(M_MMAP_THRESHOLD, int(kMappedFromBytes));
    mallopt(M_TRIM_THRESHOLD, int(kKeptAtTopBytes));
#endif
}

}  // namespace HeapReturn
