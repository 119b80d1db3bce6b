#pragma once
// What the fuzz targets share: a failure that stops the fuzzer with a message.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                    \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                              \
        }                                                                              \
    } while (0)
