/*
 * Reads /proc/self/status line by line. On the line that begins "field:", atol skips the spaces
 * and stops at " kB"; the last match wins.
 */
#include "bench/support/ProcessStatus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

long ProcessStatus::kib(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}
