#pragma once
// A time in a movie: a count of units of 1/scale second. Times are stored in the
// library and in subtitle stores as (value, scale), so a movie must always answer
// the same scale; MediaFile::timeScale() states the rule.
#include <cmath>
#include <cstdint>

struct MediaTime {
    int64_t value = 0;
    int32_t scale = 600;

    double seconds() const { return scale > 0 ? double(value) / double(scale) : 0.0; }
    // The same instant in another scale, rounded to the nearest unit.
    MediaTime convertedTo(int32_t newScale) const;
    static MediaTime fromSeconds(double seconds, int32_t scale) {
        return MediaTime{static_cast<int64_t>(std::llround(seconds * scale)), scale};
    }
    bool operator==(const MediaTime& o) const { return value == o.value && scale == o.scale; }
    bool operator!=(const MediaTime& o) const { return !(*this == o); }
};

inline MediaTime MediaTime::convertedTo(int32_t newScale) const {
    if (newScale == scale || scale <= 0) return MediaTime{value, newScale};
    // value * newScale / scale with round-to-nearest, in 128 bits so long movies at
    // fine scales cannot overflow.
    const __int128 num = static_cast<__int128>(value) * newScale;
    const __int128 half = scale / 2;
    const __int128 q = num >= 0 ? (num + half) / scale : -((-num + half) / scale);
    return MediaTime{static_cast<int64_t>(q), newScale};
}
