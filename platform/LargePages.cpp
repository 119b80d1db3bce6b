#include "platform/LargePages.h"

#include <QFile>

#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {
const char kSetting[] = "glibc.malloc.hugetlb";
}

QByteArray LargePages::tunablesToRestartWith(const char* current, const QByteArray& kernelMode, long long libraryBytes) {
    if (libraryBytes < kWorthFromBytes) return {};
    // Only "madvise" makes the request matter: "always" gives large pages anyway.
    if (!kernelMode.contains("[madvise]")) return {};
    const QByteArray present = current ? QByteArray(current) : QByteArray();
    if (present.contains(kSetting)) return {};  // said already, by us or by the user
    const QByteArray wanted = QByteArray(kSetting) + "=1";
    return present.isEmpty() ? wanted : present + ':' + wanted;
}

void LargePages::restartWithLargePagesIfUseful(char** argv, long long libraryBytes) {
#ifdef __linux__
    QFile mode(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!argv || !argv[0] || !mode.open(QIODevice::ReadOnly)) return;
    const char* present = std::getenv("GLIBC_TUNABLES");
    const QByteArray before = present ? QByteArray(present) : QByteArray();
    const QByteArray tunables = tunablesToRestartWith(present, mode.read(256), libraryBytes);
    if (tunables.isEmpty()) return;
    if (::setenv("GLIBC_TUNABLES", tunables.constData(), 1) != 0) return;
    ::execv("/proc/self/exe", argv);
    // Not started again: go on as we are, with the settings as they were.
    if (before.isEmpty()) ::unsetenv("GLIBC_TUNABLES");
    else ::setenv("GLIBC_TUNABLES", before.constData(), 1);
#else
    (void)argv;
    (void)libraryBytes;
#endif
}
