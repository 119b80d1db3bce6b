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
constexpr char kShortcuts[] = "shortcuts";

QString localPath(const QString& url) {
    const QUrl u(url);
    return u.isLocalFile() ? u.toLocalFile() : QString();
}

class QtSettings : public QSettings {
public:
    QtSettings() : QSettings(QSettings::UserScope, QStringLiteral("QtProject")) { beginGroup(QLatin1String(kQtGroup)); }
};

// Asks the drives of `wanted`, of the folders Qt's panels remember and of the shortcuts
// when `shortcuts`, at once; forgets the remembered folders whose drive did not answer,
// and keeps such shortcuts out (in `start`). Answers `wanted`'s folder.
DialogStart::Start ask(const QString& wanted, std::chrono::milliseconds limit, bool shortcuts) {
    QtSettings qt;
    const QString lastVisited = localPath(qt.value(QLatin1String(kLastVisited)).toString());
    const QStringList history = qt.value(QLatin1String(kHistory)).toStringList();
    DialogStart::Start start;
    if (shortcuts) start.shortcuts = qt.value(QLatin1String(kShortcuts)).toStringList();
    QStringList asked;
    if (!wanted.isEmpty()) asked << wanted;
    if (!lastVisited.isEmpty()) asked << lastVisited;
    for (const QString& url : history + start.shortcuts)
        if (!localPath(url).isEmpty()) asked << localPath(url);
    asked.removeDuplicates();
    start.folder = wanted;
    if (asked.isEmpty()) return start;
    // Every drive at once: one that sleeps costs the limit once, not once a folder.
    const QHash<QString, PathPresence::Found> found = PathPresence::askAndWait(asked, limit);
    const auto answered = [&found](const QString& url) {
        return localPath(url).isEmpty() || found.value(localPath(url)).answered;
    };
    if (!lastVisited.isEmpty() && !found.value(lastVisited).answered) qt.remove(QLatin1String(kLastVisited));
    QStringList kept;
    for (const QString& url : history)
        if (answered(url)) kept << url;
    if (kept.size() != history.size()) qt.setValue(QLatin1String(kHistory), kept);
    QStringList shown;
    for (const QString& url : start.shortcuts)
        (answered(url) ? shown : start.keptOut) << url;
    if (!start.keptOut.isEmpty()) qt.setValue(QLatin1String(kShortcuts), shown);
    if (!wanted.isEmpty() && !found.value(wanted).answered) start.folder = QDir::homePath();
    return start;
}

}  // namespace

QString DialogStart::folder(const QString& wanted, std::chrono::milliseconds limit) {
    return ask(wanted, limit, false).folder;
}

DialogStart::Start DialogStart::start(const QString& wanted, std::chrono::milliseconds limit) {
    return ask(wanted, limit, true);
}

QStringList DialogStart::shortcuts() { return QtSettings().value(QLatin1String(kShortcuts)).toStringList(); }

void DialogStart::putBack(const Start& start) { putBack(start, start.shortcuts); }

void DialogStart::putBack(const Start& start, const QStringList& only) {
    if (start.keptOut.isEmpty()) return;
    QtSettings qt;
    QStringList now = qt.value(QLatin1String(kShortcuts)).toStringList();
    const qsizetype before = now.size();
    for (qsizetype i = 0; i < start.shortcuts.size(); ++i) {
        const QString& url = start.shortcuts.at(i);
        if (!start.keptOut.contains(url) || !only.contains(url) || now.contains(url)) continue;
        // After the nearest shortcut before it that is still there, else first.
        qsizetype at = 0;
        for (qsizetype j = i - 1; j >= 0; --j)
            if (const qsizetype found = now.indexOf(start.shortcuts.at(j)); found >= 0) {
                at = found + 1;
                break;
            }
        now.insert(at, url);
    }
    if (now.size() != before) qt.setValue(QLatin1String(kShortcuts), now);
}
