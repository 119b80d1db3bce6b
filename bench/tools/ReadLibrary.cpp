// Our own reading of a library file on its own, beside BareParse: the seconds from the
// start of the read to the parsed tree, and the process's peak and current resident
// memory once it is parsed (what the tree and the reading cost, without the window).
#include "bench/support/ProcessStatus.h"
#include "platform/Plist.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ReadLibrary <library.plist>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const long before = ProcessStatus::kib("VmRSS");
    QElapsedTimer t;
    t.start();
    const Plist::ReadResult r = Plist::readFile(path, SafeFile::kLibraryLimit);
    const double seconds = t.nsecsElapsed() / 1e9;
    if (!r.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(r.error));
        return 1;
    }
    const double fileMb = QFileInfo(path).size() / 1048576.0;
    const long peak = ProcessStatus::kib("VmHWM");
    const long now = ProcessStatus::kib("VmRSS");
    std::printf("read %.2f s; file %.0f MB; peak %ld MB (%.2f of the file), held %ld MB (%.2f), before %ld MB\n",
                seconds, fileMb, peak / 1024, peak / 1024.0 / fileMb, now / 1024, now / 1024.0 / fileMb, before / 1024);
    return 0;  // the tree is left to the end of the process
}
