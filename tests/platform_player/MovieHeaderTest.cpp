// What the player reads of a movie before the core loads it: read from an MP4 or
// QuickTime file's header boxes alone, it is what FFmpeg's whole read of the header
// gives; anything else is left to that read.
#include "tests/support/MovieFixtures.h"
#include "platform/player/MovieHeader.h"
#include "tests/support/WildMovieFixtures.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {
// Stream-copies the MP4 fixture with a 16:9 aspect, giving wide pixels, which the header boxes
// alone must not answer for.
QString anamorphic() {
    return MovieFixtures::make(QStringLiteral("header_anamorphic.mp4"),
                               QStringList() << "-i" << MovieFixtures::mp4Movie() << "-c" << "copy" << "-aspect" << "16:9");
}
// Copies the picture tracks of both the MP4 and the QuickTime fixtures into one file, so it has
// two video tracks.
QString twoPictureTracks() {
    return MovieFixtures::make(QStringLiteral("header_two_tracks.mp4"),
                               QStringList() << "-i" << MovieFixtures::mp4Movie() << "-i" << MovieFixtures::movMovie() << "-map"
                                             << "0:v" << "-map" << "1:v" << "-c" << "copy");
}
}  // namespace

TEST(MovieHeader, HeaderBoxesGiveWhatTheWholeReadGives) {
    struct Case {
        const char* what;
        QString path;
        bool quick;          // read from the header boxes alone
        bool turned;         // a turning filter
        QSize size;
    };
    // Only the MP4 and QuickTime cases, plain, turned or fragmented, are read from the boxes
    // alone. Wide pixels, two tracks, Matroska and MPEG-TS are left to the whole read.
    const Case cases[] = {
        {"MP4, moov at the end", MovieFixtures::mp4Movie(), true, false, QSize(320, 240)},
        {"QuickTime", MovieFixtures::movMovie(), true, false, QSize(320, 240)},
        {"turned 90", WildMovieFixtures::rotated(90), true, true, QSize(240, 320)},
        {"turned 180", WildMovieFixtures::rotated(180), true, true, QSize(320, 240)},
        {"turned 270", WildMovieFixtures::rotated(270), true, true, QSize(240, 320)},
        {"wide pixels", anamorphic(), false, false, QSize()},
        {"two picture tracks", twoPictureTracks(), false, false, QSize()},
        {"fragmented", WildMovieFixtures::fragmented(), true, false, QSize(320, 240)},
        {"Matroska", MovieFixtures::mkvMovie(), false, false, QSize()},
        {"MPEG-TS", WildMovieFixtures::mpeg2Ts(), false, false, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HeaderFacts whole = MovieHeader::read(c.path, false);
        HeaderFacts quick;
        // readQuickly returns false where it cannot answer from the boxes, leaving the case to the
        // whole read.
        EXPECT_EQ(MovieHeader::readQuickly(c.path, quick), c.quick);
        if (c.quick) {
            EXPECT_EQ(!quick.rotationFilter.isEmpty(), c.turned);
            EXPECT_EQ(quick.displaySize, c.size);
            EXPECT_TRUE(quick == whole) << whole.displaySize.width() << "x" << whole.displaySize.height() << " "
                                        << whole.rotationFilter.toStdString();
        }
        // readFast must equal the whole read in every case, whichever way it got its answer.
        EXPECT_TRUE(MovieHeader::readFast(c.path) == whole);
    }
    HeaderFacts none;
    // A missing file is never answered quickly.
    EXPECT_FALSE(MovieHeader::readQuickly(QStringLiteral("/nonexistent/movie.mp4"), none));
}
