#include "tests/support/KilledWrite.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QSet<QString> namesIn(const QString& folder) {
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return QSet<QString>(names.begin(), names.end());
}
}  // namespace

QString leftoverOfKilledWrite(const QString& target) {
    // A write through a link leaves its temporary file beside the file the link leads to.
    const QString folder = QFileInfo(AtomicFile::writeTarget(target)).absolutePath();
    QDir().mkpath(folder);
    const QSet<QString> before = namesIn(folder);
    const pid_t child = ::fork();
    if (child < 0) return QString();
    if (child == 0) {
        // Only the write itself runs here: no event loop, no other thread.
        AtomicFile::write(target, [](const AtomicFile::Sink& sink) {
            sink("half a file", 11);
            ::kill(::getpid(), SIGKILL);
            return true;
        });
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return QString();
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) return QString();
    const QSet<QString> made = namesIn(folder) - before;
    return made.size() == 1 ? folder + QLatin1Char('/') + *made.begin() : QString();
}
