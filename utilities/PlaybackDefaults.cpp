#include "utilities/PlaybackDefaults.h"

#include "platform/UserDefaults.h"
#include "platform/Value.h"
#include "utilities/SettingsKeys.h"

#include <algorithm>
#include <cmath>

namespace PlaybackDefaults {

float movieVolume() {
    const Value v = UserDefaults::standard().objectForKey(SettingsKey::MOVIEDEFAULTVOLUME);
    if (v.isNull()) return 1.0f;
    const float volume = UserDefaults::standard().floatForKey(SettingsKey::MOVIEDEFAULTVOLUME);
    return std::isnan(volume) ? 1.0f : std::clamp(volume, 0.0f, 1.0f);
}

int seekSeconds() {
    const Value v = UserDefaults::standard().objectForKey(SettingsKey::MOVIEDEFAULTSEEKTIME);
    if (v.isNull()) return 10;
    return int(std::clamp<long long>(UserDefaults::standard().integerForKey(SettingsKey::MOVIEDEFAULTSEEKTIME), kSeekMinimum,
                                     kSeekMaximum));
}

QString subtitleLanguage() {
    const QString language = UserDefaults::standard().stringForKey(SettingsKey::ZTSUBTITLELANG);
    return language.isEmpty() ? QStringLiteral("English") : language;
}

QString subtitleEncoding() {
    const QString encoding = UserDefaults::standard().stringForKey(SettingsKey::ZTSUBTITLEENCODING);
    return encoding.isEmpty() ? QStringLiteral("UTF-8") : encoding;
}

}  // namespace PlaybackDefaults
