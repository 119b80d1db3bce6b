#pragma once
// What a picture file says about its colours beyond what Qt decodes: whether it
// carries a colour profile of its own, and the CMYK samples of a JPEG that has none
// (Qt hands CMYK pictures over already turned into RGB by a plain formula, so a
// CMYK profile could not be applied to what it gives).
#include <QByteArray>
#include <QSize>
#include <QString>

// CMYK samples, four bytes a pixel in the order C, M, Y, K, row after row: 0 is no
// ink, 255 full ink.
struct CMYKImage {
    QSize size;
    QByteArray samples;
    bool isNull() const { return size.isEmpty(); }
};

// Whether the JPEG or PNG file at `path` embeds a colour profile (a JPEG's ICC
// segments; a PNG's "iCCP" or "sRGB" chunk). Other files, and unreadable ones: false.
bool fileHasEmbeddedProfile(const QString& path);

// The samples of a CMYK JPEG without a profile of its own; null for any other file,
// a damaged one, or one of more than `maxPixels` pixels.
CMYKImage readDeviceCMYKJPEG(const QString& path, qint64 maxPixels);
