#pragma once
// FFmpeg, libmpv and the sound server's client library are opened at their first use
// (cmake/LoadLazily.cmake), long after start: by then one of them may be gone, removed or
// replaced by another version while the program ran. Before its first call into one of
// them a caller asks here; where a library of the set cannot be opened, the operation
// fails as it would for an unreadable movie, the program goes on without movies, and
// the user is told once, by an alert naming the library.

#include <QString>

#include <functional>

namespace LazyLibraries {

enum class Set {
    FFmpeg,       // reading, converting and exporting movies
    Player,       // libmpv: playback
    SoundServer,  // libpulse: the desktop's output volume
};

// Whether every library of the set can be used: opens them the first time and keeps the
// answer. The first `false` for a set posts the alert on the main thread. Any thread.
bool ready(Set set);
// Why the set cannot be used ("libavformat.so.59 cannot be loaded: <the loader's
// reason>"), or empty when it can (or has not been asked yet).
QString failure(Set set);

// How the program shows the alert, called on the main thread with its text; without
// one the text goes to the standard error.
void setAlert(std::function<void(const QString&)> show);

}  // namespace LazyLibraries
