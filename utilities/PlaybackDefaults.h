#pragma once
// What the preferences set for every movie played: the volume a movie starts at, how far
// the seek keys jump, the language new subtitles are in and the encoding subtitle files
// are read in when nothing else tells. Each reader answers the shipped value when nothing
// is stored (a first start, before the defaults are registered) and keeps a stored value
// within what the preferences themselves allow, so a hand-edited or damaged settings file
// cannot make a jump go backwards.
#include <QString>

namespace PlaybackDefaults {
// The seconds the seek keys may jump, as the preferences offer them.
inline constexpr int kSeekMinimum = 1;
inline constexpr int kSeekMaximum = 900;

// The values the program ships with (registered as the settings' defaults at start).
inline constexpr float kShippedVolume = 1.0f;
inline constexpr int kShippedSeekSeconds = 10;
inline constexpr const char* kShippedSubtitleLanguage = "English";
inline constexpr const char* kShippedSubtitleEncoding = "UTF-8";

// The volume a movie starts at, 0 to 1.
float movieVolume();
// The seconds the seek keys jump.
int seekSeconds();
// The language of new subtitles.
QString subtitleLanguage();
// The encoding of subtitle files whose own bytes do not tell.
QString subtitleEncoding();
}  // namespace PlaybackDefaults
