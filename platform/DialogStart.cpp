#include "platform/DialogStart.h"

#include "platform/PathPresence.h"

#include <QDir>
#include <QSettings>
#include <QUrl>

namespace {

// Where Qt's file panels keep what they remember.
constexpr char kQtGroup[] = "FileDialog";
constexpr char kLastVisited[] = "lastVisited";
constexpr char kHistory[] = "history";

QString localPath(const QString& url) {
    const QUrl u(url);
    return u.isLocalFile() ? u.toLocalFile() : QString();
}

}  // namespace

QString DialogStart::folder(const QString& wanted, std::chrono::milliseconds limit) {
    QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
    qt.beginGroup(QLatin1String(kQtGroup));
    const QString lastVisited = localPath(qt.value(QLatin1String(kLastVisited)).toString());
    const QStringList history = qt.value(QLatin1String(kHistory)).toStringList();
    QStringList asked;
    if (!wanted.isEmpty()) asked << wanted;
    if (!lastVisited.isEmpty()) asked << lastVisited;
    for (const QString& url : history)
        if (!localPath(url).isEmpty()) asked << localPath(url);
    asked.removeDuplicates();
    if (asked.isEmpty()) return wanted;
    // Every drive at once: one that sleeps costs the limit once, not once a folder.
    const QHash<QString, PathPresence::Found> found = PathPresence::askAndWait(asked, limit);
    if (!lastVisited.isEmpty() && !found.value(lastVisited).answered) qt.remove(QLatin1String(kLastVisited));
    QStringList kept;
    for (const QString& url : history)
        if (found.value(localPath(url)).answered) kept << url;
    if (kept.size() != history.size()) qt.setValue(QLatin1String(kHistory), kept);
    if (wanted.isEmpty()) return wanted;
    return found.value(wanted).answered ? wanted : QDir::homePath();
}
