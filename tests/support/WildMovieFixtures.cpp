/*
 * Builds unusual movie files for tests. Some are made by passing ffmpeg-style argument lists, put
 * together from small helpers, to MovieFixtures::make. Others are made by changedCopy, which
 * copies a movie already made and rewrites its bytes. The byte rewriters patch length fields in
 * MP4 header boxes, fit a movie extends header into the room of the user data, or cut a file short
 * at a chosen point. A fixture built on another calls that one first, so its source exists before
 * the copy is made. wholeMp4AndQuickTime and cutMovies return descriptions together with the file
 * and the length each should have.
 */
#include "tests/support/WildMovieFixtures.h"

#include "tests/support/MovieFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringList>

#include <map>

namespace {

// A 320x240 test picture at 25 fps; 4 seconds gives "duration=4", which is 100 frames.
QStringList picture(double seconds) {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=320x240:rate=25:duration=%1").arg(seconds)};
}

// A 440 Hz tone at 44.1 kHz, a second lavfi input next to the picture.
QStringList sound(double seconds) {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds)};
}

// `gop` is the most frames between key frames: at 25 fps, 25 puts one each second and 50 one every
// 2 s.
QStringList codec(const char* name, int gop) {
    return {QStringLiteral("-c:v"), QLatin1String(name), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
            QStringLiteral("-g"), QString::number(gop)};
}

// MP2 sound, used for the MPEG transport and program streams below.
const QStringList mp2{QStringLiteral("-c:a"), QStringLiteral("mp2")};

// Writes `value` as the 32-bit length of every header box named `box` in the movie
// header before the first fragment (version 0 boxes, as the ffmpeg tool writes them),
// the field `offset` bytes after the name.
QByteArray withLength(QByteArray bytes, const char* box, int offset, quint32 value) {
    // With no fragment, `end` is -1, so the loop runs zero times and the bytes come back
    // unchanged; only boxes before the first fragment are patched.
    const qsizetype end = bytes.indexOf("moof");
    // Offsets count from the first byte of the name: the version byte sits at at + 4. Each search
    // starts again past the name just handled.
    for (qsizetype at = bytes.indexOf(box); at >= 0 && at < end; at = bytes.indexOf(box, at + 4)) {
        if (bytes.at(at + 4) != 0) continue;  // version 1 would hold 64-bit fields
        // The value is written big-endian, shifting by 24, 16, 8 and then 0.
        for (int i = 0; i < 4; ++i) bytes[at + offset + i] = char((value >> (24 - 8 * i)) & 0xff);
    }
    return bytes;
}

// Lengths in the movie header and track headers (time scale 1000) and the media
// headers (the video's 12800).
QByteArray claiming(const QByteArray& bytes, quint32 movie, quint32 media) {
    // Counted from the name's first byte, the length lies 16 bytes past the name in mvhd and mdhd
    // and 20 bytes past it in tkhd.
    QByteArray b = withLength(bytes, "mvhd", 4 + 16, movie);
    b = withLength(b, "tkhd", 4 + 20, movie);
    return withLength(b, "mdhd", 4 + 16, media);
}

// Gives a fragmented movie as the ffmpeg tool writes it (the movie extends box followed
// by the user data at the end of the movie header, time scale 1000) a movie extends
// header stating `ms` as its whole length. It takes the room of the user data, so no
// offset in the file moves.
QByteArray statingLength(QByteArray bytes, quint32 ms) {
    // Reads the big-endian 32-bit box size stored at `at`.
    const auto be32 = [&](qsizetype at) {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | quint8(bytes.at(at + i));
        return v;
    };
    // Wraps `body` in a box: a 4-byte size that counts the 8-byte header, then the 4-byte type,
    // then the body.
    const auto box = [](const char* type, const QByteArray& body) {
        QByteArray b;
        const quint32 size = quint32(8 + body.size());
        for (int i = 0; i < 4; ++i) b += char((size >> (24 - 8 * i)) & 0xff);
        return b + QByteArray(type, 4) + body;
    };
    // A box's size sits 4 bytes before its name, so a name that is not found gives -5, which the
    // check below catches.
    const qsizetype mvex = bytes.indexOf("mvex") - 4;
    const qsizetype udta = bytes.indexOf("udta") - 4;
    // Only an extends box followed at once by user data of at least 24 bytes is changed. The new
    // header adds 16 bytes and the filler box needs an 8-byte header of its own; in any other case
    // the result is empty.
    if (mvex < 0 || udta < 0 || mvex + be32(mvex) != udta || be32(udta) < 24) return {};
    QByteArray length(4, 0);  // version 0, no flags
    for (int i = 0; i < 4; ++i) length += char((ms >> (24 - 8 * i)) & 0xff);
    // Example: an extends box of 40 bytes and user data of 98 give room 138. The new extends box
    // is 56 bytes, so the filler is 82 bytes with a body of 74, and the 138-byte span keeps its
    // size.
    const quint32 room = be32(mvex) + be32(udta);
    // The new header goes first inside the extends box, ahead of its old contents.
    QByteArray moved = box("mvex", box("mehd", length) + bytes.mid(mvex + 8, be32(mvex) - 8));
    moved += box("free", QByteArray(qsizetype(room) - moved.size() - 8, 0));
    return bytes.replace(mvex, room, moved);
}

// 10 s of `picture` (a lavfi graph) with `soundSeconds` of tone, H.264 with key frames 100
// frames apart and AAC, by the file name's container.
QString keyFramesApart(const QString& name, const QString& picture, int bFrames, double soundSeconds = 10,
                       const QString& soundRate = QStringLiteral("44100"), const QStringList& more = {}) {
    // The inputs come first, then `more` (a filter, for example), then the codecs. At 25 fps a key
    // frame every 100 frames is one every 4 s, and -sc_threshold 0 keeps the encoder from adding
    // key frames at scene changes.
    return MovieFixtures::make(
        name, QStringList{"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i",
                          QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(soundRate).arg(soundSeconds)} +
                  more +
                  QStringList{"-c:v", "libx264", "-preset", "veryfast", "-bf", QString::number(bFrames), "-g", "100",
                              "-sc_threshold", "0", "-pix_fmt", "yuv420p", "-c:a", "aac"});
}

QString bFramesMovie(const QString& extension) {
    // A 160x120, 25 fps, 10 s picture with two B-frames; the MP4 and QuickTime versions differ
    // only in container.
    return keyFramesApart(QStringLiteral("key_frames_apart.%1").arg(extension),
                          QStringLiteral("testsrc2=size=160x120:rate=25:duration=10"), 2);
}

// `source` copied without re-encoding, the way trimming tools write it: `before` holds
// the input options (-ss, -to), `after` the output ones.
QString copied(const QString& name, const QStringList& before, const QString& source, const QStringList& after = {}) {
    // Because `before` comes ahead of -i, any -ss or -to in it acts on the input.
    return MovieFixtures::make(name, before + QStringList{"-i", source, "-c", "copy"} + after);
}

QStringList fragments(const char* flags) {
    // -frag_duration is given in microseconds, so this asks for 1 s fragments.
    return {QStringLiteral("-movflags"), QLatin1String(flags), QStringLiteral("-frag_duration"),
            QStringLiteral("1000000")};
}

// Keeps half the file, made odd: 1000 and 1001 bytes both give 501.
QByteArray cutInHalf(const QByteArray& bytes) { return bytes.left((bytes.size() / 2) | 1); }
// Rounds half the size down to a multiple of 2048: 10000 bytes give 5000, then 4096.
QByteArray cutAtPack(const QByteArray& bytes) { return bytes.left((bytes.size() / 2) & ~qsizetype(2047)); }
// Up to the first fragment of the second half.
QByteArray cutBetweenFragments(const QByteArray& bytes) {
    // Finds the first fragment box at or after the middle; its size field lies 4 bytes before the
    // name. If no fragment is found, the cut file is empty.
    const qsizetype moof = bytes.indexOf("moof", bytes.size() / 2) - 4;
    return moof < 0 ? QByteArray() : bytes.left(moof);
}

QString fragmentedWith(const char* name, const char* flags) {
    // 4 s of picture and tone, H.264 with a key frame each second and AAC sound; `flags` alone
    // decide how it is fragmented.
    return MovieFixtures::make(QLatin1String(name), picture(4) + sound(4) + codec("libx264", 25) +
                                                        QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"),
                                                                    QStringLiteral("-movflags"), QLatin1String(flags)});
}

}  // namespace

QString WildMovieFixtures::changedCopy(const QString& path, const QString& name,
                                       const std::function<QByteArray(QByteArray)>& change) {
    const QString out = MovieFixtures::fixtureDir() + QLatin1Char('/') + name;
    // One lock file per output name keeps processes from making the same copy at once; the lock is
    // let go when `lock` leaves scope.
    QLockFile lock(MovieFixtures::fixtureDir() + QStringLiteral("/.lock-") + name);
    lock.setStaleLockTime(0);
    lock.lock();
    // Checked after locking, so a copy another process finished is reused rather than rewritten;
    // an empty file counts as not made.
    if (QFileInfo(out).size() > 0) return out;
    QFile in(path);
    // A source that cannot be read still gives back the output path, which may not exist.
    if (!in.open(QIODevice::ReadOnly)) return out;
    const QByteArray bytes = change(in.readAll());
    // The bytes go to a .part file that is renamed to the output only after a full write and
    // flush, so a half-written file never has the final name.
    QFile file(out + QStringLiteral(".part"));
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()) {
        file.close();
        QFile::rename(out + QStringLiteral(".part"), out);
    }
    return out;
}

QString WildMovieFixtures::rotated(int degrees) {
    // A stream copy of the MP4 movie with a rotation tag on its first video stream; each angle
    // gets its own file name.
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
                           // Both patterns are six bytes long, so replacing one keeps the file's
                           // length and every offset.
                           return bytes.replace(QByteArray::fromHex("0000000109f0"), QByteArray::fromHex("000000010cff"));
                       });
}

QString WildMovieFixtures::hevcTs() {
    // No sound, and x265 logs errors only.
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
    // Drops the first 200 transport packets of 188 bytes, so the copy starts 37,600 bytes in, on a
    // packet boundary.
    return changedCopy(h264TsWithoutDelimiters(), QStringLiteral("h264_joined.ts"),
                       [](QByteArray bytes) { return bytes.mid(188 * 200); });
}

QString WildMovieFixtures::mkvFromMiddle() {
    // With -ss after -i and stream copy, the output is cut at 0.4 s; -copyinkf keeps the frames
    // before the first key frame.
    return MovieFixtures::make(QStringLiteral("h264_from_middle.mkv"),
                               {QStringLiteral("-i"), MovieFixtures::mkvMovie(), QStringLiteral("-ss"),
                                QStringLiteral("0.4"), QStringLiteral("-c"), QStringLiteral("copy"),
                                QStringLiteral("-copyinkf")});
}

QString WildMovieFixtures::fragmented() {
    // Fragments start at each key frame, after an empty header, with no trailer.
    return fragmentedWith("fragmented_streamed.mp4", "frag_keyframe+empty_moov+skip_trailer");
}

QString WildMovieFixtures::fragmentedPlaceholder() {
    // Every version 0 length in the movie, track and media headers is set to 0xffffffff.
    return changedCopy(fragmented(), QStringLiteral("fragmented_placeholder.mp4"),
                       [](QByteArray b) { return claiming(b, 0xffffffffu, 0xffffffffu); });
}

QString WildMovieFixtures::fragmentedBroadcast() {
    // Fragments are written as separate boxes, and the header then claims 3900 s: 3,900,000 at
    // time scale 1000 and 49,920,000 at the video's 12800.
    return changedCopy(fragmentedWith("fragmented_segments.mp4", "frag_keyframe+empty_moov+separate_moof+skip_trailer"),
                       QStringLiteral("fragmented_broadcast.mp4"),
                       [](QByteArray b) { return claiming(b, 3900 * 1000, 3900 * 12800); });
}

QStringList WildMovieFixtures::tenSecondFormats() {
    // Exactly the keys of the codec table in tenSeconds.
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
    // An unknown extension gives an empty path, which tenSecondsCutInHalf passes on.
    if (it == codecs.end()) return {};
    return MovieFixtures::make(QStringLiteral("ten_seconds.%1").arg(extension),
                               QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=10", "-f",
                                           "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10"} +
                                   it->second);
}

QString WildMovieFixtures::tenSecondsCutInHalf(const QString& extension) {
    const QString whole = tenSeconds(extension);
    if (whole.isEmpty()) return {};
    // The same cut as cutInHalf: half the size, made odd.
    return changedCopy(whole, QStringLiteral("ten_seconds_cut.%1").arg(extension),
                       [](QByteArray bytes) { return bytes.left((bytes.size() / 2) | 1); });
}

std::vector<WildMovieFixtures::WholeMovie> WildMovieFixtures::wholeMp4AndQuickTime() {
    const QString mp4 = bFramesMovie(QStringLiteral("mp4"));
    const QString mov = bFramesMovie(QStringLiteral("mov"));
    const QString longSound = keyFramesApart(QStringLiteral("key_frames_apart_long_sound.mp4"),
                                             QStringLiteral("testsrc2=size=160x120:rate=25:duration=6"), 2);
    // 10 fps but for 3 s at 30 fps from 4 s on.
    const QString variable = keyFramesApart(
        QStringLiteral("key_frames_apart_vfr.mp4"), QStringLiteral("testsrc2=size=160x120:rate=30:duration=10"), 2, 10,
        QStringLiteral("44100"),
        {"-vf", "select='not(between(t\\,4\\,7))+not(mod(n\\,3))'", "-fps_mode", "vfr"});
    // 30000/1001 fps with no B-frames and 48 kHz sound; 100 frames apart is then about 3.34 s.
    const QString ntsc = keyFramesApart(QStringLiteral("key_frames_apart_ntsc.mov"),
                                        QStringLiteral("testsrc2=size=160x120:rate=30000/1001:duration=10"), 0, 10,
                                        QStringLiteral("48000"));
    // A stream copy re-fragmented, with offsets taken from each fragment; it is also the source of
    // the two copies that state a length.
    const QString fragmentedWhole = copied(QStringLiteral("key_frames_apart_fragments.mp4"), {}, mp4,
                                           fragments("frag_keyframe+empty_moov+default_base_moof"));
    const QStringList from35{QStringLiteral("-ss"), QStringLiteral("3.5")};
    const QStringList from35to85{QStringLiteral("-ss"), QStringLiteral("3.5"), QStringLiteral("-to"), QStringLiteral("8.5")};
    // Each entry holds a description, the file, and the length it should have in seconds.
    return {
        {"B-frames, MP4", mp4, 10.0},
        {"trimmed at the start, MP4", copied(QStringLiteral("trimmed_start.mp4"), from35, mp4), 6.5},
        {"trimmed at the start, QuickTime", copied(QStringLiteral("trimmed_start.mov"), from35, mov), 6.5},
        {"trimmed at both ends, MP4", copied(QStringLiteral("trimmed_both.mp4"), from35to85, mp4), 5.1},
        {"trimmed at both ends, QuickTime", copied(QStringLiteral("trimmed_both.mov"), from35to85, mov), 5.1},
        {"trimmed keeping its times, starting at 3.9 s",
         copied(QStringLiteral("trimmed_start_offset.mp4"), {QStringLiteral("-ss"), QStringLiteral("5.5")}, mp4,
                {QStringLiteral("-copyts")}),
         6.1},
        {"sound longer than the picture, trimmed", copied(QStringLiteral("trimmed_long_sound.mp4"), from35, longSound),
         6.5},
        {"variable frame rate, trimmed",
         copied(QStringLiteral("trimmed_vfr.mp4"), {QStringLiteral("-ss"), QStringLiteral("3")}, variable), 7.0},
        {"29.97 fps without B-frames, 48 kHz, trimmed at both ends, QuickTime",
         copied(QStringLiteral("trimmed_both_ntsc.mov"),
                {QStringLiteral("-ss"), QStringLiteral("3"), QStringLiteral("-to"), QStringLiteral("8")}, ntsc),
         5.0},
        // The fragmenting muxer writes no edit list: a trimmed movie keeps the pictures
        // from the key frame before the trim.
        {"fragmented, trimmed",
         copied(QStringLiteral("trimmed_fragments.mp4"), from35, mp4, fragments("frag_keyframe+empty_moov")), 10.0},
        {"fragmented, offsets from each fragment", fragmentedWhole, 10.0},
        {"fragmented with an index of the whole file",
         copied(QStringLiteral("fragments_indexed.mp4"), {}, mp4,
                fragments("frag_keyframe+empty_moov+default_base_moof+global_sidx")),
         10.0},
        {"fragmented with an index per fragment",
         copied(QStringLiteral("fragments_indexed_each.mp4"), {}, mp4,
                fragments("frag_keyframe+empty_moov+default_base_moof+dash")),
         10.0},
        {"fragmented stating its length",
         changedCopy(fragmentedWhole, QStringLiteral("fragments_stating_length.mp4"),
                     [](QByteArray b) { return statingLength(b, 10080); }),
         10.0},
        {"fragmented stating a whole broadcast's length",
         changedCopy(fragmentedWhole, QStringLiteral("fragments_stating_broadcast.mp4"),
                     [](QByteArray b) { return statingLength(b, 3900 * 1000); }),
         10.0},
    };
}

std::vector<WildMovieFixtures::CutMovie> WildMovieFixtures::cutMovies() {
    const QString mp4 = bFramesMovie(QStringLiteral("mp4"));
    const QString headerFirst =
        copied(QStringLiteral("key_frames_apart_faststart.mp4"), {}, mp4, {QStringLiteral("-movflags"), QStringLiteral("+faststart")});
    const QString trimmedHeaderFirst =
        copied(QStringLiteral("trimmed_start_faststart.mp4"), {QStringLiteral("-ss"), QStringLiteral("3.5")}, mp4,
               {QStringLiteral("-movflags"), QStringLiteral("+faststart")});
    const QString indexed = copied(QStringLiteral("fragments_indexed.mp4"), {}, mp4,
                                   fragments("frag_keyframe+empty_moov+default_base_moof+global_sidx"));
    const QString indexedEach = copied(QStringLiteral("fragments_indexed_each.mp4"), {}, mp4,
                                       fragments("frag_keyframe+empty_moov+default_base_moof+dash"));
    const QString plain = copied(QStringLiteral("key_frames_apart_fragments.mp4"), {}, mp4,
                                 fragments("frag_keyframe+empty_moov+default_base_moof"));
    // These use the same names and arguments as in wholeMp4AndQuickTime, so changedCopy reuses a
    // copy that was already made.
    const QString stating = changedCopy(plain, QStringLiteral("fragments_stating_length.mp4"),
                                        [](QByteArray b) { return statingLength(b, 10080); });
    // changedCopy takes a function of a QByteArray by value; this lambda adapts the plain cut
    // functions to it.
    const auto cut = [](const QString& path, const char* name, QByteArray (*how)(const QByteArray&)) {
        return changedCopy(path, QLatin1String(name), [how](QByteArray b) { return how(b); });
    };
    return {
        {"MP4 with its header first, cut in half", cut(headerFirst, "faststart_cut.mp4", cutInHalf), 10.0},
        {"trimmed MP4 with its header first, cut in half", cut(trimmedHeaderFirst, "trimmed_faststart_cut.mp4", cutInHalf),
         6.5},
        {"fragmented with an index of the whole file, cut in half", cut(indexed, "fragments_indexed_cut.mp4", cutInHalf),
         10.08},
        {"fragmented with an index of the whole file, cut between fragments",
         cut(indexed, "fragments_indexed_cut_between.mp4", cutBetweenFragments), 10.08},
        {"fragmented with an index per fragment, cut in half",
         cut(indexedEach, "fragments_indexed_each_cut.mp4", cutInHalf), -1},
        {"fragmented stating its length, cut in half", cut(stating, "fragments_stating_length_cut.mp4", cutInHalf),
         10.08},
        {"fragmented stating its length, cut where a pack would end",
         cut(stating, "fragments_stating_length_cut_2k.mp4", cutAtPack), 10.08},
        // Such a file looks like a whole one stating more than it holds.
        {"fragmented stating its length, cut between fragments",
         cut(stating, "fragments_stating_length_cut_between.mp4", cutBetweenFragments), 0},
        {"fragmented stating nothing, cut in half", cut(plain, "fragments_cut.mp4", cutInHalf), 0},
        {"MPEG program stream cut where a pack ends", cut(tenSeconds(QStringLiteral("mpg")), "ten_seconds_cut_2k.mpg", cutAtPack),
         0},
    };
}
