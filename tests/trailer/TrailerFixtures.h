#pragma once
// Movies and trailer folders for the trailer tests.
#include "tests/support/MovieFixtures.h"
#include "platform/Value.h"
#include "library/ZTItem.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace TrailerFixtures {

// Black 0-4 s, white 4-8 s, grey 8-12 s; 160x120, 25 fps, a key frame every 2 s.
inline QString threeToneMovie() {
    return MovieFixtures::make(
        QStringLiteral("trailer_three_tone.mov"),
        {"-f", "lavfi", "-i", "color=c=black:s=160x120:r=25:d=4", "-f", "lavfi", "-i", "color=c=white:s=160x120:r=25:d=4",
         "-f", "lavfi", "-i", "color=c=gray:s=160x120:r=25:d=4", "-filter_complex", "[0:v][1:v][2:v]concat=n=3:v=1:a=0",
         "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "50"});
}

// Black 0-4 s then white to 7 s, written with a time scale of 10^9.
inline QString nanosecondMovie() {
    return MovieFixtures::make(
        QStringLiteral("trailer_nanoscale.mov"),
        {"-f", "lavfi", "-i", "color=c=black:s=160x120:r=25:d=4", "-f", "lavfi", "-i", "color=c=white:s=160x120:r=25:d=3",
         "-filter_complex", "[0:v][1:v]concat=n=2:v=1:a=0", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
         "yuv420p", "-g", "50", "-video_track_timescale", "1000000000"});
}

// Frames whose grey level is their number (0, 1, 2, ... at 25 fps, 10 s), lossless, so a
// picture tells which frame it is.
inline QString numberedMovie() {
    return MovieFixtures::make(
        QStringLiteral("trailer_numbered.mkv"),
        {"-f", "lavfi", "-i", "color=c=black:s=64x48:r=25:d=10,format=gray,geq=lum='N'", "-color_range", "pc", "-c:v", "ffv1", "-g", "1"});
}

// A library record of a movie in a trailer node, with its project folder under `root`.
inline ZTItem trailerItem(const QString& root, const QString& movie) {
    Value record = Value::dict({{QStringLiteral("ID"), QStringLiteral("M1")},
                                {QStringLiteral("ProjectPath"), root + QStringLiteral("/project")},
                                {QStringLiteral("MoviePath"), movie},
                                {QStringLiteral("MovieTrailer"), true}});
    ZTItem item(record);
    QDir().mkpath(item.trailerPath());
    return item;
}

}  // namespace TrailerFixtures
