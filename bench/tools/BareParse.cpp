// The yardstick of the real program's start-up: libplist alone reading and parsing a
// library file, timed from the start of the read to the parsed tree.
#include "bench/support/BarePlist.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: BareParse <library.plist>\n");
        return 2;
    }
    QElapsedTimer t;
    t.start();
    plist_t root = BarePlist::parseFile(QString::fromLocal8Bit(argv[1]));
    const double seconds = t.nsecsElapsed() / 1e9;
    if (!root) {
        std::fprintf(stderr, "libplist could not parse %s\n", argv[1]);
        return 1;
    }
    std::printf("%.4f\n", seconds);
    return 0;  // the tree is left to the end of the process, as a quitting program would
}
