/*
 * Copies the name into a zeroed 16-byte buffer so the system always gets at most 15 bytes plus the
 * terminator.
 */
#include "platform/ThreadName.h"

#include <cstring>
#include <pthread.h>

void ThreadName::set(const char* name) {
    char kept[16] = {};
    std::strncpy(kept, name, sizeof kept - 1);
    pthread_setname_np(pthread_self(), kept);
}
