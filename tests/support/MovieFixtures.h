#pragma once
// Small movies made with the ffmpeg tool, once per test run: the first test that
// asks makes them (under a lock, tests run in parallel) in $MQ_FIXTURE_DIR, later
// ones reuse them.
#include <QString>

namespace MovieFixtures {
QString movMovie();      // H.264 + AAC in .mov, 320x240, 25 fps, 3 s, stereo 44.1 kHz tone
QString mp4Movie();      // H.264 + AAC in .mp4, 320x240, 25 fps, 3 s
QString mkvMovie();      // H.264 + AAC in Matroska, 320x240, 25 fps, 3 s
QString silentMovie();   // H.264 only (no audio track) in .mp4, 320x240, 25 fps, 3 s
QString hdMovie();       // H.264 + AAC in .mp4, 1920x1080, 25 fps, 2 s
QString audioOnly();     // AAC only in .m4a, 3 s
// Makes (once) a movie from an ffmpeg argument list and answers its path; for
// fixtures a single test needs. `name` is the file name inside the fixture folder.
QString make(const QString& name, const QStringList& ffmpegArgs);
QString fixtureDir();
}
