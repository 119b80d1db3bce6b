#pragma once
#include <QImage>

namespace Blur {
// Gaussian blur of an image whose soft edge reaches `radius` pixels (standard
// deviation radius / 2), done in place as three box blurs per direction. The image
// is converted to premultiplied ARGB first.
void gaussian(QImage& image, qreal radius);
}
