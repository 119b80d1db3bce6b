#pragma once
// What this build of FFmpeg can read: the file extensions worth offering for import,
// a content test for "can this file be opened as a movie", a type code guessed from a
// file's first bytes (for files without an extension), and the codec families that
// outside components used to add.
#include <QString>
#include <QStringList>

namespace MediaFormats {
// Lower-case extensions of every demuxer that can hold pictures (subtitle, text,
// still-image and metadata formats left out), sorted, without duplicates.
QStringList importableExtensions();
// The file's first bytes identify a container FFmpeg can open as a movie.
bool canOpen(const QString& path);
// A four-character movie type code in quotes ("'MooV'", "'MFLV'", "'3gpp'", "'VfW '",
// "'M4V '"...) guessed from the file's content; empty when nothing fits.
QString typeCodeOfFile(const QString& path);

bool hasDemuxer(const char* name);
bool hasDecoder(const char* name);
// Matroska with the H.264 video and AC-3 audio it usually carries.
bool canReadMatroska();
// ASF/WMV with the Windows Media video and audio decoders.
bool canReadWindowsMedia();
// AVI with MPEG-4 part 2 video (DivX, Xvid).
bool canReadMpeg4Part2();
// There is no hardware encoder on this platform.
constexpr bool hasHardwareEncoder() { return false; }
}
