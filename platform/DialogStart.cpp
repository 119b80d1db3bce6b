#include "platform/DialogStart.h"

#include "platform/PathPresence.h"

#include <QDir>
#include <QEventLoop>

#include <optional>

QString DialogStart::folder(const QString& wanted, std::chrono::milliseconds limit) {
    if (wanted.isEmpty()) return wanted;
    QEventLoop loop;
    std::optional<bool> answered;
    // The loop is the receiver: if it ends early (the program quits), its answer is never
    // delivered, and the dialog starts at home.
    PathPresence::ask({wanted}, &loop, [&](const QHash<QString, PathPresence::Found>& found) {
        answered = found.value(wanted).answered;
        loop.quit();
    }, limit);
    // Without the user's input: a second click on what opens the dialog cannot open a
    // second one meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return answered.value_or(false) ? wanted : QDir::homePath();
}
