#include "platform/DialogStart.h"

#include "platform/PathPresence.h"

#include <QDir>

QString DialogStart::folder(const QString& wanted, std::chrono::milliseconds limit) {
    if (wanted.isEmpty()) return wanted;
    return PathPresence::askAndWait({wanted}, limit).value(wanted).answered ? wanted : QDir::homePath();
}
