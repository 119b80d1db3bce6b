#pragma once
// Movies for the player benchmarks, made once with the ffmpeg tool from its own
// generated pictures and tones and kept in <temp>/marquetide-bench, so later runs
// start at once. A movie is written under a temporary name and renamed when complete:
// a run stopped halfway leaves no broken movie behind.
#include <QString>
#include <QStringList>

namespace BenchMovies {

// The cache folder (made on first use).
QString folder();

// An H.264 + AAC movie `fileName` in the cache folder: `video` and `audio` are the
// ffmpeg tool's generated sources (lavfi), `videoOptions` more encoder options (a key
// frame interval, say). Answers its path; the file is missing when the tool failed.
QString make(const QString& fileName, const QString& video, const QString& audio,
             const QStringList& videoOptions = {});

// Runs the benchmarks of a program that plays movies: offscreen unless a display is
// asked for, in a throw-away home, with sound going nowhere. `beforeExit` runs after
// the benchmarks, while the application still stands.
int runPlayerBenchmarks(int argc, char** argv, void (*beforeExit)() = nullptr);

}  // namespace BenchMovies
