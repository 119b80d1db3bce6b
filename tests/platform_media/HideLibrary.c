/* A dynamic loader audit module (LD_AUDIT) for tests: the library whose soname is in
   MQ_HIDE_SONAME cannot be found, as if it had been removed from the system. */
#define _GNU_SOURCE
#include <link.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

unsigned int la_version(unsigned int version) {
    return version < LAV_CURRENT ? version : LAV_CURRENT;
}

char* la_objsearch(const char* name, uintptr_t* cookie, unsigned int flag) {
    (void)cookie;
    (void)flag;
    const char* hidden = getenv("MQ_HIDE_SONAME");
    const char* base = strrchr(name, '/');
    base = base ? base + 1 : name;
    if (hidden && *hidden && strcmp(base, hidden) == 0) return NULL;
    return (char*)name;
}
