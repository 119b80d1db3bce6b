#pragma once
// Movies the way they come from phones, cameras, broadcasts and web sites, made with
// the ffmpeg tool (and a few bytes changed afterwards where the tool writes only tidy
// files), once per test run like MovieFixtures.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace WildMovieFixtures {
// 320x240 H.264 (the MovieFixtures MP4) with a "rotate" tag of 90, 180 or 270 degrees,
// written by the MP4 muxer as the display matrix.
QString rotated(int degrees);
// 4 s, 320x240, key frames two seconds apart (but the HEVC one, whose encoder has its own rule).
QString mpeg2Ts();                 // MPEG-2 video and MPEG audio in MPEG-TS
QString h264TsWithoutDelimiters(); // H.264 and MPEG audio in MPEG-TS, no access unit delimiters
QString hevcTs();                  // H.265 in MPEG-TS
QString mpeg4Ts();                 // MPEG-4 part 2 in MPEG-TS
QString mpegPs();                  // MPEG-2 video and MPEG audio in MPEG-PS
// The H.264 TS joined mid-way: starts inside a picture, parameter sets only at the next key frame.
QString h264Joined();
// The MovieFixtures Matroska copied from 0.4 s on: it starts between key frames.
QString mkvFromMiddle();
// 4 s fragmented MP4 (H.264 + AAC, key frames a second apart) without a fragment
// index: as written, with a placeholder length of all ones in its headers, and in
// separate fragments per track claiming 3,900 s.
QString fragmented();
QString fragmentedPlaceholder();
QString fragmentedBroadcast();
// 10 s, 160x120 at 25 fps with a tone, in the containers whose copies and downloads are
// often found cut short, by extension: "mkv" (H.264, AAC), "webm" (VP9, Opus), "avi"
// (MPEG-4, MP3), "mpg" (MPEG-2, MP2 in an MPEG program stream), "asf" (WMV 8, WMA 2).
QStringList tenSecondFormats();
QString tenSeconds(const QString& extension);
// Its first half, as a copy or download that stopped there leaves it (an odd number of
// bytes, so it never ends where an MPEG pack ends).
QString tenSecondsCutInHalf(const QString& extension);
// Whole MP4 and QuickTime movies as trimming tools, phones, cameras and packagers write
// them, each with the length it plays. The media in a file may last longer than that: a
// trim without re-encoding keeps the pictures from the key frame before its start and
// hides them with an edit list. Made from 10 s movies (160x120, H.264 with B-frames and
// key frames 100 frames apart, AAC), at 25 fps unless a row says otherwise.
struct WholeMovie {
    const char* what;
    QString path;
    double seconds;
};
std::vector<WholeMovie> wholeMp4AndQuickTime();
// MP4 movies, fragmented or not, and an MPEG program stream, cut part-way as a copy or
// download that stopped leaves them, with the length each states of itself when the cut
// can be told (the file is then refused): 0 where the cut cannot be told from a whole
// file (the movie converts to what it holds), -1 where it is refused without a length,
// stating only that it goes on beyond where it stops (an index of each fragment).
struct CutMovie {
    const char* what;
    QString path;
    double stated;
};
std::vector<CutMovie> cutMovies();
// A changed copy of `path` under `name` in the fixture folder, made once.
QString changedCopy(const QString& path, const QString& name, const std::function<QByteArray(QByteArray)>& change);
}
