#pragma once
#include <QImage>

namespace Blur {
// Gaussian blur of an image whose soft edge reaches `radius` pixels (standard
// deviation radius / 2), done in place as three box blurs per direction. An alpha-only
// image (Format_Alpha8) is blurred as its one plane, which is all a one-colour shadow
// needs; any other image is converted to premultiplied ARGB first.
void gaussian(QImage& image, qreal radius);
}
