#include "platform/LargePages.h"

#include <gtest/gtest.h>

// The program starts again asking for large pages only where the kernel gives them on
// request, nobody has said yet whether the heap asks and the library is large enough for
// them to pay for the second start; other settings are kept.
TEST(LargePages, RestartsOnlyWhereAskingForLargePagesMatters) {
    struct Case {
        const char* current;
        const char* kernelMode;
        const char* expected;
        long long libraryBytes = LargePages::kWorthFromBytes;
    } cases[] = {
        {nullptr, "always [madvise] never\n", "glibc.malloc.hugetlb=1"},
        {"", "always [madvise] never\n", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.tcache_count=0", "always [madvise] never\n", "glibc.malloc.tcache_count=0:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=1", "always [madvise] never\n", ""},  // started again already
        {"glibc.malloc.hugetlb=0", "always [madvise] never\n", ""},  // the user said no
        {nullptr, "[always] madvise never\n", ""},
        {nullptr, "always madvise [never]\n", ""},
        {nullptr, "", ""},  // no such switch
        {nullptr, "always [madvise] never\n", "", LargePages::kWorthFromBytes - 1},  // a small library
        {nullptr, "always [madvise] never\n", "", 0},                               // none yet
        {nullptr, "always [madvise] never\n", "glibc.malloc.hugetlb=1", 400LL * 1024 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current ? c.current : "(unset)") + " / " + c.kernelMode + " / " +
                     std::to_string(c.libraryBytes));
        EXPECT_EQ(LargePages::tunablesToRestartWith(c.current, c.kernelMode, c.libraryBytes), QByteArray(c.expected));
    }
}
