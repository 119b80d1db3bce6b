#pragma once
// Layered picture files ("8BPS" files of image editors): the flattened picture they
// carry, decoded with FFmpeg. Qt has no reader for them.
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace LayeredPicture {

// Whether the bytes begin like a layered picture file.
bool isLayeredPicture(const QByteArray& bytes);

// The size the file's header declares, read before anything is decoded (a crafted
// header can ask for gigabytes); invalid when the header is short or not one of these.
QSize declaredSize(const QByteArray& bytes);

// The flattened picture, with its transparency; a null image when it cannot be decoded.
QImage decode(const QByteArray& bytes);

}  // namespace LayeredPicture
