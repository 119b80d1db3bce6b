#pragma once
// setenv beside getenv on another thread is undefined: the environment's array may be
// moved under the reader. Qt's readers and writers take a lock of Qt's own; a library
// that reads the environment on a thread of ours out of Qt's sight (libmpv, as it makes
// a player core) holds this lock shared meanwhile, and whoever changes the environment
// while such a thread may run holds it alone.
#include <shared_mutex>

inline std::shared_mutex& environmentLock() {
    static std::shared_mutex lock;
    return lock;
}
