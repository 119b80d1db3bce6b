#include "LargePages.h"

#include <gtest/gtest.h>

// The program starts again asking for large pages only where the kernel gives them on
// request and nobody has said yet whether the heap asks; other settings are kept.
TEST(LargePages, RestartsOnlyWhereAskingForLargePagesMatters) {
    struct Case {
        const char* current;
        const char* kernelMode;
        const char* expected;
    } cases[] = {
        {nullptr, "always [madvise] never\n", "glibc.malloc.hugetlb=1"},
        {"", "always [madvise] never\n", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.tcache_count=0", "always [madvise] never\n", "glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=1", "always [madvise] never\n", ""},  // started again already
        {"glibc.malloc.hugetlb=0", "always [madvise] never\n", ""},  // the user said no
        {nullptr, "[always] madvise never\n", ""},
        {nullptr, "always madvise [never]\n", ""},
        {nullptr, "", ""},  // no such switch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current ? c.current : "(unset)") + " / " + c.kernelMode);
        EXPECT_EQ(LargePages::tunablesToRestartWith(c.current, c.kernelMode), QByteArray(c.expected));
    }
}
