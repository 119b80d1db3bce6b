#include "SubtitlePrefsController.h"

#include "NotificationCenter.h"
#include "ZTNotifications.h"

SubtitlePrefsController::SubtitlePrefsController(QWidget* parent) : QWidget(parent) {
    setMinimumSize(560, 480);
}

void SubtitlePrefsController::setFont(const QFont&, bool) {}

void SubtitlePrefsController::writeSubtitlePreferences() {}

void SubtitlePrefsController::saveSubtitlePreferences() {
    writeSubtitlePreferences();
    NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(ZTNotification::UpdateSubtitleAttribute));
}
