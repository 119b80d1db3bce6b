/*
 * Reads the playback preferences through UserDefaults, first checking whether a key holds
 * anything, so that only an absent value gives the shipped one.
 */
#include "utilities/PlaybackDefaults.h"

#include "platform/UserDefaults.h"
#include "platform/Value.h"
#include "utilities/SettingsKeys.h"

#include <algorithm>
#include <cmath>

namespace PlaybackDefaults {

float movieVolume() {
    const Value v = UserDefaults::standard().objectForKey(SettingsKey::MOVIEDEFAULTVOLUME);
    // A stored 0 is read and clamped, not replaced by the shipped value.
    if (v.isNull()) return kShippedVolume;
    const float volume = UserDefaults::standard().floatForKey(SettingsKey::MOVIEDEFAULTVOLUME);
    // A stored 1.5 gives 1, and a stored NaN gives the shipped volume.
    return std::isnan(volume) ? kShippedVolume : std::clamp(volume, 0.0f, 1.0f);
}

int seekSeconds() {
    const Value v = UserDefaults::standard().objectForKey(SettingsKey::MOVIEDEFAULTSEEKTIME);
    if (v.isNull()) return kShippedSeekSeconds;
    // The value is clamped as long long before it is narrowed to int, so 5000 gives 900 and 0
    // gives 1.
    return int(std::clamp<long long>(UserDefaults::standard().integerForKey(SettingsKey::MOVIEDEFAULTSEEKTIME), kSeekMinimum,
                                     kSeekMaximum));
}

QString subtitleLanguage() {
    const QString language = UserDefaults::standard().stringForKey(SettingsKey::ZTSUBTITLELANG);
    // An empty stored string counts as unset.
    return language.isEmpty() ? QString::fromLatin1(kShippedSubtitleLanguage) : language;
}

QString subtitleEncoding() {
    const QString encoding = UserDefaults::standard().stringForKey(SettingsKey::ZTSUBTITLEENCODING);
    return encoding.isEmpty() ? QString::fromLatin1(kShippedSubtitleEncoding) : encoding;
}

}  // namespace PlaybackDefaults
