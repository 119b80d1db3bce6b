// The playback settings as every pane reads them: the shipped value when nothing is
// stored, and a stored value kept within what the preferences offer.
#include "utilities/PlaybackDefaults.h"
#include "platform/UserDefaults.h"
#include "platform/Value.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// With a fresh home nothing is stored, so each getter gives its shipped value: full volume 1.0, a
// 10-second jump, and English subtitles in UTF-8.
TEST(PlaybackDefaults, NothingStoredAnswersTheShippedValues) {
    TempHome home;
    EXPECT_FLOAT_EQ(PlaybackDefaults::movieVolume(), 1.0f);
    EXPECT_EQ(PlaybackDefaults::seekSeconds(), 10);
    EXPECT_EQ(PlaybackDefaults::subtitleLanguage(), QStringLiteral("English"));
    EXPECT_EQ(PlaybackDefaults::subtitleEncoding(), QStringLiteral("UTF-8"));
}

// Volume is held to 0–1 and the jump to 1–900 seconds: 4.0 reads as 1.0, 100000 as 900 and -0.5 as
// 0.0, while -30 and 0 both read as 1. A NaN volume gives the shipped 1.0 rather than a clamped
// value.
TEST(PlaybackDefaults, StoredValuesAreKeptWithinWhatThePreferencesOffer) {
    struct Case {
        const char* what;
        Value volume;
        float volumeRead;
        Value seek;
        int seekRead;
    };
    const Case cases[] = {
        {"within", Value(0.25), 0.25f, Value(30), 30},
        {"the ends", Value(0.0), 0.0f, Value(900), 900},
        {"past the ends", Value(4.0), 1.0f, Value(100000), 900},
        {"below the ends", Value(-0.5), 0.0f, Value(-30), 1},
        {"a zero jump", Value(1.0), 1.0f, Value(0), 1},
        {"not a number", Value(std::numeric_limits<double>::quiet_NaN()), 1.0f, Value(5), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own TempHome, so values stored by one case never reach the next.
        TempHome home;
        UserDefaults::standard().setObject(QStringLiteral("MOVIEDEFAULTVOLUME"), c.volume);
        UserDefaults::standard().setObject(QStringLiteral("MOVIEDEFAULTSEEKTIME"), c.seek);
        EXPECT_FLOAT_EQ(PlaybackDefaults::movieVolume(), c.volumeRead);
        EXPECT_EQ(PlaybackDefaults::seekSeconds(), c.seekRead);
    }
}

// An empty stored string counts as nothing chosen and gives the shipped value; a non-empty string
// comes back as stored.
TEST(PlaybackDefaults, AnEmptyLanguageOrEncodingFallsBackAndAChosenOneIsKept) {
    TempHome home;
    UserDefaults& d = UserDefaults::standard();
    d.setString(QStringLiteral("ZTSUBTITLELANG"), QString());
    d.setString(QStringLiteral("ZTSUBTITLEENCODING"), QString());
    EXPECT_EQ(PlaybackDefaults::subtitleLanguage(), QStringLiteral("English"));
    EXPECT_EQ(PlaybackDefaults::subtitleEncoding(), QStringLiteral("UTF-8"));
    d.setString(QStringLiteral("ZTSUBTITLELANG"), QStringLiteral("French"));
    d.setString(QStringLiteral("ZTSUBTITLEENCODING"), QStringLiteral("windows-1252"));
    EXPECT_EQ(PlaybackDefaults::subtitleLanguage(), QStringLiteral("French"));
    EXPECT_EQ(PlaybackDefaults::subtitleEncoding(), QStringLiteral("windows-1252"));
}

}  // namespace
