// Writes the synthetic library (--movies=N, 10,000 without it) where the program reads
// its library for the current HOME and XDG folders, with the defaults the benchmarks
// start from, so the real program can be timed on it:
//   HOME=/tmp/big XDG_CONFIG_HOME=/tmp/big/.config build/bin/WriteSyntheticLibrary --movies=300000
#include "platform/Plist.h"
#include "platform/StandardPaths.h"
#include "bench/support/SyntheticLibrary.h"
#include "platform/UserDefaults.h"
#include "utilities/ZTFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    const int movies = SyntheticLibrary::moviesFromArguments(&argc, argv);
    QCoreApplication app(argc, argv);
    UserDefaults& d = UserDefaults::standard();
    d.setString(QStringLiteral("Archive Path"), QStringLiteral("~/Documents/Bench.mqlib"));
    d.setBool(QStringLiteral("ZTSHOWGUIDE"), false);
    d.setBool(QStringLiteral("TURNONSPLITVIEWMODE"), true);
    d.synchronize();
    QDir().mkpath(ZTArchiveDataPath());
    const Value lib = SyntheticLibrary::library({movies, 200}, StandardPaths::abbreviateWithTilde(ZTArchiveDataPath()));
    const QString path = ZTCurrentWorkingPath();
    if (!Plist::writeFile(path, lib)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s: %d movies, %lld bytes\n", qPrintable(path), movies, static_cast<long long>(QFile(path).size()));
    return 0;
}
