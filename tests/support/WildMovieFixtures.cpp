#include "tests/support/WildMovieFixtures.h"

#include "tests/support/MovieFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>

#include <map>

namespace {

QStringList picture(double seconds) {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=320x240:rate=25:duration=%1").arg(seconds)};
}

QStringList sound(double seconds) {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds)};
}

QStringList codec(const char* name, int gop) {
    return {QStringLiteral("-c:v"), QLatin1String(name), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
            QStringLiteral("-g"), QString::number(gop)};
}

const QStringList mp2{QStringLiteral("-c:a"), QStringLiteral("mp2")};

// Writes `value` as the 32-bit length of every header box named `box` in the movie
// header before the first fragment (version 0 boxes, as the ffmpeg tool writes them),
// the field `offset` bytes after the name.
QByteArray withLength(QByteArray bytes, const char* box, int offset, quint32 value) {
    const qsizetype end = bytes.indexOf("moof");
    for (qsizetype at = bytes.indexOf(box); at >= 0 && at < end; at = bytes.indexOf(box, at + 4)) {
        if (bytes.at(at + 4) != 0) continue;  // version 1 would hold 64-bit fields
        for (int i = 0; i < 4; ++i) bytes[at + offset + i] = char((value >> (24 - 8 * i)) & 0xff);
    }
    return bytes;
}

// Lengths in the movie header and track headers (time scale 1000) and the media
// headers (the video's 12800).
QByteArray claiming(const QByteArray& bytes, quint32 movie, quint32 media) {
    QByteArray b = withLength(bytes, "mvhd", 4 + 16, movie);
    b = withLength(b, "tkhd", 4 + 20, movie);
    return withLength(b, "mdhd", 4 + 16, media);
}

QString fragmentedWith(const char* name, const char* flags) {
    return MovieFixtures::make(QLatin1String(name), picture(4) + sound(4) + codec("libx264", 25) +
                                                        QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"),
                                                                    QStringLiteral("-movflags"), QLatin1String(flags)});
}

}  // namespace

QString WildMovieFixtures::changedCopy(const QString& path, const QString& name,
                                       const std::function<QByteArray(QByteArray)>& change) {
    const QString out = MovieFixtures::fixtureDir() + QLatin1Char('/') + name;
    QLockFile lock(MovieFixtures::fixtureDir() + QStringLiteral("/.lock-") + name);
    lock.setStaleLockTime(0);
    lock.lock();
    if (QFileInfo(out).size() > 0) return out;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return out;
    const QByteArray bytes = change(in.readAll());
    QFile file(out + QStringLiteral(".part"));
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()) {
        file.close();
        QFile::rename(out + QStringLiteral(".part"), out);
    }
    return out;
}

QString WildMovieFixtures::rotated(int degrees) {
    return MovieFixtures::make(QStringLiteral("rotated%1.mp4").arg(degrees),
                               {QStringLiteral("-i"), MovieFixtures::mp4Movie(), QStringLiteral("-c"),
                                QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
                                QStringLiteral("rotate=%1").arg(degrees)});
}

QString WildMovieFixtures::mpeg2Ts() {
    return MovieFixtures::make(QStringLiteral("mpeg2_mp2.ts"), picture(4) + sound(4) + codec("mpeg2video", 50) + mp2);
}

QString WildMovieFixtures::h264TsWithoutDelimiters() {
    // The MPEG-TS muxer starts every H.264 picture with an access unit delimiter; some
    // recorders write none. Turned into filler units here, which decoders pass over.
    return changedCopy(MovieFixtures::make(QStringLiteral("h264_mp2.ts"), picture(4) + sound(4) + codec("libx264", 50) + mp2),
                       QStringLiteral("h264_no_delimiters.ts"), [](QByteArray bytes) {
                           return bytes.replace(QByteArray::fromHex("0000000109f0"), QByteArray::fromHex("000000010cff"));
                       });
}

QString WildMovieFixtures::hevcTs() {
    return MovieFixtures::make(QStringLiteral("hevc.ts"), picture(4) + codec("libx265", 50) +
                                                              QStringList{QStringLiteral("-x265-params"),
                                                                          QStringLiteral("log-level=error")});
}

QString WildMovieFixtures::mpeg4Ts() {
    return MovieFixtures::make(QStringLiteral("mpeg4.ts"), picture(4) + codec("mpeg4", 50));
}

QString WildMovieFixtures::mpegPs() {
    return MovieFixtures::make(QStringLiteral("mpeg2_mp2.vob"), picture(4) + sound(4) + codec("mpeg2video", 50) + mp2);
}

QString WildMovieFixtures::h264Joined() {
    return changedCopy(h264TsWithoutDelimiters(), QStringLiteral("h264_joined.ts"),
                       [](QByteArray bytes) { return bytes.mid(188 * 200); });
}

QString WildMovieFixtures::mkvFromMiddle() {
    return MovieFixtures::make(QStringLiteral("h264_from_middle.mkv"),
                               {QStringLiteral("-i"), MovieFixtures::mkvMovie(), QStringLiteral("-ss"),
                                QStringLiteral("0.4"), QStringLiteral("-c"), QStringLiteral("copy"),
                                QStringLiteral("-copyinkf")});
}

QString WildMovieFixtures::fragmented() {
    return fragmentedWith("fragmented_streamed.mp4", "frag_keyframe+empty_moov+skip_trailer");
}

QString WildMovieFixtures::fragmentedPlaceholder() {
    return changedCopy(fragmented(), QStringLiteral("fragmented_placeholder.mp4"),
                       [](QByteArray b) { return claiming(b, 0xffffffffu, 0xffffffffu); });
}

QString WildMovieFixtures::fragmentedBroadcast() {
    return changedCopy(fragmentedWith("fragmented_segments.mp4", "frag_keyframe+empty_moov+separate_moof+skip_trailer"),
                       QStringLiteral("fragmented_broadcast.mp4"),
                       [](QByteArray b) { return claiming(b, 3900 * 1000, 3900 * 12800); });
}

QStringList WildMovieFixtures::tenSecondFormats() {
    return {QStringLiteral("mkv"), QStringLiteral("webm"), QStringLiteral("avi"), QStringLiteral("mpg"),
            QStringLiteral("asf")};
}

QString WildMovieFixtures::tenSeconds(const QString& extension) {
    static const std::map<QString, QStringList> codecs = {
        {QStringLiteral("mkv"), {"-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac"}},
        {QStringLiteral("webm"), {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus"}},
        {QStringLiteral("avi"), {"-c:v", "mpeg4", "-c:a", "libmp3lame"}},
        {QStringLiteral("mpg"), {"-c:v", "mpeg2video", "-c:a", "mp2"}},
        {QStringLiteral("asf"), {"-c:v", "wmv2", "-c:a", "wmav2"}},
    };
    const auto it = codecs.find(extension);
    if (it == codecs.end()) return {};
    return MovieFixtures::make(QStringLiteral("ten_seconds.%1").arg(extension),
                               QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=10", "-f",
                                           "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10"} +
                                   it->second);
}

QString WildMovieFixtures::tenSecondsCutInHalf(const QString& extension) {
    const QString whole = tenSeconds(extension);
    if (whole.isEmpty()) return {};
    return changedCopy(whole, QStringLiteral("ten_seconds_cut.%1").arg(extension),
                       [](QByteArray bytes) { return bytes.left((bytes.size() / 2) | 1); });
}
