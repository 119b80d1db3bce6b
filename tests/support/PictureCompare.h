#pragma once
// How alike two pictures are, for tests that check a picture against the ffmpeg tool's.
#include <QImage>

namespace PictureCompare {
// Peak signal-to-noise ratio of two pictures of one size over their colour channels,
// in dB (99 when they are equal, 0 when the sizes differ or one is missing).
double psnr(const QImage& a, const QImage& b);
}
